#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

// The one database the lookup tests run on: staff with rights, numbered
// tables and floor levels, open orders and reservations of two terminals,
// order lines, articles, customers, bills, payment methods, cancellation
// reasons, VAT rates, closings, sales and the storno journal.
//
// The clock of the fixture: reservations and closings lie around
// fixtureNow() (10.05.2024 19:00).
QDateTime fixtureNow();
QDateTime at(const QString& text); // "yyyy-MM-dd HH:mm"

using Columns = std::vector<std::pair<QString, QVariant>>;

// Inserts one row on objConn (dates bound as the backend compares them);
// false (with a warning naming the error) when the insert fails.
bool insertRow(const QString& table, const Columns& columns);
// Runs one statement on objConn; false when it fails.
bool runStatement(const QString& statement);

// Empties the tables the lookups read and fills them with the fixture rows,
// in one transaction.
bool resetFixtureRows();
