/*
 * Runs the payment rules through PaymentSession, mostly as data-driven Qt tests: a _data slot
 * supplies rows and the slot of the same name runs once per row. A typical database test seeds
 * order 5, builds a session from tableContext(), loads it, works on it by method calls, and then
 * checks both the session's grid and texts and what the tables hold. load() comes before settling
 * or printing because it fills the grid those steps work on. The till number, display port,
 * customer display and main till hand-off are process-wide, so init(), a scope object or the test
 * itself puts them back.
 */
#include "billing/billinginstall.h"
#include "billing/billprint.h"
#include "billing/paymentgrid.h"
#include "billing/paymentsession.h"
#include "billingfixture.h"
#include "core/database.h"
#include "core/msgbox.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "printing/customerdisplay.h"
#include "testsupport.h"

#include <QSqlQuery>
#include <QtTest>

// The rules of the payment dialog: grid, keypad, change and tip, settling
// (whole and split), house mode, customer discount, payment methods and the
// order terminal.

namespace {

// Records what goes to the customer display.
class DisplayRecorder : public CustomerDisplay {
public:
    QStringList texts;
    // One entry per showLines() call, upper line first, so a test can check the texts and also how
    // often the display was written.
    QList<QStringList> lines;
    PrintResult showText(const QString& text, const QString&) override {
        texts << text;
        return PrintResult::done();
    }
    PrintResult showLines(const QString& l1, const QString& l2) override {
        lines << QStringList{l1, l2};
        return PrintResult::done();
    }
    // Accepted without a record, so an article shown on the display does not count as an entry in
    // lines.
    PrintResult showArtikel(const QString&, double) override { return PrintResult::done(); }
};

// Makes the recorder the customer display for as long as the scope lives, and sets a port because
// init() leaves it empty. Create it before the session call whose display output is to be checked.
struct DisplayScope {
    DisplayRecorder recorder;
    explicit DisplayScope(const QString& port = QStringLiteral("/dev/ttyS0")) {
        strCustomerDisplayPort = port;
        setCustomerDisplay(&recorder);
    }
    // The destructor body runs before the recorder member is destroyed, so the global pointer is
    // dropped while its target still exists. This also covers a failing QCOMPARE, which returns
    // from the test early.
    ~DisplayScope() {
        setCustomerDisplay(nullptr);
        strCustomerDisplayPort.clear();
    }
};

class RecordingHandoff : public MainTillHandoff {
public:
    QList<QStringList> sent;
    bool up = true; // false: the link is down, nothing goes out
    // The fields are recorded before the answer is given, so a send that fails is still counted.
    // That lets a test tell "tried and failed" (one entry) from "not tried" (no entry).
    bool send(const QStringList& fields) override {
        sent << fields;
        return up;
    }
};

// Table 5 holds order 5 on terminal 1, served by operator 182.
PaymentContext tableContext(int splittMode, int orderMode = 1) {
    PaymentContext c;
    // The session gets the same connection that soldLines() reads from, so the checks see what the
    // session has written.
    c.order.db = objConn();
    c.order.kassenID = 1;
    c.order.kellnerID = QStringLiteral("182");
    c.order.bonNr = 5;
    c.order.tischNr = 5;
    c.order.orderMode = orderMode;
    c.order.tischCaption = QStringLiteral("Tisch 5");
    // With 1, load() marks the units from the start, for a bill paid whole; with 2 nothing is
    // marked and the test picks the units itself. kassenStatus keeps its default here, and the
    // order terminal tests set it to 2.
    c.splittMode = splittMode;
    return c;
}

// Puts order 5 on table 5. The tests that settle or print call this first; those that just read
// the grid or enter a seat do without the row. settMode should match the orderMode given to
// tableContext(), as houseModeRate() does with 3 for takeaway.
void openTable(BillingFixture& fx, int settMode = 1) {
    fx.exec(QStringLiteral("INSERT INTO tbl_tische (BonNr, TischNr, EbeneID, PersonalID, settMode, aktive, "
                           "KassenID) VALUES (5, 5, 0, 2, ?, 1, 1)"),
            {settMode});
}

// The sold lines of a bill as "name|quantity|price|rate" texts.
QStringList soldLines(BillingFixture& fx, qint64 billId) {
    // Read through objConn() and not through fx. billId is the ID of the bill in tbl_bestellungen,
    // which tbl_vwaren holds as BonNr; it is not the order number 5.
    QSqlQuery q(objConn());
    // ORDER BY ID gives the lines in the order they were inserted, so callers can compare the
    // whole list including its sequence.
    q.prepare(QStringLiteral("SELECT PRODNAME, ProdVol, ProdPrice, ProdTax FROM tbl_vwaren WHERE BonNr = ? "
                             "ORDER BY ID"));
    q.addBindValue(billId);
    // A failed query aborts the test program. An empty list would look like a bill without lines.
    if (!q.exec()) qFatal("sold lines");
    QStringList out;
    // The numbers go through QString::number(), which drops trailing zeros and uses a point: 10.0
    // becomes "10" and 6.5 stays "6.5", giving "Lagerbier|1|6.5|7.7". The four texts are passed to
    // one arg() call, so a percent sign in a name such as "K-Rabatt 10%" is not taken for a
    // placeholder.
    while (q.next())
        out << QStringLiteral("%1|%2|%3|%4")
                   .arg(q.value(0).toString(), QString::number(q.value(1).toDouble()),
                        QString::number(q.value(2).toDouble()), QString::number(q.value(3).toDouble()));
    Q_UNUSED(fx);
    return out;
}

// Reduces the grid to its layout so that a whole order can be compared as one list. ZT, BL and KRT
// are passed through; anything else in the Plu column counts as "item", including a marker code
// not named here.
QStringList kinds(const PaymentGrid& g) {
    QStringList out;
    for (const GridRow& r : g.rows)
        out << (r.at(paygrid::Plu) == "ZT" || r.at(paygrid::Plu) == "BL" || r.at(paygrid::Plu) == "KRT"
                    ? r.at(paygrid::Plu)
                    : QStringLiteral("item"));
    return out;
}

// Builds a unit row by hand for tests that do not load an order. The cells not set here, such as
// price and tax rates, stay empty; value is a text with a decimal comma, as the grid shows it.
GridRow item(const QString& id, const QString& seat, const QString& name, const QString& value) {
    // The row needs its full width at once, because the cells below are set by column index.
    GridRow r(paygrid::Count);
    r[paygrid::Id] = id;
    r[paygrid::Mark] = kUnmarkedGlyph;
    r[paygrid::Plu] = "1";
    r[paygrid::Sitz] = seat;
    r[paygrid::Name] = name;
    r[paygrid::Anzahl] = "1";
    r[paygrid::Value] = value;
    r[paygrid::TalonSent] = "0";
    return r;
}

// Builds an ingredient, side dish or discount row. Its mark cell stays empty, unlike that of a
// unit row, which starts with the unmarked glyph.
GridRow marker(const QString& kind, const QString& text) {
    GridRow r(paygrid::Count);
    r[paygrid::Plu] = kind;
    r[paygrid::Name] = text;
    return r;
}

} // namespace

