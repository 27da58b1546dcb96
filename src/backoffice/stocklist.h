#pragma once

#include "printing/reportlists.h"

#include <QByteArray>
#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The stock list ("Warenbestand"): every article whose category exists, with
// price, stock, VAT rate and category, sorted by one column at a time.

// Column captions, PLU first.
QStringList stockColumnTitles();
// The sort field of a column (0 PLU .. 5 Warengruppe); the load sorts by
// kStockLoadSortField.  Empty for another column.
QString stockSortField(int column);
inline constexpr char kStockLoadSortField[] = "tbl_artikel.oID";

// The direction after a click: "DESC" after "ASC", else "ASC".
QString nextStockDirection(const QString& stored);

// The rows (PLU, name, price "#,##0.00;" or "0", stock, VAT, category).  A
// field outside the table of sort fields sorts by the article id.  `ok`
// false on a database error (the rows read so far are returned).
ReportRows readStockRows(const QSqlDatabase& db, const QString& sortField, const QString& direction,
                         bool* ok = nullptr);

// The export file: columns from "Artikel" on, Windows-1252, CR LF.
QByteArray stockCsvBytes(const ReportRows& rows, QStringList* changedLines = nullptr);

// "Warenbestand für dd.mm.yyyy".
QString stockPrintTitle(const QDate& day);
