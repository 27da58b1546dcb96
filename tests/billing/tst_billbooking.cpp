/*
 * Tests the booking of bills, cancelling bills and cash slips against a real database on each
 * backend the fixture offers. A test lays open order lines in tbl_temp, hands a filled booking
 * structure to the booking function and then reads back what reached tbl_bestellungen (header),
 * tbl_vwaren (sold lines), tbl_artikel (stock), the number counters and the journal. The tests of
 * the booking itself build their list rows by hand, while the test of the cents takes them from a
 * loaded PaymentGrid. Each database test lays its own fixture inside the test function, so receipt
 * numbers start at 00001 and no test relies on another having run.
 */
#include "billing/billbooking.h"
#include "billing/paymentgrid.h"
#include "billingfixture.h"
#include "core/convert.h"
#include "core/database.h"
#include "core/scrambler.h"
#include "core/settings.h"
#include "core/sqldialect.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using Krt = QList<QPair<double, double>>; // rate, price of each discount row

namespace {

// A row of the payment dialog's list: one unit of an open-order line.
LineRow unitRow(qint64 tempId, const QString& plu, const QString& name, const QString& price,
                const QString& rateOut, const QString& rateIn, const QString& quantity = "1",
                const QString& value = QString()) {
    // The booking reads these cells by position. The checks in bookedRows show where some end up:
    // cell 8 in CatID and cell 10 in mode, while cell 6 or cell 17 becomes ProdTax depending on
    // the tax mode.
    LineRow r(19);
    // Without an open line (tempId 0) the cell stays empty rather than "0", so the row can be sold
    // without touching tbl_temp.
    r[0] = tempId ? QString::number(tempId) : QString();
    r[1] = plu;
    r[3] = name;
    r[4] = quantity;
    // Cell 5 is the value of the whole row and cell 7 the price of one unit. They differ once the
    // quantity is not 1: two beers at 6,50 carry 13,00 here.
    r[5] = value.isEmpty() ? price : value;
    r[6] = rateOut;
    r[7] = price;
    r[8] = "21";
    r[10] = "2";
    r[17] = rateIn;
    return r;
}

// Gives the first row of the result keyed by column name. When the query fails or finds nothing
// the map is empty, and a missing key then reads as 0 or an empty string, so a check against a
// non-zero value or a text is what proves that the row exists.
QVariantMap rowOf(const QString& sql, const QVariantList& values) {
    QSqlQuery q(objConn());
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    QVariantMap m;
    if (!q.exec() || !q.next()) return m;
    const QSqlRecord rec = q.record();
    // Column names are folded to lower case because databases differ in the case they report,
    // PostgreSQL for one turning unquoted names into lower case. Lookups in the tests must
    // therefore use lower-case keys.
    for (int i = 0; i < rec.count(); ++i)
        m.insert(rec.fieldName(i).toLower(), q.value(i));
    return m;
}

// Everything a failed booking must leave as it was.
QString snapshot() {
    // Flattens the tables into one text, so that a single comparison finds a changed stock, a
    // reduced open quantity, a moved receipt number or an added bill. Bills and sold lines enter
    // with their ID alone, which is enough to notice one that was added or removed.
    QStringList parts;
    for (const QString& sql :
         {QStringLiteral("SELECT ID, tpBonID, tpPLU, tpProdVol, tpKeyID FROM tbl_temp ORDER BY ID"),
          QStringLiteral("SELECT PLU, bestand FROM tbl_artikel ORDER BY PLU"),
          QStringLiteral("SELECT BonNr FROM tbl_BonNr"), QStringLiteral("SELECT ID FROM tbl_bestellungen"),
          QStringLiteral("SELECT ID FROM tbl_vwaren")}) {
        QSqlQuery q(objConn());
        q.exec(sql);
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i)
                cells << q.value(i).toString();
            parts << cells.join('|');
        }
        // The mark closes each table's part, so a row missing from one table cannot be made up for
        // by the same text in the next.
        parts << "--";
    }
    return parts.join('\n');
}

} // namespace

// Qt Test runs the private slots in the order they are declared and calls a slot once for each row
// its _data partner adds. Only updateLog has no such partner, as it needs no database.
class TestBillBooking : public QObject {
    Q_OBJECT
private slots:
    void bookedRows_data();
    void bookedRows();
    void paidQuantities_data();
    void paidQuantities();
    void failedBookingLeavesNothing_data();
    void failedBookingLeavesNothing();
    void keysOfAWholeBill_data();
    void keysOfAWholeBill();
    void stornoBill_data() { backendRows(); }
    void stornoBill();
    void cashSlips_data();
    void cashSlips();
    void updateLog();
    void billEqualsOrderToTheCent_data();
    void billEqualsOrderToTheCent();
};

