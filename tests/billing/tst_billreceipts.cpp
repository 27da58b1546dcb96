/*
 * Books bills and cancellations through the billing functions, prints them into files inside the
 * fixture's folder and checks the bytes. ReceiptSetup prepares texts, headers and printer
 * settings, tableBill supplies the common bill, and take fetches a printed file and clears it for
 * the next print. Tests that compare with a golden file pass fixed times, because the output must
 * not depend on the clock. The remaining tests pass hand-made lines or broken printers and look
 * for single texts, totals, statuses and messages. Settings have to be written before the print
 * call that is meant to use them.
 */
#include "billing/billbooking.h"
#include "billing/billloader.h"
#include "billing/billprint.h"
#include "billing/billstorno.h"
#include "billingfixture.h"
#include "core/database.h"
#include "core/defaults.h"
#include "core/msgbox.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "hangingprinter.h"
#include "printing/receipts.h"
#include "readonlyfile.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QtTest>
#include <memory>

// The receipts of booked bills, printed through file: printers and compared
// byte for byte with the files in tests/billing/golden.  Run with
// KASSE_WRITE_GOLDEN=1 to write them anew (and read them before committing).

namespace {

// A fixed moment for bookings and prints, so that date and time come out as the same bytes on
// every run.
const QDateTime kBookedAt(QDate(2026, 3, 5), QTime(19, 42, 7));

// A folder with its own language texts, receipt files and a receipt printer
// that writes into bon.bin (drawer through the printer), so that the bytes
// depend on this test alone.
struct ReceiptSetup {
    BillingFixture fx;
    // A constructor cannot skip or fail a test, so it just returns when the database is not
    // usable. Tests have to check skipped() and ok() themselves before going on, as the settings
    // and files below are then not written.
    explicit ReceiptSetup(TestBackend backend) : fx(backend) {
        if (fx.db().skipped() || !fx.db().ok()) return;
        // The defaults come first; written later, they could overwrite the printer and drawer
        // settings made further down.
        writeDefaultSettings();
        strLanguage = "test";
        intKassenID = 1;
        fx.folder().writeFile("language/test.lng",
                              "[Strings]\r\n"
                              "0157=Bediener:\r\n"
                              "0510=Artikel\r\n0511=Anz.\r\n0512=Preis\r\n"
                              "0531=Storno-Bon\r\n"
                              "0545=Summe\r\n0546=MWST\r\n0547=Total\r\n0548=Bezahlt mit\r\n"
                              "0550=Datum:\r\n"
                              "0553=PLU\r\n0554=Artikel\r\n0555=Preis\r\n0556=MwSt.\r\n"
                              "0557=Menge\r\n0558=Summe\r\n"
                              "0564=Rechnung Nr.\r\n");
        fx.folder().writeFile("data/bon_header.ini",
                              "  Wirtschaft zur Probe\r\nBahnhofstrasse 1\r\n8000 Zürich");
        fx.folder().writeFile("data/bon_footer.ini", "Vielen Dank!  ");
        fx.folder().writeFile("data/bbeleg_header.ini", "Wirtschaft zur Probe\r\nBewirtungsbeleg");
        fx.folder().writeFile("data/bbeleg_footer.ini", "Anlass:\r\n\r\nUnterschrift:");
        fx.folder().writeFile("data/storno.txt", "Beleg ungültig");
        setSetting("DRUCKER", "BonPrinter", "file:bon.bin");
        setSetting("DRUCKER", "CashDrawPort", "1");
        setSetting("BON", "BonStornoFile", "data\\storno.txt");
        // No pause between a receipt and its copy, which would only slow the tests down.
        setReceiptCopyPause(0);
    }
    // Reading also removes the file, so what a later take returns was printed after this one.
    // wholeBillStornoReceipt relies on this to show that "nein" printed nothing.
    QByteArray take(const QString& file) {
        const QByteArray bytes = fx.folder().readFile(file);
        QFile::remove(fx.folder().file(file));
        return bytes;
    }
};

// Three units worth 2 x 6.50 + 8.50 = 21.50, at two VAT rates, paid with 30 and a tip of 2. Tests
// change single fields of the returned copy; the sums they expect start from these figures.
BillBooking tableBill() {
    BillBooking b;
    b.lines << unitRow("2201", "Lagerbier 5dl", "6,50", "7,7")
            << unitRow("2201", "Lagerbier 5dl", "6,50", "7,7")
            << unitRow("0101", "Tagessuppe", "8,50", "2,5");
    b.operatorId = "182";
    b.cashmode = "Bar";
    b.given = "30";
    b.taxMode = 2;
    b.trinkgeld = 2;
    b.tischText = "Tisch 5";
    b.tischId = 5;
    b.kassenId = 1;
    return b;
}

} // namespace

