#pragma once

#include "testsupport.h"

#include <QMetaType>
#include <QString>
#include <memory>

// The backends every database test runs on: the embedded file, a PostgreSQL
// server through QPSQL, and the same server through an ODBC data source (the
// PostgreSQL ODBC driver).  Data-driven tests add one row per backend
// (rowName gives "sqlite: case", "postgresql: case", "odbc-postgresql: case").
enum class TestBackend { SQLite, PostgreSQL, OdbcPostgreSQL };
Q_DECLARE_METATYPE(TestBackend)
QList<TestBackend> testBackends();
QString backendLabel(TestBackend b);
QByteArray rowName(TestBackend b, const char* name);

// A terminal on a fresh copy of the shipped installation: a temporary program
// folder (copy of the staged one, default settings written), data/protokol.posdb
// copied from defaultbackup/, and the main database either the shipped SQLite
// file or a new PostgreSQL database made from dist/schema with the seed rows,
// named in the settings as a server source (GLOBAL/DBConn "ODBC",
// GLOBAL/DBODBCName "postgresql://..." or the name of an ODBC data source,
// GLOBAL/DBODBCPass the scrambled password). Both connections are opened
// with connectDatabase and openProtokolConnection.
//
//   KASSE_TEST_DATABASE(db, backend);   // QSKIPs without the server, fails on errors
class TestDatabase {
public:
    explicit TestDatabase(TestBackend backend, bool open = true);
    ~TestDatabase();
    bool skipped() const { return !m_skipReason.isEmpty(); }
    QString skipReason() const { return m_skipReason; }
    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    TestBackend backend() const { return m_backend; }
    TempProgramFolder& folder() { return *m_folder; }
    // The PostgreSQL database name (empty for SQLite).
    QString serverDatabase() const { return m_pgName; }

private:
    TestBackend m_backend;
    std::unique_ptr<TempProgramFolder> m_folder;
    QString m_pgName;
    QString m_error;
    QString m_skipReason;
};

// The action texts of the audit log, oldest first.
QStringList journalActions();

#define KASSE_TEST_DATABASE(var, backend)                                                                    \
    TestDatabase var(backend);                                                                               \
    if (var.skipped()) QSKIP(qPrintable(var.skipReason()));                                                  \
    QVERIFY2(var.ok(), qPrintable(var.error()))
