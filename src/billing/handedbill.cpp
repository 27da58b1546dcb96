#include "billing/handedbill.h"

#include "billing/paymentsession.h"
#include "core/convert.h"
#include "core/lookups_staff.h"
#include "core/sqldialect.h"
#include "core/sqlread.h"

#include <QSqlRecord>
#include <QStringList>
#include <cmath>

namespace {

bool sameUnits(double a, double b) {
    return std::abs(a - b) < 0.0005;
}

// "?, ?, ?" and the ids as values.
QString marksFor(const QList<qint64>& ids, QVariantList& values) {
    QStringList marks;
    for (qint64 id : ids) {
        marks << QStringLiteral("?");
        values << id;
    }
    return marks.join(QStringLiteral(", "));
}

} // namespace

HandedBill handedBillOf(const PaymentOrder& order, const LineList& lines) {
    HandedBill b;
    b.db = order.db;
    b.order = order.bonNr;
    b.table = order.tischNr;
    b.staffId = stripKassenPrefix(order.kellnerID.trimmed().toLongLong(), order.kassenID).toLongLong();
    for (const LineRow& row : lines) {
        if (lineCell(row, 1) == QLatin1String("KRT")) continue;
        bool ok = false;
        const qint64 id = lineCell(row, 0).trimmed().toLongLong(&ok);
        if (ok) b.units[id] += parseNumber(lineCell(row, 4)).value_or(0.0);
    }
    b.lastBillId = sql::scalar(b.db, QStringLiteral("SELECT MAX(ID) FROM tbl_bestellungen")).toLongLong();
    QVariantList values;
    const QString marks = marksFor(b.units.keys(), values);
    QList<QSqlRecord> rows;
    if (!marks.isEmpty() &&
        sql::select(b.db, QStringLiteral("SELECT ID, tpProdVol FROM tbl_temp WHERE ID IN (%1)").arg(marks),
                    values, &rows))
        for (const QSqlRecord& r : std::as_const(rows))
            b.openBefore[r.value(0).toLongLong()] = r.value(1).toDouble();
    return b;
}

HandedBillState readBackHandedBill(const HandedBill& bill, int lockWaitMs) {
    HandedBillState state;
    QSqlDatabase db = bill.db;
    sql::WriteTransaction tx(db);
    if (!tx.isActive()) return state;
    if (sql::backend(db) == sql::Backend::PostgreSQL &&
        !sql::exec(db, QStringLiteral("SET LOCAL lock_timeout = %1").arg(qMax(1, lockWaitMs))))
        return state;
    // The units first, locked: a booking that holds them ends before this
    // read goes on.
    QVariantList values;
    const QString marks = marksFor(bill.units.keys(), values);
    QHash<qint64, double> open;
    if (!marks.isEmpty()) {
        QList<QSqlRecord> rows;
        if (!sql::select(db,
                         QStringLiteral("SELECT ID, tpProdVol FROM tbl_temp WHERE ID IN (%1)").arg(marks) +
                             sql::forUpdate(db),
                         values, &rows))
            return state;
        for (const QSqlRecord& r : std::as_const(rows))
            open[r.value(0).toLongLong()] = r.value(1).toDouble();
    }
    // A bill of the table and operator since it was sent that holds as many
    // units as it billed.
    double units = 0;
    for (double u : bill.units)
        units += u;
    QList<QSqlRecord> bills;
    if (!sql::select(db,
                     QStringLiteral("SELECT b.ID, b.Rechnungsnr, (SELECT SUM(v.ProdVol) FROM tbl_vwaren v "
                                    "WHERE v.BonNr = b.ID AND COALESCE(v.PLU, '') <> 'KRT') "
                                    "FROM tbl_bestellungen b WHERE b.ID > ? AND b.tischID = ? AND "
                                    "b.PersonalID = ? AND b.BStorno = 0 ORDER BY b.ID"),
                     {bill.lastBillId, bill.table, bill.staffId}, &bills))
        return state;
    for (const QSqlRecord& r : std::as_const(bills)) {
        if (!sameUnits(r.value(2).toDouble(), units)) continue;
        state.kind = HandedBillState::Booked;
        state.rechnungsnr = r.value(1).toString();
        return state;
    }
    bool unchanged = open.size() == bill.openBefore.size();
    for (auto it = bill.openBefore.cbegin(); unchanged && it != bill.openBefore.cend(); ++it)
        unchanged = open.contains(it.key()) && sameUnits(open.value(it.key()), it.value());
    state.kind = unchanged && !bill.openBefore.isEmpty() ? HandedBillState::Open : HandedBillState::NotBooked;
    return state;
}
