#pragma once

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>

// Small helpers the shared lookups run their statements with: one statement
// on the main connection with positional bound values, and the few places
// where the lookups meet the database dialect.
namespace lookupsql {

// One statement with its bound values, executed at construction.
class Run {
public:
    explicit Run(const QString& sql, const QVariantList& values = {});
    bool ok() const { return m_ok; }
    bool next() { return m_ok && m_query.next(); }
    QVariant value(int column) const { return m_query.value(column); }
    const QSqlError& error() const { return m_error; }
    int rowsAffected() const { return m_query.numRowsAffected(); }

private:
    QSqlQuery m_query;
    QSqlError m_error;
    bool m_ok = false;
};

// The first column of the first row; an invalid QVariant when there is no
// row or the statement failed (`ok` tells which).
QVariant scalar(const QString& sql, const QVariantList& values = {}, bool* ok = nullptr);

// A date-time as a bound value that compares correctly with the date
// columns of the connected database.
QVariant dateValue(const QDateTime& dt);
// A value read from a date column (NULL gives an invalid date-time).
QDateTime toDateTime(const QVariant& v);

// "column = value" ignoring the case of letters, and "column contains
// value" (wildcards in the value count as plain characters); one bound
// value each.
QString equalsIgnoringCase(const QString& column);
QString containsIgnoringCase(const QString& column);
QString likeContainsValue(const QString& text);

// Runs `draw` inside one transaction that keeps other terminals from
// drawing from `table` until it ends; commits when it returns true.
bool inNumberTransaction(const QString& table, const std::function<bool()>& draw, QString* error = nullptr);

// The message pump of the program.
void pump();

// "number : description" of a database error (separator as the caller shows it).
QString errorText(const QSqlError& error, const QString& separator = QStringLiteral(" : "));

// Shows a database problem that the user must hear about (a plain message box).
void showDatabaseMessage(const QString& message);

// The logged-in operator (strKellnerID) as the number the lookups take; 0
// when nobody is logged in.
qint64 currentOperatorId();

} // namespace lookupsql
