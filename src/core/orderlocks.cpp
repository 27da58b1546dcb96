#include "core/orderlocks.h"

#include <QSqlError>
#include <QVariant>
#include <algorithm>

namespace {

// The first key of the order locks: other transaction locks of the program
// (none today) take other first keys.
constexpr int kOrderLockClass = 6301;

bool execQuery(QSqlQuery& q, QString* error) {
    if (q.exec()) return true;
    if (error) *error = sql::errorText(q.lastError());
    return false;
}

} // namespace

bool lockOrders(const QSqlDatabase& db, const QList<qint64>& bonNrs, QString* error,
                bool tableTooAfterOrders) {
    if (sql::backend(db) != sql::Backend::PostgreSQL) return true;
    QList<qint64> orders;
    for (qint64 n : bonNrs)
        if (n != 0 && !orders.contains(n)) orders << n;
    std::sort(orders.begin(), orders.end());
    for (qint64 n : std::as_const(orders)) {
        // Order numbers fit 32 bits (see orderNumber); the lock takes two
        // 32-bit keys.
        if (!sql::exec(db,
                       QStringLiteral("SELECT pg_advisory_xact_lock(CAST(? AS INTEGER), CAST(? AS INTEGER))"),
                       {kOrderLockClass, n}, error))
            return false;
    }
    if (tableTooAfterOrders &&
        !sql::exec(db, QStringLiteral("LOCK TABLE tbl_tische IN SHARE ROW EXCLUSIVE MODE"), {}, error))
        return false;
    for (qint64 n : std::as_const(orders)) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!sql::run(q, QStringLiteral("SELECT ID FROM tbl_tische WHERE BonNr = ? ORDER BY ID FOR UPDATE"),
                      {n}, error))
            return false;
        while (q.next()) {
        }
    }
    return true;
}

OrderTableRemoval::OrderTableRemoval(const QSqlDatabase& db)
    : m_lock(db), m_count(db), m_delete(db), m_deleteOwn(db) {
    const QString lock =
        QStringLiteral("SELECT ID FROM tbl_tische WHERE BonNr = ? ORDER BY ID") + sql::forUpdate(db);
    for (int attempt = 0;; ++attempt) {
        m_lock.setForwardOnly(true);
        m_count.setForwardOnly(true);
        m_prepared =
            m_lock.prepare(lock) &&
            m_count.prepare(QStringLiteral("SELECT COUNT(*) FROM tbl_temp WHERE tpBonID = ?")) &&
            m_delete.prepare(QStringLiteral("DELETE FROM tbl_tische WHERE BonNr = ?")) &&
            m_deleteOwn.prepare(QStringLiteral("DELETE FROM tbl_tische WHERE BonNr = ? AND KassenID = ?"));
        if (m_prepared) return;
        QSqlError failure;
        for (const QSqlQuery* q : {&m_lock, &m_count, &m_delete, &m_deleteOwn})
            if (q->lastError().isValid()) {
                failure = q->lastError();
                break;
            }
        // A connection lost since the last step (a server restarted) is
        // opened again, and the statements prepared on it.
        if (attempt == 0) {
            m_lock = QSqlQuery();
            m_count = QSqlQuery();
            m_delete = QSqlQuery();
            m_deleteOwn = QSqlQuery();
            const bool again = sql::regainsAfter(db, failure, lock);
            m_lock = QSqlQuery(db);
            m_count = QSqlQuery(db);
            m_delete = QSqlQuery(db);
            m_deleteOwn = QSqlQuery(db);
            if (again) continue;
        }
        m_error = failure.isValid() ? sql::errorText(failure) : sql::connectionLostText();
        return;
    }
}

bool OrderTableRemoval::removeOrderTableWhenEmpty(qint64 bonNr, bool* removed, QString* error, int kassenId) {
    if (removed) *removed = false;
    // Order number 0 is no order: reservations carry it.
    if (bonNr == 0) return true;
    if (!m_prepared) {
        if (error) *error = m_error;
        return false;
    }
    // The rows are locked before the lines are counted: a terminal adding a
    // line to this order locks them too, so it has either committed its line
    // (and the count sees it) or waits and then finds the order gone.
    m_lock.addBindValue(bonNr);
    if (!execQuery(m_lock, error)) return false;
    while (m_lock.next()) {
    }
    m_lock.finish();
    m_count.addBindValue(bonNr);
    if (!execQuery(m_count, error)) return false;
    const qint64 lines = m_count.next() ? m_count.value(0).toLongLong() : 0;
    m_count.finish();
    if (lines > 0) return true;
    QSqlQuery& d = kassenId != 0 ? m_deleteOwn : m_delete;
    d.addBindValue(bonNr);
    if (kassenId != 0) d.addBindValue(kassenId);
    if (!execQuery(d, error)) return false;
    if (removed) *removed = d.numRowsAffected() > 0;
    return true;
}

bool removeEmptyOrderTable(const QSqlDatabase& db, qint64 bonNr, bool* removed, QString* error,
                           int kassenId) {
    bool gone = false;
    const QString failure = sql::retryOnConflict(
        [&] {
            QString text;
            OrderTableRemoval removal(db);
            sql::WriteTransaction tx(db);
            if (!tx.isActive()) return tx.error();
            if (!lockOrders(db, {bonNr}, &text) ||
                !removal.removeOrderTableWhenEmpty(bonNr, &gone, &text, kassenId))
                return text;
            if (!tx.commit()) return tx.error();
            return QString();
        },
        [](const QString& text) { return text; });
    if (removed) *removed = failure.isEmpty() && gone;
    if (failure.isEmpty()) return true;
    if (error) *error = failure;
    return false;
}
