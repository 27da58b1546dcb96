#include "billing/billinginstall.h"
#include "billing/frmopenorder.h"
#include "billing/openorders.h"
#include "billingfixture.h"
#include "core/convert.h"
#include "core/database.h"
#include "core/defaults.h"
#include "core/msgbox.h"
#include "core/programend.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "pos/orderentry.h"
#include "reports/staffbilling.h"
#include "testsupport.h"

#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

// Closing open orders as cash bills: the line list, the rates by house mode,
// close-all numbering, a failing booking, and the two dialogs' guards.

namespace {

// An open order of terminal `kassen` in tbl_tische.
void addOrder(BillingFixture& fx, qint64 bonNr, qint64 tischNr, int settMode, const QString& personal,
              qint64 kunde = 0, double rabatt = 0, int kassen = 1) {
    fx.exec("INSERT INTO tbl_tische (BonNr, TischNr, EbeneID, PersonalID, settMode, aktive, KassenID, KundenNr, "
            "KundenRabatt) VALUES (?, ?, 0, ?, ?, 1, ?, ?, ?)",
            {bonNr, tischNr, personal.toLongLong(), settMode, kassen, kunde, rabatt});
}

// tpProdTax holds the in-house rate (7,7), tpProdTax2 the takeaway rate (2,5).
qint64 addLine(BillingFixture& fx, qint64 order, const QString& plu, const QString& name, double price, int qty) {
    return fx.addOrderLine(order, plu, name, price, qty, 7.7, 2.5);
}

// Table 5 (customer 17, 10 %), counter order 2101 and takeaway order 3101.
void threeOrders(BillingFixture& fx) {
    addOrder(fx, 5, 5, 1, "182", 17, 10);
    addLine(fx, 5, "0101", "Pizza", 12.5, 2);
    addLine(fx, 5, "2201", "Lagerbier 5dl", 6.5, 1);
    addOrder(fx, 2101, 2101, 2, "183");
    addLine(fx, 2101, "2301", "Cola", 4.0, 3);
    addOrder(fx, 3101, 3101, 3, "182");
    addLine(fx, 3101, "0101", "Pizza", 12.5, 1);
}

QList<double> ratesOf(BillingFixture& fx, const QString& rechnungsnr) {
    QList<double> rates;
    for (const QVariant& v : fx.column("SELECT v.ProdTax FROM tbl_vwaren v JOIN tbl_bestellungen b ON b.ID = "
                                       "v.BonNr WHERE b.Rechnungsnr = ? AND v.PLU <> 'KRT' ORDER BY v.ID",
                                       {rechnungsnr}))
        rates << v.toDouble();
    return rates;
}

struct Setup {
    BillingFixture fx;
    MsgBoxAnswerer answers;
    explicit Setup(TestBackend b) : fx(b) {
        if (fx.db().skipped() || !fx.db().ok()) return;
        writeDefaultSettings();
        intKassenID = 1;
        strKellnerID = "181";
        setSetting("DRUCKER", "BonPrinter", "file:bon.bin");
    }
};

} // namespace

class TestOpenOrders : public QObject {
    Q_OBJECT
private slots:
    // The program as main() wires it.
    void initTestCase() { installBilling(); }
    void closeAll_data();
    void closeAll();
    void failedBookingStopsCloseAll_data() { backendRows(); }
    void failedBookingStopsCloseAll();
    void orderLinesAndEmptyOrder_data() { backendRows(); }
    void orderLinesAndEmptyOrder();
    void anotherTerminalMeanwhile_data();
    void anotherTerminalMeanwhile();
    void waiterOfOrder_data();
    void waiterOfOrder();
    void exitGuard_data();
    void exitGuard();
    void backOfficeGuard_data() { backendRows(); }
    void backOfficeGuard();
};

