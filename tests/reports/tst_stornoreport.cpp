/*
 * Checks the report on cancelled lines at two levels: the functions that build its rows, totals,
 * export bytes and print rows, and the window that shows them. Bills and their lines are inserted
 * first, since the window fills its list on construction with a default period around the present.
 * Tests on the builder therefore use a fixed day, while those on the window book relative to the
 * current time. The later window tests cover the alignment of the totals list and the period
 * pop-up, whose choice reaches the list through the period fields and a new search.
 */
#include "../billing/billingfixture.h"
#include "core/convert.h"
#include "core/database.h"
#include "core/msgbox.h"
#include "core/sqldialect.h"
#include "reports/of_frmStornobericht.h"
#include "reports/reportexport.h"
#include "reports/reportperiodpopup.h"
#include "reports/stornoreport.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

#include <QtTest>

// The cancellation report over the storno lines, on SQLite and PostgreSQL.

namespace {

// Noon leaves room on both sides: the offsets of up to two hours used below stay within the same
// day.
const QDateTime kDay(QDate(2026, 3, 5), QTime(12, 0, 0));

// Adds a bill and returns its database id, which is what addLine needs; nr is the separate receipt
// number shown in the report. Eingabe set to 1 marks a deposit, whose text is added to the article
// name.
qint64 addBill(BillingFixture& fx, const QString& nr, int staff, const QDateTime& at, int eingabe = 0,
               const QString& text = QString()) {
    fx.exec("INSERT INTO tbl_bestellungen (Rechnungsnr, PersonalID, Datum, Artikel, Summe, Cashmode, Zabschlag, "
            "Eingabe, Ausgabe, KundenText) VALUES (?, ?, ?, 'Storno', 0, 'Bar', '0', ?, 0, ?)",
            {nr, staff, sql::dateValue(objConn(), at), eingabe, text});
    // The highest id is the bill just inserted, as long as ids ascend and nothing else adds bills
    // in between.
    return fx.scalar("SELECT MAX(ID) FROM tbl_bestellungen").toLongLong();
}

// The sign of a cancellation is in the price, with the quantity kept positive. A reason of 0
// stands for a line that was not cancelled under any reason.
void addLine(BillingFixture& fx, qint64 bill, const QString& name, double price, int qty, double rate, int reason,
             const QDateTime& at) {
    fx.exec("INSERT INTO tbl_vwaren (BonNr, PLU, ProdName, ProdPrice, ProdTax, ProdVol, Date, StornoID) "
            "VALUES (?, '0101', ?, ?, ?, ?, ?, ?)",
            {bill, name, price, rate, qty, sql::dateValue(objConn(), at), reason});
}

} // namespace

class TestStornoReport : public QObject {
    Q_OBJECT
private slots:
    // The inline _data slots add the rows for the database backends. The test of the column widths
    // has no such slot and runs on SQLite alone.
    void totalsAndExport_data() { backendRows(); }
    void totalsAndExport();
    void filters_data() { backendRows(); }
    void filters();
    void page_data() { backendRows(); }
    void page();
    void totalsUnderTheirColumns();
    void periodTakesWholeEndDay_data();
    void periodTakesWholeEndDay();
};