class TestBillReceipts : public QObject {
    Q_OBJECT
private slots:
    void billReceipt_data() { backendRows(); }
    void billReceipt();
    void ingredientsAndDiscountReceipt_data() { backendRows(); }
    void ingredientsAndDiscountReceipt();
    void hospitalityReceiptWithCopy_data() { backendRows(); }
    void hospitalityReceiptWithCopy();
    void stornoReceipt_data() { backendRows(); }
    void stornoReceipt();
    void billItemRows_data();
    void billItemRows();
    void stornoRouting_data();
    void stornoRouting();
    void wholeBillStornoReceipt_data() { backendRows(); }
    void wholeBillStornoReceipt();
    void failedPrinterLeavesBillBooked_data();
    void failedPrinterLeavesBillBooked();
};

// Two VAT rates, a tip, a table text; the equal beers are combined.
void TestBillReceipts::billReceipt() {
    QFETCH(TestBackend, backend);
    ReceiptSetup s(backend);
    // The skip has to come before the check of ok(), so that a machine without PostgreSQL skips
    // the row instead of failing it.
    if (s.fx.db().skipped()) QSKIP("skipped: no PostgreSQL");
    QVERIFY2(s.fx.db().ok(), qPrintable(s.fx.db().error()));
    QSqlDatabase db = objConn();
    // This variant takes the connection and the booking time, which the golden bytes need;
    // bookRechnung, used further down, takes neither.
    const BookingResult r = bookRechnungOn(db, tableBill(), kBookedAt);
    QVERIFY2(r.ok, qPrintable(r.error));

    const BillPrintOutcome out = printBookedBill(QString::number(r.billId), r.rechnungsnr, 1);
    QVERIFY2(out.receipt.ok(), qPrintable(out.receipt.error));
    QVERIFY(!out.copyWanted);
    QVERIFY(out.message.isEmpty());
    compareGolden(s.take("bon.bin"), "bill.bin");
}

