/*
 * Runs the database layer against throwaway program folders and compares what it leaves behind:
 * the connection, the rows, the files on disk and the audit log. A typical test writes settings or
 * an input file, calls the function under test, then reads the result back through objConn() for
 * the main database and objConnProtokol() for the audit log. Those two connections, the settings
 * and the upgrade pauses are shared by the whole process, so tests set what they depend on, and
 * those that change the pauses put them back to zero. Tests with a backend column repeat the same
 * expectations for each entry of testBackends().
 */
#include "core/database.h"
#include "core/journal.h"
#include "core/programfolder.h"
#include "core/scrambler.h"
#include "core/settings.h"
#include "core/sqldialect.h"
#include "dbfixture.h"
#include "pgserver.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QtTest>

// Connections, schema upgrade, SQL files, copies and compaction, the audit
// log and the database identity, on SQLite and on PostgreSQL.
class TestDatabaseLayer : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the tests. With both pauses at zero the upgrade statements run without
    // waiting; upgradePause and screenKeepsRunningDuringUpgradePause set their own values and
    // return to zero at the end.
    void initTestCase() { setUpgradePauses(0, 0); }

    // Qt Test pairs slots by name: a slot ending in _data is called first and fills a table, then
    // the slot without the suffix runs once for each row. Renaming one of a pair without the other
    // breaks the link.
    void connectFailures_data();
    void connectFailures();
    void serverConnectFailures_data();
    void serverConnectFailures();
    void connectOpens_data();
    void connectOpens();
    void connectKeepsAnOpenConnection();
    void odbcDataSource();
    void protocolConnectionNeedsTheFile();

    void journalLineAndStamp_data();
    void journalLineAndStamp();

    void versionParts_data();
    void versionParts();
    void updateLineParsing_data();
    void updateLineParsing();
    void upgradeSelection_data();
    void upgradeSelection();
    void failingUpgradeStatementIsNotRecordedAsDone_data();
    void failingUpgradeStatementIsNotRecordedAsDone();
    void shippedDatabaseUpgradesToProgramVersion_data();
    void shippedDatabaseUpgradesToProgramVersion();
    void upgradeWithoutConnectionDoesNothing();
    void upgradePause_data();
    void upgradePause();
    void screenKeepsRunningDuringUpgradePause();

    void updateIniEncoding_data();
    void updateIniEncoding();
    void executeSqlFile_data();
    void executeSqlFile();

    void compactionKeepsEveryRow();
    void compactionFailureLeavesFileUntouched_data();
    void compactionFailureLeavesFileUntouched();
    void compactionWaitsForAnotherConnection();
    void copyDatabase();

    void databaseIdentity_data();
    void databaseIdentity();
};