// Large prices and many small ones: the grid's total, the bill's stored sum
// and its lines agree to the cent with what the order shows.
void TestBillBooking::billEqualsOrderToTheCent_data() {
    // Tenths such as 0.1 and 0.7 have no exact binary form, so adding them as doubles can miss 2
    // by a tiny amount. The totals are therefore given as the formatted text a user would see, for
    // example 9999999.99 + 0.01 + 0.1 as "10.000.000,10".
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<QList<double>>("prices"); // one order line of one unit each
    QTest::addColumn<QString>("total");
    for (TestBackend b : testBackends()) {
        KASSE_BACKEND_ROW(b, "largest typed price") << QList<double>{9999999.99} << "9.999.999,99";
        KASSE_BACKEND_ROW(b, "an older line above the typed range")
            << QList<double>{21474836.47} << "21.474.836,47";
        KASSE_BACKEND_ROW(b, "large and small") << QList<double>{9999999.99, 0.01, 0.1} << "10.000.000,10";
        KASSE_BACKEND_ROW(b, "tenths") << QList<double>{0.1, 0.2, 0.7, 0.1, 0.2, 0.7} << "2,00";
    }
}

void TestBillBooking::billEqualsOrderToTheCent() {
    QFETCH(TestBackend, backend);
    QFETCH(QList<double>, prices);
    QFETCH(QString, total);
    KASSE_BILLING_FIXTURE(fx, backend);
    // Each price becomes an order line with an article number of its own, 9100, 9101 and so on, so
    // lines of equal price stay apart.
    for (int i = 0; i < prices.size(); ++i)
        fx.addOrderLine(12, QString::number(9100 + i), QString("Posten %1").arg(i), prices[i], 1, 7.7, 7.7);
    PaymentGrid grid;
    QString error;
    QVERIFY2(grid.load(objConn(), 12, true, 0, &error), qPrintable(error));
    QCOMPARE(formatAmount(grid.sumGesamt), total);
    QCOMPARE(formatAmount(grid.sumMarkedLines(0)), total);
    BillBooking b;
    // The rows go from the grid to the booking unchanged, which is the path that is under test
    // here: order, grid, header sum, sold lines.
    b.lines = grid.collectMarkedLines(0, QString());
    b.operatorId = "182";
    b.cashmode = "Bar";
    b.orderNumber = 12;
    b.kassenId = 1;
    const BookingResult r = bookRechnung(b);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(formatAmount(r.summe), total);
    QCOMPARE(
        formatAmount(fx.scalar("SELECT Summe FROM tbl_bestellungen WHERE ID = ?", {r.billId}).toDouble()),
        total);
    // The database adds up the stored lines itself, so this finds a line whose price was rounded
    // differently even when the header sum is right.
    QCOMPARE(
        formatAmount(fx.scalar("SELECT SUM(ProdPrice * ProdVol) FROM tbl_vwaren WHERE BonNr = ?", {r.billId})
                         .toDouble()),
        total);
    QCOMPARE(fx.count("tbl_temp", "tpBonID = 12"), 0);
}

// A table order of two beers (one line of 2) with a note attached to it and a
// soup, paid as three unit rows, with or without a customer discount.
void TestBillBooking::bookedRows_data() {
    // The sums come from two beers at 6,50 and a soup at 8,50, 21,50 together. At 10 % the beers
    // give -1,30 at rate 7,7 and the soup -0,85 at 2,5, leaving 19,35. In tax mode 1 all three
    // units take 2,5 from cell 6, so one row of -2,15 covers them. With the soup at the unknown
    // rate 19 only the -1,30 remains, hence 20,20.
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<double>("discount");
    QTest::addColumn<int>("taxMode");
    QTest::addColumn<QString>("soupRateIn");
    QTest::addColumn<Krt>("krt");
    QTest::addColumn<double>("summe");
    for (TestBackend b : testBackends()) {
        KASSE_BACKEND_ROW(b, "no discount") << 0.0 << 2 << "2,5" << Krt{} << 21.50;
        KASSE_BACKEND_ROW(b, "10 % over two rates, in tbl_Tax order")
            << 10.0 << 2 << "2,5" << Krt{{7.7, -1.30}, {2.5, -0.85}} << 19.35;
        KASSE_BACKEND_ROW(b, "takeaway takes the other rate column")
            << 10.0 << 1 << "2,5" << Krt{{2.5, -2.15}} << 19.35;
        KASSE_BACKEND_ROW(b, "a rate tbl_Tax does not know gets no discount")
            << 10.0 << 2 << "19" << Krt{{7.7, -1.30}} << 20.20;
    }
}