// Many equal soups, one with ingredients, a side dish and a customer
// discount: the receipt printed with the booking holds every line, the same
// bytes on every backend.  The ingredient names are looked up while the
// equal lines are combined.
void TestBillReceipts::ingredientsAndDiscountReceipt() {
    QFETCH(TestBackend, backend);
    ReceiptSetup s(backend);
    if (s.fx.db().skipped()) QSKIP("skipped: no PostgreSQL");
    QVERIFY2(s.fx.db().ok(), qPrintable(s.fx.db().error()));
    // The IDs must match the codes in cell 15 of the soup below: 12a prints as "ohne Zwiebeln" and
    // 15b as "extra Speck".
    s.fx.exec("INSERT INTO tbl_zutaten (ID, Zutaten) VALUES (12, 'Zwiebeln'), (15, 'Speck')");
    BillBooking b = tableBill();
    b.lines.clear();
    for (int i = 0; i < 32; ++i)
        b.lines << unitRow("0101", "Tagessuppe", "8,50", "7,7");
    QStringList soup = unitRow("0101", "Tagessuppe", "10,00", "7,7");
    soup[15] = "12a, 15b";
    // The price of 10,00 already includes this 1,50 on top of the usual 8,50; the sum checked
    // below does not add it again.
    soup[16] = "0,00#1,50";
    QStringList schnitzel = unitRow("0201", "Schnitzel", "32,00", "7,7");
    schnitzel[14] = "Pommes";
    b.lines << soup << unitRow("0102", "Salat", "9,50", "7,7") << schnitzel;
    b.kundenRabatt = 10;
    b.trinkgeld = 0;
    b.given = "300";
    QSqlDatabase db = objConn();
    const BookingResult r = bookRechnungOn(db, b, kBookedAt);
    QVERIFY2(r.ok, qPrintable(r.error));
    // 32 x 8.50 = 272.00, plus 10.00, 9.50 and 32.00 makes 323.50; less 10 percent, 32.35, that
    // leaves 291.15.
    QCOMPARE(s.fx.scalar("SELECT Summe FROM tbl_bestellungen WHERE ID = ?", {r.billId}).toDouble(), 291.15);

    const BillPrintOutcome out = printBookedBill(QString::number(r.billId), r.rechnungsnr, 1);
    QVERIFY2(out.receipt.ok(), qPrintable(out.receipt.error));
    const QByteArray bytes = s.take("bon.bin");
    // These checks come before the golden comparison so that a missing line is reported by its
    // text rather than as a difference in bytes.
    for (const char* text :
         {"Schnitzel", "BL: Pommes", "ohne Zwiebeln", "extra Speck", "K-Rabatt 10%", "291,15"})
        QVERIFY2(bytes.contains(text), text);
    compareGolden(bytes, "ingredients.bin");
}

// The hospitality layout of a bill with a customer discount, customer and
// address texts; the copy goes to the counter printer without drawer kick.
void TestBillReceipts::hospitalityReceiptWithCopy() {
    QFETCH(TestBackend, backend);
    ReceiptSetup s(backend);
    if (s.fx.db().skipped()) QSKIP("skipped: no PostgreSQL");
    QVERIFY2(s.fx.db().ok(), qPrintable(s.fx.db().error()));
    setSetting("DRUCKER", "CopyRechnungPrint", "3");
    setSetting("DRUCKER", "ThekePrinter", "file:kopie.bin");
    // The drawer flag for the copy's printer is switched on deliberately: the copy must lack the
    // kick even though its own setting would allow one.
    setSetting("DRUCKER", "CashDrawPort2", "1");
    BillBooking b = tableBill();
    b.kundenRabatt = 10;
    b.kundenId = 4;
    b.kundenText = "Kunden-Nr.: 1004\r\nMuster AG";
    b.artikelText = "Lieferung: Seeweg 2";
    b.trinkgeld = 0;
    QSqlDatabase db = objConn();
    const BookingResult r = bookRechnungOn(db, b, kBookedAt);
    QVERIFY2(r.ok, qPrintable(r.error));

    const BillPrintOutcome out = printBookedBill(QString::number(r.billId), r.rechnungsnr, 2);
    QVERIFY2(out.receipt.ok(), qPrintable(out.receipt.error));
    QVERIFY(out.copyWanted);
    QVERIFY2(out.copy.ok(), qPrintable(out.copy.error));
    const QByteArray receipt = s.take("bon.bin");
    compareGolden(receipt, "hospitality.bin");
    // The length is given because the sequence contains a zero byte; without it the array would
    // end after ESC and p, and the endsWith check would look for the wrong bytes.
    const QByteArray kick("\x1bp\x00<x", 5);
    QVERIFY(receipt.endsWith(kick));
    // Apart from the kick at its end, the copy must equal the receipt byte for byte, so it needs
    // no golden file of its own.
    QCOMPARE(s.take("kopie.bin"), receipt.left(receipt.size() - kick.size()));
}