namespace {
// The audit texts in the order of SID, so a comparison checks the sequence of the entries as well
// as their wording. A query that fails gives an empty list, just like an empty table.
QStringList auditLines() {
    QStringList out;
    QSqlQuery q(objConnProtokol());
    q.exec("SELECT Aktion FROM TBL_AUSWERTUNG ORDER BY SID");
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// The marks that the test statements insert into TBL_UPGRADE, sorted by text and not by the time
// they ran. Expected lists must therefore be in text order; the order of execution is seen through
// auditLines().
QStringList upgradeMarks() {
    QStringList out;
    QSqlQuery q(objConn());
    q.exec("SELECT U_DESCR FROM TBL_UPGRADE ORDER BY U_DESCR");
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// Replaces the version row, deleting first so that no second row can remain. A null string leaves
// the table without a version row, which is a case of its own for the upgrade. QVERIFY only
// returns from this helper: after a failure here the calling test is marked as failed but goes on.
void setDbVersion(const QString& version) {
    QVERIFY(sql::exec(objConn(), "DELETE FROM TBL_CONFIG WHERE Setting = 'version'"));
    if (!version.isNull())
        QVERIFY(
            sql::exec(objConn(), "INSERT INTO TBL_CONFIG (Setting, Value) VALUES ('version', ?)", {version}));
}

// Meant for statements that give one number. A result that cannot be read as a number becomes 0,
// so an expected 0 alone does not show that the statement ran.
int count(const QString& statement) {
    return sql::scalar(objConn(), statement).toInt();
}
} // namespace

// Connections ---------------------------------------------------------------------

void TestDatabaseLayer::connectFailures_data() {
    // An empty conn selects the database file, "ODBC" a server. The cause column is a piece of
    // text the error must contain, so that the user learns which file, address or setting is at
    // fault.
    QTest::addColumn<QString>("conn");
    QTest::addColumn<QString>("source"); // DBPath, or DBODBCName for a server
    QTest::addColumn<QByteArray>("fileBytes");
    QTest::addColumn<QString>("cause");
    QTest::newRow("missing file is not created") << ""
                                                 << "data/nix.mdb" << QByteArray() << "nicht gefunden";
    QTest::newRow("folder instead of a file") << ""
                                              << "data" << QByteArray() << "keine Datenbankdatei";
    // 29 characters repeated 200 times make a file of 5800 bytes. SQLite does not look at the
    // content when it opens a file, only on the first access, so connectDatabase has to read
    // something before it reports success.
    QTest::newRow("file that is no database")
        << ""
        << "data/kaputt.mdb" << QByteArray("this is not a database at all").repeated(200) << "not a database";
    QTest::newRow("empty path") << ""
                                << "" << QByteArray() << "DBPath";
    QTest::newRow("server url without database")
        << "ODBC"
        << "postgresql://pos@127.0.0.1:5432/" << QByteArray() << "postgresql://";
    // Nothing is expected to listen on port 1, so the connection is refused at once instead of
    // running into a timeout.
    QTest::newRow("server that is down")
        << "ODBC"
        << "postgresql://pos@127.0.0.1:1/kasse" << QByteArray() << "127.0.0.1";
    QTest::newRow("odbc source that does not exist")
        << "ODBC"
        << "KeineSolcheQuelle" << QByteArray() << "KeineSolcheQuelle";
    QTest::newRow("server source empty") << "ODBC"
                                         << "" << QByteArray() << "DBODBCName";
}

void TestDatabaseLayer::connectFailures() {
    QFETCH(QString, conn);
    QFETCH(QString, source);
    QFETCH(QByteArray, fileBytes);
    QFETCH(QString, cause);
    // The test makes the connection itself, because the settings have to be changed before the
    // first attempt.
    TestDatabase db(TestBackend::SQLite, false);
    QVERIFY2(db.ok(), qPrintable(db.error()));
    if (!fileBytes.isEmpty()) db.folder().writeFile(source, fileBytes);
    setSetting("GLOBAL", "DBConn", conn);
    // The same column feeds two settings: DBPath when conn is empty, otherwise DBODBCName.
    setSetting("GLOBAL", conn.isEmpty() ? "DBPath" : "DBODBCName", source);
    QString error;
    QVERIFY(!connectDatabase(&error));
    QVERIFY2(error.contains(cause), qPrintable(error));
    // Only the row with data/nix.mdb gets here: an empty source names no file and "data" is a
    // folder that exists. The check matters because SQLite creates a missing file on opening
    // unless told not to, and an empty database would then hide the wrong path.
    if (fileBytes.isEmpty() && conn.isEmpty() && !source.isEmpty() && source != "data")
        QVERIFY(!QFile::exists(db.folder().file(source)));
    // A file that was refused must keep its bytes; it may be something the user put there by
    // mistake and still needs.
    if (!fileBytes.isEmpty()) QCOMPARE(db.folder().readFile(source), fileBytes);
    // The start-up's second attempt fails the same way.
    QVERIFY(!reopenDatabase());
}

void TestDatabaseLayer::serverConnectFailures_data() {
    QTest::addColumn<QString>("url"); // %1: the test server's port
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("cause");
    // The %1 is filled in by the test, since the port is known only once the test server runs.
    QTest::newRow("wrong password") << "postgresql://pos@127.0.0.1:%1/postgres"
                                    << "falsch"
                                    << "password";
    QTest::newRow("no password") << "postgresql://pos@127.0.0.1:%1/postgres"
                                 << ""
                                 << "password";
    QTest::newRow("unknown user") << "postgresql://niemand@127.0.0.1:%1/postgres"
                                  << "kasse-test"
                                  << "niemand";
    // User and password have to be right in this row. PostgreSQL checks the login first, and a
    // wrong one would be reported before the database name is looked at.
    QTest::newRow("unknown database") << "postgresql://pos@127.0.0.1:%1/gibtsnicht"
                                      << "kasse-test"
                                      << "gibtsnicht";
}

void TestDatabaseLayer::serverConnectFailures() {
    QFETCH(QString, url);
    QFETCH(QString, password);
    QFETCH(QString, cause);
    // Has to stand before the first use of PgServer::shared(), which needs a PostgreSQL
    // installation.
    KASSE_SKIP_WITHOUT_PG();
    TempProgramFolder folder;
    setSetting("GLOBAL", "DBConn", "ODBC");
    setSetting("GLOBAL", "DBODBCName", url.arg(PgServer::shared().port()));
    // The setting holds the password in scrambled form, so the test scrambles it with the same key
    // the connection uses to get it back. A plain text here would be unscrambled into something
    // else.
    setSetting("GLOBAL", "DBODBCPass",
               scrambleText(password, scrambleKey(ScrambleKey::DatabasePassword), kScramble));
    QString error;
    const bool opened = connectDatabase(&error);
    QVERIFY(!opened);
    QVERIFY2(error.contains(cause), qPrintable(error));
    // The error text is shown to people, so the password must not appear in it. The row without a
    // password is left out because every string contains the empty string.
    QVERIFY2(password.isEmpty() || !error.contains(password), qPrintable(error));
    closeDatabaseConnections();
}

void TestDatabaseLayer::connectOpens_data() {
    QTest::addColumn<TestBackend>("backend");
    // An empty source keeps the DBPath that TestDatabase has already set, which is the case of the
    // absolute path.
    QTest::addColumn<QString>("source"); // DBPath, or DBODBCName for a server ("%1": port, "%2": database)
    QTest::newRow("relative path with backslashes") << TestBackend::SQLite << "data\\db_source.mdb";
    QTest::newRow("absolute path") << TestBackend::SQLite << "";
    // In a file: URI a # starts the fragment and cuts the path there. This row fails if the path
    // is ever handed to SQLite as a URI without being escaped.
    QTest::newRow("path with blanks and #") << TestBackend::SQLite << "data/mein Ordner #1/kasse.mdb";
    QTest::newRow("postgresql url") << TestBackend::PostgreSQL << "postgresql://pos@127.0.0.1:%1/%2";
    // Covers the short scheme name and options behind the question mark; both must survive the way
    // from the setting to the driver.
    QTest::newRow("postgres url with options")
        << TestBackend::PostgreSQL << "postgres://pos@127.0.0.1:%1/%2?sslmode=disable&application_name=kasse";
}

void TestDatabaseLayer::connectOpens() {
    QFETCH(TestBackend, backend);
    QFETCH(QString, source);
    TestDatabase db(backend, false);
    if (db.skipped()) QSKIP("skipped: no PostgreSQL");
    QVERIFY2(db.ok(), qPrintable(db.error()));
    if (backend == TestBackend::PostgreSQL) {
        setSetting("GLOBAL", "DBODBCName", source.arg(PgServer::shared().port()).arg(db.serverDatabase()));
    } else if (!source.isEmpty()) {
        // appPath() resolves the setting in the same way for the test as for the program, so the
        // copy lands where the connection will look for it. The folder has to be made first, as
        // QFile::copy does not create one.
        const QString target = appPath(source);
        QDir().mkpath(QFileInfo(target).absolutePath());
        // QFile::copy refuses to overwrite. In the row whose path is the database file itself the
        // target is already there and no copy is needed.
        if (!QFile::exists(target)) QVERIFY(QFile::copy(db.folder().file("data/db_source.mdb"), target));
        setSetting("GLOBAL", "DBPath", source);
    }
    QString error;
    QVERIFY2(connectDatabase(&error), qPrintable(error));
    QCOMPARE(readDbVersion(), QString("3.4.12"));
    // With the connection still open this must simply succeed.
    QVERIFY(reopenDatabase());
    // A lost connection is opened again with the same settings.
    objConn().close();
    // This second call starts from a closed connection, unlike the one before, and reading the
    // version afterwards proves that the new connection really reaches the database.
    QVERIFY2(reopenDatabase(&error), qPrintable(error));
    QCOMPARE(readDbVersion(), QString("3.4.12"));
    if (backend == TestBackend::SQLite) {
        // The embedded file commits through the write-ahead log with a full
        // sync: quick bookings that a power cut does not take back.
        QSqlQuery q(objConn());
        QVERIFY(q.exec("PRAGMA journal_mode") && q.next());
        // The journal mode is stored in the database file, but the sync level belongs to the
        // connection. Asking after the reopening shows that the sync level is set on every opening
        // and not just on the first.
        QCOMPARE(q.value(0).toString(), QString("wal"));
        QVERIFY(q.exec("PRAGMA synchronous") && q.next());
        // SQLite reports the level as a number, and 2 stands for FULL.
        QCOMPARE(q.value(0).toInt(), 2);
    }
}

void TestDatabaseLayer::odbcDataSource() {
    // A DSN named in GLOBAL/DBODBCName, its password scrambled in
    // GLOBAL/DBODBCPass; the SQL follows the server behind it.
    KASSE_TEST_DATABASE(db, TestBackend::OdbcPostgreSQL);
    QCOMPARE(objConn().driverName(), QString("QODBC"));
    // The dialect must come from the server and not from the driver name: over ODBC the driver is
    // QODBC while the SQL has to be written for PostgreSQL.
    QCOMPARE(sql::backend(objConn()), sql::Backend::PostgreSQL);
    const QString dsn = readSetting("GLOBAL", "DBODBCName");
    // The connection is open at this point, so the failure below also shows that a changed
    // password makes connectDatabase connect anew instead of keeping what it has.
    setSetting("GLOBAL", "DBODBCPass",
               scrambleText("falsch", scrambleKey(ScrambleKey::DatabasePassword), kScramble));
    QString error;
    QVERIFY(!connectDatabase(&error));
    // The error names the data source, which helps to find the wrong entry, but not the password
    // that was tried.
    QVERIFY2(error.contains(dsn), qPrintable(error));
    QVERIFY(!error.contains("falsch"));
}

void TestDatabaseLayer::connectKeepsAnOpenConnection() {
    TestDatabase db(TestBackend::SQLite);
    QVERIFY2(db.ok(), qPrintable(db.error()));
    // A temporary table lives as long as its connection.
    QVERIFY(sql::exec(objConn(), "CREATE TEMP TABLE marker (x INTEGER)"));
    // The settings are unchanged, so the connection must stay as it is. If it were closed and
    // opened again, the temporary table would be gone and the insert in the next line would fail.
    QVERIFY(connectDatabase());
    QVERIFY(sql::exec(objConn(), "INSERT INTO marker VALUES (1)"));
    // Another database in the settings: the connection moves there.
    QVERIFY(QFile::copy(db.folder().file("data/db_source.mdb"), db.folder().file("data/other.mdb")));
    setSetting("GLOBAL", "DBPath", db.folder().file("data/other.mdb"));
    QVERIFY(connectDatabase());
    // The failing insert is the proof of the move: the marker table went away with the old
    // connection.
    QVERIFY(!sql::exec(objConn(), "INSERT INTO marker VALUES (1)"));
    QVERIFY(objConn().databaseName().contains("other.mdb"));
}

void TestDatabaseLayer::protocolConnectionNeedsTheFile() {
    // This folder has the audit file under defaultbackup but none under data, so opening it has to
    // fail until the test copies it across.
    TempProgramFolder folder(TempProgramFolder::CopyOfStaged);
    QString error;
    QVERIFY(!openProtokolConnection(&error));
    QVERIFY2(error.contains("protokol.posdb"), qPrintable(error));
    QVERIFY(!QFile::exists(folder.file("data/protokol.posdb")));
    writeJournal("geht verloren"); // nothing to write to: no error, no file
    QVERIFY(!QFile::exists(folder.file("data/protokol.posdb")));
    QVERIFY(QFile::copy(folder.file("defaultbackup/protokol.posdb"), folder.file("data/protokol.posdb")));
    QVERIFY2(openProtokolConnection(&error), qPrintable(error));
    writeJournal("Programm starten");
    // Exactly one entry: the text written while no audit file was open is dropped, not kept and
    // written later.
    QCOMPARE(auditLines(), QStringList{"Programm starten"});
    closeDatabaseConnections();
}

// Audit log -----------------------------------------------------------------------------

void TestDatabaseLayer::journalLineAndStamp_data() {
    // The plain stamp is day, month, year, hour and minute, followed by the seconds plus the
    // number of characters of the text. In the first row the second is 1 and "Programm beenden"
    // has 16 characters, which gives the final 17.
    QTest::addColumn<QString>("aktion");
    QTest::addColumn<QDateTime>("at");
    QTest::addColumn<QString>("plainStamp");
    QTest::newRow("leading zero of the day is lost")
        << "Programm beenden" << QDateTime(QDate(2026, 3, 5), QTime(9, 7, 1)) << "5032026090717";
    // Here 59 seconds and 23 characters give 82, so the last part can go past 59. Umlauts count as
    // one character each; counted as UTF-8 bytes the text would have 25 and the stamp would end in
    // 84.
    QTest::newRow("umlauts and length")
        << "Bediener ändern: Müller" << QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)) << "31122026235982";
    // With an empty text at second 0 the last part is still two digits, 00. The day 10 has no
    // leading zero to lose, so all 14 digits are there.
    QTest::newRow("empty text") << "" << QDateTime(QDate(2027, 1, 10), QTime(0, 0, 0)) << "10012027000000";
}

