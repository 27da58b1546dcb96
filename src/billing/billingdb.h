#pragma once

#include "core/sqldialect.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <stdexcept>

// Database steps shared by the bookings.  A booking is all or nothing: every
// failing statement throws BookingError, and the transaction that holds the
// booking rolls back.

class BookingError : public std::runtime_error {
public:
    explicit BookingError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// Prepares `sql` on `db`; throws when the statement cannot be prepared.
QSqlQuery prepareBooking(QSqlDatabase& db, const QString& sql);
// Executes a prepared statement; throws with the statement and the database's
// error text when it fails.
void execBooking(QSqlQuery& query);
// Runs a statement without parameters.
QSqlQuery runBooking(QSqlDatabase& db, const QString& sql);

// A number as the column wants it: whole numbers as integers (integer columns
// on PostgreSQL refuse "2.0"), others as doubles.
QVariant numberValue(double value);

// A text for a text column: never NULL (an empty text stays "").
QVariant textValue(const QString& text);

// The booking time: now, to the second (the stamps are made from it).
QDateTime bookingTime();

// The value that stores `t` in a date column of `db`.
QVariant bookingDateValue(const QSqlDatabase& db, const QDateTime& t);

// One booking's transaction on `db`, begun so that the receipt number can be
// drawn inside it: other terminals wait for it to end before they draw.
// Rolls back unless commit() was called.  Throws BookingError when it cannot
// begin or commit.
class BookingTransaction {
public:
    // LockLater begins without the receipt-number lock: the caller does what
    // needs no serialising first and then calls lockNumbers() right before
    // drawing the number.  (On the embedded file the transaction holds the
    // write lock from its start either way.)
    enum Locking { LockNow, LockLater };
    explicit BookingTransaction(QSqlDatabase& db, Locking locking = LockNow);
    void lockNumbers();
    void commit();

private:
    QSqlDatabase m_db;
    sql::NumberTransaction m_tx;
};
