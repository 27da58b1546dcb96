/*
 * Runs the SQL helpers against the backends and expects the same answers, apart from the places
 * where a backend's own behaviour is the subject. Except for script splitting, the tests come in
 * pairs: a data function supplies the backends, the test takes its database for that backend and
 * works on objConn(). Two tests bring in further threads with connections of their own, to draw
 * numbers at the same time or to provoke a deadlock; their results are read after wait() has
 * returned.
 */
#include "core/database.h"
#include "core/orderlocks.h"
#include "core/programfolder.h"
#include "core/settings.h"
#include "core/sqldialect.h"
#include "core/sqlread.h"
#include "dbfixture.h"
#include "pgserver.h"
#include "testsupport.h"

#include <QScopeGuard>
#include <QSemaphore>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QtTest>

// The dialect helpers give the same answers on SQLite and on PostgreSQL.
class TestSqlDialect : public QObject {
    Q_OBJECT
private slots:
    void dateRanges_data();
    void dateRanges();
    void maxOfTextNumbers_data();
    void maxOfTextNumbers();
    void caseInsensitiveText_data();
    void caseInsensitiveText();
    void serverFolding_data();
    void serverFolding();
    void limitAndIndexColumn_data();
    void limitAndIndexColumn();
    void publicIds_data();
    void publicIds();
    void concurrentNumberDrawing_data();
    void concurrentNumberDrawing();
    void scriptSplitting();
    void interleavedReads_data();
    void interleavedReads();
    void lockConflictsInProgramWords_data();
    void lockConflictsInProgramWords();
};

namespace {
// Shared by the data functions whose test needs no value besides the backend. The column's name
// and type must match QFETCH(TestBackend, backend) in the tests.
void addBackendRows() {
    QTest::addColumn<TestBackend>("backend");
    for (TestBackend b : testBackends())
        QTest::newRow(rowName(b, "all cases")) << b;
}

// Month and year are fixed, so a time is named by its day and clock alone.
QDateTime at(int day, int h, int m, int s) {
    return QDateTime(QDate(2026, 1, day), QTime(h, m, s));
}
} // namespace

void TestSqlDialect::dateRanges_data() {
    addBackendRows();
}

void TestSqlDialect::dateRanges() {
    QFETCH(TestBackend, backend);
    KASSE_TEST_DATABASE(db, backend);
    QSqlDatabase c = objConn();
    // Text dates would sort "2026-01-10 9:05" after "2026-01-10 23:00"; the
    // helper writes them so that they compare as times on both backends.
    const QList<QDateTime> times{at(9, 23, 59, 59), at(10, 0, 0, 0), at(10, 9, 5, 0), at(10, 23, 59, 59),
                                 at(11, 0, 0, 0)};
    // Each time is stored with 456 ms on top; reading back the bare time further down shows that
    // the helper cuts them off.
    for (const QDateTime& t : times)
        QVERIFY(sql::exec(c, "INSERT INTO tbl_bestellungen (Rechnungsnr, Datum) VALUES ('1', ?)",
                          {sql::dateValue(c, t.addMSecs(456))}));
    // Lower bound included, upper bound not: 0:00:00, 9:05:00 and 23:59:59 of the 10th count,
    // midnight of the 11th does not. That makes 3.
    QCOMPARE(sql::scalar(c, "SELECT COUNT(*) FROM tbl_bestellungen WHERE Datum >= ? AND Datum < ?",
                         {sql::dateValue(c, at(10, 0, 0, 0)), sql::dateValue(c, at(11, 0, 0, 0))})
                 .toInt(),
             3);
    // The row of 9:05:00 was written with 456 ms. Had they been kept, it would lie after the limit
    // and the answer would be 3 instead of 2.
    QCOMPARE(sql::scalar(c, "SELECT COUNT(*) FROM tbl_bestellungen WHERE Datum > ?",
                         {sql::dateValue(c, at(10, 9, 5, 0))})
                 .toInt(),
             2);
    QSqlQuery q(c);
    QVERIFY(q.exec("SELECT Datum FROM tbl_bestellungen ORDER BY Datum"));
    for (const QDateTime& t : times) {
        QVERIFY(q.next());
        QCOMPARE(sql::readDate(q.value(0)), t); // milliseconds dropped
    }
    QVERIFY(sql::exec(c, "INSERT INTO tbl_bestellungen (Rechnungsnr, Datum) VALUES ('2', ?)",
                      {sql::dateValue(c, QDateTime())}));
    QVERIFY(!sql::readDate(sql::scalar(c, "SELECT Datum FROM tbl_bestellungen WHERE Rechnungsnr = '2'"))
                 .isValid());
}

