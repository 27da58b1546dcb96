/*
 * Tests the options of an order line from string and geometry functions up to whole dialogs acting
 * on a booked line. An option is a text, a price text and a code; optionsForSave folds a list of
 * them into one price and two joined columns, and optionsOfLine unfolds such columns again. The
 * database tests book the article kPlain, change the line through the code under test and compare
 * the stored row through lineRow. Terminal messages are caught by a callback in the OrderContext.
 * Some tests also set program-wide variables such as intKassenStatus, so the order of steps inside
 * a test matters.
 */
#include "core/convert.h"
#include "core/database.h"
#include "core/msgbox.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "core/sqldialect.h"
#include "orderentryfixture.h"
#include "pos/frmartikeldetails.h"
#include "pos/frmbeilage.h"
#include "pos/lineoptions.h"
#include "pos/posstate.h"
#include "pos/terminalmessages.h"
#include "pos/touchbutton.h"
#include "printing/customerdisplay.h"
#include "testsupport.h"

#include <QLineEdit>
#include <QTreeWidget>
#include <QtTest>

using namespace oefix;

// The side dish and the ingredient options of an order line: their rules,
// the two dialogs and the messages an order terminal sends (SQLite and
// PostgreSQL).
class TestLineOptions : public QObject {
    Q_OBJECT
private slots:
    void cleanupTestCase();
    // Qt Test pairs a slot with its "_data" twin by name alone and runs it once per row, so the
    // two must be renamed together.
    void optionsOfLine_data();
    void optionsOfLine();
    void optionsForSave_data();
    void optionsForSave();
    void addingOptions_data();
    void addingOptions();
    void beilageLayout_data();
    void beilageLayout();
    void zutatButtons_data();
    void zutatButtons();
    void sideDishGoesToNewestLine_data();
    void sideDishGoesToNewestLine();
    void lineDetails_data();
    void lineDetails();
    void orderTerminalMessages_data();
    void orderTerminalMessages();
    void failedUpdateLeavesLine_data();
    void failedUpdateLeavesLine();
    // The last two slots have no data twin: they run once and name SQLite themselves.
    void detailsDialog();
    void noLinkStoresNothing();
};

namespace {

// Flattens options to "text|price|code" strings, so one QCOMPARE covers text, price, code and
// order at once. The inverse of options().
QStringList rows(const QList<ZutatOption>& list) {
    QStringList out;
    for (const ZutatOption& o : list)
        out << o.text + '|' + o.priceText + '|' + o.code;
    return out;
}

// Every string needs two '|' signs: the three fields are indexed without a check, and a '|' inside
// a text would shift them.
QList<ZutatOption> options(const QStringList& rows) {
    QList<ZutatOption> list;
    for (const QString& r : rows) {
        const QStringList f = r.split('|');
        list << ZutatOption{f[0], f[1], f[2]};
    }
    return list;
}

// Books article `oid` on table 5 and returns the new line's ID.
qint64 book(int oid, const OrderContext& ctx) {
    QuantityEntry q;
    const OrderBookingResult r = bookArtikel(ctx, QString::number(oid), 0, QString(), q, 0);
    // A refused booking gives 0, which lets callers check the ID with a plain QVERIFY.
    return r.booked() ? qint64(r.lineId) : 0;
}

// Preis3 is 0 and Preis4 is NULL on purpose: both ways of having no price are then present when
// detailsDialog looks at the price keys.
qint64 addIngredient(const QString& name, double p1, double p2, int mode = 1) {
    QVariant id;
    sql::insertRow(objConn(),
                   "INSERT INTO tbl_zutaten (Zutaten, Preis1, Preis2, Preis3, Preis4, ArtikelMode, zOrID) "
                   "VALUES (?, ?, ?, 0, NULL, ?, 0)",
                   {name, p1, p2, mode}, &id);
    return id.toLongLong();
}

// Puts price, codes, option prices and side dish into one string, so a test also notices a column
// that should have stayed as it was. A freshly booked kPlain line reads "4,00|||". NULL and empty
// text look the same here.
QString lineRow(qint64 id) {
    return QStringLiteral("%1|%2|%3|%4")
        .arg(formatAmount(value("SELECT tpProdPrice FROM tbl_temp WHERE ID = ?", {id}).toDouble()),
             value("SELECT tpZutaten FROM tbl_temp WHERE ID = ?", {id}).toString(),
             value("SELECT tpZutatenText FROM tbl_temp WHERE ID = ?", {id}).toString(),
             value("SELECT tpBeilage FROM tbl_temp WHERE ID = ?", {id}).toString());
}

// Has to be called before other columns are added, because the rows stream the backend as their
// first value.
void addBackends() {
    QTest::addColumn<TestBackend>("backend");
}

// Records what the customer display is given while it lives.
class DisplayRecorder : public CustomerDisplay {
public:
    QStringList shown;
    // Sets a port name and a line width and registers itself, so an instance belongs in a small
    // scope around the step whose display output counts.
    DisplayRecorder() {
        strCustomerDisplayPort = QStringLiteral("/dev/ttyS0");
        // With eight characters to a line, "Käse" is expected with four blanks behind it in
        // detailsDialog.
        intLinevolume = 8;
        setCustomerDisplay(this);
    }
    // Unregisters first, so no pointer to a dead object stays behind. The port and the width go
    // back to fixed values, not to those found by the constructor.
    ~DisplayRecorder() override {
        setCustomerDisplay(nullptr);
        strCustomerDisplayPort.clear();
        intLinevolume = 19;
    }
    // Reports success without recording, so that `shown` holds article lines only.
    PrintResult showText(const QString&, const QString&) override { return PrintResult::done(); }
    PrintResult showLines(const QString&, const QString&) override { return PrintResult::done(); }
    PrintResult showArtikel(const QString& name, double price) override {
        // The brackets make padding blanks at the end of the name visible in a comparison.
        shown << "[" + name + "] " + formatAmount(price);
        return PrintResult::done();
    }
};

} // namespace