// One line of 10,00 x 2 at 19 %: 20,00 gross, 3,19 VAT, 16,81 net; the
// export starts at "Datum" and ends with the totals line.
void TestStornoReport::totalsAndExport() {
    QFETCH(TestBackend, backend);
    KASSE_BILLING_FIXTURE(fx, backend);
    const qint64 bill = addBill(fx, "00002", 1, kDay);
    addLine(fx, bill, "Pizza", -10, 2, 19, 1, kDay);
    addLine(fx, bill, "Pizza", 10, 2, 19, 1, kDay.addSecs(60));

    StornoReportFilter f;
    f.from = kDay.addDays(-1);
    f.to = kDay.addDays(1);
    const StornoReport r = buildStornoReport(objConn(), f);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.rows.size(), 2);
    // The newest line comes first, so the one booked at 12:01:00 leads. The first cell is the
    // bill's id and the last its Eingabe flag; the export gives that flag no title, and the print
    // leaves both cells out.
    QCOMPARE(r.rows[0], (QStringList{QString::number(bill), "05.03.2026 12:01:00", "Falsch gebucht", "Pizza", "10,00",
                                     "2", "19", "20,00", "Admin", "00002", "Bar", "0"}));
    QCOMPARE(r.rows[1][7], QString("-20,00"));

    // With both lines the totals would cancel out, -20.00 against 20.00. Removing the negative one
    // leaves sums that can be checked: the tax inside 20.00 is 20 x 19 / 119 = 3.19.
    fx.exec("DELETE FROM tbl_vwaren WHERE ProdPrice < 0");
    const StornoReport one = buildStornoReport(objConn(), f);
    QCOMPARE(one.totals[3], QString("Gesamt:"));
    QCOMPARE(one.totals[4], QString("20,00"));
    QCOMPARE(one.totals[6], QString("3,19"));
    QCOMPARE(one.totals[7], QString("16,81"));
    const QByteArray csv = stornoReportCsvBytes(one);
    QVERIFY(csv.startsWith("Datum;Stornogrund;Artikel;Preis;Menge;MwSt.%;Gesamt;Bediener;Bonnr.;Zahlung;;\r\n"));
    // The id cell is dropped here too, so "Gesamt:" moves from index 3 of the totals to the third
    // field. Eleven fields each end in a semicolon, as in the title line.
    QVERIFY(csv.endsWith(";;Gesamt:;20,00;;3,19;16,81;;;;;\r\n"));

    const ReportRows print = stornoReportPrintRows(one.rows, one.totals);
    // One line, one blank row and the totals make three rows. Ten of the twelve cells remain in
    // each.
    QCOMPARE(print.size(), 3);
    QCOMPARE(print[0].size(), 10);
    QCOMPARE(print[1], QStringList(10));
    QCOMPARE(print[2][2], QString("Gesamt:"));

    // Nothing in the period: no rows, zero totals.
    f.from = kDay.addDays(5);
    f.to = kDay.addDays(6);
    const StornoReport none = buildStornoReport(objConn(), f);
    QVERIFY(none.ok);
    QVERIFY(none.rows.isEmpty());
    QCOMPARE(none.totals[4], QString("0,00"));
    QCOMPARE(none.totals[6], QString("0,00"));
}

// All reasons or one; staff; a deleted reason or staff row drops its lines;
// a deposit line names its customer text; lines without a reason never show.
void TestStornoReport::filters() {
    QFETCH(TestBackend, backend);
    KASSE_BILLING_FIXTURE(fx, backend);
    const qint64 a = addBill(fx, "00002", 1, kDay);
    // The lines lie at least a second apart, so the order from newest to oldest is certain.
    // Without that, equal times could come back in either order.
    addLine(fx, a, "Tagessuppe", -8.5, 1, 7.7, 1, kDay);
    addLine(fx, a, "Salat", -9.5, 1, 7.7, 2, kDay.addSecs(1));
    addLine(fx, a, "Brot", -2, 1, 7.7, 0, kDay.addSecs(2));
    const qint64 b = addBill(fx, "00003", 2, kDay.addSecs(3600));
    addLine(fx, b, "Wein", -6, 1, 7.7, 1, kDay.addSecs(3600));
    const qint64 c = addBill(fx, "00004", 1, kDay.addSecs(7200), 1, "Wechselgeld");
    addLine(fx, c, "Einlage", 50, 1, 0, 3, kDay.addSecs(7200));

    // Runs the report and keeps just the article column, which is enough to tell which lines
    // passed the filter and in what order.
    auto names = [](const StornoReportFilter& f) {
        QStringList out;
        for (const ReportRow& r : buildStornoReport(objConn(), f).rows)
            out << r[3];
        return out;
    };
    // A default filter has no bounds, reason or staff member and so lists all lines that carry a
    // reason; "Brot" with reason 0 is missing even here.
    StornoReportFilter f;
    QCOMPARE(names(f), (QStringList{"Einlage: Wechselgeld", "Wein", "Salat", "Tagessuppe"}));
    f.reasonId = 1;
    QCOMPARE(names(f), (QStringList{"Wein", "Tagessuppe"}));
    // Added to the reason already set, so both conditions have to hold: "Wein" has reason 1 but
    // belongs to staff member 2.
    f.staffId = 1;
    QCOMPARE(names(f), QStringList{"Tagessuppe"});
    f = StornoReportFilter();
    // Half an hour after noon cuts off the bills booked one and two hours later.
    f.to = kDay.addSecs(1800);
    QCOMPARE(names(f), (QStringList{"Salat", "Tagessuppe"}));

    fx.exec("DELETE FROM TBL_STORNOGROUND WHERE ID = 2");
    // "Salat" loses its reason row and "Wein" its staff row, so two of the four lines remain.
    fx.exec("DELETE FROM tbl_personal WHERE PersonalID = 2");
    QCOMPARE(names(StornoReportFilter()), (QStringList{"Einlage: Wechselgeld", "Tagessuppe"}));
    QCOMPARE(buildStornoReport(objConn(), StornoReportFilter()).rows[0][11], QString("1"));
}

