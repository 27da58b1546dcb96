#include "core/database.h"
#include "core/dbfailure.h"
#include "core/lookups_sql.h"
#include "core/msgbox.h"
#include "core/programfolder.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "core/sqldialect.h"
#include "core/sqlread.h"
#include "core/startup.h"
#include "dbfixture.h"
#include "pgserver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <thread>
#include <unistd.h>

// Faults of the database under a running terminal: a file that cannot be
// written, a full disk, a server that goes away and comes back, two
// terminals writing one file; and who may read the database files.
class TestDbFaults : public QObject {
    Q_OBJECT
private slots:
    void init() { strLanguage = QStringLiteral("german"); }
    void cleanup() { closeDatabaseConnections(); }
    void failedWritesAreNamed_data();
    void failedWritesAreNamed();
    void lostServerIsNamedAndReconnected();
    void restartedServerIsRegainedByTheNextStep_data();
    void restartedServerIsRegainedByTheNextStep();
    void waitsEndAtTheProgramsTimeOuts_data();
    void waitsEndAtTheProgramsTimeOuts();
    void vanishedFileIsNamedAndNothingIsBooked_data();
    void vanishedFileIsNamedAndNothingIsBooked();
    void writeTransactionsWaitForTheLock();
    void databaseFilesAreOwnerOnly();
};

namespace {

const char* const kInsertLine =
    "INSERT INTO tbl_temp (tpBonID, tpPLU, tpProdName, tpProdPrice, tpProdVol) VALUES (7, 'X', ?, 1, 1)";

int lineCount() {
    return sql::scalar(objConn(), QStringLiteral("SELECT COUNT(*) FROM tbl_temp")).toInt();
}

} // namespace

void TestDbFaults::failedWritesAreNamed_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("german"); // the program's text ("" where the driver's reason stands alone)
    QTest::addColumn<QString>("reason"); // part of the driver's reason
    for (TestBackend b : testBackends()) {
        if (b == TestBackend::SQLite) {
            QTest::newRow(rowName(b, "read-only file"))
                << b << "PRAGMA query_only = ON"
                << "Die Datenbank ist schreibgeschützt; die Daten wurden nicht gespeichert."
                << "readonly";
            QTest::newRow(rowName(b, "disk full"))
                << b << "PRAGMA max_page_count = 1"
                << "Der Datenträger ist voll; die Daten wurden nicht gespeichert."
                << "database or disk is full";
        } else {
            QTest::newRow(rowName(b, "read-only database"))
                << b << "SET default_transaction_read_only = on" << QString() << "read-only";
        }
    }
}

// The write fails with the program's text and the driver's reason, is
// reported as such (not as a lost connection), and leaves nothing behind.
void TestDbFaults::failedWritesAreNamed() {
    QFETCH(TestBackend, backend);
    QFETCH(QString, fault);
    QFETCH(QString, german);
    QFETCH(QString, reason);
    KASSE_TEST_DATABASE(db, backend);
    QVERIFY(sql::exec(objConn(), fault));
    // max_page_count cannot go below the pages in use: the file is full now.
    QString error;
    QVERIFY(!sql::exec(objConn(), kInsertLine, {QString(200000, QLatin1Char('x'))}, &error));
    if (!german.isEmpty()) QVERIFY2(error.startsWith(german + " ("), qPrintable(error));
    QVERIFY2(error.contains(reason, Qt::CaseInsensitive), qPrintable(error));
    QCOMPARE(lineCount(), 0);

    // Inside a write transaction the write fails the same way.
    sql::WriteTransaction tx(objConn());
    if (tx.isActive()) QVERIFY(!sql::exec(objConn(), kInsertLine, {QString(200000, QLatin1Char('y'))}));
    tx.rollback();

    QVERIFY(!databaseConnectionLost());
    MsgBoxAnswerer answers;
    reportDatabaseFailure(QStringLiteral("Die Buchung wurde nicht gespeichert."), error);
    QCOMPARE(answers.prompts(), QStringList{"Die Buchung wurde nicht gespeichert.\n" + error});
}