class TestPayment : public QObject {
    Q_OBJECT
private slots:
    // The program as main() wires it.
    void initTestCase() { installBilling(); }
    // Qt Test calls this before each data row, not just once per test, so a till number or port
    // changed by one row does not reach the next.
    void init() {
        intKassenID = 1;
        strCustomerDisplayPort.clear();
    }

    void changeAndTip_data();
    void changeAndTip();
    void keypadTyping_data();
    void keypadTyping();
    void markingAndSorting_data();
    void markingAndSorting();
    // backendRows() stands in for a table of its own: the test takes no input but the database
    // backend and runs once for each one.
    void gridOfOrder_data() { backendRows(); }
    void gridOfOrder();
    void seatEntryStoresBound_data() { backendRows(); }
    void seatEntryStoresBound();
    void splitBillWalk_data() { backendRows(); }
    void splitBillWalk();
    void refusedSettling_data();
    void refusedSettling();
    void houseModeRate_data();
    void houseModeRate();
    void customerDiscountRows_data() { backendRows(); }
    void customerDiscountRows();
    void paymentMethodFlags_data();
    void paymentMethodFlags();
    void guestCount_data();
    void guestCount();
    void orderTerminal_data();
    void orderTerminal();
    void separateTickets_data();
    void separateTickets();
};

// --- Change and tip --------------------------------------------------------------------

void TestPayment::changeAndTip_data() {
    QTest::addColumn<QString>("cash");
    QTest::addColumn<QString>("tip");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("change"); // "" = the label keeps its text, nothing on the display
    QTest::newRow("cash 50 for 42,50") << "50"
                                       << ""
                                       << "42,50"
                                       << "7,50";
    // The change is cash less tip less total: 50 - 5 - 42,50 = 2,50.
    QTest::newRow("cash 50 with tip 5") << "50"
                                        << "5"
                                        << "42,50"
                                        << "2,50";
    // A change of zero is still a result and is shown as "0,00". The label is left alone when the
    // result is below zero or the cash is no number.
    QTest::newRow("exact cash") << "42,5"
                                << ""
                                << "42,50"
                                << "0,00";
    // 10 - 0 - 42,50 is -32,50, so no change is shown.
    QTest::newRow("cash short") << "10"
                                << "0"
                                << "42,50"
                                << "";
    // The tip comes out of the cash: more tip than is left over gives no change.
    QTest::newRow("tip above what is left") << "50"
                                            << "10"
                                            << "42,50"
                                            << "";
    QTest::newRow("cash not a number") << "5x"
                                       << ""
                                       << "42,50"
                                       << "";
}

// The change label and the two display lines (line width + 1 characters).
void TestPayment::changeAndTip() {
    QFETCH(QString, cash);
    QFETCH(QString, tip);
    QFETCH(QString, total);
    QFETCH(QString, change);
    TempProgramFolder folder;
    // The display width comes from this setting, so it has to be written into the temporary folder
    // before showRueckgeld() runs.
    setSetting("KundenLCD", "Linevolume", "20");
    // Declared before the session, so it is destroyed after it and the display stays valid for the
    // session's whole life.
    DisplayScope display;
    PaymentSession s(tableContext(1));
    s.totalText = total;
    // A text that no calculation gives. It shows whether the label was left alone; starting from
    // an empty text, "not touched" and "cleared" would look the same.
    s.changeText = "alt";
    s.cashText = cash;
    s.tipText = tip;
    s.showRueckgeld();
    if (change.isEmpty()) {
        QCOMPARE(s.changeText, QString("alt"));
        QVERIFY(display.recorder.lines.isEmpty());
        return;
    }
    QCOMPARE(s.changeText, change);
    QCOMPARE(display.recorder.lines.size(), 1);
    const QStringList shown = display.recorder.lines.first();
    QVERIFY(shown.at(0).startsWith("Gegeben: "));
    QVERIFY(shown.at(1).startsWith(QString::fromUtf8("Zurück: ")));
    QVERIFY(shown.at(1).endsWith(change));
    // Both lines are padded to 20 + 1 characters. For a change of 7,50 the lower line has 8
    // characters of label and 4 of amount, which leaves 9 to fill between them, with the amount at
    // the right end.
    QCOMPARE(shown.at(0).size(), 21);
    QCOMPARE(shown.at(1).size(), 21);
}

// --- Keypad -----------------------------------------------------------------------------

void TestPayment::keypadTyping_data() {
    QTest::addColumn<int>("target");
    QTest::addColumn<QString>("keys"); // "C" clears
    QTest::addColumn<QString>("cash");
    QTest::addColumn<QString>("tip");
    QTest::newRow("digits and comma") << int(PaymentSession::Cash) << "50,5"
                                      << "50,5"
                                      << "";
    // The extra comma is dropped but typing goes on, so the 0 after it still arrives: "5,,0" gives
    // "5,0".
    QTest::newRow("second comma ignored") << int(PaymentSession::Cash) << "5,,0"
                                          << "5,0"
                                          << "";
    // A comma as the first key gets a zero in front, which keeps the text readable as a number
    // once decimals follow.
    QTest::newRow("comma on empty field") << int(PaymentSession::Cash) << ","
                                          << "0,"
                                          << "";
    QTest::newRow("tip field") << int(PaymentSession::Tip) << "2,5"
                               << ""
                               << "2,5";
    // C empties the field instead of taking back one digit: 25 is typed, C leaves nothing, and 3
    // starts over.
    QTest::newRow("C clears the tip") << int(PaymentSession::Tip) << "25C3"
                                      << ""
                                      << "3";
    // With the seat as target, C falls back to the cash field. The test fills in 12 beforehand so
    // that the clearing can be seen.
    QTest::newRow("C on seat target clears cash") << int(PaymentSession::Seat) << "C"
                                                  << ""
                                                  << "";
}

void TestPayment::keypadTyping() {
    QFETCH(int, target);
    QFETCH(QString, keys);
    QFETCH(QString, cash);
    QFETCH(QString, tip);
    TempProgramFolder folder;
    PaymentSession s(tableContext(1));
    // The other cases start from an empty cash field, so the result holds nothing but the typed
    // keys.
    s.cashText = target == PaymentSession::Seat ? "12" : "";
    s.totalText = "10,00";
    s.setKeypadTarget(target);
    for (const QChar k : keys) {
        if (k == QLatin1Char('C'))
            s.clearKey();
        else
            s.pressKey(QString(k));
    }
    QCOMPARE(s.cashText, cash);
    QCOMPARE(s.tipText, tip);
}

