/*
 * Checks how the rows of an order in tbl_temp become list items and a total, and which keys a
 * chosen item enables. The database tests write rows with addLine or plain SQL, read them back
 * through readOrderList and compare the formatted text, once for each backend that testBackends
 * returns. The tests for ingredient names and selection keys work on values in memory and open no
 * database. Lines and queries meet on order 5, so a change to that number has to be made in both
 * helpers.
 */
#include "core/convert.h"
#include "core/database.h"
#include "orderentryfixture.h"
#include "pos/orderlist.h"

#include <QtTest>

using namespace oefix;

// The order list: the sum of the order with its amount rounding, the order of
// the lines with their sub-lines, the discount line, and the keys a
// selection enables.
class TestOrderList : public QObject {
    Q_OBJECT
private slots:
    void cleanupTestCase() { releaseOrderDatabase(); }

    void orderSum_data();
    void orderSum();
    void linesAndSubLines_data();
    void linesAndSubLines();
    void ingredientNames_data();
    void ingredientNames();
    void selectionKeys_data();
    void selectionKeys();
};

namespace {

// A line of order 5 as a booking writes it; `extra` sets further columns.
void addLine(const QString& name, double price, int vol, const QString& gang = "", const QString& sitz = "",
             const QString& zutaten = "", const QString& beilage = "", int printed = 0,
             int secondOffset = 0) {
    // The values are bound in the order of the question marks: name, price twice, quantity, time,
    // course, seat, ingredients, side dish, printed flag. The offset becomes the seconds, padded
    // to two digits (3 gives 12:00:03), so it has to stay between 0 and 59.
    exec(
        "INSERT INTO tbl_temp (tpBonID, tpProdID, tpPLU, tpProdName, tpProdPrice, tpProdAltPrice, tpProdTax, "
        "tpProdTax2, tpProdVol, tpDate, tpKellnerID, tpCatID, tpHHRabatt, tpMode, tpBestellMode, tpGang, "
        "tpSitzplatz, tpZutaten, tpBeilage, tpBestellPrint, tpBestellTalonPrint) "
        "VALUES (5, 1, 'P', ?, ?, ?, 7.7, 2.5, ?, ?, '181', 3, 1, 1, 1, ?, ?, ?, ?, ?, 0)",
        {name, price, price, vol, QString("2024-01-02 12:00:%1").arg(secondOffset, 2, 10, QChar('0')), gang,
         sitz, zutaten, beilage, printed});
}

// Asks for the order that addLine fills. Customer 0 stands for no customer, and then no discount
// line is expected.
OrderListQuery query(qint64 kunde = 0, double rabatt = 0) {
    return OrderListQuery{5, "181", kunde, rabatt, "K-Rabatt"};
}

} // namespace

void TestOrderList::orderSum_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<QList<double>>("prices");
    QTest::addColumn<QList<int>>("volumes");
    QTest::addColumn<double>("rabatt"); // customer discount, 0 = no customer
    QTest::addColumn<QString>("total");
    QTest::addColumn<QStringList>("amounts"); // amount column of every item

    for (TestBackend b : testBackends()) {
        // Puts the backend into the first column and returns the row, so the values streamed after
        // it start at the prices column.
        auto row = [&](const char* name) -> QTestData& { return QTest::newRow(rowName(b, name)) << b; };
        // 2 x 4,00 + 6,50 + 3 x 1,12 = 17,86.
        row("three lines") << QList<double>{4.0, 6.5, 1.12} << QList<int>{2, 1, 3} << 0.0 << "17,86"
                           << QStringList{"8,00", "6,50", "3,36"};
        row("tenths that do not add up in binary")
            << QList<double>{0.1, 0.2} << QList<int>{1, 1} << 0.0 << "0,30" << QStringList{"0,10", "0,20"};
        // The double nearest to 2.675 lies slightly below it, so rounding the raw binary value
        // would give 2,67.
        row("half cent rounds away from zero")
            << QList<double>{2.675} << QList<int>{1} << 0.0 << "2,68" << QStringList{"2,68"};
        // The product is rounded, not the price: 3 x 1,125 = 3,375 gives 3,38, whereas three times
        // a rounded 1,13 would be 3,39.
        row("half cent of three times")
            << QList<double>{1.125} << QList<int>{3} << 0.0 << "3,38" << QStringList{"3,38"};
        // Quantity 0 leaves the amount empty instead of showing 0,00.
        row("free text shows no amount")
            << QList<double>{5.0, 0.0} << QList<int>{2, 0} << 0.0 << "10,00" << QStringList{"10,00", ""};
        row("customer 10 % of 25,00")
            << QList<double>{12.5} << QList<int>{2} << 10.0 << "22,50" << QStringList{"25,00", "-2,50"};
        // 10 % of 25,05 is 2,505 and shows as -2,51. The total is rounded from 22,545 on its own
        // and gives 22,55, so it is one cent more than the two shown amounts add up to.
        row("customer discount on a tie")
            << QList<double>{25.05} << QList<int>{1} << 10.0 << "22,55" << QStringList{"25,05", "-2,51"};
        row("negative line") << QList<double>{10.0, -2.0} << QList<int>{1, 1} << 0.0 << "8,00"
                             << QStringList{"10,00", "-2,00"};
        row("thousands") << QList<double>{1234.5} << QList<int>{2} << 0.0 << "2.469,00"
                         << QStringList{"2.469,00"};
        // The discount line appears even without articles, and its zero carries no minus sign.
        row("customer without lines")
            << QList<double>{} << QList<int>{} << 10.0 << "0,00" << QStringList{"0,00"};
    }
}

