/*
 * Checks the interim bill from the text of a single row up to the complete run. InterimSetup
 * builds a till whose language, clock, receipt texts and printer are all fixed, so that the output
 * is the same on every run. The tests then call the layer they are after: zwischenBonItemLines()
 * for the lines of one row, printZwischenBon() for the printed bytes, and runZwischenrechnung()
 * for the choice between printing, copying, sending to the main till and doing nothing. Results
 * are read back from the printer's file, the recorded messages and the table counts.
 */
#include "billing/interimbill.h"
#include "billingfixture.h"
#include "testsupport.h"
#include "core/database.h"
#include "core/defaults.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "printing/ordertickets.h"
#include "printing/receipts.h"

#include <QDir>
#include <QFile>
#include <QtTest>

// The interim bill: its item lines, its bytes on a file: printer (golden
// file tests/billing/golden/interim.bin; KASSE_WRITE_GOLDEN=1 writes it
// anew), the grouped list, the copy and message "8" of an order terminal.

namespace {

ReceiptRow listRow(const QString& plu, const QString& seat, const QString& name, const QString& qty,
                   const QString& value) {
    // Sized to 14 columns first, because the assignments below need existing elements. Columns
    // that are not set here stay empty.
    ReceiptRow r(14);
    r[1] = plu;
    r[2] = seat;
    r[4] = name;
    r[5] = qty;
    r[6] = value;
    return r;
}

// A terminal with its own language texts, receipt files and bill printer
// writing into bon.bin; operator 182 is "Service".
struct InterimSetup {
    BillingFixture fx;
    explicit InterimSetup(TestBackend backend) : fx(backend) {
        // Without a usable database nothing below can work. The constructor still returns
        // normally, so each test has to check skipped() and ok() itself before going on.
        if (fx.db().skipped() || !fx.db().ok()) return;
        writeDefaultSettings();
        strLanguage = "test";
        intKassenID = 1;
        intKassenStatus = 0;
        setMachineLocale("C");
        // A fixed time keeps the printed date out of the comparison with the golden file.
        setTicketClock([] { return QDateTime(QDate(2026, 3, 5), QTime(19, 42)); });
        fx.folder().writeFile("language/test.lng",
                              "[Strings]\r\n0157=Bediener:\r\n0513=K-Rabatt\r\n0545=Summe\r\n0550=Datum:\r\n");
        fx.folder().writeFile("data/bon_header.ini", "Wirtschaft zur Probe\r\n8000 Zürich");
        fx.folder().writeFile("data/bon_footer.ini", "Auf Wiedersehen");
        setSetting("DRUCKER", "BonPrinter", "file:bon.bin");
        setSetting("GLOBAL", "smCurrency", "CHF");
    }
    // The clock set in the constructor outlives this object, so it is taken back here for whatever
    // runs next in the process.
    ~InterimSetup() { setTicketClock({}); }
    // Removes the file after reading it, so that a later check sees output of the later print and
    // not a leftover of the earlier one.
    QByteArray take(const QString& file) {
        const QByteArray bytes = fx.folder().readFile(file);
        QFile::remove(fx.folder().file(file));
        return bytes;
    }
    // Order 5: two pizzas at seat 2, one at seat 3, a beer without seat.
    InterimBillContext order() {
        const qint64 p1 = fx.addOrderLine(5, "0101", "Pizza", 12.5, 1, 7.7, 2.5);
        fx.addOrderLine(5, "0101", "Pizza", 12.5, 1, 7.7, 2.5);
        fx.addOrderLine(5, "0101", "Pizza", 12.5, 1, 7.7, 2.5);
        // One row holding two units, unlike the pizzas, which are three rows of one. The order
        // totals 3 x 12.50 + 2 x 6.50 = 50.50.
        fx.addOrderLine(5, "2201", "Lagerbier 5dl", 6.5, 2, 7.7, 7.7);
        // The other pizza rows are addressed as p1 + 1 and p1 + 2, so the three must be inserted
        // one after the other and get consecutive IDs.
        fx.exec("UPDATE tbl_temp SET tpSitzplatz = '2' WHERE ID IN (?, ?)", {p1, p1 + 1});
        fx.exec("UPDATE tbl_temp SET tpSitzplatz = '3' WHERE ID = ?", {p1 + 2});
        InterimBillContext c;
        c.db = objConn();
        c.bonNr = 5;
        c.kellnerID = "182";
        c.tableCaption = "Tisch 5";
        // The list deliberately differs from tbl_temp: one pizza here, four rows there. The
        // printed quantity thus tells whether the bill came from this list or from the database.
        OrderListItem item;
        item.cols = listRow("0101", "2", "Pizza", "1", "12,50");
        c.items << item;
        c.pause = [](int) {};
        return c;
    }
};

} // namespace

class TestInterimBill : public QObject {
    Q_OBJECT
private slots:
    void itemLines_data();
    void itemLines();
    void goldenBytes_data() { backendRows(); }
    void goldenBytes();
    void groupedListAndCopy_data() { backendRows(); }
    void groupedListAndCopy();
    void orderTerminalAndBadInput_data();
    void orderTerminalAndBadInput();
};

