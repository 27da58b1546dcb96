/*
 * Works out, from the shared database alone, what became of a bill that an order terminal handed
 * over. handedBillOf notes the units billed and the quantities still open, so it has to run before
 * the bill is sent. readBackHandedBill later compares that snapshot with the open lines and looks
 * up the record whose key handedBillRecord builds. The main till's booking uses the same key,
 * which is how the two sides meet.
 */
#include "billing/handedbill.h"

#include "billing/paymentsession.h"
#include "core/convert.h"
#include "core/database.h"
#include "core/lookups_staff.h"
#include "core/sqldialect.h"
#include "core/sqlread.h"

#include <QSqlRecord>
#include <QStringList>
#include <cmath>

namespace {

// Quantities are doubles, so they match within a tolerance: 1.0 and 0.9996 count as equal, 1.0 and
// 0.999 do not.
bool sameUnits(double a, double b) {
    return std::abs(a - b) < 0.0005;
}

// "?, ?, ?" and the ids as values.
QString marksFor(const QList<qint64>& ids, QVariantList& values) {
    // Marks and values grow in step, so each id binds to its own mark. No ids give an empty text,
    // and callers must then skip the query, because "IN ()" is not valid SQL.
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
    b.terminal = order.kassenID;
    b.order = order.bonNr;
    b.table = order.tischNr;
    for (const LineRow& row : lines) {
        if (lineCell(row, 1) == QLatin1String("KRT")) continue;
        bool ok = false;
        const qint64 id = lineCell(row, 0).trimmed().toLongLong(&ok);
        // Rows with the same id add up: two rows of id 57 with 1 each give units[57] = 2. A
        // quantity that is no number counts as 0, but its id is still kept and therefore locked
        // later.
        if (ok) b.units[id] += parseNumber(lineCell(row, 4)).value_or(0.0);
    }
    QVariantList values;
    const QString marks = marksFor(b.units.keys(), values);
    QList<QSqlRecord> rows;
    // If this read fails, openBefore stays empty, and the read-back can then not answer Open.
    if (!marks.isEmpty() &&
        sql::select(b.db, QStringLiteral("SELECT ID, tpProdVol FROM tbl_temp WHERE ID IN (%1)").arg(marks),
                    values, &rows))
        for (const QSqlRecord& r : std::as_const(rows))
            b.openBefore[r.value(0).toLongLong()] = r.value(1).toDouble();
    return b;
}

QString handedBillRecord(int terminal, quint64 request) {
    return QStringLiteral("Terminalrechnung %1/%2").arg(terminal).arg(request);
}

namespace {

HandedBillState readBackOnce(const HandedBill& bill, quint64 request, bool withdraw, int lockWaitMs) {
    HandedBillState state;
    QSqlDatabase db = bill.db;
    sql::WriteTransaction tx(db);
    if (!tx.isActive()) return state;
    // SET LOCAL ends with the transaction, so the connection keeps its usual timeout. The minimum
    // of 1 matters because PostgreSQL takes 0 as no timeout at all.
    if (sql::backend(db) == sql::Backend::PostgreSQL &&
        !sql::exec(db, QStringLiteral("SET LOCAL lock_timeout = %1").arg(qMax(1, lockWaitMs))))
        return state;
    // The units first, locked: a booking that holds them ends before this
    // read goes on, and one that comes later waits for this one.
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
    const QString record = handedBillRecord(bill.terminal, request);
    QList<QSqlRecord> found;
    if (!sql::select(db, QStringLiteral("SELECT Value FROM TBL_CONFIG WHERE Setting = ?"), {record}, &found))
        return state;
    bool billed = false;
    // The value is either a bill ID or the withdrawn mark. The mark does not convert to a number,
    // so a withdrawn bill goes on to the comparison below.
    const qint64 billId = found.isEmpty() ? 0 : found.first().value(0).toString().toLongLong(&billed);
    if (billed) {
        QList<QSqlRecord> bills;
        if (!sql::select(db, QStringLiteral("SELECT Rechnungsnr FROM tbl_bestellungen WHERE ID = ?"),
                         {billId}, &bills) ||
            bills.isEmpty())
            return state;
        state.kind = HandedBillState::Booked;
        state.rechnungsnr = bills.first().value(0).toString();
        return state;
    }
    // A record that is already there is not written a second time. The commit has to succeed
    // before an answer is given, since an uncommitted withdrawal would not stop the main till.
    if (found.isEmpty() && withdraw) {
        if (!sql::exec(db, QStringLiteral("INSERT INTO TBL_CONFIG (Setting, Value) VALUES (?, ?)"),
                       {record, kWithdrawnBill}) ||
            !tx.commit())
            return state;
    }
    bool unchanged = open.size() == bill.openBefore.size();
    for (auto it = bill.openBefore.cbegin(); unchanged && it != bill.openBefore.cend(); ++it)
        unchanged = open.contains(it.key()) && sameUnits(open.value(it.key()), it.value());
    state.kind = unchanged && !bill.openBefore.isEmpty() ? HandedBillState::Open : HandedBillState::NotBooked;
    return state;
}

} // namespace

HandedBillState readBackHandedBill(const HandedBill& bill, quint64 request, bool withdraw, int lockWaitMs) {
    HandedBillState state = readBackOnce(bill, request, withdraw, lockWaitMs);
    // A read that failed on a connection that is gone (and could not be
    // opened again) is no lock to wait out: nothing is known.
    if (state.kind == HandedBillState::Undecided && !databaseReachable(bill.db))
        state.kind = HandedBillState::Unreadable;
    return state;
}

void forgetHandedBill(const HandedBill& bill, quint64 request) {
    sql::exec(bill.db, QStringLiteral("DELETE FROM TBL_CONFIG WHERE Setting = ? AND Value <> ?"),
              {handedBillRecord(bill.terminal, request), kWithdrawnBill});
}