void TestBillBooking::bookedRows() {
    QFETCH(double, discount);
    QFETCH(int, taxMode);
    QFETCH(QString, soupRateIn);
    QFETCH(Krt, krt);
    QFETCH(double, summe);

    QFETCH(TestBackend, backend);
    KASSE_BILLING_FIXTURE(fx, backend);
    // Read before the booking, since the later check is on the difference and not on a fixed
    // stock.
    const double beerStock = fx.scalar("SELECT bestand FROM tbl_artikel WHERE PLU = '2201'").toDouble();
    const qint64 beer = fx.addOrderLine(5, "2201", "Lagerbier 5dl", 6.5, 2, 2.5, 7.7);
    // The note hangs on the beer line through the last argument. It is not among the paid rows
    // below, yet it has to vanish together with the beer.
    const qint64 note = fx.addOrderLine(5, "FRTEXT", "ohne Schaum", 0, 1, 0, 0, beer);
    const qint64 soup = fx.addOrderLine(5, "0101", "Tagessuppe", 8.5, 1, 2.5, 7.7);
    // Two lines that are not paid: the one of order 6 must survive, while the one under order 0
    // belongs to no order and must be removed by the booking.
    const qint64 other = fx.addOrderLine(6, "0101", "Tagessuppe", 8.5, 1, 2.5, 7.7);
    fx.addOrderLine(0, "0101", "verwaist", 8.5, 1, 2.5, 7.7);
    Q_UNUSED(note);

    BillBooking b;
    // Two rows name the same open line. Each takes one unit off its quantity of 2, so the line is
    // used up only after the second.
    b.lines << unitRow(beer, "2201", "Lagerbier 5dl", "6,50", "2,5", "7,7")
            << unitRow(beer, "2201", "Lagerbier 5dl", "6,50", "2,5", "7,7")
            << unitRow(soup, "0101", "Tagessuppe", "8,50", "2,5", soupRateIn);
    // The dialog's own discount row, with -2,15 as its value. The booking does not store it as it
    // stands: the expected rows are split by tax rate, are named "K-Rabatt 10%" with a space, and
    // add up to just -1,30 when the soup's rate is unknown.
    if (discount > 0) {
        LineRow k(19);
        k[1] = "KRT";
        k[3] = "K-Rabatt10%";
        k[5] = formatAmount(-21.5 * discount / 100);
        k[7] = k[5];
        b.lines << k;
    }
    // The operator is given as "182" but is stored as 2, both in the header's PersonalID and in
    // the lines' KellnerID, so the booking translates the one into the other.
    b.operatorId = "182";
    b.cashmode = "Bar";
    b.given = "50";
    b.taxMode = taxMode;
    b.kundenRabatt = discount;
    b.kundenText = "Kunden-Nr.: 7";
    // The tip has a column of its own and does not enter the sum: the bill without a discount
    // stays at 21,50.
    b.trinkgeld = 2;
    b.tischText = "Tisch 5";
    b.tischId = 5;
    b.tischMode = 1;
    b.gastMenge = 2;
    b.kundenId = discount > 0 ? 7 : 0;
    b.orderNumber = 5;
    b.kassenId = 1;

    const BookingResult r = bookRechnung(b);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.rechnungsnr, QString("00001"));

    // Header.
    const QVariantMap h = rowOf("SELECT * FROM tbl_bestellungen WHERE ID = ?", {r.billId});
    QCOMPARE(h["rechnungsnr"].toString(), QString("00001"));
    QCOMPARE(h["personalid"].toInt(), 2);
    QCOMPARE(h["artikel"].toString(), QString(" "));
    QCOMPARE(h["summe"].toDouble(), summe);
    QCOMPARE(h["gegeben"].toDouble(), 50.0);
    // A paid bill carries -1 here, whereas a cash slip carries 1 (see cashSlips). Code that reads
    // this column has to accept both.
    QCOMPARE(h["bezahlt"].toInt(), -1);
    QCOMPARE(h["cashmode"].toString(), QString("Bar"));
    QCOMPARE(h["zabschlag"].toString(), QString("0"));
    QCOMPARE(h["eingabe"].toInt() + h["ausgabe"].toInt() + h["bstorno"].toInt(), 0);
    QCOMPARE(h["kundenid"].toInt(), discount > 0 ? 7 : 0);
    QCOMPARE(h["kundenrabatt"].toDouble(), discount);
    QCOMPARE(h["trinkgeld"].toDouble(), 2.0);
    QCOMPARE(h["tischtext"].toString(), QString("Tisch 5"));
    QCOMPARE(h["tischid"].toInt(), 5);
    QCOMPARE(h["tischmode"].toInt(), 1);
    QCOMPARE(h["kassenid"].toInt(), 1);
    QCOMPARE(h["gastmenge"].toInt(), 2);
    // The booking takes its time before this line runs, so the stored date is compared with some
    // tolerance. The stamp is then worked out again from the date as read back, which fails if the
    // stored date and the stamped one differ.
    const QDateTime bookedAt = sql::readDate(h["datum"]);
    QVERIFY(qAbs(bookedAt.secsTo(QDateTime::currentDateTime())) < 120);
    QCOMPARE(h["checkprotocol"].toString(), billStamp(bookedAt, "00001"));

    // Sold lines: one per unit row, then the discount rows.
    QSqlQuery q(objConn());
    // The loops below read the columns by index, so a change to this list must be carried over to
    // the numbers there. ORDER BY ID gives the lines in the order of their keys, which has to be
    // that of the paid rows.
    q.prepare("SELECT PLU, PRODNAME, ProdPrice, ProdTax, ProdVol, CatID, KundenRabatt, mode, KassenID, "
              "KellnerID, Storno, Checkprotocol FROM tbl_vwaren WHERE BonNr = ? ORDER BY ID");
    q.addBindValue(r.billId);
    QVERIFY(q.exec());
    const double beerRate = taxMode == 2 ? 7.7 : 2.5;
    const double soupRate = taxMode == 2 ? parseNumber(soupRateIn).value() : 2.5;
    const QList<std::tuple<QString, QString, double, double>> expected = {
        {"2201", "Lagerbier 5dl", 6.5, beerRate},
        {"2201", "Lagerbier 5dl", 6.5, beerRate},
        {"0101", "Tagessuppe", 8.5, soupRate}};
    // Sold lines keep their full price and merely note the discount percentage; the reduction
    // itself is in the KRT rows that follow. The unscrambled check text is name and price joined
    // without a gap, for example "Lagerbier 5dl6,50".
    for (const auto& [plu, name, price, rate] : expected) {
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), plu);
        QCOMPARE(q.value(1).toString(), name);
        QCOMPARE(q.value(2).toDouble(), price);
        QCOMPARE(q.value(3).toDouble(), rate);
        QCOMPARE(q.value(4).toInt(), 1);
        QCOMPARE(q.value(5).toInt(), 21);
        QCOMPARE(q.value(6).toDouble(), discount);
        QCOMPARE(q.value(7).toInt(), 2);
        QCOMPARE(q.value(8).toInt(), 1);
        QCOMPARE(q.value(9).toString(), QString("2"));
        QCOMPARE(q.value(10).toInt(), 0);
        QCOMPARE(scrambleText(q.value(11).toString(), scrambleKey(ScrambleKey::Bill), kUnscramble),
                 name + formatAmount(price));
    }
    // The same query goes on where the sold lines ended, so this also proves that the discount
    // rows have the higher keys. They carry percentage 0 and mode 0, unlike the article lines.
    for (const auto& [rate, price] : krt) {
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QString("KRT"));
        QCOMPARE(q.value(1).toString(), QString("K-Rabatt 10%"));
        QCOMPARE(q.value(2).toDouble(), price);
        QCOMPARE(q.value(3).toDouble(), rate);
        QCOMPARE(q.value(4).toInt(), 1);
        QCOMPARE(q.value(6).toDouble(), 0.0);
        QCOMPARE(q.value(7).toInt(), 0);
        QCOMPARE(scrambleText(q.value(11).toString(), scrambleKey(ScrambleKey::Bill), kUnscramble),
                 "K-Rabatt 10%" + formatAmount(price));
    }
    QVERIFY(!q.next());

    // The paid lines and their attached note are gone; the other order and
    // nothing else stays; the lines without an order are cleaned up.
    QCOMPARE(fx.column("SELECT ID FROM tbl_temp"), QVariantList{other});
    QCOMPARE(fx.scalar("SELECT bestand FROM tbl_artikel WHERE PLU = '2201'").toDouble(), beerStock - 2);
    // The last number used is kept in two places, the setting StartBonNummer and the table
    // tbl_BonNr, and the two must agree after a booking.
    QCOMPARE(readSetting("GLOBAL", "StartBonNummer"), QString("00001"));
    QCOMPARE(fx.scalar("SELECT BonNr FROM tbl_BonNr").toString(), QString("00001"));
    QVERIFY(r.journal.contains("Bon erstellen: 00001"));
    QVERIFY(r.journal.contains("Artikel verkaufen; Bon: 00001 | Tagessuppe | Preis: 1 x 8,50"));
    QCOMPARE(fx.journalLines("Bon erstellen%"), QStringList{"Bon erstellen: 00001"});
}

