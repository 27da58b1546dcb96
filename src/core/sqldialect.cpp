#include "core/sqldialect.h"

#include "core/database.h"
#include "core/orderlocks.h"
#include "core/serverclock.h"

#include <QDebug>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <sqlite3.h>

namespace sql {

namespace {
const QString kStorageFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const QString kBusyText =
    QStringLiteral("Die Datenbank ist belegt: eine andere Kasse oder ein anderes Programm arbeitet "
                   "gerade damit. Bitte noch einmal versuchen.");
const QString kConflictText =
    QStringLiteral("Eine andere Kasse hat im selben Moment dieselbe Bestellung bearbeitet; es wurde nichts "
                   "gespeichert. Bitte noch einmal versuchen.");
const QString kLostText = QStringLiteral("Keine Verbindung mit der Datenbank.");
const QString kLockWaitText =
    QStringLiteral("Eine andere Kasse oder ein anderes Programm hält diese Daten gerade gesperrt; es wurde "
                   "nichts gespeichert. Bitte gleich noch einmal versuchen.");
const QString kStatementWaitText =
    QStringLiteral("Die Datenbank hat nicht rechtzeitig geantwortet; es wurde nichts gespeichert. Bitte "
                   "noch einmal versuchen.");

// What libpq says (without an SQLSTATE) when the server went away under
// the connection.
bool soundsLikeLostConnection(const QString& reason) {
    for (const char* words :
         {"server closed the connection", "no connection to the server", "terminating connection",
          "could not connect to server", "connection to server", "could not receive data from server",
          "could not send data to server", "connection not open", "SSL SYSCALL error"})
        if (reason.contains(QLatin1String(words), Qt::CaseInsensitive)) return true;
    return false;
}

void logDriverText(const QString& german, const QString& reason) {
    qWarning().noquote() << "Datenbank:" << german << "(" + reason + ")";
}

} // namespace

QString errorText(const QSqlError& e) {
    QString reason = e.databaseText().trimmed();
    const QString driver = e.driverText().trimmed();
    // SQLite leaves "not an error" when Qt itself refused the statement
    // (several statements at once): Qt's own text says why.
    if (reason.isEmpty() || reason == QLatin1String("not an error")) reason = driver;
    // No reason at all: the statement never reached a database (the
    // connection closed after a failed attempt to open it again).
    if (reason.isEmpty()) return kLostText;
    const QString code = e.nativeErrorCode().trimmed();
    QString german;
    // SQLite result codes (the primary code is what Qt reports).
    if (code == QLatin1String("13"))
        german = QStringLiteral("Der Datenträger ist voll; die Daten wurden nicht gespeichert.");
    else if (code == QLatin1String("8"))
        german = QStringLiteral("Die Datenbank ist schreibgeschützt; die Daten wurden nicht gespeichert.");
    // A busy file (5 SQLITE_BUSY, 6 SQLITE_LOCKED): the statement waited the
    // connection's busy timeout in vain.  SQLite reports it as a failed fetch
    // of the kind Qt calls a connection error, and some paths lose the code:
    // its own words decide then, never the connection check below.
    // Nothing of the transaction was stored: the program's words alone.
    else if (code == QLatin1String("5") || code == QLatin1String("6") ||
             reason.contains(QLatin1String("database is locked"), Qt::CaseInsensitive) ||
             reason.contains(QLatin1String("database table is locked"), Qt::CaseInsensitive) ||
             reason.contains(QLatin1String("database schema is locked"), Qt::CaseInsensitive))
        return kBusyText;
    // PostgreSQL: a deadlock or a serialization failure (class 40) ended
    // the transaction; nothing of it was stored.
    else if (code == QLatin1String("40P01") || code == QLatin1String("40001") ||
             reason.contains(QLatin1String("deadlock detected"), Qt::CaseInsensitive) ||
             reason.contains(QLatin1String("could not serialize access"), Qt::CaseInsensitive))
        return kConflictText;
    else if (code == QLatin1String("10"))
        german = QStringLiteral("Die Datenbankdatei kann nicht gelesen oder geschrieben werden.");
    // A lost connection and a wait beyond its time-out: what a person can
    // act on, without the server's words (they go to the log).
    if (german.isEmpty()) {
        QString alone;
        if (isConnectionLoss(e))
            alone = kLostText;
        else if (code == QLatin1String("55P03") ||
                 reason.contains(QLatin1String("lock timeout"), Qt::CaseInsensitive))
            alone = kLockWaitText;
        else if (code == QLatin1String("57014") ||
                 reason.contains(QLatin1String("statement timeout"), Qt::CaseInsensitive))
            alone = kStatementWaitText;
        if (!alone.isEmpty()) {
            logDriverText(alone, reason);
            return alone;
        }
    }
    if (german.isEmpty()) return reason;
    return german + QStringLiteral(" (") + reason + QLatin1Char(')');
}

bool isConnectionLoss(const QSqlError& e) {
    if (!e.isValid()) return false;
    const QString code = e.nativeErrorCode().trimmed();
    // A busy embedded file comes as a "connection error" too: it is not lost.
    if (code == QLatin1String("5") || code == QLatin1String("6") ||
        e.databaseText().contains(QLatin1String("is locked"), Qt::CaseInsensitive))
        return false;
    // PostgreSQL: connection exceptions (class 08) and a server shut down.
    // (Qt's "connection error" type is no sign: SQLite gives it to every
    // failed step, a trigger's refusal too.)
    if (code.startsWith(QLatin1String("08")) || code.startsWith(QLatin1String("57P"))) return true;
    return soundsLikeLostConnection(e.databaseText()) || soundsLikeLostConnection(e.driverText());
}

QString connectionLostText() {
    return kLostText;
}

bool isLockWaitText(const QString& error) {
    return error.contains(kLockWaitText);
}

bool isConflictText(const QString& error) {
    return error.contains(kBusyText) || error.contains(kConflictText);
}

namespace {
// ODBC connections whose server said it is PostgreSQL, by connection name
// (connections live in several threads).
QMutex g_odbcMutex;
QSet<QString> g_odbcPostgres;

bool isOdbcDriver(const QSqlDatabase& db) {
    return db.driverName() == QLatin1String("QODBC");
}

// Open NumberTransactions by connection name.
QMutex g_txMutex;
QHash<QString, int> g_openTransactions;

void countTransaction(const QSqlDatabase& db, int step) {
    QMutexLocker lock(&g_txMutex);
    int& n = g_openTransactions[db.connectionName()];
    n = qMax(0, n + step);
    if (n == 0) g_openTransactions.remove(db.connectionName());
}

SessionWaits g_waits;

// A statement that changes nothing: run once more on a connection opened
// again, it cannot book anything twice.
bool changesNothing(const QString& statement) {
    const QString head = statement.trimmed().left(8).toUpper();
    return head.startsWith(QLatin1String("SELECT")) || head.startsWith(QLatin1String("BEGIN")) ||
           head.startsWith(QLatin1String("SET "));
}
} // namespace

bool inTransaction(const QSqlDatabase& db) {
    QMutexLocker lock(&g_txMutex);
    return g_openTransactions.value(db.connectionName()) > 0;
}

bool regainsAfter(const QSqlDatabase& db, const QSqlError& e, const QString& statement) {
    if (inTransaction(db) || (db.isOpen() && !isConnectionLoss(e))) return false;
    return regainConnection(db) == Regain::Reopened && changesNothing(statement);
}

SessionWaits sessionWaits() {
    return g_waits;
}

void setSessionWaits(const SessionWaits& waits) {
    g_waits = waits;
}

bool applySessionWaits(const QSqlDatabase& db) {
    if (backend(db) != Backend::PostgreSQL) return true;
    QSqlQuery q(db);
    return q.exec(QStringLiteral("SET lock_timeout = %1").arg(qMax(1, g_waits.lockMs))) &&
           q.exec(QStringLiteral("SET statement_timeout = %1").arg(qMax(1, g_waits.statementMs)));
}

LongerWaits::LongerWaits(const QSqlDatabase& db, int statementMs) : m_db(db) {
    if (backend(db) != Backend::PostgreSQL || statementMs <= g_waits.statementMs) return;
    QSqlQuery q(db);
    m_set = q.exec(QStringLiteral("SET statement_timeout = %1").arg(statementMs));
}

LongerWaits::~LongerWaits() {
    if (m_set) applySessionWaits(m_db);
}

void detectOdbcServer(const QSqlDatabase& db) {
    if (!isOdbcDriver(db)) return;
    QSqlQuery q(db);
    const bool postgres = q.exec(QStringLiteral("SELECT version()")) && q.next() &&
                          q.value(0).toString().startsWith(QLatin1String("PostgreSQL"));
    QMutexLocker lock(&g_odbcMutex);
    if (postgres)
        g_odbcPostgres.insert(db.connectionName());
    else
        g_odbcPostgres.remove(db.connectionName());
}

Backend backend(const QSqlDatabase& db) {
    const QString d = db.driverName();
    if (d == QLatin1String("QSQLITE")) return Backend::SQLite;
    if (d == QLatin1String("QPSQL")) return Backend::PostgreSQL;
    QMutexLocker lock(&g_odbcMutex);
    return g_odbcPostgres.contains(db.connectionName()) ? Backend::PostgreSQL : Backend::Odbc;
}

QString backendName(Backend b) {
    switch (b) {
    case Backend::SQLite:
        return QStringLiteral("sqlite");
    case Backend::PostgreSQL:
        return QStringLiteral("postgresql");
    case Backend::Odbc:
        break;
    }
    return QStringLiteral("odbc");
}

QString dateStorageText(const QDateTime& t) {
    return t.toString(kStorageFormat);
}

QVariant dateValue(const QSqlDatabase& db, const QDateTime& t) {
    if (!t.isValid()) return QVariant(QMetaType(QMetaType::QString));
    // SQLite compares the text; PostgreSQL reads the same text as a timestamp
    // without any time zone shift, which a bound QDateTime could add.  ODBC
    // drivers bind a typed timestamp.
    if (!isOdbcDriver(db)) return dateStorageText(t);
    QDateTime s = t;
    s.setTime(QTime(t.time().hour(), t.time().minute(), t.time().second()));
    return s;
}

QDateTime readDate(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return {};
    if (v.metaType().id() == QMetaType::QDateTime) return v.toDateTime();
    if (v.metaType().id() == QMetaType::QDate) return v.toDate().startOfDay();
    const QString s = v.toString().trimmed();
    for (const char* f : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm:ss.zzz",
                          "dd.MM.yyyy HH:mm:ss", "yyyy-MM-dd", "dd.MM.yyyy"}) {
        const QDateTime d = QDateTime::fromString(s, QString::fromLatin1(f));
        if (d.isValid()) return d;
    }
    return {};
}

