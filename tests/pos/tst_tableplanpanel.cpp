// The table-plan panel on screen (offscreen): labels, touches, badges and the
// refresh that shows another terminal's tables.

#include "pos/tableplanpanel.h"
#include "testsupport.h"

#include "core/programstate.h"
#include "core/settings.h"
#include "tischterminal.h"
#include "tischtestdb.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// The POS screen's work area on a 1024 x 768 screen.
PosScreenLayout screenLayout(bool orderTerminal) {
    PosLayoutInput in;
    in.screenWidthPx = 1024;
    in.screenHeightPx = 768;
    in.orderTerminal = orderTerminal;
    return computePosScreenLayout(in);
}

// Builds a visible panel that fills the work area of the test screen, moved to the origin. The
// context is copied into the callback, so a caller may pass a temporary, but changing its own
// context afterwards does not reach the panel. Settings a test depends on must be stored before
// this call, since the number of labels is read here.
std::unique_ptr<TablePlanPanel> makePanel(const TischContext& ctx) {
    auto panel = std::make_unique<TablePlanPanel>([ctx] { return ctx; });
    const PosScreenLayout layout = screenLayout(ctx.kassenStatus == 2);
    panel->applyTablePlanLayout(QRectF(QPointF(0, 0), layout.work.size()), layout.tablePlan);
    panel->createLabels(readSettingInt("GLOBAL", "TischMenge", 30), 60, 5, 6);
    // Qt reports a child of a hidden window as not visible, so without this call the isVisible()
    // checks of the tests would fail whatever the panel does.
    panel->show();
    return panel;
}

} // namespace

class TestTablePlanPanel : public QObject {
    Q_OBJECT
private slots:
    void init();
    void otherTerminalWithinOneRefresh_data();
    void otherTerminalWithinOneRefresh();
    void touchTable_data();
    void touchTable();
    void badges();
    void menuKeys_data();
    void menuKeys();
    void orderTerminalHasNoMenu();
    void reservationPopup();

private:
    // Owned by the test object and rebuilt by init(). A test that opens a database of its own has
    // to release this one first.
    std::unique_ptr<TischTestDb> m_db;
};

// Qt Test runs this before each test function and again before each data row, so no orders, lines
// or reservations carry over from one row to the next.
void TestTablePlanPanel::init() {
    m_db.reset(); // the installation before goes first: both use the main connection
    m_db = std::make_unique<TischTestDb>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    setSetting("GLOBAL", "TischMenge", "30");
    intKassenID = 1; // the terminal whose operator ids the staff names are read for
}

void TestTablePlanPanel::otherTerminalWithinOneRefresh_data() {
    QTest::addColumn<TestBackend>("backend");
    for (TestBackend b : testBackends())
        QTest::newRow(backendLabel(b).toUtf8()) << b;
}

