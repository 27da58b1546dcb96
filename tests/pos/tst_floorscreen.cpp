// The POS screen in floor-level mode, offscreen: a waiter sees the levels
// named for him, touches a table and books on it; the order row carries the
// level, a takeaway level books takeaway orders, a counter level opens on
// the drinks screen.

#include "core/database.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "core/sqldialect.h"
#include "dbfixture.h"
#include "pos/floorplanpanel.h"
#include "pos/frmmain.h"
#include "pos/login.h"
#include "pos/orderentrypanel.h"
#include "pos/posinstall.h"
#include "pos/posstate.h"
#include "pos/touchbutton.h"
#include "stafffixture.h"
#include "testsupport.h"

#include <QtTest>

namespace {

// QVERIFY2 returns from this helper only. A failed statement marks the test as failed, but the
// function that called exec goes on with its next line.
void exec(const QString& statement, const QVariantList& values = {}) {
    QString error;
    QVERIFY2(sql::exec(objConn(), statement, values, &error), qPrintable(error));
}

qint64 number(const QString& statement, const QVariantList& values = {}) {
    return sql::scalar(objConn(), statement, values).toLongLong();
}

// The level is designed at 10000 x 8000 twips. The tax mode and the mode are the two values in
// which the levels of this test differ besides name, order and staff.
qint64 addLevel(const QString& name, int sort, const QString& personal, int taxMode, int mode) {
    exec(
        "INSERT INTO TBL_TISCH_EBENE (E_OID, E_NAME, E_SORT, E_PERSONAL, E_TAXMODE, E_MODE, E_FARBE, E_BILD, "
        "E_BILDMODE, E_TEXT, E_WIDTH, E_HEIGHT) VALUES (0, ?, ?, ?, ?, ?, '8454016', '', 0, '', 10000, 8000)",
        {name, sort, personal, taxMode, mode});
    // Gives the new row its own id; the rows before it no longer have E_OID 0 and are not touched.
    exec("UPDATE TBL_TISCH_EBENE SET E_OID = E_ID WHERE E_OID = 0");
    return number("SELECT MAX(E_OID) FROM TBL_TISCH_EBENE");
}

qint64 addTable(qint64 level, const QString& geometry, const QString& name) {
    exec("INSERT INTO TBL_EBENE_DETAILS (ED_OID, E_ID, ED_TEXT, ED_NAME, ED_FARBE) VALUES (0, ?, ?, ?, "
         "12632256)",
         {level, geometry, name});
    exec("UPDATE TBL_EBENE_DETAILS SET ED_OID = ED_ID");
    return number("SELECT MAX(ED_OID) FROM TBL_EBENE_DETAILS");
}

} // namespace

// Runs the way of a waiter through the real login and main window and checks it in two places: on
// the widgets and in the rows that booking leaves in the database.
class TestFloorScreen : public QObject {
    Q_OBJECT
private slots:
    // The program as main() wires it.
    void initTestCase() { installPos(); }
    void init();
    void cleanup();
    void bookOnLevelTables();

private:
    std::unique_ptr<TestDatabase> m_db;
};

// The database has to be open before the staff can be written. A failure in either step ends init,
// and Qt then skips the test itself.
void TestFloorScreen::init() {
    m_db = std::make_unique<TestDatabase>(TestBackend::SQLite);
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    const QString error = writeTestStaff();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    strLanguage = QStringLiteral("german");
    intKassenID = 1;
    intKassenStatus = 0;
    intKassenBtnFont = 14;
    setSetting("GLOBAL", "TischFunktion", "1");
    setSetting("GLOBAL", "BedienerName", "1");
}

// Takes things down from the outside in: the windows first, then the global state of the session,
// and the database last, so that no window is left that could still query it.
void TestFloorScreen::cleanup() {
    if (frmMain* m = frmMain::instance()) m->close();
    delete Login::instance();
    // No event loop runs between the tests, so objects waiting for deleteLater would stay alive
    // without this call.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    strPass.clear();
    strKellnerID.clear();
    strEbeneID = QStringLiteral("0");
    intMainHidden = 0;
    m_db.reset();
}

