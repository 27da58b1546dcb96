#pragma once

// How the terminals keep out of each other's way on the open orders.
//
// Every transaction that adds, moves, deletes, bills or marks lines of an
// order, or changes or removes its table row, locks the orders it touches
// with lockOrders() before its first other statement: the orders by
// ascending order number, each its table rows, and only then the lines.
// One order of locks for everything means two terminals never wait for each
// other in a circle.  On the embedded file a write transaction holds the
// whole file from its start, so there is nothing more to lock there.
//
// An order's table row goes only through OrderTableRemoval, inside the
// transaction that took or moved the order's last line: the row locked, the
// lines counted.  A line another terminal adds meanwhile waits for the lock
// and then finds the row, or finds none and opens the order again.

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QThread>

#include "core/sqldialect.h"

// Locks the orders `bonNrs` (0 is skipped, duplicates count once) inside the
// caller's write transaction.  PostgreSQL: a transaction lock on each order
// number, which also holds an order whose row does not exist yet (a move
// opening its target), then the order's table rows (FOR UPDATE).  With
// `tableTooAfterOrders` the whole of tbl_tische is locked against other
// writers between the two (SHARE ROW EXCLUSIVE: the move opens a table no
// other terminal may open at the same moment).  false with the program's text
// in `error` when a statement failed.
bool lockOrders(const QSqlDatabase& db, const QList<qint64>& bonNrs, QString* error,
                bool tableTooAfterOrders = false);

// The one way an order's table row is removed.  The statements are prepared
// when the object is made, which must be before the transaction begins:
// PostgreSQL takes a statement's table locks when it prepares it and would
// hold them to the transaction's end, out of the order above.
class OrderTableRemoval {
public:
    explicit OrderTableRemoval(const QSqlDatabase& db);

    // removeOrderTableWhenEmpty: inside the transaction, after lockOrders
    // (which the caller took for `bonNr`): the order's table rows (only those
    // of terminal `kassenId` when it is not 0) go when no line of the order
    // is left; nothing for order number 0 (the reservations' rows).
    // `removed` says whether rows went.  false with the program's
    // text in `error` when a statement failed.
    bool removeOrderTableWhenEmpty(qint64 bonNr, bool* removed, QString* error, int kassenId = 0);

private:
    QSqlQuery m_lock, m_count, m_delete, m_deleteOwn;
    bool m_prepared = false;
    QString m_error;
};

// The same in a transaction of its own (the order locked first), run again
// after a lost lock conflict: for an order found empty outside the
// transaction that emptied it (left without a line, or whose last line went
// at another terminal).  false with the program's text in `error` when it
// could not be done.
bool removeEmptyOrderTable(const QSqlDatabase& db, qint64 bonNr, bool* removed, QString* error = nullptr,
                           int kassenId = 0);

namespace sql {

// A transaction that lost a lock conflict (PostgreSQL: a deadlock or a
// serialization failure; the embedded file: busy beyond its timeout) stored
// nothing and may simply run again.  errorText() gives such a failure in the
// program's words alone, never the server's, and isConflictText() knows
// these words again inside a longer text.
bool isConflictText(const QString& error);
// A lock another session held beyond the program's lock time-out: nothing
// was stored; run again only when a person asks (the holder may keep it).
bool isLockWaitText(const QString& error);

// Runs `attempt` (one whole transaction that returns its result) again while
// the text `errorOf` gives for its result is a conflict, three times in all,
// with a short growing pause between.  A conflict that persists stays in the
// result in the program's words.
template <typename Attempt, typename ErrorOf>
auto retryOnConflict(Attempt attempt, ErrorOf errorOf) -> decltype(attempt()) {
    constexpr int kAttempts = 3;
    auto result = attempt();
    for (int i = 1; i < kAttempts && isConflictText(errorOf(result)); ++i) {
        QThread::msleep(20 * i);
        result = attempt();
    }
    return result;
}

} // namespace sql
