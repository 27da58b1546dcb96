#pragma once

#include "core/filehelpers.h"

#include <QDateTime>
#include <QString>
#include <optional>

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
// Writes a new token to both places (without the row only the setting
// changes).  A setting that cannot be stored leaves both as they were and
// gives the message that says so.
[[nodiscard]] std::optional<QString> renewDatabaseIdentity();
[[nodiscard]] std::optional<QString> renewDatabaseIdentityAt(const QDateTime& now);

// The upgrade history of the main database: appends a row to TBL_UPGRADE
// (U_DATUM = now, U_DESCR = `text`).  An empty text writes nothing.  false
// when nothing was written.
bool writeUpgradeLog(const QString& text);
bool writeUpgradeLogAt(const QString& text, const QDateTime& now);

// The program log file logs/<version>_file.log of the program folder: made
// (folder and header line) when missing; once it has grown beyond 4,999,999
// bytes it is copied to logs/<version>_<dd.mm.yyyy>_<hh.mm>.log and started
// again with its header line (it is kept as it is when the copy fails).
FileWriteResult rotateProgramLog();
FileWriteResult rotateProgramLogAt(const QDateTime& now);
// The log file's path relative to the program folder ("logs/3.4.13_file.log").
QString programLogPath();
