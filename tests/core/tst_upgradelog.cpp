/*
 * Checks what three pieces of code leave behind: rows in TBL_UPGRADE, files in the logs folder,
 * and lines in a window's text box. Each test takes its cases from the _data function of the same
 * name, and QFETCH finds the values by column name and type. The two database tests run every case
 * once per backend from testBackends(), while the log test works in a temporary program folder.
 * Times are passed in, so exact texts and file names can be compared.
 */
#include "core/database.h"
#include "core/frmcheckdbupdate.h"
#include "core/journal.h"
#include "core/sqldialect.h"
#include "dbfixture.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QtTest>

// The upgrade history of the main database, the program log file and the
// field list window.
class TestUpgradeLog : public QObject {
    Q_OBJECT
private slots:
    void upgradeLogRow_data();
    void upgradeLogRow();
    void programLogRotation_data();
    void programLogRotation();
    void tableFieldList_data();
    void tableFieldList();
};

namespace {
// Rows come back in no set order, which is enough while a test expects at most one. A failed query
// looks like an empty table, because next() then returns false.
QStringList upgradeRows() {
    QStringList out;
    QSqlQuery q(objConn());
    q.exec("SELECT U_DATUM, U_DESCR FROM TBL_UPGRADE");
    while (q.next())
        out << sql::readDate(q.value(0)).toString("dd.MM.yyyy HH:mm:ss") + "|" + q.value(1).toString();
    return out;
}
} // namespace

void TestUpgradeLog::upgradeLogRow_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("rows");
    for (TestBackend b : testBackends()) {
        QTest::newRow(rowName(b, "one row with time and text"))
            << b << "Tabelle tbl_x erweitert" << QStringList{"05.03.2026 09:07:01|Tabelle tbl_x erweitert"};
        QTest::newRow(rowName(b, "an apostrophe is stored as given"))
            << b << "Spalte 'y' neu" << QStringList{"05.03.2026 09:07:01|Spalte 'y' neu"};
        QTest::newRow(rowName(b, "empty text writes nothing")) << b << "" << QStringList{};
    }
}

void TestUpgradeLog::upgradeLogRow() {
    QFETCH(TestBackend, backend);
    QFETCH(QString, text);
    QFETCH(QStringList, rows);
    KASSE_TEST_DATABASE(db, backend);
    // The comparison below covers the whole table, so rows already in it would fail the case.
    QVERIFY(sql::exec(objConn(), "DELETE FROM TBL_UPGRADE"));
    // The result must be true exactly when a row is expected. The single-digit day, month, hour,
    // minute and second show up lost zeros: 05.03.2026 09:07:01.
    QCOMPARE(writeUpgradeLogAt(text, QDateTime(QDate(2026, 3, 5), QTime(9, 7, 1))), !rows.isEmpty());
    QCOMPARE(upgradeRows(), rows);
}

void TestUpgradeLog::programLogRotation_data() {
    QTest::addColumn<int>("size"); // -1: no log file yet
    QTest::addColumn<bool>("rotated");
    QTest::newRow("missing file is made with its folder") << -1 << false;
    QTest::newRow("4,999,999 bytes stay") << 4999999 << false;
    QTest::newRow("5,000,000 bytes are moved aside") << 5000000 << true;
}

void TestUpgradeLog::programLogRotation() {
    QFETCH(int, size);
    QFETCH(bool, rotated);
    TempProgramFolder folder;
    const QString log = folder.file("logs/3.4.13_file.log");
    QCOMPARE(programLogPath(), QString("logs/3.4.13_file.log"));
    // The -1 case must not reach the constructor as a length; its empty content is never written.
    const QByteArray content(size < 0 ? 0 : size, 'x');
    if (size >= 0) folder.writeFile("logs/3.4.13_file.log", content);
    const QDateTime now(QDate(2026, 3, 5), QTime(9, 7, 1));

    QVERIFY(rotateProgramLogAt(now));

    const QByteArray after = folder.readFile("logs/3.4.13_file.log");
    // The kept file's name carries the time only to the minute, so 09:07:01 becomes 09.07.
    const QString kept = folder.file("logs/3.4.13_05.03.2026_09.07.log");
    QCOMPARE(QFile::exists(kept), rotated);
    if (size < 0 || rotated) {
        // A fresh file holds only its header line.
        QVERIFY(QFile::exists(log));
        // One line feed, and that at the end, proves a single line whatever stands before the
        // text.
        QVERIFY2(after.endsWith(";Datei erstellt\r\n") && after.count('\n') == 1, after.left(80).constData());
    } else {
        QCOMPARE(after.size(), content.size());
    }
    if (rotated) {
        QFile copy(kept);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), content);
    }
    // Counting the files also catches a stray one that the name checks would miss.
    QCOMPARE(QDir(folder.file("logs")).entryList(QDir::Files).size(), rotated ? 2 : 1);
}

void TestUpgradeLog::tableFieldList_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("lines");
    for (TestBackend b : testBackends()) {
        QTest::newRow(rowName(b, "two fields numbered from 0"))
            << b << "TBL_UPGRADE" << QStringList{"TBL_UPGRADE - 0", "TBL_UPGRADE - 1"};
        QTest::newRow(rowName(b, "unknown table adds nothing")) << b << "tbl_gibtsnicht" << QStringList{};
        QTest::newRow(rowName(b, "a name that is a statement adds nothing"))
            << b << "TBL_UPGRADE; DELETE FROM TBL_CONFIG" << QStringList{};
    }
}

void TestUpgradeLog::tableFieldList() {
    QFETCH(TestBackend, backend);
    QFETCH(QString, table);
    QFETCH(QStringList, lines);
    KASSE_TEST_DATABASE(db, backend);
    // Counted before the call and again after it, to show that the DELETE inside the table name
    // was not run.
    const QVariant configRows = sql::scalar(objConn(), "SELECT COUNT(*) FROM TBL_CONFIG");
    frmCheckDBUpdate w;
    QCOMPARE(w.windowTitle(), QString(" Belamir Rivesk ::: DB Update"));
    w.txtDBList->setPlainText("vorher");
    QCOMPARE(w.listTableFields(table), int(lines.size()));
    // The earlier text must survive: two fields give "vorher", "TBL_UPGRADE - 0" and "TBL_UPGRADE
    // - 1", and a return value of 2.
    QCOMPARE(w.txtDBList->toPlainText(), (QStringList{"vorher"} + lines).join('\n'));
    QCOMPARE(sql::scalar(objConn(), "SELECT COUNT(*) FROM TBL_CONFIG"), configRows);

    // "Update wiederholen" does nothing; "beenden" closes the window.
    w.show();
    w.cmdUpdate->click();
    QCOMPARE(w.txtDBList->toPlainText(), (QStringList{"vorher"} + lines).join('\n'));
    w.cmdExit->click();
    QVERIFY(!w.isVisible());
}

QTEST_MAIN(TestUpgradeLog)
#include "tst_upgradelog.moc"
