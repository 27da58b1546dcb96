/*
 * Checks order booking in two stages: first the pure helpers for prices, quantity text, display
 * text and tax captions, then whole bookings against a database on each backend that
 * testBackends() lists. Every test is a pair: a _data method fills a table of rows, and the method
 * of the same name runs once per row. The database tests call ORDER_TEST_DATABASE first, build an
 * OrderContext with tableContext, book through the key, PLU, free article or free text functions,
 * and then read tbl_temp, tbl_tische, the audit lines or the captured terminal messages back. A
 * refused booking has to leave no order line behind, so the refusal rows check the row count as
 * well as the status.
 */
#include "core/database.h"
#include "core/sqldialect.h"
#include "orderentryfixture.h"
#include "pos/orderentry.h"

#include <QScopeGuard>
#include <QSqlQuery>
#include <QtTest>

using namespace oefix;

// booking_data has a column of this type, and Qt Test keeps its cells by metatype, so the enum has
// to be known to the metatype system before addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(BookingStatus)

// Booking order lines: happy-hour prices, quantities, the row and what goes
// with it (order row, active mark, line id, audit line, terminal message),
// on SQLite and on PostgreSQL.
class TestOrderEntry : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this slot once, after the last test method and not between rows. Clean-up that
    // a single row needs belongs in that row, as the scope guard in the read-only test shows.
    void cleanupTestCase() { releaseOrderDatabase(); }

    // Qt Test pairs the slots by name: X_data runs first and X then runs once for each row it
    // added. Renaming one without the other leaves X without its table, and its QFETCH calls fail.
    // The four pairs up to taxKey touch no database.
    void happyHourRule_data();
    void happyHourRule();
    void quantityText_data();
    void quantityText();
    void displayText_data();
    void displayText();
    void taxKey_data();
    void taxKey();

    // From here on each table has a backend column, so a new case added inside the testBackends()
    // loop is run on every backend listed there.
    void booking_data();
    void booking();
    void bookingWritesOrderRowJournalAndLineId_data();
    void bookingWritesOrderRowJournalAndLineId();
    void orderTerminalMessage_data();
    void orderTerminalMessage();
    void freeArticle_data();
    void freeArticle();
    void freeTextOpensItsOrder_data();
    void freeTextOpensItsOrder();
    void readOnlyDatabaseRefusesWithItsReason_data();
    void readOnlyDatabaseRefusesWithItsReason();
    void keysAndHappyHourKey_data();
    void keysAndHappyHourKey();
};

// The cells of a row are streamed in the order the columns are added here, so a new column also
// needs a new cell at the same position in every row.
void TestOrderEntry::happyHourRule_data() {
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("priceHH");
    QTest::addColumn<bool>("rule");
    QTest::addColumn<QString>("von");
    QTest::addColumn<QString>("bis");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<double>("expectedPrice");
    QTest::addColumn<int>("expectedFlag");

    // Without a rule the flag is 0, as it is inside the window. Only a rule that exists but does
    // not apply at this time gives flag 1, so the flag alone does not tell whether a discount was
    // taken.
    QTest::newRow("no rule today") << 4.0 << 0.0 << false << ""
                                   << "" << QTime(18, 0) << 4.0 << 0;
    QTest::newRow("inside: 25 % off") << 4.0 << 0.0 << true << "17:00"
                                      << "19:00" << QTime(18, 0) << 3.0 << 0;
    // A happy-hour price above 0 replaces the percentage: 2.50 is taken as it stands, not 4.00
    // less 25 %. The other rows pass 0.0, which means the article has no such price.
    QTest::newRow("inside: own price") << 4.0 << 2.5 << true << "17:00"
                                       << "19:00" << QTime(18, 0) << 2.5 << 0;
    // 1.50 less 25 % is 1.125, exactly between two cents. Rounding half to even gives 1.12, where
    // the usual half-up rounding would give 1.13.
    QTest::newRow("half cent to even") << 1.5 << 0.0 << true << "17:00"
                                       << "19:00" << QTime(18, 0) << 1.12 << 0;
    // Both ends of the window are outside it: 19:00:00 and 17:00:00 pay the full 4.00, while
    // 17:00:01 already pays 3.00. The comparison must therefore stay strict on both sides and must
    // see the seconds.
    QTest::newRow("at the end exactly") << 4.0 << 0.0 << true << "17:00"
                                        << "19:00" << QTime(19, 0) << 4.0 << 1;
    QTest::newRow("at the start exactly") << 4.0 << 0.0 << true << "17:00"
                                          << "19:00" << QTime(17, 0) << 4.0 << 1;
    QTest::newRow("one second in") << 4.0 << 0.0 << true << "17:00"
                                   << "19:00" << QTime(17, 0, 1) << 3.0 << 0;
    QTest::newRow("before") << 4.0 << 0.0 << true << "17:00"
                            << "19:00" << QTime(16, 59) << 4.0 << 1;
    // The window is compared within one day. 23:00 is after 22:00 but not before 02:00, so a
    // window across midnight never applies, and the line is flagged as outside.
    QTest::newRow("past midnight never inside") << 4.0 << 0.0 << true << "22:00"
                                                << "02:00" << QTime(23, 0) << 4.0 << 1;
    // A bound that does not parse as a time must not give a discount: the price stays 4.00 and the
    // line is flagged like any other outside the window.
    QTest::newRow("unreadable window") << 4.0 << 0.0 << true << "abends"
                                       << "19:00" << QTime(18, 0) << 4.0 << 1;
}