void TestSqlDialect::maxOfTextNumbers_data() {
    addBackendRows();
}

void TestSqlDialect::maxOfTextNumbers() {
    QFETCH(TestBackend, backend);
    KASSE_TEST_DATABASE(db, backend);
    QSqlDatabase c = objConn();
    const QString max = "SELECT " + sql::maxTextAsNumber(c, "Nr") + " AS MaxNr FROM tbl_zabschlag";
    QVERIFY(sql::scalar(c, max).isNull());
    // Compared as text, abc would be the largest and 9 would beat 10. Entries without a number
    // must neither win nor break the statement, which a plain cast to a number would on
    // PostgreSQL.
    for (const char* nr : {"9", "10", "abc", "", "7x", "0002"})
        QVERIFY(sql::exec(c, "INSERT INTO tbl_zabschlag (Nr) VALUES (?)", {QString(nr)}));
    QCOMPARE(sql::scalar(c, max).toLongLong(), 10);
}

void TestSqlDialect::caseInsensitiveText_data() {
    addBackendRows();
}

void TestSqlDialect::caseInsensitiveText() {
    QFETCH(TestBackend, backend);
    KASSE_TEST_DATABASE(db, backend);
    QSqlDatabase c = objConn();
    QVERIFY(sql::exec(c, "INSERT INTO TBL_KUNDEN (KNummer, KName) VALUES ('K-100a', 'Meier')"));
    const QString where = "SELECT COUNT(*) FROM TBL_KUNDEN WHERE " + sql::textEquals(c, "KNummer", "?");
    QCOMPARE(sql::scalar(c, where, {QString("k-100A")}).toInt(), 1);
    QCOMPARE(sql::scalar(c, where, {QString("K-100")}).toInt(), 0);
    QCOMPARE(sql::scalar(c, where, {QString("K-100a ")}).toInt(), 0);

    // Letters beyond ASCII fold alike on every backend: equality, contains,
    // and lower()/upper() written into a statement.
    QVERIFY(sql::exec(c, "INSERT INTO TBL_KUNDEN (KNummer, KName) VALUES (?, ?)",
                      {QString("Ä-1"), QString("Crème brûlée Äpfelstrudel Øre")}));
    QCOMPARE(sql::scalar(c, where, {QString("ä-1")}).toInt(), 1);
    const QString like = "SELECT COUNT(*) FROM TBL_KUNDEN WHERE " + sql::textLike(c, "KName", "?");
    for (const char* typed : {"CRÈME", "äpfel", "ÄPFELSTRUDEL", "BRÛLÉE", "øre"})
        QVERIFY2(sql::scalar(c, like, {sql::containsPattern(QString::fromUtf8(typed))}).toInt() == 1, typed);
    // A dotted capital I folds to "i" as a server's locale folds it; Greek
    // and Cyrillic capitals fold too.
    QVERIFY(sql::exec(c, "INSERT INTO TBL_KUNDEN (KNummer, KName) VALUES (?, ?)",
                      {QString("İ-2"), QString("İstanbul Kebap ΕΛΛΗΝΙΚΑ Жар")}));
    for (const char* typed : {"istanbul", "İSTANBUL", "ελλην", "ЖАР", "жар"})
        QVERIFY2(sql::scalar(c, like, {sql::containsPattern(QString::fromUtf8(typed))}).toInt() == 1, typed);
    QCOMPARE(sql::scalar(c, where, {QString("i-2")}).toInt(), 1);
    // Folding changes case, not accents, so apfel does not find Äpfel. A typed % or _ is searched
    // for as that character, not as a wildcard, and none of the names contains one.
    for (const char* typed : {"apfel", "creme", "%", "_"})
        QVERIFY2(sql::scalar(c, like, {sql::containsPattern(QString::fromUtf8(typed))}).toInt() == 0, typed);
    QCOMPARE(sql::scalar(c, "SELECT lower(KName) FROM TBL_KUNDEN WHERE KNummer = 'Ä-1'").toString(),
             QString("crème brûlée äpfelstrudel øre"));
    QCOMPARE(sql::scalar(c, "SELECT upper(KName) FROM TBL_KUNDEN WHERE KNummer = 'Ä-1'").toString(),
             QString("CRÈME BRÛLÉE ÄPFELSTRUDEL ØRE"));
    QVERIFY(sql::scalar(c, "SELECT lower(KFirma) FROM TBL_KUNDEN WHERE KNummer = 'Ä-1'").isNull());
}