// Qt Test runs this once after the last test function, when no row needs the database any more.
void TestLineOptions::cleanupTestCase() {
    releaseOrderDatabase();
}

void TestLineOptions::optionsOfLine_data() {
    QTest::addColumn<QString>("codes");
    QTest::addColumn<QString>("prices");
    QTest::addColumn<QStringList>("expected");
    // The letter at the end of a code stands for the word: a gives "ohne", b gives "extra", c
    // gives none.
    const QString z12 = "ohne Zwiebeln|0,00|12a";
    // Prices belong to codes by position, so 1,00 goes with 15b and 0,00 with 12a, although the
    // result lists 12 first.
    QTest::newRow("ingredient order, not code order") << "15b, 12a" << "1,00#0,00"
                                                      << QStringList{z12, "extra Käse|1,00|15b"};
    // The comma alone separates codes just as well as comma and blank, and the price "1,5" comes
    // out with two decimals as "1,50".
    QTest::newRow("plain option, blanks and no blank") << "12c,15b" << "0,50#1,5"
                                                       << QStringList{"Zwiebeln|0,50|12c", "extra Käse|1,50|15b"};
    // The unknown 99c is dropped together with its price 2,00. If only the code were skipped, 12a
    // would wrongly take 2,00 instead of 0,00.
    QTest::newRow("an ingredient gone from the master data") << "99c, 12a" << "2,00#0,00" << QStringList{z12};
    QTest::newRow("the same ingredient twice shows its first code") << "12a, 12b" << "0,00#1,00"
                                                                    << QStringList{z12};
    QTest::newRow("none") << "" << "" << QStringList();
    // The number in a code must match as a whole; a search for the leading digits would find 12 or
    // 15 here.
    QTest::newRow("a code 1 is not ingredient 12") << "1b" << "1,00" << QStringList();
}

void TestLineOptions::optionsOfLine() {
    QFETCH(QString, codes);
    QFETCH(QString, prices);
    QFETCH(QStringList, expected);
    // The order of this list, not that of the codes, decides the order of the resulting rows.
    const QList<std::pair<qint64, QString>> ingredients = {{12, "Zwiebeln"}, {15, "Käse"}};
    // The leading :: is needed because the test slot of the same name hides the free function
    // inside the class.
    QCOMPARE(rows(::optionsOfLine(codes, prices, ingredients)), expected);
}

