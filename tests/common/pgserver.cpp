/*
 * Runs a private PostgreSQL server for the test process and hands out databases on it. The first
 * shared() call finds the binaries and starts the server in a temporary folder; m_port, m_base,
 * m_runAs and m_options then describe it to the other methods. createDatabase runs the schema
 * scripts once into a template and copies that for later requests, with adminExec issuing the
 * statements. A failed start leaves its text in m_reason, which createDatabase passes on as the
 * error. The destructor and a detached shell process both see to stopping the server and deleting
 * its folder.
 */
#include "pgserver.h"

#include "core/sqldialect.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QVersionNumber>

#include <pwd.h>
#include <unistd.h>

namespace {
QString findBinaries() {
    const QString env = qEnvironmentVariable("KASSE_PG_BIN");
    if (!env.isEmpty()) return QFileInfo::exists(env + "/initdb") ? env : QString();
    QDir root(QStringLiteral("/usr/lib/postgresql"));
    QString best;
    QVersionNumber bestVersion;
    for (const QString& v : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString bin = root.filePath(v) + "/bin";
        const QVersionNumber n = QVersionNumber::fromString(v);
        // Versions compare as numbers, so 16 beats 9.6, which plain text order would rank higher.
        if (QFileInfo::exists(bin + "/initdb") && QFileInfo::exists(bin + "/pg_ctl") && n > bestVersion) {
            best = bin;
            bestVersion = n;
        }
    }
    return best;
}

int freePort() {
    QTcpServer probe;
    // Port 0 asks the system for a free port; the probe closes on return so that the server can
    // bind it.
    if (!probe.listen(QHostAddress::LocalHost, 0)) return 0;
    return probe.serverPort();
}

QString shellQuote(const QString& s) {
    // Closes the quote, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
    return '\'' + QString(s).replace('\'', QLatin1String("'\\''")) + '\'';
}

QString readScript(const QString& name) {
    QFile f(sourceFolder() + "/dist/schema/" + name);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
} // namespace

PgServer& PgServer::shared() {
    static PgServer server;
    return server;
}

PgServer::PgServer() {
    m_bin = findBinaries();
    if (m_bin.isEmpty()) {
        m_reason = QStringLiteral("PostgreSQL server binaries not found");
        return;
    }
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"))) {
        m_reason = QStringLiteral("Qt driver QPSQL not installed");
        return;
    }
    // Each attempt takes a new folder and a new port, so a port lost to another process in between
    // costs one attempt only.
    for (int attempt = 0; attempt < 3 && !available(); ++attempt)
        start();
}

PgServer::~PgServer() {
    stop();
}