// --- Marking and sorting ------------------------------------------------------------------

void TestPayment::markingAndSorting_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("marks"); // per row: x marked, o unmarked, - no mark
    QTest::addColumn<QString>("total");
    QTest::newRow("toggle unit row") << "toggle 0"
                                     << "x-oo-"
                                     << "6,50";
    // Row 1 belongs to the unit above it and cannot be marked alone; the press changes neither the
    // marks nor the total.
    QTest::newRow("toggle ingredient row") << "toggle 1"
                                           << "o-oo-"
                                           << "0,00";
    QTest::newRow("toggle discount row") << "toggle 4"
                                         << "o-oo-"
                                         << "0,00";
    // 6,50 + 7,50 + 4,00 = 18,00. The discount row's -1,80 is not taken off, because the session's
    // own discount is 0 here.
    QTest::newRow("select all") << "all"
                                << "x-xx-"
                                << "18,00";
    // Once the units are all marked, the same call takes the marks away again.
    QTest::newRow("select all twice") << "all all"
                                      << "o-oo-"
                                      << "0,00";
    // Entering a seat number marks that seat's units, here rows 2 and 3: 7,50 + 4,00 = 11,50.
    QTest::newRow("seat 2") << "seat 2"
                            << "o-xx-"
                            << "11,50";
}

// Three units (one with an ingredient row) and a discount row of 10 %.
void TestPayment::markingAndSorting() {
    QFETCH(QString, action);
    QFETCH(QString, marks);
    QFETCH(QString, total);
    TempProgramFolder folder;
    PaymentContext ctx = tableContext(2);
    ctx.order.kundenRabatt = 0; // the discount row itself is not counted
    PaymentSession s(ctx);
    // The rows are put in directly and load() is not called, so the test needs no database. Row 1
    // belongs to the beer in row 0, and row 4 is the discount on the whole order.
    s.grid.rows = {item("1", "1", "Bier", "6,50"), marker("ZT", "ohne Schaum"),
                   item("2", "2", "Wein", "7,50"), item("3", "2", "Wasser", "4,00"),
                   marker("KRT", "K-Rabatt 10%")};
    // 10 % of the 18,00 that the three units add up to.
    s.grid.rows[4][paygrid::Value] = "-1,80";
    const QStringList steps = action.split(' ');
    // The words of action are run from left to right. "toggle" and "seat" take the next word as
    // their argument and move i past it; as the arguments are digits, the comparisons that follow
    // in the same pass do not match them.
    for (int i = 0; i < steps.size(); ++i) {
        if (steps[i] == "toggle") s.gridPressed(steps[++i].toInt(), paygrid::Mark);
        if (steps[i] == "all") s.selectAll();
        if (steps[i] == "seat") {
            s.startSeatNumber();
            s.pressKey(steps[++i]);
        }
    }
    QString shown;
    // Whether a row is a unit is asked first, since the mark of a marker row has no meaning. The
    // result has one character per row, such as "x-oo-".
    for (int r = 0; r < s.grid.rowCount(); ++r)
        shown += !s.grid.isItemRow(r) ? '-' : (s.grid.isMarked(r) ? 'x' : 'o');
    QCOMPARE(shown, marks);
    // With nothing marked the total may be an empty text, for example when no press has had an
    // effect yet. Both forms count as 0,00 here.
    QCOMPARE(s.totalText.isEmpty() ? QString("0,00") : s.totalText, total);

    // Sorting: the marker moves with the column and turns on the second sort.
    s.sortBy(paygrid::Name);
    // A first sort on a column is ascending and puts "> " before its title; sorting the same
    // column again turns it to descending and "< ". Of Bier, Wasser and Wein, Bier leads first and
    // Wein leads after the second sort.
    QCOMPARE(s.grid.headers[paygrid::Name], QString("> Artikel"));
    QCOMPARE(s.grid.cell(0, paygrid::Name), QString("Bier"));
    s.sortBy(paygrid::Name);
    QCOMPARE(s.grid.headers[paygrid::Name], QString("< Artikel"));
    QCOMPARE(s.grid.cell(0, paygrid::Name), QString("Wein"));
    s.sortBy(paygrid::Value);
    // Sorting another column gives the old one its plain title back. The value column has no title
    // of its own, so the marker stands there alone.
    QCOMPARE(s.grid.headers[paygrid::Name], QString("Artikel"));
    QCOMPARE(s.grid.headers[paygrid::Value], QString("> "));
}

// --- The grid of an order -------------------------------------------------------------------