// What stays of an open line after some of its units are paid.
void TestBillBooking::paidQuantities_data() {
    // At 3,50 a unit, one of three leaves 2 open and makes 3,50, while one row of quantity 2
    // closes a line of 2 and makes 7,00. An empty quantity stands for a text row, which books a
    // bill of 0,00 and leaves the open line at 2.
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<int>("openQuantity");
    QTest::addColumn<QStringList>("paidQuantities"); // one list row each
    QTest::addColumn<int>("left");                   // tpProdVol afterwards; 0 = line gone
    QTest::addColumn<double>("summe");
    for (TestBackend b : testBackends()) {
        KASSE_BACKEND_ROW(b, "one unit of three") << 3 << QStringList{"1"} << 2 << 3.5;
        KASSE_BACKEND_ROW(b, "last unit deletes the line") << 1 << QStringList{"1"} << 0 << 3.5;
        KASSE_BACKEND_ROW(b, "whole line of the open-orders road") << 2 << QStringList{"2"} << 0 << 7.0;
        KASSE_BACKEND_ROW(b, "text row changes nothing") << 2 << QStringList{""} << 2 << 0.0;
    }
}

void TestBillBooking::paidQuantities() {
    QFETCH(int, openQuantity);
    QFETCH(QStringList, paidQuantities);
    QFETCH(int, left);
    QFETCH(double, summe);

    QFETCH(TestBackend, backend);
    KASSE_BILLING_FIXTURE(fx, backend);
    const qint64 line = fx.addOrderLine(12, "2302", "Espresso", 3.5, openQuantity, 7.7, 7.7);
    const qint64 attached = fx.addOrderLine(12, "FRTEXT", "doppelt", 0, 1, 0, 0, line);
    BillBooking b;
    for (const QString& qty : paidQuantities) {
        // A text row has neither a value nor an open line behind it, so its ID is passed as 0 and
        // unitRow leaves that cell empty.
        const double value = qty.isEmpty() ? 0 : qty.toDouble() * 3.5;
        b.lines << unitRow(qty.isEmpty() ? 0 : line, "2302", "Espresso", "3,50", "7,7", "7,7", qty,
                           formatAmount(value));
    }
    b.operatorId = "182";
    b.cashmode = "Bar";
    b.orderNumber = 12;
    b.kassenId = 1;
    const BookingResult r = bookRechnung(b);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(fx.scalar("SELECT Summe FROM tbl_bestellungen WHERE ID = ?", {r.billId}).toDouble(), summe);
    QCOMPARE(fx.scalar("SELECT tpProdVol FROM tbl_temp WHERE ID = ?", {line}).toInt(), left);
    // The attached note shares the fate of its line: it stays as long as a unit is open and goes
    // with the last one.
    QCOMPARE(fx.count("tbl_temp", "ID = ?", {attached}), left ? 1 : 0);
    // MAX over no rows is NULL and reads as 0, so for the text row this holds whether a line of
    // volume 0 was stored or none.
    QCOMPARE(fx.scalar("SELECT MAX(ProdVol) FROM tbl_vwaren WHERE BonNr = ?", {r.billId}).toInt(),
             paidQuantities.first().isEmpty() ? 0 : paidQuantities.first().toInt());
}