bool PgServer::start() {
    QTemporaryDir dir(QDir::tempPath() + "/kasse-pg-XXXXXX");
    if (!dir.isValid()) {
        m_reason = QStringLiteral("no temporary folder");
        return false;
    }
    // The folder must outlive this object, so from here on each failing branch removes it by hand.
    dir.setAutoRemove(false);
    m_base = dir.path();
    // initdb and pg_ctl refuse to run as root, so the folder and the commands pass to the user
    // postgres.
    if (geteuid() == 0) {
        const passwd* pw = getpwnam("postgres");
        if (!pw || chown(QFile::encodeName(m_base).constData(), pw->pw_uid, pw->pw_gid) != 0) {
            m_reason = QStringLiteral("running as root without a usable user \"postgres\"");
            QDir(m_base).removeRecursively();
            return false;
        }
        m_runAs = QStringLiteral("postgres");
    }
    // Merges both output channels so that error text reaches output; a timeout, a crash or a
    // nonzero exit code gives false.
    auto run = [&](const QString& tool, const QStringList& args, int timeoutMs, QString* output) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.setWorkingDirectory(m_base);
        if (m_runAs.isEmpty())
            p.start(m_bin + '/' + tool, args);
        else
            p.start(QStringLiteral("runuser"), QStringList{"-u", m_runAs, "--", m_bin + '/' + tool} + args);
        const bool ok =
            p.waitForFinished(timeoutMs) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        if (output) *output = QString::fromLocal8Bit(p.readAll());
        return ok;
    };
    QString out;
    // Local socket connections (pg_ctl) are trusted; TCP connections, which
    // the program makes, must give the password.
    const QString pwFile = m_base + "/pw";
    {
        // The inner block closes the file, which writes out its buffer before initdb reads it.
        QFile pw(pwFile);
        if (!pw.open(QIODevice::WriteOnly) || pw.write(password().toUtf8()) < 0) {
            m_reason = QStringLiteral("cannot write the password file");
            QDir(m_base).removeRecursively();
            return false;
        }
    }
    if (!m_runAs.isEmpty()) {
        const passwd* pw = getpwnam("postgres");
        if (chown(QFile::encodeName(pwFile).constData(), pw->pw_uid, pw->pw_gid) != 0) {
            m_reason = QStringLiteral("cannot hand the password file to \"postgres\"");
            QDir(m_base).removeRecursively();
            return false;
        }
    }
    // A UTF-8 locale as a server of a restaurant runs with: lower() folds
    // every letter there ("Ä" too), under C only ASCII, where a search that
    // differs from the embedded file's could not show.  C.UTF-8 sorts by
    // code point, as the embedded file does.
    const bool initialised =
        run(QStringLiteral("initdb"),
            {"-D", m_base + "/data", "--auth-local=trust", "--auth-host=scram-sha-256", "--pwfile=" + pwFile,
             "-U", user(), "-E", "UTF8", "--locale=C.UTF-8", "--no-sync"},
            120000, &out);
    QFile::remove(pwFile);
    if (!initialised) {
        m_reason = QStringLiteral("initdb failed: ") + out.right(500);
        QDir(m_base).removeRecursively();
        return false;
    }
    const int port = freePort();
    // The folder is thrown away afterwards, so the settings that protect data through a crash are
    // off for speed; -k puts the local socket into the same folder.
    const QString options = QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off "
                                           "-c synchronous_commit=off -c full_page_writes=off")
                                .arg(port)
                                .arg(m_base);
    // pg_ctl waits up to 60 seconds itself; the 90 second limit is longer so that its own message
    // arrives first. Port 0 means no free port was found and skips the start.
    if (port == 0 ||
        !run(QStringLiteral("pg_ctl"),
             {"-D", m_base + "/data", "-o", options, "-l", m_base + "/log", "-w", "-t", "60", "start"}, 90000,
             &out)) {
        QFile log(m_base + "/log");
        m_reason =
            QStringLiteral("pg_ctl start failed: ") + out.right(300) +
            (log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll().right(500)) : QString());
        QDir(m_base).removeRecursively();
        return false;
    }
    // Set only once the server is up: stop() calls pg_ctl only for a port above 0, and resume()
    // needs the same options to come back on the same port.
    m_port = port;
    m_options = options;
    // Stops the server and removes its folder should this executable die
    // without running its destructors (a failed assertion, a sanitizer abort).
    const QString ctl =
        m_runAs.isEmpty() ? shellQuote(m_bin + "/pg_ctl")
                          : QStringLiteral("runuser -u %1 -- %2").arg(m_runAs, shellQuote(m_bin + "/pg_ctl"));
    // kill -0 sends no signal and only tests whether the process exists. After a normal exit
    // stop() has already run, so the output of a pg_ctl that finds no server is silenced and rm -f
    // accepts a folder that is gone.
    const QString watchdog = QStringLiteral("while kill -0 %1 2>/dev/null; do sleep 1; done; "
                                            "%2 -D %3 -m immediate stop >/dev/null 2>&1; rm -rf %4")
                                 .arg(QCoreApplication::applicationPid())
                                 .arg(ctl, shellQuote(m_base + "/data"), shellQuote(m_base));
    QProcess::startDetached(QStringLiteral("sh"), {"-c", watchdog});
    return true;
}

void PgServer::stop() {
    if (m_base.isEmpty()) return;
    if (m_port > 0) {
        // Runs at static destruction: no event loop, so a plain system call.
        const QString ctl =
            (m_runAs.isEmpty() ? QString() : QStringLiteral("runuser -u %1 -- ").arg(m_runAs)) +
            shellQuote(m_bin + "/pg_ctl") +
            QStringLiteral(" -D %1 -m fast -w stop >/dev/null 2>&1").arg(shellQuote(m_base + "/data"));
        // -w waits for the shutdown before the folder is removed.
        [[maybe_unused]] const int rc = std::system(ctl.toLocal8Bit().constData());
        m_port = 0;
    }
    QDir(m_base).removeRecursively();
    m_base.clear();
}