void TestDatabaseLayer::journalLineAndStamp() {
    QFETCH(QString, aktion);
    QFETCH(QDateTime, at);
    QFETCH(QString, plainStamp);
    TestDatabase db(TestBackend::SQLite);
    QVERIFY2(db.ok(), qPrintable(db.error()));
    QVERIFY(writeJournalAt(aktion, at));
    QSqlQuery q(objConnProtokol());
    QVERIFY(q.exec("SELECT Datum, Aktion, Checkprotocol FROM TBL_AUSWERTUNG"));
    QVERIFY(q.next());
    QCOMPARE(sql::readDate(q.value(0)), at);
    QCOMPARE(q.value(1).toString(), aktion);
    const QString stamp = q.value(2).toString();
    // The plain stamp has 13 or 14 digits depending on the day, yet the scrambled text has to be a
    // multiple of three characters long in both cases.
    QCOMPARE(stamp.size() % 3, 0);
    QCOMPARE(scrambleText(stamp, scrambleKey(ScrambleKey::Journal), kUnscramble), plainStamp);
    // Same second, text of another length: another stamp.
    QVERIFY(writeJournalAt(aktion + "x", at));
    // The added x makes the text one character longer, so the plain stamp ends one higher, for
    // example 18 instead of 17. Descending SID puts this newer entry first.
    QVERIFY(q.exec("SELECT Checkprotocol FROM TBL_AUSWERTUNG ORDER BY SID DESC"));
    QVERIFY(q.next());
    QVERIFY(q.value(0).toString() != stamp);
}