// The steps build on each other: login, first level, a booking at a table, back to the plan, then
// the second level with a booking of its own.
void TestFloorScreen::bookOnLevelTables() {
    // Anna is staff member 15; "115" names staff 115 only.
    const qint64 saal = addLevel("Saal", 0, "1, 15", 0, 0);
    addLevel("Keller", 1, "115", 0, 0);
    // The two ones set this level apart from Saal; further down they show as takeaway orders and
    // as product mode 2.
    const qint64 abhol = addLevel("Abholung", 2, "15", 1, 1);
    const qint64 fenster = addTable(saal, "500|#|500|#|1500|#|2000", "Fenster");
    addTable(saal, "500|#|3000|#|1500|#|2000", "Tür");
    const qint64 a1 = addTable(abhol, "500|#|500|#|1500|#|2000", "A1");

    Login* login = Login::create();
    login->show();
    login->txtPass()->setText(QStringLiteral("anna"));
    QTest::mouseClick(login->btnLogin(), Qt::LeftButton);
    frmMain* m = frmMain::instance();
    QVERIFY(m && m->isVisible());
    FloorPlanPanel* plan = m->floorPlan();
    QVERIFY(m->frameTischEbene()->isVisible());
    QVERIFY(!m->frameM1()->isVisible());
    QCOMPARE(plan->ebeneButtonCount(), 2); // Saal and Abholung
    // Button numbers count the levels offered, not the stored ones: Keller is left out, so
    // Abholung with sort 2 is button 1.
    QCOMPARE(plan->btnEbene(1)->text(), QString("Abholung"));
    // The first level is opened by the login itself; no level button has been touched yet.
    QCOMPARE(strEbeneID, QString::number(saal));
    QCOMPARE(m->lblTisch()->text(), QString("Saal"));
    QVERIFY(plan->btn(0)->isVisible() && plan->btn(1)->isVisible());

    // Touch "Fenster" and book a soup on it.
    QTest::mouseClick(plan->btn(0), Qt::LeftButton);
    QVERIFY(m->orderPanel()->isVisible());
    // The table's id serves as the number of its order, which is why the queries below look for it
    // in both tpBonID and TischNr.
    QCOMPARE(m->lngBonNr, fenster);
    QCOMPARE(m->lblTisch()->text(), QString("Saal\r\nFenster"));
    QCOMPARE(m->intProdMode, 1);
    // The first article booked also creates the table's row in tbl_tische, with the level and the
    // order mode that were current at the touch.
    m->orderEntry()->bookArtikel(QStringLiteral("1"), 0);
    QCOMPARE(number("SELECT COUNT(*) FROM tbl_temp WHERE tpBonID = ?", {fenster}), qint64(1));
    QCOMPARE(number("SELECT EbeneID FROM tbl_tische WHERE TischNr = ?", {fenster}), saal);
    QCOMPARE(number("SELECT settMode FROM tbl_tische WHERE TischNr = ?", {fenster}), qint64(TableOrder));

    // Back on the plan the table shows its waiter and stays hers to open.
    m->showTischplan();
    QVERIFY(m->frameTischEbene()->isVisible());
    QCOMPARE(plan->btn(0)->text(), QString("Fenster\nAnna"));
    QVERIFY(plan->btn(0)->isEnabled());

    // The takeaway level opens on the drinks screen and books takeaway orders.
    QTest::mouseClick(plan->btnEbene(1), Qt::LeftButton);
    QCOMPARE(strEbeneID, QString::number(abhol));
    QCOMPARE(plan->intTischButtonCount, 1);
    // Saal had two tables and this level has one. The second button must be hidden, or a touch on
    // it would lead to a table of the other level.
    QVERIFY(!plan->btn(1)->isVisible());
    QTest::mouseClick(plan->btn(0), Qt::LeftButton);
    QCOMPARE(m->lngBonNr, a1);
    // The order mode follows the level when the table is opened; the row written by the booking
    // must then carry the same mode.
    QCOMPARE(m->intOrderMode, int(TakeawayOrder));
    QCOMPARE(m->intProdMode, 2);
    m->orderEntry()->bookArtikel(QStringLiteral("8"), 0);
    QCOMPARE(number("SELECT settMode FROM tbl_tische WHERE TischNr = ?", {a1}), qint64(TakeawayOrder));
    QCOMPARE(number("SELECT EbeneID FROM tbl_tische WHERE TischNr = ?", {a1}), abhol);
}

QTEST_MAIN(TestFloorScreen)
#include "tst_floorscreen.moc"
