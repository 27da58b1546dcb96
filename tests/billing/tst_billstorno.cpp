#include "backoffice/startpage.h"
#include "billing/billbooking.h"
#include "billing/billlist.h"
#include "billing/billprint.h"
#include "billing/billstorno.h"
#include "billingfixture.h"
#include "core/convert.h"
#include "core/database.h"
#include "core/defaults.h"
#include "core/lookups_master.h"
#include "core/lookups_orders.h"
#include "core/msgbox.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "core/sqldialect.h"
#include "pgserver.h"
#include "reports/staffbilling.h"
#include "testsupport.h"

#include <QFile>
#include <QScopeGuard>
#include <QtTest>

// Storno bills of a bill line and of a whole bill, the reactivation of a
// bill onto a table, and the bill list they show in; on SQLite and
// PostgreSQL.

namespace {

const QDateTime kPrintedAt(QDate(2026, 3, 5), QTime(21, 5, 0));
const QByteArray kDrawerKick("\x1b\x70\x00\x3c\x78", 5);

LineRow saleRow(const QString& plu, const QString& name, int qty, const QString& price,
                const QString& value) {
    LineRow r(19);
    r[1] = plu;
    r[3] = name;
    r[4] = QString::number(qty);
    r[5] = value;
    r[6] = "7,7";
    r[7] = price;
    r[8] = "1";
    r[10] = "1";
    r[17] = "2,5";
    return r;
}

// A terminal with a receipt printer that writes into bon.bin (drawer through
// the printer) and its own receipt texts.
struct StornoSetup {
    BillingFixture fx;
    explicit StornoSetup(TestBackend backend) : fx(backend) {
        if (fx.db().skipped() || !fx.db().ok()) return;
        writeDefaultSettings();
        intKassenID = 1;
        strKellnerID = "181";
        fx.folder().writeFile("data/bon_header.ini", "Wirtschaft zur Probe");
        fx.folder().writeFile("data/bon_footer.ini", "Vielen Dank!");
        setSetting("DRUCKER", "BonPrinter", "file:bon.bin");
        setSetting("DRUCKER", "CashDrawPort", "1");
        setReceiptCopyPause(0);
    }
    // A paid bill of 8,50 soup, 2 x 9,50 salad and a 5,00 free article.
    BookingResult bookBill(const QString& cashmode = "Bar") {
        BillBooking b;
        b.lines << saleRow("0101", "Tagessuppe", 1, "8,50", "8,50")
                << saleRow("0102", "Gemischter Salat", 2, "9,50", "19,00")
                << saleRow("FREE", "Wein offen", 1, "5,00", "5,00");
        b.operatorId = "181";
        b.cashmode = cashmode;
        b.kassenId = 1;
        b.tischId = 4;
        b.tischMode = 1;
        return bookRechnung(b);
    }
    QByteArray take(const QString& file) {
        const QByteArray bytes = fx.folder().readFile(file);
        QFile::remove(fx.folder().file(file));
        return bytes;
    }
    // Everything a failed booking must leave as it was.
    QVariantList snapshot() {
        return {fx.count("tbl_bestellungen"),
                fx.count("tbl_vwaren"),
                fx.count("tbl_tische"),
                fx.count("tbl_temp"),
                fx.scalar("SELECT COALESCE(SUM(BStorno), 0) FROM tbl_bestellungen").toInt(),
                fx.scalar("SELECT COALESCE(SUM(Storno), 0) FROM tbl_vwaren").toInt(),
                fx.scalar("SELECT BonNr FROM tbl_BonNr"),
                readSetting("GLOBAL", "StartBonNummer")};
    }
};

} // namespace

class TestBillStorno : public QObject {
    Q_OBJECT
private slots:
    void lineThenWholeBill_data() { backendRows(); }
    void lineThenWholeBill();
    void failureLeavesNothing_data();
    void failureLeavesNothing();
    void reactivation_data() { backendRows(); }
    void reactivation();
    void reactivationAcrossAServerRestart_data();
    void reactivationAcrossAServerRestart();
    void billList_data() { backendRows(); }
    void billList();
    void combinedReprint_data() { backendRows(); }
    void combinedReprint();
    void searchRange_data();
    void searchRange();
    void dashboardAgreesWithSettlement_data();
    void dashboardAgreesWithSettlement();
};