// A fault injected at each stage of the booking: the database refuses one
// statement.  Nothing of the bill may remain, the order stays payable, the
// number is not used up, and booking again after the fault works.
void TestBillBooking::failedBookingLeavesNothing_data() {
    // The condition picks the row at which the statement is refused. NEW.PLU = '0101' lets the
    // beer pass and stops at the soup, so something is already written that has to be undone;
    // OLD.tpBonID = 0 lets the paid lines of order 5 be deleted and stops at the orphan.
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("condition");
    for (TestBackend b : testBackends()) {
        KASSE_BACKEND_ROW(b, "header") << "tbl_bestellungen"
                                       << "INSERT"
                                       << "1 = 1";
        KASSE_BACKEND_ROW(b, "second sold line") << "tbl_vwaren"
                                                 << "INSERT"
                                                 << "NEW.PLU = '0101'";
        KASSE_BACKEND_ROW(b, "discount row") << "tbl_vwaren"
                                             << "INSERT"
                                             << "NEW.PLU = 'KRT'";
        KASSE_BACKEND_ROW(b, "stock") << "tbl_artikel"
                                      << "UPDATE"
                                      << "NEW.PLU = '0101'";
        KASSE_BACKEND_ROW(b, "receipt number") << "tbl_BonNr"
                                               << "UPDATE"
                                               << "1 = 1";
        KASSE_BACKEND_ROW(b, "clean-up of orphan lines") << "tbl_temp"
                                                         << "DELETE"
                                                         << "OLD.tpBonID = 0";
    }
}

