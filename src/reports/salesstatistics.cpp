/*
 * Builds the article statistics of a period and the helpers around them: filter conditions, month
 * bounds, year list, sort order and titles. fillArticleStats runs two queries with the same line
 * filter, first the total, then the sums per PLU, because each row's share needs the total.
 * lineSelection appends clause and values together, so the values must be bound in the order in
 * which the clauses stand in the statement.
 */
#include "reports/salesstatistics.h"

#include "core/convert.h"
#include "core/language.h"
#include "core/numbertext.h"
#include "core/sqldialect.h"
#include "reports/reportperiod.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

QString lineSelection(const QSqlDatabase& db, const QDateTime& from, const QDateTime& to, qint64 staffId,
                      QVariantList& values) {
    // The line keeps the staff id as text.
    const BillConditions w = periodStaffConditions(db, QStringLiteral("v.Date"), QStringLiteral("v.KellnerID"), from,
                                                   to, staffId != 0 ? QVariant(QString::number(staffId)) : QVariant());
    values << w.values;
    return w.clause;
}

namespace {

// The line filter both queries share; `v` is tbl_vwaren.
QString lineFilter(const QSqlDatabase& db, const SalesStatsFilter& f, QVariantList& values) {
    // The fixed first condition gives the following clauses, which start with " AND ", something
    // to attach to.
    return QStringLiteral(" WHERE v.Storno = 0") + lineSelection(db, f.from, f.to, f.staffId, values);
}

} // namespace

QStringList salesStatsHeaders() {
    QStringList h;
    // The order must match the columns that fillArticleStats puts into each row.
    for (const char* code : {"0428", "0429", "0430", "0431", "0432"})
        h << getLangText(QString::fromLatin1(code));
    return h;
}

bool pluTextLess(const QString& a, const QString& b) {
    const int c = QString::compare(a, b, Qt::CaseInsensitive);
    // The second comparison settles ties: "a1" and "A1" are equal without case, then "A1" comes
    // first. Only identical texts count as equal.
    return c != 0 ? c < 0 : QString::compare(a, b, Qt::CaseSensitive) < 0;
}

SalesStats fillArticleStats(const QSqlDatabase& db, const SalesStatsFilter& filter) {
    SalesStats r;
    QVariantList totalValues;
    const QString totalStatement =
        QStringLiteral("SELECT COALESCE(SUM(v.ProdPrice * v.ProdVol), 0) FROM tbl_vwaren v "
                       "INNER JOIN tbl_artikel a ON a.PLU = v.PLU INNER JOIN tbl_bestellungen b ON b.ID = v.BonNr") +
        lineFilter(db, filter, totalValues);
    QSqlQuery total(db);
    total.setForwardOnly(true);
    if (!sql::run(total, totalStatement, totalValues, &r.error)) return r;
    r.total = total.next() ? total.value(0).toDouble() : 0;

    // Grouped in the database (a year holds hundreds of thousands of
    // lines); the name is that of the group's first line by ID, so it does
    // not depend on the order in which the engine reads.
    QVariantList values;
    // All placeholders lie inside this inner query; the outer one adds none, so `values` fits the
    // whole statement.
    const QString groups =
        QStringLiteral("SELECT v.PLU AS PLU, SUM(v.ProdVol) AS Qty, SUM(v.ProdVol * v.ProdPrice) AS Val, "
                       "MIN(v.ID) AS FirstID FROM tbl_vwaren v") +
        lineFilter(db, filter, values) +
        QStringLiteral(" AND v.PLU NOT IN ('', 'ART', 'KRT', 'ZWRT', 'STO', 'STR', 'PFA', 'PF', 'LG') "
                       "GROUP BY v.PLU");
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!sql::run(q,
                  QStringLiteral("SELECT g.PLU, f.ProdName, g.Qty, g.Val FROM (") + groups +
                      QStringLiteral(") g INNER JOIN tbl_vwaren f ON f.ID = g.FirstID"),
                  values, &r.error))
        return r;
    while (q.next()) {
        const double qty = q.value(2).toDouble();
        const double value = q.value(3).toDouble();
        // With a total of 300, a value of 25 gives 8.333. A total of 0 or below gives "0" and
        // avoids the division.
        const QString share = r.total > 0 ? plainNumberText(vbRound(value * 100.0 / r.total, 3)) : QStringLiteral("0");
        r.rows.append({q.value(0).toString(), q.value(1).toString(), plainNumberText(qty), formatAmount(value), share});
    }
    if (q.lastError().isValid()) {
        // A failure while reading looks like the end of the rows, so the partial list is dropped.
        r.error = sql::errorText(q.lastError());
        r.rows.clear();
        return r;
    }
    std::stable_sort(r.rows.begin(), r.rows.end(),
                     [](const ReportRow& a, const ReportRow& b) { return pluTextLess(a[0], b[0]); });
    r.ok = true;
    return r;
}

SalesStatsFilter salesMonthPeriod(int year, int month) {
    SalesStatsFilter f;
    const QDate first(year, month, 1);
    f.from = QDateTime(first, QTime(0, 0, 0));
    // One second before the next month starts: for February 2024 that is 29 February 23:59:59,
    // with no table of month lengths, and December runs over into the next year.
    f.to = QDateTime(first.addMonths(1), QTime(0, 0, 0)).addSecs(-1);
    return f;
}

QList<int> salesStatsYears(const QDateTime& firstSale, int currentYear) {
    // A first sale dated after the current year is cut back to it, so the list holds at least one
    // year.
    const int first = firstSale.isValid() ? qMin(firstSale.date().year(), currentYear) : currentYear;
    QList<int> years;
    for (int y = first; y <= currentYear; ++y)
        years << y;
    return years;
}

QString salesStatsPrintTitle(bool monthly, const QString& monthName, const QString& year, const QString& from,
                             const QString& to) {
    const QChar b(QLatin1Char(' '));
    if (monthly) return getLangText(QStringLiteral("0435")) + b + monthName + b + year;
    return getLangText(QStringLiteral("0434")) + b + from + b + getLangText(QStringLiteral("0426")) + b + to;
}