void TestOrderList::orderSum() {
    QFETCH(TestBackend, backend);
    QFETCH(QList<double>, prices);
    QFETCH(QList<int>, volumes);
    QFETCH(double, rabatt);
    QFETCH(QString, total);
    QFETCH(QStringList, amounts);
    ORDER_TEST_DATABASE(backend);
    for (int i = 0; i < prices.size(); ++i)
        addLine(QString("Artikel %1").arg(i), prices[i], volumes[i], "", "", "", "", 0, i);
    // The customer number only has to differ from 0 for the discount to apply, and 77 is used for
    // that.
    const std::optional<OrderList> list = readOrderList(objConn(), query(rabatt > 0 ? 77 : 0, rabatt));
    // The result is an optional, so this check has to come before the list is used.
    QVERIFY(list);
    QCOMPARE(formatAmount(list->total), total);
    QStringList shown;
    // The discount line is one of the items, which is why the expected amounts contain it as their
    // last entry.
    for (const OrderListItem& item : list->items)
        shown << item.col(wareCol::Betrag);
    QCOMPARE(shown, amounts);
}

void TestOrderList::linesAndSubLines_data() {
    QTest::addColumn<TestBackend>("backend");
    for (TestBackend b : testBackends())
        QTest::newRow(rowName(b, "courses, seats, ingredients, side dish, discount")) << b;
}

void TestOrderList::linesAndSubLines() {
    QFETCH(TestBackend, backend);
    ORDER_TEST_DATABASE(backend);
    // The IDs 12 and 15 are the numbers used in the ingredient codes of the third line below.
    exec("INSERT INTO tbl_zutaten (ID, zOrID, Zutaten, ArtikelMode) VALUES (12, 12, 'Zwiebeln', 1)");
    exec("INSERT INTO tbl_zutaten (ID, zOrID, Zutaten, ArtikelMode) VALUES (15, 15, 'Käse', 1)");
    // The lines are written in another order than the one expected, with rising times, so neither
    // insertion nor time alone can produce the right result.
    addLine("Gang 2 Sitz 1", 10, 1, "2", "1", "", "", 0, 1);
    addLine("Gang 1 Sitz 2", 10, 1, "1", "2", "", "", 0, 2);
    addLine("Gang 1 Sitz 1", 10, 1, "1", "1", "15b, 12a", "Pommes", 1, 3);
    // An ingredient line of the old kind is neither listed nor summed.
    exec("INSERT INTO tbl_temp (tpBonID, tpPLU, tpProdName, tpProdPrice, tpProdVol, tpDate) "
         "VALUES (5, 'ZT', 'alt', 99, 1, '2024-01-02 12:00:00')");
    // Lines of another order stay out.
    exec("INSERT INTO tbl_temp (tpBonID, tpPLU, tpProdName, tpProdPrice, tpProdVol, tpDate) "
         "VALUES (6, 'X', 'fremd', 99, 1, '2024-01-02 12:00:00')");

    const std::optional<OrderList> list = readOrderList(objConn(), query(3, 10));
    QVERIFY(list);
    QStringList rows;
    for (const OrderListItem& item : list->items)
        rows << item.col(wareCol::PLU) + "|" + item.col(wareCol::Sitz) + "|" + item.col(wareCol::Gang) + "|" +
                    item.col(wareCol::Name) + "|" + item.col(wareCol::Menge) + "|" +
                    item.col(wareCol::Betrag) + "|" + item.col(wareCol::Mode) + "|" +
                    item.col(wareCol::BestellPrint) + (item.printed ? "*" : "");
    // Lines are sorted by course, then by seat, so the one written last comes first. Its sub-lines
    // follow it directly: ingredients by their own order, 12 before 15 although the codes name 15
    // first, then the side dish. They take over its printed flag of 1. The discount comes last, 10
    // % of 30,00.
    QCOMPARE(rows,
             QStringList({"P|1|1|Gang 1 Sitz 1|1|10,00|1|1*", "ZT|||ohne Zwiebeln|||1|1",
                          "ZT|||extra Käse|||1|1", "BL|||BL: Pommes|||1|1", "P|2|1|Gang 1 Sitz 2|1|10,00|1|0",
                          "P|1|2|Gang 2 Sitz 1|1|10,00|1|0", "KRT|||K-Rabatt 10%|1|-3,00||1"}));
    QCOMPARE(list->items[1].col(wareCol::Name), QString("ohne Zwiebeln"));
    QCOMPARE(list->items[2].col(wareCol::Name), QString("extra Käse"));
    // Three lines of 10,00 less the 3,00 discount. The 99 of the old ingredient line and of the
    // other order would show here at once.
    QCOMPARE(formatAmount(list->total), QString("27,00"));
    // Three articles, two ingredients, one side dish and the discount.
    QCOMPARE(list->wareCount(), 7);
    QCOMPARE(countOrderLines(list->items), 5);
    QCOMPARE(list->items[0].col(wareCol::ID).toLongLong() > 0, true);
    // The price column holds the plain number without forced decimals, unlike the amount column
    // with its 10,00.
    QCOMPARE(list->items[0].col(wareCol::Preis), QString("10"));
    QCOMPARE(list->items[0].col(wareCol::Tax), QString("7,7"));

    // No order or nobody logged in: the list is left as it is.
    QVERIFY(!readOrderList(objConn(), OrderListQuery{0, "181", 0, 0, {}}));
    // The answer is no value at all, which differs from an order without lines: that one returns a
    // list, as the customer row in orderSum shows.
    QVERIFY(!readOrderList(objConn(), OrderListQuery{5, "", 0, 0, {}}));
}