void TestLineOptions::optionsForSave_data() {
    QTest::addColumn<double>("base");
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<double>("price");
    QTest::addColumn<QString>("codes");
    QTest::addColumn<QString>("prices");
    // 8,50 + 0,00 + 1,50 = 10,00. Codes are joined with comma and blank, prices with '#', since a
    // price itself contains a comma.
    QTest::newRow("ohne 0,00 and extra 1,50 on 8,50")
        << 8.5 << QStringList{"ohne Zwiebeln|0,00|12a", "extra Käse|1,50|15b"} << 10.0 << "12a, 15b"
        << "0,00#1,50";
    QTest::newRow("every option removed: the base price, both columns empty")
        << 8.5 << QStringList() << 8.5 << "" << "";
    // 0,10 + 0,10 + 0,20 + 1234,05 = 1234,45. The dot in "1.234,05" groups thousands and must not
    // be read as a decimal point.
    QTest::newRow("cents add up exactly") << 0.1 << QStringList{"a|0,10|1c", "b|0,20|2c", "c|1.234,05|3b"}
                                          << 1234.45 << "1c, 2c, 3b" << "0,10#0,20#1.234,05";
}

void TestLineOptions::optionsForSave() {
    QFETCH(double, base);
    QFETCH(QStringList, list);
    QFETCH(double, price);
    QFETCH(QString, codes);
    QFETCH(QString, prices);
    const LineOptionsSave s = ::optionsForSave(base, options(list));
    // Compared as whole cents, because sums of doubles such as 0.1 and 0.2 are not exact.
    QCOMPARE(amountCents(s.price), amountCents(price));
    QCOMPARE(s.codes, codes);
    QCOMPARE(s.prices, prices);
}

void TestLineOptions::addingOptions_data() {
    // Steps: "word name id price" adds (word "-" for none); the rows after all steps.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("each word its letter") << QStringList{"ohne Zwiebeln 12 0", "extra Käse 15 1,5", "- Speck 3 2"}
                                          << QStringList{"ohne Zwiebeln|0,00|12a", "extra Käse|1,50|15b",
                                                         "Speck|2,00|3c"};
    // The third step finds ingredient 15 already listed, so its row changes from 15b to 15c but
    // stays in first place, ahead of Speck.
    QTest::newRow("the same ingredient again replaces its row in place")
        << QStringList{"extra Käse 15 1", "- Speck 3 2", "- Käse 15 1"}
        << QStringList{"Käse|1,00|15c", "Speck|2,00|3c"};
    QTest::newRow("a word that is not ohne or extra is plain") << QStringList{"mit Käse 15 1"}
                                                               << QStringList{"mit Käse|1,00|15c"};
}

void TestLineOptions::addingOptions() {
    QFETCH(QStringList, steps);
    QFETCH(QStringList, expected);
    QList<ZutatOption> list;
    for (const QString& step : steps) {
        // Steps are cut at blanks, so an ingredient name in the data may not contain one.
        const QStringList f = step.split(' ');
        // The parsed price is dereferenced unchecked; the fourth field of a step must be a valid
        // number.
        addZutatOption(list, makeZutatOption(f[0] == "-" ? QString() : f[0], f[1], f[2].toLongLong(),
                                             *parseNumber(f[3])));
    }
    QCOMPARE(rows(list), expected);
    // A row given another word keeps its ingredient.
    setOptionPrefix(list[0], "ohne", "Neu");
    // The first row ends in 12a or 15c depending on the data; either way its letter must now be a.
    QCOMPARE(list[0].code.right(1), QString("a"));
    QCOMPARE(list[0].text, QString("ohne Neu"));
}

// The positions follow from pitch and gap. Seven buttons: the second column starts at 30 + 2655 =
// 2685, the fourth row at 30 + 3 * 735 = 2235. Wide screen: the pitch is (9000 - 135) / 2 =
// 4432.5, less the gap of 45 gives 4387.5, rounded to 4388. Thirty buttons: the last row starts at
// 30 + 14 * 416 = 5854.
void TestLineOptions::beilageLayout_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<QSize>("dialog");
    QTest::addColumn<int>("pbMain");
    QTest::addColumn<int>("screen");
    QTest::addColumn<int>("font");
    QTest::addColumn<QList<QRect>>("expected"); // the buttons named by index: first, second, last
    // Normal screen: w = (5400 - 90) / 2 = 2655, pitch 735.
    QTest::newRow("seven: four rows, the seventh alone at the left")
        << 7 << QSize(5400, 6690) << 12000 << 12000 << 10
        << QList<QRect>{QRect(30, 30, 2625, 705), QRect(2685, 30, 2625, 705), QRect(30, 2235, 2625, 705)};
    // Wide screen: s = 27000 / 18000 = 1.5.
    QTest::newRow("wide screen: gaps and sizes grow, font 14")
        << 3 << QSize(9000, 9000) << 27000 << 27000 << 14
        << QList<QRect>{QRect(45, 45, 4388, 1058), QRect(4478, 45, 4388, 1058), QRect(45, 1148, 4388, 1058)};
    // 30 side dishes: 15 rows of 6690 / 15 - 30 = 416.
    QTest::newRow("rows that do not fit shrink to fill the height")
        << 30 << QSize(5400, 6690) << 12000 << 12000 << 10
        << QList<QRect>{QRect(30, 30, 2625, 386), QRect(2685, 30, 2625, 386), QRect(2685, 5854, 2625, 386)};
    // An empty list still yields one rectangle, with a size of its own (2535 by 735) and not that
    // of a grid cell.
    QTest::newRow("none: the first button in its design place")
        << 0 << QSize(5400, 6690) << 12000 << 12000 << 10 << QList<QRect>{QRect(30, 30, 2535, 735)};
}

