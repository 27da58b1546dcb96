/*
 * Sums sold lines into groups and turns the groups into list rows. groupTurnover does the reading
 * and adding for both reports; the two build functions only look up names and format the sums, and
 * pass on its error text when it fails. It keeps just the latest group open while reading, so its
 * result depends on the query being sorted by the same key that it compares. The six sum columns
 * come from sumCells and sumHeaders, which have to keep the same order.
 */
#include "reports/tablereport.h"

#include "core/convert.h"
#include "core/language.h"
#include "core/lookups_orders.h"
#include "core/sqldialect.h"
#include "reports/reportperiod.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// Bills booked without an order mode, level or table (cash slips, storno
// bills) read as 0 on every backend, so they group and sort alike: SQLite
// and PostgreSQL would otherwise put a missing value at opposite ends.
const char* const kMode = "COALESCE(b.TischMode, 0)";
const char* const kLevel = "COALESCE(b.EbeneID, 0)";
const char* const kTable = "COALESCE(b.TischID, 0)";

// The quantity is rounded per line, before adding: two lines of 0.4 add 0, not 1, and 2.5 adds 2
// because halves go to even. A line mode other than 1 or 2 counts in the total alone, so the total
// can differ from kitchen plus counter. The mode is also the array index, hence the test before it
// is used.
void addLine(TurnoverGroup& g, double price, double quantity, int lineMode) {
    const double value = price * quantity;
    const qint64 whole = qint64(vbRound(quantity, 0));
    g.value[0] += value;
    g.quantity[0] += whole;
    if (lineMode == 1 || lineMode == 2) {
        g.value[lineMode] += value;
        g.quantity[lineMode] += whole;
    }
}

// Three values first, then the three quantities, as sumHeaders names them.
QStringList sumCells(const TurnoverGroup& g) {
    return {formatAmount(g.value[0]),          formatAmount(g.value[1]),          formatAmount(g.value[2]),
            QString::number(g.quantity[0]), QString::number(g.quantity[1]), QString::number(g.quantity[2])};
}

QStringList sumHeaders() {
    QStringList h;
    for (const char* code : {"0416", "0417", "0418", "0419", "0420", "0421"})
        h << getLangText(QString::fromLatin1(code));
    return h;
}

} // namespace

TurnoverGroups groupTurnover(const QSqlDatabase& db, const TableReportFilter& filter, TurnoverGrouping grouping) {
    TurnoverGroups out;
    const bool byTable = grouping == TurnoverGrouping::ModeLevelTable;
    // No column of tbl_personal is selected; the join is there for its effect on which bills
    // remain.
    QString statement = QStringLiteral("SELECT %1, %2, %3, v.ProdPrice, v.ProdVol, v.mode FROM tbl_bestellungen b "
                                       "INNER JOIN tbl_vwaren v ON b.ID = v.BonNr "
                                       "INNER JOIN tbl_personal p ON p.PersonalID = b.PersonalID WHERE ")
                            .arg(QLatin1String(kMode), QLatin1String(kLevel), QLatin1String(kTable));
    // "1 = 1" gives the WHERE a first condition to which the bill conditions can be added. The
    // other branch drops a Null level as well, since a comparison with Null is not true; that is
    // why its ORDER BY needs no COALESCE.
    statement += byTable ? QStringLiteral("1 = 1") : QStringLiteral("b.EbeneID <> 0");
    QVariantList values;
    const BillConditions bills = billPeriodConditions(db, filter.from, filter.to, filter.staffId);
    statement += bills.clause;
    values << bills.values;
    // The sort has to cover every part of the key compared below. Otherwise a key could come back
    // after another one and open a second group for itself.
    statement += byTable ? QStringLiteral(" ORDER BY %1, %2, %3").arg(QLatin1String(kMode), QLatin1String(kLevel),
                                                                      QLatin1String(kTable))
                         : QStringLiteral(" ORDER BY b.EbeneID");
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!sql::run(q, statement, values, &out.error)) return out;
    // The lines of one group come together: a group ends where the key changes.
    while (q.next()) {
        // Per level, mode and table stay 0 in every key, so only the level separates groups.
        // Sorted keys (1,1,4), (1,1,4), (1,2,4) give two groups, the first with two lines.
        TurnoverGroup key;
        key.level = q.value(1).toLongLong();
        if (byTable) {
            key.mode = q.value(0).toLongLong();
            key.table = q.value(2).toLongLong();
        }
        // The test for an empty list comes first because last() needs an element.
        if (out.groups.isEmpty() || out.groups.last().mode != key.mode || out.groups.last().level != key.level ||
            out.groups.last().table != key.table)
            out.groups.append(key);
        addLine(out.groups.last(), q.value(3).toDouble(), q.value(4).toDouble(), q.value(5).toInt());
    }
    // A read error ends the loop like the last row does. The groups are dropped, as sums over part
    // of the lines would look like complete ones.
    if (q.lastError().isValid()) {
        out.error = q.lastError().text();
        out.groups.clear();
        return out;
    }
    out.ok = true;
    return out;
}

QStringList tableReportHeaders() {
    return QStringList{QString(), getLangText(QStringLiteral("0414")), getLangText(QStringLiteral("0415"))} +
           sumHeaders();
}

TableReport buildTableReport(const QSqlDatabase& db, const TableReportFilter& filter, bool floorLevels) {
    TableReport r;
    const TurnoverGroups groups = groupTurnover(db, filter, TurnoverGrouping::ModeLevelTable);
    r.error = groups.error;
    if (!groups.ok) return r;
    for (const TurnoverGroup& g : groups.groups) {
        QString level, table;
        // With floor levels, modes 2 and 3 show a fixed text in place of the table name. The table
        // is still part of the key, so several rows can carry the same text.
        if (floorLevels) {
            level = getEbeneName(g.level);
            table = g.mode == 2   ? getLangText(QStringLiteral("0566"))
                    : g.mode == 3 ? getLangText(QStringLiteral("0567"))
                                  : getEbeneTischName(g.table);
        } else {
            // Mode and level still separate the groups here, although neither is shown: one table
            // can fill more than one row.
            level = QStringLiteral("Tische");
            table = getTischName(g.table);
        }
        r.rows.append(QStringList{QString(), level, table} + sumCells(g));
    }
    r.ok = true;
    return r;
}

QStringList levelReportHeaders() {
    return QStringList{QString(), getLangText(QStringLiteral("0414"))} + sumHeaders();
}

// Each row has eight cells, one fewer than in the table report, to match levelReportHeaders.
TableReport buildLevelReport(const QSqlDatabase& db, const TableReportFilter& filter) {
    TableReport r;
    const TurnoverGroups groups = groupTurnover(db, filter, TurnoverGrouping::Level);
    r.error = groups.error;
    if (!groups.ok) return r;
    for (const TurnoverGroup& g : groups.groups)
        r.rows.append(QStringList{QString(), getEbeneName(g.level)} + sumCells(g));
    r.ok = true;
    return r;
}