// Versions and update.ini ------------------------------------------------------------------

void TestDatabaseLayer::versionParts_data() {
    // Parts are counted from 1. An empty text and an n outside 1 to 3 give 0 with ok set to true,
    // while a part that is absent or not a number gives 0 with ok set to false. Callers can tell a
    // bad version from no version only by that flag.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("ok");
    QTest::newRow("major") << "3.4.12" << 1 << 3 << true;
    QTest::newRow("revision") << "3.4.12" << 3 << 12 << true;
    QTest::newRow("empty text") << "" << 2 << 0 << true;
    QTest::newRow("n out of range") << "3.4.12" << 4 << 0 << true;
    QTest::newRow("missing part") << "3.4" << 3 << 0 << false;
    QTest::newRow("not a number") << "3.x.1" << 2 << 0 << false;
}

void TestDatabaseLayer::versionParts() {
    QFETCH(QString, text);
    QFETCH(int, n);
    QFETCH(int, value);
    QFETCH(bool, ok);
    // Starts as the opposite of what is expected, so the comparison below fails if getVersionPart
    // leaves the flag alone.
    bool good = !ok;
    QCOMPARE(getVersionPart(text, n, &good), value);
    QCOMPARE(good, ok);
}

void TestDatabaseLayer::updateLineParsing_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("statement");
    // A line is a version in brackets, one separator character, the statement and one closing
    // character. The parser cuts the separator and the closing character by position, without
    // looking at what they are.
    QTest::newRow("blank and final semicolon dropped")
        << "[3.4.13] ALTER TABLE tbl_x ADD COLUMN y TEXT(50);" << true << "3.4.13"
        << ""
        << "ALTER TABLE tbl_x ADD COLUMN y TEXT(50)";
    // The dash and the closing parenthesis are cut just like a blank and a semicolon. A line in
    // update.ini without its final semicolon would therefore lose the last character of its
    // statement.
    QTest::newRow("any separator, last character always dropped")
        << "[3.4.2]-DELETE FROM tbl_temp)" << true << "3.4.2"
        << ""
        << "DELETE FROM tbl_temp";
    // The name behind the @ is returned in lower case, so the spelling in the file does not matter
    // when it is compared with the backend in use.
    QTest::newRow("backend marker") << "[3.5.1@PostgreSQL] ALTER TABLE t ADD COLUMN y VARCHAR(5);" << true
                                    << "3.5.1"
                                    << "postgresql"
                                    << "ALTER TABLE t ADD COLUMN y VARCHAR(5)";
    QTest::newRow("no bracket") << "3.4.13 DELETE FROM x;" << false << ""
                                << ""
                                << "";
    // The version is still read although the line is invalid, which lets an error message name it.
    // The statement in this row is not compared, since the test looks at it only for valid lines.
    QTest::newRow("two-part version") << "[3.4] DELETE FROM x;" << false << "3.4"
                                      << ""
                                      << "DELETE FROM x";
    QTest::newRow("no statement") << "[3.4.13];" << false << "3.4.13"
                                  << ""
                                  << "";
}

void TestDatabaseLayer::updateLineParsing() {
    QFETCH(QString, line);
    QFETCH(bool, valid);
    QFETCH(QString, version);
    QFETCH(QString, backend);
    QFETCH(QString, statement);
    const UpdateLine u = parseUpdateLine(line);
    QCOMPARE(u.valid, valid);
    // An empty version in the table means no expectation, not that the parser must return an empty
    // one.
    if (!version.isEmpty()) QCOMPARE(u.version, version);
    QCOMPARE(u.backend, backend);
    if (valid) QCOMPARE(u.statement, statement);
}

// update.ini of four lines, each leaving its version in TBL_UPGRADE.
static QByteArray fourLineUpdate() {
    // Lines have to end in CRLF; with a bare LF the four would be read as a single line. The first
    // one becomes [3.3.9] INSERT INTO TBL_UPGRADE (U_DESCR) VALUES ('3.3.9'); so each mark names
    // the line it came from.
    QByteArray b;
    for (const char* v : {"3.3.9", "3.4.10", "3.4.11", "3.5.1"})
        b += QByteArray("[") + v + "] INSERT INTO TBL_UPGRADE (U_DESCR) VALUES ('" + v + "');\r\n";
    return b;
}

void TestDatabaseLayer::upgradeSelection_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<QString>("dbVersion"); // null: no version row
    QTest::addColumn<QStringList>("ran");
    for (TestBackend b : testBackends()) {
        // The line for 3.4.10 itself is left out because the database already has that version.
        // 3.4.11 has the same minor and a later revision, and 3.5.1 a later minor.
        QTest::newRow(rowName(b, "minor equal, later revisions and minors"))
            << b << "3.4.10" << QStringList{"3.4.11", "3.5.1"};
        // Nothing runs here, not even the line for 3.3.9, which has the same minor and a later
        // revision than 3.3.5.
        QTest::newRow(rowName(b, "other minor: nothing")) << b << "3.3.5" << QStringList{};
        // 3.4.13 is the version at which isDbVersionCurrent() is satisfied. The upgrade stops
        // there, so the line for 3.5.1 does not run although its number is higher.
        QTest::newRow(rowName(b, "current: nothing")) << b << "3.4.13" << QStringList{};
        // 2.4.10 selects the same lines as 3.4.10 because only minor and revision are looked at.
        QTest::newRow(rowName(b, "major not compared")) << b << "2.4.10" << QStringList{"3.4.11", "3.5.1"};
        QTest::newRow(rowName(b, "no version row: all"))
            << b << QString() << QStringList{"3.3.9", "3.4.10", "3.4.11", "3.5.1"};
    }
}

void TestDatabaseLayer::upgradeSelection() {
    QFETCH(TestBackend, backend);
    QFETCH(QString, dbVersion);
    QFETCH(QStringList, ran);
    KASSE_TEST_DATABASE(db, backend);
    db.folder().writeFile("update.ini", fourLineUpdate());
    // Has to come before the upgrade, which picks its lines by the version it finds in the
    // database.
    setDbVersion(dbVersion);
    QString message;
    checkSchemaUpgrade(&message);
    QVERIFY2(message.isEmpty(), qPrintable(message));
    QCOMPARE(upgradeMarks(), ran);
    // Each statement that ran leaves one audit entry with its version, in the order of the file.
    // Lines that were passed over must leave none.
    QStringList expectedAudit;
    for (const QString& v : ran)
        expectedAudit << "Update Version :" + v;
    QCOMPARE(auditLines(), expectedAudit);
}

