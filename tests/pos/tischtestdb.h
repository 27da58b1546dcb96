#pragma once

// A terminal on a fresh copy of the shipped installation (SQLite file or a
// PostgreSQL database, see TestDatabase), with as many further connections to
// the same database as a test needs (each one another terminal).

#include "dbfixture.h"

#include "core/database.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

class TischTestDb {
public:
    explicit TischTestDb(TestBackend backend = TestBackend::SQLite);
    ~TischTestDb();
    bool skipped() const { return m_db.skipped(); }
    bool isValid() const { return m_db.ok(); }
    QString error() const { return m_db.error(); }
    TempProgramFolder& folder() { return m_db.folder(); }
    // The main connection (objConn).
    QSqlDatabase db() const;
    // Another connection to the same database, opened on first use.
    QSqlDatabase connection(const QString& name);
    // What a connection in another thread opens with.
    DatabaseSettings settings() const { return m_settings; }

    // Test rows; every value bound.  Fails the running test on an error.
    void exec(const QString& statement, const QVariantList& values = {}) const;
    qint64 count(const QString& statement, const QVariantList& values = {}) const;
    // An order row and its lines as the booking writes them.
    void addOrder(qint64 tischNr, qint64 bonNr, int settMode, qint64 personalID, int kassenID, int aktive = 1,
                  int alias = 1) const;
    void addLine(qint64 bonNr, double vol, double price, const QString& kellnerID = "181") const;
    void addReservation(qint64 tischNr, const QDateTime& von, const QDateTime& bis, const QString& name,
                        int kassenID = 1) const;

private:
    TestDatabase m_db;
    DatabaseSettings m_settings;
    QStringList m_names;
};

// Skips without PostgreSQL, fails the test when the database cannot be made.
#define KASSE_TISCH_DB(var, backend)                                                                         \
    TischTestDb var(backend);                                                                                \
    if (var.skipped()) QSKIP("skipped: no PostgreSQL");                                                      \
    QVERIFY2(var.isValid(), qPrintable(var.error()))