// Terminal 2 works on a connection of its own, so its changes can reach terminal 1's panel through
// the database alone. The panel is never told of them and has to find them with its timer.
void TestTablePlanPanel::otherTerminalWithinOneRefresh() {
    QFETCH(TestBackend, backend);
    m_db.reset(); // one installation at a time
    KASSE_TISCH_DB(t, backend);
    t.exec("INSERT INTO tbl_tisch_settings (t_Nr, t_name) VALUES (3, 'Fenster')");
    const TischContext one = tischTerminal(t.db(), 1, 1, "181");
    const TischContext two = tischTerminal(t.connection("terminal2"), 2, 2, "281");
    auto panel = makePanel(one);
    panel->showTischGrid(0);
    QVERIFY(panel->isRefreshing());
    // Labels count from 0 and tables from 1, so table 3 is label 2. A free table shows its name
    // and an empty second line.
    QCOMPARE(panel->tischLabel(2)->caption(), QString("Fenster\r\n"));
    QCOMPARE(panel->tischLabel(2)->backColour(), qint64(8454016));

    // Terminal 2 opens table 3 and books a line; terminal 1 sees it at its next tick.
    QVERIFY(openTisch(two, 3, 3, TableOrder).created);
    t.addLine(3, 1, 2.5, "281");
    // Read after both writes. The panel's timer needs this thread's event loop, which does not run
    // between the writes and this line, so a higher count means a refresh that saw the order and
    // its line.
    const int before = panel->refreshCount();
    QTRY_VERIFY_WITH_TIMEOUT(panel->refreshCount() > before, 3000);
    QCOMPARE(panel->tischLabel(2)->caption(), QString("Fenster\r\n Kasse: 2"));
    QCOMPARE(panel->tischLabel(2)->backColour(), qint64(33023));
    // The tag is 0 while the other terminal holds the table and goes back to the table number, 3,
    // once it is free.
    QCOMPARE(panel->tischLabel(2)->tag, QString("0"));

    // Paid on terminal 2: free again at the next tick.
    t.exec("DELETE FROM tbl_temp WHERE tpBonID = 3");
    QVERIFY(freeTisch(two, 3, 3));
    const int next = panel->refreshCount();
    QTRY_VERIFY_WITH_TIMEOUT(panel->refreshCount() > next, 3000);
    QCOMPARE(panel->tischLabel(2)->caption(), QString("Fenster\r\n"));
    QCOMPARE(panel->tischLabel(2)->tag, QString("3"));

    // A single till runs no timer.
    auto single = makePanel(tischTerminal(t.db(), 1, 0, "181"));
    single->showTischGrid(0);
    QVERIFY(!single->isRefreshing());
}

// Without the serve-all right, neither table 2 nor table 4 reacts and nothing is asked. With it,
// table 2 opens at once, while table 4 depends on the terminal: status 1 asks first, status 2
// opens it without a question.
void TestTablePlanPanel::touchTable_data() {
    QTest::addColumn<int>("kassenStatus");
    QTest::addColumn<bool>("tischFree");
    QTest::addColumn<int>("table");    // touched
    QTest::addColumn<bool>("answer");  // to the takeover question
    QTest::addColumn<int>("selected"); // table opened, 0 none
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("takenOver");
    // Table 2: another waiter of this terminal; table 4: terminal 3.
    QTest::newRow("free table opens") << 1 << false << 5 << false << 5 << false << false;
    QTest::newRow("own table opens") << 1 << false << 1 << false << 1 << false << false;
    QTest::newRow("other waiter, no right: nothing") << 1 << false << 2 << false << 0 << false << false;
    QTest::newRow("other waiter, serve-all right: opens") << 1 << true << 2 << false << 2 << false << false;
    QTest::newRow("other terminal, no right: nothing") << 1 << false << 4 << false << 0 << false << false;
    QTest::newRow("main till, other terminal, nein") << 1 << true << 4 << false << 0 << true << false;
    QTest::newRow("main till, other terminal, ja: taken over, not opened")
        << 1 << true << 4 << true << 0 << true << true;
    QTest::newRow("order terminal never takes over") << 2 << true << 4 << true << 4 << false << false;
}

void TestTablePlanPanel::touchTable() {
    QFETCH(int, kassenStatus);
    QFETCH(bool, tischFree);
    QFETCH(int, table);
    QFETCH(bool, answer);
    QFETCH(int, selected);
    QFETCH(bool, asked);
    QFETCH(bool, takenOver);
    TischTestDb& t = *m_db;
    // PersonalID 5 is the person behind operator 185 on table 2. The caption checked below shows
    // the Login, Anna, and not the Username, Anna Berg.
    t.exec(
        "INSERT INTO tbl_personal (PersonalID, Login, Username, aktiv) VALUES (5, 'Anna', 'Anna Berg', 1)");
    t.addOrder(1, 1, 1, 181, 1);
    t.addOrder(2, 2, 1, 185, 1); // Anna's
    t.addOrder(4, 4, 1, 381, 3);
    auto panel = makePanel(tischTerminal(t.db(), 1, kassenStatus, "181", tischFree));
    bool wasAsked = false;
    // Answers the takeover question from the data row, so no one has to click. The flag also
    // catches a question in rows that expect none.
    panel->askTakeover = [&] {
        wasAsked = true;
        return answer;
    };
    panel->showTischGrid(0);
    QCOMPARE(panel->tischLabel(1)->caption(), QString(" Tisch 2\r\n Bediener: Anna"));
    // The spies must exist before the click, because a spy records only what is emitted after its
    // creation.
    QSignalSpy opened(panel.get(), &TablePlanPanel::tischSelected);
    QSignalSpy taken(panel.get(), &TablePlanPanel::tischTakenOver);
    QTest::mouseClick(panel->tischLabel(table - 1), Qt::LeftButton);
    QCOMPARE(wasAsked, asked);
    QCOMPARE(opened.size(), selected ? 1 : 0);
    if (selected) {
        QCOMPARE(opened[0][0].toInt(), selected);
        QVERIFY(!panel->isRefreshing()); // opening a table stops the refresh
    }
    QCOMPARE(taken.size(), takenOver ? 1 : 0);
    // Checked in every row: unless table 4 was taken over, it must still belong to terminal 3,
    // whichever table was touched.
    QCOMPARE(t.count("SELECT KassenID FROM tbl_tische WHERE TischNr = 4"), qint64(takenOver ? 1 : 3));
}