void TestDatabaseLayer::failingUpgradeStatementIsNotRecordedAsDone_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("ran");
    QTest::addColumn<QStringList>("audit");
    QTest::addColumn<QString>("message");
    for (TestBackend b : testBackends()) {
        // A failure does not stop the upgrade: the line for 3.4.13 still runs. The failed line is
        // logged with its number in the file, and the blank third line is skipped without an
        // entry.
        QTest::newRow(rowName(b, "failing line between good ones"))
            << b
            << QByteArray("[3.4.11] INSERT INTO TBL_UPGRADE (U_DESCR) VALUES ('a');\r\n"
                          "[3.4.12] INSERT INTO tbl_gibtsnicht (x) VALUES (1);\r\n"
                          "\r\n"
                          "[3.4.13] INSERT INTO TBL_UPGRADE (U_DESCR) VALUES ('c');\r\n")
            << QStringList{"a", "c"}
            << QStringList{"Update Version :3.4.11", "Update Version :3.4.12 fehlgeschlagen (Zeile 2)",
                           "Update Version :3.4.13"}
            << "Zeile 2 [3.4.12]";
        // Only CRLF ends a line, so both statements arrive as one line under the version 3.4.11.
        // That line is refused as a whole and neither mark is written.
        QTest::newRow(rowName(b, "LF line ends make one line"))
            << b
            << QByteArray("[3.4.11] INSERT INTO TBL_UPGRADE (U_DESCR) VALUES ('a');\n"
                          "[3.4.12] INSERT INTO TBL_UPGRADE (U_DESCR) VALUES ('b');\n")
            << QStringList{} << QStringList{"Update Version :3.4.11 fehlgeschlagen (Zeile 1)"}
            << "Zeile 1 [3.4.11]";
        // The two lines differ only in the backend they name, and the expressions swap the names
        // so that the second always fits the backend under test. The other line is no error: it
        // leaves neither a message nor an audit entry.
        QTest::newRow(rowName(b, "line of another backend is skipped"))
            << b
            << QByteArray("[3.4.11@") + (b == TestBackend::SQLite ? "postgresql" : "sqlite") +
                   "] INSERT INTO TBL_UPGRADE (U_DESCR) VALUES ('x');\r\n"
                   "[3.4.11@" +
                   QByteArray(b == TestBackend::SQLite ? "sqlite" : "postgresql") +
                   "] INSERT INTO TBL_UPGRADE (U_DESCR) VALUES ('mine');\r\n"
            << QStringList{"mine"} << QStringList{"Update Version :3.4.11"} << "";
        // The first line must not run even in part, so the mark a is absent. The second shows that
        // a semicolon inside quotes does not count as the end of a statement.
        QTest::newRow(rowName(b, "two statements in one line are refused whole"))
            << b
            << QByteArray("[3.4.11] INSERT INTO TBL_UPGRADE (U_DESCR) VALUES ('a'); "
                          "INSERT INTO TBL_UPGRADE (U_DESCR) VALUES ('b');\r\n"
                          "[3.4.12] INSERT INTO TBL_UPGRADE (U_DESCR) VALUES ('c;d');\r\n")
            << QStringList{"c;d"}
            << QStringList{"Update Version :3.4.11 fehlgeschlagen (Zeile 1)", "Update Version :3.4.12"}
            << "Zeile 1 [3.4.11]: INSERT INTO TBL_UPGRADE (U_DESCR) VALUES ('a'); INSERT INTO TBL_UPGRADE "
               "(U_DESCR) VALUES ('b'): Die Zeile enthält mehr als eine Anweisung";
        // Without a bracket there is no version to log, so the audit entry names the line number
        // alone. The valid line after it still runs.
        QTest::newRow(rowName(b, "malformed line"))
            << b
            << QByteArray("ALTER TABLE x;\r\n[3.4.11] INSERT INTO TBL_UPGRADE (U_DESCR) VALUES ('a');\r\n")
            << QStringList{"a"}
            << QStringList{"Update fehlgeschlagen: Zeile 1 ungültig", "Update Version :3.4.11"}
            << "Zeile 1: ungültige Zeile";
    }
}

void TestDatabaseLayer::failingUpgradeStatementIsNotRecordedAsDone() {
    QFETCH(TestBackend, backend);
    QFETCH(QByteArray, file);
    QFETCH(QStringList, ran);
    QFETCH(QStringList, audit);
    QFETCH(QString, message);
    KASSE_TEST_DATABASE(db, backend);
    db.folder().writeFile("update.ini", file);
    // Older than every version used in the rows, so no line is left out because of its number.
    setDbVersion("3.4.10");
    QString got;
    checkSchemaUpgrade(&got);
    QCOMPARE(upgradeMarks(), ran);
    QCOMPARE(auditLines(), audit);
    // An empty expectation needs its own check: contains() is true for an empty string and would
    // let any message pass.
    if (message.isEmpty())
        QVERIFY2(got.isEmpty(), qPrintable(got));
    else
        QVERIFY2(got.contains(message), qPrintable(got));
    // The connection is usable afterwards (no transaction left open).
    QVERIFY(sql::exec(objConn(), "INSERT INTO TBL_UPGRADE (U_DESCR) VALUES ('z')"));
}

void TestDatabaseLayer::shippedDatabaseUpgradesToProgramVersion_data() {
    QTest::addColumn<TestBackend>("backend");
    for (TestBackend b : testBackends())
        QTest::newRow(rowName(b, "shipped")) << b;
}

void TestDatabaseLayer::shippedDatabaseUpgradesToProgramVersion() {
    QFETCH(TestBackend, backend);
    KASSE_TEST_DATABASE(db, backend);
    // The test uses the update.ini that comes with the program folder instead of writing its own.
    // Were it absent, the checks below would fail for a less obvious reason.
    QVERIFY(QFile::exists(db.folder().file("update.ini")));
    QString message;
    checkSchemaUpgrade(&message);
    QVERIFY2(message.isEmpty(), qPrintable(message));
    // The database comes with version 3.4.12, as connectOpens checks, so the change to 3.4.13 is
    // the work of this upgrade.
    QCOMPARE(readDbVersion(), QString("3.4.13"));
    QVERIFY(isDbVersionCurrent());
    // The upgrade has to add this row exactly once; checkDatabaseIdentity() fails as long as it
    // does not exist.
    QCOMPARE(count("SELECT COUNT(*) FROM TBL_CONFIG WHERE Setting = 'DB_CHECKSUM'"), 1);
    // The log has an entry for each statement and not for each version, hence the same text twice.
    // The outer parentheses keep the comma inside the braces from being taken as a separator of
    // macro arguments.
    QCOMPARE(auditLines(), (QStringList{"Update Version :3.4.13", "Update Version :3.4.13"}));
    // The next start finds the database current and runs nothing.
    checkSchemaUpgrade(&message);
    QCOMPARE(auditLines().size(), 2);
}