// One line cancelled, then the whole bill: the two storno bills repeat every
// line once under consecutive numbers; nothing is reversed twice.
void TestBillStorno::lineThenWholeBill() {
    QFETCH(TestBackend, backend);
    StornoSetup s(backend);
    if (s.fx.db().skipped()) QSKIP("skipped: no PostgreSQL");
    QVERIFY2(s.fx.db().ok(), qPrintable(s.fx.db().error()));
    const BookingResult bill = s.bookBill();
    QVERIFY2(bill.ok, qPrintable(bill.error));
    const QString billId = QString::number(bill.billId);

    BillDetail d = loadBillDetail(billId, false, "181");
    QVERIFY(d.found);
    QCOMPARE(d.lines.size(), 3);
    const StornoOutcome line = stornoBonLine(d.lines[1], {2, "Gast hat storniert"}, "181");
    QVERIFY2(line.booked(), qPrintable(line.error));
    QCOMPARE(line.booking.rechnungsnr, QString("00002"));
    QCOMPARE(s.fx.scalar("SELECT StornoID FROM tbl_vwaren WHERE BonNr = ?", {line.booking.billId}).toInt(),
             2);
    QCOMPARE(s.fx.scalar("SELECT Summe FROM tbl_bestellungen WHERE ID = ?", {line.booking.billId}).toDouble(),
             -19.0);
    QVERIFY(!setStornoBon(billId));

    // The same line a second time (a screen not refreshed): refused, nothing written.
    const QVariantList before = s.snapshot();
    const StornoOutcome again = stornoBonLine(d.lines[1], {2, "Gast hat storniert"}, "181");
    QCOMPARE(again.status, StornoOutcome::Failed);
    QCOMPARE(s.snapshot(), before);

    d = loadBillDetail(billId, false, "181");
    QCOMPARE(lineCell(d.lines[1], billLineCol::Storno), QString("True"));
    QVERIFY(!d.allLinesCancelled());
    const StornoOutcome whole = stornoBon(billId, d.cashmode, true, {1, "Falsch gebucht"}, "181");
    QVERIFY2(whole.booked(), qPrintable(whole.error));
    QCOMPARE(whole.booking.rechnungsnr, QString("00003"));
    QCOMPARE(whole.lines.size(), 2);
    QVERIFY(setStornoBon(billId));
    QCOMPARE(readSetting("GLOBAL", "StartBonNummer"), QString("00003"));

    // Together the storno bills repeat each line once, negated.
    const QVariantList names =
        s.fx.column("SELECT l.PRODNAME FROM tbl_vwaren l INNER JOIN tbl_bestellungen b ON b.ID = l.BonNr "
                    "WHERE b.Artikel = 'Storno' ORDER BY l.PRODNAME");
    QCOMPARE(names, (QVariantList{"Gemischter Salat", "Tagessuppe", "Wein offen"}));
    QCOMPARE(s.fx.scalar("SELECT SUM(Summe) FROM tbl_bestellungen WHERE Artikel = 'Storno'").toDouble(),
             -32.5);
    QCOMPARE(s.fx.scalar("SELECT SUM(Summe) FROM tbl_bestellungen").toDouble(), 0.0);
    QCOMPARE(s.fx.count("tbl_vwaren", "BonNr = ? AND Storno = 1", {bill.billId}), 3);

    // The bill and both storno bills are marked in the list.
    const LineList list = billListRows(QDate(), QDate(), 1);
    QCOMPARE(list.size(), 3);
    for (const LineRow& row : list)
        QCOMPARE(lineCell(row, billListCol::StornoState), QString("1"));

    QCOMPARE(stornoBon(billId, d.cashmode, true, {1, "Falsch gebucht"}, "181").status,
             StornoOutcome::AlreadyCancelled);

    // A bill without lines is flagged, and no storno bill is booked.
    s.fx.exec(
        "INSERT INTO tbl_bestellungen (Rechnungsnr, PersonalID, Datum, Artikel, Summe, Cashmode, Zabschlag) "
        "VALUES ('00099', 1, ?, ' ', 0, 'Bar', '0')",
        {sql::dateValue(objConn(), QDateTime::currentDateTime())});
    const QString empty = QString::number(getBonIdByRechnungsnr("00099"));
    const int bills = s.fx.count("tbl_bestellungen");
    QCOMPARE(stornoBon(empty, "Bar", false, {1, "Falsch gebucht"}, "181").status, StornoOutcome::FlaggedOnly);
    QVERIFY(setStornoBon(empty));
    QCOMPARE(s.fx.count("tbl_bestellungen"), bills);
}

