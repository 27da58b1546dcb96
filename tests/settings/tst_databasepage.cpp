/*
 * Runs the database settings page against a temporary program folder and database, calling its
 * click handlers directly and then checking settings, files, row counts, journal entries and
 * message boxes. Each test fills m_db first, stores the settings it needs and only then builds the
 * page, because the page takes its fields from the stored settings. The exit service is replaced
 * by a recorder, so a save that ends the program only adds its code to m_exits and the test runs
 * on. A message box goes to the answerer created last, so a local one sees the prompts of the
 * steps after it.
 */
#include "backoffice/officepages.h"
#include "core/database.h"
#include "core/language.h"
#include "core/msgbox.h"
#include "core/programend.h"
#include "core/programfolder.h"
#include "core/programstate.h"
#include "core/scrambler.h"
#include "core/settings.h"
#include "core/sqldialect.h"
#include "dbfixture.h"
#include "fakeofficehost.h"
#include "pos/terminallink.h"
#include "pos/terminallinkscreen.h"
#include "settings/databasepage.h"
#include "settings/frmsetting.h"
#include "settings/of_frmSettings.h"
#include "settings/settingsinstall.h"
#include "settings/settingspages.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTreeWidget>
#include <QtTest>

// The database page: the connection type written at once, the saves that
// end the program for a restart, the failed connection test, the backup
// folder and its copies, the two resets on every backend, and compaction.

namespace {

// The file password and the server password share this one key, so the tests can store values the
// page can read and undo the values it wrote.
const int kKey = scrambleKey(ScrambleKey::DatabasePassword);

// A back-office window stand-in with the menu entry the page switches.
struct MenuHost : FakeHost {
    // The window is declared before the action because members are built in this order and the
    // action takes the window as its parent. The window also deletes the action, so the raw
    // pointer needs no delete.
    QWidget window;
    QAction* backupEntry = new QAction(&window);
    // The object name and hostWindow() are the only ties between this entry and the page; without
    // the name the enabled state checked later could not change.
    MenuHost() { backupEntry->setObjectName("mnuDBbackup"); }
    QWidget* hostWindow() override { return &window; }
};

// Asks objConn() on each call instead of holding a handle, so it also counts correctly after
// compaction has reopened the connection. The table name is joined into the SQL as it stands and
// must be a plain identifier. toLongLong() gives 0 for a value that is no number, so a 0 alone
// does not prove that a table exists.
qint64 count(const QString& table) {
    return sql::scalar(objConn(), "SELECT COUNT(*) FROM " + table).toLongLong();
}

// Row counts of the tables a reset must keep.
QStringList keptCounts() {
    // Each entry carries the table name, for example "tbl_artikel=12", so a failed comparison of
    // two lists shows which table lost or gained rows.
    QStringList counts;
    for (const char* t : {"tbl_personal", "TBL_KUNDEN", "tbl_artikel", "TBL_ZAHLUNG", "tbl_kategorien", "tbl_Tax",
                          "TBL_STORNOGROUND", "tbl_tisch_settings"})
        counts << QString("%1=%2").arg(t).arg(count(t));
    return counts;
}

} // namespace

// Qt Test runs initTestCase() once, then init() and cleanup() around each data row, and takes the
// rows of a test from the slot with the same name plus "_data". No row may rely on what an earlier
// one left behind.
class TestDatabasePage : public QObject {
    Q_OBJECT
private slots:
    // The program as main() wires it.
    void initTestCase() { installSettings(); }
    void init();
    void cleanup();
    void loadShowsTheStoredView_data();
    void loadShowsTheStoredView();
    void switchingWritesTheTypeAtOnce_data();
    void switchingWritesTheTypeAtOnce();
    void savesEndTheProgram_data();
    void savesEndTheProgram();
    void connectionTest_data();
    void connectionTest();
    void chosenFileAndDefaultPassword();
    void backupListAndDeletes();
    void backupSettings();
    void firstOperationReset_data();
    void firstOperationReset();
    void categoriesAndArticlesReset_data();
    void categoriesAndArticlesReset();
    void compaction();

private:
    // Filled by the tests and not by init(), because the backend can differ from row to row.
    // cleanup() releases it even when a failed check has left the test early.
    std::unique_ptr<TestDatabase> m_db;
    // Stands by from init() to cleanup() for boxes that no local answerer takes; an unanswered
    // modal box would block the run.
    std::unique_ptr<MsgBoxAnswerer> m_anyBox;
    // Exit codes in the order they were asked for: 0 after a save, 1 after a failed connection
    // test, and empty where the program has to keep running.
    QList<int> m_exits;
};