void TestDatabaseLayer::upgradeWithoutConnectionDoesNothing() {
    TempProgramFolder folder(TempProgramFolder::CopyOfStaged);
    // The audit log is opened on its own so that an entry written by mistake would show up. The
    // main connection is left closed on purpose.
    QFile::copy(folder.file("defaultbackup/protokol.posdb"), folder.file("data/protokol.posdb"));
    QVERIFY(openProtokolConnection());
    QString message;
    checkSchemaUpgrade(&message);
    QVERIFY2(message.contains("nicht geöffnet"), qPrintable(message));
    QCOMPARE(auditLines(), QStringList{});
    closeDatabaseConnections();
}

void TestDatabaseLayer::upgradePause_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("pause");
    // Up to and including 100 affected rows the first of the two pauses applies, from 101 on the
    // second. A statement that affects nothing still gets the short one.
    QTest::newRow("nothing affected") << 0 << 333;
    QTest::newRow("100 rows") << 100 << 333;
    QTest::newRow("101 rows") << 101 << 1000;
}

void TestDatabaseLayer::upgradePause() {
    QFETCH(int, rows);
    QFETCH(int, pause);
    setUpgradePauses(333, 1000);
    QCOMPARE(upgradePauseFor(rows), pause);
    setUpgradePauses(0, 0);
}

void TestDatabaseLayer::screenKeepsRunningDuringUpgradePause() {
    TestDatabase db(TestBackend::SQLite);
    QVERIFY2(db.ok(), qPrintable(db.error()));
    // Both values are equal, so the pause is 200 ms however many articles the statement changes.
    setUpgradePauses(200, 200);
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    // A timer fires only while events are processed. With 10 ms against a pause of 200 ms there is
    // room for about 20 ticks, but a busy machine may give fewer, so the test asks for just one.
    timer.start(10);
    QVERIFY(executeUpgradeStatement("UPDATE tbl_artikel SET bestand = 1"));
    setUpgradePauses(0, 0);
    QVERIFY(ticks > 0);
    // The statement has no condition, so every article must now have the value: waiting may not
    // cost the update its effect.
    QCOMPARE(count("SELECT COUNT(*) FROM tbl_artikel WHERE bestand = 1"),
             count("SELECT COUNT(*) FROM tbl_artikel"));
}

// SQL files ----------------------------------------------------------------------------------

// update.ini as our own files are (UTF-8) or as an older editor saved it
// (Windows-1252): the texts arrive as written.
void TestDatabaseLayer::updateIniEncoding_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("marks");
    const QByteArray line = "[3.5.1] INSERT INTO TBL_UPGRADE (U_DESCR) VALUES ('%1');\r\n";
    // The lambda copies the template for each text, because QByteArray::replace changes the array
    // it is called on. The version 3.5.1 is irrelevant here, since the test removes the version
    // row and then all lines run.
    auto file = [&](std::initializer_list<QByteArray> texts) {
        QByteArray b;
        for (const QByteArray& t : texts)
            b += QByteArray(line).replace("%1", t);
        return b;
    };
    for (TestBackend b : testBackends()) {
        // The literal is split before the e because e is a hexadecimal digit: written together,
        // \x9fe would be read as one escape. The s in the second word is not a hexadecimal digit
        // and needs no split.
        QTest::newRow(rowName(b, "UTF-8")) << b << file({"Gr\xc3\xbc\xc3\x9f" "e", "K\xc3\xa4se"})
                                           << QStringList{"Grüße", "Käse"};
        // The byte 0x80 is the euro sign in Windows-1252 but a control character in Latin-1, so
        // this row tells the two encodings apart, which the umlauts alone would not.
        QTest::newRow(rowName(b, "Windows-1252")) << b << file({"Gr\xfc\xdf" "e", "K\xe4se \x80"})
                                                  << QStringList{"Grüße", "Käse €"};
        // The encoding is decided line by line. Deciding it once for the file would garble either
        // the first text or the second.
        QTest::newRow(rowName(b, "one line not UTF-8: that line alone is Windows-1252"))
            << b << file({"Gr\xc3\xbc\xc3\x9f" "e", "K\xe4se"}) << QStringList{"Grüße", "Käse"};
    }
}

void TestDatabaseLayer::updateIniEncoding() {
    QFETCH(TestBackend, backend);
    QFETCH(QByteArray, file);
    QFETCH(QStringList, marks);
    KASSE_TEST_DATABASE(db, backend);
    db.folder().writeFile("update.ini", file);
    setDbVersion(QString());
    QString message;
    checkSchemaUpgrade(&message);
    QVERIFY2(message.isEmpty(), qPrintable(message));
    QCOMPARE(upgradeMarks(), marks);
}