void TestOrderEntry::happyHourRule() {
    QFETCH(double, price);
    QFETCH(double, priceHH);
    QFETCH(bool, rule);
    QFETCH(QString, von);
    QFETCH(QString, bis);
    QFETCH(QTime, time);
    QFETCH(double, expectedPrice);
    QFETCH(int, expectedFlag);
    // An empty optional stands for a day without a rule, which is different from a rule whose
    // window does not match. The 25 is the percentage that the 4.00 to 3.00 rows rely on.
    std::optional<HappyHourRule> r;
    if (rule) r = HappyHourRule{von, bis, 25};
    const PricedLine p = applyHappyHour(price, priceHH, r, time);
    // QCOMPARE compares doubles with a small relative tolerance, which absorbs binary rounding but
    // still tells 1.12 from 1.125 or 1.13.
    QCOMPARE(p.price, expectedPrice);
    QCOMPARE(p.hhFlag, expectedFlag);
}

void TestOrderEntry::quantityText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected"); // -99999: none
    // Qt Test stores a streamed string literal as a QString, which is why the text columns are
    // declared as QString although the cells are plain literals.
    QTest::newRow("whole") << "3" << 3;
    // Halves go to the even neighbour here as with prices: 1,5 and 2,5 both become 2, and 3.5
    // becomes 4. Half-up rounding would turn 2,5 into 3.
    QTest::newRow("1,5 to 2") << "1,5" << 2;
    QTest::newRow("2,5 to 2") << "2,5" << 2;
    QTest::newRow("point") << "3.5" << 4;
    // Below one unit: the payment would count it as one.
    QTest::newRow("0,5 refused") << "0,5" << -99999;
    QTest::newRow("zero refused") << "0" << -99999;
    QTest::newRow("negative refused") << "-1" << -99999;
    QTest::newRow("smallest") << "1" << 1;
    QTest::newRow("blanks") << " 4 " << 4;
    // 32767 is the highest quantity accepted and 32768 is refused rather than cut down to the
    // limit.
    QTest::newRow("largest") << "32767" << 32767;
    QTest::newRow("too large") << "32768" << -99999;
    QTest::newRow("letters") << "zwei" << -99999;
    // A thousands point is never read as a decimal point: "1.000" is not 1.
    QTest::newRow("ambiguous thousand") << "1.000" << -99999;
    QTest::newRow("grouped beyond the range") << "1.000.000" << -99999;
    // The parser itself gives no quantity for empty text. That an empty PLU quantity still books 1
    // is decided by the booking, see the row "plu: empty quantity books 1".
    QTest::newRow("empty") << "" << -99999;
}

void TestOrderEntry::quantityText() {
    QFETCH(QString, text);
    QFETCH(int, expected);
    QCOMPARE(wholeQuantity(text).value_or(-99999), expected);
}

void TestOrderEntry::displayText_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("quantity");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("expected");
    // A quantity of 1 gets no prefix, so the name has the full width: "Bier" is filled up with six
    // blanks to 10 characters.
    QTest::newRow("one: padded") << "Bier" << 1 << 10 << "Bier      ";
    QTest::newRow("one: cut") << "Wiener Schnitzel mit Pommes" << 1 << 20 << "Wiener Schnitzel mit";
    QTest::newRow("twelve") << "Apfelstrudel" << 12 << 20 << "12xApfelstrudel     ";
    // The prefix counts towards the width. "12x" takes 3 of the 20 characters, which leaves 17 for
    // the name, and the cut falls just after the blank behind "Schnitzel".
    QTest::newRow("twelve: cut") << "Wiener Schnitzel mit Pommes" << 12 << 20 << "12xWiener Schnitzel ";
    QTest::newRow("zero") << "Tee" << 0 << 8 << "0xTee   ";
}

void TestOrderEntry::displayText() {
    QFETCH(QString, name);
    QFETCH(int, quantity);
    QFETCH(int, width);
    QFETCH(QString, expected);
    const QString text = displayLineText(name, quantity, width);
    QCOMPARE(text, expected);
    // The text must have exactly the requested width, whether it was padded or cut.
    QCOMPARE(text.size(), width);
}

void TestOrderEntry::taxKey_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("expected");
    // The key steps through the rates 7.7, 2.5 and 19.0 in list order and wraps from the last to
    // the first. The order is that of the list, not of the size of the rates.
    QTest::newRow("first to second") << "7,7%"
                                     << "2,5%";
    QTest::newRow("last to first") << "19%"
                                   << "7,7%";
    // A caption that matches no rate is treated like the first one, so the next step lands on the
    // second rate, 2,5%.
    QTest::newRow("unknown to second") << "16%"
                                       << "2,5%";
    QTest::newRow("middle to last") << "2,5%"
                                    << "19%";
}

