/*
 * Fills a test database with a handful of bills and compares the monthly turnover built from them,
 * row by row, with amounts worked out by hand. Bills come from addBill, whose returned ID addLine
 * needs, so a bill is always inserted before its lines. Settings, currency and language are set
 * before the view is built, because the expected labels and amounts are German text. The month
 * list is checked without a database, and the last case prints to a failing printer and reads the
 * message shown.
 */
#include "../billing/billingfixture.h"
#include "core/database.h"
#include "core/defaults.h"
#include "core/msgbox.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "core/sqldialect.h"
#include "hangingprinter.h"
#include "reports/of_frmMonatsumsatz.h"
#include "reports/staffbilling.h"
#include "testsupport.h"

#include <QPushButton>
#include <QtTest>

// The monthly turnover: the month's bounds, the guests, deposits and
// withdrawals outside the turnover, a rate without a tax row, the category
// blocks, and the month list.

namespace {

QDateTime at(int y, int m, int d, int h, int mi, int s = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, mi, s));
}

// Inserts a bill head and returns its ID, the key for addLine. The bills share number '1' and
// staff ID 1, so only the ID and the time tell them apart. An empty QVariant as guests stands for
// a bill without a guest count; eingabe = 1 marks a deposit, ausgabe = 1 a withdrawal. A failed
// insert ends the whole run through qFatal, as the later sums would mean nothing.
qint64 addBill(BillingFixture& fx, const QDateTime& when, const QString& cashmode, const QVariant& guests,
               int eingabe = 0, int ausgabe = 0) {
    const QSqlDatabase db = objConn();
    QVariant id;
    QString error;
    if (!sql::insertRow(db,
                        "INSERT INTO tbl_bestellungen (Rechnungsnr, PersonalID, Datum, Artikel, Cashmode, GastMenge, "
                        "Eingabe, Ausgabe, Zabschlag) VALUES ('1', 1, ?, '', ?, ?, ?, ?, '0')",
                        {sql::dateValue(db, when), cashmode, guests, eingabe, ausgabe}, &id, &error))
        qFatal("bill: %s", qPrintable(error));
    // When the insert hands back no ID, the highest one is taken. That is the new bill as long as
    // IDs ascend and nothing else writes to the table in between.
    if (!id.isValid()) id = fx.scalar("SELECT MAX(ID) FROM tbl_bestellungen");
    return id.toLongLong();
}

// The price is per piece: 5.0 with volume 2 is a line of 10,00. The tax is the rate in percent,
// and storno = 1 marks the line as cancelled. The line's own Date stays NULL, so it is the bill's
// Datum that places it in a month.
void addLine(BillingFixture& fx, qint64 bill, int cat, const QString& plu, double price, int vol, double tax,
             int mode, int storno = 0) {
    fx.exec("INSERT INTO tbl_vwaren (BonNr, Date, PLU, ProdName, ProdPrice, ProdVol, ProdTax, CatID, Mode, Storno) "
            "VALUES (?, NULL, ?, 'x', ?, ?, ?, ?, ?, ?)",
            {bill, plu, price, vol, tax, cat, mode, storno});
}

// February 2024 (a leap year) and its neighbours.
void leapMonth(BillingFixture& fx) {
    // The very first second of the month, which still belongs to it.
    const qint64 a = addBill(fx, at(2024, 2, 1, 0, 0), "Bar", 2);
    addLine(fx, a, 1, "10", 10.0, 1, 7.7, 1);
    // The last second of the leap day, also inside. Its guest count is left empty.
    const qint64 b = addBill(fx, at(2024, 2, 29, 23, 59, 59), "EC-Karte", QVariant());
    addLine(fx, b, 2, "20", 5.0, 2, 2.5, 2);
    addLine(fx, b, 2, "21", 4.0, 1, 19, 2); // a rate that no tax row has
    const qint64 c = addBill(fx, at(2024, 2, 10, 12, 0), "Bar", 3);
    addLine(fx, c, 1, "10", 10.0, 1, 7.7, 1, 1); // cancelled
    // A deposit and, below, a withdrawal: one line each, without category, article number or tax.
    // The withdrawal is stored with a negative price.
    const qint64 in = addBill(fx, at(2024, 2, 11, 9, 0), "Bar", QVariant(), 1, 0);
    addLine(fx, in, 0, "", 100.0, 1, 0, 0);
    const qint64 out = addBill(fx, at(2024, 2, 11, 18, 0), "Bar", QVariant(), 0, 1);
    addLine(fx, out, 0, "", -30.0, 1, 0, 0);
    // One second past the month's end and, below, one second before its start. The odd prices 99
    // and 77 would show up in the total at once if a bound slipped.
    const qint64 march = addBill(fx, at(2024, 3, 1, 0, 0, 0), "Bar", 5);
    addLine(fx, march, 1, "10", 99.0, 1, 7.7, 1);
    const qint64 january = addBill(fx, at(2024, 1, 31, 23, 59, 59), "Bar", 5);
    addLine(fx, january, 1, "10", 77.0, 1, 7.7, 1);
}