// Two counter orders and one takeaway order are open, so each kind has its own badges to show. The
// last argument of addOrder is the alias that the captions use, such as Tresen 1 for order 121.
void TestTablePlanPanel::badges() {
    TischTestDb& t = *m_db;
    t.addOrder(121, 121, 2, 181, 1, 1, 1);
    t.addOrder(122, 122, 2, 181, 1, 1, 2);
    t.addOrder(131, 131, 3, 181, 1, 1, 1);
    t.addLine(121, 2, 1.75);
    auto panel = makePanel(tischTerminal(t.db(), 1, 1, "181"));
    panel->showTischGrid(0);
    QVERIFY(panel->cmdAllOrderTheke()->isEnabled());
    panel->cmdAllOrderTheke()->click();
    QVERIFY(panel->pbAktTheke()->isVisible());
    QVERIFY(!panel->pbAktTische()->isVisible());
    QVERIFY(panel->thekeBadge(0)->isVisible());
    QVERIFY(panel->thekeBadge(1)->isVisible());
    QVERIFY(!panel->thekeBadge(2)->isVisible());
    // The total is worked out from the booked line: 2 times 1.75 gives 3,50, written with a
    // decimal comma.
    QCOMPARE(panel->thekeBadge(0)->caption(), QString(" Tresen 1\r\n Gesamt: 3,50"));
    QSignalSpy selected(panel.get(), &TablePlanPanel::parkingOrderSelected);
    QTest::mouseClick(panel->thekeBadge(1), Qt::LeftButton);
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected[0][0].toInt(), int(CounterOrder));
    // The signal carries the order number 122, not the badge's index 1 or the alias 2.
    QCOMPARE(selected[0][1].toLongLong(), qint64(122));
    // The views replace each other: showing the takeaway orders must hide the counter view again.
    // Order 131 has no lines, so its total is 0,00.
    panel->cmdAllOrderAusserHaus()->click();
    QVERIFY(panel->pbAktBestell()->isVisible());
    QVERIFY(!panel->pbAktTheke()->isVisible());
    QCOMPARE(panel->ausserBadge(0)->caption(), QString(" Bestellung 1\r\n Gesamt: 0,00"));
}

// The key that lists the counter orders needs at least one open order, and the key for a new one
// needs fewer than MaxOrder. With 3 open and a limit of 3 the list stays usable but no fourth
// order can be started.
void TestTablePlanPanel::menuKeys_data() {
    QTest::addColumn<int>("counterOrders");
    QTest::addColumn<int>("maxOrder");
    QTest::addColumn<bool>("allTheke");
    QTest::addColumn<bool>("newTheke");
    QTest::newRow("none open") << 0 << 60 << false << true;
    QTest::newRow("one open") << 1 << 60 << true << true;
    QTest::newRow("MaxOrder reached") << 3 << 3 << true << false;
}