QString publicIdUpdate(const QString& table, const QString& publicIdColumn, const QString& keyColumn) {
    return QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %2 = 0").arg(table, publicIdColumn, keyColumn);
}

QString publicIdUpdateAll(const QString& table, const QString& publicIdColumn, const QString& keyColumn) {
    return QStringLiteral("UPDATE %1 SET %2 = %3").arg(table, publicIdColumn, keyColumn);
}

QString maxTextAsNumber(const QSqlDatabase& db, const QString& column) {
    switch (backend(db)) {
    case Backend::SQLite:
        return QStringLiteral(
                   "MAX(CASE WHEN %1 <> '' AND %1 NOT GLOB '*[^0-9]*' THEN CAST(%1 AS INTEGER) END)")
            .arg(column);
    case Backend::PostgreSQL:
        return QStringLiteral("MAX(CASE WHEN %1 ~ '^[0-9]{1,18}$' THEN CAST(%1 AS BIGINT) END)").arg(column);
    case Backend::Odbc:
        break;
    }
    return QStringLiteral("MAX(CAST(%1 AS INTEGER))").arg(column);
}

namespace {
QString foldedCase(const QString& text, bool upper) {
    QList<uint> codes = text.toUcs4();
    for (uint& c : codes) {
        // Qt leaves a letter whose full mapping is two letters as it is;
        // its one-letter mapping, which a server's locale uses, is "i" for
        // the only such capital ("İ", U+0130).
        if (!upper && c == 0x130)
            c = 'i';
        else
            c = upper ? QChar::toUpper(c) : QChar::toLower(c);
    }
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(codes.constData()), codes.size());
}
} // namespace