// A whole bill cancelled: its lines read back negated, booked as a storno
// bill and printed with the reason and the storno text.
void TestBillReceipts::stornoReceipt() {
    QFETCH(TestBackend, backend);
    ReceiptSetup s(backend);
    if (s.fx.db().skipped()) QSKIP("skipped: no PostgreSQL");
    QVERIFY2(s.fx.db().ok(), qPrintable(s.fx.db().error()));
    QSqlDatabase db = objConn();
    const BookingResult bill = bookRechnungOn(db, tableBill(), kBookedAt);
    QVERIFY2(bill.ok, qPrintable(bill.error));

    // The same negated lines go into the booking and onto the receipt, which keeps the two in
    // agreement.
    const LineList lines =
        loadRechnungLines(QString::number(bill.billId), BillLoadMode::Negated, LoaderOwner::PosScreen);
    StornoBooking st;
    st.lines = lines;
    st.operatorId = "182";
    st.cashmode = "Bar";
    st.reasonId = 1;
    st.cancelledBillId = bill.billId;
    st.kassenId = 1;
    const BookingResult storno = bookStornoBon(st);
    QVERIFY2(storno.ok, qPrintable(storno.error));
    // A storno bill draws from the same number sequence as ordinary bills, so it follows 00001.
    QCOMPARE(storno.rechnungsnr, QString("00002"));
    // The negated lines alone: -(2 x 6.50 + 8.50). The tip of 2 on the cancelled bill is not part
    // of it.
    QCOMPARE(s.fx.scalar("SELECT Summe FROM tbl_bestellungen WHERE ID = ?", {storno.billId}).toDouble(),
             -21.5);

    const PrintResult p = printStornoBon("Storno-Bon", storno.rechnungsnr, lines, "182", "", 0, 1, "Bar", "",
                                         1, "Falsch gebucht", kBookedAt.addSecs(600));
    QVERIFY2(p.ok(), qPrintable(p.error));
    compareGolden(s.take("bon.bin"), "storno.bin");
}

// Ingredient and side-dish rows print only with GLOBAL/ZutatenPrint 1 and
// never count; "DL" rows are left out; a discount row counts like an article.
void TestBillReceipts::billItemRows_data() {
    QTest::addColumn<QString>("zutatenPrint");
    QTest::addColumn<bool>("ingredientsShown");
    QTest::newRow("ingredients printed") << "1" << true;
    QTest::newRow("ingredients left out") << "0" << false;
}

void TestBillReceipts::billItemRows() {
    QFETCH(QString, zutatenPrint);
    QFETCH(bool, ingredientsShown);
    ReceiptSetup s(TestBackend::SQLite);
    QVERIFY2(s.fx.db().ok(), qPrintable(s.fx.db().error()));
    setSetting("GLOBAL", "ZutatenPrint", zutatenPrint);
    QSqlDatabase db = objConn();
    // The booked bill supplies the head data and the tip, while the article lines and their totals
    // come from the list passed to printRechnung. That is why the receipt below shows 28,80 and
    // not the 21.50 of the booking.
    const BookingResult r = bookRechnungOn(db, tableBill(), kBookedAt);
    QVERIFY2(r.ok, qPrintable(r.error));

    ReceiptLines lines;
    lines << ReceiptRow{"1", "0201", "", "Schnitzel", "1", "32,00", "7,7", "32", "2", "", "1", ""}
          << ReceiptRow{"", "ZT", "", "ohne Zwiebeln", "", "", "", "", "", "", "", ""}
          << ReceiptRow{"", "BL", "", "BL: Pommes", "", "", "", "", "", "", "", ""}
          << ReceiptRow{"2", "DL", "", "Depot", "1", "5,00", "7,7", "5", "2", "", "1", ""}
          << ReceiptRow{"3", "KRT", "", "K-Rabatt 10%", "1", "-3,20", "7,7", "-3,2", "0", "", "0", ""};
    QVERIFY(printRechnung(QString::number(r.billId), 1, lines, "RechnungPrint", 1).ok());
    const QByteArray bytes = s.take("bon.bin");
    // The four leading blanks are part of the check: these rows are printed indented beneath their
    // article.
    QCOMPARE(bytes.contains("    ohne Zwiebeln"), ingredientsShown);
    QCOMPARE(bytes.contains("    BL: Pommes"), ingredientsShown);
    QVERIFY(!bytes.contains("Depot"));
    QVERIFY(bytes.contains("K-Rabatt 10%"));
    // 32.00 - 3.20 = 28.80; the deposit of 5.00 is left out of the total as well as of the printed
    // rows.
    QVERIFY(bytes.contains(" Total CHF:  28,80"));
    // The tax is contained in the price: 28.80 / 1.077 gives 26.74 net, leaving 2.06.
    QVERIFY(bytes.contains("A=  7,7% |     28,80|    26,74|    2,06"));
    // The second total adds the booked tip of 2.00 to 28.80, and the payment line repeats it.
    QVERIFY(bytes.contains(" Total CHF:  30,80"));
    QVERIFY(bytes.contains("Bezahlt mit Bar  30,80 CHF"));
}