// A server stopped under a logged-in terminal: every step says "no
// connection" in the program's words (the driver's reason goes to the log); once the server is back the next
// step, whichever it is, opens the connection again and works.
void TestDbFaults::lostServerIsNamedAndReconnected() {
    KASSE_SKIP_WITHOUT_PG();
    KASSE_TEST_DATABASE(db, TestBackend::PostgreSQL);
    QVERIFY(sql::exec(objConn(), kInsertLine, {QStringLiteral("vorher")}));
    QVERIFY(PgServer::shared().pause());
    auto resume = qScopeGuard([] { PgServer::shared().resume(); });

    QString error;
    QVERIFY(!sql::exec(objConn(), kInsertLine, {QStringLiteral("weg")}, &error));
    // The program's words alone, also in what a caller passes on.
    QCOMPARE(error, sql::connectionLostText());
    QVERIFY(databaseConnectionLost());
    const QString noConnection =
        QStringLiteral("Keine Verbindung mit der Datenbank.\nÜberprüfen Sie Ihre Datenbank-Quelle.");
    QCOMPARE(databaseFailureText(QStringLiteral("Die Buchung wurde nicht gespeichert."), error),
             noConnection);
    {
        MsgBoxAnswerer answers;
        // The table plan's refresh fails every two seconds: one box.
        reportDatabaseFailure(QString(), error);
        reportDatabaseFailure(QString(), error);
        QCOMPARE(answers.prompts(), QStringList{noConnection});
        // A key a person presses always says.
        QVERIFY(!ensureDatabaseConnection());
        QCOMPARE(answers.calls().size(), 2);
        QCOMPARE(answers.calls()[1].prompt, noConnection);
        QCOMPARE(answers.calls()[1].title, QString("Keine Verbindung mit der Datenbank ..."));
    }

    QVERIFY(PgServer::shared().resume());
    resume.dismiss();
    MsgBoxAnswerer answers;
    QVERIFY(ensureDatabaseConnection());
    QCOMPARE(answers.prompts(), QStringList());
    QVERIFY(sql::exec(objConn(), kInsertLine, {QStringLiteral("nachher")}, &error));
    QCOMPARE(lineCount(), 2);
}

void TestDbFaults::restartedServerIsRegainedByTheNextStep_data() {
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("goesOn"); // the step itself works; else it fails in words and the next works
    QTest::newRow("a value read") << "scalar" << true;
    QTest::newRow("rows read") << "select" << true;
    QTest::newRow("a look-up") << "lookup" << true;
    QTest::newRow("a transaction") << "transaction" << true;
    QTest::newRow("a write outside a transaction") << "write" << false;
}

// The server restarts between two steps of a terminal (nobody touched it
// meanwhile).  The next step opens the connection again by itself: a read,
// a look-up and a transaction simply work; a lone write, which may or may
// not have reached the server, is not run twice but fails in the program's
// words, and the step after it works.  Nothing is stored twice.
void TestDbFaults::restartedServerIsRegainedByTheNextStep() {
    QFETCH(QString, step);
    QFETCH(bool, goesOn);
    KASSE_SKIP_WITHOUT_PG();
    KASSE_TEST_DATABASE(db, TestBackend::PostgreSQL);
    QVERIFY(sql::exec(objConn(), kInsertLine, {QStringLiteral("vorher")}));
    QVERIFY(PgServer::shared().pause());
    auto resume = qScopeGuard([] { PgServer::shared().resume(); });
    QVERIFY(PgServer::shared().resume());
    resume.dismiss();

    QString error;
    bool ok = false;
    if (step == "scalar") {
        ok = sql::scalar(objConn(), QStringLiteral("SELECT COUNT(*) FROM tbl_temp"), {}, &error).toInt() == 1;
    } else if (step == "select") {
        QList<QSqlRecord> rows;
        ok = sql::select(objConn(), QStringLiteral("SELECT tpProdName FROM tbl_temp"), {}, &rows, &error) &&
             rows.size() == 1;
    } else if (step == "lookup") {
        lookupsql::Run run(QStringLiteral("SELECT tpProdName FROM tbl_temp"));
        ok = run.next() && run.value(0).toString() == QLatin1String("vorher");
    } else if (step == "transaction") {
        sql::WriteTransaction tx(objConn());
        ok = tx.isActive() && sql::exec(objConn(), kInsertLine, {QStringLiteral("nachher")}, &error) &&
             tx.commit();
        if (!ok && error.isEmpty()) error = tx.error();
    } else {
        ok = sql::exec(objConn(), kInsertLine, {QStringLiteral("nachher")}, &error);
    }
    QVERIFY2(ok == goesOn, qPrintable(error));
    if (!goesOn) {
        QCOMPARE(error, sql::connectionLostText());
        QVERIFY(sql::exec(objConn(), kInsertLine, {QStringLiteral("nachher")}, &error));
    }
    const int expected = step == "transaction" || step == "write" ? 2 : 1;
    QCOMPARE(lineCount(), expected);
}