void TestLineOptions::beilageLayout() {
    QFETCH(int, count);
    QFETCH(QSize, dialog);
    QFETCH(int, pbMain);
    QFETCH(int, screen);
    QFETCH(int, font);
    QFETCH(QList<QRect>, expected);
    const BeilageLayout l = layoutBeilageButtons(count, dialog, pbMain, screen);
    QCOMPARE(l.fontSize, font);
    // The 1 covers the row without side dishes, where one button rectangle is still returned.
    QCOMPARE(l.buttons.size(), qMax(count, 1));
    QCOMPARE(l.buttons.first(), expected.first());
    // The row for an empty list names one rectangle only, so there is no second or last one to
    // compare.
    if (expected.size() > 1) {
        QCOMPARE(l.buttons[1], expected[1]);
        QCOMPARE(l.buttons.last(), expected.last());
    }
    // QRect::bottom() is top + height - 1, the last row inside the rectangle, hence the strict
    // comparison.
    for (const QRect& r : l.buttons)
        QVERIFY(r.bottom() < dialog.height());
}

void TestLineOptions::zutatButtons_data() {
    QTest::addColumn<QString>("setting");
    QTest::addColumn<int>("columns");
    QTest::newRow("default") << "3" << 3;
    QTest::newRow("two") << "2" << 2;
    // A number below 1 is raised to 1, as the column count later serves as a divisor.
    QTest::newRow("zero: one column") << "0" << 1;
    QTest::newRow("negative: one column") << "-2" << 1;
    // Text that is no number falls back to 3 columns, unlike a number that is too small, which
    // gives 1.
    QTest::newRow("not a number: the default") << "drei" << 3;
    QTest::newRow("empty: the default") << "" << 3;
}

void TestLineOptions::zutatButtons() {
    QFETCH(QString, setting);
    QFETCH(int, columns);
    QCOMPARE(zutatButtonColumns(setting), columns);
    // Seven buttons fill the area row by row without leaving it.
    const QList<QRect> r = layoutZutatButtons(7, columns, QSize(6060, 9060));
    QCOMPARE(r.size(), 7);
    QCOMPARE(r[0].topLeft(), QPoint(35, 35));
    // The cells share the area less 60 in each direction, and a button is 45 smaller than its
    // cell. With 3 columns the width is 6000 / 3 - 45 = 1955.
    const int w = 6000 / columns;
    // Integer division rounded up: 7 buttons need 3 rows in 3 columns, 4 rows in 2 columns and 7
    // rows in one.
    const int rowsUsed = (7 + columns - 1) / columns;
    QCOMPARE(r[0].width(), w - 45);
    QCOMPARE(r[0].height(), qRound(9000.0 / rowsUsed - 45));
    for (const QRect& b : r)
        QVERIFY(b.right() < 6060 && b.bottom() < 9060);
    // Without ingredients there is no rectangle at all, unlike the side dish layout, which returns
    // one.
    QVERIFY(layoutZutatButtons(0, columns, QSize(6060, 9060)).isEmpty());
    // The second to fourth price keys only for prices other than 0 and empty.
    const std::array<bool, 4> shown = shownPriceButtons({0.0, 1.5, 0.0, std::nullopt});
    // The first key stays visible even at price 0. The extra parentheses keep the commas of the
    // braces from being read as macro arguments.
    QCOMPARE(shown, (std::array<bool, 4>{true, true, false, false}));
}