void TestOrderList::ingredientNames_data() {
    QTest::addColumn<QString>("codes");
    QTest::addColumn<QStringList>("expected");
    // A code is an ingredient's ID and a letter: a gives "ohne", b gives "extra", and c in the
    // next row gives the bare name.
    QTest::newRow("without and extra, in ingredient order")
        << "15b,12a" << QStringList{"ohne Zwiebeln", "extra Käse"};
    QTest::newRow("plain") << "12c" << QStringList{"Zwiebeln"};
    // Both codes name ingredient 12, and only one line results. The blank after the comma does no
    // harm.
    QTest::newRow("the last code decides") << "12a, 12b" << QStringList{"extra Zwiebeln"};
    QTest::newRow("unknown ingredient gives nothing") << "99a" << QStringList{};
}

void TestOrderList::ingredientNames() {
    QFETCH(QString, codes);
    QFETCH(QStringList, expected);
    const QList<std::pair<qint64, QString>> rows = {{12, "Zwiebeln"}, {15, "Käse"}};
    QList<std::pair<qint64, QString>> existing;
    // Keeps the rows whose ID occurs in the codes, in the order of the rows. That order, not the
    // order of the codes, decides the result.
    for (const auto& r : rows)
        if (ingredientIds(codes).contains(r.first)) existing << r;
    QCOMPARE(ingredientLineNames(codes, existing), expected);
}

// Each digit stands for one key, 1 for enabled, in the order given at the column. The refreshed
// text is one digit shorter because a refresh says nothing about the course key.
void TestOrderList::selectionKeys_data() {
    QTest::addColumn<QString>("plu");
    QTest::addColumn<QString>("hh");
    QTest::addColumn<QString>("touched");   // delete, hh, edit, seat, course (1/0)
    QTest::addColumn<QString>("refreshed"); // delete, hh, edit, seat
    QTest::newRow("article with happy-hour flag") << "0101"
                                                  << "1"
                                                  << "11111"
                                                  << "1111";
    // Compared with the row above, only the second digit changes: the happy-hour key follows the
    // line's flag and the others do not.
    QTest::newRow("article without flag") << "0101"
                                          << "0"
                                          << "10111"
                                          << "1011";
    QTest::newRow("free article") << "FREE"
                                  << "0"
                                  << "10111"
                                  << "1011";
    // A free text can only be deleted. It has no price, seat or course key to offer.
    QTest::newRow("free text") << "FRTEXT"
                               << ""
                               << "10000"
                               << "1000";
    QTest::newRow("side dish") << "BL"
                               << ""
                               << "00000"
                               << "0000";
    QTest::newRow("discount") << "KRT"
                              << ""
                              << "00000"
                              << "0000";
}

void TestOrderList::selectionKeys() {
    QFETCH(QString, plu);
    QFETCH(QString, hh);
    QFETCH(QString, touched);
    QFETCH(QString, refreshed);
    // Only the PLU and the happy-hour flag are filled in, so the expected keys follow from these
    // two columns.
    OrderListItem item;
    item.cols[wareCol::PLU] = plu;
    item.cols[wareCol::HHRabatt] = hh;
    const LineKeyState t = keysForSelection(item, true, true);
    // The course key is optional in the result. An unset one is written as 0 here, and the last
    // check of this test looks at the unset state itself.
    QCOMPARE(QString("%1%2%3%4%5")
                 .arg(int(t.artDelete))
                 .arg(int(t.hh))
                 .arg(int(t.artikelEdit))
                 .arg(int(t.sitz))
                 .arg(int(t.gang.value_or(false))),
             touched);
    const LineKeyState r = keysAfterRefresh(item, true);
    QCOMPARE(
        QString("%1%2%3%4").arg(int(r.artDelete)).arg(int(r.hh)).arg(int(r.artikelEdit)).arg(int(r.sitz)),
        refreshed);
    QVERIFY(!r.gang); // a refresh leaves the course key alone
}

// No widget is created here, so an application object without a graphical part is enough.
QTEST_GUILESS_MAIN(TestOrderList)
#include "tst_orderlist.moc"