void TestOpenOrders::closeAll_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<QString>("aktImHaus");
    QTest::addColumn<QList<double>>("tableRates");
    QTest::addColumn<QList<double>>("takeawayRates");
    for (TestBackend b : testBackends()) {
        QTest::newRow(rowName(b, "in house by mode").constData())
            << b << "1" << QList<double>{7.7, 7.7} << QList<double>{2.5};
        QTest::newRow(rowName(b, "always takeaway").constData())
            << b << "0" << QList<double>{2.5, 2.5} << QList<double>{2.5};
    }
}

// Three orders closed at once: three bills with consecutive numbers in list
// order, each the waiter's, the rates by house mode, a discount row per
// rate, no open rows left and nothing printed.
void TestOpenOrders::closeAll() {
    QFETCH(TestBackend, backend);
    QFETCH(QString, aktImHaus);
    QFETCH(QList<double>, tableRates);
    QFETCH(QList<double>, takeawayRates);
    Setup s(backend);
    if (s.fx.db().skipped()) QSKIP("skipped: no PostgreSQL");
    QVERIFY2(s.fx.db().ok(), qPrintable(s.fx.db().error()));
    setSetting("GLOBAL", "AktImHaus", aktImHaus);
    threeOrders(s.fx);

    const QList<OpenOrderRow> orders = listOpenOrders(objConn(), 1, false);
    QCOMPARE(orders.size(), 3);
    QCOMPARE(orders.at(0).area, QString("Tische"));
    const QList<OpenOrderClosing> closings = closeAllOpenOrders(objConn(), orders);
    QCOMPARE(closings.size(), 3);
    QStringList numbers;
    for (const OpenOrderClosing& c : closings) {
        QVERIFY2(c.booking.ok, qPrintable(c.booking.error));
        QVERIFY(c.deleted);
        numbers << c.booking.rechnungsnr;
    }
    QCOMPARE(numbers.at(1).toLongLong(), numbers.at(0).toLongLong() + 1);
    QCOMPARE(numbers.at(2).toLongLong(), numbers.at(1).toLongLong() + 1);

    QCOMPARE(ratesOf(s.fx, numbers.at(0)), tableRates);
    QCOMPARE(ratesOf(s.fx, numbers.at(2)), takeawayRates);
    // The table bill: customer 17, one discount row per rate, 10 % off 31,50.
    QCOMPARE(s.fx.scalar("SELECT KundenID FROM tbl_bestellungen WHERE Rechnungsnr = ?", {numbers.at(0)}).toInt(), 17);
    QCOMPARE(s.fx.scalar("SELECT Summe FROM tbl_bestellungen WHERE Rechnungsnr = ?", {numbers.at(0)}).toDouble(),
             28.35);
    QCOMPARE(s.fx.count("tbl_vwaren", "PLU = 'KRT'"), 1);
    QCOMPARE(s.fx.scalar("SELECT PersonalID FROM tbl_bestellungen WHERE Rechnungsnr = ?", {numbers.at(1)}).toInt(), 3);
    QCOMPARE(s.fx.scalar("SELECT Cashmode FROM tbl_bestellungen WHERE Rechnungsnr = ?", {numbers.at(1)}).toString(),
             QString("Bar"));
    // The whole quantity in one row.
    QCOMPARE(s.fx.scalar("SELECT ProdVol FROM tbl_vwaren WHERE ProdName = 'Cola'").toInt(), 3);

    QCOMPARE(s.fx.count("tbl_tische", "BonNr <> 0"), 0);
    QCOMPARE(s.fx.count("tbl_temp"), 0);
    QVERIFY(!QFile::exists(s.fx.folder().file("bon.bin")));
}

