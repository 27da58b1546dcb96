#include "billing/billingdb.h"

#include "core/orderlocks.h"

#include <QDebug>
#include <QSqlError>
#include <cmath>

namespace {

// A failed statement of a booking is said in the program's words (what
// errorText gives); the statement goes to the log, never on screen.  A
// connection lost outside the booking's transaction is opened again, so the
// next press finds it open.
[[noreturn]] void throwFailed(const QSqlDatabase& db, const QString& statement, const QSqlError& e) {
    const QString text = sql::errorText(e);
    qWarning().noquote() << "Buchung: Anweisung fehlgeschlagen:" << statement << "-" << text;
    if (db.isValid()) sql::regainsAfter(db, e, statement);
    throw BookingError(text);
}

} // namespace

QSqlQuery prepareBooking(QSqlDatabase& db, const QString& sql) {
    QSqlQuery q(db);
    if (!q.prepare(sql)) throwFailed(db, sql, q.lastError());
    return q;
}

void execBooking(QSqlQuery& query) {
    if (!query.exec()) throwFailed(QSqlDatabase(), query.lastQuery(), query.lastError());
}

QSqlQuery runBooking(QSqlDatabase& db, const QString& sql) {
    QSqlError failure;
    {
        QSqlQuery q(db);
        if (q.exec(sql)) return q;
        failure = q.lastError();
    }
    // A read before the booking's transaction runs once more on a
    // connection opened again (a server restarted since the last booking).
    if (sql::regainsAfter(db, failure, sql)) {
        QSqlQuery again(db);
        if (again.exec(sql)) return again;
        failure = again.lastError();
    }
    throwFailed(QSqlDatabase(), sql, failure);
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
