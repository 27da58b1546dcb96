#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

class QSqlError;
class QSqlQuery;

// The few places where the SQL of the embedded file (SQLite) and of a shared
// server (PostgreSQL, or any ODBC source) differ.  Every statement of the
// program is written in the common subset plus the helpers below; values are
// always bound parameters.
//
// Naming: identifiers are written unquoted (PostgreSQL folds them to lower
// case, SQLite ignores their case).  The one reserved word among the column
// names, tbl_kategorien.Index, comes from indexColumn().
namespace sql {

// The SQL a connection speaks: SQLite, PostgreSQL (through QPSQL, or an ODBC
// data source whose server is PostgreSQL), or another ODBC source (the
// helpers then write plain SQL and hope for the best).
enum class Backend { SQLite, PostgreSQL, Odbc };

Backend backend(const QSqlDatabase& db);
// Asks the server behind an open ODBC connection what it is (the database
// layer does this on every open; a connection made elsewhere calls it).
void detectOdbcServer(const QSqlDatabase& db);
// "sqlite", "postgresql" or "odbc": the marker update.ini lines use to name
// the backend they are written for.
QString backendName(Backend b);

// Dates ---------------------------------------------------------------------
// Date columns are text "yyyy-MM-dd HH:mm:ss" in SQLite and timestamp in
// PostgreSQL.  Bind every date through dateValue() so that comparisons and
// ranges (Datum >= ? AND Datum < ?) order correctly on both; read them back
// through readDate().  Seconds resolution; milliseconds are dropped.
QVariant dateValue(const QSqlDatabase& db, const QDateTime& t);
QDateTime readDate(const QVariant& v);
QString dateStorageText(const QDateTime& t); // "yyyy-MM-dd HH:mm:ss"

// Public ids ------------------------------------------------------------------
// Copies the key into every public id still 0 after an insert:
// "UPDATE tbl_artikel SET oID = ID WHERE oID = 0" (the self-join update of
// the original written as one statement both backends understand).
// publicIdUpdateAll copies on every row (TBL_EBENE_DETAILS: ED_OID = ED_ID).
// Each row gets its own key, so terminals inserting at the same time need
// no lock for it.
QString publicIdUpdate(const QString& table, const QString& publicIdColumn, const QString& keyColumn);
QString publicIdUpdateAll(const QString& table, const QString& publicIdColumn, const QString& keyColumn);

// Numbers kept in text columns -------------------------------------------------
// The highest value of a text column read as a number (closing numbers,
// bill numbers): rows whose text is not a plain whole number count as
// nothing; the result is NULL when no row has one.  Use with an alias:
// "SELECT " + maxTextAsNumber(db, "Nr") + " AS MaxNr FROM tbl_zabschlag".
QString maxTextAsNumber(const QSqlDatabase& db, const QString& column);

// Text comparison ---------------------------------------------------------------
// Texts are compared without regard to case as the original database did
// ("Pils" = "PILS", "äpfel" finds "Äpfelstrudel"), by lower() on both sides
// on every backend.  SQLite's own lower() and upper() fold only ASCII, a
// server's (in a UTF-8 locale) every letter: installTextFunctions puts
// Unicode ones in their place on an SQLite connection, so one search finds
// the same rows on every backend.  The database layer calls it on every
// SQLite connection it opens, and refuses a server that folds otherwise
// (serverFoldingProblem).
void installTextFunctions(const QSqlDatabase& db);
// The fold those functions apply, letter by letter by the one-letter mapping
// of Unicode ("İ" -> "i"), as a server's UTF-8 locale does.
QString foldedLower(const QString& text);
QString foldedUpper(const QString& text);
// A server whose lower() does not fold as foldedLower does (a database whose
// character type is C or POSIX, or whose encoding is SQL_ASCII, folds ASCII
// only; an ICU locale maps "İ" to two letters) would find other rows: the
// message that says so and how to create the database, or "" when it folds
// alike.  The database layer refuses such a server when it connects.
QString serverFoldingProblem(const QSqlDatabase& db);
// Case-insensitive equality of a text expression and a placeholder:
// "SELECT ... WHERE " + textEquals(db, "KNummer", "?").
QString textEquals(const QSqlDatabase& db, const QString& expression, const QString& placeholder);
// Case-insensitive LIKE of a text expression and a placeholder bound to a
// pattern with "\" as escape character, such as containsPattern() gives:
// "... WHERE " + textLike(db, "KName", "?") with containsPattern(typed).
QString textLike(const QSqlDatabase& db, const QString& expression, const QString& placeholder);
// "%text%" with "%", "_" and "\" of the text escaped: the typed text is
// matched as it stands, anywhere in the value.
QString containsPattern(const QString& text);

// Ordering ----------------------------------------------------------------------------
// An ORDER BY key that sorts NULL as the smallest value on every backend
// (SQLite does so by itself, PostgreSQL sorts NULL as the largest): NULL
// first ascending, last descending.  "... ORDER BY " + nullsSmallest("v.Date")
// + ", v.ID".
QString nullsSmallest(const QString& expression, bool descending = false);

// Row limits ------------------------------------------------------------------------
// Jet's "SELECT TOP n ..." is written as the statement followed by limit():
// "SELECT ... ORDER BY ID DESC" + limit(db, 1).
QString limit(const QSqlDatabase& db, int n);

// tbl_kategorien.Index, quoted where the backend needs it.
QString indexColumn(const QSqlDatabase& db);

// " FOR UPDATE" where the backend locks rows read for a later update, else "".
QString forUpdate(const QSqlDatabase& db);

// Number drawing ------------------------------------------------------------------------
// Numbers that several terminals draw (bill, ticket, closing and order
// numbers, public ids) are read and used inside one NumberTransaction, so two
// terminals never get the same number:
//
//   sql::NumberTransaction tx(objConn(), {"tbl_BonNr"});
//   if (!tx.isActive()) { /* tx.error() */ }
//   ... read the last number, write the next one, insert the rows that use it ...
//   if (!tx.commit()) { /* nothing of it was stored */ }
//
// SQLite: BEGIN IMMEDIATE takes the file's write lock at once, so a second
// drawer waits (up to the connection's busy timeout) until the first commits.
// PostgreSQL (also through ODBC): the named tables are locked against other
// writers (SHARE ROW EXCLUSIVE; plain reads go on) for the whole transaction.
// A SELECT ... FOR UPDATE alone is not enough: it cannot lock a MAX() or a
// free number that no row holds yet.  Other ODBC sources: a plain transaction.
// The destructor rolls back what was not committed.  Keep it short and do not
// pump messages inside it: another handler's statements on the same
// connection would become part of the transaction.
class NumberTransaction {
public:
    explicit NumberTransaction(QSqlDatabase db, const QStringList& lockTables = {});
    ~NumberTransaction();
    NumberTransaction(const NumberTransaction&) = delete;
    NumberTransaction& operator=(const NumberTransaction&) = delete;