bool PgServer::pgCtl(const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    const QStringList all = QStringList{"-D", m_base + "/data"} + args;
    if (m_runAs.isEmpty())
        p.start(m_bin + "/pg_ctl", all);
    else
        p.start(QStringLiteral("runuser"), QStringList{"-u", m_runAs, "--", m_bin + "/pg_ctl"} + all);
    return p.waitForFinished(90000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The port, folder and options stay as they are, so resume() brings back the same databases at the
// same address.
bool PgServer::pause() {
    return available() && pgCtl({"-m", "fast", "-w", "stop"});
}

bool PgServer::resume() {
    return available() && pgCtl({"-o", m_options, "-l", m_base + "/log", "-w", "-t", "60", "start"});
}

QString PgServer::url(const QString& name) const {
    return QStringLiteral("postgresql://%1@%2:%3/%4").arg(user(), host()).arg(m_port).arg(name);
}

QString PgServer::odbcDataSource(const QString& name) {
    // An empty result tells the caller that no data source could be made; the fixture turns it
    // into a skip.
    if (!available() || !QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC"))) return {};
    QString driver;
    for (const char* dir : {"/usr/lib/x86_64-linux-gnu/odbc", "/usr/lib/aarch64-linux-gnu/odbc",
                            "/usr/lib/odbc", "/usr/local/lib"}) {
        const QString candidate = QString::fromLatin1(dir) + "/psqlodbcw.so";
        if (QFileInfo::exists(candidate)) {
            driver = candidate;
            break;
        }
    }
    if (driver.isEmpty()) return {};
    const QString dsn = QStringLiteral("KasseTest_") + name;
    QFile ini(m_base + "/odbc.ini");
    if (!ini.open(QIODevice::Append)) return {};
    ini.write(QStringLiteral("[%1]\nDriver=%2\nServername=%3\nPort=%4\nDatabase=%5\nUsername=%6\n\n")
                  .arg(dsn, driver, host())
                  .arg(m_port)
                  .arg(name, user())
                  .toUtf8());
    ini.close();
    // unixODBC finds its files through these variables, so the new entry is seen without touching
    // the user's own configuration. They hold for the whole process.
    qputenv("ODBCINI", QFile::encodeName(m_base + "/odbc.ini"));
    qputenv("ODBCSYSINI", QFile::encodeName(m_base));
    return dsn;
}

QString PgServer::uniqueDatabaseName(const QString& prefix) {
    return QStringLiteral("%1_%2").arg(prefix).arg(++m_counter);
}

bool PgServer::adminExec(const QString& statement, QString* error) {
    const QString name = QStringLiteral("kasse_pg_admin");
    bool ok;
    {
        // The handle must be gone before removeDatabase, hence the inner block. The connection
        // goes to the postgres database because a database cannot be dropped from within itself.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(host());
        db.setPort(m_port);
        db.setUserName(user());
        db.setPassword(password());
        db.setDatabaseName(QStringLiteral("postgres"));
        // Hides the notice that DROP DATABASE IF EXISTS raises when there is nothing to drop.
        db.setConnectOptions(QStringLiteral("options=-cclient_min_messages=warning"));
        ok = db.open();
        if (!ok) {
            if (error) *error = db.lastError().text();
        } else {
            ok = sql::exec(db, statement, {}, error);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

bool PgServer::buildTemplate(const QString& name, bool seed, QString* error) {
    // An earlier build that failed halfway may have left this database behind. Names enter the SQL
    // unquoted, so they have to be plain lower-case identifiers.
    if (!adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name), error)) return false;
    if (!adminExec(QStringLiteral("CREATE DATABASE %1").arg(name), error)) return false;
    const QString conn = QStringLiteral("kasse_pg_template");
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), conn);
        db.setHostName(host());
        db.setPort(m_port);
        db.setUserName(user());
        db.setPassword(password());
        db.setDatabaseName(name);
        if (!db.open()) {
            if (error) *error = db.lastError().text();
            ok = false;
        }
        QStringList scripts{QStringLiteral("main.postgresql.sql"), QStringLiteral("protokol.postgresql.sql")};
        if (seed) scripts << QStringLiteral("seed.sql");
        for (const QString& s : scripts) {
            // A failed open or script skips the rest, so the first error is the one reported.
            if (!ok) break;
            const QString text = readScript(s);
            QString e;
            if (text.isEmpty() || !sql::runScript(db, text, &e)) {
                if (error)
                    *error = s + QStringLiteral(": ") + (text.isEmpty() ? QStringLiteral("not readable") : e);
                ok = false;
            }
        }
        // PostgreSQL refuses to copy a template while another session is connected to it, so this
        // has to close before createDatabase goes on.
        db.close();
    }
    QSqlDatabase::removeDatabase(conn);
    return ok;
}

bool PgServer::createDatabase(const QString& name, bool seed, QString* error) {
    if (!available()) {
        if (error) *error = m_reason;
        return false;
    }
    // The scripts run once into a template database; every further database
    // is a quick copy of it.
    const QString tpl = seed ? QStringLiteral("kasse_template_seed") : QStringLiteral("kasse_template_bare");
    // A reference, so the right flag is set below; it stays false after a failed build and the
    // next call tries again.
    bool& built = seed ? m_templateSeed : m_templateBare;
    if (!built) {
        if (!buildTemplate(tpl, seed, error)) return false;
        built = true;
    }
    if (!adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name), error)) return false;
    return adminExec(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(name, tpl), error);
}

bool PgServer::createEmptyDatabase(const QString& name, const QString& encoding, const QString& locale,
                                   QString* error) {
    if (!available()) {
        if (error) *error = m_reason;
        return false;
    }
    if (!adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name), error)) return false;
    // template1 can only be copied with its own encoding and locale, template0 with others too. %3
    // fills both locale settings.
    return adminExec(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING '%2' LC_COLLATE '%3' "
                                    "LC_CTYPE '%3'")
                         .arg(name, encoding, locale),
                     error);
}

bool PgServer::dropDatabase(const QString& name, QString* error) {
    if (!available()) return false;
    // FORCE ends sessions still connected, so a connection a test left open does not block the
    // drop.
    return adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name), error);
}