void TestOrderEntry::taxKey() {
    QFETCH(QString, caption);
    QFETCH(QString, expected);
    QCOMPARE(nextTaxCaption(caption, {7.7, 2.5, 19.0}), expected);
    // The caption has to survive the way back to a number: "2,5%" loses its percent sign, the
    // comma becomes a point, and 2.5 must be what taxRateOfCaption returns.
    QCOMPARE(taxRateOfCaption(expected), expected.chopped(1).replace(',', '.').toDouble());
}

// --- Bookings on the database ------------------------------------------------------

namespace {

// Maps one table row to one of the two booking paths. For "key" the quantity travels in the
// QuantityEntry, as if typed before the article key, and a non-empty free price switches the third
// argument from 0 to 1. For "plu" the quantity is an argument of its own, the entry stays empty
// and freePrice is ignored.
OrderBookingResult book(const OrderContext& ctx, const QString& kind, const QString& key,
                       const QString& quantity, const QString& freePrice) {
    QuantityEntry entry;
    if (kind == "key") {
        // With no quantity the entry stays untouched, and the booking then counts 1. Filling it
        // with an empty text and "x" would be a different input.
        if (!quantity.isEmpty()) entry = QuantityEntry{quantity, "x"};
        return bookArtikel(ctx, key, freePrice.isEmpty() ? 0 : 1, freePrice, entry, 20);
    }
    return bookPLU(ctx, key, quantity, entry, 20);
}

} // namespace

void TestOrderEntry::booking_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<QString>("kind"); // key (article key / free price) or plu
    QTest::addColumn<QString>("key");  // oID or PLU
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("freePrice");
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<BookingStatus>("status");
    QTest::addColumn<double>("price");
    QTest::addColumn<int>("volume");
    QTest::addColumn<int>("hhFlag");
    QTest::addColumn<int>("mode");

    const auto B = BookingStatus::Booked;
    // Each case is added once per backend, so both must give the same prices, rounding and stored
    // values.
    for (TestBackend b : testBackends()) {
        // Streams the backend as the first cell and returns the row, so the cases below begin with
        // the second column, "kind". If "backend" stops being the first column, this lambda has to
        // change too.
        auto row = [&](const char* name) -> QTestData& { return QTest::newRow(rowName(b, name)) << b; };
        // Same article and hour as the next case, but on a Tuesday, for which the test data has no
        // rule: full price and flag 0. On Monday at 18:00 the price drops to 3.00.
        row("key: no rule on Tuesday") << "key"
                                       << "9001"
                                       << ""
                                       << "" << tuesday(18, 0) << B << 4.0 << 1 << 0 << 1;
        row("key: inside the window") << "key"
                                      << "9001"
                                      << ""
                                      << "" << monday(18, 0) << B << 3.0 << 1 << 0 << 1;
        row("key: own happy-hour price") << "key"
                                         << "9002"
                                         << ""
                                         << "" << monday(18, 0) << B << 2.5 << 1 << 0 << 1;
        row("key: at the end of the window") << "key"
                                             << "9001"
                                             << ""
                                             << "" << monday(19, 0) << B << 4.0 << 1 << 1 << 1;
        row("key: half cent to even") << "key"
                                      << "9003"
                                      << ""
                                      << "" << monday(18, 0) << B << 1.12 << 1 << 0 << 1;
        // The price stored is that of one unit: three pieces give 4.00 and volume 3, not 12.00.
        row("key: quantity key 3") << "key"
                                   << "9001"
                                   << "3"
                                   << "" << tuesday(12, 0) << B << 4.0 << 3 << 0 << 1;
        // The payment counts a line below one unit as one: refused at entry.
        row("key: quantity key 0") << "key"
                                   << "9001"
                                   << "0"
                                   << "" << tuesday(12, 0) << BookingStatus::BadQuantity << 0.0 << 0 << 0
                                   << 0;
        row("key: quantity too large")
            << "key"
            << "9001"
            << "40000"
            << "" << tuesday(12, 0) << BookingStatus::BadQuantity << 0.0 << 0 << 0 << 0;
        // Booked by key, a drinks article gets mode 1, that of the screen in use. Booked by PLU,
        // where there is no screen to go by, the mode comes from the article's category, see "plu:
        // mode of the category".
        row("key: drinks article on the food screen") << "key"
                                                      << "9005"
                                                      << ""
                                                      << "" << tuesday(12, 0) << B << 6.5 << 1 << 0 << 1;
        // A typed price is discounted like a fixed one: 5.50 less 25 % is 4.125, which rounds half
        // to even to 4.12.
        row("free price discounted in the window") << "key"
                                                   << "9004"
                                                   << ""
                                                   << "5,50" << monday(18, 0) << B << 4.12 << 1 << 0 << 1;
        row("free price negative") << "key"
                                   << "9004"
                                   << ""
                                   << "-2,00" << tuesday(18, 0) << B << -2.0 << 1 << 0 << 1;
        // Thousands points are accepted in a price when the decimal comma makes the meaning clear.
        // 9.999.999,99 is the upper limit, and 10000000, one cent more, is refused in the loop
        // below.
        row("free price at the largest amount")
            << "key"
            << "9004"
            << ""
            << "9.999.999,99" << tuesday(18, 0) << B << 9999999.99 << 1 << 0 << 1;
        // Refused because they are too large, not finite, or have more than two decimals. 1,125
        // must not be rounded silently, since the typed amount and the booked one would differ.
        for (const char* typed : {"1e308", "99999999999999999999", "10000000", "1,125", "inf"})
            row(qPrintable(QString("free price refused: ") + typed))
                << "key"
                << "9004"
                << "" << typed << tuesday(18, 0) << BookingStatus::BadInput << 0.0 << 0 << 0 << 0;
        // 0,4 and -0,5 show that rounding does not rescue a quantity below one. 0,5 is refused in
        // the quantityText rows as well.
        for (const char* typed : {"-5", "0", "0,4", "-0,5"})
            row(qPrintable(QString("plu: quantity below one refused: ") + typed))
                << "plu"
                << "HH1" << typed << "" << tuesday(12, 0) << BookingStatus::BadQuantity << 0.0 << 0 << 0 << 0;
        row("free price not a number")
            << "key"
            << "9004"
            << ""
            << "5,5,0x" << tuesday(18, 0) << BookingStatus::BadInput << 0.0 << 0 << 0 << 0;
        row("plu: 1,5 kept as 2") << "plu"
                                  << "HH1"
                                  << "1,5"
                                  << "" << tuesday(12, 0) << B << 4.0 << 2 << 0 << 1;
        row("plu: 2,5 kept as 2") << "plu"
                                  << "HH1"
                                  << "2,5"
                                  << "" << tuesday(12, 0) << B << 4.0 << 2 << 0 << 1;
        row("plu: quantity no number is refused")
            << "plu"
            << "HH1"
            << "viele"
            << "" << tuesday(12, 0) << BookingStatus::BadQuantity << 0.0 << 0 << 0 << 0;
        row("plu: a thousands point is not a decimal point")
            << "plu"
            << "HH1"
            << "1.000"
            << "" << tuesday(12, 0) << BookingStatus::BadQuantity << 0.0 << 0 << 0 << 0;
        // Only empty text means one piece here. Text that is present but no number, such as
        // "viele", is refused and not taken as 1.
        row("plu: empty quantity books 1") << "plu"
                                           << "HH1"
                                           << ""
                                           << "" << tuesday(12, 0) << B << 4.0 << 1 << 0 << 1;
        row("plu: case of letters ignored") << "plu"
                                            << "hh2"
                                            << "1"
                                            << "" << monday(18, 0) << B << 2.5 << 1 << 0 << 1;
        row("plu: mode of the category") << "plu"
                                         << "DR1"
                                         << "1"
                                         << "" << tuesday(12, 0) << B << 6.5 << 1 << 0 << 2;
        row("plu: unknown") << "plu"
                            << "0000"
                            << "1"
                            << "" << tuesday(12, 0) << BookingStatus::UnknownPlu << 0.0 << 0 << 0 << 0;
        // Nothing is booked for an article priced 0. The result reports NeedsPrice and names the
        // article, so that the caller can ask for a price and book it by its key.
        row("plu: price 0 asks for the price")
            << "plu"
            << "NP1"
            << "1"
            << "" << tuesday(12, 0) << BookingStatus::NeedsPrice << 0.0 << 0 << 0 << 0;
        row("plu: quantity too large")
            << "plu"
            << "HH1"
            << "99999"
            << "" << tuesday(12, 0) << BookingStatus::BadQuantity << 0.0 << 0 << 0 << 0;
    }
}

