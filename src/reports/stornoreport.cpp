/*
 * Reads the cancelled order lines with one query and turns each into twelve display texts, adding
 * up gross and VAT on the way. The totals row is made from these sums after the last line has been
 * read, so a failed build has none. Titles, rows and totals share the same twelve positions, and
 * the export and the print list cut out their columns by position.
 */
#include "reports/stornoreport.h"

#include "core/convert.h"
#include "core/numbertext.h"
#include "core/sqldialect.h"
#include "reports/reportperiod.h"
#include "printing/receiptnumbers.h"
#include "reports/reportexport.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

QStringList stornoReportHeaders() {
    return {QString(),
            QStringLiteral("Datum"),
            QStringLiteral("Stornogrund"),
            QStringLiteral("Artikel"),
            QStringLiteral("Preis"),
            QStringLiteral("Menge"),
            QStringLiteral("MwSt.%"),
            QStringLiteral("Gesamt"),
            QStringLiteral("Bediener"),
            QStringLiteral("Bonnr."),
            QStringLiteral("Zahlung"),
            QString()};
}

StornoReport buildStornoReport(const QSqlDatabase& db, const StornoReportFilter& filter) {
    StornoReport r;
    // Inner joins: a line whose bill, staff member or reason has no row is missing from the rows
    // and the sums alike.
    QString statement = QStringLiteral(
        "SELECT v.Date, v.ProdName, v.ProdPrice, v.ProdTax, v.ProdVol, v.BonNr, p.Login, g.Bezeichnung, "
        "b.Rechnungsnr, b.Cashmode, b.Eingabe, b.Ausgabe, b.KundenText FROM tbl_vwaren v "
        "INNER JOIN tbl_bestellungen b ON b.ID = v.BonNr "
        "INNER JOIN tbl_personal p ON p.PersonalID = b.PersonalID "
        "INNER JOIN TBL_STORNOGROUND g ON g.ID = v.StornoID WHERE v.StornoID IS NOT NULL");
    QVariantList values;
    // The values are bound by position, so they are appended in the order of their marks in the
    // text: the reason first, then those of the bill conditions.
    if (filter.reasonId != 0) {
        statement += QStringLiteral(" AND v.StornoID = ?");
        values << filter.reasonId;
    } else {
        statement += QStringLiteral(" AND v.StornoID <> 0");
    }
    const BillConditions bills = billPeriodConditions(db, filter.from, filter.to, filter.staffId);
    statement += bills.clause;
    values << bills.values;
    // The falling ID settles the order of lines with the same time.
    statement += QStringLiteral(" ORDER BY ") + sql::nullsSmallest(QStringLiteral("v.Date"), true) +
                 QStringLiteral(", v.ID DESC");
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!sql::run(q, statement, values, &r.error)) return r;
    while (q.next()) {
        const double price = q.value(2).toDouble();
        const double rate = q.value(3).toDouble();
        const double qty = q.value(4).toDouble();
        const double total = price * qty;
        // Eingabe is tested first: a bill with both amounts set counts as "1". A Null reads as 0.
        const QString kind = q.value(10).toInt() != 0 ? QStringLiteral("1")
                             : q.value(11).toInt() != 0 ? QStringLiteral("2")
                                                        : QStringLiteral("0");
        QString article = q.value(1).toString();
        if (kind != QLatin1String("0")) article += QStringLiteral(": ") + q.value(12).toString();
        r.rows.append({q.value(5).toString(), sql::readDate(q.value(0)).toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")),
                       q.value(7).toString(), article, formatAmount(price), plainNumberText(qty),
                       plainNumberText(rate), formatAmount(total), q.value(6).toString(), q.value(8).toString(),
                       q.value(9).toString(), kind});
        r.gross += total;
        // The VAT contained in a gross amount: 11.90 at 19 % gives 11.90 - 1190 / 119 = 1.90. The
        // gross is summed unrounded.
        r.vat += vbRound(total - 100.0 * total / (100.0 + rate), 2);
    }
    // next() gives false at the end and on a read error alike; lastError() tells them apart. ok is
    // still false here, so the rows read so far get no totals.
    if (q.lastError().isValid()) {
        r.error = q.lastError().text();
        return r;
    }
    r.ok = true;
    r.totals = QStringList(12);
    r.totals[3] = QStringLiteral("Gesamt:");
    r.totals[4] = formatAmount(r.gross);
    r.totals[6] = formatAmount(r.vat);
    r.totals[7] = formatAmount(r.gross - r.vat);
    return r;
}

StornoReportFilter defaultStornoPeriod(const QDateTime& now) {
    StornoReportFilter f;
    f.from = QDateTime(now.date().addMonths(-1), QTime(0, 0, 0));
    // Milliseconds are cut: 14:05:09.730 becomes 14:05:09.
    f.to = QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
    return f;
}

QByteArray stornoReportCsvBytes(const StornoReport& report, QStringList* changedLines) {
    // Without a finished report a null pointer goes in place of the totals.
    return listCsvBytes(stornoReportHeaders(), report.rows, 1, report.ok ? &report.totals : nullptr,
                        changedLines)
        .value_or(QByteArray());
}

// Cells 0 and 11, the bill's ID and the kind, stay out of the print. The blank row has ten cells
// like the others.
ReportRows stornoReportPrintRows(const ReportRows& shown, const QStringList& totals) {
    ReportRows rows;
    for (const ReportRow& row : shown)
        rows.append(row.mid(1, 10));
    rows.append(QStringList(10));
    rows.append(totals.mid(1, 10));
    return rows;
}
