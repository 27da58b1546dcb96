#pragma once

#include <QString>

// A real PostgreSQL server for the tests of one test executable: a cluster in
// a temporary folder, listening on 127.0.0.1 at a free port, user "pos" with
// the password password() (connections over TCP must give it, as a real
// server asks).  Started at the first use of shared(), stopped (and its
// folder removed) when the executable ends; a watchdog stops it too when the
// executable dies.  Unavailable when the PostgreSQL server binaries are not
// installed: tests then QSKIP with "skipped: no PostgreSQL"
// (KASSE_SKIP_WITHOUT_PG).
//
// Binaries: $KASSE_PG_BIN, else the newest /usr/lib/postgresql/<n>/bin.  As
// root the cluster runs as the user "postgres" (initdb refuses root).
class PgServer {
public:
    static PgServer& shared();

    bool available() const { return m_port > 0; }
    QString unavailableReason() const { return m_reason; }
    QString host() const { return QStringLiteral("127.0.0.1"); }
    int port() const { return m_port; }
    QString user() const { return QStringLiteral("pos"); }
    QString password() const { return QStringLiteral("kasse-test"); }

    // Creates the database `name` with the tables of dist/schema (main and
    // protocol scripts) and, with `seed`, the rows of seed.sql: what an
    // installation on a server starts with.  An existing database of that
    // name is dropped first.
    bool createDatabase(const QString& name, bool seed = true, QString* error = nullptr);
    bool dropDatabase(const QString& name, QString* error = nullptr);
    // Creates the empty database `name` with its own encoding and locale
    // ("SQL_ASCII" and "C" as a plain initdb on a C system makes it).
    bool createEmptyDatabase(const QString& name, const QString& encoding, const QString& locale,
                             QString* error = nullptr);
    // "postgresql://pos@127.0.0.1:<port>/<name>": the GLOBAL/DBODBCName of a
    // terminal that uses this database.
    QString url(const QString& name) const;
    // An ODBC data source (DSN) for the database `name` through the
    // PostgreSQL ODBC driver, written to an odbc.ini of this server (the
    // environment's ODBCINI/ODBCSYSINI point there).  Empty when the driver is
    // not installed (tests QSKIP with "skipped: no PostgreSQL ODBC driver").
    QString odbcDataSource(const QString& name);
    // Stops the server (fast: open connections are cut), keeping its cluster
    // and port, and starts it again: a server that goes away under a
    // logged-in terminal and comes back.
    bool pause();
    bool resume();

    // A fresh database name, unique within this executable.
    QString uniqueDatabaseName(const QString& prefix = QStringLiteral("kasse"));

    ~PgServer();
    PgServer(const PgServer&) = delete;
    PgServer& operator=(const PgServer&) = delete;

private:
    PgServer();
    bool start();
    void stop();
    bool adminExec(const QString& statement, QString* error);
    bool buildTemplate(const QString& name, bool seed, QString* error);
    bool pgCtl(const QStringList& args);

    QString m_bin;
    QString m_base;  // temporary folder: data/, log, socket
    QString m_runAs; // "postgres" when running as root, else empty
    int m_port = 0;
    QString m_options; // the server options of pg_ctl start
    QString m_reason;
    int m_counter = 0;
    bool m_templateSeed = false;
    bool m_templateBare = false;
};

#define KASSE_SKIP_WITHOUT_PG()                                                                              \
    do {                                                                                                     \
        if (!PgServer::shared().available()) QSKIP("skipped: no PostgreSQL");                                \
    } while (0)