// A server database whose lower() folds ASCII only (character type C or
// POSIX, encoding SQL_ASCII) would find other rows than the embedded file:
// the connection is refused with the way to create it; a UTF-8 database
// with a UTF-8 character type is taken.
void TestSqlDialect::serverFolding_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("taken");
    // The backends are named here instead of taken from testBackends(): an embedded file has no
    // server locale to refuse.
    for (TestBackend b : {TestBackend::PostgreSQL, TestBackend::OdbcPostgreSQL}) {
        QTest::newRow(rowName(b, "UTF8, C.UTF-8")) << b << "UTF8"
                                                   << "C.UTF-8" << true;
        QTest::newRow(rowName(b, "UTF8, C")) << b << "UTF8"
                                             << "C" << false;
        QTest::newRow(rowName(b, "SQL_ASCII, C")) << b << "SQL_ASCII"
                                                  << "C" << false;
    }
}

void TestSqlDialect::serverFolding() {
    QFETCH(TestBackend, backend);
    QFETCH(QString, encoding);
    QFETCH(QString, locale);
    QFETCH(bool, taken);
    KASSE_TEST_DATABASE(db, backend);
    PgServer& pg = PgServer::shared();
    const QString name = pg.uniqueDatabaseName("locale");
    QString e;
    QVERIFY2(pg.createEmptyDatabase(name, encoding, locale, &e), qPrintable(e));
    // Runs on every way out of the test, a failed check included. The connections go first,
    // because PostgreSQL refuses to drop a database that still has sessions.
    const auto drop = qScopeGuard([&] {
        closeDatabaseConnections();
        pg.dropDatabase(name);
    });
    const QString source = backend == TestBackend::PostgreSQL ? pg.url(name) : pg.odbcDataSource(name);
    QVERIFY(!source.isEmpty());
    setSetting("GLOBAL", "DBODBCName", source);
    // The changed setting matters to the next connection, so the one opened for the test database
    // is closed before connectDatabase() is called.
    closeDatabaseConnections();
    e.clear();
    QCOMPARE(connectDatabase(&e), taken);
    if (taken) {
        QVERIFY2(e.isEmpty(), qPrintable(e));
        QCOMPARE(sql::scalar(objConn(), "SELECT lower('İSTANBUL ÄPFEL')").toString(),
                 QString("istanbul äpfel"));
    } else {
        QVERIFY2(e.contains("nicht in Kleinbuchstaben um") && e.contains("--locale=C.UTF-8"), qPrintable(e));
        QVERIFY(!objConn().isOpen());
    }
}

void TestSqlDialect::limitAndIndexColumn_data() {
    addBackendRows();
}