// Quantity 3 with ingredients and a side dish, a free text, a customer
// discount; rates by meaning; codes that are not ingredient codes are ignored.
void TestPayment::gridOfOrder() {
    QFETCH(TestBackend, backend);
    KASSE_BILLING_FIXTURE(fx, backend);
    fx.exec("INSERT INTO tbl_zutaten (ID, Zutaten) VALUES (12, 'Zwiebeln'), (13, 'Käse')");
    // 18.0 is the price of one unit and 3 the quantity. The last two numbers are the in-house rate
    // and the takeaway rate, in that order.
    const qint64 burger = fx.addOrderLine(5, "0401", "Burger", 18.0, 3, 7.7, 2.5);
    // In the code text, the number is an ingredient ID and the letter says how it is meant: 12a
    // becomes "ohne Zwiebeln" and 13b "extra Käse". The rest of the text must neither give a row
    // nor reach the database as a statement.
    fx.exec("UPDATE tbl_temp SET tpZutaten = ?, tpBeilage = 'Pommes', tpSitzplatz = '1' WHERE ID = ?",
            {"12a, 13b, 9x); DELETE FROM tbl_temp; --", burger});
    const qint64 text = fx.addOrderLine(5, "FRTEXT", "ohne Salz", 0.0, 1, 0, 0);
    fx.exec("UPDATE tbl_temp SET tpSitzplatz = '2' WHERE ID = ?", {text});

    PaymentContext ctx = tableContext(1);
    ctx.order.kundenRabatt = 10;
    PaymentSession s(ctx);
    QString error;
    QVERIFY2(s.load(&error), qPrintable(error));

    // The line of quantity 3 is split into three units, and each repeats its own ingredient and
    // side dish rows: 3 x 4 rows, then the free text and the discount, 14 in total. Row 4 is
    // therefore the second burger, row 12 the free text and row 13 the discount.
    QCOMPARE(kinds(s.grid), QStringList({"item", "ZT", "ZT", "BL", "item", "ZT", "ZT", "BL", "item", "ZT",
                                         "ZT", "BL", "item", "KRT"}));
    QCOMPARE(s.grid.cell(1, paygrid::Name), QString("ohne Zwiebeln"));
    QCOMPARE(s.grid.cell(2, paygrid::Name), QString::fromUtf8("extra Käse"));
    QCOMPARE(s.grid.cell(3, paygrid::Name), QString("BL: Pommes"));
    // A unit row counts as 1, while LineVol keeps the quantity of the order line it was split
    // from.
    QCOMPARE(s.grid.cell(4, paygrid::Anzahl), QString("1"));
    QCOMPARE(s.grid.cell(4, paygrid::Preis), QString("18,00"));
    QCOMPARE(s.grid.cell(4, paygrid::LineVol), QString("3"));
    QCOMPARE(s.grid.cell(4, paygrid::TaxOut), QString("2,5"));
    QCOMPARE(s.grid.cell(4, paygrid::TaxIn), QString("7,7"));
    // A free text shows no quantity or price but still has the value 0,00, so it can be part of
    // the sum.
    QCOMPARE(s.grid.cell(12, paygrid::Anzahl), QString());
    QCOMPARE(s.grid.cell(12, paygrid::Preis), QString());
    QCOMPARE(s.grid.cell(12, paygrid::Value), QString("0,00"));
    QCOMPARE(s.grid.cell(13, paygrid::Name), QString("K-Rabatt 10%"));
    // The three burgers make 54,00; 10 % of that is 5,40, and 48,60 remains as the total.
    QCOMPARE(s.grid.cell(13, paygrid::Value), QString("-5,40"));
    // Three burgers and the free text. Ingredient, side dish and discount rows are not counted as
    // marked.
    QCOMPARE(s.grid.markedCount(), 4);
    QCOMPARE(s.totalText, QString("48,60"));
    QCOMPARE(s.grid.headers[paygrid::Name], QString("Artikel"));
    // Loading leaves the order lines as they were, and the DELETE inside the ingredient text has
    // not run.
    QCOMPARE(fx.count("tbl_temp"), 2);
}

// A press on the name cell, then 1 and 2: the seat 12 is stored for the line.
void TestPayment::seatEntryStoresBound() {
    QFETCH(TestBackend, backend);
    KASSE_BILLING_FIXTURE(fx, backend);
    const qint64 id = fx.addOrderLine(5, "2201", "Lagerbier", 6.5, 2, 7.7, 2.5);
    PaymentSession s(tableContext(2));
    QVERIFY(s.load());
    // The column decides what a press does: the mark cell toggles the unit, while the name cell
    // sends the keypad to that row's seat.
    s.gridPressed(0, paygrid::Name);
    QCOMPARE(s.keypadTarget, int(PaymentSession::Seat));
    s.pressKey("1");
    s.pressKey("2");
    QCOMPARE(s.grid.cell(0, paygrid::Sitz), QString("12"));
    QCOMPARE(s.grid.cell(1, paygrid::Sitz), QString()); // the other unit shows its seat after a refill
    // The seat is written while it is being typed; no confirming step follows the second digit.
    QCOMPARE(fx.scalar("SELECT tpSitzplatz FROM tbl_temp WHERE ID = ?", {id}).toString(), QString("12"));
    // A seat text reaches the database only as a value.
    s.grid.setCell(0, paygrid::Sitz, "1'; DELETE FROM tbl_temp; --");
    // Ends the seat entry by hand and sends a digit to the cash field. After these steps the text
    // put into the seat cell has to be in the database.
    s.sitzTyping = false;
    s.cashText.clear();
    s.setKeypadTarget(PaymentSession::Cash);
    s.pressKey("5");
    // The text comes back unchanged, quote included, and the order line still exists, so it was
    // stored as a value and not run as SQL.
    QCOMPARE(fx.scalar("SELECT tpSitzplatz FROM tbl_temp WHERE ID = ?", {id}).toString(),
             QString("1'; DELETE FROM tbl_temp; --"));
}

// --- Settling ---------------------------------------------------------------------------

// Three of five units paid, then the rest: two bills, the table freed.
void TestPayment::splitBillWalk() {
    QFETCH(TestBackend, backend);
    KASSE_BILLING_FIXTURE(fx, backend);
    openTable(fx);
    const qint64 beer = fx.addOrderLine(5, "2201", "Lagerbier", 6.5, 3, 7.7, 2.5);
    const qint64 soup = fx.addOrderLine(5, "0101", "Tagessuppe", 8.5, 2, 7.7, 2.5);
    // Starts as false, so a true at the end can only come from the session's callback. The
    // callback holds a reference to this local, which is declared before the session and so
    // outlives it.
    bool posEnabled = false;
    PaymentContext ctx = tableContext(2);
    ctx.setPosEnabled = [&](bool on) { posEnabled = on; };
    PaymentSession s(ctx);
    QVERIFY(s.load());
    // 3 beers and 2 soups, one row per unit. In split mode nothing is marked after loading.
    QCOMPARE(s.grid.rowCount(), 5);
    QCOMPARE(s.grid.markedCount(), 0);

    // Rows 0 to 2 are the beers and rows 3 and 4 the soups. Two beers and one soup make 2 x 6,50 +
    // 8,50 = 21,50.
    s.gridPressed(0, paygrid::Mark); // beer
    s.gridPressed(1, paygrid::Mark); // beer
    s.gridPressed(3, paygrid::Mark); // soup
    QCOMPARE(s.totalText, QString("21,50"));
    s.cashText = "30";
    SettleOutcome first = s.settleButton(0);
    QCOMPARE(int(first.status), int(SettleStatus::Booked));
    QVERIFY(!first.paidInFull);
    QVERIFY(!first.closeDialog);
    // Units are booked one by one: the two beers give two lines of quantity 1, not one line of
    // quantity 2.
    QCOMPARE(soldLines(fx, first.booking.billId),
             QStringList({"Lagerbier|1|6.5|7.7", "Lagerbier|1|6.5|7.7", "Tagessuppe|1|8.5|7.7"}));
    QCOMPARE(fx.scalar("SELECT Summe FROM tbl_bestellungen WHERE ID = ?", {first.booking.billId}).toDouble(),
             21.5);
    // The paid units are taken off the open order lines: 3 - 2 beers and 2 - 1 soups leave one of
    // each.
    QCOMPARE(fx.scalar("SELECT tpProdVol FROM tbl_temp WHERE ID = ?", {beer}).toInt(), 1);
    QCOMPARE(fx.scalar("SELECT tpProdVol FROM tbl_temp WHERE ID = ?", {soup}).toInt(), 1);
    // After a part payment the session fills its grid again from what is left and empties the
    // fields, so it can be used for the next guest without a new load().
    QCOMPARE(s.grid.rowCount(), 2);
    QCOMPARE(s.grid.markedCount(), 0);
    QCOMPARE(s.cashText, QString());
    QCOMPARE(s.totalText, QString());
    // The table stays taken while units are open. Likewise the "reset" command and the callback do
    // not come until the last unit is paid.
    QCOMPARE(fx.count("tbl_tische", "BonNr = 5"), 1);
    QVERIFY(first.command.isEmpty());
    QVERIFY(!posEnabled);

    s.selectAll();
    // The remaining beer and soup: 6,50 + 8,50. Cash was emptied after the first bill and is left
    // empty, which settling accepts.
    QCOMPARE(s.totalText, QString("15,00"));
    SettleOutcome second = s.settleButton(0);
    QCOMPARE(int(second.status), int(SettleStatus::Booked));
    QVERIFY(second.paidInFull);
    QVERIFY(second.closeDialog);
    QCOMPARE(soldLines(fx, second.booking.billId),
             QStringList({"Lagerbier|1|6.5|7.7", "Tagessuppe|1|8.5|7.7"}));
    QCOMPARE(fx.count("tbl_bestellungen"), 2);
    // A line whose last unit is paid is removed, not kept with quantity 0. With no line left, the
    // table entry goes too.
    QCOMPARE(fx.count("tbl_temp", "tpBonID = 5"), 0);
    QCOMPARE(fx.count("tbl_tische", "BonNr = 5"), 0);
    QCOMPARE(second.command, QString("reset"));
    QVERIFY(posEnabled);
}