void TestDbFaults::waitsEndAtTheProgramsTimeOuts_data() {
    QTest::addColumn<QString>("wait");
    QTest::addColumn<QString>("said");
    QTest::newRow("a row lock held by another session")
        << "lock"
        << "Eine andere Kasse oder ein anderes Programm hält diese Daten gerade gesperrt; es wurde nichts "
           "gespeichert. Bitte gleich noch einmal versuchen.";
    QTest::newRow("a statement that does not end")
        << "statement"
        << "Die Datenbank hat nicht rechtzeitig geantwortet; es wurde nichts gespeichert. Bitte noch einmal "
           "versuchen.";
}

// Every server connection runs with the program's lock and statement
// time-outs (a few seconds at the till): a row another session holds, or a
// statement that does not end, fails within its time-out in the program's
// words, and the connection goes on working.  A step that widens its
// statement time-out gives it back afterwards.
void TestDbFaults::waitsEndAtTheProgramsTimeOuts() {
    QFETCH(QString, wait);
    QFETCH(QString, said);
    KASSE_SKIP_WITHOUT_PG();
    KASSE_TEST_DATABASE(db, TestBackend::PostgreSQL);
    auto setting = [](const char* name) {
        return sql::scalar(objConn(), QStringLiteral("SELECT current_setting(?)"),
                           {QString::fromLatin1(name)})
            .toString();
    };
    QCOMPARE(setting("lock_timeout"), QStringLiteral("3s"));
    QCOMPARE(setting("statement_timeout"), QStringLiteral("30s"));
    const sql::SessionWaits before = sql::sessionWaits();
    auto restore = qScopeGuard([before] { sql::setSessionWaits(before); });
    sql::setSessionWaits({300, 600});
    QVERIFY(sql::applySessionWaits(objConn()));
    {
        const sql::LongerWaits longer(objConn(), 5000);
        QCOMPARE(setting("statement_timeout"), QStringLiteral("5s"));
    }
    QCOMPARE(setting("statement_timeout"), QStringLiteral("600ms"));
    QVERIFY(sql::exec(objConn(), kInsertLine, {QStringLiteral("gesperrt")}));

    QSqlDatabase other = QSqlDatabase::cloneDatabase(objConn(), QStringLiteral("holder"));
    auto closeOther = qScopeGuard([&other] {
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    });
    if (wait == "lock") {
        QVERIFY(other.open());
        QVERIFY(sql::exec(other, QStringLiteral("BEGIN")));
        QVERIFY(sql::exec(other, QStringLiteral("SELECT * FROM tbl_temp FOR UPDATE")));
    }
    QElapsedTimer waited;
    waited.start();
    QString error;
    {
        sql::WriteTransaction tx(objConn());
        QVERIFY(tx.isActive());
        const bool ok =
            wait == "lock"
                ? sql::exec(objConn(), QStringLiteral("UPDATE tbl_temp SET tpProdVol = 2"), {}, &error)
                : sql::exec(objConn(), QStringLiteral("SELECT pg_sleep(5)"), {}, &error);
        QVERIFY(!ok);
    }
    QVERIFY2(waited.elapsed() < 2500, qPrintable(QString::number(waited.elapsed())));
    QCOMPARE(error, said);
    if (wait == "lock") QVERIFY(sql::exec(other, QStringLiteral("ROLLBACK")));
    QVERIFY(sql::exec(objConn(), QStringLiteral("UPDATE tbl_temp SET tpProdVol = 2"), {}, &error));
    QCOMPARE(sql::scalar(objConn(), QStringLiteral("SELECT tpProdVol FROM tbl_temp")).toInt(), 2);
}