void TestOrderEntry::booking() {
    QFETCH(TestBackend, backend);
    QFETCH(QString, kind);
    QFETCH(QString, key);
    QFETCH(QString, quantity);
    QFETCH(QString, freePrice);
    QFETCH(QDateTime, when);
    QFETCH(BookingStatus, status);
    QFETCH(double, price);
    QFETCH(int, volume);
    QFETCH(int, hhFlag);
    QFETCH(int, mode);
    ORDER_TEST_DATABASE(backend);

    const OrderBookingResult r = book(tableContext(when), kind, key, quantity, freePrice);
    QCOMPARE(r.status, status);
    if (status != BookingStatus::Booked) {
        // Every refusal, whatever its status, must come before the order line is inserted. These
        // counts rely on the row starting with an empty tbl_temp.
        QCOMPARE(count("SELECT COUNT(*) FROM tbl_temp"), 0);
        // A PLU is all the caller had, so the result must hand back the article id it was resolved
        // to.
        if (status == BookingStatus::NeedsPrice) QCOMPARE(r.articleId, QString::number(kNoPrice));
        return;
    }
    QSqlQuery q(objConn());
    QVERIFY(q.exec(
        "SELECT ID, tpProdPrice, tpProdAltPrice, tpProdVol, tpHHRabatt, tpMode, tpTerminalID FROM tbl_temp"));
    QVERIFY(q.next());
    // The id reported to the caller must be that of the stored row. Below, tpTerminalID has to
    // hold the same id, which is known only once the row has been inserted.
    QCOMPARE(q.value(0).toLongLong(), r.lineId);
    QCOMPARE(q.value(1).toDouble(), price);
    // Both price columns hold the price after the discount. For the Monday 18:00 case both are
    // 3.00, so the original 4.00 cannot be read back from the line.
    QCOMPARE(q.value(2).toDouble(), price);
    QCOMPARE(q.value(3).toDouble(), double(volume)); // a whole number in the row itself
    QCOMPARE(q.value(4).toInt(), hhFlag);
    QCOMPARE(q.value(5).toInt(), mode);
    QCOMPARE(q.value(6).toLongLong(), r.lineId);
    // One booking is one row, also for a quantity of 3: the volume carries the number of pieces.
    QVERIFY(!q.next());
}