void TestPayment::refusedSettling_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<bool>("markAll");
    QTest::addColumn<QString>("cash");
    QTest::addColumn<QString>("tip");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("prompt");
    for (TestBackend b : testBackends()) {
        // The macro fills the backend column itself, so the values that follow start at the second
        // column.
        KASSE_BACKEND_ROW(b, "cash below total")
            << true << "10"
            << "" << int(SettleStatus::CashTooLow) << "Korrigieren Sie Ihren BAR-Betrag!";
        // The second character is the letter O. A text that is no number is handled like too
        // little cash, with the same prompt.
        KASSE_BACKEND_ROW(b, "cash not a number")
            << true << "1O"
            << "" << int(SettleStatus::CashTooLow) << "Korrigieren Sie Ihren BAR-Betrag!";
        // Cash is high enough here, so the missing marks are the one reason to refuse. This case
        // gives a status but no message box.
        KASSE_BACKEND_ROW(b, "no row marked") << false << "50"
                                              << "" << int(SettleStatus::NothingMarked) << "";
        // The check compares cash and total only, the tip plays no part.
        KASSE_BACKEND_ROW(b, "cash equal to total with tip") << true << "13"
                                                             << "2" << int(SettleStatus::Booked) << "";
        // An empty field is not the same as an amount that is too low: the bill is booked and 0 is
        // stored as the cash given.
        KASSE_BACKEND_ROW(b, "empty cash") << true << ""
                                           << "" << int(SettleStatus::Booked) << "";
    }
}

void TestPayment::refusedSettling() {
    QFETCH(TestBackend, backend);
    QFETCH(bool, markAll);
    QFETCH(QString, cash);
    QFETCH(QString, tip);
    QFETCH(int, status);
    QFETCH(QString, prompt);
    KASSE_BILLING_FIXTURE(fx, backend);
    openTable(fx);
    fx.addOrderLine(5, "2201", "Lagerbier", 6.5, 2, 7.7, 2.5);
    // Mode 1 marks the two beers on loading and mode 2 leaves them unmarked, so the row needs no
    // presses on the grid.
    PaymentSession s(tableContext(markAll ? 1 : 2));
    QVERIFY(s.load());
    s.cashText = cash;
    s.tipText = tip;
    // Answers a message box with button 1 and keeps its text, so the test does not stop to wait
    // for a user.
    MsgBoxAnswerer answers({1});
    const SettleOutcome out = s.settleButton(0);
    QCOMPARE(int(out.status), status);
    QCOMPARE(answers.prompts(), prompt.isEmpty() ? QStringList() : QStringList{prompt});
    const bool booked = status == int(SettleStatus::Booked);
    QCOMPARE(fx.count("tbl_bestellungen"), booked ? 1 : 0);
    // The two beers are one order line, so an order still open counts 1 here, not 2.
    QCOMPARE(fx.count("tbl_temp", "tpBonID = 5"), booked ? 0 : 1);
    if (booked) {
        // The booked cases have either no cash or exactly the total of 2 x 6,50 = 13, so two
        // values are enough. The tip is stored in its own column and not taken off the cash.
        QCOMPARE(fx.scalar("SELECT Gegeben FROM tbl_bestellungen").toDouble(), cash.isEmpty() ? 0.0 : 13.0);
        QCOMPARE(fx.scalar("SELECT Trinkgeld FROM tbl_bestellungen").toDouble(), tip.isEmpty() ? 0.0 : 2.0);
    } else {
        QCOMPARE(s.cashText, cash); // the marking and the fields stay for a correction
        QCOMPARE(s.grid.markedCount(), markAll ? 2 : 0);
    }
}

void TestPayment::houseModeRate_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<int>("orderMode");
    QTest::addColumn<QString>("chosen"); // "" keeps the mode the dialog opened with
    QTest::addColumn<QString>("openedWith");
    QTest::addColumn<double>("rate");
    for (TestBackend b : testBackends()) {
        KASSE_BACKEND_ROW(b, "table order in house") << 1 << ""
                                                     << "2" << 7.7;
        // House mode "2" is eating in and "1" is takeaway. Switching it changes the rate although
        // the order remains a table order.
        KASSE_BACKEND_ROW(b, "table order switched to takeaway") << 1 << "1"
                                                                 << "2" << 2.5;
        KASSE_BACKEND_ROW(b, "takeaway order") << 3 << ""
                                               << "1" << 2.5;
        KASSE_BACKEND_ROW(b, "takeaway order eaten in") << 3 << "2"
                                                        << "1" << 7.7;
    }
}

