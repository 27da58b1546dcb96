#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

// Keys that the program writes itself instead of leaving them to the
// table's numbering.
namespace sql {

// After rows were inserted with keys of our choosing: the statement that
// moves the key sequence of `table` past its highest key on PostgreSQL, so
// that a later insert without a key does not collide; "" elsewhere (SQLite's
// AUTOINCREMENT follows on its own).  The sequence never moves back.
QString keySequenceCatchUp(const QSqlDatabase& db, const QString& table, const QString& keyColumn);

// Gap-free keys on PostgreSQL.  A server sequence is not rolled back with
// its transaction: every insert that a booking undoes would leave a hole in
// the keys, which the integrity check reads as a deleted record.  So the
// booked rows take their key from a high-water mark kept in TBL_CONFIG (one
// row per table, Setting "LastID <table>"), drawn inside the writing
// transaction like a bill number: locked for update, raised, and undone
// with the transaction.  The key is above both the mark and the table's
// highest key, so a deleted last row still leaves its hole behind.  Returns
// an invalid QVariant on SQLite and other sources (their own numbering is
// kept: SQLite rolls its counter back with the transaction); nullopt with
// the reason when the drawing fails.  Call it only inside a transaction
// that keeps other writers of the table waiting (the bookings' bill-number
// lock): the mark's row is locked once it exists, not before.
std::optional<QVariant> drawRowKey(const QSqlDatabase& db, const QString& table, const QString& keyColumn,
                                   QString* error = nullptr);

// The same for a whole booking: `count` consecutive keys of each table in
// one statement, which raises each mark once by its count and moves each
// key sequence once.  `first` is set to the first key of the run (invalid on
// SQLite and other sources, and for a count of 0).  Each table at most once.
struct RowKeyRun {
    QString table;
    QString keyColumn;
    qint64 count = 1;
    QVariant first;
};
bool drawRowKeys(const QSqlDatabase& db, QList<RowKeyRun>& runs, QString* error = nullptr);
// The same in two steps, so that the statement is prepared before the
// caller takes its lock and only run inside it: prepareRowKeys prepares `q`
// for these runs (nothing to prepare on SQLite), drawRowKeys then runs it.
bool prepareRowKeys(const QSqlDatabase& db, const QList<RowKeyRun>& runs, QSqlQuery& q,
                    QString* error = nullptr);
bool drawRowKeys(const QSqlDatabase& db, QList<RowKeyRun>& runs, QSqlQuery& prepared, QString* error = nullptr);

} // namespace sql