void TestBillStorno::failureLeavesNothing_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<bool>("reactivate");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("condition");
    for (TestBackend b : testBackends()) {
        KASSE_BACKEND_ROW(b, "storno line") << false << "tbl_vwaren"
                                            << "INSERT"
                                            << "NEW.ProdPrice < 0";
        KASSE_BACKEND_ROW(b, "cancelled line flag") << false << "tbl_vwaren"
                                                    << "UPDATE"
                                                    << "NEW.Storno = 1";
        KASSE_BACKEND_ROW(b, "bill flag") << false << "tbl_bestellungen"
                                          << "UPDATE"
                                          << "NEW.BStorno = 1";
        KASSE_BACKEND_ROW(b, "reactivated table") << true << "tbl_tische"
                                                  << "INSERT"
                                                  << "1 = 1";
        KASSE_BACKEND_ROW(b, "reactivated line") << true << "tbl_temp"
                                                 << "INSERT"
                                                 << "NEW.tpPLU = 'FREE'";
        KASSE_BACKEND_ROW(b, "reactivation bill flag") << true << "tbl_bestellungen"
                                                       << "UPDATE"
                                                       << "NEW.BStorno = 1";
    }
}

// A failure anywhere inside a storno booking leaves no row of it; the
// operator's next try books it whole.
void TestBillStorno::failureLeavesNothing() {
    QFETCH(TestBackend, backend);
    QFETCH(bool, reactivate);
    QFETCH(QString, table);
    QFETCH(QString, event);
    QFETCH(QString, condition);
    StornoSetup s(backend);
    if (s.fx.db().skipped()) QSKIP("skipped: no PostgreSQL");
    QVERIFY2(s.fx.db().ok(), qPrintable(s.fx.db().error()));
    const BookingResult bill = s.bookBill();
    QVERIFY2(bill.ok, qPrintable(bill.error));
    const QString billId = QString::number(bill.billId);
    const QVariantList before = s.snapshot();

    auto run = [&] {
        return reactivate ? reactivateBon(billId, true, {0, 6}, "181")
                          : stornoBon(billId, "Bar", true, {1, "Falsch gebucht"}, "181");
    };
    s.fx.injectFault(table, event, condition);
    const StornoOutcome failed = run();
    QCOMPARE(failed.status, StornoOutcome::Failed);
    QVERIFY2(failed.error.contains("injected"), qPrintable(failed.error));
    QCOMPARE(s.snapshot(), before);

    s.fx.removeFault(table);
    const StornoOutcome ok = run();
    QVERIFY2(ok.booked(), qPrintable(ok.error));
    QCOMPARE(ok.booking.rechnungsnr, QString("00002"));
}