// The order lines hold the in-house rate (tpProdTax, 7,7) and the takeaway
// rate (tpProdTax2, 2,5); the bill takes the rate of its house mode.
void TestPayment::houseModeRate() {
    QFETCH(TestBackend, backend);
    QFETCH(int, orderMode);
    QFETCH(QString, chosen);
    QFETCH(QString, openedWith);
    QFETCH(double, rate);
    KASSE_BILLING_FIXTURE(fx, backend);
    openTable(fx, orderMode);
    fx.addOrderLine(5, "0101", "Tagessuppe", 8.5, 1, 7.7, 2.5);
    PaymentSession s(tableContext(1, orderMode));
    QVERIFY(s.load());
    QCOMPARE(s.hausMode, openedWith);
    // The choice has to come after load() and before settling, as it does in the dialog: the
    // session opens with the mode that fits the order, and the booking uses the mode set last.
    if (!chosen.isEmpty()) s.setHausMode(chosen);
    const SettleOutcome out = s.settleButton(0);
    QCOMPARE(int(out.status), int(SettleStatus::Booked));
    QCOMPARE(soldLines(fx, out.booking.billId), QStringList({"Tagessuppe|1|8.5|" + QString::number(rate)}));
    // The bill keeps the order's own mode even where the rate was switched: a table order taken
    // away is booked at 2,5 but stored with 1.
    QCOMPARE(fx.scalar("SELECT TischMode FROM tbl_bestellungen").toInt(), orderMode);
}

// The order's customer discount (10 %) shows as the grid's last row and is
// booked as one discount row per rate; a customer linked in the dialog adds
// the discount line to the bill lines.
void TestPayment::customerDiscountRows() {
    QFETCH(TestBackend, backend);
    KASSE_BILLING_FIXTURE(fx, backend);
    openTable(fx);
    fx.exec("INSERT INTO TBL_KUNDEN (oKID, KNummer, KName) VALUES (7, '1007', 'Muster')");
    fx.addOrderLine(5, "2201", "Lagerbier", 10.0, 2, 7.7, 2.5);
    // Both rates are 2.5 for this line, so the order has two different rates even though the whole
    // bill is eaten in.
    fx.addOrderLine(5, "0101", "Tagessuppe", 20.0, 1, 2.5, 2.5);
    PaymentContext ctx = tableContext(1);
    QList<qint64> customers;
    // Keeps the customer ID of each call in sequence, so the test can check both the calls and
    // their order.
    ctx.customerChanged = [&](const PaymentContext& c) { customers << c.order.kundenID; };
    PaymentSession s(ctx);
    QVERIFY(s.load());
    QCOMPARE(s.grid.rowCount(), 3);

    CustomerLink link;
    link.oKID = 7;
    link.rabatt = 10;
    link.billRabatt = 10;
    link.kundenText = "Muster";
    link.address = "Kunden-Nr.: 1007\r\nMuster";
    // Linking works on a session already loaded: the discount row is added, the three units keep
    // their marks, and the total falls from 40,00 to 36,00.
    s.linkCustomer(link);
    QCOMPARE(s.grid.rowCount(), 4);
    QCOMPARE(s.grid.cell(3, paygrid::Name), QString("K-Rabatt 10%"));
    QCOMPARE(s.grid.cell(3, paygrid::Value), QString("-4,00"));
    QCOMPARE(s.grid.markedCount(), 3);
    QCOMPARE(s.totalText, QString("36,00"));
    QCOMPARE(s.address, link.address);
    // The lines for the printed bill carry the discount as one line of -4,00. Its label is the
    // given text with the percentage joined on without a space, unlike the grid's "K-Rabatt 10%".
    const LineList lines = s.grid.collectMarkedLines(s.kRabatt2, "Kundenrabatt");
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lineCell(lines.last(), 1), QString("KRT"));
    QCOMPARE(lineCell(lines.last(), 3), QString("Kundenrabatt10%"));
    QCOMPARE(lineCell(lines.last(), 5), QString("-4,00"));

    const SettleOutcome out = s.settleButton(0);
    QCOMPARE(int(out.status), int(SettleStatus::Booked));
    // Each rate has goods for 20,00, two beers at 7,7 and one soup at 2,5, so each gets a discount
    // row of -2. Together they equal the single -4,00 of the grid, while the sales per rate stay
    // correct.
    QCOMPARE(soldLines(fx, out.booking.billId),
             QStringList({"Lagerbier|1|10|7.7", "Lagerbier|1|10|7.7", "Tagessuppe|1|20|2.5",
                          "K-Rabatt 10%|1|-2|7.7", "K-Rabatt 10%|1|-2|2.5"}));
    QCOMPARE(fx.scalar("SELECT Summe FROM tbl_bestellungen").toDouble(), 36.0);
    QCOMPARE(fx.scalar("SELECT KundenID FROM tbl_bestellungen").toInt(), 7);
    // The customer's address text is stored with the bill in the column Artikel.
    QCOMPARE(fx.scalar("SELECT Artikel FROM tbl_bestellungen").toString(), link.address);
    QCOMPARE(customers, QList<qint64>({7, 0})); // linked, then dropped after the bill
}

void TestPayment::paymentMethodFlags_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<int>("message");
    QTest::addColumn<int>("bar");
    QTest::addColumn<int>("drawer");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("prompt"); // first line of the box
    QTest::addColumn<int>("bezahlt");    // -2: nothing booked
    for (TestBackend b : testBackends()) {
        KASSE_BACKEND_ROW(b, "plain method") << 0 << 0 << 0 << 1 << "" << -1;
        // A method with the drawer flag leaves Bezahlt at 0; the other booked cases store -1.
        KASSE_BACKEND_ROW(b, "drawer method books unpaid") << 0 << 0 << 1 << 1 << "" << 0;
        // With message 1, the bar flag decides when the box appears. At 0 it comes before the
        // booking and can still stop it: answer 1 goes on and answer 2 cancels.
        KASSE_BACKEND_ROW(b, "terminal step, go on")
            << 1 << 0 << 0 << 1
            << QString::fromUtf8("Führen Sie zuerst die Transaktion am Zahlungsterminal aus.") << -1;
        KASSE_BACKEND_ROW(b, "terminal step cancelled")
            << 1 << 0 << 0 << 2
            << QString::fromUtf8("Führen Sie zuerst die Transaktion am Zahlungsterminal aus.") << -2;
        // With bar at 1 the box comes after the booking and just reports that it is done.
        KASSE_BACKEND_ROW(b, "done box after booking") << 1 << 1 << 0 << 1 << "Vorgang abgeschlossen!" << -1;
    }
}