    bool isActive() const { return m_active; }
    bool commit();
    void rollback();
    QString error() const { return m_error; }

private:
    QSqlDatabase m_db;
    bool m_active = false;
    QString m_error;
};

// Every other write transaction: the same without table locks.  On the
// embedded file it begins IMMEDIATE, so a second terminal waits for the
// write lock within the busy timeout; a deferred transaction that reads
// first and writes later gets "database is locked" at once instead.
using WriteTransaction = NumberTransaction;

// The text of a failed statement, never empty: the program's German text
// for what a person must act on (disk full, read-only or locked file, lost
// connection) followed by the driver's own reason in brackets; otherwise the
// driver's reason alone.  A lost connection, a lock or a statement waited on
// beyond its time-out: the program's words alone (the driver's go to the
// log).
QString errorText(const QSqlError& e);

// Losing and regaining the connection -----------------------------------------------------
// A statement that fails on a connection the server has dropped (stopped,
// restarted, cut off) is a lost connection, never an answer: the helpers
// below (exec, scalar, select) then open the connection again at once
// (regainConnection in core/database.h) and, outside a transaction, run a
// statement that changes nothing (SELECT, BEGIN, SET) once more on the new
// connection, so a step after a server restart goes on by itself.  A write
// is not run again (whether the server got it is not known); the next step
// finds the connection open again.  The driver's own words go to the log,
// the caller gets the program's.
bool isConnectionLoss(const QSqlError& e);
// Whether a NumberTransaction is open on `db` (a connection opened again
// inside one would run the rest of it outside any transaction).
bool inTransaction(const QSqlDatabase& db);
// After `statement` failed with `e` on `db`: opens a lost connection again
// (outside a transaction) and says whether to run the statement once more.
bool regainsAfter(const QSqlDatabase& db, const QSqlError& e, const QString& statement);
// The program's words for a lost connection, as errorText gives them.
QString connectionLostText();

// Waits ---------------------------------------------------------------------------------
// Every connection to a server runs with a lock time-out and a statement
// time-out the program chooses, so no step waits without an end for another
// session's row lock or a server that does not answer: a few seconds for a
// lock at the till, half a minute for one statement.  A step that may take
// longer (a year's report, a closing) widens the statement time-out with
// LongerWaits while it runs.  The embedded file waits for its write lock up
// to its busy timeout (set where it is opened).
struct SessionWaits {
    int lockMs = 3000;
    int statementMs = 30000;
};
SessionWaits sessionWaits();
void setSessionWaits(const SessionWaits& waits); // tests: shorter
// Sets the session's waits on a server connection (the database layer does
// on every open; a step that changed them puts them back this way).
bool applySessionWaits(const QSqlDatabase& db);
class LongerWaits {
public:
    LongerWaits(const QSqlDatabase& db, int statementMs);
    ~LongerWaits();
    LongerWaits(const LongerWaits&) = delete;
    LongerWaits& operator=(const LongerWaits&) = delete;

private:
    QSqlDatabase m_db;
    bool m_set = false;
};

// Small statement helpers ----------------------------------------------------------------
// Prepares `statement`, binds `values` in order (positional "?"), runs it.
// false with the database's error text in `error`.
bool exec(const QSqlDatabase& db, const QString& statement, const QVariantList& values = {},
          QString* error = nullptr, int* rowsAffected = nullptr);
// The same on `q`, whose rows stay there to be read.
bool run(QSqlQuery& q, const QString& statement, const QVariantList& values, QString* error = nullptr);
// Inserts one row and gives its ID in `id`: from the insert itself (RETURNING
// on PostgreSQL, the driver's last id elsewhere), so a row another terminal
// inserts at the same moment is never taken for ours.  `id` stays invalid
// when the source cannot tell; the caller then reads it inside its
// transaction.
bool insertRow(const QSqlDatabase& db, const QString& insertStatement, const QVariantList& values,
               QVariant* id, QString* error = nullptr);
// The first column of the first row; an invalid QVariant for no row or an
// error (the error text in `error`).
QVariant scalar(const QSqlDatabase& db, const QString& statement, const QVariantList& values = {},
                QString* error = nullptr);

// Splits a script of statements separated by ";" at the end of a line.  Lines
// starting with "--" are comments.  Each entry keeps the line number where
// its statement starts (for error messages).
struct ScriptStatement {
    int line = 0;
    QString text;
};
QList<ScriptStatement> splitScript(const QString& script);
// Runs a whole script inside one transaction; stops at the first failing
// statement and rolls everything back.
bool runScript(const QSqlDatabase& db, const QString& script, QString* error = nullptr);

} // namespace sql