// The window: the default period, the search by reason, an inverted period
// that queries nothing, and the export with its totals line.
void TestStornoReport::page() {
    QFETCH(TestBackend, backend);
    KASSE_BILLING_FIXTURE(fx, backend);
    const QDateTime now = QDateTime::currentDateTime();
    // Booked a minute ago so that the default period of the window includes it. The window must be
    // created after the lines, as its list is checked without a search.
    const qint64 bill = addBill(fx, "00002", 1, now.addSecs(-60));
    addLine(fx, bill, "Pizza", -10, 2, 19, 1, now.addSecs(-60));
    addLine(fx, bill, "Wein", -5, 1, 19, 2, now.addSecs(-60));
    of_frmStornobericht page{ReportHost()};
    QCOMPARE(page.lvStorno()->reportModel()->count(), 2);
    QCOMPARE(page.ComboStornogrund()->itemText(0), QString("Alle Stornogründe"));

    // Entry 0 stands for all reasons, so entry 1 is the first real one. It matches the pizza line
    // alone, -10.00 x 2 = -20.00.
    page.ComboStornogrund()->setCurrentIndex(1);
    QVERIFY(page.imgBBerichtSuche_Click());
    QCOMPARE(page.lvStorno()->reportModel()->count(), 1);
    QCOMPARE(page.lvStornoTotal()->reportModel()->rows().value(0).value(4), QString("-20,00"));

    // The end text is kept before the fields are overwritten, then both are swapped to give an
    // inverted period.
    const QString to = page.periodTo()->text();
    page.periodTo()->setText(page.periodFrom()->text());
    page.periodFrom()->setText(to);
    page.ComboStornogrund()->setCurrentIndex(0);
    QVERIFY(!page.imgBBerichtSuche_Click());
    // The reason filter was set back to all, so a silently corrected period would list 2 lines and
    // an inverted query none. The count of 1 shows the old list was left alone.
    QCOMPARE(page.lvStorno()->reportModel()->count(), 1);

    const QString path = fx.folder().file("Stornobericht.csv");
    setReportSaveFileAsker([&](const QString&, QWidget*) { return path; });
    {
        MsgBoxAnswerer answers;
        QVERIFY(page.exportCsv());
    }
    setReportSaveFileAsker({});
    // The file follows the list still on screen, not the changed fields: its totals are those of
    // the pizza line.
    QVERIFY(fx.folder().readFile("Stornobericht.csv").endsWith(";;Gesamt:;-20,00;;-3,19;-16,81;;;;;\r\n"));
}