void TestPayment::paymentMethodFlags() {
    QFETCH(TestBackend, backend);
    QFETCH(int, message);
    QFETCH(int, bar);
    QFETCH(int, drawer);
    QFETCH(int, answer);
    QFETCH(QString, prompt);
    QFETCH(int, bezahlt);
    KASSE_BILLING_FIXTURE(fx, backend);
    openTable(fx);
    // The methods already in the table are switched off, so the new one is the only one offered
    // and the session uses it without a choice being made.
    fx.exec("UPDATE TBL_ZAHLUNG SET ZMAKTIV = 0");
    fx.exec(
        "INSERT INTO TBL_ZAHLUNG (ZMNAME, ZMAKTIV, ZMMESSAGE, ZMBAR, ZMDRAWER) VALUES ('Twint', 1, ?, ?, ?)",
        {message, bar, drawer});
    fx.addOrderLine(5, "2201", "Lagerbier", 6.5, 1, 7.7, 2.5);
    PaymentSession s(tableContext(1));
    QVERIFY(s.load());
    QCOMPARE(s.methods.size(), 1);
    QCOMPARE(s.method()->name, QString("Twint"));
    MsgBoxAnswerer answers({answer});
    const SettleOutcome out = s.settleButton(0);
    const QStringList prompts = answers.prompts();
    // Just the first line of the box is compared, as more text may follow it. No box at all counts
    // as an empty text.
    QCOMPARE(prompts.isEmpty() ? QString() : prompts.first().section("\r\n", 0, 0), prompt);
    if (bezahlt == -2) {
        QCOMPARE(int(out.status), int(SettleStatus::Cancelled));
        QCOMPARE(fx.count("tbl_bestellungen"), 0);
        // Cancelling leaves the unit marked, so the same bill can be settled again at once.
        QCOMPARE(s.grid.markedCount(), 1);
        return;
    }
    QCOMPARE(int(out.status), int(SettleStatus::Booked));
    QCOMPARE(fx.scalar("SELECT Bezahlt FROM tbl_bestellungen").toInt(), bezahlt);
    QCOMPARE(fx.scalar("SELECT Cashmode FROM tbl_bestellungen").toString(), QString("Twint"));
}

void TestPayment::guestCount_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<QString>("keys"); // typed on the guest keypad after the start value "1"
    QTest::addColumn<int>("guests");   // -1: refused
    for (TestBackend b : testBackends()) {
        // The field starts with "1" and keys are appended to it, so 2 gives 12. To enter 2 the
        // field has to be cleared first.
        KASSE_BACKEND_ROW(b, "2 appended to 1") << "2" << 12;
        KASSE_BACKEND_ROW(b, "cleared, then 2") << "C2" << 2;
        KASSE_BACKEND_ROW(b, "cleared and empty") << "C" << -1;
        // Five zeros after the starting 1 make 100000, which is more than 16 bits can hold.
        KASSE_BACKEND_ROW(b, "above 16 bits") << "00000" << -1;
    }
}

// With GLOBAL/Gastprotokoll = 1 the count is asked first and stored with the bill.
void TestPayment::guestCount() {
    QFETCH(TestBackend, backend);
    QFETCH(QString, keys);
    QFETCH(int, guests);
    KASSE_BILLING_FIXTURE(fx, backend);
    openTable(fx);
    setSetting("GLOBAL", "Gastprotokoll", "1");
    fx.addOrderLine(5, "2201", "Lagerbier", 6.5, 1, 7.7, 2.5);
    PaymentSession s(tableContext(1));
    QVERIFY(s.load());
    // The first press does not book; it asks for the count and leaves the bill waiting.
    // saveGuests() then goes on with the settling, so settleButton() is not called a second time.
    QCOMPARE(int(s.settleButton(0).status), int(SettleStatus::GuestCountAsked));
    QCOMPARE(s.guestText, QString("1"));
    for (const QChar k : keys) {
        if (k == QLatin1Char('C'))
            s.guestText.clear();
        else
            typeGuestKey(s.guestText, QString(k));
    }
    const auto out = s.saveGuests();
    if (guests < 0) {
        // A refused count gives an empty result and not a status, and nothing has been booked.
        QVERIFY(!out);
        QCOMPARE(fx.count("tbl_bestellungen"), 0);
        return;
    }
    QVERIFY(out);
    QCOMPARE(int(out->status), int(SettleStatus::Booked));
    QCOMPARE(fx.scalar("SELECT GastMenge FROM tbl_bestellungen").toInt(), guests);
}

void TestPayment::orderTerminal_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<bool>("online");
    QTest::addColumn<bool>("handoff");
    QTest::addColumn<bool>("linkUp");
    QTest::addColumn<int>("status");
    for (TestBackend b : testBackends()) {
        // Offline is found before the hand-off is used, so nothing is sent. The next row gives the
        // same status, but there the send was tried and failed.
        KASSE_BACKEND_ROW(b, "no link to the main till")
            << false << true << true << int(SettleStatus::LinkMissing);
        KASSE_BACKEND_ROW(b, "link down as the bill is sent")
            << true << true << false << int(SettleStatus::LinkMissing);
        KASSE_BACKEND_ROW(b, "hand-off not there")
            << true << false << true << int(SettleStatus::HandoffMissing);
        KASSE_BACKEND_ROW(b, "bill sent to the main till")
            << true << true << true << int(SettleStatus::SentToMainTill);
    }
}

// An order terminal books nothing: it sends message "6" or says why it cannot.
void TestPayment::orderTerminal() {
    QFETCH(TestBackend, backend);
    QFETCH(bool, online);
    QFETCH(bool, handoff);
    QFETCH(bool, linkUp);
    QFETCH(int, status);
    KASSE_BILLING_FIXTURE(fx, backend);
    openTable(fx);
    const qint64 beer = fx.addOrderLine(5, "2201", "Lagerbier", 6.5, 1, 7.7, 2.5);
    const qint64 soup = fx.addOrderLine(5, "0101", "Tagessuppe", 8.5, 1, 7.7, 2.5);
    // The lines get different terminal IDs. The message checked below carries 4711, the one that
    // is not 0.
    fx.exec("UPDATE tbl_temp SET tpTerminalID = 0 WHERE ID = ?", {beer});
    fx.exec("UPDATE tbl_temp SET tpTerminalID = 4711 WHERE ID = ?", {soup});
    RecordingHandoff link;
    link.up = linkUp;
    setMainTillHandoff(handoff ? &link : nullptr);
    PaymentContext ctx = tableContext(1);
    // This makes the till an order terminal: settling goes to the hand-off and not to the
    // database.
    ctx.order.kassenStatus = 2;
    ctx.order.hauptkasseOnline = online;
    PaymentSession s(ctx);
    QVERIFY(s.load());
    s.cashText = "20";
    s.tipText = "1,5";
    MsgBoxAnswerer answers({1});
    const SettleOutcome out = s.settleButton(1);
    // Taken out before the checks that follow, because link is a local and a failing check returns
    // from the function at once.
    setMainTillHandoff(nullptr);
    QCOMPARE(int(out.status), status);
    // Whatever the outcome, the terminal writes no bill and both order lines stay open.
    QCOMPARE(fx.count("tbl_bestellungen"), 0);
    QCOMPARE(fx.count("tbl_temp", "tpBonID = 5"), 2);
    if (status == int(SettleStatus::LinkMissing)) {
        // Said at once; a send that failed books nothing and waits for nothing.
        QCOMPARE(answers.prompts(), QStringList({"WARNUNG!\r\n\r\nKeine Verbindung mit Hauptkasse."}));
        // Tells the two cases of a missing link apart: offline makes no attempt, while a link that
        // fails during sending makes exactly one and does not repeat it.
        QCOMPARE(link.sent.size(), online ? 1 : 0);
    } else if (status == int(SettleStatus::HandoffMissing)) {
        QCOMPARE(answers.prompts(), QStringList({mainTillHandoffMissingText()}));
    } else {
        QVERIFY(answers.prompts().isEmpty());
        QCOMPARE(link.sent.size(), 1);
        // The fields go by position, so their order and number are part of what the receiver
        // relies on. Cash and tip are sent as typed, the tip with its comma, and "Bar" is the name
        // of the payment method.
        QCOMPARE(link.sent.first(),
                 QStringList({"6",       "4711", "5", "182", "0", "Bar", "20", "2", "0", "",  "1,5",
                              "Tisch 5", "0",     "5", "1",   "",  "1",   "0",  "1", "2", "2", "1"}));
    }
}

