#include "billing/billingdb.h"

#include "core/orderlocks.h"

#include <QSqlError>
#include <cmath>

namespace {

// A lost lock conflict is said in the program's words alone (the booking is
// run again); other failures name their statement.
[[noreturn]] void throwFailed(const QString& statement, const QSqlError& e) {
    const QString text = sql::errorText(e);
    if (sql::isConflictText(text)) throw BookingError(text);
    throw BookingError(statement + ": " + text);
}

} // namespace

QSqlQuery prepareBooking(QSqlDatabase& db, const QString& sql) {
    QSqlQuery q(db);
    if (!q.prepare(sql)) throwFailed(sql, q.lastError());
    return q;
}

void execBooking(QSqlQuery& query) {
    if (!query.exec()) throwFailed(query.lastQuery(), query.lastError());
}

QSqlQuery runBooking(QSqlDatabase& db, const QString& sql) {
    QSqlQuery q(db);
    if (!q.exec(sql)) throwFailed(sql, q.lastError());
    return q;
}

QVariant numberValue(double value) {
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 9.0e15)
        return QVariant(qlonglong(value));
    return QVariant(value);
}

QVariant textValue(const QString& text) {
    return QVariant(text.isNull() ? QString("") : text);
}

QDateTime bookingTime() {
    QDateTime t = QDateTime::currentDateTime();
    t.setTime(QTime(t.time().hour(), t.time().minute(), t.time().second()));
    return t;
}

QVariant bookingDateValue(const QSqlDatabase& db, const QDateTime& t) {
    return sql::dateValue(db, t);
}

BookingTransaction::BookingTransaction(QSqlDatabase& db, Locking locking)
    : m_db(db), m_tx(db, locking == LockNow ? QStringList{QStringLiteral("tbl_BonNr")} : QStringList()) {
    if (!m_tx.isActive()) throw BookingError(m_tx.error());
}

void BookingTransaction::lockNumbers() {
    // The lock the constructor takes with LockNow (see NumberTransaction).
    if (sql::backend(m_db) != sql::Backend::PostgreSQL) return;
    QString error;
    if (!sql::exec(m_db, QStringLiteral("LOCK TABLE tbl_BonNr IN SHARE ROW EXCLUSIVE MODE"), {}, &error)) {
        m_tx.rollback();
        throw BookingError(error);
    }
}

void BookingTransaction::commit() {
    if (!m_tx.commit()) throw BookingError(m_tx.error());
}