// A bill with one line cancelled before goes back onto table 6: the table
// gets the other lines as unsent lines, the bill is cancelled by a storno
// bill with the reactivation reason, and its receipt opens no drawer.
void TestBillStorno::reactivation() {
    QFETCH(TestBackend, backend);
    StornoSetup s(backend);
    if (s.fx.db().skipped()) QSKIP("skipped: no PostgreSQL");
    QVERIFY2(s.fx.db().ok(), qPrintable(s.fx.db().error()));
    const BookingResult bill = s.bookBill();
    QVERIFY2(bill.ok, qPrintable(bill.error));
    const QString billId = QString::number(bill.billId);
    s.fx.exec("UPDATE tbl_bestellungen SET KundenID = 7, KundenRabatt = 10 WHERE ID = ?", {bill.billId});
    const BillDetail d = loadBillDetail(billId, false, "181");
    QVERIFY(stornoBonLine(d.lines[0], {2, "Gast hat storniert"}, "181").booked());

    const StornoOutcome o = reactivateBon(billId, true, {0, 6}, "181");
    QVERIFY2(o.booked(), qPrintable(o.error));
    QCOMPARE(o.booking.rechnungsnr, QString("00003"));
    QVERIFY(setStornoBon(billId));
    const int reason = getStornoGrundID("reaktivieren");
    QVERIFY(reason > 0);
    QCOMPARE(s.fx.column("SELECT StornoID FROM tbl_vwaren WHERE BonNr = ? ORDER BY ID", {o.booking.billId}),
             (QVariantList{reason, reason}));

    // Only the lines the storno bill reverses come back, unsent.
    QCOMPARE(s.fx.column("SELECT tpPLU FROM tbl_temp WHERE tpBonID = 6 ORDER BY ID"),
             (QVariantList{"0102", "FREE"}));
    QCOMPARE(s.fx.column("SELECT tpProdVol FROM tbl_temp WHERE tpBonID = 6 ORDER BY ID"),
             (QVariantList{2, 1}));
    QCOMPARE(s.fx.count("tbl_temp", "tpBonID = 6 AND (tpBestellPrint <> 0 OR tpBestellTalonPrint <> 0)"), 0);
    QCOMPARE(s.fx.scalar("SELECT tpProdID FROM tbl_temp WHERE tpPLU = '0102'").toLongLong(),
             s.fx.scalar("SELECT ID FROM tbl_artikel WHERE PLU = '0102'").toLongLong());
    QCOMPARE(s.fx.scalar("SELECT tpKellnerID FROM tbl_temp WHERE tpPLU = 'FREE'").toString(), QString("181"));
    QCOMPARE(s.fx.count("tbl_tische", "TischNr = 6 AND BonNr = 6 AND PersonalID = 181 AND KassenID = 1 AND "
                                      "KundenNr = 7 AND KundenRabatt = 10 AND settMode = 1 AND aktive = 1"),
             1);
    // It is an open order: counted, and kept by the clean-up that the
    // closing panel and the program end run.
    QCOMPARE(countOpenTables(), 1);
    cleanupTische();
    QCOMPARE(s.fx.count("tbl_tische", "BonNr = 6"), 1);
    QCOMPARE(s.fx.count("tbl_temp", "tpBonID = 6"), 2);

    MsgBoxAnswerer answers({1});
    QVERIFY(offerStornoReceipt(o, "Bar", "181", 0, "Bon reaktivieren", kPrintedAt).ok());
    const QByteArray bytes = s.take("bon.bin");
    QVERIFY(bytes.contains("Stornogrund: Bon reaktivieren"));
    QVERIFY(!bytes.contains(kDrawerKick));

    // A cancelled bill is not put back a second time.
    const QVariantList before = s.snapshot();
    QCOMPARE(reactivateBon(billId, true, {0, 7}, "181").status, StornoOutcome::AlreadyCancelled);
    QCOMPARE(s.snapshot(), before);
}