void TestDbFaults::vanishedFileIsNamedAndNothingIsBooked_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason"); // what the message says of the file
    QTest::newRow("removed") << "remove"
                             << "wurde nicht gefunden";
    QTest::newRow("renamed") << "rename"
                             << "wurde nicht gefunden";
    QTest::newRow("cut to 0 bytes") << "truncate"
                                    << "ist leer (0 Byte)";
}

// The embedded file is removed, renamed or emptied under a running terminal.
// SQLite would go on answering from the file it holds open, so a booking
// would land where nobody finds it again.  Instead every write fails, the
// connection counts as lost (the program's "no connection" text with the
// file's reason), and nothing is written into whatever is at the path; a
// file put back is opened again.
void TestDbFaults::vanishedFileIsNamedAndNothingIsBooked() {
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    KASSE_TEST_DATABASE(db, TestBackend::SQLite);
    QVERIFY(sql::exec(objConn(), kInsertLine, {QStringLiteral("vorher")}));
    const QString file = appPath(readSetting(QStringLiteral("GLOBAL"), QStringLiteral("DBPath")));
    const QString aside = file + QStringLiteral(".weg");
    if (fault == "remove") QVERIFY(QFile::remove(file));
    if (fault == "rename") QVERIFY(QFile::rename(file, aside));
    if (fault == "truncate") QCOMPARE(::truncate(QFile::encodeName(file).constData(), 0), 0);

    // A write on its own and one in a transaction: neither is taken.
    QString error;
    QVERIFY(!sql::exec(objConn(), kInsertLine, {QStringLiteral("weg")}, &error));
    {
        sql::WriteTransaction tx(objConn());
        QVERIFY(tx.isActive());
        QVERIFY(sql::exec(objConn(), kInsertLine, {QStringLiteral("weg")}));
        QVERIFY(!tx.commit());
    }
    QVERIFY(databaseConnectionLost());
    const QString noConnection =
        QStringLiteral("Keine Verbindung mit der Datenbank.\nÜberprüfen Sie Ihre Datenbank-Quelle.\n");
    const QString said = databaseFailureText(QStringLiteral("Die Buchung wurde nicht gespeichert."), error);
    QVERIFY2(said.startsWith(noConnection) && said.contains(QDir::toNativeSeparators(file)),
             qPrintable(said));
    {
        MsgBoxAnswerer answers;
        QVERIFY(!ensureDatabaseConnection());
        QCOMPARE(answers.calls().size(), 1);
        QVERIFY2(answers.calls()[0].prompt.startsWith(noConnection), qPrintable(answers.calls()[0].prompt));
        QVERIFY2(answers.calls()[0].prompt.contains(reason), qPrintable(answers.calls()[0].prompt));
        // Again and again, as long as the file is away.
        QVERIFY(!ensureDatabaseConnection());
        QCOMPARE(answers.calls().size(), 2);
    }
    closeDatabaseConnections();
    if (fault == "truncate") {
        // Closing wrote nothing of the old file into the emptied one.
        QCOMPARE(QFileInfo(file).size(), qint64(0));
        return;
    }
    if (fault == "remove") {
        QVERIFY(!QFileInfo::exists(file));
        return;
    }
    // The renamed file put back holds what was booked before, and nothing after.
    QVERIFY(QFile::rename(aside, file));
    MsgBoxAnswerer answers;
    QVERIFY(ensureDatabaseConnection());
    QCOMPARE(answers.calls().size(), 0);
    QCOMPARE(sql::scalar(objConn(), QStringLiteral("SELECT COUNT(*) FROM tbl_temp WHERE tpProdName = 'weg'"))
                 .toInt(),
             0);
    QCOMPARE(lineCount(), 1);
    QVERIFY(sql::exec(objConn(), kInsertLine, {QStringLiteral("nachher")}));
    QCOMPARE(lineCount(), 2);
}