void TestDatabasePage::init() {
    m_anyBox = std::make_unique<MsgBoxAnswerer>();
    m_exits.clear();
    // The services go back to their defaults before the recorder is put in; the other way round
    // the assignment would wipe it and a save would really end the test program.
    programEndServices() = ProgramEndServices{};
    programEndServices().exitProgram = [this](int code) { m_exits << code; };
    // Several expected prompts and journal texts are German literals, so the language has to be
    // fixed before a page is built.
    strLanguage = "german";
    registerSettingsPages();
}

// The order matters: the terminal link is taken out first, the database goes before the standby
// answerer, and the exit recorder stays in place until last. The recorder captures this object, so
// it must not remain set after the tests.
void TestDatabasePage::cleanup() {
    setTerminalLink(nullptr);
    // deleteLater() waits for an event loop. Sending the events by hand destroys such objects
    // while the test database still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_db.reset();
    m_anyBox.reset();
    programEndServices() = ProgramEndServices{};
}

void TestDatabasePage::loadShowsTheStoredView_data() {
    QTest::addColumn<QString>("dbConn");
    QTest::addColumn<bool>("server");
    // An empty DBConn stands for the embedded file and "ODBC" for the server source; the same two
    // values are expected wherever this setting is checked.
    QTest::newRow("embedded file") << "" << false;
    QTest::newRow("server source") << "ODBC" << true;
}

void TestDatabasePage::loadShowsTheStoredView() {
    QFETCH(QString, dbConn);
    QFETCH(bool, server);
    m_db = std::make_unique<TestDatabase>(TestBackend::SQLite);
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    // Both rows store the values of both connection types, so a view that showed the fields of the
    // wrong type would be noticed.
    setSetting("GLOBAL", "DBConn", dbConn);
    setSetting("GLOBAL", "DBPass", scrambleText("filepass", kKey, kScramble));
    setSetting("GLOBAL", "DBODBCName", "kasse-dsn");
    setSetting("GLOBAL", "DBODBCPass", scrambleText("srvpass", kKey, kScramble));
    setSetting("SERVICE", "DBsave", "1");
    FakeHost host;
    // Built through the page factory rather than directly, so the registration is tested too; the
    // cast below fails if another page type comes back. The host is declared first and therefore
    // outlives the page.
    QScopedPointer<QWidget> w(createOfficePage(OfficePage::Database, host, nullptr));
    auto* page = qobject_cast<of_frmSettings*>(w.data());
    QVERIFY(page);
    // isVisible() is true only once the parents are shown as well, so the frame checks below need
    // this call.
    page->show();
    QCOMPARE(page->serverView(), server);
    QCOMPARE(page->frAllEinstell->isVisible(), !server);
    QCOMPARE(page->frameSicherung2->isVisible(), !server);
    QCOMPARE(page->frameODBC->isVisible(), server);
    QVERIFY(page->frameOther->isVisible());
    QCOMPARE(page->ConnOption[1]->isChecked(), server);
    // Passwords show unscrambled in masked boxes.
    QCOMPARE(page->txtDBPass->echoMode(), QLineEdit::Password);
    QCOMPARE(page->txtODBCPass->echoMode(), QLineEdit::Password);
    if (server) {
        QCOMPARE(page->txtODBCName->text(), QString("kasse-dsn"));
        QCOMPARE(page->txtODBCPass->text(), QString("srvpass"));
    } else {
        // The path box is compared with the setting TestDatabase left there, not with a fixed
        // text, because the folder is new in each run.
        QCOMPARE(page->txtDB->text(), readSetting("GLOBAL", "DBPath"));
        QCOMPARE(page->txtDBPass->text(), QString("filepass"));
        QVERIFY(page->chbDBsave->isChecked());
        QCOMPARE(page->txtSavepath->text(), readSetting("SERVICE", "DBsavepath"));
    }
    // No administrator buttons of another platform's ODBC tools.
    QVERIFY(!page->findChild<QPushButton*>("cmdODBCOpen1"));
    QVERIFY(!page->findChild<QPushButton*>("cmdODBCOpen2"));
    QCOMPARE(host.area, getLangText("0369"));
}

