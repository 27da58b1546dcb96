#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

// The open accounting period and the numbering of the Z closings.

// getOpenPeriodStart: the end (DatumBis) of the newest closing; before the
// first closing the booking time of the earliest bill not yet closed; with
// neither, GLOBAL/InstallDatum with ":00" seconds (and now when that is no
// date either).  Database errors fall through to the next source.
QDateTime getOpenPeriodStart();
QDateTime openPeriodStartOn(const QSqlDatabase& db);

// The highest closing number (Nr read as a number), 0 when none is stored.
qint64 lastZNummerOn(const QSqlDatabase& db, bool* ok = nullptr);
// getNextZNummer: the highest number plus 1 as text, "1" for the first
// closing ("11" after 9 and 10: numbers, not texts, are compared).
QString getNextZNummer();
QString nextZNummerOn(const QSqlDatabase& db);