// The second booking fails: the first order is booked, the second keeps its
// table row and lines, the third is not touched, and the message names it.
void TestOpenOrders::failedBookingStopsCloseAll() {
    QFETCH(TestBackend, backend);
    Setup s(backend);
    if (s.fx.db().skipped()) QSKIP("skipped: no PostgreSQL");
    QVERIFY2(s.fx.db().ok(), qPrintable(s.fx.db().error()));
    threeOrders(s.fx);
    s.fx.injectFault("tbl_vwaren", "INSERT", "NEW.ProdName = 'Cola'");
    const QList<OpenOrderRow> orders = listOpenOrders(objConn(), 1, false);
    const QList<OpenOrderClosing> closings = closeAllOpenOrders(objConn(), orders);
    QCOMPARE(closings.size(), 2);
    QVERIFY(closings.at(0).booking.ok);
    QVERIFY(!closings.at(1).booking.ok);
    QCOMPARE(s.fx.count("tbl_bestellungen"), 1);
    QCOMPARE(s.fx.count("tbl_tische", "BonNr = 2101"), 1);
    QCOMPARE(s.fx.scalar("SELECT tpProdVol FROM tbl_temp WHERE tpBonID = 2101").toInt(), 3);
    QCOMPARE(s.fx.count("tbl_temp", "tpBonID = 3101"), 1);
    const QString text = openOrderFailedText(orders.at(1), closings.at(1).booking.error);
    QVERIFY(text.contains("2101"));
    QVERIFY(text.contains("injected"));
    s.fx.removeFault("tbl_vwaren");
}

// The line list: whole quantity, ingredient and side-dish text rows, the
// discount row; an order without lines (paid elsewhere meanwhile) books no
// bill, says so, and its empty table row goes.
void TestOpenOrders::orderLinesAndEmptyOrder() {
    QFETCH(TestBackend, backend);
    Setup s(backend);
    if (s.fx.db().skipped()) QSKIP("skipped: no PostgreSQL");
    QVERIFY2(s.fx.db().ok(), qPrintable(s.fx.db().error()));
    const qint64 id = addLine(s.fx, 7, "0101", "Pizza", 12.5, 2);
    s.fx.exec("UPDATE tbl_temp SET tpBeilage = 'Pommes' WHERE ID = ?", {id});
    const LineList lines = openOrderLines(objConn(), 7, 10);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lineCell(lines.at(0), 4), QString("2"));
    QCOMPARE(lineCell(lines.at(0), 5), QString("25,00"));
    QCOMPARE(lineCell(lines.at(0), 6), QString("2,5"));
    QCOMPARE(lineCell(lines.at(0), 17), QString("7,7"));
    QCOMPARE(lineCell(lines.at(1), 1), QString("ZT"));
    QCOMPARE(lineCell(lines.at(1), 3), QString("BL: Pommes"));
    QCOMPARE(lineCell(lines.at(2), 1), QString("KRT"));
    QCOMPARE(lineCell(lines.at(2), 5), QString("-2,50"));

    addOrder(s.fx, 9, 9, 1, "182");
    const QList<OpenOrderRow> orders = listOpenOrders(objConn(), 1, false);
    QCOMPARE(orders.size(), 1);
    const OpenOrderClosing c = closeOpenOrder(objConn(), orders.first());
    QVERIFY(c.nothingToBill);
    QVERIFY(!c.booking.ok);
    QVERIFY(!c.failed());
    QVERIFY(c.deleted);
    QCOMPARE(s.fx.count("tbl_bestellungen"), 0);
    QCOMPARE(s.fx.count("tbl_tische", "BonNr = 9"), 0);

    // The dialog says so and books nothing.
    addOrder(s.fx, 9, 9, 1, "182");
    frmOpenOrder dialog;
    QCOMPARE(dialog.lvOpenOrder()->topLevelItemCount(), 1);
    dialog.lvOpenOrder_ItemClick(0);
    dialog.cmdBonSave_Click();
    QCOMPARE(s.answers.prompts().size(), 1);
    QVERIFY2(
        s.answers.prompts().first().contains("Die Bestellung 9 (Tische, 9) hat keine offene Position mehr"),
        qPrintable(s.answers.prompts().first()));
    QCOMPARE(s.fx.count("tbl_bestellungen"), 0);
    QCOMPARE(dialog.lvOpenOrder()->topLevelItemCount(), 0);
}