// The totals row stands under the list's columns at every width: a sum
// wider than any line widens its column in both lists (the article column
// gives way), and both scroll sideways together.
void TestStornoReport::totalsUnderTheirColumns() {
    KASSE_BILLING_FIXTURE(fx, TestBackend::SQLite);
    const QDateTime now = QDateTime::currentDateTime();
    const qint64 bill = addBill(fx, "00002", 1, now.addSecs(-60));
    // Each amount alone is shorter than the sum, -199.999,98, so the width has to come from the
    // totals row and not from a line.
    addLine(fx, bill, "Pizza", -99999.99, 1, 19, 1, now.addSecs(-60));
    addLine(fx, bill, "Pizza", -99999.99, 1, 19, 1, now.addSecs(-60));
    of_frmStornobericht page{ReportHost()};
    page.resize(800, 600);
    page.show();
    // Column widths and scroll ranges depend on the laid-out window, so it has to be on screen
    // before they are read.
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    ReportListView* list = page.lvStorno();
    ReportListView* totals = page.lvStornoTotal();
    const QStringList sums = totals->reportModel()->rows().value(0);
    QCOMPARE(sums.value(4), QString("-199.999,98"));
    const QFontMetrics fm(totals->font());
    for (int c = 0; c < list->reportModel()->columnCount(); ++c) {
        QCOMPARE(totals->isColumnHidden(c), list->isColumnHidden(c));
        QCOMPARE(totals->columnWidth(c), list->columnWidth(c));
        QCOMPARE(totals->header()->sectionPosition(c), list->header()->sectionPosition(c));
        // An empty cell needs no room. For the others the text must be narrower than the column,
        // or the sum would be cut short.
        if (!sums.value(c).isEmpty()) QVERIFY2(fm.horizontalAdvance(sums[c]) < totals->columnWidth(c), qPrintable(sums[c]));
    }
    // Just the upper list is moved; the lower one has to follow without being touched.
    list->horizontalScrollBar()->setValue(list->horizontalScrollBar()->maximum());
    QCOMPARE(totals->horizontalScrollBar()->value(), list->horizontalScrollBar()->value());
}

void TestStornoReport::periodTakesWholeEndDay_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<int>("endDayOffset"); // the end day picked, from today
    QTest::addColumn<QTime>("at");         // cancellation time on the end day
    QTest::addColumn<bool>("listed");
    for (TestBackend b : testBackends()) {
        // The pop-up offers 23:59 without seconds, so this line is listed only if the period is
        // extended to 23:59:59.
        QTest::newRow(rowName(b, "yesterday, last second")) << b << -1 << QTime(23, 59, 59) << true;
        QTest::newRow(rowName(b, "yesterday, after the opening time")) << b << -1 << QTime(23, 59, 0) << true;
        QTest::newRow(rowName(b, "today, last second")) << b << 0 << QTime(23, 59, 59) << true;
        // The line falls on yesterday at 00:00:00, one second after the period ends, and must not
        // appear.
        QTest::newRow(rowName(b, "two days back, after the end day")) << b << -2 << QTime(0, 0, 0) << false;
    }
}

// The pop-up confirmed with its preset end time ends the period at the end
// day's last second, whatever the clock showed when it opened.
void TestStornoReport::periodTakesWholeEndDay() {
    QFETCH(TestBackend, backend);
    QFETCH(int, endDayOffset);
    QFETCH(QTime, at);
    QFETCH(bool, listed);
    KASSE_BILLING_FIXTURE(fx, backend);
    const QDate today = QDate::currentDate();
    const QDate endDay = today.addDays(endDayOffset);
    // "after the end day" rows put the line on the day after the end day.
    const QDateTime when(listed ? endDay : endDay.addDays(1), at);
    const qint64 bill = addBill(fx, "00002", 1, when);
    addLine(fx, bill, "Pizza", -10, 1, 19, 1, when);

    of_frmStornobericht page{ReportHost()};
    ReportPeriodPopup* popup = page.periodPopup();
    popup->open();
    QCOMPARE(popup->toTime()->currentText(), QString("23:59"));
    // Emitting the calendars' signals stands in for mouse clicks. A start three days before the
    // end day keeps the lower bound from deciding the result.
    emit popup->fromCalendar()->clicked(endDay.addDays(-3));
    emit popup->toCalendar()->clicked(endDay);
    popup->takeOverButton()->click();
    QCOMPARE(page.periodTo()->text(), formatDateText(endDay) + " 23:59:59");
    // Taking over the period fills the fields; the search then reads them and refreshes the list.
    page.imgBBerichtSuche_Click();
    QCOMPARE(page.lvStorno()->reportModel()->count(), listed ? 1 : 0);
}

// Provides main() with the application object that the widgets require.
QTEST_MAIN(TestStornoReport)
#include "tst_stornoreport.moc"