// The list of the day, by staff member; a bill's detail; the small lookups.
void TestBillStorno::billList() {
    QFETCH(TestBackend, backend);
    StornoSetup s(backend);
    if (s.fx.db().skipped()) QSKIP("skipped: no PostgreSQL");
    QVERIFY2(s.fx.db().ok(), qPrintable(s.fx.db().error()));
    const LineList none = billListRows(QDate::currentDate(), QDate::currentDate(), 1);
    QCOMPARE(none.size(), 1);
    QVERIFY(isPlaceholderRow(none[0]));
    QCOMPARE(lineCell(none[0], 1), QString("Keine "));
    QCOMPARE(lineCell(none[0], 2), QString("Daten"));

    const BookingResult own = s.bookBill("Karte");
    QVERIFY(own.ok);
    const QDate today = QDate::currentDate();
    // Yesterday's bill of staff member 2 and a cash deposit.
    s.fx.exec(
        "INSERT INTO tbl_bestellungen (Rechnungsnr, PersonalID, Datum, Artikel, Summe, Cashmode, Zabschlag, "
        "Eingabe, Ausgabe) VALUES ('00050', 2, ?, ' ', 12, 'Bar', '7', 0, 0)",
        {sql::dateValue(objConn(), QDateTime(today.addDays(-1), QTime(23, 59, 59)))});
    s.fx.exec(
        "INSERT INTO tbl_bestellungen (Rechnungsnr, PersonalID, Datum, Artikel, Summe, Cashmode, Zabschlag, "
        "Eingabe, Ausgabe) VALUES ('00051', 1, ?, 'Einlage', 50, 'Bar', '0', 1, 0)",
        {sql::dateValue(objConn(), QDateTime::currentDateTime())});

    QCOMPARE(billListRows(today, today.addDays(1), 1).size(), 1);
    QCOMPARE(billListRows(today.addDays(-1), today, 1).size(), 2);
    QCOMPARE(billListRows(today.addDays(-1), today.addDays(-1), 2).size(), 1);
    QVERIFY(isPlaceholderRow(billListRows(today, today, 2)[0]));
    const LineRow row = billListRows(today, today, 1)[0];
    QCOMPARE(lineCell(row, billListCol::Nr), QString("00001"));
    QCOMPARE(lineCell(row, billListCol::Datum), today.toString("dd.MM.yyyy"));
    QCOMPARE(lineCell(row, billListCol::Summe), QString("32,50"));
    QCOMPARE(lineCell(row, billListCol::Cashmode), QString("Karte"));
    QCOMPARE(lineCell(row, billListCol::StornoState), QString("0"));

    const BillDetail d = loadBillDetail("00001", true, "181");
    QVERIFY(d.found);
    QVERIFY(d.label.contains("00001"));
    // The operator by login name; one the staff table does not know by id.
    QVERIFY2(d.label.contains("\nBediener: Admin\n"), qPrintable(d.label));
    QVERIFY(loadBillDetail("00001", true, "199").label.contains("\nBediener: 199\n"));
    QVERIFY(d.label.contains("32,50"));
    QCOMPARE(lineCell(d.lines[1], billLineCol::Wert), QString("19,00"));
    QCOMPARE(lineCell(d.lines[1], billLineCol::Cashmode), QString("Karte"));
    QVERIFY(!loadBillDetail("99999", true, "181").found);
    QVERIFY(billNotFoundText("99999").contains("99999"));

    QCOMPARE(getRechnungsnrById(QString::number(own.billId)), QString("00001"));
    QCOMPARE(getRechnungsnrById("0"), QString());
    QVERIFY(!isBonClosed(QString::number(own.billId)));
    QVERIFY(isBonClosed(QString::number(getBonIdByRechnungsnr("00050"))));
    s.fx.addOrderLine(9, "0101", "Tagessuppe", 8.5, 2, 7.7, 2.5);
    QCOMPARE(getOrderSum(9), 17.0);
    QCOMPARE(getOrderSum(10), 0.0);
}

