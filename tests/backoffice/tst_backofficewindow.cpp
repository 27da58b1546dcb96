/*
 * Builds real of_mdiMain windows on a fixture database and checks which menus are enabled, which
 * page is open and which navigation hooks run. init() replaces hooks of the shared
 * OfficeNavigation with lambdas that append a name to m_calls, so leaving the window is recorded
 * instead of carried out, and cleanup() puts the saved hooks back. A test opens its database
 * first, logs a member in through logIn() and sets role or settings, and only then creates the
 * window, because the window reads them while it is built. Windows that are expected to delete
 * themselves live on the heap and are watched through a QPointer.
 */
#include "backoffice/backofficeinstall.h"
#include "backoffice/of_frmPersonal.h"
#include "backoffice/of_mdiMain.h"
#include "backoffice/officenavigation.h"
#include "backoffice/officepages.h"
#include "backoffice/staffeditor.h"
#include "core/database.h"
#include "core/lookups_staff.h"
#include "core/msgbox.h"
#include "core/programend.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "core/sqldialect.h"
#include "dbfixture.h"
#include "pgserver.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

// The back-office window on the shipped database: menus by the rights of the
// logged-in member and the terminal role, pages by code, the ways out.
class TestBackOfficeWindow : public QObject {
    Q_OBJECT
private slots:
    // The program as main() wires it.
    void initTestCase() { installBackOffice(); }
    // QtTest runs init() and cleanup() around each test function and also around each data row, so
    // a row never sees the calls or the role of the row before.
    void init();
    void cleanup();
    void menusFollowTheOperator_data();
    void menusFollowTheOperator();
    void onePageAtATime();
    void openOrdersComeFirst();
    void languageEntryReturnsToTheStartPage();
    void waysOut_data();
    void waysOut();
    void closeBoxEndsTheProgram();
    void beendenReachesTheProgramEnd_data();
    void beendenReachesTheProgramEnd();
    void smallWindowGrowsToTheMinimum();
    void unreachableDatabase();
    void unreadRightsAreSaidAndReadAgain();

private:
    // Copy of the shared hooks, held from init() until cleanup() writes it back.
    OfficeNavigation m_saved;
    // Names of the hooks in the order they ran. Tests compare the whole list, so a wrong order or
    // an extra call fails just like a missing one.
    QStringList m_calls;
};

namespace {

// Logs in a new member with the given rights; returns the operator id.
QString logIn(int r4, int r5, int r8) {
    StaffMember m;
    // The three rights form the login: 1, 0, 0 gives "op100". Different rights therefore never
    // share a login within a test.
    m.login = QString("op%1%2%3").arg(r4).arg(r5).arg(r8);
    m.name = m.login;
    // Granted in each case, so the data rows differ only in the three rights passed in.
    m.rights[StaffRight::Office] = 1;
    m.rights[StaffRight::Articles] = r4;
    m.rights[StaffRight::Settings] = r5;
    m.rights[StaffRight::Customers] = r8;
    // The save has to come first, since the operator id below is made from the id it returns.
    const int id = StaffEditor(objConn()).save("", m, "pw" + m.login).id;
    intKassenID = 1;
    // The operator id is "18" followed by the member's id, so id 5 becomes "185".
    strKellnerID = QString("18%1").arg(id);
    return strKellnerID;
}

} // namespace

void TestBackOfficeWindow::init() {
    // Copied before the first hook is replaced. nav below refers to the same shared object, so a
    // later copy would save the recording lambdas instead.
    m_saved = officeNavigation();
    m_calls.clear();
    OfficeNavigation& nav = officeNavigation();
    nav.showPosScreen = [this] { m_calls << "pos"; };
    nav.showSplash = [this] { m_calls << "splash"; };
    nav.closeSplash = [this] { m_calls << "closeSplash"; };
    nav.endProgramWithBackupOffer = [this] { m_calls << "backupOffer"; };
    nav.backupOnly = [this] { m_calls << "backupOnly"; };
    nav.quitProgram = [this] { m_calls << "quit"; };
    nav.showDatabaseSettings = [this] { m_calls << "dbSettings"; };
    nav.sendLeaveMessage = [this] { m_calls << "leave"; };
    // No open tables, so menu entries lead straight to their page. openOrdersComeFirst() overrides
    // this with 1.
    nav.countOpenTables = [] { return 0; };
    // The role is a global and would otherwise carry over from a row that set it to 1 or 2.
    intKassenStatus = 0;
}

