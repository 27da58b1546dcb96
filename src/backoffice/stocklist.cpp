/*
 * Reads the stock list from the database in a chosen order and prepares it for display, CSV export
 * and printing. A column number becomes a sort field through stockSortField, nextStockDirection
 * flips the direction, and readStockRows turns both into the query. Its rows have the column order
 * of stockColumnTitles, which stockCsvBytes relies on.
 */
#include "backoffice/stocklist.h"

#include "core/convert.h"
#include "pos/orderentry.h"
#include "reports/reportexport.h"

#include <QDate>
#include <QSqlQuery>

namespace {
// Indexed by column, so the order must match stockColumnTitles.
const char* const kSortFields[6] = {"tbl_artikel.PLU",     "tbl_artikel.ProdName", "tbl_artikel.Price",
                                    "tbl_artikel.bestand", "tbl_artikel.ProdTax",  "tbl_kategorien.Catname"};
} // namespace

QStringList stockColumnTitles() {
    return {QStringLiteral("PLU"),     QStringLiteral("Artikel"), QStringLiteral("Preis"),
            QStringLiteral("Bestand"), QStringLiteral("MwSt."),   QStringLiteral("Warengruppe")};
}

QString stockSortField(int column) {
    return column >= 0 && column < 6 ? QString::fromLatin1(kSortFields[column]) : QString();
}

QString nextStockDirection(const QString& stored) {
    return stored == QLatin1String("ASC") ? QStringLiteral("DESC") : QStringLiteral("ASC");
}

ReportRows readStockRows(const QSqlDatabase& db, const QString& sortField, const QString& direction,
                         bool* ok) {
    // Only the fields of the column table reach the statement.
    QString field = QString::fromLatin1(kStockLoadSortField);
    for (const char* known : kSortFields)
        if (sortField == QLatin1String(known)) field = sortField;
    // Field and direction are pasted into the SQL text because they cannot be bound as values, so
    // anything but "DESC" becomes "ASC".
    const QString dir = direction == QLatin1String("DESC") ? QStringLiteral("DESC") : QStringLiteral("ASC");
    ReportRows rows;
    // Empty values come first in ascending order on every backend.
    QSqlQuery q(db);
    // The CASE takes the same direction as the field, so NULL values come last when descending.
    const bool ran =
        q.exec(QStringLiteral("SELECT tbl_artikel.oID, tbl_artikel.PLU, tbl_artikel.ProdName, "
                              "tbl_kategorien.Catname, tbl_artikel.Price, tbl_artikel.bestand, "
                              "tbl_artikel.ProdTax FROM tbl_artikel INNER JOIN tbl_kategorien ON "
                              "tbl_artikel.CatID = tbl_kategorien.ID ORDER BY CASE WHEN %1 IS NULL THEN 0 ELSE 1 END %2, %1 %2")
                   .arg(field, dir));
    if (ok) *ok = ran;
    while (ran && q.next()) {
        // A NULL price is written as a bare "0", unlike a stored zero, which goes through
        // formatAmount.
        const QVariant price = q.value(4);
        rows.append({q.value(1).toString(), q.value(2).toString(),
                     price.isNull() ? QStringLiteral("0") : formatAmount(price.toDouble()),
                     plainNumberText(q.value(5).toDouble()), plainNumberText(q.value(6).toDouble()),
                     q.value(3).toString()});
    }
    return rows;
}

// When listCsvBytes yields no value, the caller gets an empty array.
QByteArray stockCsvBytes(const ReportRows& rows, QStringList* changedLines) {
    return listCsvBytes(stockColumnTitles(), rows, 1, nullptr, changedLines).value_or(QByteArray());
}

QString stockPrintTitle(const QDate& day) {
    return QStringLiteral("Warenbestand für ") + day.toString(QStringLiteral("dd.MM.yyyy"));
}