void TestLineOptions::sideDishGoesToNewestLine_data() {
    addBackends();
    for (TestBackend b : testBackends())
        QTest::newRow(rowName(b, "same article twice")) << b;
}

void TestLineOptions::sideDishGoesToNewestLine() {
    QFETCH(TestBackend, backend);
    ORDER_TEST_DATABASE(backend);
    const OrderContext ctx = tableContext(monday(12, 0));
    const qint64 first = book(kPlain, ctx);
    const qint64 second = book(kPlain, ctx);
    // The rising ID is the premise of this test: it is what makes the second line the newest one.
    QVERIFY(first && second && second > first);
    const QString newest = getLastArtikelLine(objConn(), QString::number(kPlain), 5);
    QCOMPARE(newest.toLongLong(), second);
    // The apostrophe would end a quoted SQL literal early, so this text also checks how the value
    // reaches the statement.
    const LineUpdateResult r = storeBeilage(ctx, newest, "Pommes d'Or");
    QVERIFY2(r.stored, qPrintable(r.error));
    // Section 3 of lineRow is the side dish, counted from 0.
    QCOMPARE(lineRow(second).section('|', 3), QString("Pommes d'Or"));
    QCOMPARE(lineRow(first).section('|', 3), QString());
    // Another order's line of that ID is not touched.
    OrderContext other = ctx;
    // The line ID exists but belongs to order 5, so the update must report a missing line and not
    // a database error.
    other.bonNr = 6;
    QVERIFY(storeBeilage(other, QString::number(first), "Reis").lineMissing);
    QCOMPARE(lineRow(first).section('|', 3), QString());
}

// The base price is 4,00. Quantity 3 gives 12,00, and "kein" stands in for the happy hour price
// when it is not shown; quantity 2 gives 8,00, which less 25 % is 6,00.
void TestLineOptions::lineDetails_data() {
    addBackends();
    QTest::addColumn<int>("quantity");
    QTest::addColumn<int>("shownHH");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("hh");
    for (TestBackend b : testBackends()) {
        QTest::newRow(rowName(b, "quantity 3: three times the base, no happy hour"))
            << b << 3 << 0 << "12,00" << "kein";
        // Monday: the category's 25 % of the line total.
        QTest::newRow(rowName(b, "happy hour shown: the discount of the day")) << b << 2 << 1 << "8,00" << "6,00";
    }
}

void TestLineOptions::lineDetails() {
    QFETCH(TestBackend, backend);
    QFETCH(int, quantity);
    QFETCH(int, shownHH);
    QFETCH(QString, price);
    QFETCH(QString, hh);
    ORDER_TEST_DATABASE(backend);
    const OrderContext ctx = tableContext(monday(12, 0));
    const qint64 id = book(kPlain, ctx);
    // Writes the quantity and an option of 0,50 straight into the row, so that a price including
    // options would differ from the expected one.
    exec("UPDATE tbl_temp SET tpProdVol = ?, tpZutaten = '1c', tpZutatenText = '0,50' WHERE ID = ?",
         {quantity, id});
    // 1 January 2024 is a Monday, the weekday on which the 25 % discount of the category applies.
    const std::optional<LineDetails> d = readLineDetails(objConn(), QString::number(id), shownHH, QDate(2024, 1, 1));
    QVERIFY(d);
    QCOMPARE(d->name, QString("Apfelstrudel"));
    QCOMPARE(d->priceText, price); // the options are not part of it
    QCOMPARE(d->hhPriceText, hh);
    QCOMPARE(d->quantityText, QString::number(quantity));
    QCOMPARE(d->taxText, QString("7,7"));
    QCOMPARE(d->bonNr, qint64(5));
    // An ID without a line gives an empty optional, not a LineDetails with blank fields.
    QVERIFY(!readLineDetails(objConn(), "999999", 0, QDate(2024, 1, 1)));
}

void TestLineOptions::orderTerminalMessages_data() {
    addBackends();
    for (TestBackend b : testBackends())
        QTest::newRow(rowName(b, "order terminal")) << b;
}