void TestOrderEntry::bookingWritesOrderRowJournalAndLineId_data() {
    QTest::addColumn<TestBackend>("backend");
    for (TestBackend b : testBackends())
        QTest::newRow(rowName(b, "first and second line of table 5")) << b;
}

void TestOrderEntry::bookingWritesOrderRowJournalAndLineId() {
    QFETCH(TestBackend, backend);
    ORDER_TEST_DATABASE(backend);
    // Tuesday has no rule, so the article keeps its price of 4.00 and the amounts below are easy
    // to follow.
    OrderContext ctx = tableContext(tuesday(12, 0));
    ctx.sitz = "2";
    ctx.gang = "1";
    QuantityEntry entry{"3", "x"};
    const OrderBookingResult first = bookArtikel(ctx, QString::number(kPlain), 0, {}, entry, 20);
    QVERIFY(first.booked());
    // The quantity is used up by a successful booking. If it stayed, the next article key would
    // book three pieces again.
    QVERIFY(entry.strMenge.isEmpty() && entry.strMengeX.isEmpty()); // one booking only
    QCOMPARE(first.displayText, QString("3xApfelstrudel      "));
    // The display shows the amount of the whole line, 3 x 4.00 = 12.00, while the row stores the
    // price of one piece.
    QCOMPARE(first.displayAmount, 12.0);
    const OrderBookingResult second = bookPLU(ctx, "HH1", "1", entry, 20);
    QVERIFY(second.booked());
    // getLastArtikelLine relies on line ids growing with each booking on the same database.
    QVERIFY(second.lineId > first.lineId);

    // The first line opens the order row of the table, and the second must reuse it. A second
    // active row would leave the table with two open orders for BonNr 5.
    QCOMPARE(count("SELECT COUNT(*) FROM tbl_tische WHERE BonNr = 5 AND TischNr = 5 AND aktive = 1"), 1);
    QCOMPARE(
        count("SELECT COUNT(*) FROM tbl_temp WHERE tpTerminalID = ID AND tpBonID = 5 AND tpKellnerID = '181' "
              "AND tpSitzplatz = '2' AND tpGang = '1' AND tpBestellMode = 1 AND tpBestellPrint = 0 "
              "AND tpProdTax = 7.7 AND tpProdTax2 = 2.5 AND tpCatID = 3 AND tpProdID = 9001"),
        2);
    // The key writes the audit line, the PLU entry does not.
    const QStringList audit = auditLines();
    // Two lines were booked but only one audit line is expected, because the second came through
    // bookPLU. The text carries quantity and unit price as "3 x 4", without trailing decimals.
    QCOMPARE(audit.filter("gebucht Artikel").size(), 1);
    QVERIFY(audit.contains("gebucht Artikel: Apfelstrudel | PLU: HH1 | 3 x 4; Bestellung: Tisch: 5"));
    // HH1 and the key stand for the same article, 9001, so the later of the two lines is the one
    // to be found.
    QCOMPARE(getLastArtikelLine(objConn(), QString::number(kPlain), 5), QString::number(second.lineId));
    QCOMPARE(getPLUName(objConn(), "HH1"), QString("Apfelstrudel"));
    // An unknown PLU gives an empty name, not an error.
    QCOMPARE(getPLUName(objConn(), "nix"), QString());

    // No open order: nothing at all.
    OrderContext none = ctx;
    // An order number of 0 means that no order is open. The booking must stop before writing, so
    // the count stays at the two lines from above.
    none.bonNr = 0;
    QCOMPARE(bookArtikel(none, "9001", 0, {}, entry, 20).status, BookingStatus::NoOrder);
    QCOMPARE(count("SELECT COUNT(*) FROM tbl_temp"), 2);
}

void TestOrderEntry::orderTerminalMessage_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("expected");
    for (TestBackend b : testBackends()) {
        // The message must carry the rounded quantity. If it sent the typed 1,5, the receiver and
        // the stored row, which holds 2, would disagree.
        QTest::newRow(rowName(b, "plu 1,5: quantity as in the row")) << b << "plu"
                                                                     << "HH1"
                                                                     << "1,5" << 7 << "2";
        QTest::newRow(rowName(b, "plu: name")) << b << "plu"
                                               << "HH1"
                                               << "1" << 3 << "Apfelstrudel";
        // Numbers go out with a decimal comma and without trailing zeros: 1.50 is sent as "1,5".
        // The row below expects the second tax rate, 2.5, in the same form.
        QTest::newRow(rowName(b, "key: price")) << b << "key"
                                                << "9003"
                                                << "" << 6 << "1,5";
        QTest::newRow(rowName(b, "key: takeaway rate")) << b << "key"
                                                        << "9003"
                                                        << "" << 5 << "2,5";
        QTest::newRow(rowName(b, "key: table")) << b << "key"
                                                << "9003"
                                                << "" << 9 << "5";
    }
}