QString foldedLower(const QString& text) {
    return foldedCase(text, false);
}

QString foldedUpper(const QString& text) {
    return foldedCase(text, true);
}

QString serverFoldingProblem(const QSqlDatabase& db) {
    // Capitals of several scripts, "İ" among them: a server folds them all
    // or its searches find other rows than the program's own.
    const QString sample = QStringLiteral("ÄÖÜÉÈÇİΣЖŁ");
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT lower('%1')").arg(sample)) || !q.next())
        return QStringLiteral("Die Groß-/Kleinschreibung des Servers lässt sich nicht prüfen: %1")
            .arg(q.lastError().text());
    const QString folded = q.value(0).toString();
    if (folded == foldedLower(sample)) return QString();
    return QStringLiteral(
               "Die Datenbank setzt Buchstaben außerhalb von ASCII nicht in Kleinbuchstaben um (lower('%1') "
               "ergibt '%2', erwartet '%3'): Suchen ohne Groß-/Kleinschreibung fänden hier andere Zeilen. "
               "Legen Sie die Datenbank mit UTF-8 und einer UTF-8-Zeichentyp-Einstellung an, z. B. "
               "createdb --encoding=UTF8 --locale=C.UTF-8 --template=template0 NAME.")
        .arg(sample, folded, foldedLower(sample));
}