void TestBackOfficeWindow::cleanup() {
    // Also runs after a failed test. The recording lambdas capture this object and must not stay
    // behind in the shared hooks.
    officeNavigation() = m_saved;
}

// Each row gives three rights, a role and the complete list of top menus expected to be enabled; a
// menu left out of the list must be disabled.
void TestBackOfficeWindow::menusFollowTheOperator_data() {
    QTest::addColumn<int>("r4");
    QTest::addColumn<int>("r5");
    QTest::addColumn<int>("r8");
    QTest::addColumn<int>("role");
    QTest::addColumn<QStringList>("enabled");
    // Enabled in the first four rows whatever the rights are. The order terminal row does not
    // build on this list, because there "mdiKasse" and "mnuBerichte" are off too.
    const QStringList always = {"mdiKasse", "mnuBerichte", "mnuExit"};
    QTest::newRow("no rights") << 0 << 0 << 0 << 0 << always;
    QTest::newRow("articles") << 1 << 0 << 0 << 1 << always + QStringList{"mnuFile"};
    QTest::newRow("settings, with import/export")
        << 0 << 1 << 0 << 0 << always + QStringList{"mnuSettings", "mnuExtras"};
    QTest::newRow("customers") << 0 << 0 << 1 << 0 << always + QStringList{"mnuKunden"};
    // All three rights are given, yet only two menus stay enabled: role 2 overrides the rights.
    QTest::newRow("order terminal") << 1 << 1 << 1 << 2 << QStringList{"mnuSettings", "mnuExit"};
}

void TestBackOfficeWindow::menusFollowTheOperator() {
    QFETCH(int, r4);
    QFETCH(int, r5);
    QFETCH(int, r8);
    QFETCH(int, role);
    QFETCH(QStringList, enabled);
    KASSE_TEST_DATABASE(db, TestBackend::SQLite);
    logIn(r4, r5, r8);
    intKassenStatus = role;
    // Set to another language on purpose, so that "german" after construction shows that the
    // window set the language itself.
    strLanguage = "english";
    of_mdiMain w;
    QVERIFY(w.loaded());
    QCOMPARE(strLanguage, QString("german"));
    QCOMPARE(w.intMainHidden, 1);
    QCOMPARE(w.windowTitle(), QString(" Belamir Rivesk ::: OFFICE"));
    const QStringList menus = {"mdiKasse",  "mnuFile",     "mnuKunden", "mnuBerichte",
                               "mnuExtras", "mnuSettings", "mnuExit"};
    // Compares in both directions, enabled and disabled, and names the menu that failed.
    for (const QString& menu : menus)
        QVERIFY2(w.menuAction(menu)->isEnabled() == enabled.contains(menu), qPrintable(menu));
    // An order terminal starts without a page: the code is 0 and currentPage() is null. With the
    // other roles the start page opens at once.
    if (role == 2) {
        QCOMPARE(w.intOfficePage, 0);
        QVERIFY(!w.currentPage());
        // Single entries are gated as well, not only the top menus: one entry works on an order
        // terminal while staff and language do not.
        QVERIFY(w.menuAction("mnuStorno")->isEnabled());
        QVERIFY(!w.menuAction("mnuPersonal")->isEnabled());
        QVERIFY(!w.menuAction("mnuSprache")->isEnabled());
    } else {
        QCOMPARE(w.intOfficePage, int(OfficePage::Start));
        QVERIFY(w.currentPage());
    }
    QVERIFY(!w.menuAction("mnuTischEbene")->isVisible());
    QVERIFY(w.menuAction("mnuGerman")->isChecked());
}