void TestSqlDialect::limitAndIndexColumn() {
    QFETCH(TestBackend, backend);
    KASSE_TEST_DATABASE(db, backend);
    QSqlDatabase c = objConn();
    QCOMPARE(
        sql::scalar(c, "SELECT ProdName FROM tbl_artikel ORDER BY Price DESC" + sql::limit(c, 1)).toString(),
        QString("Zürcher Geschnetzeltes mit Rösti"));
    QCOMPARE(
        sql::scalar(c, "SELECT COUNT(*) FROM (SELECT ID FROM tbl_artikel" + sql::limit(c, 3) + ") t").toInt(),
        3);
    const QString ix = sql::indexColumn(c);
    // Category 23 stands at index 3 of mode 2. With 0 it sorts before the indexes 1 to 20, so it
    // must come first.
    QVERIFY(sql::exec(c, "UPDATE tbl_kategorien SET " + ix + " = 0 WHERE ID = 23"));
    QCOMPARE(sql::scalar(c, "SELECT ID FROM tbl_kategorien WHERE Mode = 2 ORDER BY " + ix + sql::limit(c, 1))
                 .toInt(),
             23);
}

void TestSqlDialect::publicIds_data() {
    addBackendRows();
}

void TestSqlDialect::publicIds() {
    QFETCH(TestBackend, backend);
    KASSE_TEST_DATABASE(db, backend);
    QSqlDatabase c = objConn();
    const QString insert = "INSERT INTO tbl_zutaten (zOrID, Zutaten) VALUES (?, ?)";
    QVERIFY(sql::exec(c, insert, {0, "Zwiebeln"}));
    QVERIFY(sql::exec(c, insert, {777, "importiert"}));
    QVERIFY(sql::exec(c, insert, {0, "Knoblauch"}));
    // A public id of 0 means none has been given yet. Those rows take their own ID while 777
    // stays, hence 2 matches out of 3 rows.
    QVERIFY(sql::exec(c, sql::publicIdUpdate("tbl_zutaten", "zOrID", "ID")));
    QCOMPARE(sql::scalar(c, "SELECT COUNT(*) FROM tbl_zutaten WHERE zOrID = ID").toInt(), 2);
    QCOMPARE(sql::scalar(c, "SELECT zOrID FROM tbl_zutaten WHERE Zutaten = 'importiert'").toInt(), 777);

    QVERIFY(sql::exec(c, "INSERT INTO TBL_EBENE_DETAILS (ED_OID, E_ID, ED_NAME) VALUES (55, 1, 'T1')"));
    // The variant for all rows overwrites an id that is already there: 55 gives way to the row's
    // ED_ID.
    QVERIFY(sql::exec(c, sql::publicIdUpdateAll("TBL_EBENE_DETAILS", "ED_OID", "ED_ID")));
    QCOMPARE(sql::scalar(c, "SELECT COUNT(*) FROM TBL_EBENE_DETAILS WHERE ED_OID = ED_ID").toInt(), 1);
}

void TestSqlDialect::concurrentNumberDrawing_data() {
    addBackendRows();
}