void TestInterimBill::itemLines_data() {
    QTest::addColumn<ReceiptRow>("row");
    QTest::addColumn<bool>("zutaten");
    QTest::addColumn<QStringList>("expected");
    const QString forty = QString(40, QLatin1Char('N'));
    // The quantity is padded to two places, giving " 3 x Pizza". The amount follows on a line of
    // its own after five spaces.
    QTest::newRow("no seat") << listRow("0101", "", "Pizza", "3", "12,50") << true
                             << QStringList{" 3 x Pizza", "     12,50 CHF"};
    // The seat takes two places in front of the quantity: "2 " and " 3" make "2  3 x Pizza".
    QTest::newRow("seat") << listRow("0101", "2", "Pizza", "3", "12,50") << true
                          << QStringList{"2  3 x Pizza", "     12,50 CHF"};
    QTest::newRow("name cut to 35") << listRow("0101", "", forty, "1", "1,00") << true
                                    << QStringList{" 1 x " + forty.left(35), "     1,00 CHF"};
    // Seat and quantity both fill their two places, so "12" and "10" run together as "1210". With
    // a seat the name keeps 30 characters instead of 35.
    QTest::newRow("name cut to 30 with seat") << listRow("0101", "12", forty, "10", "1,00") << true
                                              << QStringList{"1210 x " + forty.left(30), "     1,00 CHF"};
    // Padding does not cut: three digits push the name one place to the right. An empty value
    // still gets its currency line.
    QTest::newRow("wide quantity kept whole") << listRow("0101", "", "Wasser", "120", "") << true
                                              << QStringList{"120 x Wasser", "      CHF"};
    QTest::newRow("discount like an article") << listRow("KRT", "", "K-Rabatt 10%", "1", "-3,75") << true
                                              << QStringList{" 1 x K-Rabatt 10%", "     -3,75 CHF"};
    QTest::newRow("ingredient printed") << listRow("ZT", "", "ohne Zwiebeln", "", "") << true
                                        << QStringList{"    ohne Zwiebeln"};
    QTest::newRow("side dish not printed") << listRow("BL", "", "BL: Pommes", "", "") << false << QStringList{};
    QTest::newRow("free text") << listRow("FRTEXT", "", "gut durch", "", "") << true
                               << QStringList{"     gut durch"};
    // An empty name gives one line of five spaces and drops the amount, although the row carries
    // 2,00.
    QTest::newRow("empty name") << listRow("0101", "", "", "1", "2,00") << true << QStringList{"     "};
    QTest::newRow("DL left out") << listRow("DL", "", "Lieferung", "1", "5,00") << true << QStringList{};
}

void TestInterimBill::itemLines() {
    QFETCH(ReceiptRow, row);
    QFETCH(bool, zutaten);
    QFETCH(QStringList, expected);
    QCOMPARE(zwischenBonItemLines(row, zutaten, "CHF"), expected);
}

// The bytes of an interim bill in seat form with an ingredient and a
// discount row that lowers the total (25,00 + 6,50 - 3,15 = 28,35).
void TestInterimBill::goldenBytes() {
    QFETCH(TestBackend, backend);
    InterimSetup s(backend);
    // Asked before ok(), so that a machine without PostgreSQL reports a skip and not a failure.
    if (s.fx.db().skipped()) QSKIP("skipped: no PostgreSQL");
    QVERIFY2(s.fx.db().ok(), qPrintable(s.fx.db().error()));
    const ReceiptLines lines{listRow("0101", "2", "Pizza", "2", "25,00"), listRow("ZT", "", "ohne Zwiebeln", "", ""),
                             listRow("2201", "", "Lagerbier 5dl", "1", "6,50"),
                             listRow("KRT", "", "K-Rabatt 10%", "1", "-3,15")};
    const PrintResult r =
        printZwischenBon("Zwischenrechnung", "", lines, "182", "Muster AG", 1, 1, "Tisch 5");
    QVERIFY2(r.ok(), qPrintable(r.error));
    const QByteArray bytes = s.take("bon.bin");
    // These checks stand beside the golden file, so a golden file written anew cannot hide a
    // missing seat or a wrong total.
    QVERIFY(bytes.contains("2  2 x Pizza"));
    QVERIFY(bytes.contains("28,35"));
    // ESC p is the ESC/POS pulse for the cash drawer; an interim bill takes no money and must not
    // open it.
    QVERIFY(!bytes.contains("\x1bp"));
    compareGolden(bytes, "interim.bin");
}