void TestBackOfficeWindow::onePageAtATime() {
    KASSE_TEST_DATABASE(db, TestBackend::SQLite);
    logIn(1, 1, 1);
    of_mdiMain w;
    w.show();
    // A QPointer turns null when its widget is destroyed, which is how this test tells a closed
    // page from a hidden one. The checks use QTRY_VERIFY because the old page goes only once the
    // event loop runs.
    QPointer<QWidget> start = w.currentPage();
    w.menuClicked("mnuPersonal");
    QCOMPARE(w.intOfficePage, int(OfficePage::Staff));
    QCOMPARE(w.currentPage()->objectName(), QString("of_frmPersonal"));
    QCOMPARE(w.statusPanel1(), QString("Personalverwaltung"));
    QTRY_VERIFY(!start); // the start page was closed
    // The page fills the window between menu and status bar.
    QCOMPARE(w.currentPage()->size(), w.centralWidget()->size());

    QPointer<QWidget> staff = w.currentPage();
    w.menuClicked("mnuPersonalMonitoring");
    QCOMPARE(w.intOfficePage, int(OfficePage::StaffMonitoring));
    QTRY_VERIFY(!staff);

    // "Artikelverwaltung" opens the article page with its counts in the status bar.
    QPointer<QWidget> monitoring = w.currentPage();
    w.menuClicked("mnuKatalog");
    QCOMPARE(w.intOfficePage, int(OfficePage::Articles));
    QCOMPARE(w.currentPage()->objectName(), QString("of_frmMain"));
    // The window's member and the global of the same name must agree after a page change.
    QCOMPARE(intOfficePage, int(OfficePage::Articles)); // the shared page code
    QTRY_VERIFY(!monitoring);
    // Counted from the database instead of written as a number, so the test does not depend on how
    // many articles are shipped.
    const qint64 articles = sql::scalar(objConn(), "SELECT COUNT(*) FROM tbl_artikel").toLongLong();
    QCOMPARE(w.statusPanel1(), QString(" Insgesamt %1 Artikel").arg(articles));
    // The second panel counts only the articles with CatID 1, the group the page opens with.
    const qint64 firstSlot =
        sql::scalar(objConn(), "SELECT COUNT(*) FROM tbl_artikel WHERE CatID = 1").toLongLong();
    QCOMPARE(w.statusPanel2(), QString(" Anzahl: %1 Artikel").arg(firstSlot));
    QCOMPARE(w.currentPage()->size(), w.centralWidget()->size());

    // The article import is only hidden and comes back with its state.
    w.menuClicked("mnuImport");
    QPointer<QWidget> import = w.currentPage();
    import->setProperty("state", "chosen file");
    w.menuClicked("mnuExport");
    QCOMPARE(w.intOfficePage, int(OfficePage::ExportArticles));
    // The pointer must still be set and the page invisible: the import page was hidden, not
    // destroyed. Testing the pointer first also avoids calling a deleted widget.
    QVERIFY(import && !import->isVisible());
    w.menuClicked("mnuImport");
    // The very same object comes back, not a new page of the same kind.
    QCOMPARE(w.currentPage(), import.data());
    QCOMPARE(import->property("state").toString(), QString("chosen file"));
    QVERIFY(import->isVisible());

    // Disabled and hidden entries do nothing.
    w.menuClicked("mnuKarteDruck");
    // Still the page of the step before, so the click changed nothing.
    QCOMPARE(w.intOfficePage, int(OfficePage::ImportArticles));
}

void TestBackOfficeWindow::openOrdersComeFirst() {
    KASSE_TEST_DATABASE(db, TestBackend::SQLite);
    logIn(1, 1, 1);
    // Declared before the window, because the hook below stores the continuation here through a
    // reference.
    std::function<void()> openPage;
    officeNavigation().countOpenTables = [] { return 1; };
    // Stands in for the dialog: it shows nothing and keeps the function that opens the wanted
    // page, so the test decides when the last order counts as closed.
    officeNavigation().showOpenOrders = [&](QWidget*, std::function<void()> f) { openPage = std::move(f); };
    of_mdiMain w;
    w.menuClicked("mnuProgramm");
    // The wanted page waits as a code in intNextOfficePage while the start page stays open and the
    // window is disabled.
    QCOMPARE(w.intNextOfficePage, 3);
    QCOMPARE(w.intOfficePage, int(OfficePage::Start));
    QVERIFY(!w.isEnabled());
    QVERIFY(openPage);
    openPage(); // the dialog closed the last open order
    QCOMPARE(w.intOfficePage, int(OfficePage::ProgramDisplay));
    // The stub shows no dialog, so the test enables the window itself before it picks the next
    // entry.
    w.setEnabled(true);
    w.menuClicked("mnuSettTisch");
    // One table still counts as open, so this entry is held back in the same way, with code 1
    // waiting.
    QCOMPARE(w.intNextOfficePage, 1);
}

