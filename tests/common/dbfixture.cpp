#include "dbfixture.h"

#include "core/database.h"
#include "core/defaults.h"
#include "core/scrambler.h"
#include "core/settings.h"
#include "pgserver.h"

#include <QFile>

QList<TestBackend> testBackends() {
    return {TestBackend::SQLite, TestBackend::PostgreSQL};
}

QString backendLabel(TestBackend b) {
    return b == TestBackend::SQLite ? QStringLiteral("sqlite") : QStringLiteral("postgresql");
}

QByteArray rowName(TestBackend b, const char* name) {
    return (backendLabel(b) + ": " + name).toUtf8();
}

TestDatabase::TestDatabase(TestBackend backend, bool open)
    : m_backend(backend), m_folder(std::make_unique<TempProgramFolder>(TempProgramFolder::CopyOfStaged)) {
    if (backend == TestBackend::PostgreSQL && !PgServer::shared().available()) {
        m_skipped = true;
        return;
    }
    QString e;
    if (!ensureConfigFile(&e)) {
        m_error = QStringLiteral("settings: ") + e;
        return;
    }
    QFile::copy(m_folder->file("defaultbackup/protokol.posdb"), m_folder->file("data/protokol.posdb"));
    if (backend == TestBackend::PostgreSQL) {
        PgServer& pg = PgServer::shared();
        m_pgName = pg.uniqueDatabaseName();
        if (!pg.createDatabase(m_pgName, true, &e)) {
            m_error = QStringLiteral("PostgreSQL database: ") + e;
            return;
        }
        writeSetting(QStringLiteral("GLOBAL"), QStringLiteral("DBConn"), QStringLiteral("ODBC"));
        writeSetting(QStringLiteral("GLOBAL"), QStringLiteral("DBODBCName"), pg.url(m_pgName));
        writeSetting(QStringLiteral("GLOBAL"), QStringLiteral("DBODBCPass"),
                     scrambleText(pg.password(), scrambleKey(ScrambleKey::DatabasePassword), kScramble));
    }
    if (!open) return;
    if (!connectDatabase(&e))
        m_error = QStringLiteral("connectDatabase: ") + e;
    else if (!openProtokolConnection(&e))
        m_error = QStringLiteral("openProtokolConnection: ") + e;
}

TestDatabase::~TestDatabase() {
    closeDatabaseConnections();
    if (!m_pgName.isEmpty()) PgServer::shared().dropDatabase(m_pgName);
}