void TestBillBooking::failedBookingLeavesNothing() {
    QFETCH(QString, table);
    QFETCH(QString, event);
    QFETCH(QString, condition);

    QFETCH(TestBackend, backend);
    KASSE_BILLING_FIXTURE(fx, backend);
    const qint64 beer = fx.addOrderLine(5, "2201", "Lagerbier 5dl", 6.5, 1, 7.7, 7.7);
    const qint64 soup = fx.addOrderLine(5, "0101", "Tagessuppe", 8.5, 1, 2.5, 2.5);
    // Without this orphan the fault on the clean-up would have no row to strike and the booking
    // would succeed.
    fx.addOrderLine(0, "0101", "verwaist", 8.5, 1, 2.5, 2.5);
    BillBooking b;
    b.lines << unitRow(beer, "2201", "Lagerbier 5dl", "6,50", "7,7", "7,7")
            << unitRow(soup, "0101", "Tagessuppe", "8,50", "2,5", "2,5");
    b.operatorId = "182";
    b.cashmode = "Bar";
    // The discount is needed for the KRT rows, as the fault on them would otherwise never be
    // reached.
    b.kundenRabatt = 10;
    b.orderNumber = 5;
    b.kassenId = 1;

    // To be taken after the order is laid and before the booking. The number in the settings is
    // held separately because the snapshot does not cover it.
    const QString before = snapshot();
    const QString startNumber = readSetting("GLOBAL", "StartBonNummer");
    fx.injectFault(table, event, condition);

    const BookingResult failed = bookRechnung(b);
    QVERIFY(!failed.ok);
    // Shows that the planted fault stopped the booking and not some other error, which would make
    // the checks below prove nothing about this stage.
    QVERIFY(failed.error.contains("injected"));
    QVERIFY(failed.rechnungsnr.isEmpty());
    QCOMPARE(snapshot(), before);
    QCOMPARE(readSetting("GLOBAL", "StartBonNummer"), startNumber);
    QCOMPARE(fx.journalLines("Bon erstellen%"), QStringList());

    // The same booking structure is used again, as when a waiter presses the key a second time. It
    // must get 00001, the number the failed attempt would have had, and it clears both paid lines
    // and the orphan.
    fx.removeFault(table);
    const BookingResult r = bookRechnung(b);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.rechnungsnr, QString("00001"));
    QCOMPARE(fx.count("tbl_temp"), 0);
}

// The keys of a bill and all its lines, drawn at once: consecutive, no hole
// left by a booking that failed after drawing them, a deleted last line's
// key not given again, and a row inserted without a key afterwards (a
// script) does not collide with them.
void TestBillBooking::keysOfAWholeBill_data() {
    // The statement changes what the next keys could be derived from. With the last line deleted,
    // the highest ID in the table is below the highest one ever given, so the mark has to decide;
    // with the marks gone or unreadable, the existing rows have to.
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<QString>("before"); // run after the first bill
    for (TestBackend b : testBackends()) {
        KASSE_BACKEND_ROW(b, "marks kept") << QString();
        KASSE_BACKEND_ROW(b, "last line deleted")
            << "DELETE FROM tbl_vwaren WHERE ID = (SELECT MAX(ID) FROM tbl_vwaren)";
        KASSE_BACKEND_ROW(b, "no marks yet (older database)")
            << "DELETE FROM TBL_CONFIG WHERE Setting LIKE 'LastID %'";
        KASSE_BACKEND_ROW(b, "a mark that is no number")
            << "UPDATE TBL_CONFIG SET Value = 'kaputt' WHERE Setting LIKE 'LastID %'";
    }
}

void TestBillBooking::keysOfAWholeBill() {
    QFETCH(TestBackend, backend);
    QFETCH(QString, before);
    KASSE_BILLING_FIXTURE(fx, backend);
    const bool server = sql::backend(objConn()) == sql::Backend::PostgreSQL; // also through ODBC
    BillBooking first;
    // The rows have no open line behind them, so the bill can be booked without laying an order
    // first.
    first.lines << unitRow(0, "2201", "Lagerbier 5dl", "6,50", "7,7", "7,7", "2", "13,00")
                << unitRow(0, "0101", "Tagessuppe", "8,50", "2,5", "2,5");
    first.operatorId = "182";
    first.cashmode = "Bar";
    first.kassenId = 1;
    QVERIFY(bookRechnung(first).ok);
    // Both keys are noted before the row's statement runs. After "last line deleted" the next key
    // is thus still expected at lastLine + 1, not at the freed number.
    const qint64 lastBill = fx.scalar("SELECT MAX(ID) FROM tbl_bestellungen").toLongLong();
    const qint64 lastLine = fx.scalar("SELECT MAX(ID) FROM tbl_vwaren").toLongLong();
    if (!before.isEmpty()) fx.exec(before);

    // Three articles and two discount rows; the stock of the soup fails
    // once, after the keys were drawn.
    BillBooking b = first;
    // The copy brings beer and soup along, and the espresso shares the beer's rate 7,7. Three
    // articles over two rates give five lines, hence the five keys expected below.
    b.lines << unitRow(0, "2302", "Espresso", "3,50", "7,7", "7,7");
    b.kundenRabatt = 10;
    b.taxMode = 2;
    fx.injectFault("tbl_artikel", "UPDATE", "NEW.PLU = '0101'");
    QVERIFY(!bookRechnung(b).ok);
    fx.removeFault("tbl_artikel");
    const BookingResult r = bookRechnung(b);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.billId, lastBill + 1);
    QVariantList expected;
    for (qint64 id = lastLine + 1; id <= lastLine + 5; ++id)
        expected << id;
    const QVariantList lines = fx.column("SELECT ID FROM tbl_vwaren WHERE BonNr = ? ORDER BY ID", {r.billId});
    QCOMPARE(lines.size(), expected.size());
    for (int i = 0; i < lines.size(); ++i)
        QCOMPARE(lines[i].toLongLong(), expected[i].toLongLong());
    // The marks are checked on PostgreSQL alone. Each holds the last key given, not the next free
    // one.
    if (server) {
        QCOMPARE(fx.column("SELECT Value FROM TBL_CONFIG WHERE Setting = 'LastID tbl_vwaren'"),
                 QVariantList{QString::number(lastLine + 5)});
        QCOMPARE(fx.column("SELECT Value FROM TBL_CONFIG WHERE Setting = 'LastID tbl_bestellungen'"),
                 QVariantList{QString::number(lastBill + 1)});
    }
    // Neither statement names an ID, so the database has to supply it. The new key need only lie
    // above the drawn ones; a gap is allowed, which is why the checks ask for greater and not for
    // the next number.
    fx.exec("INSERT INTO tbl_vwaren (BonNr, PLU) VALUES (?, 'SKRIPT')", {r.billId});
    fx.exec("INSERT INTO tbl_bestellungen (Rechnungsnr) VALUES ('SKRIPT')");
    QVERIFY(fx.scalar("SELECT ID FROM tbl_vwaren WHERE PLU = 'SKRIPT'").toLongLong() > lastLine + 5);
    QVERIFY(fx.scalar("SELECT ID FROM tbl_bestellungen WHERE Rechnungsnr = 'SKRIPT'").toLongLong() >
            lastBill + 1);
}