void TestLineOptions::orderTerminalMessages() {
    QFETCH(TestBackend, backend);
    ORDER_TEST_DATABASE(backend);
    QList<QByteArray> sent;
    OrderContext ctx = tableContext(monday(12, 0));
    ctx.kassenStatus = 2;
    // Encodes the fields at once, so the comparisons below see the bytes as they would be sent,
    // separators included.
    ctx.sendTerminalMessage = [&sent](const QStringList& f) { sent << termmsg::encode(f); };
    const qint64 id = book(kPlain, ctx);
    QVERIFY(id);
    // Drops whatever the booking itself sent; the counts below are for the two updates alone.
    sent.clear();
    // The line id of a line that came from elsewhere is its tpTerminalID.
    exec("UPDATE tbl_temp SET tpTerminalID = 4711 WHERE ID = ?", {id});

    QVERIFY(storeBeilage(ctx, QString::number(id), "Rösti").stored);
    const LineOptionsSave save = ::optionsForSave(4.0, options({"ohne Zwiebeln|0,00|12a", "extra Käse|1,50|15b"}));
    QVERIFY(saveLineZutaten(ctx, QString::number(id), 5, save).stored);
    // The separator is the single byte 0xB0, while the text around it is UTF-8, where "ö" takes
    // the two bytes C3 B6.
    const QByteArray deg(1, char(0xB0));
    QCOMPARE(sent.size(), 2);
    // The side dish message names the line by its own ID, although tpTerminalID is set to 4711 by
    // now.
    QCOMPARE(sent[0], "37" + deg + "5" + deg + QByteArray::number(id) + deg + "R\xC3\xB6sti");
    // The options message names the line by tpTerminalID instead. The price 4,00 + 1,50 travels as
    // "5,5", without the closing zero that the stored option prices keep.
    QCOMPARE(sent[1], "32" + deg + "4711" + deg + "5" + deg + "5,5" + deg + "12a, 15b" + deg + "0,00#1,50");
    QCOMPARE(lineRow(id), QString("5,50|12a, 15b|0,00#1,50|Rösti"));

    // A single till sends nothing.
    sent.clear();
    ctx.kassenStatus = 0;
    QVERIFY(storeBeilage(ctx, QString::number(id), "Reis").stored);
    // An empty option list puts the price back to the base 4,00 and empties both option columns;
    // the side dish stays.
    QVERIFY(saveLineZutaten(ctx, QString::number(id), 5, ::optionsForSave(4.0, {})).stored);
    QVERIFY(sent.isEmpty());
    QCOMPARE(lineRow(id), QString("4,00|||Reis"));
}

void TestLineOptions::failedUpdateLeavesLine_data() {
    addBackends();
    for (TestBackend b : testBackends())
        QTest::newRow(rowName(b, "refused update")) << b;
}

void TestLineOptions::failedUpdateLeavesLine() {
    QFETCH(TestBackend, backend);
    ORDER_TEST_DATABASE(backend);
    QList<QStringList> sent;
    OrderContext ctx = tableContext(monday(12, 0));
    ctx.kassenStatus = 2;
    ctx.sendTerminalMessage = [&sent](const QStringList& f) { sent << f; };
    const qint64 id = book(kPlain, ctx);
    // Has to follow the booking, whose own messages would otherwise spoil the check for an empty
    // list at the end.
    sent.clear();
    // The trigger is made after the booking and makes the database itself refuse each update of
    // tbl_temp. SQLite takes the RAISE in the trigger body, PostgreSQL needs a function for it.
    if (backend == TestBackend::SQLite) {
        exec("CREATE TRIGGER refuse_line BEFORE UPDATE ON tbl_temp BEGIN SELECT RAISE(ABORT, 'refused'); END");
    } else {
        // OR REPLACE matters because the end of the test drops the trigger only and leaves the
        // function in place.
        exec("CREATE OR REPLACE FUNCTION refuse_line() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'refused'; "
             "END $$ LANGUAGE plpgsql");
        exec("CREATE TRIGGER refuse_line BEFORE UPDATE ON tbl_temp FOR EACH ROW EXECUTE FUNCTION refuse_line()");
    }
    const LineUpdateResult a = storeBeilage(ctx, QString::number(id), "Reis");
    const LineUpdateResult b =
        saveLineZutaten(ctx, QString::number(id), 5, ::optionsForSave(4.0, options({"Käse|1,00|15c"})));
    // Dropped before the checks: a failing check returns from the function at once and would leave
    // the trigger behind. PostgreSQL wants the table named as well.
    exec("DROP TRIGGER refuse_line" + QString(backend == TestBackend::SQLite ? "" : " ON tbl_temp"));
    // A refused update must be told apart from a missing line: nothing stored, lineMissing false,
    // and the text of the database in the error.
    for (const LineUpdateResult& r : {a, b}) {
        QVERIFY(!r.stored);
        QVERIFY(!r.lineMissing);
        QVERIFY2(r.error.contains("refused"), qPrintable(r.error));
    }
    QCOMPARE(lineRow(id), QString("4,00|||"));
    // A message may go out only once the row is stored, or other tills would show a change that
    // this database does not hold.
    QVERIFY(sent.isEmpty());
}

