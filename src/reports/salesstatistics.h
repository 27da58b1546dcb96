#pragma once

#include "printing/reportlists.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

// The sales statistics: per PLU the quantity and value sold in a period and
// its share of the article turnover.

// The selection of a search: the line's booking time within [from, to]
// (an invalid bound is open) and one staff member's lines (0: all).
struct SalesStatsFilter {
    QDateTime from, to;
    qint64 staffId = 0;
};

// The conditions on sold lines (tbl_vwaren as "v") shared by the sales
// reports: booking time within the bounds that are valid, one staff
// member's lines when staffId is not 0; each starts with " AND ", the values
// are appended to `values`.
QString lineSelection(const QSqlDatabase& db, const QDateTime& from, const QDateTime& to, qint64 staffId,
                      QVariantList& values);

// Columns: PLU, name, quantity, value, share (language texts 0428..0432).
QStringList salesStatsHeaders();

struct SalesStats {
    bool ok = false;
    QString error;   // why the build stopped (no rows then)
    double total = 0; // the article turnover the shares refer to
    ReportRows rows; // one per PLU, by PLU text
};
// fillArticleStats: the total counts the uncancelled lines whose PLU is an
// article and whose bill exists; the rows take every uncancelled line but
// the bookkeeping codes, whether or not its PLU is an article, so the shares
// may add up to more than 100.  A row is named after the first line booked
// under its PLU.
SalesStats fillArticleStats(const QSqlDatabase& db, const SalesStatsFilter& filter);

// The order of article numbers in the report lists: as texts ignoring case,
// then exactly (the same on every database engine).
bool pluTextLess(const QString& a, const QString& b);

// A calendar month: its first day 00:00:00 to its last day 23:59:59.
SalesStatsFilter salesMonthPeriod(int year, int month);

// The years the year list offers: from the year of the first sale (an
// invalid date: none) up to the current year, ascending.
QList<int> salesStatsYears(const QDateTime& firstSale, int currentYear);

// The title of the list print: monthly "<0435> <month> <year>", else
// "<0434> <from> <0426> <to>".
QString salesStatsPrintTitle(bool monthly, const QString& monthName, const QString& year, const QString& from,
                             const QString& to);