void TestDatabasePage::switchingWritesTheTypeAtOnce_data() {
    QTest::addColumn<int>("answer");
    // 1 presses OK and 2 presses "Abbrechen"; the answer lists of the other tests use the same
    // numbers.
    QTest::newRow("OK") << 1;
    QTest::newRow("Abbrechen") << 2;
}

void TestDatabasePage::switchingWritesTheTypeAtOnce() {
    QFETCH(int, answer);
    m_db = std::make_unique<TestDatabase>(TestBackend::SQLite);
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    setSetting("GLOBAL", "DBConn", "");
    setSetting("GLOBAL", "DBODBCName", "kasse-dsn");
    // This host has a real window with the backup entry, because switching the type also has to
    // switch that entry.
    MenuHost host;
    of_frmSettings page(&host);
    page.show();
    MsgBoxAnswerer answers({answer});
    // Index 0 is the embedded file and 1 the server source. The handler asks first; on 2 it has to
    // put the radio buttons back as well, since the checks below expect option 0 to be selected
    // again.
    page.ConnOption_Click(1);
    QCOMPARE(answers.prompts(), QStringList{"Wollen Sie wirklich die Daten-Einstellungen ändern?"});
    const bool switched = answer == 1;
    QCOMPARE(readSetting("GLOBAL", "DBConn"), QString(switched ? "ODBC" : ""));
    QCOMPARE(page.serverView(), switched);
    QCOMPARE(page.ConnOption[1]->isChecked(), switched);
    QCOMPARE(page.ConnOption[0]->isChecked(), !switched);
    // The backup entry is enabled only for the embedded file, so it follows the opposite of the
    // switch.
    QCOMPARE(host.backupEntry->isEnabled(), !switched);
    if (switched) QCOMPARE(page.txtODBCName->text(), QString("kasse-dsn"));
    // Unlike the two save buttons, switching the type does not end the program.
    QVERIFY(m_exits.isEmpty());
    // And back.
    MsgBoxAnswerer again({1});
    // In the "Abbrechen" row the page is still on the embedded file, so this click must leave it
    // there; the same three checks therefore fit both rows.
    page.ConnOption_Click(0);
    QCOMPARE(readSetting("GLOBAL", "DBConn"), QString());
    QVERIFY(!page.serverView());
    QVERIFY(host.backupEntry->isEnabled());
}

void TestDatabasePage::savesEndTheProgram_data() {
    QTest::addColumn<bool>("server");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("written");
    QTest::newRow("embedded file") << false << "/srv/kasse/db_neu.mdb" << true;
    // Three spaces count as blank, so the check has to look at the trimmed text and not just at
    // its length.
    QTest::newRow("blank path writes no setting") << false << "   " << false;
    QTest::newRow("server source") << true << "kasse-dsn" << true;
    QTest::newRow("blank name writes no setting") << true << "" << false;
}