void TestLineOptions::detailsDialog() {
    ORDER_TEST_DATABASE(TestBackend::SQLite);
    // With a second price of 0, Speck offers only its first price key; Käse below offers two.
    const qint64 speck = addIngredient("Speck", 1.5, 0);
    const qint64 kaese = addIngredient("Käse", 1.0, 2.5);
    addIngredient("Eis", 1.0, 0, 2); // a counter ingredient: no button on a kitchen line
    // Zero columns are raised to one, which the equal x positions of the two buttons confirm
    // below.
    setSetting("PROGRAMM", "ZutatTasteSpalten", "0");
    OrderContext ctx = tableContext(monday(12, 0));
    const qint64 id = book(kPlain, ctx);
    exec("UPDATE tbl_temp SET tpProdVol = 3 WHERE ID = ?", {id});

    // The test never deletes the dialogs it makes; pending deferred deletes are carried out by the
    // last line.
    auto* d = new frmArtikelDetails(nullptr, QString::number(id), 1, 0, ctx);
    QCOMPARE(d->zutatButtons().size(), 2);
    QCOMPARE(d->zutatButtons()[0]->text(), QString("Speck"));
    QCOMPARE(d->zutatButtons()[1]->text(), QString("Käse"));
    QCOMPARE(d->zutatButtons()[0]->x(), d->zutatButtons()[1]->x()); // one column
    QCOMPARE(d->txtPreis()->text(), QString("12,00"));
    QCOMPARE(d->txtHHPreis()->text(), QString("kein"));
    // The price keys stay hidden until an ingredient is chosen.
    QVERIFY(d->frameZTPreis()->isHidden());

    // Käse: two price keys; "extra", then the first price twice: the second
    // press replaces the row and the word is gone.
    d->cmdZutaten_Click(1);
    QVERIFY(!d->frameZTPreis()->isHidden());
    QVERIFY(!d->priceButton(1)->isHidden());
    // Preis3 is 0 and Preis4 is NULL, so the third and fourth key stay hidden.
    QVERIFY(d->priceButton(2)->isHidden() && d->priceButton(3)->isHidden());
    // With no row selected the word is only remembered; it goes into the option added next.
    d->cmdZutatenText_Click("extra");
    {
        // The customer display shows the ingredient, padded to its line, with the price.
        DisplayRecorder display;
        // Index 1 is the second price, 2,50. The display gets the bare ingredient name, without
        // "extra".
        d->addZutatModifier(1);
        QCOMPARE(display.shown, QStringList{"[Käse    ] 2,50"});
    }
    QCOMPARE(rows(d->options()), QStringList{"extra Käse|2,50|" + QString::number(kaese) + "b"});
    // Käse is still the chosen ingredient, but its word was used up by the previous press, so the
    // code ends in c.
    d->addZutatModifier(0);
    QCOMPARE(rows(d->options()), QStringList{"Käse|1,00|" + QString::number(kaese) + "c"});
    d->cmdZutaten_Click(0);
    d->cmdZutatenText_Click("ohne");
    d->addZutatModifier(0);
    // A selected row takes a word in what it shows and in its code.
    d->selectOption(0);
    QVERIFY(d->key("cmdZutatenDelete")->isEnabled());
    d->cmdZutatenText_Click("extra");
    // The new word changes text and letter of the selected Käse row; its price and place stay.
    QCOMPARE(rows(d->options()), (QStringList{"extra Käse|1,00|" + QString::number(kaese) + "b",
                                              "ohne Speck|1,50|" + QString::number(speck) + "a"}));
    // A word given to a selected row must not linger and attach itself to the next ingredient.
    QVERIFY(d->prefixWord().isEmpty());
    d->cmdExit_Click();
    // 4,00 + 1,00 + 1,50 = 6,50. The stored price is for one piece, although the quantity is 3 and
    // the dialog shows 12,00. The codes keep the order of the dialog's rows.
    QCOMPARE(lineRow(id), QString("6,50|%1b, %2a|1,00#1,50|").arg(kaese).arg(speck));

    // Opened again: the rows in ingredient order; removing all restores the base.
    d = new frmArtikelDetails(nullptr, QString::number(id), 1, 0, ctx);
    QCOMPARE(rows(d->options()), (QStringList{"ohne Speck|1,50|" + QString::number(speck) + "a",
                                              "extra Käse|1,00|" + QString::number(kaese) + "b"}));
    // After the first removal the remaining row moves up, so index 0 serves both times.
    for (int i = 0; i < 2; ++i) {
        d->selectOption(0);
        d->cmdZutatenDelete_Click();
    }
    QVERIFY(!d->key("cmdZutatenDelete")->isEnabled());
    d->cmdExit_Click();
    QCOMPARE(lineRow(id), QString("4,00|||"));

    // "abbrechen" leaves the line as it was.
    d = new frmArtikelDetails(nullptr, QString::number(id), 1, 0, ctx);
    d->cmdZutaten_Click(0);
    d->addZutatModifier(0);
    d->cmdClose_Click();
    QCOMPARE(lineRow(id), QString("4,00|||"));
    // No event loop runs between these steps, so deferred deletes are carried out here by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestLineOptions::noLinkStoresNothing() {
    ORDER_TEST_DATABASE(TestBackend::SQLite);
    exec("DELETE FROM tbl_beilage");
    // Inserted against their SortID, so that "Pommes" on the first button proves the sorting.
    exec("INSERT INTO tbl_beilage (Beilage, SortID) VALUES ('Reis', 2), ('Pommes', 1)");
    addIngredient("Speck", 1.5, 0);
    OrderContext ctx = tableContext(monday(12, 0));
    const qint64 id = book(kPlain, ctx);
    // The offline state is set both in the program-wide variables and in the context handed to the
    // dialogs.
    intKassenStatus = 2;
    blnHauptkasseOnline = false;
    ctx.kassenStatus = 2;
    ctx.hauptkasseOnline = false;

    auto* b = new frmBeilage(nullptr, QString::number(kPlain), QString::number(id), ctx);
    QCOMPARE(b->buttons().size(), 2);
    QCOMPARE(b->buttons()[0]->text(), QString("Pommes"));
    QCOMPARE(b->txtHiddenTempProdID()->text(), QString::number(id));
    {
        // Answers the message box in place of a user, since a modal box would otherwise wait
        // forever. It covers just this press.
        MsgBoxAnswerer answers({1});
        b->show();
        b->cmdBeilage_Click(0);
        QCOMPARE(answers.prompts(), QStringList{"WARNUNG!\r\n\r\nKeine Verbindung mit Hauptkasse"});
    }
    // The dialog must stay open after the warning so the choice can be repeated. This is why it
    // was shown first: a dialog never shown is not visible anyway.
    QVERIFY(b->isVisible());
    auto* d = new frmArtikelDetails(nullptr, QString::number(id), 1, 0, ctx);
    d->show();
    d->cmdZutaten_Click(0);
    d->addZutatModifier(0);
    {
        MsgBoxAnswerer answers({1});
        d->cmdExit_Click();
        // This warning differs from that of the side dish dialog: one line break and a full stop
        // at the end.
        QCOMPARE(answers.prompts(), QStringList{"WARNUNG!\r\nKeine Verbindung mit Hauptkasse."});
    }
    QVERIFY(d->isVisible());
    QCOMPARE(lineRow(id), QString("4,00|||"));

    // The link is back: the same touch stores and closes.
    blnHauptkasseOnline = true;
    // Only the program-wide variables change back. The local context still says offline, so the
    // press below succeeds only if the dialog looks at the current state.
    intKassenStatus = 0;
    {
        MsgBoxAnswerer none;
        // Index 1 is "Reis", which has SortID 2.
        b->cmdBeilage_Click(1);
        QVERIFY(none.prompts().isEmpty());
    }
    QCOMPARE(lineRow(id), QString("4,00|||Reis"));
    d->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The class is defined in this source file, so the moc output has to be included here for its
// meta-object to be built.
QTEST_MAIN(TestLineOptions)
#include "tst_lineoptions.moc"