// The slot kinds of the storno receipt, the drawer flag of the slot, the
// reason line and the deposit rows ("DL"), which count in the second total only.
void TestBillReceipts::stornoRouting_data() {
    QTest::addColumn<int>("slotKind");
    QTest::addColumn<QStringList>("settings"); // DRUCKER key=value
    QTest::addColumn<int>("openDrawer");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("file"); // "" when nothing may print
    QTest::addColumn<bool>("kick");
    // Kind 1 looks at KuechenPrint; its value 2 leads to KuechenPrinter, and the drawer flag that
    // counts is CashDrawPort3.
    QTest::newRow("kitchen kind, drawer flag of the kitchen printer")
        << 1 << QStringList{"KuechenPrint=2", "KuechenPrinter=file:kueche.bin", "CashDrawPort3=1"} << 1 << ""
        << "kueche.bin" << true;
    // Both conditions are needed for a kick: CashDrawPort is 1, but the caller passes 0 for the
    // drawer.
    QTest::newRow("reactivation keeps the drawer shut")
        << 0 << QStringList{"BonPrinter=file:bon.bin", "CashDrawPort=1"} << 0 << "Bon reaktivieren"
        << "bon.bin" << false;
    // Slot 4 has a printer and a drawer flag, so an empty result comes from the combination of
    // kind and slot, not from a missing printer name.
    QTest::newRow("counter kind on slot 4 prints nothing")
        << 2 << QStringList{"ThekePrint=4", "KuechenPrinter2=file:k2.bin", "CashDrawPort4=1"} << 1 << "x"
        << "" << false;
}