void TestOrderEntry::orderTerminalMessage() {
    QFETCH(TestBackend, backend);
    QFETCH(QString, kind);
    QFETCH(QString, key);
    QFETCH(QString, quantity);
    QFETCH(int, field);
    QFETCH(QString, expected);
    ORDER_TEST_DATABASE(backend);
    OrderContext ctx = tableContext(tuesday(12, 0));
    ctx.kassenStatus = 2;
    QList<QStringList> sent;
    // Collects the messages instead of sending them. The lambda holds a reference to sent, so the
    // list must outlive every booking made with this context.
    ctx.sendTerminalMessage = [&](const QStringList& fields) { sent << fields; };

    // Without the main till nothing is written.
    ctx.hauptkasseOnline = false;
    // The link is checked before any write. The same context is used again below with the link up,
    // so the order row must not have been created by the refused attempt.
    QCOMPARE(book(ctx, kind, key, quantity, {}).status, BookingStatus::NoLink);
    QCOMPARE(count("SELECT COUNT(*) FROM tbl_temp") + count("SELECT COUNT(*) FROM tbl_tische"), 0);

    ctx.hauptkasseOnline = true;
    const OrderBookingResult r = book(ctx, kind, key, quantity, {});
    QVERIFY(r.booked());
    // A booking can send several messages, so the line messages are picked out by their first
    // field, "3". value(0) returns an empty string for a message without fields, where at(0) would
    // assert.
    const QList<QStringList> lineMessages = [&] {
        QList<QStringList> out;
        for (const QStringList& m : sent)
            if (m.value(0) == "3") out << m;
        return out;
    }();
    // Exactly one is expected after two attempts, so the refused one must not have announced a
    // line.
    QCOMPARE(lineMessages.size(), 1);
    const QStringList m = lineMessages.first();
    QCOMPARE(m.size(), 27);
    QCOMPARE(m.value(field), expected);
    // The last of the 27 fields carries the line id, which ties the message to the row in
    // tbl_temp. The message can therefore be built only after the row has been inserted.
    QCOMPARE(m.value(26), QString::number(r.lineId));
    // The price of field 6 is repeated in field 17 in the same notation.
    QCOMPARE(m.value(17), m.value(6));
    // The order row of the new table was announced before the line.
    QCOMPARE(sent.first().value(0), QString("1"));
}

void TestOrderEntry::freeArticle_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("bad"); // boxes marked: n name, q quantity, p price
    QTest::addColumn<double>("expectedPrice");
    QTest::addColumn<int>("expectedVolume");
    for (TestBackend b : testBackends()) {
        QTest::newRow(rowName(b, "Wein offen")) << b << "Wein offen"
                                                << "2"
                                                << "3,50"
                                                << "" << 3.5 << 2;
        QTest::newRow(rowName(b, "quantity 1,5 kept as 2")) << b << "Wein offen"
                                                            << "1,5"
                                                            << "3,50"
                                                            << "" << 3.5 << 2;
        QTest::newRow(rowName(b, "negative price")) << b << "Gutschein"
                                                    << "1"
                                                    << "-10"
                                                    << "" << -10.0 << 1;
        // All boxes are checked in one pass, so three mistakes are reported together. Unlike a
        // PLU, a free article has no default quantity: an empty box is marked.
        QTest::newRow(rowName(b, "all three wrong")) << b << "  "
                                                     << ""
                                                     << "drei"
                                                     << "nqp" << 0.0 << 0;
        // The name is printed: characters outside Windows-1252 are refused.
        QTest::newRow(rowName(b, "name beyond Windows-1252")) << b << QString("Łódź Pierogi") << "1"
                                                              << "8,00"
                                                              << "n" << 0.0 << 0;
        // The amount is refused because of the currency sign, although that character exists in
        // Windows-1252 and would pass in a name.
        QTest::newRow(rowName(b, "price not a number")) << b << "Wein"
                                                        << "1"
                                                        << "3,5€"
                                                        << "p" << 0.0 << 0;
        QTest::newRow(rowName(b, "quantity too large")) << b << "Wein"
                                                        << "50000"
                                                        << "1"
                                                        << "q" << 0.0 << 0;
        // The payment would bill -5 x 1,00 as one unit at +1,00.
        for (const char* typed : {"-5", "0", "0,4"})
            QTest::newRow(rowName(b, qPrintable(QString("quantity below one: ") + typed)))
                << b << "Wein" << typed << "1,00"
                << "q" << 0.0 << 0;
        // The price limits match those of a free price booked by key: at most 9.999.999,99,
        // finite, and no more than two decimals, so 3,505 is refused and not rounded.
        for (const char* typed : {"1e308", "99999999999999999999", "21.474.836,47", "nan", "3,505"})
            QTest::newRow(rowName(b, qPrintable(QString("price refused: ") + typed)))
                << b << "Wein"
                << "1" << typed << "p" << 0.0 << 0;
        QTest::newRow(rowName(b, "largest price")) << b << "Bankett"
                                                   << "1"
                                                   << "9.999.999,99"
                                                   << "" << 9999999.99 << 1;
    }
}

