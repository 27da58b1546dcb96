#include "core/database.h"

#include "core/filehelpers.h"
#include "core/ini.h"
#include "core/journal.h"
#include "core/programfolder.h"
#include "core/scrambler.h"
#include "core/settings.h"
#include "core/sqldialect.h"
#include "core/sqlread.h"
#include "core/version.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <system_error>

namespace {
const QString kMainConnection = QStringLiteral("kasse_main");
const QString kProtokolConnection = QStringLiteral("kasse_protokol");

int g_shortPause = 333;
int g_longPause = 1000;

// With the driver's reason: opening a connection is said where the settings
// are made (a wrong password, an unknown host) and logged.
QString errorText(const QSqlError& e) {
    const QString text = sql::errorText(e);
    QString reason = e.databaseText().trimmed();
    if (reason.isEmpty()) reason = e.driverText().trimmed();
    if (reason.isEmpty() || text.contains(reason)) return text;
    return text + QStringLiteral(" (") + reason + QLatin1Char(')');
}

void setError(QString* error, const QString& text) {
    if (error) *error = text;
}

QString unscramblePassword(const QString& scrambled) {
    if (scrambled.isEmpty()) return {};
    return scrambleText(scrambled, scrambleKey(ScrambleKey::DatabasePassword), kUnscramble);
}

// How a connection is to be made, so that an open connection with the same
// parameters can be kept.
struct ConnectionParams {
    QString driver;
    QString databaseName;
    QString host;
    int port = -1;
    QString user;
    QString password;
    QString options;
    QString displayName; // for messages: the file or the server, never the password

    bool operator==(const ConnectionParams& o) const {
        return driver == o.driver && databaseName == o.databaseName && host == o.host && port == o.port &&
               user == o.user && password == o.password && options == o.options;
    }
};

ConnectionParams sqliteParams(const QString& path) {
    ConnectionParams p;
    p.driver = QStringLiteral("QSQLITE");
    // mode=rw: open an existing file only; SQLite would otherwise create an
    // empty database under a mistyped name.
    p.databaseName = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded) +
                     QStringLiteral("?mode=rw");
    p.options = QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=10000");
    p.displayName = QDir::toNativeSeparators(path);
    return p;
}

bool serverParams(const DatabaseSettings& s, ConnectionParams* p, QString* error) {
    const QString name = s.odbcName.trimmed();
    if (name.isEmpty()) {
        setError(error, QStringLiteral("Keine Datenquelle angegeben (GLOBAL/DBODBCName ist leer)."));
        return false;
    }
    p->password = unscramblePassword(s.odbcPass);
    if (name.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
        name.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive)) {
        const QUrl url(name, QUrl::StrictMode);
        QString db = url.path();
        if (db.startsWith('/')) db.remove(0, 1);
        if (!url.isValid() || db.isEmpty()) {
            setError(error, QStringLiteral("Ungültige PostgreSQL-Adresse \"%1\" (erwartet "
                                           "postgresql://benutzer@server:port/datenbank).")
                                .arg(url.toDisplayString(QUrl::RemovePassword)));
            return false;
        }
        p->driver = QStringLiteral("QPSQL");
        p->databaseName = db;
        p->host = url.host().isEmpty() ? QStringLiteral("localhost") : url.host();
        p->port = url.port(5432);
        p->user = url.userName();
        QStringList opts;
        bool timeout = false;
        for (const auto& item : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
            if (item.first.contains(';') || item.second.contains(';')) continue;
            if (item.first == QLatin1String("connect_timeout")) timeout = true;
            opts << item.first + '=' + item.second;
        }
        // A server that is down must not freeze the till for minutes.
        if (!timeout) opts << QStringLiteral("connect_timeout=5");
        p->options = opts.join(';');
        p->displayName = url.toDisplayString(QUrl::RemovePassword | QUrl::RemoveQuery);
        return true;
    }
    p->driver = QStringLiteral("QODBC");
    p->databaseName = name;
    p->options = QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=5");
    p->displayName = QStringLiteral("ODBC-Datenquelle ") + name;
    return true;
}

bool paramsFor(const DatabaseSettings& s, ConnectionParams* p, QString* error) {
    if (!s.conn.isEmpty()) return serverParams(s, p, error);
    const QString stored = s.path.trimmed();
    if (stored.isEmpty()) {
        setError(error, QStringLiteral("Kein Datenbankpfad angegeben (GLOBAL/DBPath ist leer)."));
        return false;
    }
    *p = sqliteParams(appPath(stored));
    return true;
}