void TestDatabasePage::savesEndTheProgram() {
    QFETCH(bool, server);
    QFETCH(QString, typed);
    QFETCH(bool, written);
    m_db = std::make_unique<TestDatabase>(TestBackend::SQLite);
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    setSetting("GLOBAL", "DBConn", server ? "ODBC" : "");
    // Taken after DBConn is stored, because that call changes config.ini too; the blank rows
    // compare the whole file byte for byte.
    const QByteArray before = m_db->folder().readFile("data/config.ini");
    FakeHost host;
    auto* page = new of_frmSettings(&host);
    page->show();
    // The page lives on the heap under a QPointer because a save may close and delete it. The
    // pointer turns null then, so the check below accepts a deleted page as well as a hidden one.
    QPointer<QWidget> guard(page);
    MsgBoxAnswerer answers;
    if (server) {
        page->txtODBCName->setText(typed);
        page->txtODBCPass->setText("geheim");
        page->cmdSicherungODBCSave_Click();
    } else {
        page->txtDB->setText(typed);
        page->txtDBPass->setText("geheim");
        page->cmdSicherungSave_Click();
    }
    // Prompt and exit come in the blank rows too: a blank entry only skips the writing, not the
    // restart.
    QCOMPARE(answers.prompts(), QStringList{"Starten Sie bitte das Programm neu."});
    QCOMPARE(m_exits, QList<int>{0});
    QVERIFY(!guard || !guard->isVisible());
    const QString journal = journalActions().last();
    if (server) {
        QCOMPARE(journal, QString("Datenbank-Einstellungen: ODBC-Daten gespeichert."));
    } else {
        // The journal gets the path exactly as typed, so for the blank path the text ends with the
        // separating space and the three typed ones.
        QCOMPARE(journal, getLangText("0368") + " " + typed);
    }
    const QByteArray after = m_db->folder().readFile("data/config.ini");
    if (!written) {
        QCOMPARE(after, before);
        return;
    }
    // The password is stored scrambled, never as typed.
    QVERIFY(!after.contains("geheim"));
    // Saving keeps the connection type as it was; only the name or path and the password of that
    // type are replaced.
    QCOMPARE(readSetting("GLOBAL", "DBConn"), QString(server ? "ODBC" : ""));
    const QString stored = readSetting("GLOBAL", server ? "DBODBCPass" : "DBPass");
    // Scrambling is undone with the same key, so this proves that the stored value can be turned
    // back into what was typed and is not merely different from it.
    QCOMPARE(scrambleText(stored, kKey, kUnscramble), QString("geheim"));
    QCOMPARE(readSetting("GLOBAL", server ? "DBODBCName" : "DBPath"), typed);
}

void TestDatabasePage::connectionTest_data() {
    QTest::addColumn<bool>("server");
    QTest::addColumn<bool>("reachable");
    QTest::newRow("embedded file found") << false << true;
    QTest::newRow("embedded file missing") << false << false;
    QTest::newRow("unknown data source") << true << false;
}

void TestDatabasePage::connectionTest() {
    QFETCH(bool, server);
    QFETCH(bool, reachable);
    m_db = std::make_unique<TestDatabase>(TestBackend::SQLite);
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    // Compared again at the end: testing a connection must leave config.ini untouched, even with
    // changed text in the boxes.
    const QByteArray before = m_db->folder().readFile("data/config.ini");
    FakeHost host;
    of_frmSettings page(&host);
    MsgBoxAnswerer answers;
    if (server) {
        page.txtODBCName->setText("keine-solche-quelle");
        page.txtVerbindTestODBC_Click();
    } else {
        // The reachable row leaves the box as the page loaded it, which is the open test database;
        // the other row names a file that was never created.
        if (!reachable) page.txtDB->setText(m_db->folder().file("data/fehlt.mdb"));
        page.txtVerbindTest_Click();
    }
    QCOMPARE(answers.calls().size(), 1);
    if (reachable) {
        QCOMPARE(answers.prompts().first(), getLangText("0374"));
        QVERIFY(m_exits.isEmpty());
    } else {
        // Only the end of the prompt is compared, because the part before the line break is not a
        // fixed text here.
        QVERIFY(answers.prompts().first().endsWith("\n" + getLangText("0375")));
        // A failed test also ends the program, but with code 1, which sets it apart from the 0 of
        // a save.
        QCOMPARE(m_exits, QList<int>{1});
    }
    // A test writes nothing and keeps the shared connection.
    QCOMPARE(m_db->folder().readFile("data/config.ini"), before);
    QVERIFY(objConn().isOpen());
    // SQLite creates a missing file when it opens one for writing, so a careless test of the path
    // would leave an empty database behind and succeed the next time.
    QVERIFY(!QFile::exists(m_db->folder().file("data/fehlt.mdb")));
}