void TestDatabaseLayer::executeSqlFile_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<QByteArray>("file"); // empty: no file
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("names"); // the side dishes stored, by SortID
    QTest::addColumn<QString>("error");
    for (TestBackend b : testBackends()) {
        // Blanks around a statement and empty lines are ignored, and the final semicolon may be
        // missing, unlike in update.ini, where the last character is always cut.
        QTest::newRow(rowName(b, "all statements run"))
            << b
            << QByteArray(
                   "  INSERT INTO tbl_beilage (bOrID, Beilage, SortID) VALUES (0, 'Reis', 1);  \r\n\r\n"
                   "INSERT INTO tbl_beilage (bOrID, Beilage, SortID) VALUES (0, 'Rösti', 2)\r\n")
            << true << "Reis|Rösti" << "";
        // 0x96 is an en dash in Windows-1252 and, like the euro sign, has no printable meaning in
        // Latin-1.
        QTest::newRow(rowName(b, "Windows-1252 script"))
            << b
            << QByteArray("INSERT INTO tbl_beilage (bOrID, Beilage, SortID) VALUES (0, 'R\xf6sti', 1)\r\n"
                          "INSERT INTO tbl_beilage (bOrID, Beilage, SortID) VALUES (0, 'Gem\xfcse \x96 Mix', 2)\r\n")
            << true << "Rösti|Gemüse – Mix" << "";
        // The third statement names a column that does not exist. The two rows inserted before it
        // must vanish again and the fourth is not stored, whereas in update.ini the good lines
        // around a failing one stay.
        QTest::newRow(rowName(b, "failing statement undoes the whole file"))
            << b
            << QByteArray("INSERT INTO tbl_beilage (bOrID, Beilage, SortID) VALUES (0, 'Reis', 1);\r\n"
                          "INSERT INTO tbl_beilage (bOrID, Beilage, SortID) VALUES (0, 'Nudeln', 2);\r\n"
                          "INSERT INTO tbl_beilage (bOrID, Beilage, Gibtsnicht) VALUES (0, 'x', 3);\r\n"
                          "INSERT INTO tbl_beilage (bOrID, Beilage, SortID) VALUES (0, 'Pommes', 4);\r\n")
            << false << "" << "Zeile 3";
        // Empty bytes mean that the test writes no file at all, so this row differs from a file
        // without statements, which has an error of its own.
        QTest::newRow(rowName(b, "missing file")) << b << QByteArray() << false << "" << "nicht gefunden";
        QTest::newRow(rowName(b, "only blank lines")) << b << QByteArray(" \r\n\r\n") << false << "" << "keine";
    }
}

void TestDatabaseLayer::executeSqlFile() {
    QFETCH(TestBackend, backend);
    QFETCH(QByteArray, file);
    QFETCH(bool, result);
    QFETCH(QString, names);
    QFETCH(QString, error);
    KASSE_TEST_DATABASE(db, backend);
    if (!file.isEmpty()) db.folder().writeFile("import.sql", file);
    QString got;
    QCOMPARE(executeSQLFile(db.folder().file("import.sql"), &got), result);
    // In the rows that succeed the expected error is empty and this passes with any text; there
    // the return value is what counts.
    QVERIFY2(got.contains(error), qPrintable(got));
    QStringList stored;
    QSqlQuery q(objConn());
    QVERIFY(q.exec("SELECT Beilage FROM tbl_beilage ORDER BY SortID"));
    while (q.next())
        stored << q.value(0).toString();
    QCOMPARE(stored.join('|'), names);
    // Rows a script adds without a public id carry their own key as theirs.
    QCOMPARE(count("SELECT COUNT(*) FROM tbl_beilage WHERE bOrID <> ID"), 0);
    // A successful script leaves one entry for the whole file, however many statements it holds. A
    // script that was undone leaves none.
    QCOMPARE(auditLines(),
             result ? QStringList{"Update Artikel, Warengruppen von SQL-Datei"} : QStringList{});
}

// Copies and compaction -------------------------------------------------------------------------

void TestDatabaseLayer::compactionKeepsEveryRow() {
    TestDatabase db(TestBackend::SQLite);
    QVERIFY2(db.ok(), qPrintable(db.error()));
    const QString path = db.folder().file("data/db_source.mdb");
    {
        // One transaction around the 2000 inserts spares a synced commit for each row. The block
        // ends before the rows are deleted, so the transaction object is gone by then.
        sql::NumberTransaction tx(objConn());
        for (int i = 1; i <= 2000; ++i)
            QVERIFY(sql::exec(objConn(), "INSERT INTO TBL_STORNOGROUND (Bezeichnung) VALUES (?)",
                              {QString("Grund %1 ").arg(i).repeated(20)}));
        QVERIFY(tx.commit());
    }
    // Removes every second row. SQLite normally keeps the space inside the file for later use, and
    // that unused space is what compaction should give back. The texts are 160 to 220 characters
    // long, so the saving spans many pages.
    QVERIFY(sql::exec(objConn(), "DELETE FROM TBL_STORNOGROUND WHERE ID % 2 = 0"));
    QStringList before;
    QSqlQuery q(objConn());
    QVERIFY(q.exec("SELECT Bezeichnung FROM TBL_STORNOGROUND ORDER BY ID"));
    while (q.next())
        before << q.value(0).toString();
    // Every page in the file itself, so that its size shows what compaction saves.
    QVERIFY(q.exec("PRAGMA wal_checkpoint(TRUNCATE)"));
    // Lets go of the finished query, because compactDatabaseFile closes the connection and a
    // statement still held would get in the way.
    q = QSqlQuery();
    const qint64 sizeBefore = QFileInfo(path).size();

    QString error;
    QVERIFY2(compactDatabaseFile(path, QString(), &error), qPrintable(error));
    QVERIFY(!objConn().isOpen()); // stays closed; the caller reconnects
    QVERIFY(QFileInfo(path).size() < sizeBefore);
    // Neither the temporary copy nor the file set aside may be left in the folder once the work is
    // done.
    QCOMPARE(QDir(db.folder().file("data")).entryList({"~tmp_*", "old_*"}, QDir::Files), QStringList{});

    QVERIFY(connectDatabase());
    QStringList after;
    // A new query on the new connection; the earlier one belonged to the connection that was
    // closed.
    QSqlQuery r(objConn());
    QVERIFY(r.exec("SELECT Bezeichnung FROM TBL_STORNOGROUND ORDER BY ID"));
    while (r.next())
        after << r.value(0).toString();
    QCOMPARE(after, before);
    // A table the test never touched must come through complete as well.
    QCOMPARE(count("SELECT COUNT(*) FROM tbl_kategorien"), 40);
}

void TestDatabaseLayer::compactionFailureLeavesFileUntouched_data() {
    QTest::addColumn<QByteArray>("bytes"); // empty: no file
    QTest::newRow("missing file") << QByteArray();
    QTest::newRow("no database") << QByteArray("garbage").repeated(1000);
}

void TestDatabaseLayer::compactionFailureLeavesFileUntouched() {
    QFETCH(QByteArray, bytes);
    TempProgramFolder folder;
    if (!bytes.isEmpty()) folder.writeFile("data/x.mdb", bytes);
    QString error;
    QVERIFY(!compactDatabaseFile(folder.file("data/x.mdb"), QString(), &error));
    QVERIFY(!error.isEmpty());
    // A missing file must not come into being through the attempt, and one that is no database
    // must still be there.
    QCOMPARE(QFile::exists(folder.file("data/x.mdb")), !bytes.isEmpty());
    if (!bytes.isEmpty()) QCOMPARE(folder.readFile("data/x.mdb"), bytes);
    // A failed run has to clear away its working files too, or they would pile up with every
    // attempt.
    QCOMPARE(QDir(folder.file("data")).entryList({"~tmp_*", "old_*"}, QDir::Files), QStringList{});
}