QString valueOf(const SettlementRows& rows, const QString& label) {
    for (const SettlementRow& r : rows)
        if (r.value(1) == label) return r.value(2);
    return "<none>";
}

} // namespace

// Qt Test runs each _data slot first and then calls the slot of the same name once per table row.
// A new test needs both names in step.
class tst_monthturnover : public QObject {
    Q_OBJECT
private slots:
    void leapFebruary_data();
    void leapFebruary();
    void equalLines_data();
    void equalLines();
    void monthList_data();
    void monthList();
    void lineWithoutCategory_data();
    void lineWithoutCategory();
    void bonPrintFails_data();
    void bonPrintFails();
};

// Each backend runs twice over the same bills. The totals expected are the same both times, so
// switching the category blocks on must not change a sum.
void tst_monthturnover::leapFebruary_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<bool>("categories");
    for (TestBackend b : testBackends()) {
        QTest::newRow(rowName(b, "without category blocks")) << b << false;
        QTest::newRow(rowName(b, "with category blocks")) << b << true;
    }
}

void tst_monthturnover::leapFebruary() {
    QFETCH(TestBackend, backend);
    QFETCH(bool, categories);
    KASSE_BILLING_FIXTURE(fx, backend);
    writeDefaultSettings();
    setSetting("GLOBAL", "smCurrency", "CHF");
    setSetting("GLOBAL", "Gastprotokoll", "1");
    strLanguage = "german";
    leapMonth(fx);
    const MonthTurnoverView v = buildMonthTurnoverView(QDate(2024, 2, 1), categories);
    QVERIFY2(v.ok(), qPrintable(v.error));
    const SettlementRows& r = v.rows;
    // The head rows are read by position, the sums further down by label, so rows may be added
    // between the sums but not above the head.
    QCOMPARE(r.at(0).value(1), QString("Monatsumsatz Februar"));
    QCOMPARE(r.at(2).value(1), QString("Von: 01.02.2024 00:00:00"));
    QCOMPARE(r.at(3).value(1), QString("Bis: 29.02.2024 23:59:59"));
    // 10 + 10 (cancelled, still turnover) + 10 + 4; neither the next month's
    // first second nor the one before the month, nor the cash slips.
    QCOMPARE(valueOf(r, "Gesamtumsatz:"), QString("34,00 CHF"));
    QCOMPARE(valueOf(r, "Umsatz 7,7%: "), QString("20,00 CHF"));
    QCOMPARE(valueOf(r, "Umsatz 2,5%: "), QString("10,00 CHF"));
    // The 19 % line counts in the total but in no rate row.
    QVERIFY(valueOf(r, "Umsatz 19%: ") == "<none>");
    // The three sales bills a, b and c; the deposit and the withdrawal are not counted as bills.
    QCOMPARE(valueOf(r, "Anzahl Rechnungen:"), QString("3"));
    QCOMPARE(valueOf(r, "Anzahl Artikel:"), QString("4")); // 1 + 2 + 1, the cancelled one not
    QCOMPARE(valueOf(r, "Kundenanzahl:"), QString("6"));    // 2 + empty (1) + 3
    QCOMPARE(valueOf(r, "Anzahl Einlagen:"), QString("1"));
    QCOMPARE(valueOf(r, "Einlagen:"), QString("100,00 CHF"));
    // The stored -30,00 is shown as a positive amount.
    QCOMPARE(valueOf(r, "Entnahmen:"), QString("30,00 CHF"));
    // Bill b alone: 2 x 5,00 + 4,00. The line with the unknown rate is part of the payment sum
    // too.
    QCOMPARE(valueOf(r, "EC-Karte:"), QString("14,00 CHF"));
    // Column 0 is filled in category rows alone, so counting non-empty cells counts the blocks:
    // categories 1 and 2 were sold.
    int blocks = 0;
    for (const SettlementRow& row : r)
        if (!row.value(0).isEmpty()) ++blocks;
    QCOMPARE(blocks, categories ? 2 : 0);
    QCOMPARE(r.contains(SettlementRow{QString(), "Warengruppenabrechnung", QString()}), categories);
}

