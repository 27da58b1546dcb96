#pragma once

#include <QSqlDatabase>
#include <QtGlobal>

#include <optional>

namespace sql {

// The database server's clock now, in milliseconds since 1970 (UTC): a
// clock every terminal on one server shares, whatever their own clocks say
// (the embedded file: this machine's).  nullopt when it cannot be read.
// Written with the other dialect differences in sqldialect.cpp.
std::optional<qint64> serverClockMs(const QSqlDatabase& db);

} // namespace sql