void TestDatabaseLayer::compactionWaitsForAnotherConnection() {
    // Another connection (another program on this machine) still holds the
    // file and its log: the file is not replaced under it, nothing is lost.
    TestDatabase db(TestBackend::SQLite);
    QVERIFY2(db.ok(), qPrintable(db.error()));
    const QString path = db.folder().file("data/db_source.mdb");
    {
        // The block bounds the life of this handle. Qt wants all copies of a connection to be gone
        // before removeDatabase() is called, otherwise it warns that the connection is still in
        // use.
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
        other.setDatabaseName(path);
        QVERIFY(other.open());
        // The row is committed, but it may still sit in the write-ahead log and not in the file
        // itself. Replacing the file now could lose it, which the last query of this test would
        // show.
        QVERIFY(sql::exec(other, "INSERT INTO TBL_STORNOGROUND (Bezeichnung) VALUES ('von nebenan')"));
        QString error;
        QVERIFY(!compactDatabaseFile(path, QString(), &error));
        QVERIFY2(error.contains("noch von einem anderen Programm"), qPrintable(error));
        QCOMPARE(QDir(db.folder().file("data")).entryList({"~tmp_*", "old_*"}, QDir::Files), QStringList{});
        other.close();
    }
    QSqlDatabase::removeDatabase("other");
    // Works whether or not the refused compaction has closed the main connection, since
    // connectDatabase keeps an open one and opens a closed one.
    QVERIFY(connectDatabase());
    QSqlQuery q(objConn());
    QVERIFY(q.exec("SELECT count(*) FROM TBL_STORNOGROUND WHERE Bezeichnung = 'von nebenan'") && q.next());
    QCOMPARE(q.value(0).toInt(), 1);
}

void TestDatabaseLayer::copyDatabase() {
    TestDatabase db(TestBackend::SQLite);
    QVERIFY2(db.ok(), qPrintable(db.error()));
    // Written just before the copy, so it may still be only in the write-ahead log. Copying the
    // bare file would miss it, and the row counts below would differ by one.
    QVERIFY(sql::exec(objConn(), "INSERT INTO TBL_STORNOGROUND (Bezeichnung) VALUES ('neu')"));
    const QString target = db.folder().file("export/db_gdpdu.mdb");
    QDir().mkpath(db.folder().file("export"));
    // A file is already in place, so the copy has to replace it. QFile::copy on its own would
    // refuse.
    db.folder().writeFile("export/db_gdpdu.mdb", "old content");
    QString error;
    QVERIFY2(copyDatabaseTo(target, &error), qPrintable(error));
    QVERIFY(openSqliteFile("copy", target, &error));
    QCOMPARE(sql::scalar(QSqlDatabase::database("copy"), "SELECT COUNT(*) FROM TBL_STORNOGROUND").toInt(),
             count("SELECT COUNT(*) FROM TBL_STORNOGROUND"));
    // The handle is fetched anew in each line and not kept in a variable, so nothing refers to the
    // connection when it is removed.
    QSqlDatabase::database("copy").close();
    QSqlDatabase::removeDatabase("copy");
    // Without a database path nothing is copied and the target stays.
    setSetting("GLOBAL", "DBPath", "");
    // The bytes are read before the call, so the comparison notices a target that was emptied or
    // deleted before the missing path was found out.
    const QByteArray kept = db.folder().readFile("export/db_gdpdu.mdb");
    QVERIFY(!copyDatabaseTo(target));
    QCOMPARE(db.folder().readFile("export/db_gdpdu.mdb"), kept);
}

// Identity ------------------------------------------------------------------------------------

void TestDatabaseLayer::databaseIdentity_data() {
    QTest::addColumn<TestBackend>("backend");
    for (TestBackend b : testBackends())
        QTest::newRow(rowName(b, "identity")) << b;
}

void TestDatabaseLayer::databaseIdentity() {
    QFETCH(TestBackend, backend);
    KASSE_TEST_DATABASE(db, backend);
    // Without the row every check fails, and a renewal only changes the setting.
    QVERIFY(!checkDatabaseIdentity());
    QCOMPARE(renewDatabaseIdentityAt(QDateTime(QDate(2026, 5, 4), QTime(3, 2, 1))), std::nullopt);
    const QString token = readSetting("GLOBAL", "DBCheckSum");
    // The token is the time of renewal as day, month, year, hour, minute and second: 4 May 2026,
    // 03:02:01 gives 04052026030201. Unlike the stamp in the audit log it keeps the leading zero
    // of the day.
    QCOMPARE(scrambleText(token, scrambleKey(ScrambleKey::Identity), kUnscramble), QString("04052026030201"));
    QVERIFY(!checkDatabaseIdentity());

    // The row as the upgrade makes it (NULL): the check passes.
    QVERIFY(sql::exec(objConn(), "INSERT INTO TBL_CONFIG (Setting, Value) VALUES ('DB_CHECKSUM', NULL)"));
    // A row without a value is accepted although the setting already holds a token. This lets a
    // freshly upgraded database start before its identity has been renewed for the first time.
    QVERIFY(checkDatabaseIdentity());
    QCOMPARE(renewDatabaseIdentity(), std::nullopt);
    // The renewal has to write the same token to both places; if only one were changed, the next
    // check would fail.
    QCOMPARE(sql::scalar(objConn(), "SELECT Value FROM TBL_CONFIG WHERE Setting = 'DB_CHECKSUM'").toString(),
             readSetting("GLOBAL", "DBCheckSum"));
    QVERIFY(checkDatabaseIdentity());

    // Another terminal's database (or a restored copy) holds another token.
    setSetting("GLOBAL", "DBCheckSum", token);
    // The setting has the token of the first renewal again while the row holds that of the second,
    // so the two no longer match.
    QVERIFY(!checkDatabaseIdentity());
    closeDatabaseConnections();
    // Without a connection there is no row to compare with, and that counts as a failed check.
    QVERIFY(!checkDatabaseIdentity());
}

// Runs the tests with a QCoreApplication and no window system. The application object is still
// needed for the timer test, which depends on event handling. The moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestDatabaseLayer)
#include "tst_database.moc"
