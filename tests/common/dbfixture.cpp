/*
 * Gives a database test its own working state, built in a fixed order: temporary folder, settings,
 * audit log file, then for the server backends a new database whose address goes into the settings
 * before the connections open. A settings, server or connection step that fails leaves its text in
 * m_error or m_skipReason and ends construction, so callers ask skipped() and then ok() first.
 * Destruction closes the connections before it drops the database.
 */
#include "dbfixture.h"
#include "testsupport.h"

#include "core/database.h"
#include "core/defaults.h"
#include "core/scrambler.h"
#include "core/settings.h"
#include "pgserver.h"

#include <QFile>
#include <QSqlQuery>

QList<TestBackend> testBackends() {
    return {TestBackend::SQLite, TestBackend::PostgreSQL, TestBackend::OdbcPostgreSQL};
}

QString backendLabel(TestBackend b) {
    switch (b) {
    case TestBackend::SQLite:
        return QStringLiteral("sqlite");
    case TestBackend::PostgreSQL:
        // Leaves the switch for the return below it, which also serves a value outside the enum.
        break;
    case TestBackend::OdbcPostgreSQL:
        return QStringLiteral("odbc-postgresql");
    }
    return QStringLiteral("postgresql");
}

QByteArray rowName(TestBackend b, const char* name) {
    return (backendLabel(b) + ": " + name).toUtf8();
}

TestDatabase::TestDatabase(TestBackend backend, bool open)
    : m_backend(backend), m_folder(std::make_unique<TempProgramFolder>(TempProgramFolder::CopyOfStaged)) {
    // SQLite is tested first, so those runs do not call shared() here and start no server.
    if (backend != TestBackend::SQLite && !PgServer::shared().available()) {
        m_skipReason = QStringLiteral("skipped: no PostgreSQL");
        return;
    }
    QString e;
    if (!ensureConfigFile(&e)) {
        m_error = QStringLiteral("settings: ") + e;
        return;
    }
    QFile::copy(m_folder->file("defaultbackup/protokol.posdb"), m_folder->file("data/protokol.posdb"));
    if (backend != TestBackend::SQLite) {
        PgServer& pg = PgServer::shared();
        m_pgName = pg.uniqueDatabaseName();
        if (!pg.createDatabase(m_pgName, true, &e)) {
            m_error = QStringLiteral("PostgreSQL database: ") + e;
            return;
        }
        QString source = pg.url(m_pgName);
        if (backend == TestBackend::OdbcPostgreSQL) {
            source = pg.odbcDataSource(m_pgName);
            // m_pgName is already set here, so the destructor still drops the database of a
            // skipped test.
            if (source.isEmpty()) {
                m_skipReason = QStringLiteral("skipped: no PostgreSQL ODBC driver");
                return;
            }
        }
        setSetting(QStringLiteral("GLOBAL"), QStringLiteral("DBConn"), QStringLiteral("ODBC"));
        setSetting(QStringLiteral("GLOBAL"), QStringLiteral("DBODBCName"), source);
        setSetting(QStringLiteral("GLOBAL"), QStringLiteral("DBODBCPass"),
                   scrambleText(pg.password(), scrambleKey(ScrambleKey::DatabasePassword), kScramble));
    }
    // With open false the settings are ready and the connections are left to the caller.
    if (!open) return;
    if (!connectDatabase(&e))
        m_error = QStringLiteral("connectDatabase: ") + e;
    else if (!openProtokolConnection(&e))
        m_error = QStringLiteral("openProtokolConnection: ") + e;
}

TestDatabase::~TestDatabase() {
    closeDatabaseConnections();
    // Empty for SQLite and for runs that stopped before a name was chosen; shared() is then not
    // touched.
    if (!m_pgName.isEmpty()) PgServer::shared().dropDatabase(m_pgName);
}

QStringList journalActions() {
    QStringList lines;
    QSqlQuery q(objConnProtokol());
    q.exec("SELECT Aktion FROM TBL_AUSWERTUNG ORDER BY SID");
    while (q.next())
        lines << q.value(0).toString();
    return lines;
}