void TestDatabasePage::chosenFileAndDefaultPassword() {
    m_db = std::make_unique<TestDatabase>(TestBackend::SQLite);
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    const QByteArray before = m_db->folder().readFile("data/config.ini");
    FakeHost host;
    of_frmSettings page(&host);
    // The box content is kept for comparison because the next call has to leave it alone.
    const QString stored = page.txtDB->text();
    MsgBoxAnswerer silent;
    // A file that cannot be read changes nothing and says nothing.
    page.takeChosenFile(m_db->folder().file("data/fehlt.mdb"));
    QCOMPARE(page.txtDB->text(), stored);
    m_db->folder().writeFile("kopie/db.mdb", "x");
    // The detour through ".." must be gone afterwards: "kopie/../kopie/db.mdb" becomes the
    // absolute path ending in "kopie/db.mdb". The content "x" is enough, so being readable is what
    // counts here, not being a database.
    page.takeChosenFile(m_db->folder().file("kopie/../kopie/db.mdb"));
    QCOMPARE(page.txtDB->text(), QFileInfo(m_db->folder().file("kopie/db.mdb")).absoluteFilePath());
    QVERIFY(silent.calls().isEmpty());
    // The default password goes into the box on OK only; nothing is saved.
    page.txtDBPass->setText("eigenes");
    MsgBoxAnswerer cancel({2});
    page.lblBackStandard_Click();
    QCOMPARE(page.txtDBPass->text(), QString("eigenes"));
    MsgBoxAnswerer ok({1});
    page.lblBackStandard_Click();
    // The default password shows up only in the box and the journal; the comparison of config.ini
    // below proves that it still has to be saved separately.
    QCOMPARE(page.txtDBPass->text(), defaultDatabasePassword());
    QCOMPARE(journalActions().last(), QString("Datenbankpasswort wiederherstellen"));
    QCOMPARE(m_db->folder().readFile("data/config.ini"), before);
}

void TestDatabasePage::backupListAndDeletes() {
    m_db = std::make_unique<TestDatabase>(TestBackend::SQLite);
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    const QString folder = m_db->folder().file("sicherung");
    // Set before the page is built, because the page fills its list from this folder.
    setSetting("SERVICE", "DBsavepath", folder);
    TempProgramFolder& f = m_db->folder();
    // The list shows sizes in units of 1000 bytes with the rest cut off: 1499 gives 1, 2500 gives
    // 2 and 1500000 gives 1500. Units of 1024 would turn the last into 1464.
    f.writeFile("sicherung/db_source_01.12.2026.mdb", QByteArray(1499, 'x'));
    f.writeFile("sicherung/db_source_02.12.2026.mdb", QByteArray(2500, 'x'));
    f.writeFile("sicherung/db_source_03.12.2026.mdb", QByteArray(1500000, 'x'));
    // These entries must stay out of the list and survive deletion: another extension, ".mdb" not
    // at the end, a folder named like a copy, a file inside that folder, and a file above the
    // backup folder.
    f.writeFile("sicherung/notiz.txt", "bleibt");
    f.writeFile("sicherung/alt.mdb.bak", "bleibt");
    QDir().mkpath(folder + "/unter.mdb");
    f.writeFile("sicherung/unter.mdb/innen.mdb", "bleibt");
    f.writeFile("geheim.mdb", "bleibt");

    FakeHost host;
    of_frmSettings page(&host);
    page.show();
    // The rows are sorted in a copy as "name:size", so the comparison does not depend on the order
    // in which the page lists them.
    auto listed = [&page] {
        QStringList rows;
        for (int i = 0; i < page.LvDBList->topLevelItemCount(); ++i)
            rows << page.LvDBList->topLevelItem(i)->text(0) + ":" + page.LvDBList->topLevelItem(i)->text(1);
        rows.sort();
        return rows;
    };
    QCOMPARE(listed(), (QStringList{"db_source_01.12.2026.mdb:1", "db_source_02.12.2026.mdb:2",
                                    "db_source_03.12.2026.mdb:1500"}));
    QCOMPARE(page.LvDBList->headerItem()->text(1), getLangText("0371"));
    // Deleting one copy needs a selection first, while emptying the folder is possible at once.
    QVERIFY(!page.cmdDBDelete->isEnabled());
    QVERIFY(page.cmdDBAllDelete->isEnabled());

    // One copy: "Abbrechen" keeps it, OK deletes it.
    const int row = [&page] {
        // The row is looked up by name because listed() sorts only its own copy, so a position
        // there says nothing about the position on the page.
        for (int i = 0; i < page.LvDBList->topLevelItemCount(); ++i)
            if (page.LvDBList->topLevelItem(i)->text(0) == "db_source_02.12.2026.mdb") return i;
        return -1;
    }();
    page.LvDBList_ItemClick(row);
    QVERIFY(page.cmdDBDelete->isEnabled());
    QCOMPARE(page.txtHiddenDBName->text(), QString("db_source_02.12.2026.mdb"));
    MsgBoxAnswerer cancel({2});
    page.cmdDBDelete_Click();
    QCOMPARE(cancel.calls().first().prompt, getLangText("0363"));
    QCOMPARE(listed().size(), 3);
    // A cancelled deletion drops the selection too, so the row has to be clicked again before the
    // next attempt.
    QVERIFY(!page.cmdDBDelete->isEnabled());
    page.LvDBList_ItemClick(row);
    MsgBoxAnswerer ok({1});
    page.cmdDBDelete_Click();
    QCOMPARE(listed().size(), 2);
    QVERIFY(!QFile::exists(folder + "/db_source_02.12.2026.mdb"));

    // Only a plain backup name of the folder is ever deleted.
    for (const QString& name : QStringList{"../geheim.mdb", "notiz.txt", "unter.mdb/innen.mdb", ""})
        QVERIFY2(!deleteBackupFile(folder, name), qPrintable(name));
    // The first name tried above climbs out of the folder with ".."; the file it points to must
    // still be there.
    QVERIFY(QFile::exists(m_db->folder().file("geheim.mdb")));

    // Emptying removes the copies only; the folder still holds files.
    MsgBoxAnswerer empty({1});
    page.cmdDBAllDelete_Click();
    QCOMPARE(empty.calls().first().prompt, getLangText("0361"));
    QCOMPARE(empty.calls().first().title.trimmed(), getLangText("0361").trimmed());
    QVERIFY(listed().isEmpty());
    QVERIFY(QFile::exists(folder + "/notiz.txt"));
    QVERIFY(QFile::exists(folder + "/alt.mdb.bak"));
    QVERIFY(QFile::exists(folder + "/unter.mdb/innen.mdb"));
    // The button stays enabled although the list is empty, since the folder itself is not.
    QVERIFY(page.cmdDBAllDelete->isEnabled());
    // With no copies left a further call has nothing to do and returns an empty result.
    QVERIFY(emptyBackupFolder(folder).isEmpty());
}