// Another terminal holds the write lock of the file for a moment: a write
// transaction begins IMMEDIATE and waits for it within the busy timeout
// (deferred, it would read first and get "database is locked" at its first
// write).
void TestDbFaults::writeTransactionsWaitForTheLock() {
    KASSE_TEST_DATABASE(db, TestBackend::SQLite);
    const QString file = appPath(readSetting(QStringLiteral("GLOBAL"), QStringLiteral("DBPath")));
    std::atomic<bool> locked{false};
    std::thread other([&] {
        {
            QString error;
            if (!openSqliteFile(QStringLiteral("other terminal"), file, &error))
                qFatal("%s", qPrintable(error));
            QSqlDatabase conn = QSqlDatabase::database(QStringLiteral("other terminal"));
            sql::WriteTransaction tx(conn);
            sql::exec(conn, kInsertLine, {QStringLiteral("andere Kasse")});
            locked = true;
            QThread::msleep(600);
            tx.commit();
            conn.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other terminal"));
    });
    while (!locked)
        QThread::msleep(5);
    QElapsedTimer waited;
    waited.start();
    // Reads first, as a booking does, then writes.
    const int before = lineCount();
    sql::WriteTransaction tx(objConn());
    const bool active = tx.isActive();
    const QString beginError = tx.error();
    const bool wrote = active && sql::exec(objConn(), kInsertLine, {QStringLiteral("diese Kasse")});
    const bool committed = wrote && tx.commit();
    other.join();
    QVERIFY2(active, qPrintable(beginError));
    QVERIFY(wrote && committed);
    QVERIFY(waited.elapsed() >= 300);
    QCOMPARE(before, 0);
    QCOMPARE(lineCount(), 2);
}

// The database files hold the staff password hashes: the protocol database
// the start copies and every backup copy are made owner-only, as the settings
// file.
void TestDbFaults::databaseFilesAreOwnerOnly() {
    KASSE_TEST_DATABASE(db, TestBackend::SQLite);
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const auto others =
        QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    closeDatabaseConnections();
    QFile::remove(db.folder().file("data/protokol.posdb"));
    QVERIFY(provideProtokolDatabase());
    QVERIFY(QFile::exists(db.folder().file("data/protokol.posdb")));
    QCOMPARE(int(QFileInfo(db.folder().file("data/protokol.posdb")).permissions() & others), 0);
    QVERIFY(QFileInfo(db.folder().file("data/protokol.posdb")).permissions().testFlags(ownerOnly));

    QVERIFY(connectDatabase());
    QString error;
    const QString backup = db.folder().file("backup.mdb");
    QVERIFY2(copyDatabaseTo(backup, &error), qPrintable(error));
    QCOMPARE(int(QFileInfo(backup).permissions() & others), 0);
    closeDatabaseConnections();
    QVERIFY2(compactDatabaseFile(backup, QString(), &error), qPrintable(error));
    QCOMPARE(int(QFileInfo(backup).permissions() & others), 0);
    QVERIFY(QFileInfo(backup).permissions().testFlags(ownerOnly));
}

QTEST_MAIN(TestDbFaults)
#include "tst_dbfaults.moc"
