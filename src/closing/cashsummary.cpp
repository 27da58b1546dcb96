/*
 * Adds up what the open bills of a period mean for the drawer and sets the result against the
 * counted cash. The grouped lines come from readLineGroups, are summed by kind, and end as six
 * label and amount rows for the closing panel.
 */
#include "closing/cashsummary.h"

#include "closing/closinglines.h"
#include "core/convert.h"
#include "core/database.h"
#include "core/settings.h"
#include "core/sqldialect.h"

KassenbestandSummary computeKassenbestand(const QDateTime& von, const QDateTime& bis, double startGeld,
                                          double counted) {
    KassenbestandSummary s;
    const QString currency = readSetting(QStringLiteral("GLOBAL"), QStringLiteral("smCurrency"));
    QSqlDatabase db = objConn();
    QList<LineGroup> groups;
    readLineGroups(db, QStringLiteral("b.Zabschlag = '0' AND b.Datum >= ? AND b.Datum < ?"),
                   {sql::dateValue(db, von), sql::dateValue(db, bis)}, &groups, nullptr);
    for (const LineGroup& g : groups) {
        // Each line is rounded before it is summed: 0.333 × 2.99 = 0.99567 enters as 0.996.
        const double w = vbRound(g.vol * g.price, 3);
        for (qint64 i = 0; i < g.count; ++i) {
            if (g.isCash() && g.isSale()) s.cashSales += w;
            if (g.isDeposit()) s.deposits += g.price;
            if (g.isWithdrawal()) s.withdrawals += g.price;
            if (g.isCash()) s.cashLines += w;
        }
    }
    s.expected = s.cashLines + startGeld;
    s.counted = counted;
    // Compared in cents: 100,10 + 51,30 must equal a count of 151,40 although
    // the two doubles differ in their last bit.
    s.kassenDifferenz = vbRound((vbRound(s.cashLines, 2) + startGeld) - counted, 2) != 0;
    auto row = [&](const QString& label, double amount) {
        s.rows.append({label, QLatin1Char(' ') + formatAmount(amount) + currency});
    };
    // The closing panel picks rows 3 and 5 by position, so the order of these calls must stay.
    row(QStringLiteral("BAR-Zahlungen:"), s.cashSales);
    row(QStringLiteral("Einlagen gesamt:"), s.deposits);
    // A withdrawal sum of −50 shows as 50, and subtracting from 0 avoids a negative zero.
    row(QStringLiteral("Entnahmen gesamt:"), 0 - s.withdrawals);
    row(QStringLiteral("Kassenendbestand (Soll):"), s.expected);
    row(QStringLiteral("Kassenbestand (Zählprotokoll):"), counted);
    row(QStringLiteral("Kassendifferenz:"), counted - s.expected);
    return s;
}