// "Deutsch": the language is stored and set, the window loads again and the
// open page gives way to the start page.
void TestBackOfficeWindow::languageEntryReturnsToTheStartPage() {
    KASSE_TEST_DATABASE(db, TestBackend::SQLite);
    logIn(1, 1, 1);
    setSetting("GLOBAL", "Language", "english");
    of_mdiMain w;
    w.menuClicked("mnuPersonal");
    QPointer<QWidget> staff = w.currentPage();
    // Set again after construction, which may have changed it, so that "german" below can only
    // come from the menu entry.
    strLanguage = "english";
    w.menuClicked("mnuGerman");
    QCOMPARE(strLanguage, QString("german"));
    QCOMPARE(readSetting("GLOBAL", "Language"), QString("german"));
    QVERIFY(w.menuAction("mnuGerman")->isChecked());
    QCOMPARE(w.intOfficePage, int(OfficePage::Start));
    QTRY_VERIFY(!staff);
    // Reloading must apply the member's rights again; a reload that skipped them would leave this
    // menu disabled.
    QVERIFY(w.menuAction("mnuSettings")->isEnabled());
}

// dbSave and dbConn are stored as the settings SERVICE/DBsave and GLOBAL/DBConn; calls lists the
// expected hooks in order.
void TestBackOfficeWindow::waysOut_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("dbSave");
    QTest::addColumn<QString>("dbConn");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("Kasse") << "mdiKasse" << 0 << "1"
                           << "" << QStringList{"splash", "pos"};
    QTest::newRow("beenden with backup offer") << "mnuExit" << 0 << "1"
                                               << "" << QStringList{"backupOffer"};
    QTest::newRow("beenden without backup") << "mnuExit" << 0 << "0"
                                            << "" << QStringList{"quit"};
    // DBsave asks for a backup here as in the row "beenden with backup offer", but the ODBC
    // connection wins and the window quits directly.
    QTest::newRow("beenden on ODBC: no backup offer") << "mnuExit" << 0 << "1"
                                                      << "ODBC" << QStringList{"quit"};
    // Role 1 adds the leave message, and it must go out before the program quits.
    QTest::newRow("beenden on a main till sends the leave message") << "mnuExit" << 1 << "0"
                                                                    << "" << QStringList{"leave", "quit"};
    QTest::newRow("backup copy only") << "mnuDBbackup" << 0 << "0"
                                      << "" << QStringList{"backupOnly"};
}

void TestBackOfficeWindow::waysOut() {
    QFETCH(QString, entry);
    QFETCH(int, role);
    QFETCH(QString, dbSave);
    QFETCH(QString, dbConn);
    QFETCH(QStringList, calls);
    KASSE_TEST_DATABASE(db, TestBackend::SQLite);
    logIn(1, 1, 1);
    intKassenStatus = role;
    // On the heap because the window deletes itself on most of these ways out; an object on the
    // stack would be destroyed twice.
    auto* w = new of_mdiMain;
    QPointer<of_mdiMain> guard(w);
    w->show();
    // Written after the window was built, so the entry has to read both settings when it is
    // clicked.
    setSetting("SERVICE", "DBsave", dbSave);
    setSetting("GLOBAL", "DBConn", dbConn);
    // Enabled by hand, since menuClicked() ignores disabled entries.
    w->menuAction("mnuDBbackup")->setEnabled(true);
    w->menuClicked(entry);
    QCOMPARE(m_calls, calls);
    if (entry == "mnuDBbackup") {
        QCOMPARE(intBackupOnly, 1);
        QVERIFY(w->isVisible());
        // Making a backup copy leaves the window open, so here the test has to delete it.
        delete w;
    } else {
        // Read before QTRY_VERIFY runs the event loop, in which the window is deleted. The value
        // is 0 only for the way to the till.
        QCOMPARE(w->intMainHidden, entry == "mdiKasse" ? 0 : 1);
        QTRY_VERIFY(!guard);
    }
}