namespace {
// lower() or upper() of one value, letter by letter as Unicode maps it (the
// simple mapping a server's UTF-8 locale uses too); NULL stays NULL.
void foldText(sqlite3_context* context, sqlite3_value* value, bool upper) {
    if (sqlite3_value_type(value) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(value));
    const int size = sqlite3_value_bytes(value);
    if (!bytes) {
        sqlite3_result_null(context);
        return;
    }
    QByteArray out;
    bool ascii = true;
    for (int i = 0; i < size && ascii; ++i)
        ascii = static_cast<unsigned char>(bytes[i]) < 0x80;
    if (ascii) {
        out = QByteArray(bytes, size);
        out = upper ? out.toUpper() : out.toLower();
    } else {
        const QString text = QString::fromUtf8(bytes, size);
        out = (upper ? sql::foldedUpper(text) : sql::foldedLower(text)).toUtf8();
    }
    sqlite3_result_text(context, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

void lowerFunction(sqlite3_context* context, int, sqlite3_value** values) {
    foldText(context, values[0], false);
}

void upperFunction(sqlite3_context* context, int, sqlite3_value** values) {
    foldText(context, values[0], true);
}
} // namespace

void installTextFunctions(const QSqlDatabase& db) {
    if (db.driverName() != QLatin1String("QSQLITE") || !db.driver()) return;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) return;
    sqlite3* connection = *static_cast<sqlite3* const*>(handle.constData());
    if (!connection) return;
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    sqlite3_create_function_v2(connection, "lower", 1, flags, nullptr, lowerFunction, nullptr, nullptr,
                               nullptr);
    sqlite3_create_function_v2(connection, "upper", 1, flags, nullptr, upperFunction, nullptr, nullptr,
                               nullptr);
}

QString textEquals(const QSqlDatabase& db, const QString& expression, const QString& placeholder) {
    // A server cannot tell the type of a bare placeholder inside lower().
    if (backend(db) == Backend::PostgreSQL)
        return QStringLiteral("lower(%1) = lower(CAST(%2 AS TEXT))").arg(expression, placeholder);
    return QStringLiteral("lower(%1) = lower(%2)").arg(expression, placeholder);
}

QString textLike(const QSqlDatabase& db, const QString& expression, const QString& placeholder) {
    if (backend(db) == Backend::PostgreSQL)
        return QStringLiteral("lower(%1) LIKE lower(CAST(%2 AS TEXT)) ESCAPE '\\'")
            .arg(expression, placeholder);
    return QStringLiteral("lower(%1) LIKE lower(%2) ESCAPE '\\'").arg(expression, placeholder);
}

QString containsPattern(const QString& text) {
    QString escaped = text;
    escaped.replace(QLatin1String("\\"), QLatin1String("\\\\"))
        .replace(QLatin1String("%"), QLatin1String("\\%"))
        .replace(QLatin1String("_"), QLatin1String("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

QString nullsSmallest(const QString& expression, bool descending) {
    const QLatin1String direction(descending ? " DESC" : "");
    return QStringLiteral("CASE WHEN %1 IS NULL THEN 0 ELSE 1 END%2, %1%2").arg(expression, direction);
}

QString limit(const QSqlDatabase&, int n) {
    return QStringLiteral(" LIMIT %1").arg(n);
}

QString indexColumn(const QSqlDatabase& db) {
    return backend(db) == Backend::SQLite ? QStringLiteral("\"Index\"") : QStringLiteral("Index");
}

QString forUpdate(const QSqlDatabase& db) {
    return backend(db) == Backend::PostgreSQL ? QStringLiteral(" FOR UPDATE") : QString();
}

std::optional<qint64> serverClockMs(const QSqlDatabase& db) {
    QSqlQuery q(db);
    switch (backend(db)) {
    case Backend::PostgreSQL:
        // clock_timestamp(): the time now, not the transaction's start.
        if (!q.exec(QStringLiteral("SELECT CAST(EXTRACT(EPOCH FROM clock_timestamp()) * 1000 AS BIGINT)")) ||
            !q.next())
            return std::nullopt;
        return q.value(0).toLongLong();
    case Backend::SQLite:
        if (!q.exec(QStringLiteral("SELECT CAST((julianday('now') - 2440587.5) * 86400000.0 AS INTEGER)")) ||
            !q.next())
            return std::nullopt;
        return q.value(0).toLongLong();
    case Backend::Odbc:
        break;
    }
    if (!q.exec(QStringLiteral("SELECT CURRENT_TIMESTAMP")) || !q.next()) return std::nullopt;
    const QDateTime t = q.value(0).toDateTime();
    if (!t.isValid()) return std::nullopt;
    return t.toMSecsSinceEpoch();
}

// NumberTransaction -------------------------------------------------------------

NumberTransaction::NumberTransaction(QSqlDatabase db, const QStringList& lockTables) : m_db(std::move(db)) {
    // A connection closed by a failed attempt to open it again is tried
    // once more before the step (a server back by now).
    if (!m_db.isOpen() && regainConnection(m_db) == Regain::Gone) {
        m_error = kLostText;
        return;
    }
    if (isOdbcDriver(m_db)) {
        m_active = m_db.transaction();
        if (!m_active) m_error = errorText(m_db.lastError());
    } else {
        // A connection lost since the last step is opened again by exec.
        const bool sqlite = backend(m_db) == Backend::SQLite;
        m_active =
            exec(m_db, sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"), {}, &m_error);
    }
    if (m_active) countTransaction(m_db, 1);
    if (m_active && backend(m_db) == Backend::PostgreSQL && !lockTables.isEmpty() &&
        !exec(m_db, QStringLiteral("LOCK TABLE %1 IN SHARE ROW EXCLUSIVE MODE").arg(lockTables.join(", ")),
              {}, &m_error))
        rollback();
}

NumberTransaction::~NumberTransaction() {
    if (m_active) rollback();
}

bool NumberTransaction::commit() {
    if (!m_active) {
        if (m_error.isEmpty()) m_error = QStringLiteral("Keine offene Transaktion.");
        return false;
    }
    bool ok;
    if (isOdbcDriver(m_db)) {
        ok = m_db.commit();
        if (!ok) m_error = errorText(m_db.lastError());
    } else {
        ok = exec(m_db, QStringLiteral("COMMIT"), {}, &m_error);
    }
    if (!ok) {
        rollback();
        return false;
    }
    m_active = false;
    countTransaction(m_db, -1);
    return true;
}

void NumberTransaction::rollback() {
    if (!m_active) return;
    m_active = false;
    countTransaction(m_db, -1);
    if (isOdbcDriver(m_db))
        m_db.rollback();
    else
        exec(m_db, QStringLiteral("ROLLBACK"));
}

// Statement helpers ----------------------------------------------------------------

bool exec(const QSqlDatabase& db, const QString& statement, const QVariantList& values, QString* error,
          int* rowsAffected) {
    for (int attempt = 0;; ++attempt) {
        QSqlError failure;
        {
            QSqlQuery q(db);
            bool ok;
            if (values.isEmpty()) {
                // Not prepared: PostgreSQL prepares only SELECT/INSERT/UPDATE/DELETE,
                // and scripts hold BEGIN, LOCK, ALTER and the like.
                ok = q.exec(statement);
            } else {
                ok = q.prepare(statement);
                if (ok) {
                    for (const QVariant& v : values)
                        q.addBindValue(v);
                    ok = q.exec();
                }
            }
            if (ok) {
                if (rowsAffected) *rowsAffected = q.numRowsAffected();
                return true;
            }
            failure = q.lastError();
        }
        if (attempt == 0 && regainsAfter(db, failure, statement)) continue;
        if (error) *error = errorText(failure);
        return false;
    }
}

bool run(QSqlQuery& q, const QString& statement, const QVariantList& values, QString* error) {
    bool ok = q.prepare(statement);
    if (ok) {
        for (const QVariant& v : values)
            q.addBindValue(v);
        ok = q.exec();
    }
    if (!ok && error) *error = errorText(q.lastError());
    return ok;
}

bool insertRow(const QSqlDatabase& db, const QString& insertStatement, const QVariantList& values,
               QVariant* id, QString* error) {
    const bool returning = backend(db) == Backend::PostgreSQL;
    QSqlQuery q(db);
    if (!run(q, returning ? insertStatement + QStringLiteral(" RETURNING ID") : insertStatement, values,
             error))
        return false;
    QVariant value;
    if (returning) {
        if (q.next()) value = q.value(0);
    } else {
        value = q.lastInsertId();
    }
    if (id) *id = value.isNull() ? QVariant() : value;
    return true;
}

QVariant scalar(const QSqlDatabase& db, const QString& statement, const QVariantList& values,
                QString* error) {
    for (int attempt = 0;; ++attempt) {
        QSqlError failure;
        {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            if (run(q, statement, values)) return q.next() ? q.value(0) : QVariant();
            failure = q.lastError();
        }
        if (attempt == 0 && regainsAfter(db, failure, statement)) continue;
        if (error) *error = errorText(failure);
        return {};
    }
}

QList<ScriptStatement> splitScript(const QString& script) {
    QList<ScriptStatement> out;
    const QStringList lines = QString(script).replace(QLatin1String("\r\n"), QLatin1String("\n")).split('\n');
    ScriptStatement current;
    for (int i = 0; i < lines.size(); ++i) {
        const QString t = lines[i].trimmed();
        if (t.isEmpty() || t.startsWith(QLatin1String("--"))) continue;
        if (current.text.isEmpty())
            current.line = i + 1;
        else
            current.text += '\n';
        current.text += lines[i];
        if (t.endsWith(';')) {
            current.text = current.text.trimmed();
            current.text.chop(1);
            out.push_back(current);
            current = {};
        }
    }
    if (!current.text.trimmed().isEmpty()) {
        current.text = current.text.trimmed();
        out.push_back(current);
    }
    return out;
}

bool runScript(const QSqlDatabase& db, const QString& script, QString* error) {
    NumberTransaction tx(db);
    if (!tx.isActive()) {
        if (error) *error = tx.error();
        return false;
    }
    for (const ScriptStatement& s : splitScript(script)) {
        QString e;
        if (!exec(db, s.text, {}, &e)) {
            if (error) *error = QStringLiteral("Zeile %1: %2").arg(s.line).arg(e);
            return false;
        }
    }
    if (!tx.commit()) {
        if (error) *error = tx.error();
        return false;
    }
    return true;
}

} // namespace sql