void TestOpenOrders::anotherTerminalMeanwhile_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<QString>("meanwhile"); // what another terminal does after the close read the order
    QTest::addColumn<bool>("nothingToBill");
    QTest::addColumn<double>("sold");      // units on the closing's bill
    QTest::addColumn<QStringList>("open"); // lines of the order left open
    for (TestBackend b : testBackends()) {
        KASSE_BACKEND_ROW(b, "a line added") << "INSERT" << false << 3.0 << QStringList{"Cola"};
        KASSE_BACKEND_ROW(b, "the whole order paid")
            << "DELETE FROM tbl_temp WHERE tpBonID = 5" << true << 0.0 << QStringList{};
        KASSE_BACKEND_ROW(b, "one pizza paid")
            << "UPDATE tbl_temp SET tpProdVol = 1 WHERE tpBonID = 5 AND tpPLU = '0101'" << false << 2.0
            << QStringList{};
    }
}

// Between reading the order and booking it, another terminal works on it.
// The close bills what is still open, keeps the table while a line is left,
// and books no bill at all when nothing is left.  A line that reaches the
// order once its table row is gone is not written without it: the POS opens
// the order's row again, as for a first line, and the line stays open there.
void TestOpenOrders::anotherTerminalMeanwhile() {
    QFETCH(TestBackend, backend);
    QFETCH(QString, meanwhile);
    QFETCH(bool, nothingToBill);
    QFETCH(double, sold);
    QFETCH(QStringList, open);
    Setup s(backend);
    if (s.fx.db().skipped()) QSKIP("skipped: no PostgreSQL");
    QVERIFY2(s.fx.db().ok(), qPrintable(s.fx.db().error()));
    addOrder(s.fx, 5, 5, 1, "182");
    addLine(s.fx, 5, "0101", "Pizza", 12.5, 2);
    addLine(s.fx, 5, "2201", "Lagerbier 5dl", 6.5, 1);
    const QList<OpenOrderRow> orders = listOpenOrders(objConn(), 1, false);
    QCOMPARE(orders.size(), 1);

    int bookings = 0;
    const OpenOrderClosing c = closeOpenOrder(objConn(), orders.first(), [&](const BillBooking& b) {
        if (bookings++ == 0) {
            if (meanwhile == "INSERT")
                addLine(s.fx, 5, "2301", "Cola", 4.0, 1);
            else
                s.fx.exec(meanwhile);
        }
        return bookRechnung(b);
    });
    QCOMPARE(c.nothingToBill, nothingToBill);
    QVERIFY(!c.failed());
    QCOMPARE(s.fx.count("tbl_bestellungen"), nothingToBill ? 0 : 1);
    QCOMPARE(s.fx.count("tbl_bestellungen", "Summe = 0"), 0);
    QCOMPARE(s.fx.scalar("SELECT COALESCE(SUM(ProdVol), 0) FROM tbl_vwaren").toDouble(), sold);
    QStringList left;
    for (const QVariant& v : s.fx.column("SELECT tpProdName FROM tbl_temp WHERE tpBonID = 5 ORDER BY ID"))
        left << v.toString();
    QCOMPARE(left, open);
    QCOMPARE(c.deleted, open.isEmpty());
    QCOMPARE(s.fx.count("tbl_tische", "BonNr = 5"), open.isEmpty() ? 0 : 1);

    TempLine line;
    line.plu = "2201";
    line.name = "Lagerbier 5dl";
    line.price = 6.5;
    line.bonID = 5;
    line.kellnerID = "181";
    line.date = QDateTime::currentDateTime();
    bool missing = false;
    QCOMPARE(insertTempLine(objConn(), line, true, nullptr, &missing).has_value(), !open.isEmpty());
    QCOMPARE(missing, open.isEmpty());
    QCOMPARE(s.fx.count("tbl_temp", "tpBonID = 5"), int(open.size()) + (open.isEmpty() ? 0 : 1));

    // The POS screen still showing the order books onto it.
    OrderContext ctx;
    ctx.db = objConn();
    ctx.kellnerID = "181";
    ctx.bonNr = 5;
    ctx.tischNr = 5;
    ctx.tischCaption = "Tisch: 5";
    QuantityEntry quantity;
    const OrderBookingResult added = bookPLU(ctx, "2201", "1", quantity, 0);
    QVERIFY2(added.booked(), qPrintable(added.error));
    QCOMPARE(s.fx.count("tbl_tische", "BonNr = 5"), 1);
}