void TestDatabasePage::backupSettings() {
    m_db = std::make_unique<TestDatabase>(TestBackend::SQLite);
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    FakeHost host;
    of_frmSettings page(&host);
    const QString folder = m_db->folder().file("neu");
    // A copy lies in the new folder before the save, so the one list entry checked below shows
    // that saving also reloads the list from that folder.
    m_db->folder().writeFile("neu/db_source_05.12.2026.mdb", "x");
    page.chbDBsave->setChecked(true);
    page.txtSavepath->setText(folder);
    MsgBoxAnswerer answers;
    page.cmdSicherungSave2_Click();
    QCOMPARE(readSetting("SERVICE", "DBsave"), QString("1"));
    QCOMPARE(readSetting("SERVICE", "DBsavepath"), folder);
    QCOMPARE(answers.prompts(), QStringList{getLangText("0353")});
    QCOMPARE(journalActions().last(), getLangText("0373"));
    QCOMPARE(page.LvDBList->topLevelItemCount(), 1);
    page.chbDBsave->setChecked(false);
    page.cmdSicherungSave2_Click();
    // An unchecked box is stored as "0" and not left at the old value or removed.
    QCOMPARE(readSetting("SERVICE", "DBsave"), QString("0"));
    // Neither of the two saves asks for a restart, unlike a save of the connection itself.
    QVERIFY(m_exits.isEmpty());
}

void TestDatabasePage::firstOperationReset_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<bool>("failing");
    for (TestBackend b : testBackends()) {
        // newRow() copies the name, so the temporary byte array only has to live until the end of
        // this statement.
        QTest::newRow(rowName(b, "reset").constData()) << b << false;
        QTest::newRow(rowName(b, "a failing statement changes nothing").constData()) << b << true;
    }
}