void TestTablePlanPanel::menuKeys() {
    QFETCH(int, counterOrders);
    QFETCH(int, maxOrder);
    QFETCH(bool, allTheke);
    QFETCH(bool, newTheke);
    TischTestDb& t = *m_db;
    // Stored before the panel is built and shown, so that its keys are set by this row's limit.
    setSetting("GLOBAL", "MaxOrder", QString::number(maxOrder));
    for (int i = 1; i <= counterOrders; ++i)
        t.addOrder(120 + i, 120 + i, 2, 181, 1, 1, i);
    auto panel = makePanel(tischTerminal(t.db(), 1, 0, "181"));
    panel->showTischGrid(0);
    QCOMPARE(panel->cmdAllOrderTheke()->isEnabled(), allTheke);
    QCOMPARE(panel->cmdOrderTheke()->isEnabled(), newTheke);
    // No takeaway order exists in any row, so their list is off. A new one stays possible even in
    // the row with 3 of 3 counter orders, which shows that the limit counts each kind by itself.
    QVERIFY(!panel->cmdAllOrderAusserHaus()->isEnabled());
    QVERIFY(panel->cmdOrderAusserHaus()->isEnabled());
    QSignalSpy requested(panel.get(), &TablePlanPanel::newOrderRequested);
    panel->cmdOrderAusserHaus()->click();
    QCOMPARE(requested.size(), 1);
    QCOMPARE(requested[0][0].toInt(), int(TakeawayOrder));
}

void TestTablePlanPanel::orderTerminalHasNoMenu() {
    auto order = makePanel(tischTerminal(m_db->db(), 2, 2, "281"));
    auto main = makePanel(tischTerminal(m_db->db(), 1, 1, "181"));
    QVERIFY(!order->pbTischMenu()->isVisible());
    QVERIFY(main->pbTischMenu()->isVisible());
    // The grid takes the width of the missing menu column (frame less 60 twips).
    const double frame = screenLayout(false).work.width();
    // The expected width goes through the same twips conversion as the panel's, so rounding cannot
    // make them differ. The order terminal loses 60 twips of the frame, the main till 1500 + 240 =
    // 1740 for the menu column and its gaps.
    QCOMPARE(order->pbAktTische()->width(), twipsToPixels(QRectF(0, 0, frame - 60, 1)).width());
    QCOMPARE(main->pbAktTische()->width(), twipsToPixels(QRectF(0, 0, frame - 1500 - 240, 1)).width());
}

// Holding a reservation icon shows the table's coming reservations beside
// it, inside the plan; letting go hides them.  A past reservation has no icon.
void TestTablePlanPanel::reservationPopup() {
    TischTestDb& t = *m_db;
    // Taken once, so that the dates stored and the date expected in the popup text agree to the
    // minute.
    const QDateTime now = QDateTime::currentDateTime();
    t.addReservation(30, now.addDays(1), QDateTime(), "Müller GmbH");
    t.addReservation(30, now.addDays(2), QDateTime(), "Albers");
    t.addReservation(1, now.addDays(-1), now.addDays(-1).addSecs(3600), "gestern");
    auto panel = makePanel(tischTerminal(t.db(), 1, 0, "181"));
    panel->showTischGrid(0);
    QVERIFY(!panel->reservIcon(0)->isVisible());
    QLabel* icon = panel->reservIcon(29);
    QVERIFY(icon->isVisible());
    QLabel* popup = panel->lblReserbText();
    // Press and release are sent separately, because the popup is there only while the button is
    // held; a full click would be over before it could be checked.
    QTest::mousePress(icon, Qt::LeftButton);
    QVERIFY(popup->isVisible());
    QVERIFY(popup->text().contains("für Müller GmbH"));
    QVERIFY(popup->text().contains(" 2. Datum: " + now.addDays(2).toString("dd.MM.yyyy HH:mm")));
    // Table 30 is the last of the plan: the text opens to the left of the
    // icon, inside the plan, without covering it.
    QVERIFY(panel->pbAktTische()->rect().contains(popup->geometry()));
    QVERIFY(popup->geometry().right() <= icon->geometry().left());
    QVERIFY(!popup->geometry().intersects(icon->geometry()));
    QTest::mouseRelease(icon, Qt::LeftButton);
    QVERIFY(!popup->isVisible());
}

QTEST_MAIN(TestTablePlanPanel)
#include "tst_tableplanpanel.moc"