void TestOpenOrders::waiterOfOrder_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<int>("closingTerminal");
    QTest::addColumn<QString>("listed");   // the waiter the list shows
    QTest::addColumn<QString>("personal"); // the waiter the order's row holds when it is closed
    QTest::addColumn<int>("orderTerminal");
    QTest::addColumn<int>("staff");
    for (TestBackend b : testBackends()) {
        QTest::newRow(rowName(b, "back office of terminal 3, waiter 2 of terminal 2").constData())
            << b << 3 << "282"
            << "282" << 2 << 2;
        QTest::newRow(rowName(b, "the same close at terminal 2").constData()) << b << 2 << "282"
                                                                              << "282" << 2 << 2;
        // The main till handed its order to waiter 1 of terminal 3.
        QTest::newRow(
            rowName(b, "POS exit list of the main till, order of waiter 1 of terminal 3").constData())
            << b << 1 << "381"
            << "381" << 1 << 1;
        QTest::newRow(rowName(b, "handed to waiter 3 after the list was read").constData())
            << b << 3 << "182"
            << "183" << 1 << 3;
    }
}

// A bill closed from an open-orders list counts for the order's waiter,
// whichever terminal closes it: the bill and the staff X report say so.
void TestOpenOrders::waiterOfOrder() {
    QFETCH(TestBackend, backend);
    QFETCH(int, closingTerminal);
    QFETCH(QString, listed);
    QFETCH(QString, personal);
    QFETCH(int, orderTerminal);
    QFETCH(int, staff);
    Setup s(backend);
    if (s.fx.db().skipped()) QSKIP("skipped: no PostgreSQL");
    QVERIFY2(s.fx.db().ok(), qPrintable(s.fx.db().error()));
    intKassenID = closingTerminal;
    addOrder(s.fx, 5, 5, 1, listed, 0, 0, orderTerminal);
    addLine(s.fx, 5, "0101", "Pizza", 12.5, 2);
    const QList<OpenOrderRow> orders = listOpenOrders(objConn(), 0, false);
    QCOMPARE(orders.size(), 1);
    s.fx.exec("UPDATE tbl_tische SET PersonalID = ? WHERE BonNr = 5", {personal.toLongLong()});
    const QDateTime from = QDateTime::currentDateTime().addSecs(-60);

    const OpenOrderClosing c = closeOpenOrder(objConn(), orders.first());
    QVERIFY2(c.booking.ok, qPrintable(c.booking.error));
    QCOMPARE(
        s.fx.scalar("SELECT PersonalID FROM tbl_bestellungen WHERE Rechnungsnr = ?", {c.booking.rechnungsnr})
            .toInt(),
        staff);
    QCOMPARE(s.fx.count("tbl_vwaren", "KellnerID <> ?", {QString::number(staff)}), 0);
    const XReportView x = buildXReportView(objConn(), from, QDateTime::currentDateTime().addSecs(60),
                                           XReportOpenPeriod, staff, "Kellner");
    QVERIFY2(x.ok(), qPrintable(x.error));
    QCOMPARE(x.rows.value(5).value(1).section(QLatin1Char(' '), 0, 0), formatAmount(25.0));
}