void TestBackOfficeWindow::closeBoxEndsTheProgram() {
    KASSE_TEST_DATABASE(db, TestBackend::SQLite);
    logIn(1, 1, 1);
    auto* w = new of_mdiMain;
    w->show();
    w->close();
    // Closing the window directly also closes the splash, and does so before quitting; "beenden"
    // from the menu does not record that call.
    QCOMPARE(m_calls, (QStringList{"closeSplash", "quit"}));
}

void TestBackOfficeWindow::beendenReachesTheProgramEnd_data() {
    QTest::addColumn<QString>("dbSave");
    // Exit codes passed to exitProgram. An empty list means that the program was not ended.
    QTest::addColumn<QList<int>>("exitCodes");
    QTest::addColumn<bool>("backupDialog");
    QTest::newRow("no backup asked: the program ends") << "0" << QList<int>{0} << false;
    QTest::newRow("backup asked: the backup dialog, the program goes on until it is done")
        << "1" << QList<int>{} << true;
}

// "beenden" with the program's own navigation: core's program end, or its
// backup dialog when the settings ask for a backup.
void TestBackOfficeWindow::beendenReachesTheProgramEnd() {
    QFETCH(QString, dbSave);
    QFETCH(QList<int>, exitCodes);
    QFETCH(bool, backupDialog);
    KASSE_TEST_DATABASE(db, TestBackend::SQLite);
    logIn(1, 1, 1);
    // Drops the recording hooks of init() so that installOfficeNavigation() fills in the program's
    // own; cleanup() still restores the saved set.
    officeNavigation() = OfficeNavigation();
    installOfficeNavigation();
    const ProgramEndServices savedEnd = programEndServices();
    QList<int> codes;
    // Collects the exit code instead of ending the process that runs the test.
    programEndServices().exitProgram = [&codes](int code) { codes << code; };
    setSetting("SERVICE", "DBsave", dbSave);
    auto* w = new of_mdiMain;
    QPointer<of_mdiMain> guard(w);
    w->show();
    w->menuClicked("mnuExit");
    // Restored before the first QCOMPARE: a failed comparison returns at once and would leave a
    // lambda behind that refers to the destroyed local list.
    programEndServices() = savedEnd;
    QCOMPARE(codes, exitCodes);
    QWidget* dialog = nullptr;
    // The dialog is a top-level window of its own and is therefore looked up by object name among
    // all of them.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == "frmEndMessage" && top->isVisible()) dialog = top;
    QCOMPARE(dialog != nullptr, backupDialog);
    // Deleting a null pointer does nothing, so the row without a dialog needs no check.
    delete dialog;
    QTRY_VERIFY(!guard);
}

void TestBackOfficeWindow::smallWindowGrowsToTheMinimum() {
    KASSE_TEST_DATABASE(db, TestBackend::SQLite);
    logIn(1, 1, 1);
    of_mdiMain w;
    w.show();
    QCOMPARE(w.size(), QSize(800, 600));
    // Only the height is below the minimum, yet the width is expected to go back as well: 1000 x
    // 533 becomes 800 x 600, not 1000 x 600.
    w.resize(1000, 533);
    QTRY_COMPARE(w.size(), QSize(800, 600));
    w.resize(1024, 768);
    // Gives a delayed correction time to happen; a size above the minimum must stay as it is.
    QTest::qWait(20);
    QCOMPARE(w.size(), QSize(1024, 768));
    QCOMPARE(w.currentPage()->size(), w.centralWidget()->size());
}

