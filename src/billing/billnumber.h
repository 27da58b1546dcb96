#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

// Receipt numbers: a text of digits that keeps its width ("00099" -> "00100")
// and grows only when it must ("99999" -> "100000").  One counter in
// tbl_BonNr serves bills, storno bills and cash slips.

// The number after `last`, which must consist of digits only.
QString incrementBonNumber(const QString& last);

// True for a text that can stand as a receipt number (one or more digits).
bool isBonNumber(const QString& text);

// Draws the next number on `db` and stores it in tbl_BonNr.  Must run inside
// the caller's number transaction (beginNumberTransaction), so that the number
// is used by the same transaction that drew it.  Throws BookingError on a
// database failure.
QString drawNextRechnungsnr(QSqlDatabase& db);
// The same with the counter's update prepared beforehand
// (prepareRechnungsnrUpdate, before the lock is taken), so that under the
// lock it only runs.
QSqlQuery prepareRechnungsnrUpdate(QSqlDatabase& db);
QString drawNextRechnungsnr(QSqlDatabase& db, QSqlQuery& preparedUpdate);

// Draws a number in a transaction of its own on the main connection and
// commits it; "" when the database fails.  Bookings draw their number
// themselves; this serves callers that only need a number.
QString nextRechnungsnr();
