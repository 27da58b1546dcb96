/*
 * Tests which back-office menu entries are usable for given rights, role and settings, whether
 * menu entries and page table agree, and when the window is set back to its minimum size. The menu
 * and size tests are table-driven: Qt Test calls the _data method first, then runs the test once
 * per row. installBackOffice() runs before them all, because the page tests read the table it
 * fills. That table outlives a single test, so a test that installs a factory has to remove it
 * again.
 */
#include "backoffice/backofficeinstall.h"
#include "backoffice/officehost.h"
#include "backoffice/officemenu.h"
#include "backoffice/officepages.h"
#include "backoffice/officewindowrules.h"
#include "fakeofficehost.h"

#include <QLabel>
#include <QtTest>

class TestOfficeMenu : public QObject {
    Q_OBJECT
private slots:
    // The program as main() wires it.
    void initTestCase() { installBackOffice(); }
    void menusByRightsAndRole_data();
    void menusByRightsAndRole();
    void everyPageEntryHasAPage();
    void pageTableFactoriesAndPlaceholders();
    void windowSizeAfterResize_data();
    void windowSizeAfterResize();
};

// The controls a test row lists as usable are usable; every other control of
// this list is not.
static const QStringList kChecked = {"mdiKasse",      "mnuKatalog",      "mnuZutaten",   "mnuKundenliste",
                                     "mnuStart",      "mnuKJ",           "mnuGDPdU",     "mnuImport",
                                     "mnuExport",     "mnuProgramm",     "mnuPersonal",  "mnuStorno",
                                     "mnuSettTisch",  "mnuDBbackup",     "mnuGerman",    "mnuExit",
                                     "mnuTischEbene", "mnuEbenebericht", "mnuKarteDruck"};

void TestOfficeMenu::menusByRightsAndRole_data() {
    QTest::addColumn<int>("r4");
    QTest::addColumn<int>("r5");
    QTest::addColumn<int>("r8");
    QTest::addColumn<int>("role");
    QTest::addColumn<int>("tischFunktion");
    QTest::addColumn<QString>("dbConn");
    QTest::addColumn<QStringList>("usable");

    // These entries need no right. Only role 2 takes the reports away, as the order terminal rows
    // show.
    const QStringList reports = {"mdiKasse", "mnuStart", "mnuKJ", "mnuGDPdU", "mnuExit"};
    // The full set for the settings right holds only with tischFunktion 0 and a connection other
    // than "ODBC". Floor-level mode drops mnuSettTisch and ODBC drops mnuDBbackup, so those rows
    // spell out their lists.
    const QStringList settings = {"mnuProgramm", "mnuPersonal", "mnuStorno", "mnuSettTisch",
                                  "mnuDBbackup", "mnuGerman",   "mnuImport", "mnuExport"};
    QTest::newRow("no rights: reports, Kasse and beenden only") << 0 << 0 << 0 << 0 << 0 << "" << reports;
    QTest::newRow("article right") << 1 << 0 << 0 << 0 << 0 << ""
                                   << reports + QStringList{"mnuKatalog", "mnuZutaten"};
    QTest::newRow("customer right") << 0 << 0 << 1 << 1 << 0 << "" << reports + QStringList{"mnuKundenliste"};
    QTest::newRow("settings right opens settings and import/export")
        << 0 << 1 << 0 << 0 << 0 << "" << reports + settings;
    // Only the value 1 grants a right, so a plain test for non-zero would fail this row.
    QTest::newRow("right value 2 is not granted") << 2 << 2 << 2 << 0 << 0 << "" << reports;
    QTest::newRow("all rights") << 1 << 1 << 1 << 0 << 0 << ""
                                << reports + settings +
                                       QStringList{"mnuKatalog", "mnuZutaten", "mnuKundenliste"};
    // Floor levels: table names off, the floor entries stay hidden although enabled.
    QTest::newRow("floor-level mode")
        << 1 << 1 << 1 << 0 << 1 << ""
        << reports + QStringList{"mnuProgramm", "mnuPersonal", "mnuStorno",  "mnuDBbackup", "mnuGerman",
                                 "mnuImport",   "mnuExport",   "mnuKatalog", "mnuZutaten",  "mnuKundenliste"};
    QTest::newRow("ODBC: no backup copy")
        << 0 << 1 << 0 << 0 << 0 << "ODBC"
        << reports + QStringList{"mnuProgramm", "mnuPersonal", "mnuStorno", "mnuSettTisch",
                                 "mnuGerman",   "mnuImport",   "mnuExport"};
    QTest::newRow("odbc in lower case is no ODBC") << 0 << 1 << 0 << 0 << 0 << "odbc" << reports + settings;
    QTest::newRow("order terminal: Stornogruende and beenden")
        << 1 << 1 << 1 << 2 << 0 << "" << QStringList{"mnuStorno", "mnuExit"};
    QTest::newRow("order terminal without settings right")
        << 1 << 0 << 1 << 2 << 0 << "" << QStringList{"mnuExit"};
}