// The grouped list of the order (default) never takes the seat form; the
// copy on the slot of DRUCKER/CopyRechnungPrint is the same document.
void TestInterimBill::groupedListAndCopy() {
    QFETCH(TestBackend, backend);
    InterimSetup s(backend);
    if (s.fx.db().skipped()) QSKIP("skipped: no PostgreSQL");
    QVERIFY2(s.fx.db().ok(), qPrintable(s.fx.db().error()));
    // With this value the copy is expected on ThekePrinter, which therefore writes to a file of
    // its own.
    setSetting("DRUCKER", "CopyRechnungPrint", "3");
    setSetting("DRUCKER", "ThekePrinter", "file:kopie.bin");
    int pauses = 0;
    InterimBillContext c = s.order();
    // QCOMPARE returns from the lambda alone. A wrong length is recorded as a failure and that
    // pause is not counted.
    c.pause = [&pauses](int ms) {
        QCOMPARE(ms, 1000);
        ++pauses;
    };
    const InterimBillOutcome out = runZwischenrechnung(c);
    QVERIFY(out.print.ok());
    QVERIFY(out.copyWanted);
    QVERIFY(out.copy.ok());
    QCOMPARE(pauses, 2);
    const QByteArray bill = s.take("bon.bin");
    // The pizzas of seats 2 and 3 are merged into one line of three. The context's own list, with
    // its single pizza, was not used.
    QVERIFY2(bill.contains(" 3 x Pizza"), bill.constData());
    QVERIFY(bill.contains(" 2 x Lagerbier 5dl"));
    // In seat form a one-digit quantity at seat 2 would begin with "2  ", so its absence shows
    // that the seats were left out.
    QVERIFY(!bill.contains("2  "));
    QVERIFY(bill.contains("50,50"));
    QCOMPARE(s.take("kopie.bin"), bill);
    // Nothing was booked and the order is as it was.
    QCOMPARE(s.fx.count("tbl_bestellungen"), 0);
    QCOMPARE(s.fx.count("tbl_temp", "tpBonID = 5"), 4);

    // Without the grouping the order list itself is printed, in seat form.
    setSetting("GLOBAL", "CombineZwischenrechnung", "0");
    // kopie.bin was removed by take() above, so if it exists at the end a new copy was printed.
    setSetting("DRUCKER", "CopyRechnungPrint", "0");
    QVERIFY(runZwischenrechnung(c).print.ok());
    QVERIFY(s.take("bon.bin").contains("2  1 x Pizza"));
    QVERIFY(!QFile::exists(s.fx.folder().file("kopie.bin")));
}

void TestInterimBill::orderTerminalAndBadInput_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<QString>("kind");
    for (TestBackend b : testBackends())
        for (const char* kind : {"order terminal", "empty order", "failing printer"})
            QTest::newRow(rowName(b, kind).constData()) << b << QString::fromLatin1(kind);
}

void TestInterimBill::orderTerminalAndBadInput() {
    QFETCH(TestBackend, backend);
    QFETCH(QString, kind);
    InterimSetup s(backend);
    if (s.fx.db().skipped()) QSKIP("skipped: no PostgreSQL");
    QVERIFY2(s.fx.db().ok(), qPrintable(s.fx.db().error()));
    QList<QStringList> sent;
    InterimBillContext c = s.order();
    // Records the message in place of a link and reports it as delivered.
    c.send = [&sent](const QStringList& m) {
        sent << m;
        return true;
    };
    c.kundenText = "Muster AG";
    c.kundenID = 17;
    c.kRabatt = 10;
    c.kassenID = 2;
    if (kind == "order terminal") {
        c.kassenStatus = 2;
        const InterimBillOutcome out = runZwischenrechnung(c);
        QVERIFY(out.sent);
        QCOMPARE(sent.size(), 1);
        // The context's values as text, in the order of the message: order 5, waiter 182, the
        // customer's name, later the table caption, customer 17, discount 10 and till 2.
        QCOMPARE(sent.first(), (QStringList{"8", "5", "182", "Muster AG", "", "Bar", "0", "Tisch 5", "17", "10", "2"}));
        QVERIFY(!QFile::exists(s.fx.folder().file("bon.bin")));
    } else if (kind == "empty order") {
        // Clears the context's list alone; the four rows in tbl_temp remain. Emptiness is
        // therefore decided by the list, both when printing here (0) and when sending (2).
        c.items.clear();
        for (int status : {0, 2}) {
            c.kassenStatus = status;
            QVERIFY(runZwischenrechnung(c).empty);
        }
        QVERIFY(sent.isEmpty());
        QVERIFY(!QFile::exists(s.fx.folder().file("bon.bin")));
    } else {
        // Replaces the printer from the setup with a path whose folder does not exist, so writing
        // the file fails.
        setSetting("DRUCKER", "BonPrinter", "file:missing/folder/bon.bin");
        const InterimBillOutcome out = runZwischenrechnung(c);
        QVERIFY(out.print.failed());
        QVERIFY(out.failureText().contains("Zwischenrechnung"));
        // A failed print leaves the order's four rows in place.
        QCOMPARE(s.fx.count("tbl_temp", "tpBonID = 5"), 4);
    }
}

QTEST_MAIN(TestInterimBill)
#include "tst_interimbill.moc"