void TestPayment::separateTickets_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<int>("kassenStatus");
    QTest::addColumn<QString>("copyRoute");
    for (TestBackend b : testBackends()) {
        KASSE_BACKEND_ROW(b, "till prints") << 0 << "0";
        KASSE_BACKEND_ROW(b, "till prints with a copy on route 2") << 0 << "2";
        KASSE_BACKEND_ROW(b, "order terminal sends message 56") << 2 << "2";
    }
}

// Two marked kitchen units and a marked counter unit: "Speisen - Talon" gives
// two talons and flags the kitchen line; a second press prints nothing; the
// counter unit keeps its flag; everything stays marked and unpaid.
void TestPayment::separateTickets() {
    QFETCH(TestBackend, backend);
    QFETCH(int, kassenStatus);
    QFETCH(QString, copyRoute);
    KASSE_BILLING_FIXTURE(fx, backend);
    openTable(fx);
    // The settings have to be in place before printTalons() runs. The two "file:" printers write
    // into the test's folder, so the tickets can be read back as bytes.
    setSetting("DRUCKER", "KuechenPrint", "2");
    setSetting("DRUCKER", "KuechenPrinter", "file:data/kueche.bin");
    setSetting("DRUCKER", "ThekePrint", "4");
    setSetting("DRUCKER", "KuechenPrinter2", "file:data/kopie.bin");
    setSetting("DRUCKER", "CopyKuechenPrint", copyRoute);
    // Without this pause of 0 the cases with a copy could wait between the two prints.
    setReceiptCopyPause(0);
    strLanguage = "german";
    const qint64 schnitzel = fx.addOrderLine(5, "0201", "Wiener Schnitzel", 32.0, 2, 7.7, 2.5);
    const qint64 beer = fx.addOrderLine(5, "2201", "Lagerbier", 6.5, 1, 7.7, 2.5);
    // tpMode 2 makes the beer a counter unit; the schnitzel line keeps the default and counts as
    // kitchen.
    fx.exec("UPDATE tbl_temp SET tpMode = 2 WHERE ID = ?", {beer});
    RecordingHandoff link;
    setMainTillHandoff(&link);
    PaymentContext ctx = tableContext(1);
    ctx.order.kassenStatus = kassenStatus;
    PaymentSession s(ctx);
    QVERIFY(s.load());

    const TalonOutcome first = s.printTalons(1);
    // Three units are marked but just the two from the kitchen count. The order terminal gives the
    // same number although it prints nothing itself.
    QCOMPARE(first.units, 2);
    const QByteArray printed = fx.folder().readFile("data/kueche.bin");
    const QByteArray copy = fx.folder().readFile("data/kopie.bin");
    if (kassenStatus == 2) {
        QCOMPARE(int(first.status), int(TalonStatus::SentToMainTill));
        QVERIFY(printed.isEmpty());
        QVERIFY(copy.isEmpty());
        QCOMPARE(link.sent, QList<QStringList>({{"56", "5", "182", "Tisch 5", "1", "1"}}));
    } else {
        QCOMPARE(int(first.status), int(TalonStatus::Printed));
        QCOMPARE(printed.count("Wiener Schnitzel"), 2);
        QVERIFY(!printed.contains("Lagerbier"));
        // With route 2 the second printer gets the same bytes as the first; with route 0 it gets
        // nothing.
        QCOMPARE(copy, copyRoute == "2" ? printed : QByteArray());
        QVERIFY(link.sent.isEmpty());
    }
    // Printed here; an order terminal's units stay claimed for the main till,
    // which prints them on "56".
    const int talonFlag =
        fx.scalar("SELECT tpBestellTalonPrint FROM tbl_temp WHERE ID = ?", {schnitzel}).toInt();
    // The flag has three states in this test: 0 for no ticket, 1 for printed, and below 0 for
    // claimed by a terminal but not yet printed. Setting 1 at the terminal would say that tickets
    // exist which the main till still has to print.
    if (kassenStatus == 2)
        QVERIFY(talonFlag < 0);
    else
        QCOMPARE(talonFlag, 1);
    QCOMPARE(fx.scalar("SELECT tpBestellTalonPrint FROM tbl_temp WHERE ID = ?", {beer}).toInt(), 0);

    // Again: the kitchen units have their talons, so the till prints nothing
    // more (an order terminal passes the request on; the main till finds the
    // flags set).
    s.printTalons(1);
    setMainTillHandoff(nullptr);
    // The files are the same as after the first press, so nothing was added. At the order terminal
    // both are still empty.
    QCOMPARE(fx.folder().readFile("data/kueche.bin"), printed);
    QCOMPARE(fx.folder().readFile("data/kopie.bin"), copy);
    QCOMPARE(s.grid.markedCount(), 3);
    QCOMPARE(fx.count("tbl_bestellungen"), 0);
    QCOMPARE(fx.scalar("SELECT tpProdVol FROM tbl_temp WHERE ID = ?", {schnitzel}).toInt(), 2);

    // The units with talons are settled as usual.
    if (kassenStatus != 2) {
        // Having a ticket does not keep a unit from being paid: the units stayed marked, so the
        // whole order is settled with one bill.
        const SettleOutcome paid = s.settleButton(0);
        QCOMPARE(int(paid.status), int(SettleStatus::Booked));
        QVERIFY(paid.paidInFull);
        QCOMPARE(fx.count("tbl_bestellungen"), 1);
    }
}

// The test class with Q_OBJECT is declared in this source file and not in a header, so the code
// moc generates for it has to be included below, after the class.
QTEST_MAIN(TestPayment)
#include "tst_payment.moc"