void TestOfficeMenu::menusByRightsAndRole() {
    QFETCH(int, r4);
    QFETCH(int, r5);
    QFETCH(int, r8);
    QFETCH(int, role);
    QFETCH(int, tischFunktion);
    QFETCH(QString, dbConn);
    QFETCH(QStringList, usable);
    OfficeMenuContext c;
    c.rightArticles = r4;
    c.rightSettings = r5;
    c.rightCustomers = r8;
    c.kassenStatus = role;
    c.tischFunktion = tischFunktion;
    c.dbConn = dbConn;
    // Equality checks both directions, usable and not usable. A name that a row lists but kChecked
    // lacks is never tested, so a new control belongs in both.
    for (const QString& control : kChecked)
        QVERIFY2(officeMenuUsable(control, c) == usable.contains(control), qPrintable(control));
    // The loop has already found these two not usable. Being enabled here as well shows that it is
    // their visibility that blocks them.
    if (tischFunktion != 0 && role != 2) {
        QVERIFY(officeMenuEnabled("mnuTischEbene", c));
        QVERIFY(officeMenuEnabled("mnuEbenebericht", c));
    }
}

void TestOfficeMenu::everyPageEntryHasAPage() {
    int entries = 0;
    for (const OfficeMenuItem& item : officeMenuItems()) {
        // Page code 0 marks an entry that opens no page.
        if (item.pageCode == 0) continue;
        ++entries;
        QVERIFY2(isOfficePage(item.pageCode), qPrintable(item.control));
        // The entry's caption names its page.
        QCOMPARE(QString(item.caption).remove('&').trimmed(), officePageInfo(item.pageCode).title);
    }
    // Without the fixed count the loop would also pass if entries lost their page code. Adding or
    // removing a page entry means changing this number.
    QCOMPARE(entries, 35);
    QVERIFY(!isOfficePage(16));
    QVERIFY(!isOfficePage(43));
    QVERIFY(officePageInfo(OfficePage::ImportArticles).keptHidden);
}

void TestOfficeMenu::pageTableFactoriesAndPlaceholders() {
    FakeHost host;
    // Declared after host, so it is destroyed first, and its child pages go while the host still
    // exists.
    QWidget parent;
    // An unbuilt page shows a placeholder that names it.
    QWidget* page = createOfficePage(OfficePage::CompanyData, host, &parent);
    QVERIFY(page);
    QCOMPARE(page->objectName(), QString(kOfficePlaceholderName));
    QVERIFY(page->findChild<QLabel*>()->text().contains("of_frmSettFirmendaten"));
    QCOMPARE(host.area, QString("Firmendaten"));
    // An unknown code gives null, not a placeholder.
    QVERIFY(!createOfficePage(16, host, &parent));

    // Installing a factory is all a later page needs.
    setOfficePageFactory(OfficePage::CompanyData, [](OfficeHost& h, QWidget* p) {
        h.setStatusPanels("Einstellungen", "Firmendaten");
        auto* w = new QWidget(p);
        w->setObjectName("of_frmSettFirmendaten");
        return w;
    });
    page = createOfficePage(OfficePage::CompanyData, host, &parent);
    QCOMPARE(page->objectName(), QString("of_frmSettFirmendaten"));
    QCOMPARE(host.title, QString("Firmendaten"));
    // An empty function unregisters the factory, which puts the table back as it was before this
    // test.
    setOfficePageFactory(OfficePage::CompanyData, {});
    QVERIFY(!hasOfficePageFactory(OfficePage::CompanyData));
    QVERIFY(hasOfficePageFactory(OfficePage::Staff));
}

void TestOfficeMenu::windowSizeAfterResize_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("minimized");
    QTest::addColumn<QSize>("expected"); // empty: stays
    // The width of 1000 is large enough, but the height of 533 is below 600. One short side resets
    // both, so the result is 800x600 and not 1000x600.
    QTest::newRow("15000x8000 twips") << QSize(1000, 533) << false << QSize(800, 600);
    QTest::newRow("narrow") << QSize(700, 700) << false << QSize(800, 600);
    QTest::newRow("exactly the minimum") << QSize(800, 600) << false << QSize();
    QTest::newRow("larger") << QSize(1024, 768) << false << QSize();
    QTest::newRow("minimised keeps its size") << QSize(160, 30) << true << QSize();
}

void TestOfficeMenu::windowSizeAfterResize() {
    QFETCH(QSize, size);
    QFETCH(bool, minimized);
    QFETCH(QSize, expected);
    const std::optional<QSize> result = officeWindowSizeAfterResize(size, minimized);
    // No result becomes the default QSize, the same value the "stays" rows expect.
    QCOMPARE(result.value_or(QSize()), expected);
}

// The widgets built above need the QApplication that this macro creates when Qt Widgets is in use.
QTEST_MAIN(TestOfficeMenu)
#include "tst_officemenu.moc"