void TestBillBooking::stornoBill() {
    QFETCH(TestBackend, backend);
    KASSE_BILLING_FIXTURE(fx, backend);
    BillBooking b;
    b.lines << unitRow(0, "2201", "Lagerbier 5dl", "6,50", "7,7", "7,7", "2", "13,00")
            << unitRow(0, "0101", "Tagessuppe", "8,50", "2,5", "2,5");
    b.operatorId = "182";
    b.cashmode = "Karte";
    b.kassenId = 1;
    const BookingResult bill = bookRechnung(b);
    QVERIFY2(bill.ok, qPrintable(bill.error));
    // The cancelling rows name the sold lines by these keys in their first cell, so the order must
    // match that of the rows booked above.
    const QVariantList lineIds =
        fx.column("SELECT ID FROM tbl_vwaren WHERE BonNr = ? ORDER BY ID", {bill.billId});

    // The lines as the storno mode of the stored-bill loader gives them.
    StornoBooking s;
    // The quantity stays positive while the unit price and the row value are negative: 2 at -6,5
    // makes -13,00, and with the soup's -8,50 the bill comes to -21,50.
    s.lines << LineRow{lineIds[0].toString(),
                       "2201",
                       "",
                       "Lagerbier 5dl",
                       "2",
                       "-13,00",
                       "7,7",
                       "-6,5",
                       "22",
                       "",
                       "2",
                       ""}
            << LineRow{lineIds[1].toString(),
                       "0101",
                       "",
                       "Tagessuppe",
                       "1",
                       "-8,50",
                       "2,5",
                       "-8,5",
                       "1",
                       "",
                       "1",
                       ""};
    // Another operator than the one who sold, so the check on PersonalID 3 shows that the
    // cancelling bill is booked under the one who cancels.
    s.operatorId = "183";
    s.cashmode = "Karte";
    s.reasonId = 4;
    s.cancelledBillId = bill.billId;
    s.kassenId = 1;
    const BookingResult r = bookStornoBon(s);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.rechnungsnr, QString("00002"));

    const QVariantMap h = rowOf("SELECT * FROM tbl_bestellungen WHERE ID = ?", {r.billId});
    QCOMPARE(h["artikel"].toString(), QString("Storno"));
    QCOMPARE(h["tischtext"].toString(), QString("Storno-Bon"));
    QCOMPARE(h["summe"].toDouble(), -21.5);
    QCOMPARE(h["cashmode"].toString(), QString("Karte"));
    QCOMPARE(h["personalid"].toInt(), 3);
    // The cancelled mark belongs to the bill that was cancelled and to its lines. The cancelling
    // bill and its own lines stay at 0, though they carry the negative amounts.
    QCOMPARE(h["bstorno"].toInt(), 0);
    QCOMPARE(h["zabschlag"].toString(), QString("0"));
    QCOMPARE(h["checkprotocol"].toString(), billStamp(sql::readDate(h["datum"]), "00002"));
    QCOMPARE(fx.scalar("SELECT BStorno FROM tbl_bestellungen WHERE ID = ?", {bill.billId}).toInt(), 1);
    QCOMPARE(fx.column("SELECT Storno FROM tbl_vwaren WHERE BonNr = ? ORDER BY ID", {bill.billId}),
             (QVariantList{1, 1}));
    const QVariantMap l = rowOf("SELECT * FROM tbl_vwaren WHERE BonNr = ? ORDER BY ID", {r.billId});
    QCOMPARE(l["prodprice"].toDouble(), -6.5);
    QCOMPARE(l["prodvol"].toInt(), 2);
    QCOMPARE(l["stornoid"].toInt(), 4);
    QCOMPARE(l["storno"].toInt(), 0);
    // The check text uses the formatted amount "-6,50", not the "-6,5" of the list cell.
    QCOMPARE(scrambleText(l["checkprotocol"].toString(), scrambleKey(ScrambleKey::Bill), kUnscramble),
             QString("Lagerbier 5dl-6,50"));
    // The call answers true for the bill whose BStorno is 1, and false for the cancelling bill and
    // for an empty ID.
    QVERIFY(setStornoBon(QString::number(bill.billId)));
    QVERIFY(!setStornoBon(QString::number(r.billId)));
    QVERIFY(!setStornoBon(""));
    QCOMPARE(readSetting("GLOBAL", "StartBonNummer"), QString("00002"));
}