// A bill with ingredients, a side dish and a customer discount printed
// again from the bill list with equal lines combined: every line is there.
void TestBillStorno::combinedReprint() {
    QFETCH(TestBackend, backend);
    StornoSetup s(backend);
    if (s.fx.db().skipped()) QSKIP("skipped: no PostgreSQL");
    QVERIFY2(s.fx.db().ok(), qPrintable(s.fx.db().error()));
    s.fx.exec("INSERT INTO tbl_zutaten (ID, Zutaten) VALUES (12, 'Zwiebeln'), (15, 'Speck')");
    setSetting("GLOBAL", "CombineRechnung", "1");
    BillBooking b;
    for (int i = 0; i < 3; ++i)
        b.lines << saleRow("0101", "Tagessuppe", 1, "8,50", "8,50");
    LineRow soup = saleRow("0101", "Tagessuppe", 1, "10,00", "10,00");
    soup[15] = "12a, 15b";
    LineRow schnitzel = saleRow("0201", "Schnitzel", 1, "32,00", "32,00");
    schnitzel[14] = "Pommes";
    b.lines << soup << saleRow("0102", "Salat", 1, "9,50", "9,50") << schnitzel;
    b.operatorId = "181";
    b.cashmode = "Bar";
    b.kassenId = 1;
    b.kundenRabatt = 10;
    const BookingResult r = bookRechnung(b);
    QVERIFY2(r.ok, qPrintable(r.error));
    s.take("bon.bin");

    const BillDetail d = loadBillDetail(QString::number(r.billId), false, "181");
    QVERIFY(reprintShownBill(d.id, d.lines, 1).ok());
    const QByteArray bytes = s.take("bon.bin");
    // The total is summed from the printed lines: with the discount, 69,30.
    for (const char* text : {"ohne Zwiebeln", "extra Speck", "BL: Pommes", "CHF: 69,30"})
        QVERIFY2(bytes.contains(text), text);
}

void TestBillStorno::searchRange_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QDate>("expectFrom");
    QTest::addColumn<QDate>("expectTo");
    const QDate today(2026, 3, 5);
    QTest::newRow("empty: today") << ""
                                  << "" << true << today << today;
    QTest::newRow("range") << "01.03.2026"
                           << "05.03.2026" << true << QDate(2026, 3, 1) << today;
    QTest::newRow("same day") << "05.03.2026"
                              << "05.03.2026" << true << today << today;
    QTest::newRow("only from") << "1.3.2026"
                               << "" << true << QDate(2026, 3, 1) << today;
    QTest::newRow("inverted") << "06.03.2026"
                              << "05.03.2026" << false << QDate() << QDate();
    QTest::newRow("no date") << "gestern"
                             << "05.03.2026" << false << QDate() << QDate();
    QTest::newRow("impossible day") << "31.02.2026"
                                    << "" << false << QDate() << QDate();
}

void TestBillStorno::searchRange() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, ok);
    QFETCH(QDate, expectFrom);
    QFETCH(QDate, expectTo);
    const BillSearchRange r = billSearchRange(from, to, QDate(2026, 3, 5));
    QCOMPARE(r.ok, ok);
    if (!ok) return;
    QCOMPARE(r.from, expectFrom);
    QCOMPARE(r.to, expectTo);
}

void TestBillStorno::reactivationAcrossAServerRestart_data() {
    QTest::addColumn<bool>("back"); // the server is back before the reactivation
    QTest::newRow("postgresql: restarted") << true;
    QTest::newRow("postgresql: away") << false;
}

// The server restarts (or stays away) while the reactivation dialog shows
// the bill.  Restarted, the reactivation goes on by itself.  Away, it says
// in the program's words that nothing was done and books nothing (no storno
// bill from lines it could not read); once the server is back it books the
// reactivation once.
void TestBillStorno::reactivationAcrossAServerRestart() {
    QFETCH(bool, back);
    KASSE_SKIP_WITHOUT_PG();
    StornoSetup s(TestBackend::PostgreSQL);
    QVERIFY2(s.fx.db().ok(), qPrintable(s.fx.db().error()));
    const BookingResult bill = s.bookBill();
    QVERIFY2(bill.ok, qPrintable(bill.error));
    const QString billId = QString::number(bill.billId);
    QVERIFY(PgServer::shared().pause());
    auto resume = qScopeGuard([] { PgServer::shared().resume(); });
    if (back) {
        QVERIFY(PgServer::shared().resume());
        resume.dismiss();
    }
    const StornoOutcome o = reactivateBon(billId, true, {0, 6}, "181");
    if (!back) {
        QCOMPARE(o.status, StornoOutcome::Failed);
        QCOMPARE(o.error, sql::connectionLostText());
        QVERIFY(PgServer::shared().resume());
        resume.dismiss();
        QTest::qWait(1100); // the next attempt to open the connection is due
        const StornoOutcome again = reactivateBon(billId, true, {0, 6}, "181");
        QVERIFY2(again.booked(), qPrintable(again.error));
    } else {
        QVERIFY2(o.booked(), qPrintable(o.error));
    }
    QCOMPARE(s.fx.count("tbl_bestellungen"), 2); // the bill and one storno bill
    QVERIFY(s.fx.count("tbl_temp", "tpBonID = 6") > 0);
    QCOMPARE(reactivateBon(billId, true, {0, 7}, "181").status, StornoOutcome::AlreadyCancelled);
}