void TestDatabasePage::firstOperationReset() {
    QFETCH(TestBackend, backend);
    QFETCH(bool, failing);
    m_db = std::make_unique<TestDatabase>(backend);
    // A backend that is not available here is skipped; this has to come before the ok() check,
    // which would report it as a failure.
    if (m_db->skipped()) QSKIP(qPrintable(m_db->skipReason()));
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    const QSqlDatabase db = objConn();
    // Each table the reset has to empty gets at least one row, otherwise a count of 0 afterwards
    // would prove nothing.
    for (const QString& t : firstOperationTables())
        QVERIFY2(sql::exec(db, "INSERT INTO " + t + " DEFAULT VALUES"), qPrintable(t));
    QVERIFY(sql::exec(db, "INSERT INTO TBL_KUNDEN (KName) VALUES ('Gast')"));
    // A visible number in each row lets the later check tell a blanked BonNr from one that was
    // empty all along.
    QVERIFY(sql::exec(db, "UPDATE tbl_BonNr SET BonNr = '123'"));
    setSetting("GLOBAL", "StartBonNummer", "00042");
    if (failing) {
        // The last statement of the reset fails: the ones before it are undone.
        QVERIFY(sql::exec(db, "DROP TABLE tbl_BonNr"));
        // The table comes back without a BonNr column, so it still exists but the statement that
        // blanks BonNr fails on the unknown column.
        QVERIFY(sql::exec(db, "CREATE TABLE tbl_BonNr (Nummer TEXT)"));
        QVERIFY(sql::exec(db, "INSERT INTO tbl_BonNr (Nummer) VALUES ('123')"));
    }
    const QStringList kept = keptCounts();
    // The counts are taken after the setup and before the click, so in the failing row they must
    // be matched exactly again.
    QList<qint64> resetBefore;
    for (const QString& t : firstOperationTables())
        resetBefore << count(t);
    const int journalBefore = journalActions().size();

    FakeHost host;
    of_frmSettings page(&host);
    MsgBoxAnswerer answers({1});
    // The reset runs in one transaction: in the failing row each table is expected at its old
    // count, which takes a rollback of deletions already made.
    page.cmdDBErstbetrieb_Click();
    QCOMPARE(answers.calls().first().prompt, getLangText("0364"));
    QCOMPARE(answers.calls().first().title.trimmed(), getLangText("0365").trimmed());
    QCOMPARE(keptCounts(), kept);
    for (int i = 0; i < firstOperationTables().size(); ++i)
        QCOMPARE(count(firstOperationTables()[i]), failing ? resetBefore[i] : 0);
    if (failing) {
        // The second box is the error message after the confirmation. Start number and journal are
        // unchanged, so they may be touched only after the database part has succeeded.
        QCOMPARE(answers.calls().size(), 2);
        QVERIFY(answers.prompts().last().startsWith("Die Datenbank wurde nicht verändert."));
        QCOMPARE(readSetting("GLOBAL", "StartBonNummer"), QString("00042"));
        QCOMPARE(journalActions().size(), journalBefore);
        return;
    }
    // The rows of tbl_BonNr stay and only lose their number, so the blank ones have to equal the
    // total. The next line rules out that both sides are 0.
    QCOMPARE(sql::scalar(db, "SELECT COUNT(*) FROM tbl_BonNr WHERE BonNr = ''").toInt(), int(count("tbl_BonNr")));
    QVERIFY(count("tbl_BonNr") > 0);
    QCOMPARE(readSetting("GLOBAL", "StartBonNummer"), QString("00000"));
    QCOMPARE(journalActions().last(), getLangText("0366"));

    // "Abbrechen" does nothing.
    QVERIFY(sql::exec(db, "INSERT INTO tbl_temp DEFAULT VALUES"));
    MsgBoxAnswerer cancel({2});
    page.cmdDBErstbetrieb_Click();
    // The row inserted just above is still there, so cancelling has stopped the reset before its
    // first deletion.
    QCOMPARE(count("tbl_temp"), 1);
}

void TestDatabasePage::categoriesAndArticlesReset_data() {
    QTest::addColumn<TestBackend>("backend");
    for (TestBackend b : testBackends())
        QTest::newRow(rowName(b, "reset").constData()) << b;
}

void TestDatabasePage::categoriesAndArticlesReset() {
    QFETCH(TestBackend, backend);
    m_db = std::make_unique<TestDatabase>(backend);
    if (m_db->skipped()) QSKIP(qPrintable(m_db->skipReason()));
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    const QSqlDatabase db = objConn();
    // The trailing underscore is needed because Qt defines "slots" as a macro.
    const qint64 slots_ = count("tbl_kategorien");
    const qint64 staff = count("tbl_personal");
    // Without articles at the start the expected 0 below would hold even if nothing were deleted.
    QVERIFY(count("tbl_artikel") > 0);
    FakeHost host;
    of_frmSettings page(&host);
    MsgBoxAnswerer answers({1});
    page.cmdDBDelete2_Click();
    QCOMPARE(answers.calls().first().prompt, getLangText("0367"));
    QCOMPARE(count("tbl_artikel"), 0);
    // Categories are fixed places: their rows remain and only the content is cleared, the name to
    // NULL and the colour to an empty text. The following query has to find as many such rows as
    // there were before.
    QCOMPARE(count("tbl_kategorien"), slots_);
    QCOMPARE(sql::scalar(db, "SELECT COUNT(*) FROM tbl_kategorien WHERE Catname IS NULL AND Catcolor = ''").toLongLong(),
             slots_);
    QCOMPARE(count("tbl_personal"), staff);
    QCOMPARE(journalActions().last(), QString("Einstellungen - Warengruppe und Artikel löschen"));
}