void TestBackOfficeWindow::unreachableDatabase() {
    KASSE_TEST_DATABASE(db, TestBackend::SQLite);
    // Closed first, so that the window has to connect again and meets the path set below, which
    // names a file that does not exist.
    closeDatabaseConnections();
    setSetting("GLOBAL", "DBPath", db.folder().file("data/missing.mdb"));
    // Has to exist before the window, because the message box appears while the window is being
    // built.
    MsgBoxAnswerer answers({1});
    auto* w = new of_mdiMain;
    QPointer<of_mdiMain> guard(w);
    QVERIFY(!w->loaded());
    QCOMPARE(answers.calls().size(), 1);
    QVERIFY(answers.calls()[0].prompt.startsWith("Keine Verbindung mit der Datenbank.\n"));
    QCOMPARE(answers.calls()[0].title, QString("Keine Verbindung mit der Datenbank ..."));
    QCOMPARE(m_calls, QStringList{"dbSettings"});
    QTRY_VERIFY(!guard);
    // Checked once the window is gone: its deletion must not end the program, as the user is sent
    // to the database settings.
    QVERIFY(!m_calls.contains("quit"));
}

// Another session holds the staff table while a member with every right
// opens the back office: the rights cannot be read.  The window says so
// (no silent grey "Personal"), keeps the menus that need a right grey
// meanwhile, and enables them by itself once the rights read again.
void TestBackOfficeWindow::unreadRightsAreSaidAndReadAgain() {
    KASSE_SKIP_WITHOUT_PG();
    KASSE_TEST_DATABASE(db, TestBackend::PostgreSQL);
    logIn(1, 1, 1);
    const sql::SessionWaits saved = sql::sessionWaits();
    // Shortens the first wait to 300 and keeps the statement wait, so that a read blocked by the
    // lock gives up soon. The connection is already open, so the new waits must also be applied to
    // it.
    sql::setSessionWaits({300, saved.statementMs});
    QVERIFY(sql::applySessionWaits(objConn()));
    // Runs on each way out, also when a failed check returns early, so that later tests get the
    // usual waits.
    auto restoreWaits = qScopeGuard([saved] {
        sql::setSessionWaits(saved);
        sql::applySessionWaits(objConn());
    });
    {
        // A second connection is needed, since a session is not blocked by its own lock.
        QSqlDatabase holder = QSqlDatabase::cloneDatabase(objConn(), "rightsHolder");
        QVERIFY2(holder.open(), qPrintable(holder.lastError().text()));
        QSqlQuery lock(holder);
        // PostgreSQL holds a table lock until its transaction ends, and LOCK TABLE outside a
        // transaction is an error.
        QVERIFY(holder.transaction());
        // ACCESS EXCLUSIVE is the one mode that conflicts with a plain SELECT; a weaker lock would
        // let the rights be read.
        QVERIFY2(lock.exec("LOCK TABLE tbl_personal IN ACCESS EXCLUSIVE MODE"),
                 qPrintable(lock.lastError().text()));

        MsgBoxAnswerer answers;
        of_mdiMain w;
        QVERIFY(w.loaded());
        QVERIFY(w.rightsUnread());
        QVERIFY2(answers.prompts().join('|').contains(kRightsUnreadable),
                 qPrintable(answers.prompts().join('|')));
        for (const char* menu : {"mnuFile", "mnuSettings", "mnuKunden"})
            QVERIFY2(!w.menuAction(menu)->isEnabled(), menu);
        // Taken after the first message. The count has to stay the same to the end of the test, so
        // neither the repeated tries nor the final success may open another box.
        const qsizetype boxes = answers.calls().size();
        QTest::qWait(2500); // tries while the table is held say nothing more
        QCOMPARE(answers.calls().size(), boxes);
        QVERIFY(w.rightsUnread());

        // Releases the lock. No menu is clicked afterwards, so the window has to notice by itself
        // within ten seconds.
        QVERIFY(holder.rollback());
        QTRY_VERIFY_WITH_TIMEOUT(!w.rightsUnread(), 10000);
        for (const char* menu : {"mnuFile", "mnuSettings", "mnuKunden", "mnuExtras"})
            QVERIFY2(w.menuAction(menu)->isEnabled(), menu);
        QCOMPARE(answers.calls().size(), boxes);
        holder.close();
    }
    // Comes after the block, because Qt requires that no QSqlDatabase or QSqlQuery still uses a
    // connection when it is removed.
    QSqlDatabase::removeDatabase("rightsHolder");
}

QTEST_MAIN(TestBackOfficeWindow)
#include "tst_backofficewindow.moc"