void TestBillReceipts::stornoRouting() {
    QFETCH(int, slotKind);
    QFETCH(QStringList, settings);
    QFETCH(int, openDrawer);
    QFETCH(QString, reason);
    QFETCH(QString, file);
    QFETCH(bool, kick);
    ReceiptSetup s(TestBackend::SQLite);
    QVERIFY2(s.fx.db().ok(), qPrintable(s.fx.db().error()));
    // Removes the printer set by ReceiptSetup, so that output sent to the wrong slot cannot end up
    // in bon.bin unnoticed. The row that needs BonPrinter sets it again through its own settings.
    setSetting("DRUCKER", "BonPrinter", "");
    // The value is everything after the first "=", so a printer name may contain that character
    // itself.
    for (const QString& kv : settings)
        setSetting("DRUCKER", kv.section('=', 0, 0), kv.section('=', 1));

    ReceiptLines lines;
    lines << ReceiptRow{"1", "2201", "", "Lagerbier 5dl", "1", "-6,50", "7,7", "-6,5", "22", "", "2", ""}
          << ReceiptRow{"2", "DL", "", "Depot", "1", "-2,00", "7,7", "-2", "22", "", "2", ""};
    const PrintResult p =
        printStornoBon("Storno-Bon", "00007", lines, "182", "", slotKind, 1, "Bar", "", openDrawer, reason);
    if (file.isEmpty()) {
        QCOMPARE(p.status, PrintResult::NotConfigured);
        // The status alone would not show a stray print, so the folder is searched for output
        // under any .bin name.
        QVERIFY(QDir(s.fx.folder().path()).entryList({"*.bin"}).isEmpty());
        return;
    }
    QVERIFY2(p.ok(), qPrintable(p.error));
    const QByteArray bytes = s.take(file);
    QCOMPARE(bytes.endsWith(QByteArray("\x1bp\x00<x", 5)), kick);
    QCOMPARE(bytes.contains("Stornogrund: "), !reason.isEmpty());
    // The deposit row comes after the VAT table and enters the second total only.
    QVERIFY(bytes.indexOf("Depot") > bytes.indexOf("A=  7,7%"));
    // The first total holds the beer alone, -6.50; the deposit brings the second to -6.50 - 2.00 =
    // -8.50. The payment line follows the first total.
    QVERIFY(bytes.contains(" Summe CHF:    -6,50"));
    QVERIFY(bytes.contains(" Total CHF:  -8,50"));
    QVERIFY(bytes.contains("Bezahlt mit Bar  -6,50 CHF"));
}

void TestBillReceipts::failedPrinterLeavesBillBooked_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<QString>("fault");
    // Crosses the backends with four faults; the fault's text is both part of the row name and the
    // value the test branches on, so the spellings must agree with the comparisons there.
    for (TestBackend b : testBackends())
        for (const char* fault :
             {"missing folder", "closed port", "connection never completes", "read-only file"})
            QTest::addRow("%s, %s", backendLabel(b).toUtf8().constData(), fault) << b << QString(fault);
}

// A receipt printer that cannot be reached: the bill stays booked, the
// operator is told so, and the bill prints again once the printer is back.
void TestBillReceipts::failedPrinterLeavesBillBooked() {
    QFETCH(TestBackend, backend);
    QFETCH(QString, fault);
    ReceiptSetup s(backend);
    if (s.fx.db().skipped()) QSKIP("skipped: no PostgreSQL");
    QVERIFY2(s.fx.db().ok(), qPrintable(s.fx.db().error()));
    // Keeps the wait short in the case where the connection is never completed.
    setSetting("DRUCKER", "PrinterTimeout", "800");
    // Declared outside the branches because it has to exist until the print attempt is over, as
    // does the read-only guard.
    HangingPrinter hanging;
    std::unique_ptr<ReadOnlyFile> readOnly;
    if (fault == "missing folder") {
        setSetting("DRUCKER", "BonPrinter", "file:kein/ordner/da/bon.bin");
        // A plain file named "kein" occupies the first part of the path, so the folders cannot be
        // created on demand either.
        s.fx.folder().writeFile("kein", "eine Datei, kein Ordner");
    } else if (fault == "closed port") {
        // Listening on port 0 makes the system choose a free port. The probe is destroyed at the
        // end of this branch, which closes the port again before anything is printed to it.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        setSetting("DRUCKER", "BonPrinter", QString("socket://127.0.0.1:%1").arg(probe.serverPort()));
    } else if (fault == "connection never completes") {
        QVERIFY(hanging.ok());
        setSetting("DRUCKER", "BonPrinter", hanging.printerName());
    } else {
        s.fx.folder().writeFile("bon.bin", "");
        readOnly = std::make_unique<ReadOnlyFile>(s.fx.folder().file("bon.bin"));
        // Some users, such as root, can write to a file despite its read-only mode; the fault
        // cannot be produced for them.
        if (!readOnly->ok()) QSKIP("this file system cannot make a file read-only for this user");
    }
    const BookingResult r = bookRechnung(tableBill());
    QVERIFY2(r.ok, qPrintable(r.error));

    const BillPrintOutcome failed = printBookedBill(QString::number(r.billId), r.rechnungsnr, 1);
    // The guard is released before the checks, because the last print of this test writes to the
    // same bon.bin.
    readOnly.reset();
    QVERIFY(failed.receipt.failed());
    QVERIFY(failed.message.contains("Die Rechnung 00001 ist gebucht"));
    QVERIFY(failed.message.contains("nachdrucken"));
    QCOMPARE(s.fx.count("tbl_bestellungen", "Rechnungsnr = '00001'"), 1);
    // The three units of tableBill are stored as three lines; the failed print must not have
    // removed any.
    QCOMPARE(s.fx.count("tbl_vwaren", "BonNr = ?", {r.billId}), 3);

    // An empty printer name is a choice and not a fault: the status is NotConfigured and the
    // operator gets no message.
    setSetting("DRUCKER", "BonPrinter", "");
    const BillPrintOutcome none = printBookedBill(QString::number(r.billId), r.rechnungsnr, 1);
    QCOMPARE(none.receipt.status, PrintResult::NotConfigured);
    QVERIFY(none.message.isEmpty());

    setSetting("DRUCKER", "BonPrinter", "file:bon.bin");
    // Printing again uses the ID and number of the existing booking, so the receipt carries 00001
    // and no new number is drawn.
    const BillPrintOutcome again = printBookedBill(QString::number(r.billId), r.rechnungsnr, 1);
    QVERIFY(again.receipt.ok());
    QVERIFY(s.take("bon.bin").contains("Rechnung Nr. 00001"));
}

