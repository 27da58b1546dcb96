#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

// Reading results while the connection is used for something else.
namespace sql {

// The PostgreSQL driver reads a forward-only result row by row from the
// server and drops the rows not yet read as soon as the connection runs
// another statement: the loop then ends early without a word.  Whatever the
// loop body may do with the database (a lookup, a setting, a translation, an
// audit line), read the result whole first and loop over the rows:
//
//   QList<QSqlRecord> rows;
//   if (!sql::select(db, "SELECT ID, Name FROM tbl_x WHERE a = ?", {a}, &rows, &error)) ...
//   for (const QSqlRecord& r : rows) ... r.value(0) ...
//
// readAll() does the same for a query the caller has already run.  Both
// report rows the driver lost as an error instead of a short list.
bool select(const QSqlDatabase& db, const QString& statement, const QVariantList& values,
            QList<QSqlRecord>* rows, QString* error = nullptr);
QList<QSqlRecord> readAll(QSqlQuery& q, QString* error = nullptr);

// Debug builds watch every SQLite connection the database layer opens: a
// statement that goes on returning rows after another statement started on
// the same connection ends the program with both statements named, so the
// tests on the embedded file catch a read loop that would lose its rows on
// PostgreSQL.  Release builds (and other backends) do nothing here.
void watchInterleavedReads(const QSqlDatabase& db);
// A statement kept open on purpose beside others on the embedded file (a
// list read further as it is scrolled), which SQLite allows; call it after
// each run of the statement.  Never on a server connection: its driver drops
// the rows.
void readBesideOthers(const QSqlQuery& q);
// The handler (the test of the watch itself) gets the message instead of
// the program ending; nullptr restores that.  Returns whether the build
// watches at all.
using InterleavedReadHandler = void (*)(const QString& message);
bool setInterleavedReadHandler(InterleavedReadHandler handler);

} // namespace sql