void TestOrderEntry::freeArticle() {
    QFETCH(TestBackend, backend);
    QFETCH(QString, name);
    QFETCH(QString, quantity);
    QFETCH(QString, price);
    QFETCH(QString, bad);
    QFETCH(double, expectedPrice);
    QFETCH(int, expectedVolume);
    ORDER_TEST_DATABASE(backend);
    OrderContext ctx = tableContext(tuesday(20, 0));
    // A free article belongs to no category that could supply a mode, so tpMode has to come from
    // the context. The query below looks for this 2.
    ctx.prodMode = 2;
    QuantityEntry entry;
    const OrderBookingResult r = bookFreiArtikel(ctx, FreeArticleEntry{name, quantity, price, 19.0}, entry);
    // Each mark is compared on its own, so a box that was correct must also stay unmarked.
    QCOMPARE(r.badName, bad.contains('n'));
    QCOMPARE(r.badQuantity, bad.contains('q'));
    QCOMPARE(r.badPrice, bad.contains('p'));
    if (!bad.isEmpty()) {
        QCOMPARE(r.status, BookingStatus::BadInput);
        // The order row counts too: a refused article must not leave a table opened with nothing
        // on it.
        QCOMPARE(count("SELECT COUNT(*) FROM tbl_temp") + count("SELECT COUNT(*) FROM tbl_tische"), 0);
        // Only a name with text has characters to list. In "Łódź Pierogi" the error names Ł and ź
        // with their code points but not ó, which Windows-1252 contains. A name of blanks is
        // refused without such a list.
        if (bad.contains('n') && !name.trimmed().isEmpty())
            QVERIFY2(r.error.contains("„Ł“ (U+0141), „ź“ (U+017A)"), qPrintable(r.error));
        return;
    }
    QVERIFY(r.booked());
    // The line has no article behind it: product and category id are 0, and the rate typed for it,
    // 19, fills both tax columns.
    QCOMPARE(
        count("SELECT COUNT(*) FROM tbl_temp WHERE tpPLU = 'FREE' AND tpProdTax = 19 AND tpProdTax2 = 19 "
              "AND tpCatID = 0 AND tpHHRabatt = 0 AND tpMode = 2 AND tpProdID = 0 AND tpTerminalID = ID"),
        1);
    QCOMPARE(value("SELECT tpProdPrice FROM tbl_temp").toDouble(), expectedPrice);
    QCOMPARE(value("SELECT tpProdAltPrice FROM tbl_temp").toDouble(), expectedPrice);
    QCOMPARE(value("SELECT tpProdVol FROM tbl_temp").toDouble(), double(expectedVolume));
    QCOMPARE(count("SELECT COUNT(*) FROM tbl_tische WHERE BonNr = 5 AND aktive = 1"), 1);
    // Free articles leave no "gebucht" line in the audit, unlike a booking by article key.
    QVERIFY(auditLines().filter("gebucht").isEmpty());
}

void TestOrderEntry::freeTextOpensItsOrder_data() {
    QTest::addColumn<TestBackend>("backend");
    for (TestBackend b : testBackends())
        QTest::newRow(rowName(b, "text on a free table")) << b;
}

void TestOrderEntry::freeTextOpensItsOrder() {
    QFETCH(TestBackend, backend);
    ORDER_TEST_DATABASE(backend);
    OrderContext ctx = tableContext(tuesday(20, 0));
    ctx.gang = "2";
    QuantityEntry entry{"4", "x"};
    // Text of blanks only is nothing to book rather than an input error, and the quantity typed
    // before is kept for the next key.
    QCOMPARE(bookFreeText(ctx, "   ", entry).status, BookingStatus::NothingToBook);
    QCOMPARE(entry.strMenge, QString("4"));
    const OrderBookingResult refused = bookFreeText(ctx, "ohne Zwiebeln ☹", entry);
    QCOMPARE(refused.status, BookingStatus::BadInput);
    QVERIFY2(refused.error.contains("„☹“ (U+2639)"), qPrintable(refused.error));
    QCOMPARE(count("SELECT COUNT(*) FROM tbl_temp"), 0);
    // The same entry is passed on after two attempts that booked nothing. The success clears it,
    // even though the text line itself is stored with volume 0 and the typed 4 is not used.
    const OrderBookingResult r = bookFreeText(ctx, "ohne Zwiebeln", entry);
    QVERIFY(r.booked());
    QVERIFY(entry.strMenge.isEmpty());
    QCOMPARE(
        count(
            "SELECT COUNT(*) FROM tbl_temp WHERE tpPLU = 'FRTEXT' AND tpProdName = 'ohne Zwiebeln' "
            "AND tpProdVol = 0 AND tpProdPrice = 0 AND tpProdTax = 0 AND tpGang = '2' AND tpTerminalID = ID"),
        1);
    // Stored only with its order's row: the table is opened as for an article.
    QCOMPARE(count("SELECT COUNT(*) FROM tbl_tische WHERE BonNr = 5 AND TischNr = 5"), 1);
}

void TestOrderEntry::readOnlyDatabaseRefusesWithItsReason_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("undo");
    for (TestBackend b : testBackends())
        QTest::newRow(rowName(b, "database that cannot be written"))
            << b
            << (b == TestBackend::SQLite ? "PRAGMA query_only = ON"
                                         : "SET default_transaction_read_only = on")
            << (b == TestBackend::SQLite ? "PRAGMA query_only = OFF"
                                         : "SET default_transaction_read_only = off");
}