void applyParams(QSqlDatabase& db, const ConnectionParams& p) {
    db.setDatabaseName(p.databaseName);
    db.setHostName(p.host);
    db.setPort(p.port);
    db.setUserName(p.user);
    db.setPassword(p.password);
    db.setConnectOptions(p.options);
}

ConnectionParams paramsOf(const QSqlDatabase& db) {
    ConnectionParams p;
    p.driver = db.driverName();
    p.databaseName = db.databaseName();
    p.host = db.hostName();
    p.port = db.port();
    p.user = db.userName();
    p.password = db.password();
    p.options = db.connectOptions();
    return p;
}

sqlite3* sqliteHandle(const QSqlDatabase& db) {
    if (db.driverName() != QLatin1String("QSQLITE") || !db.driver()) return nullptr;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

// Why the file an SQLite connection has open is no longer the database at
// its path: removed, renamed or replaced (SQLite goes on reading and writing
// the file it holds open, which nobody will ever open again), or cut to 0
// bytes.  "" while it is.  Once it is gone, the connection is also kept from
// writing its log into whatever lies at the path when it is closed.
QString sqliteFileProblem(sqlite3* connection) {
    const char* path = sqlite3_db_filename(connection, "main");
    if (!path || !*path) return {}; // a database in memory
    const QString shown = QDir::toNativeSeparators(QString::fromLocal8Bit(path));
    QString problem;
    int moved = 0;
    struct stat st {};
    if ((sqlite3_file_control(connection, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved) ||
        ::stat(path, &st) != 0)
        problem = QStringLiteral("Die Datenbankdatei %1 wurde entfernt, umbenannt oder ersetzt.").arg(shown);
    else if (st.st_size == 0)
        problem = QStringLiteral("Die Datenbankdatei %1 ist leer (0 Byte) und damit beschädigt.").arg(shown);
    if (!problem.isEmpty()) sqlite3_db_config(connection, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    return problem;
}

// Every commit on an embedded file first asks whether the file is still the
// one at its path; a commit into a vanished file is turned into a rollback,
// so nothing is booked where nobody will find it.
int refuseCommitIntoVanishedFile(void* connection) {
    return sqliteFileProblem(static_cast<sqlite3*>(connection)).isEmpty() ? 0 : 1;
}

// Opens `db`; for an SQLite file also checks that it is a readable database
// (SQLite opens lazily and reports a broken file only at the first read).
bool openChecked(QSqlDatabase& db, const ConnectionParams& p, QString* error) {
    if (p.driver == QLatin1String("QSQLITE")) {
        const QString path = QUrl(p.databaseName.left(p.databaseName.indexOf('?'))).toLocalFile();
        const QFileInfo fi(path);
        if (!fi.exists()) {
            setError(error, QStringLiteral("Die Datenbankdatei %1 wurde nicht gefunden.").arg(p.displayName));
            return false;
        }
        if (!fi.isFile()) {
            setError(error, QStringLiteral("%1 ist keine Datenbankdatei.").arg(p.displayName));
            return false;
        }
        // SQLite would take an empty file for a new database and write one
        // into it: a file cut to nothing is damaged, and stays as it is.
        if (fi.size() == 0) {
            setError(error, QStringLiteral("Die Datenbankdatei %1 ist leer (0 Byte) und damit beschädigt.")
                                .arg(p.displayName));
            return false;
        }
    }
    if (!db.open()) {
        setError(error, QStringLiteral("%1: %2").arg(p.displayName, errorText(db.lastError())));
        return false;
    }
    QSqlQuery q(db);
    const QString probe = p.driver == QLatin1String("QSQLITE")
                              ? QStringLiteral("SELECT count(*) FROM sqlite_master")
                              : QStringLiteral("SELECT 1");
    if (!q.exec(probe)) {
        setError(error, QStringLiteral("%1: %2").arg(p.displayName, errorText(q.lastError())));
        q = QSqlQuery();
        db.close();
        return false;
    }
    if (p.driver == QLatin1String("QSQLITE")) {
        // Write-ahead log: a commit costs one sync instead of several, so a
        // booking stays quick, and with synchronous=FULL a committed booking
        // still survives a power cut.  A read-only file keeps its journal.
        q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        q.exec(QStringLiteral("PRAGMA synchronous=FULL"));
        if (sqlite3* connection = sqliteHandle(db))
            sqlite3_commit_hook(connection, refuseCommitIntoVanishedFile, connection);
        sql::installTextFunctions(db);
    } else if (const QString problem = sql::serverFoldingProblem(db); !problem.isEmpty()) {
        setError(error, QStringLiteral("%1: %2").arg(p.displayName, problem));
        q = QSqlQuery();
        db.close();
        return false;
    }
    q = QSqlQuery();
    sql::detectOdbcServer(db);
    sql::watchInterleavedReads(db);
    sql::applySessionWaits(db);
    return true;
}

// A connection that answers, to the database at its configured place.
bool isAlive(const QSqlDatabase& db) {
    if (!db.isOpen()) return false;
    if (!databaseFileProblem(db).isEmpty()) return false;
    QSqlQuery q(db);
    return q.exec(QStringLiteral("SELECT 1"));
}

// Connections that could not be opened again, by name: when the last try was.
QMutex g_regainMutex;
QHash<QString, QElapsedTimer> g_lastGone;
constexpr int kRegainSpacingMs = 1000;
constexpr int kKnockMs = 1000;

// A server's port that does not accept a connection within a second: the
// server is away (a knock costs no connect timeout of the driver).
bool serverPortAnswers(const QSqlDatabase& db) {
    if (db.driverName() != QLatin1String("QPSQL") || db.hostName().isEmpty() || db.hostName().startsWith('/'))
        return true;
    QTcpSocket knock;
    knock.connectToHost(db.hostName(), quint16(db.port() > 0 ? db.port() : 5432));
    const bool answered = knock.waitForConnected(kKnockMs);
    knock.abort();
    return answered;
}

// The place a connection goes to, for messages and the log.
QString shownPlace(const ConnectionParams& p) {
    return p.driver == QLatin1String("QSQLITE")
               ? QUrl(p.databaseName.left(p.databaseName.indexOf('?'))).toLocalFile()
               : p.databaseName;
}

// (Re)opens the named connection with `p`, keeping an open one with the same
// parameters.
bool openNamed(const QString& name, const ConnectionParams& p, QString* error) {
    if (QSqlDatabase::contains(name)) {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.driverName() == p.driver) {
            if (db.isOpen() && paramsOf(db) == p && isAlive(db)) return true;
            db.close();
            applyParams(db, p);
            return openChecked(db, p, error);
        }
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
    if (!QSqlDatabase::isDriverAvailable(p.driver)) {
        setError(error, QStringLiteral("Der Datenbanktreiber %1 ist nicht installiert.").arg(p.driver));
        return false;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(p.driver, name);
    applyParams(db, p);
    return openChecked(db, p, error);
}

// Whether a statement holds a second one after a ";" (outside quoted text and
// names).  A line of update.ini is one statement: SQLite would run only the
// first and report "not an error", a server would run both.
bool holdsSeveralStatements(const QString& statement) {
    QChar quote;
    for (qsizetype i = 0; i < statement.size(); ++i) {
        const QChar c = statement.at(i);
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
            continue;
        }
        if (c == '\'' || c == '"' || c == '`') {
            quote = c;
        } else if (c == '[') {
            quote = ']';
        } else if (c == ';' && !statement.mid(i + 1).trimmed().remove(';').trimmed().isEmpty()) {
            return true;
        }
    }
    return false;
}

QString updateFilePath() {
    QString folder = programFolder();
    if (!folder.endsWith('/') && !folder.endsWith('\\')) folder += '/';
    return folder + QStringLiteral("update.ini");
}

// Writes `source` (an open SQLite connection) as a compacted copy to
// `target`, which must not exist.  The copy is made in an empty file created
// owner-only, which SQLite keeps: it holds the staff password hashes.
bool vacuumInto(const QSqlDatabase& source, const QString& target, QString* error) {
    if (!createOwnerOnlyFile(target, error)) return false;
    QSqlQuery q(source);
    if (!q.prepare(QStringLiteral("VACUUM INTO ?"))) {
        setError(error, errorText(q.lastError()));
        return false;
    }
    q.addBindValue(target);
    if (!q.exec()) {
        setError(error, errorText(q.lastError()));
        return false;
    }
    return true;
}

bool renameOver(const QString& from, const QString& to, QString* error) {
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(from.toStdString()),
                            std::filesystem::path(to.toStdString()), ec);
    if (ec) {
        setError(error, QStringLiteral("%1 konnte nicht nach %2 umbenannt werden: %3")
                            .arg(from, to, QString::fromLocal8Bit(ec.message().c_str())));
        return false;
    }
    return true;
}

// A private connection to an SQLite file, removed when it goes out of scope.
class ScopedSqlite {
public:
    explicit ScopedSqlite(const QString& path) {
        static int counter = 0;
        m_name = QStringLiteral("kasse_file_%1").arg(++counter);
        m_ok = openSqliteFile(m_name, path, &m_error);
    }
    ~ScopedSqlite() {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    bool ok() const { return m_ok; }
    QString error() const { return m_error; }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
    bool m_ok = false;
    QString m_error;
};

QString siblingPath(const QString& path, const QString& prefix) {
    const QFileInfo fi(path);
    return fi.absolutePath() + '/' + prefix + fi.fileName();
}

bool quickCheck(const QString& path, QString* error) {
    ScopedSqlite check(path);
    if (!check.ok()) {
        setError(error, check.error());
        return false;
    }
    QSqlQuery q(check.db());
    if (!q.exec(QStringLiteral("PRAGMA quick_check")) || !q.next() ||
        q.value(0).toString() != QLatin1String("ok")) {
        setError(error, QStringLiteral("Die Kopie %1 ist fehlerhaft.").arg(path));
        return false;
    }
    return true;
}
} // namespace

QSqlDatabase objConn() {
    return QSqlDatabase::database(kMainConnection, false);
}

QString databaseFileProblem(const QSqlDatabase& db) {
    if (!db.isOpen()) return {};
    sqlite3* connection = sqliteHandle(db);
    return connection ? sqliteFileProblem(connection) : QString();
}
QSqlDatabase objConnProtokol() {
    return QSqlDatabase::database(kProtokolConnection, false);
}

DatabaseSettings DatabaseSettings::fromSettingsFile() {
    DatabaseSettings s;
    s.conn = readSetting(QStringLiteral("GLOBAL"), QStringLiteral("DBConn"));
    s.odbcName = readSetting(QStringLiteral("GLOBAL"), QStringLiteral("DBODBCName"));
    s.odbcPass = readSetting(QStringLiteral("GLOBAL"), QStringLiteral("DBODBCPass"));
    s.path = readSetting(QStringLiteral("GLOBAL"), QStringLiteral("DBPath"));
    s.pass = readSetting(QStringLiteral("GLOBAL"), QStringLiteral("DBPass"));
    return s;
}

bool openDatabaseConnection(const QString& connectionName, const DatabaseSettings& settings, QString* error) {
    ConnectionParams p;
    if (!paramsFor(settings, &p, error)) return false;
    return openNamed(connectionName, p, error);
}

bool openSqliteFile(const QString& connectionName, const QString& path, QString* error) {
    return openNamed(connectionName, sqliteParams(path), error);
}

bool connectDatabase(QString* error) {
    return openDatabaseConnection(kMainConnection, DatabaseSettings::fromSettingsFile(), error);
}

bool reopenDatabase(QString* error) {
    if (!QSqlDatabase::contains(kMainConnection)) return connectDatabase(error);
    QSqlDatabase db = objConn();
    if (isAlive(db)) return true;
    db.close();
    ConnectionParams p = paramsOf(db);
    p.displayName = shownPlace(p);
    return openChecked(db, p, error);
}

Regain regainConnection(const QSqlDatabase& connection, QString* why) {
    QSqlDatabase db = connection;
    if (!db.isValid()) {
        setError(why, QStringLiteral("Die Datenbankverbindung ist nicht eingerichtet."));
        return Regain::Gone;
    }
    if (isAlive(db)) return Regain::Answers;
    const QString name = db.connectionName();
    ConnectionParams p = paramsOf(db);
    p.displayName = shownPlace(p);
    // An embedded file not (or no longer) at its path: the connection stays
    // as it is, so the file's reason can still be told; a file put back is
    // opened again.
    if (p.driver == QLatin1String("QSQLITE")) {
        const QFileInfo fi(p.displayName);
        const QString shown = QDir::toNativeSeparators(p.displayName);
        if (!fi.isFile()) {
            setError(why, QStringLiteral("Die Datenbankdatei %1 wurde nicht gefunden.").arg(shown));
            return Regain::Gone;
        }
        if (fi.size() == 0) {
            setError(
                why,
                QStringLiteral("Die Datenbankdatei %1 ist leer (0 Byte) und damit beschädigt.").arg(shown));
            return Regain::Gone;
        }
    }
    {
        QMutexLocker lock(&g_regainMutex);
        const auto it = g_lastGone.constFind(name);
        if (it != g_lastGone.cend() && !it->hasExpired(kRegainSpacingMs)) {
            setError(why, sql::connectionLostText());
            return Regain::Gone;
        }
    }
    db.close();
    QString error;
    bool opened = false;
    if (!serverPortAnswers(db))
        error =
            QStringLiteral("%1: der Server %2:%3 antwortet nicht.").arg(p.displayName, p.host).arg(p.port);
    else
        opened = openChecked(db, p, &error);
    QMutexLocker lock(&g_regainMutex);
    if (!opened) {
        g_lastGone[name].start();
        qWarning().noquote() << "Datenbank: Verbindung" << name << "nicht wieder geöffnet:" << error;
        setError(why, error);
        return Regain::Gone;
    }
    g_lastGone.remove(name);
    qWarning().noquote() << "Datenbank: Verbindung" << name << "wieder geöffnet";
    return Regain::Reopened;
}

bool testDatabaseSettings(const DatabaseSettings& settings, QString* error) {
    static int counter = 0;
    const QString name = QStringLiteral("kasse_test_%1").arg(++counter);
    const bool ok = openDatabaseConnection(name, settings, error);
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

bool openProtokolConnection(QString* error) {
    return openSqliteFile(kProtokolConnection, appPath(QStringLiteral("data/protokol.posdb")), error);
}

void closeDatabaseConnections() {
    for (const QString& name : {kMainConnection, kProtokolConnection}) {
        if (!QSqlDatabase::contains(name)) continue;
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
}

// Version -------------------------------------------------------------------------

QString readDbVersion() {
    QSqlDatabase db = objConn();
    if (!db.isOpen()) return {};
    const QVariant v = sql::scalar(
        db, QStringLiteral("SELECT Value FROM TBL_CONFIG WHERE ") + sql::textEquals(db, "Setting", "?"),
        {QStringLiteral("version")});
    return v.isNull() ? QString() : v.toString();
}

int getVersionPart(const QString& text, int n, bool* ok) {
    if (ok) *ok = true;
    if (text.isEmpty() || n < 1 || n > 3) return 0;
    const QStringList parts = text.split('.');
    bool good = false;
    const int value = n <= parts.size() ? parts[n - 1].trimmed().toInt(&good) : 0;
    if (!good) {
        if (ok) *ok = false;
        return 0;
    }
    return value;
}

bool isDbVersionCurrent() {
    const QString v = readDbVersion();
    bool ok1 = false, ok2 = false;
    const int major = getVersionPart(v, 1, &ok1);
    const int minor = getVersionPart(v, 2, &ok2);
    return !v.isEmpty() && ok1 && ok2 && major == kasse::versionMajor && minor == kasse::versionMinor;
}

// Upgrade -------------------------------------------------------------------------

UpdateLine parseUpdateLine(const QString& line) {
    UpdateLine u;
    if (!line.startsWith('[')) return u;
    const qsizetype close = line.indexOf(']');
    if (close < 2) return u;
    QString version = line.mid(1, close - 1);
    const qsizetype at = version.indexOf('@');
    if (at >= 0) {
        u.backend = version.mid(at + 1).trimmed().toLower();
        version = version.left(at);
    }
    u.version = version.trimmed();
    // One separator after "]" is skipped and the line's last character (the
    // closing ";") dropped.
    const qsizetype start = close + 2;
    const qsizetype length = line.size() - close - 2 - 1;
    u.statement = length > 0 ? line.mid(start, length) : QString();
    bool ok1 = false, ok2 = false, ok3 = false;
    getVersionPart(u.version, 1, &ok1);
    getVersionPart(u.version, 2, &ok2);
    getVersionPart(u.version, 3, &ok3);
    u.valid = ok1 && ok2 && ok3 && u.version.count('.') == 2 && !u.statement.trimmed().isEmpty();
    return u;
}

bool isUpdateLineDue(const QString& dbVersion, const QString& lineVersion) {
    if (dbVersion.isEmpty()) return true;
    bool a = false, b = false, c = false, d = false;
    const int dbMinor = getVersionPart(dbVersion, 2, &a);
    const int dbRevision = getVersionPart(dbVersion, 3, &b);
    const int minor = getVersionPart(lineVersion, 2, &c);
    const int revision = getVersionPart(lineVersion, 3, &d);
    if (!a || !b || !c || !d) return false;
    return minor > dbMinor || (minor == dbMinor && revision > dbRevision);
}

void setUpgradePauses(int shortMs, int longMs) {
    g_shortPause = shortMs;
    g_longPause = longMs;
}

int upgradePauseFor(int rowsAffected) {
    return rowsAffected > 100 ? g_longPause : g_shortPause;
}

bool executeUpgradeStatement(const QString& statement, QString* error) {
    QSqlDatabase db = objConn();
    sql::NumberTransaction tx(db);
    if (!tx.isActive()) {
        setError(error, tx.error());
        return false;
    }
    int rows = 0;
    QString e;
    if (!sql::exec(db, statement, {}, &e, &rows)) {
        tx.rollback();
        setError(error, e);
        return false;
    }
    if (!tx.commit()) {
        setError(error, tx.error());
        return false;
    }
    pumpMessages();
    pauseKeepingScreenAlive(upgradePauseFor(rows));
    return true;
}

bool runUpdateScript(UpgradeReport* report) {
    UpgradeReport local;
    UpgradeReport& r = report ? *report : local;
    r = UpgradeReport();
    const QString dbVersion = readDbVersion();
    const QString path = updateFilePath();
    if (!fileExists(path)) return false;
    r.fileFound = true;
    // An ODBC source on a PostgreSQL server runs the "@postgresql" lines.
    const QString myBackend = sql::backendName(sql::backend(objConn()));
    const QStringList lines = readWholeFile(path).split(QStringLiteral("\r\n"));
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line.trimmed().isEmpty()) continue;
        r.lastLineRan = false;
        const UpdateLine u = parseUpdateLine(line);
        if (!u.valid) {
            r.failures << QStringLiteral("Zeile %1: ungültige Zeile: %2").arg(i + 1).arg(line.left(200));
            writeJournal(QStringLiteral("Update fehlgeschlagen: Zeile %1 ungültig").arg(i + 1));
            continue;
        }
        if (!u.backend.isEmpty() && u.backend != myBackend) continue;
        if (!isUpdateLineDue(dbVersion, u.version)) continue;
        QString error;
        const bool several = holdsSeveralStatements(u.statement);
        if (several)
            error = QStringLiteral("Die Zeile enthält mehr als eine Anweisung; jede Zeile von update.ini "
                                   "darf nur eine enthalten.");
        if (several || !executeUpgradeStatement(u.statement, &error)) {
            r.failures
                << QStringLiteral("Zeile %1 [%2]: %3: %4").arg(i + 1).arg(u.version, u.statement, error);
            writeJournal(
                QStringLiteral("Update Version :%1 fehlgeschlagen (Zeile %2)").arg(u.version).arg(i + 1));
            pumpMessages();
            continue;
        }
        pumpMessages();
        writeJournal(QStringLiteral("Update Version :") + u.version);
        r.ran << u.version;
        r.lastLineRan = true;
    }
    return r.lastLineRan;
}

void checkSchemaUpgrade(QString* message) {
    if (message) message->clear();
    if (!objConn().isOpen()) {
        // Without the database every line would look due and fail.
        if (message) *message = QStringLiteral("Die Datenbankverbindung ist nicht geöffnet; kein Update.");
        return;
    }
    const QString v = readDbVersion();
    if (!v.isEmpty()) {
        bool ok1 = false, ok2 = false;
        const int minor = getVersionPart(v, 2, &ok1);
        const int revision = getVersionPart(v, 3, &ok2);
        if (!ok1 || !ok2) {
            if (message)
                *message = QStringLiteral(
                               "Die Datenbankversion \"%1\" ist ungültig; das Update wurde nicht ausgeführt.")
                               .arg(v);
            return;
        }
        if (minor != kasse::versionMinor) return;
        if (revision >= kasse::versionRevision) return;
    }
    UpgradeReport report;
    runUpdateScript(&report);
    if (message) *message = report.failures.join('\n');
}

// SQL files -------------------------------------------------------------------------

QString readWholeFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    // Scripts come from our own export (UTF-8) and from editors that still
    // save Windows-1252.
    return decodeTextFile(f.readAll());
}

bool executeSQLFile(const QString& path, QString* error) {
    if (!fileExists(path)) {
        setError(error, QStringLiteral("Die Datei %1 wurde nicht gefunden.").arg(path));
        return false;
    }
    QSqlDatabase db = objConn();
    if (!db.isOpen()) {
        setError(error, QStringLiteral("Die Datenbankverbindung ist nicht geöffnet."));
        return false;
    }
    const QStringList lines = readWholeFile(path).trimmed().split(QStringLiteral("\r\n"));
    sql::NumberTransaction tx(db);
    if (!tx.isActive()) {
        setError(error, tx.error());
        return false;
    }
    bool any = false;
    for (int i = 0; i < lines.size(); ++i) {
        const QString statement = lines[i].trimmed();
        if (statement.isEmpty()) continue;
        any = true;
        QString e;
        if (!sql::exec(db, statement, {}, &e)) {
            tx.rollback();
            setError(error, QStringLiteral("Zeile %1: %2").arg(i + 1).arg(e));
            return false;
        }
    }
    if (!any) {
        setError(error, QStringLiteral("Die Datei %1 enthält keine Anweisungen.").arg(path));
        return false;
    }
    // Master-data scripts carry no public ids: the new rows take their own
    // key as theirs (the POS and the lists find articles by oID), inside the
    // same transaction so that no reader sees an article without one.
    const QStringList publicIds{
        sql::publicIdUpdate(QStringLiteral("tbl_artikel"), QStringLiteral("oID"), QStringLiteral("ID")),
        sql::publicIdUpdate(QStringLiteral("tbl_zutaten"), QStringLiteral("zOrID"), QStringLiteral("ID")),
        sql::publicIdUpdate(QStringLiteral("tbl_beilage"), QStringLiteral("bOrID"), QStringLiteral("ID"))};
    for (const QString& statement : publicIds) {
        QString e;
        if (!sql::exec(db, statement, {}, &e)) {
            tx.rollback();
            setError(error, e);
            return false;
        }
    }
    if (!tx.commit()) {
        setError(error, tx.error());
        return false;
    }
    writeJournal(QStringLiteral("Update Artikel, Warengruppen von SQL-Datei"));
    return true;
}

// Copies ------------------------------------------------------------------------------

bool copyDatabaseTo(const QString& path, QString* error) {
    const QString stored = readSetting(QStringLiteral("GLOBAL"), QStringLiteral("DBPath")).trimmed();
    if (stored.isEmpty()) {
        setError(error, QStringLiteral("Kein Datenbankpfad angegeben (GLOBAL/DBPath ist leer)."));
        pumpMessages();
        return false;
    }
    const QString source = appPath(stored);
    const QString tmp = siblingPath(path, QStringLiteral("~tmp_"));
    QFile::remove(tmp);
    bool ok;
    {
        // VACUUM INTO gives a consistent copy even while the database is in use.
        ScopedSqlite src(source);
        ok = src.ok() && vacuumInto(src.db(), tmp, error);
        if (!src.ok()) setError(error, src.error());
    }
    ok = ok && renameOver(tmp, path, error);
    if (!ok) QFile::remove(tmp);
    pumpMessages();
    return ok;
}

bool compactDatabaseFile(const QString& path, const QString& /*password*/, QString* error) {
    if (QSqlDatabase::contains(kMainConnection)) objConn().close();
    const QString tmp = siblingPath(path, QStringLiteral("~tmp_"));
    QFile::remove(tmp);
    bool ok;
    {
        ScopedSqlite src(path);
        ok = src.ok() && vacuumInto(src.db(), tmp, error);
        if (!src.ok()) setError(error, src.error());
    }
    // Closing the last connection folds the write-ahead log into the file.  A
    // log still there belongs to another open connection: a file put in place
    // under it would be overwritten by its pages, so nothing is replaced.
    if (ok && QFileInfo(path + QStringLiteral("-wal")).size() > 0) {
        setError(error, QStringLiteral("Die Datenbank %1 wird noch von einem anderen Programm benutzt.")
                            .arg(QDir::toNativeSeparators(path)));
        ok = false;
    }
    ok = ok && quickCheck(tmp, error) && renameOver(tmp, path, error);
    if (!ok) QFile::remove(tmp);
    return ok;
}