// The month is summed over groups of equal lines: three equal lines count
// three times, each with its own rounded VAT.
void tst_monthturnover::equalLines_data() {
    QTest::addColumn<TestBackend>("backend");
    for (TestBackend b : testBackends())
        QTest::newRow(rowName(b, "three of each line")) << b;
}

// Rounding per line and rounding of the sum give different cents here, which is what the amounts
// are chosen for. The cancelled lines sit on a bill of their own with the same article, price and
// rate as the sold ones.
void tst_monthturnover::equalLines() {
    QFETCH(TestBackend, backend);
    KASSE_BILLING_FIXTURE(fx, backend);
    writeDefaultSettings();
    setSetting("GLOBAL", "smCurrency", "CHF");
    strLanguage = "german";
    const qint64 sold = addBill(fx, at(2024, 2, 5, 12, 0), "Bar", 2);
    const qint64 cancelled = addBill(fx, at(2024, 2, 6, 12, 0), "Bar", 2);
    for (int i = 0; i < 3; ++i) {
        addLine(fx, sold, 1, "10", 10.0, 1, 7.7, 1);     // VAT 0,714949 -> 0,715
        addLine(fx, sold, 0, "KRT", -1.0, 1, 7.7, 0);    // VAT -0,071495 -> -0,071
        addLine(fx, cancelled, 1, "10", 10.0, 1, 7.7, 1, 1);
    }
    const MonthTurnoverView v = buildMonthTurnoverView(QDate(2024, 2, 1), true);
    QVERIFY2(v.ok(), qPrintable(v.error));
    const SettlementRows& r = v.rows;
    // 6 x 10,00 - 3 x 1,00: cancelled lines stay in the turnover, and the discount lines lower it.
    QCOMPARE(valueOf(r, "Gesamtumsatz:"), QString("57,00 CHF"));
    QCOMPARE(valueOf(r, "Umsatz 7,7%: "), QString("57,00 CHF"));
    // 6 x 0,715 - 3 x 0,071 = 4,077, not the VAT of the gross (4,07).
    QCOMPARE(valueOf(r, "davon MwSt. 7,7%: "), QString("4,08 CHF"));
    // 57,00 - 4,08, so the net amount rests on the VAT summed line by line.
    QCOMPARE(valueOf(r, "Netto:"), QString("52,92 CHF"));
    QCOMPARE(valueOf(r, "Bar:"), QString("57,00 CHF"));
    // The cancelled value is reported here as negative, 3 x 10,00, without having been taken off
    // the total above.
    QCOMPARE(valueOf(r, "Storno:"), QString("-30,00 CHF"));
    QCOMPARE(valueOf(r, "Storno Anzahl:"), QString("3"));
    // Three sold and three discount lines; the cancelled ones are left out.
    QCOMPARE(valueOf(r, "Anzahl Artikel:"), QString("6"));
    // The same 3,00 appears twice, positive under this label and negative under the next.
    QCOMPARE(valueOf(r, "Kundenrabatt:"), QString("3,00 CHF"));
    QCOMPARE(valueOf(r, "Rabatt:"), QString("-3,00 CHF"));
    // If no row of category 1 exists, the block stays empty and the comparison fails. The 60,00 is
    // the six article lines; the discounts, in category 0, do not reduce it.
    SettlementRow block;
    for (const SettlementRow& row : r)
        if (row.value(0) == "1") block = row;
    QCOMPARE(block.value(2), QString("60,00 CHF"));
}

void tst_monthturnover::monthList_data() {
    QTest::addColumn<QString>("install");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QStringList>("months");
    QTest::newRow("installed this month: one row") << "05.03.2024 10:00" << QDate(2024, 3, 31)
                                                   << QStringList{"01.03.2024"};
    // Counting back from the 31st passes February, which has no such day. The rows hold the first
    // of each month, so none is skipped or doubled, and the month of installation is included
    // although it began before the 20th.
    QTest::newRow("on the 31st every month once, newest first")
        << "20.12.2023 08:00" << QDate(2024, 3, 31) << QStringList{"01.03.2024", "01.02.2024", "01.01.2024",
                                                                   "01.12.2023"};
    QTest::newRow("installed in the future: none") << "01.05.2024 08:00" << QDate(2024, 3, 31) << QStringList();
    // An installation date that cannot be read gives an empty list, not an error.
    QTest::newRow("no date: none") << "irgendwann" << QDate(2024, 3, 31) << QStringList();
}

void tst_monthturnover::monthList() {
    QFETCH(QString, install);
    QFETCH(QDate, today);
    QFETCH(QStringList, months);
    QStringList got;
    for (const SettlementRow& r : monthListRows(install, today))
        got << r.value(0);
    QCOMPARE(got, months);
}

