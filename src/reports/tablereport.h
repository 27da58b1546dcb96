#pragma once

#include "printing/reportlists.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The turnover per table and per floor level: every sold line of a period
// (any bill whose staff member has a tbl_personal row), summed per group
// with the value and the whole quantity of all its lines, of its kitchen
// lines (mode 1) and of its counter lines (mode 2).  Storno bills, discount
// lines and cash slips count like any line.

struct TableReportFilter {
    QDateTime from, to; // on the bill's date, both bounds included; invalid: open
    qint64 staffId = 0; // 0: all staff
};

// The two key sets of the one grouping: per order mode, level and table, or
// per level alone (bills without a level left out).
enum class TurnoverGrouping { ModeLevelTable, Level };

struct TurnoverGroup {
    qint64 mode = 0; // order mode; bills booked without one count as 0
    qint64 level = 0;
    qint64 table = 0;
    double value[3] = {0, 0, 0}; // total, kitchen, counter
    qint64 quantity[3] = {0, 0, 0};
};

struct TurnoverGroups {
    bool ok = false;
    QString error;
    QList<TurnoverGroup> groups; // in ascending key order
};
TurnoverGroups groupTurnover(const QSqlDatabase& db, const TableReportFilter& filter, TurnoverGrouping grouping);

// A report as its list shows it: the rows (cell 0 empty), or why it could
// not be built (no rows then).
struct TableReport {
    bool ok = false;
    QString error;
    ReportRows rows;
};

// Columns: "", level (or "Tische"), table, total, kitchen and counter value,
// total, kitchen and counter quantity.
QStringList tableReportHeaders();
// Per order mode, level and table.  With floor levels the level name and the
// table name ("Theke"/"Außer Haus" texts for counter and takeaway orders),
// with numbered tables "Tische" and the table's name or number.
TableReport buildTableReport(const QSqlDatabase& db, const TableReportFilter& filter, bool floorLevels);

// Columns: "", level, then the six values as above.
QStringList levelReportHeaders();
// Per floor level (level 0 left out); a level without a name row shows an
// empty name.
TableReport buildLevelReport(const QSqlDatabase& db, const TableReportFilter& filter);