void TestOpenOrders::exitGuard_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<QString>("operatorId");
    QTest::addColumn<bool>("mayClose");
    for (TestBackend b : testBackends()) {
        QTest::newRow(rowName(b, "staff member 1").constData()) << b << "181" << true;
        QTest::newRow(rowName(b, "waiter").constData()) << b << "182" << false;
    }
}

// The POS exit: without open orders no dialog; with them the dialog, whose
// close commands only staff member 1 of the terminal can use.
void TestOpenOrders::exitGuard() {
    QFETCH(TestBackend, backend);
    QFETCH(QString, operatorId);
    QFETCH(bool, mayClose);
    Setup s(backend);
    if (s.fx.db().skipped()) QSKIP("skipped: no PostgreSQL");
    QVERIFY2(s.fx.db().ok(), qPrintable(s.fx.db().error()));
    strKellnerID = operatorId;
    QVERIFY(programEndServices().openOrdersAtEnd);
    QVERIFY(!programEndServices().openOrdersAtEnd(nullptr));

    threeOrders(s.fx);
    addOrder(s.fx, 4401, 4, 1, "482", 0, 0, 4); // another terminal's order is not listed
    addLine(s.fx, 4401, "0101", "Pizza", 12.5, 1);
    frmOpenOrder dialog;
    QCOMPARE(dialog.lvOpenOrder()->topLevelItemCount(), 3);
    QCOMPARE(dialog.lvOpenOrder()->topLevelItem(1)->text(1), QString("2"));
    QCOMPARE(dialog.cmdAllBonSave()->isEnabled(), mayClose);
    QVERIFY(!dialog.cmdBonSave()->isEnabled());
    dialog.lvOpenOrder_ItemClick(1);
    QCOMPARE(dialog.cmdBonSave()->isEnabled(), mayClose);
    dialog.cmdBonSave_Click();
    QCOMPARE(s.fx.count("tbl_bestellungen"), mayClose ? 1 : 0);
    QCOMPARE(dialog.lvOpenOrder()->topLevelItemCount(), mayClose ? 2 : 3);
}

// The back office lists every terminal's orders and opens its page once this
// terminal has none left.
void TestOpenOrders::backOfficeGuard() {
    QFETCH(TestBackend, backend);
    Setup s(backend);
    if (s.fx.db().skipped()) QSKIP("skipped: no PostgreSQL");
    QVERIFY2(s.fx.db().ok(), qPrintable(s.fx.db().error()));
    strKellnerID = "182";
    addOrder(s.fx, 5, 5, 1, "182");
    addLine(s.fx, 5, "0101", "Pizza", 12.5, 1);
    addOrder(s.fx, 4401, 4, 1, "482", 0, 0, 4);
    addLine(s.fx, 4401, "0101", "Pizza", 12.5, 1);
    QWidget main;
    int opened = 0;
    auto* dialog = new of_frmOpenOrder(&main, [&opened] { ++opened; });
    QCOMPARE(dialog->lvOpenOrder()->topLevelItemCount(), 2);
    QVERIFY(dialog->cmdAllBonSave()->isEnabled());
    // The other terminal's order first: this terminal still has one.
    const int other = dialog->orders().at(0).bonNr == 4401 ? 0 : 1;
    dialog->lvOpenOrder_ItemClick(other);
    QVERIFY(dialog->cmdBonSave()->isEnabled());
    dialog->cmdBonSave_Click();
    QCOMPARE(opened, 0);
    QCOMPARE(dialog->lvOpenOrder()->topLevelItemCount(), 1);
    dialog->lvOpenOrder_ItemClick(0);
    dialog->cmdBonSave_Click();
    QCOMPARE(opened, 1);
    QCOMPARE(s.fx.count("tbl_tische", "BonNr <> 0"), 0);
}

QTEST_MAIN(TestOpenOrders)
#include "tst_openorders.moc"