// A sold line without a category (CatID NULL, from older or imported data)
// counts with "Sonstige" and leaves the category blocks as they are, on
// every backend: one bill of 10,00 in category 1, 5,00 without one and
// 7,00 in category 2; the monthly turnover and the staff settlement alike.
void tst_monthturnover::lineWithoutCategory_data() {
    QTest::addColumn<TestBackend>("backend");
    for (TestBackend b : testBackends())
        QTest::newRow(rowName(b, "10 + 5 without + 7")) << b;
}

void tst_monthturnover::lineWithoutCategory() {
    QFETCH(TestBackend, backend);
    KASSE_BILLING_FIXTURE(fx, backend);
    writeDefaultSettings();
    setSetting("GLOBAL", "smCurrency", "CHF");
    strLanguage = "german";
    fx.exec("UPDATE tbl_kategorien SET Catname = 'Vorspeisen' WHERE ID = 1");
    fx.exec("UPDATE tbl_kategorien SET Catname = 'Hauptgerichte' WHERE ID = 2");
    const qint64 bill = addBill(fx, at(2024, 2, 10, 12, 0), "Bar", 2);
    addLine(fx, bill, 1, "10", 10.0, 1, 7.7, 1);
    // addLine takes the category as an int and cannot pass NULL, so the line goes in with 0 and
    // the update below clears it by its article number, which no other line has.
    addLine(fx, bill, 0, "11", 5.0, 1, 7.7, 1);
    addLine(fx, bill, 2, "20", 7.0, 1, 7.7, 1);
    fx.exec("UPDATE tbl_vwaren SET CatID = NULL WHERE PLU = '11'");

    QStringList month;
    const MonthTurnoverView v = buildMonthTurnoverView(QDate(2024, 2, 1), true);
    QVERIFY2(v.ok(), qPrintable(v.error));
    // Whole rows are joined and collected in order, so one comparison covers the texts, the
    // amounts and the sequence, and an extra category row would show as well.
    for (const SettlementRow& r : v.rows)
        if (!r.value(0).isEmpty() || r.value(1) == "Sonstige:" || r.value(1) == "Gesamtumsatz:")
            month << r.join('|');
    QCOMPARE(month, QStringList({"1|Vorspeisen|10,00 CHF", "2|Hauptgerichte|7,00 CHF", "|Sonstige:|5,00 CHF",
                                 "|Gesamtumsatz:|22,00 CHF"}));

    QStringList staff;
    const StaffBillingView s =
        buildStaffBillingView("01.02.2024 00:00:00", "01.03.2024 00:00:00", "0", "Alle Bediener");
    QVERIFY2(s.ok(), qPrintable(s.error));
    // The settlement's rows have one more column in front, so every index is one higher than in
    // the monthly view, and the total is labelled "Gesamt:".
    for (const SettlementRow& r : s.categories)
        if (!r.value(1).isEmpty() || r.value(2) == "Sonstige:" || r.value(2) == "Gesamt:")
            staff << r.join('|');
    QCOMPARE(staff, QStringList({"|1|Vorspeisen|10,00 CHF", "|2|Hauptgerichte|7,00 CHF",
                                 "||Sonstige:|5,00 CHF", "||Gesamt:|22,00 CHF"}));
}

void tst_monthturnover::bonPrintFails_data() {
    QTest::addColumn<QString>("fault");
    QTest::newRow("missing folder") << "missing folder";
    QTest::newRow("connection never completes") << "connection never completes";
}

// The "Bon" print on a printer that fails is said, with the printer's reason.
void tst_monthturnover::bonPrintFails() {
    QFETCH(QString, fault);
    KASSE_BILLING_FIXTURE(fx, TestBackend::SQLite);
    writeDefaultSettings();
    QVERIFY(writeSetting("DRUCKER", "BerichtPrint", "1"));
    HangingPrinter hanging;
    QVERIFY(hanging.pointBonPrinterAtFault(fault));
    of_frmMonatsumsatz w{of_frmMonatsumsatz::Options(), ReportHost()};
    // Has to exist before printBon, since it takes the message box that would otherwise wait for a
    // user.
    MsgBoxAnswerer answers;
    QVERIFY(!w.printBon());
    QCOMPARE(answers.prompts().size(), 1);
    QVERIFY2(answers.prompts().first().startsWith("Der Bericht wurde nicht gedruckt:\r\n"),
             qPrintable(answers.prompts().first()));
}

// The class with Q_OBJECT is defined in a .cpp, so its moc output must be included after it.
QTEST_MAIN(tst_monthturnover)
#include "tst_monthturnover.moc"
