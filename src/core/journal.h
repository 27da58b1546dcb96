#pragma once

#include <QDateTime>
#include <QString>

// The audit log (TBL_AUSWERTUNG of the protocol database) and the database
// identity token.

// Appends an audit line: Datum = now, Aktion = `aktion`, Checkprotocol = the
// journal stamp.  Never fails the caller: with the protocol connection closed
// or on any error nothing is written.
void writeJournal(const QString& aktion);
// The same with a given time (the stamp and the row use it), for callers
// that already hold the booking time, and tests.
bool writeJournalAt(const QString& aktion, const QDateTime& now);

// Runs the waiting events (timers, clicks, socket events) inside the caller.
// A caller must tolerate that other handlers run before it continues.
void pumpMessages();
// Waits `ms` milliseconds while the screen's events run (off the GUI thread
// it simply sleeps).  The caller has disabled what must not be pressed twice.
void pauseKeepingScreenAlive(int ms);

// Database identity: a token made from the time, kept in GLOBAL/DBCheckSum
// and in the TBL_CONFIG row 'DB_CHECKSUM' of the main database, so that a
// terminal notices when its database was exchanged.
// True when both are equal or the database's value is NULL; false when they
// differ, the row is missing, or on any error.
bool checkDatabaseIdentity();
// Writes a new token to both places; errors are ignored (without the row
// only the setting changes).
void renewDatabaseIdentity();
void renewDatabaseIdentityAt(const QDateTime& now);