// A whole bill cancelled at the POS: the storno bill of its lines, then the
// receipt after "ja" (reason line, the VAT rows of the negative total, drawer
// kick); "nein" prints nothing and the booking stands.
void TestBillReceipts::wholeBillStornoReceipt() {
    QFETCH(TestBackend, backend);
    ReceiptSetup s(backend);
    if (s.fx.db().skipped()) QSKIP("skipped: no PostgreSQL");
    QVERIFY2(s.fx.db().ok(), qPrintable(s.fx.db().error()));
    const BookingResult bill = bookRechnung(tableBill());
    QVERIFY2(bill.ok, qPrintable(bill.error));
    s.take("bon.bin");
    const QString billId = QString::number(bill.billId);
    const StornoOutcome o = stornoBon(billId, "Bar", true, {1, "Falsch gebucht"}, "182");
    QVERIFY2(o.booked(), qPrintable(o.error));
    // Passed to both offers below; the golden file depends on it.
    const QDateTime printedAt(QDate(2026, 3, 5), QTime(21, 5, 0));
    {
        // The answers are button positions counted from 1, so 2 is "nein". The inner block ends
        // this answerer before the next one is created for "ja".
        MsgBoxAnswerer answers({2});
        QCOMPARE(offerStornoReceipt(o, "Bar", "182", 1, "Falsch gebucht", printedAt).status,
                 PrintResult::NotConfigured);
        QCOMPARE(answers.calls().size(), 1);
        QCOMPARE(answers.calls()[0].buttons, (QStringList{"ja", "nein"}));
    }
    QVERIFY(s.take("bon.bin").isEmpty());
    QVERIFY(setStornoBon(billId));

    // The same outcome is offered a second time without booking anything again; declining the
    // receipt has not used it up.
    MsgBoxAnswerer answers({1});
    QVERIFY(offerStornoReceipt(o, "Bar", "182", 1, "Falsch gebucht", printedAt).ok());
    const QByteArray bytes = s.take("bon.bin");
    QVERIFY(bytes.contains("Stornogrund: Falsch gebucht"));
    // The five bytes of the drawer kick, again with an explicit length because of the zero byte
    // among them.
    QVERIFY(bytes.contains(QByteArray("\x1b\x70\x00\x3c\x78", 5)));
    compareGolden(bytes, "storno_whole_bill.bin");
}

QTEST_MAIN(TestBillReceipts)
#include "tst_billreceipts.moc"
