#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The two database connections of the program, the schema upgrade from
// update.ini, SQL script files, and database copies.
//
// objConn(): the main database.  Either the embedded file GLOBAL/DBPath (an
// SQLite file; the default name data\db_source.mdb is kept), or, when
// GLOBAL/DBConn is not empty, a shared server named by GLOBAL/DBODBCName:
//   - "postgresql://user@host:port/dbname" (also "postgres://"): PostgreSQL
//     through QPSQL; URL query items become connection options
//     ("?sslmode=require"); the password is GLOBAL/DBODBCPass (scrambled),
//     never the URL;
//   - anything else: the name of an ODBC data source (DSN) through QODBC,
//     with the password GLOBAL/DBODBCPass.
// objConnProtokol(): the audit log, always the file data/protokol.posdb of
// the program folder.
//
// The embedded files have no password of their own: GLOBAL/DBPass and
// GLOBAL/DBProtokolPass are accepted and not used.  A missing file is an
// error: the program never creates an empty database in its place.
//
// Statements: see core/sqldialect.h for dates, public ids, number drawing and
// the other differences between the backends.

QSqlDatabase objConn();
QSqlDatabase objConnProtokol();

// (Re)opens objConn from the settings.  An open connection with the same
// settings is kept (other screens call this before important work).  false
// with a readable cause in `error` when it cannot be opened.
bool connectDatabase(QString* error = nullptr);
// Opens objConn once more with the settings it already has (the second
// attempt of the start-up and of screens whose connectDatabase failed).
bool reopenDatabase(QString* error = nullptr);
// Keeps `db` (the main connection or another one the database layer opened)
// usable after a failure: Answers when it still answers (the failure was
// the statement's own), Reopened when it did not and was opened again with
// its settings, Gone when the database cannot be reached now.  A server
// whose port does not accept within a second counts as gone at once, and
// after a failed attempt the next one comes a second later at the earliest,
// so a screen that asks often is never held for long.  The driver's reason
// goes to the log and to `why`.
enum class Regain { Answers, Reopened, Gone };
Regain regainConnection(const QSqlDatabase& db, QString* why = nullptr);
// Before a step a person started: Answers or Reopened, else Gone (nothing
// is shown; the caller says it in its own words).
inline bool databaseReachable(const QSqlDatabase& db) {
    return regainConnection(db) != Regain::Gone;
}
// For an embedded file: why the file the connection has open is no longer
// the database at its path (removed, renamed, replaced, or cut to 0 bytes),
// "" while it is and for servers.  SQLite answers every statement from a file
// removed under it, so the connection checks (connectDatabase,
// reopenDatabase) ask this first, and every commit on an embedded file does
// (a commit into a vanished file is rolled back and fails).
QString databaseFileProblem(const QSqlDatabase& db);
// Opens objConnProtokol on data/protokol.posdb.
bool openProtokolConnection(QString* error = nullptr);
// Closes and forgets both connections (program end, tests).
void closeDatabaseConnections();

// The connection settings of the main database, as the settings file or the
// database settings dialog holds them (passwords scrambled).
struct DatabaseSettings {
    QString conn;     // GLOBAL/DBConn: non-empty selects the server
    QString odbcName; // GLOBAL/DBODBCName
    QString odbcPass; // GLOBAL/DBODBCPass (scrambled)
    QString path;     // GLOBAL/DBPath
    QString pass;     // GLOBAL/DBPass (scrambled; not used by the embedded file)
    static DatabaseSettings fromSettingsFile();
};
// Opens (and closes again) a connection with these settings without
// touching objConn: the "test connection" button of the settings dialog.
bool testDatabaseSettings(const DatabaseSettings& settings, QString* error = nullptr);
// Opens a connection of the given name with these settings (a second
// connection for another thread, or a tool).  The caller removes it.
bool openDatabaseConnection(const QString& connectionName, const DatabaseSettings& settings,
                            QString* error = nullptr);
// Opens an existing SQLite file under the given connection name (never
// creates it).
bool openSqliteFile(const QString& connectionName, const QString& path, QString* error = nullptr);

// Schema version -----------------------------------------------------------------