QTEST_MAIN(TestBillStorno)
#include "tst_billstorno.moc"

void TestBillStorno::dashboardAgreesWithSettlement_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<QString>("storno"); // "", "line", "line by 2", "bill"
    QTest::addColumn<double>("staff1");
    QTest::addColumn<double>("staff2");
    for (TestBackend b : testBackends()) {
        KASSE_BACKEND_ROW(b, "paid bill") << "" << 32.5 << 0.0;
        KASSE_BACKEND_ROW(b, "one line cancelled") << "line" << 13.5 << 0.0;
        KASSE_BACKEND_ROW(b, "line cancelled by another") << "line by 2" << 32.5 << -19.0;
        KASSE_BACKEND_ROW(b, "whole bill cancelled") << "bill" << 0.0 << 0.0;
    }
}

// The start page's staff and five-day charts show the day as the X report
// and the staff settlement count it: each cancelled unit taken off once,
// from the staff member who booked the storno.
void TestBillStorno::dashboardAgreesWithSettlement() {
    QFETCH(TestBackend, backend);
    QFETCH(QString, storno);
    QFETCH(double, staff1);
    QFETCH(double, staff2);
    StornoSetup s(backend);
    if (s.fx.db().skipped()) QSKIP("skipped: no PostgreSQL");
    QVERIFY2(s.fx.db().ok(), qPrintable(s.fx.db().error()));
    const QDateTime from = QDateTime::currentDateTime().addSecs(-60);
    const BookingResult bill = s.bookBill();
    QVERIFY2(bill.ok, qPrintable(bill.error));
    const QString billId = QString::number(bill.billId);
    const BillDetail d = loadBillDetail(billId, false, "181");
    if (storno == "line" || storno == "line by 2")
        QVERIFY(
            stornoBonLine(d.lines[1], {2, "Gast hat storniert"}, storno == "line" ? "181" : "182").booked());
    if (storno == "bill") QVERIFY(stornoBon(billId, d.cashmode, true, {1, "Falsch gebucht"}, "181").booked());
    const QDateTime to = QDateTime::currentDateTime().addSecs(60);

    const auto xGross = [&](qint64 staff) {
        const XReportView x = buildXReportView(objConn(), from, to, XReportOpenPeriod, staff, "x");
        // From, to, a blank row, the operator and a blank row come before the gross.
        return x.rows.value(5).value(1);
    };
    QCOMPARE(xGross(1), formatAmount(staff1) + " " + readSetting("GLOBAL", "smCurrency"));
    QCOMPARE(xGross(2), formatAmount(staff2) + " " + readSetting("GLOBAL", "smCurrency"));

    const StaffTurnover chart = staffTurnover(objConn(), from, to);
    QVERIFY2(chart.ok(), qPrintable(chart.error));
    QMap<qint64, double> byStaff;
    for (const StaffTurnoverRow& r : chart.rows)
        byStaff[r.personalId] = r.turnover;
    QCOMPARE(formatAmount(byStaff.value(1)), formatAmount(staff1));
    QCOMPARE(formatAmount(byStaff.value(2)), formatAmount(staff2));

    const FiveDayTurnover days = fiveDayTurnover(objConn(), QDate::currentDate());
    QVERIFY2(days.ok(), qPrintable(days.error));
    QCOMPARE(formatAmount(days.grid[4][0]), formatAmount(staff1 + staff2));
}