void TestBillBooking::cashSlips_data() {
    // The flag decides the kind of slip and turns the sign: a withdrawal of 12,5 is stored as
    // -12,5 and one of -3 as 3, still named "Entnahme". The journal keeps the amount as it was
    // entered, without the turned sign.
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<bool>("withdrawal");
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("journal");
    for (TestBackend b : testBackends()) {
        KASSE_BACKEND_ROW(b, "deposit")
            << false << 12.5 << "Einlage" << 12.5 << "Einlage-Bon 00001 erstellen | Betrag: 12,5";
        KASSE_BACKEND_ROW(b, "withdrawal")
            << true << 12.5 << "Entnahme" << -12.5 << "Entnahme-Bon 00001 erstellen | Betrag: 12,5";
        KASSE_BACKEND_ROW(b, "negative withdrawal")
            << true << -3.0 << "Entnahme" << 3.0 << "Entnahme-Bon 00001 erstellen | Betrag: -3";
    }
}

void TestBillBooking::cashSlips() {
    QFETCH(bool, withdrawal);
    QFETCH(double, amount);
    QFETCH(QString, kind);
    QFETCH(double, stored);
    QFETCH(QString, journal);

    QFETCH(TestBackend, backend);
    KASSE_BILLING_FIXTURE(fx, backend);
    CashSlipBooking c;
    c.withdrawal = withdrawal;
    c.amount = amount;
    c.taxRate = 8;
    c.operatorId = "182";
    c.kassenId = 1;
    const BookingResult r = bookEinAusBon(c);
    QVERIFY2(r.ok, qPrintable(r.error));
    const QVariantMap h = rowOf("SELECT * FROM tbl_bestellungen WHERE ID = ?", {r.billId});
    QCOMPARE(h["artikel"].toString(), kind);
    QCOMPARE(h["summe"].toDouble(), stored);
    QCOMPARE(h["eingabe"].toInt(), withdrawal ? 0 : 1);
    QCOMPARE(h["ausgabe"].toInt(), withdrawal ? 1 : 0);
    QCOMPARE(h["bezahlt"].toInt(), 1);
    QCOMPARE(h["cashmode"].toString(), QString("Bar"));
    // A slip also gets one line in tbl_vwaren, with no article number, its kind as the name and
    // the amount as the price, so the header and the line carry the same signed amount.
    const QVariantMap l = rowOf("SELECT * FROM tbl_vwaren WHERE BonNr = ?", {r.billId});
    QCOMPARE(l["plu"].toString(), QString());
    QCOMPARE(l["prodname"].toString(), kind);
    QCOMPARE(l["prodprice"].toDouble(), stored);
    QCOMPARE(l["prodtax"].toDouble(), 8.0);
    QCOMPARE(l["prodvol"].toInt(), 1);
    QCOMPARE(scrambleText(l["checkprotocol"].toString(), scrambleKey(ScrambleKey::Bill), kUnscramble),
             kind + formatAmount(stored));
    QCOMPARE(fx.journalLines(journal), QStringList{journal});
}

// The folder object has to exist before the first call, as the log is written below the program
// folder. Each call adds one line ended by CR and LF and keeps what was there.
void TestBillBooking::updateLog() {
    TempProgramFolder folder;
    QVERIFY(appendUpdateLog("Erste Zeile"));
    QVERIFY(appendUpdateLog("Zweite Zeile"));
    QCOMPARE(folder.readFile("backupdata/update.log"), QByteArray("Erste Zeile\r\nZweite Zeile\r\n"));
}

// Supplies main() with the application object and runs the slots. The moc file included after it
// is needed because a class with Q_OBJECT is declared in this .cpp and not in a header.
QTEST_MAIN(TestBillBooking)
#include "tst_billbooking.moc"