// Every kind of booking on a database that refuses writes: a database error
// with the driver's reason (the screen shows it), nothing written.
void TestOrderEntry::readOnlyDatabaseRefusesWithItsReason() {
    QFETCH(TestBackend, backend);
    QFETCH(QString, fault);
    QFETCH(QString, undo);
    ORDER_TEST_DATABASE(backend);
    QVERIFY(sql::exec(objConn(), fault));
    // QCOMPARE and QVERIFY leave the method when they fail. The guard then lifts the write block,
    // which belongs to the connection and would otherwise make later rows on it fail as well.
    auto restore = qScopeGuard([&] { sql::exec(objConn(), undo); });
    const OrderContext ctx = tableContext(tuesday(12, 0));
    QuantityEntry entry;
    // The four kinds of booking run one after the other, and each must report its own failure. The
    // input is valid throughout, so that no earlier check can refuse it with BadInput or
    // BadQuantity.
    const QList<OrderBookingResult> results{
        bookArtikel(ctx, "9001", 0, {}, entry, 0), bookPLU(ctx, "HH1", "1", entry, 0),
        bookFreiArtikel(ctx, FreeArticleEntry{"Wein", "1", "3,50", 7.7}, entry),
        bookFreeText(ctx, "ohne Eis", entry)};
    for (const OrderBookingResult& r : results) {
        QCOMPARE(r.status, BookingStatus::DatabaseError);
        // The status alone would not tell the user what is wrong, so an error text of blanks does
        // not count as a reason.
        QVERIFY(!r.error.trimmed().isEmpty());
    }
    // The guard is switched off so that the block can be lifted here with a checked result. The
    // order matters: dismissing after a successful undo would work too, but a failed check would
    // then run the undo twice.
    restore.dismiss();
    QVERIFY(sql::exec(objConn(), undo));
    QCOMPARE(count("SELECT COUNT(*) FROM tbl_temp"), 0);
    // The order row is checked along with the line, since a booking writes both and neither may
    // stay behind alone.
    QCOMPARE(count("SELECT COUNT(*) FROM tbl_tische WHERE BonNr <> 0"), 0);
}

void TestOrderEntry::keysAndHappyHourKey_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<int>("category");
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<int>("hhKey"); // -1 unchanged, 0 disabled, 1 enabled
    for (TestBackend b : testBackends()) {
        // Three answers are possible: inside the window the key is disabled, with a rule but
        // outside the window it is enabled, and without a rule for the day or category it is left
        // as it is. 19:00 counts as outside, as it does for the price.
        QTest::newRow(rowName(b, "Monday 18:00 inside")) << b << 3 << monday(18, 0) << 0;
        QTest::newRow(rowName(b, "Monday 19:00 outside")) << b << 3 << monday(19, 0) << 1;
        QTest::newRow(rowName(b, "Monday 16:59 outside")) << b << 3 << monday(16, 59) << 1;
        QTest::newRow(rowName(b, "Tuesday no rule")) << b << 3 << tuesday(18, 0) << -1;
        QTest::newRow(rowName(b, "other category")) << b << 1 << monday(18, 0) << -1;
    }
}

void TestOrderEntry::keysAndHappyHourKey() {
    QFETCH(TestBackend, backend);
    QFETCH(int, category);
    QFETCH(QDateTime, when);
    QFETCH(int, hhKey);
    ORDER_TEST_DATABASE(backend);
    const std::optional<bool> enabled = happyHourKeyEnabled(objConn(), category, when);
    // Turns the optional into the table's numbers: no value becomes -1, false 0 and true 1.
    // Testing the optional alone would confuse "disabled" with "no rule".
    QCOMPARE(enabled ? int(*enabled) : -1, hhKey);

    // Categories of a kind in key order with a Null name still keyed; the
    // articles of category 3 in SortID order.
    exec("UPDATE tbl_kategorien SET Catcolor = '255' WHERE ID = 2");
    const QList<CategoryKey> cats = readCategoryKeys(objConn(), 1);
    // Changing the test categories shifts the positions used below: index 1 is the category with
    // ID 2, coloured just above, and index 3 is the one without a name.
    QCOMPARE(cats.size(), 20);
    QCOMPARE(cats[1].caption, QString("Hauptgerichte"));
    QCOMPARE(cats[1].colour.value_or(-1), 255);
    // A category without a colour gives an empty optional, not 0, which would itself be a valid
    // colour.
    QVERIFY(!cats[0].colour);
    QCOMPARE(cats[3].caption, QString());
    // The tag carries the id, so a key without a caption can still select its category.
    QCOMPARE(cats[3].tag, QString("4"));
    const QList<ArticleKey> arts = readArticleKeys(objConn(), 3);
    QCOMPARE(arts.size(), 6);
    QCOMPARE(arts[2].caption, QString("Apfelstrudel"));
    QCOMPARE(arts[2].tag, QString::number(kPlain));
    // The list holds just 7.7 and 2.5. The 19 % used for the free article above is not among them,
    // so that booking stores the rate it is given.
    QCOMPARE(loadTaxRates(objConn()), QList<double>({7.7, 2.5}));
}

// Provides a main with a QCoreApplication, so no display is needed. The class is defined in this
// source file, so the moc output has to be included below it for its slots to be found.
QTEST_GUILESS_MAIN(TestOrderEntry)
#include "tst_orderentry.moc"