void TestDatabasePage::compaction() {
    m_db = std::make_unique<TestDatabase>(TestBackend::SQLite);
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    setCompanionEndPauseMs(0);
    // Rows and gaps.
    QSqlDatabase db = objConn();
    // Two hundred rows of 500 characters are written and those with an even MID deleted again, so
    // the file holds free space between rows that must survive.
    for (int i = 0; i < 200; ++i)
        QVERIFY(sql::exec(db, "INSERT INTO TBL_MONITORING (M_DESCR) VALUES (?)", {QString(500, 'x')}));
    QVERIFY(sql::exec(db, "DELETE FROM TBL_MONITORING WHERE MID % 2 = 0"));
    // The table names are read once and used again after compaction, so a table lost on the way
    // would show up as a changed count.
    QStringList tables = db.tables();
    tables.sort();
    QStringList before;
    for (const QString& t : tables)
        before << t + "=" + QString::number(count(t));
    const QString path = readSetting("GLOBAL", "DBPath");
    // The setting may hold a path relative to the program folder; the file checks need the
    // resolved one, while the page and its message use the path as stored.
    const QString file = QFileInfo(appPath(path)).absoluteFilePath();

    // A companion program this POS started is ended first.
    TerminalLink::Config c;
    c.kassenId = 1;
    c.kassenStatus = 1;
    // A process that sleeps for 60 seconds would still be running after the click, so only an
    // active stop can make companionRunning() false in time.
    c.companionPath = "/bin/sleep";
    c.companionArguments = {"60"};
    auto* link = new TerminalLink(c);
    setTerminalLink(link);
    QVERIFY(link->startCompanion());
    // The process starts in the background, so the state is polled; without this wait the later
    // check could pass simply because it had never run.
    QTRY_VERIFY(link->companionRunning());

    FakeHost host;
    of_frmSettings page(&host);
    QCOMPARE(page.txtDB->text(), path);
    MsgBoxAnswerer answers;
    page.cmdComprim_Click();
    QVERIFY(!link->companionRunning());
    // The companion is ended and the file replaced without a question: the success message is the
    // only box.
    QCOMPARE(answers.prompts(), QStringList{path + "\n\nwurde erfolgreich komprimiert."});
    QVERIFY(QFile::exists(file));
    // These patterns cover the working copy and the set-aside original; neither may remain beside
    // the database once the files have been exchanged.
    const QStringList left = QDir(QFileInfo(file).path()).entryList({"~tmp_*", "old_*"});
    QVERIFY2(left.isEmpty(), qPrintable(left.join(", ")));
    // The shared connection is open again and every row is there.
    db = objConn();
    // The handle was fetched anew above instead of being reused, because the connection is closed
    // while the file is compacted.
    QVERIFY(db.isOpen());
    QStringList after;
    for (const QString& t : tables)
        after << t + "=" + QString::number(count(t));
    QCOMPARE(after, before);

    // A file that cannot be compacted: no message, connection open again.
    page.txtDB->setText(m_db->folder().file("data/fehlt.mdb"));
    MsgBoxAnswerer none;
    page.cmdComprim_Click();
    QVERIFY(none.calls().isEmpty());
    QVERIFY(objConn().isOpen());
    QVERIFY(!QFile::exists(m_db->folder().file("data/fehlt.mdb")));
    // The failing path also has to undo what was set for the duration of the work: the page must
    // accept input and the wait cursor must be gone.
    QVERIFY(page.isEnabled());
    QVERIFY(!QApplication::overrideCursor());
}

// QTEST_MAIN supplies main() with an application object. The moc output is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestDatabasePage)
#include "tst_databasepage.moc"