namespace {
// One terminal drawing bill numbers on a connection of its own.
class Drawer : public QThread {
public:
    Drawer(const DatabaseSettings& s, int id, int draws) : m_settings(s), m_id(id), m_draws(draws) {}
    QList<int> numbers;
    QStringList errors;

protected:
    // Qt wants a connection used in the thread that created it, hence opening here and not in the
    // constructor. The id in the name keeps the two drawers' connections apart.
    void run() override {
        const QString name = QString("drawer_%1").arg(m_id);
        QString error;
        if (!openDatabaseConnection(name, m_settings, &error)) {
            errors << error;
        } else {
            // c lives in this branch, so this handle is gone when removeDatabase() runs below.
            QSqlDatabase c = QSqlDatabase::database(name);
            for (int i = 0; i < m_draws; ++i)
                draw(c);
            c.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

private:
    void draw(const QSqlDatabase& c) {
        sql::NumberTransaction tx(c, {"tbl_BonNr"});
        if (!tx.isActive()) {
            errors << tx.error();
            return;
        }
        // The row must stay locked from this read until the commit. Otherwise both terminals could
        // read 7 and both write 8, and one bill number would go out twice. There is no WHERE,
        // since tbl_BonNr holds a single row.
        const int next = sql::scalar(c, "SELECT BonNr FROM tbl_BonNr" + sql::forUpdate(c)).toInt() + 1;
        yieldCurrentThread(); // widen the window a lost update would need
        QString e;
        // The || stops at the first failure, so no order row is written for a number that could
        // not be stored.
        if (!sql::exec(c, "UPDATE tbl_BonNr SET BonNr = ?", {QString::number(next)}, &e) ||
            !sql::exec(c, "INSERT INTO tbl_bestellungen (Rechnungsnr, KassenID) VALUES (?, ?)",
                       {QString::number(next), m_id}, &e)) {
            errors << e;
            return;
        }
        if (!tx.commit()) {
            errors << tx.error();
            return;
        }
        numbers << next;
    }
    DatabaseSettings m_settings;
    int m_id;
    int m_draws;
};
} // namespace

void TestSqlDialect::concurrentNumberDrawing() {
    QFETCH(TestBackend, backend);
    KASSE_TEST_DATABASE(db, backend);
    const int draws = 60;
    DatabaseSettings s = DatabaseSettings::fromSettingsFile();
    s.path = appPath(s.path);
    Drawer a(s, 1, draws), b(s, 2, draws);
    a.start();
    b.start();
    QVERIFY(a.wait(120000));
    QVERIFY(b.wait(120000));
    QVERIFY2(a.errors.isEmpty() && b.errors.isEmpty(), qPrintable((a.errors + b.errors).join("; ")));
    QSet<int> all;
    for (int n : a.numbers + b.numbers)
        all.insert(n);
    // Two drawers with 60 draws each: 120 different numbers mean that none was drawn twice. The
    // counter, starting from 0, must then stand at 120 with no number skipped.
    QCOMPARE(all.size(), 2 * draws);
    QCOMPARE(sql::scalar(objConn(), "SELECT BonNr FROM tbl_BonNr").toInt(), 2 * draws);
    QCOMPARE(sql::scalar(objConn(), "SELECT COUNT(DISTINCT Rechnungsnr) FROM tbl_bestellungen").toInt(),
             2 * draws);
}

void TestSqlDialect::scriptSplitting() {
    const auto parts =
        sql::splitScript("-- comment\r\nCREATE TABLE a (\n  x INTEGER\n);\n\nINSERT INTO a VALUES (1);"
                         "\nINSERT INTO a VALUES (2)");
    QCOMPARE(parts.size(), 3);
    QCOMPARE(parts[0].line, 2);
    QCOMPARE(parts[0].text, QString("CREATE TABLE a (\n  x INTEGER\n)"));
    QCOMPARE(parts[1].line, 6);
    QCOMPARE(parts[2].text, QString("INSERT INTO a VALUES (2)"));
}

namespace {
QStringList g_interleaved;
void noteInterleaved(const QString& message) {
    g_interleaved << message;
}
} // namespace

void TestSqlDialect::interleavedReads_data() {
    addBackendRows();
}

// A result read whole survives a statement per row on every backend; a loop
// that queries while it reads is caught: by the watch on the embedded file
// (debug builds), as lost rows on PostgreSQL.
void TestSqlDialect::interleavedReads() {
    QFETCH(TestBackend, backend);
    KASSE_TEST_DATABASE(db, backend);
    QSqlDatabase c = objConn();
    const QStringList names{"Zwiebeln", "Speck", "Käse", "Pilze", "Oliven"};
    for (int i = 0; i < names.size(); ++i)
        QVERIFY(sql::exec(c, "INSERT INTO tbl_zutaten (ID, Zutaten) VALUES (?, ?)", {i + 1, names[i]}));
    // The result tells whether this build has the watch at all; if it has not, the SQLite branch
    // below checks just the row count.
    const bool watching = sql::setInterleavedReadHandler(noteInterleaved);
    g_interleaved.clear();
    const QString all = QStringLiteral("SELECT ID, Zutaten FROM tbl_zutaten ORDER BY ID");

    QList<QSqlRecord> rows;
    QString error;
    // select() has fetched the whole result before the first query per row, so no two statements
    // overlap and nothing is noted.
    QVERIFY2(sql::select(c, all, {}, &rows, &error), qPrintable(error));
    QStringList seen;
    for (const QSqlRecord& r : std::as_const(rows))
        seen << sql::scalar(c, "SELECT Zutaten FROM tbl_zutaten WHERE ID = ?", {r.value(0)}).toString();
    QCOMPARE(seen, names);
    QCOMPARE(g_interleaved, QStringList());

    QSqlQuery q(c);
    // Forward-only matters: the PostgreSQL driver then fetches rows as they are read instead of
    // holding the whole result, and the next statement on the connection discards what is left.
    q.setForwardOnly(true);
    QVERIFY(q.exec(all));
    QVERIFY(q.next());
    QCOMPARE(sql::scalar(c, "SELECT COUNT(*) FROM tbl_zutaten").toInt(), 5);
    const QList<QSqlRecord> rest = sql::readAll(q, &error);
    // Taken off before the checks, because a failing one leaves the function at once and the
    // handler would stay for later tests.
    sql::setInterleavedReadHandler(nullptr);
    switch (backend) {
    case TestBackend::SQLite:
        QCOMPARE(rest.size(), 4);
        if (watching) {
            QCOMPARE(g_interleaved.size(), 1);
            QVERIFY2(g_interleaved[0].contains(all) &&
                         g_interleaved[0].contains("SELECT COUNT(*) FROM tbl_zutaten"),
                     qPrintable(g_interleaved[0]));
        }
        break;
    case TestBackend::PostgreSQL:
        // The rows are lost, and readAll() must say so through error; a short list without an
        // error would look complete.
        QVERIFY(rest.size() < 4);
        QVERIFY(!error.isEmpty());
        break;
    case TestBackend::OdbcPostgreSQL:
        // The ODBC driver holds the whole result at once.
        QCOMPARE(rest.size(), 4);
        break;
    }
}

void TestSqlDialect::lockConflictsInProgramWords_data() {
    addBackendRows();
}

namespace {
// A second terminal that locks order 2's row, then waits for order 1's.
class CrossLocker : public QThread {
public:
    // Keeps a reference to the semaphore, so the caller must hold it alive until the thread has
    // ended.
    CrossLocker(const DatabaseSettings& s, QSemaphore& locked) : m_settings(s), m_locked(locked) {}
    QString error;

protected:
    void run() override {
        {
            QString e;
            if (!openDatabaseConnection("crosslocker", m_settings, &e)) {
                error = e;
                // Released on failure too; the test would otherwise block in acquire() for good.
                m_locked.release();
                return;
            }
            QSqlDatabase c = QSqlDatabase::database("crosslocker");
            sql::WriteTransaction tx(c);
            sql::exec(c, "UPDATE tbl_tische SET aktive = 1 WHERE BonNr = 2", {}, &error);
            m_locked.release();
            // Blocks here, since the test holds order 1. If the server picks this side as the
            // victim, error carries the text and commit() is not reached.
            if (sql::exec(c, "UPDATE tbl_tische SET aktive = 1 WHERE BonNr = 1", {}, &error)) tx.commit();
            c.close();
        }
        QSqlDatabase::removeDatabase("crosslocker");
    }

private:
    DatabaseSettings m_settings;
    QSemaphore& m_locked;
};
} // namespace

// Two terminals that wait for each other (a server's deadlock), or a file
// another terminal holds longer than the busy timeout: the loser hears it in
// the program's words, never the server's, and knows it may try again.
void TestSqlDialect::lockConflictsInProgramWords() {
    QFETCH(TestBackend, backend);
    KASSE_TEST_DATABASE(db, backend);
    QSqlDatabase c = objConn();
    DatabaseSettings s = DatabaseSettings::fromSettingsFile();
    s.path = appPath(s.path);
    QStringList errors;
    if (sql::backend(c) == sql::Backend::PostgreSQL) {
        for (int n : {1, 2})
            QVERIFY(sql::exec(c, "INSERT INTO tbl_tische (TischNr, BonNr, aktive) VALUES (?, ?, 0)", {n, n}));
        QSemaphore locked;
        CrossLocker other(s, locked);
        sql::WriteTransaction tx(c);
        QString error;
        // Order 1 is locked before the other thread starts, so each side ends up holding the row
        // the other wants.
        QVERIFY(sql::exec(c, "UPDATE tbl_tische SET aktive = 1 WHERE BonNr = 1", {}, &error));
        other.start();
        locked.acquire();
        QThread::msleep(200); // the other one waits for order 1 by now
        // Closes the circle: this side holds 1 and wants 2, the other holds 2 and wants 1. The
        // server ends one of them, and which one is open, so the text is collected from either
        // side.
        if (!sql::exec(c, "UPDATE tbl_tische SET aktive = 1 WHERE BonNr = 2", {}, &error)) errors << error;
        // Frees order 1, so that the other thread can finish if it was the one to survive; wait()
        // would run into its limit otherwise.
        tx.rollback();
        QVERIFY(other.wait(30000));
        if (!other.error.isEmpty()) errors << other.error;
    } else {
        // Another connection holds the file's write lock; this one waits
        // only a moment.
        QSqlDatabase holder = QSqlDatabase::addDatabase("QSQLITE", "holder");
        holder.setDatabaseName(c.databaseName());
        QVERIFY(holder.open());
        {
            sql::WriteTransaction held(holder);
            QVERIFY(held.isActive());
            // A wait of 100 ms keeps the test short; ten seconds are set after the attempt.
            QVERIFY(sql::exec(c, "PRAGMA busy_timeout = 100"));
            sql::WriteTransaction tx(c);
            // The write lock is asked for when the transaction starts, so the conflict shows here
            // and not at the first statement.
            QVERIFY(!tx.isActive());
            errors << tx.error();
            QVERIFY(sql::exec(c, "PRAGMA busy_timeout = 10000"));
        }
        holder.close();
        // holder still refers to the connection and has to let go of it before removeDatabase().
        holder = QSqlDatabase();
        QSqlDatabase::removeDatabase("holder");
    }
    QCOMPARE(errors.size(), 1);
    QVERIFY2(sql::isConflictText(errors[0]), qPrintable(errors[0]));
    for (const char* server : {"deadlock", "40P01", "ERROR", "locked"})
        QVERIFY2(!errors[0].contains(server, Qt::CaseInsensitive), qPrintable(errors[0]));

    // A conflict is tried again, a few times at most; what succeeds ends it.
    int attempts = 0;
    // The second function picks the error text out of the result. Attempt 1 returns the conflict,
    // attempt 2 an empty text, which ends the loop with success.
    QCOMPARE(sql::retryOnConflict([&] { return ++attempts < 2 ? errors[0] : QString(); },
                                  [](const QString& e) { return e; }),
             QString());
    QCOMPARE(attempts, 2);
    attempts = 0;
    // Fails each time: after 3 attempts the error is handed back to the caller.
    QCOMPARE(sql::retryOnConflict([&] { return ++attempts, errors[0]; }, [](const QString& e) { return e; }),
             errors[0]);
    QCOMPARE(attempts, 3);
}

QTEST_GUILESS_MAIN(TestSqlDialect)
#include "tst_sqldialect.moc"