// Value of the 'version' row of TBL_CONFIG; "" when there is none or on error.
QString readDbVersion();
// The n-th (1..3) part of a version text split at "." as a whole number; 0
// for an empty text or another n.  A missing or non-numeric part sets *ok to
// false (and gives 0).
int getVersionPart(const QString& text, int n, bool* ok = nullptr);
// Major and minor of the database version equal the program's.
bool isDbVersionCurrent();

// Schema upgrade -----------------------------------------------------------------

// One line of update.ini: "[3.4.13] ALTER TABLE tbl_x ADD COLUMN y TEXT(50);"
// runs "ALTER TABLE tbl_x ADD COLUMN y TEXT(50)" on every backend.  A line
// meant for one backend names it after the version:
// "[3.4.13@postgresql] ALTER TABLE tbl_x ADD COLUMN y VARCHAR(50);"
// ("sqlite", "postgresql" or "odbc"; an ODBC source on a PostgreSQL server
// counts as "postgresql"); other backends skip it.
struct UpdateLine {
    bool valid = false;
    QString version;   // "3.4.13"
    QString backend;   // "" for every backend
    QString statement; // the SQL without the character after "]" and the last character
};
UpdateLine parseUpdateLine(const QString& line);
// Whether a line of version `lineVersion` runs on a database of version
// `dbVersion` (empty: every line runs).  Major parts are not compared.
bool isUpdateLineDue(const QString& dbVersion, const QString& lineVersion);

struct UpgradeReport {
    bool fileFound = false;
    QStringList ran;      // versions of the statements that ran, in file order
    QStringList failures; // "Zeile 3 [3.4.11]: <statement>: <error>"
    bool lastLineRan = false;
};

// At start-up: runs update.ini when the database has no version yet, or is
// of the program's minor version with a lower revision.  Failures are listed
// in `message` (one per line; empty when all went well).
void checkSchemaUpgrade(QString* message = nullptr);
// Runs the due lines of update.ini (program folder), each in a transaction of
// its own, in file order.  A statement that succeeded gets the audit line
// "Update Version :" + version; a failing one is rolled back, gets no such
// line, and is reported (with its line number) in the report and in the
// audit log.  Returns false when the file is missing or its last non-empty
// line did not run.
bool runUpdateScript(UpgradeReport* report = nullptr);
// Runs one statement on objConn in a transaction, then pumps messages and
// pauses (see setUpgradePauses).
bool executeUpgradeStatement(const QString& sql, QString* error = nullptr);
// The pauses after each upgrade statement: `shortMs` when at most 100 rows
// were affected, `longMs` when more (333 and 1000 by default; the screen
// keeps running meanwhile).  Tests set them to 0.
void setUpgradePauses(int shortMs, int longMs);
int upgradePauseFor(int rowsAffected);

// SQL files ------------------------------------------------------------------------

// The whole file as text (UTF-8 if valid UTF-8, else Windows-1252); "" if unreadable.
QString readWholeFile(const QString& path);
// Runs a file of SQL statements on objConn, one statement per line (CR LF),
// all in one transaction: the first failing statement rolls everything back
// and is named with its line number in `error`.  Rows without public ids get
// their key (oID, zOrID, bOrID) there; then the audit line "Update Artikel,
// Warengruppen von SQL-Datei".  false for a missing or statement-less file.
bool executeSQLFile(const QString& path, QString* error = nullptr);

// Copies and compaction ------------------------------------------------------------

// A consistent copy of the main database file (GLOBAL/DBPath) at `path`
// (replacing a file there).  false when GLOBAL/DBPath is empty or the copy
// failed; a failed copy leaves `path` as it was.
bool copyDatabaseTo(const QString& path, QString* error = nullptr);
// Compacts the SQLite file `path` in place: closes objConn (it stays closed;
// the caller reconnects), writes a compacted copy next to it and puts it in
// place with one atomic rename, so the database is at no moment missing or
// only under another name.  A failure leaves the file untouched and no
// temporary file behind.  `password` is accepted for the callers' sake (the
// embedded file has none).
bool compactDatabaseFile(const QString& path, const QString& password = {}, QString* error = nullptr);
