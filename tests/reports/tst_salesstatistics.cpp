/*
 * Checks the turnover per article, the hour and day charts and the article report against figures
 * worked out by hand. The database tests write bills and lines straight into the tables with
 * addBill and addLine, run the report code on them and compare finished German cell texts, so
 * rounding and number format are tested together with the sums. Periods, scale and chart geometry
 * are plain calculations and run without a database. The two window tests call the click handlers
 * directly and read their prints back as text from a PDF. The A4 printer and the print dialog
 * runner are reached through free functions, not through the window, so they are set before a
 * print and the runner is cleared afterwards.
 */
#include "../billing/billingfixture.h"
#include "core/convert.h"
#include "core/database.h"
#include "core/msgbox.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "core/sqldialect.h"
#include "printing/a4listprint.h"
#include "reports/articlereport.h"
#include "reports/of_frmBerichtartikel.h"
#include "reports/of_frmVerkaufsstatistik.h"
#include "reports/reportexport.h"
#include "reports/salescharts.h"
#include "reports/salesstatistics.h"
#include "testsupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QToolButton>
#include <QtTest>

// The sales statistics, its charts and the article report, on SQLite and
// PostgreSQL.

namespace {

// Noon on the 5th falls into hour row 13 and day row 5, which are indexes 12 and 4 in the
// zero-based row lists of the chart layout. The hour offsets in articleStats_data count from this
// moment too.
const QDateTime kDay(QDate(2024, 3, 5), QTime(12, 0, 0));

// Books a bill head without a sum and returns its ID for addLine. A closing of "0" stands for a
// bill that no closing has taken yet; articleReportSelection passes "7" to put a bill into closing
// 7.
qint64 addBill(BillingFixture& fx, int staff, const QDateTime& at, const QString& closing = "0") {
    fx.exec("INSERT INTO tbl_bestellungen (Rechnungsnr, PersonalID, Datum, Artikel, Summe, Cashmode, Zabschlag) "
            "VALUES ('00001', ?, ?, '', 0, 'Bar', ?)",
            {staff, sql::dateValue(objConn(), at), closing});
    // The new ID is read back as the highest one, which holds because the test is the sole writer
    // and IDs are handed out in rising order.
    return fx.scalar("SELECT MAX(ID) FROM tbl_bestellungen").toLongLong();
}

// One sold line, filled by position in the order PLU, text, price, quantity, cancel flag, staff.
// {"2201", "Bier gross", 6.5, 1, 0, 2} is one piece at 6.50, not cancelled, booked by staff member
// 2.
struct Line {
    QString plu;
    QString name;
    double price = 0;
    double qty = 1;
    // A QVariant and not an int, so that a test can also store an empty flag (NULL), as
    // articleReport does.
    QVariant storno = 0;
    int staff = 1;
};

// The line carries its own date and staff number, independent of the bill's, and the reports are
// tested on exactly that difference. The bill number is not checked here, so a line may point to a
// bill that does not exist. The staff number is written as text, the tax rate is 7.7 throughout.
void addLine(BillingFixture& fx, qint64 bill, const Line& l, const QDateTime& at) {
    fx.exec("INSERT INTO tbl_vwaren (BonNr, PLU, ProdName, ProdPrice, ProdTax, ProdVol, Date, KellnerID, Storno) "
            "VALUES (?, ?, ?, ?, 7.7, ?, ?, ?, ?)",
            {bill, l.plu, l.name, l.price, l.qty, sql::dateValue(objConn(), at), QString::number(l.staff),
             l.storno});
}

// The text of a PDF (pdftotext), "" when it cannot be read.
QString pdfText(const QString& pdf) {
    // The exit state is not looked at: if the tool is missing or runs longer than 30 seconds, the
    // text stays empty or short and the contains() checks of the caller fail.
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The program's A4 printer writes `pdf`.
void printToPdf(const QString& pdf) {
    // The settings are made on the program's own printer object through the reference, so this
    // must run before the print and stays in force until the next call. Two prints after one call
    // go to the same file name, the later replacing the earlier.
    QPrinter& printer = currentA4Printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QPageSize::A4));
}

// Finds the row by its first cell, because the row numbers depend on the sort order and on which
// articles were sold. Gives -1 when the PLU is not listed.
int rowOf(const ReportListView* list, const QString& plu) {
    const ReportRows rows = list->reportModel()->rows();
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].value(0) == plu) return i;
    return -1;
}

// Anything but SQLite counts as the server; the expected figures differ there because of the
// whole-number quantity column.
bool onServer(BillingFixture& fx) {
    return fx.db().backend() != TestBackend::SQLite;
}

// The sales fixture: two articles under their PLUs (one booked under two
// texts), a voucher PLU that is no article, a cancelled line, a customer
// discount, a line whose bill is gone, a fractional quantity, and a line of
// the day before.
void salesFixture(BillingFixture& fx) {
    // Expected on the day itself: PLU 2201 with 2 + 1 = 3 pieces and 19.50, PLU 0101 with 2.5 x
    // 8.50 = 21.25, or 3 x 8.50 = 25.50 on the server.
    const qint64 bill = addBill(fx, 1, kDay);
    addLine(fx, bill, {"2201", "Lagerbier 5dl", 6.5, 2, 0, 1}, kDay);
    // One minute later, with another text and another staff member: it shows that the group is
    // formed by PLU, that the name comes from the first line, and that an upper bound of exactly
    // noon leaves this line out.
    addLine(fx, bill, {"2201", "Bier gross", 6.5, 1, 0, 2}, kDay.addSecs(60));
    // The cancelled soup would raise PLU 0101 to 3.5 pieces if the flag were ignored.
    addLine(fx, bill, {"0101", "Tagessuppe", 8.5, 1, 1, 1}, kDay);
    addLine(fx, bill, {"KRT", "K-Rabatt 10%", -2, 1, 0, 1}, kDay);
    // One hour later than the rest, so that a period from 13:00 holds the voucher alone.
    addLine(fx, bill, {"GS1", "Gutschein", 50, 1, 0, 3}, kDay.addSecs(3600));
    // The server's quantity column keeps whole numbers; the fraction is the
    // embedded file's.
    addLine(fx, bill, {"0101", "Tagessuppe", 8.5, onServer(fx) ? 3.0 : 2.5, 0, 1}, kDay);
    // No bill has this number. The sales list still shows the line with its 7.00, but that amount
    // is not part of the total from which the shares are taken.
    addLine(fx, 999999, {"2202", "Hauswein rot 1dl", 7, 1, 0, 1}, kDay);
    // Ten pieces at the same hour a day earlier, 65.00 in all: any query that loses its lower
    // bound shows it at once, and the month search in salesPage expects it.
    addLine(fx, bill, {"2201", "Lagerbier 5dl", 6.5, 10, 0, 1}, kDay.addDays(-1));
}

} // namespace

// Qt Test runs a slot named x_data first and then x once for each row it added. The database tests
// build their own fixture inside the slot, so no booking carries over from one row to the next.
class TestSalesStatistics : public QObject {
    Q_OBJECT
private slots:
    // Captions, month names and messages are compared in German, so the program language has to be
    // set before the first test.
    void initTestCase() { strLanguage = QStringLiteral("german"); }
    void articleStats_data();
    void articleStats();
    void monthPeriod_data();
    void monthPeriod();
    void years();
    void chartRows_data();
    void chartRows();
    void scaleTop_data();
    void scaleTop();
    void chartLayout();
    void chartQuery_data() { backendRows(); }
    void chartQuery();
    void articleReport_data() { backendRows(); }
    void articleReport();
    void articleReportSelection_data() { backendRows(); }
    void articleReportSelection();
    void salesPage_data() { backendRows(); }
    void salesPage();
    void articlePage_data() { backendRows(); }
    void articlePage();
};

// Each row names the staff filter (0 for everyone), the period and two expected lists. Cells are
// PLU, name, quantity, turnover and share in percent with three decimals at most.
void TestSalesStatistics::articleStats_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<int>("staff");
    QTest::addColumn<int>("fromHour"); // hours after kDay; -100: no bound
    QTest::addColumn<int>("toHour");
    QTest::addColumn<QList<QStringList>>("sqliteRows");
    QTest::addColumn<QList<QStringList>>("serverRows");
    // The share is the row's turnover divided by the article total. The voucher is divided by that
    // total without being part of it: 50.00 / 40.75 gives 122,699 percent, which is why shares
    // above 100 are correct here.
    for (TestBackend b : testBackends()) {
        // Total 19,50 + 21,25 = 40,75 (2,5 soups; the server books 3: 45,00).
        KASSE_BACKEND_ROW(b, "all staff: voucher and missing bill listed, shares above 100")
            << 0 << -1 << 2
            << QList<QStringList>{{"0101", "Tagessuppe", "2,5", "21,25", "52,147"},
                                  {"2201", "Lagerbier 5dl", "3", "19,50", "47,853"},
                                  {"2202", "Hauswein rot 1dl", "1", "7,00", "17,178"},
                                  {"GS1", "Gutschein", "1", "50,00", "122,699"}}
            << QList<QStringList>{{"0101", "Tagessuppe", "3", "25,50", "56,667"},
                                  {"2201", "Lagerbier 5dl", "3", "19,50", "43,333"},
                                  {"2202", "Hauswein rot 1dl", "1", "7,00", "15,556"},
                                  {"GS1", "Gutschein", "1", "50,00", "111,111"}};
        // Without bounds, staff member 2 has just one line. The name is now "Bier gross", since
        // the first line is looked for among the filtered lines and not among those of the whole
        // PLU.
        KASSE_BACKEND_ROW(b, "one staff member: its lines, named after its first line")
            << 2 << -100 << -100 << QList<QStringList>{{"2201", "Bier gross", "1", "6,50", "100"}}
            << QList<QStringList>{{"2201", "Bier gross", "1", "6,50", "100"}};
        // From 13:00 to 14:00 the article total is 0, so a share cannot be divided out and is
        // shown as 0.
        KASSE_BACKEND_ROW(b, "only the voucher: no article turnover, share 0")
            << 0 << 1 << 2 << QList<QStringList>{{"GS1", "Gutschein", "1", "50,00", "0"}}
            << QList<QStringList>{{"GS1", "Gutschein", "1", "50,00", "0"}};
        KASSE_BACKEND_ROW(b, "a period without sales: empty") << 0 << 5 << 6 << QList<QStringList>{}
                                                               << QList<QStringList>{};
        // From and to are both exactly noon. The lines of 12:00:00 count and that of 12:01:00 does
        // not, so PLU 2201 drops to 2 pieces and 13.00. The total is 21.25 + 13.00 = 34.25, and
        // 13.00 / 34.25 gives 37,956 percent.
        KASSE_BACKEND_ROW(b, "the bounds are inclusive") << 0 << 0 << 0
            << QList<QStringList>{{"0101", "Tagessuppe", "2,5", "21,25", "62,044"},
                                  {"2201", "Lagerbier 5dl", "2", "13,00", "37,956"},
                                  {"2202", "Hauswein rot 1dl", "1", "7,00", "20,438"}}
            << QList<QStringList>{{"0101", "Tagessuppe", "3", "25,50", "66,234"},
                                  {"2201", "Lagerbier 5dl", "2", "13,00", "33,766"},
                                  {"2202", "Hauswein rot 1dl", "1", "7,00", "18,182"}};
    }
}

void TestSalesStatistics::articleStats() {
    QFETCH(TestBackend, backend);
    QFETCH(int, staff);
    QFETCH(int, fromHour);
    QFETCH(int, toHour);
    QFETCH(QList<QStringList>, sqliteRows);
    QFETCH(QList<QStringList>, serverRows);
    KASSE_BILLING_FIXTURE(fx, backend);
    salesFixture(fx);
    SalesStatsFilter f;
    f.staffId = staff;
    // With -100 the bound stays an invalid QDateTime, which the filter takes as open on that side.
    if (fromHour != -100) f.from = kDay.addSecs(fromHour * 3600);
    if (toHour != -100) f.to = kDay.addSecs(toHour * 3600);
    const SalesStats s = fillArticleStats(objConn(), f);
    // Tested before the rows, so that a failed query reports its database error and not just a
    // difference in the lists.
    QVERIFY2(s.ok, qPrintable(s.error));
    QCOMPARE(s.rows, onServer(fx) ? serverRows : sqliteRows);
}

// The end is the last second of the month and not the first of the next one, because the period
// bounds are inclusive. The rows cover both lengths of February, a month of 31 days and the change
// of year.
void TestSalesStatistics::monthPeriod_data() {
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::newRow("February of a leap year") << 2024 << 2 << "01.02.2024 00:00:00" << "29.02.2024 23:59:59";
    QTest::newRow("February of another year") << 2023 << 2 << "01.02.2023 00:00:00" << "28.02.2023 23:59:59";
    QTest::newRow("March") << 2021 << 3 << "01.03.2021 00:00:00" << "31.03.2021 23:59:59";
    QTest::newRow("December into the next year") << 2024 << 12 << "01.12.2024 00:00:00" << "31.12.2024 23:59:59";
}

void TestSalesStatistics::monthPeriod() {
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(QString, from);
    QFETCH(QString, to);
    const SalesStatsFilter f = salesMonthPeriod(year, month);
    QCOMPARE(formatDateTimeText(f.from), from);
    QCOMPARE(formatDateTimeText(f.to), to);
}

void TestSalesStatistics::years() {
    // The list runs from the year of the first sale up to the given current year without gaps.
    QCOMPARE(salesStatsYears(QDateTime(QDate(2022, 7, 1), QTime()), 2024), (QList<int>{2022, 2023, 2024}));
    // With no sale at all there is no first date, and the list still offers the current year.
    QCOMPARE(salesStatsYears(QDateTime(), 2024), QList<int>{2024});
    // A sale dated in the future does not empty the list.
    QCOMPARE(salesStatsYears(QDateTime(QDate(2030, 1, 1), QTime()), 2024), QList<int>{2024});
}

// Rows count from 1 in both charts. The hour chart takes the hour plus one, so 23:59:59 lands in
// row 24, and the day chart takes the day of the month as it is.
void TestSalesStatistics::chartRows_data() {
    QTest::addColumn<bool>("day");
    QTest::addColumn<QDateTime>("booked");
    QTest::addColumn<int>("row");
    QTest::newRow("00:15 in row 1") << false << QDateTime(QDate(2024, 3, 5), QTime(0, 15)) << 1;
    QTest::newRow("23:59 in row 24") << false << QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59)) << 24;
    QTest::newRow("12:00 in row 13") << false << QDateTime(QDate(2024, 3, 5), QTime(12, 0)) << 13;
    QTest::newRow("the 1st in row 1") << true << QDateTime(QDate(2024, 3, 1), QTime(0, 0)) << 1;
    QTest::newRow("the 31st in row 31") << true << QDateTime(QDate(2024, 1, 31), QTime(23, 0)) << 31;
}

void TestSalesStatistics::chartRows() {
    QFETCH(bool, day);
    QFETCH(QDateTime, booked);
    QFETCH(int, row);
    QCOMPARE(salesChartRow(day ? SalesChartKind::Day : SalesChartKind::Hour, booked), row);
}

// The top is the next power of ten strictly above the maximum, held between 10 and 1e9. A maximum
// of exactly 10 therefore gives 100, and 5e9 stays at 1e9 although it is larger.
void TestSalesStatistics::scaleTop_data() {
    QTest::addColumn<double>("maximum");
    QTest::addColumn<double>("top");
    QTest::newRow("nothing sold") << 0.0 << 10.0;
    QTest::newRow("9,99") << 9.99 << 10.0;
    QTest::newRow("exactly 10 needs the next power") << 10.0 << 100.0;
    QTest::newRow("99,99") << 99.99 << 100.0;
    QTest::newRow("exactly 100") << 100.0 << 1000.0;
    QTest::newRow("120,00") << 120.0 << 1000.0;
    QTest::newRow("below the last power") << 999999999.0 << 1e9;
    QTest::newRow("beyond the last power") << 5e9 << 1e9;
}

void TestSalesStatistics::scaleTop() {
    QFETCH(double, maximum);
    QFETCH(double, top);
    QCOMPARE(salesChartScaleTop(maximum), top);
}

// 45,50 (13) and 120,00 (4): scale 1000, bars 227,5 and 600 twips; a slot of
// 0 or below shows no bar and no value.
void TestSalesStatistics::chartLayout() {
    // The slots are indexed by row number from 1, while the layout's rows start at 0: slot 3 is
    // read back as rows[2] and slot 20 as rows[19].
    SalesChartSlots sums(SalesChartKind::Hour);
    sums.value[3] = 45.5;
    sums.quantity[3] = 13;
    sums.value[20] = 120;
    sums.quantity[20] = 4;
    // A returned article can bring a slot below 0. It must give a bar of width 0, not one that
    // runs to the left.
    sums.value[21] = -5;
    sums.quantity[21] = 1;
    const SalesChartLayout l = layoutSalesChart(SalesChartKind::Hour, sums);
    QCOMPARE(l.scaleTop, 1000.0);
    QCOMPARE(l.scaleTexts, (QStringList{"100", "200", "300", "400", "500", "600", "700", "800", "900", "1000"}));
    QCOMPARE(l.grid.first(), QLineF(740, 220, 740, 6500));
    QCOMPARE(l.grid.last(), QLineF(5240, 220, 5240, 6500));
    QCOMPARE(l.scaleRects.last().right(), 5240.0);
    QCOMPARE(l.rows.size(), 24);
    // The top is the row number times the pitch of 260 plus 59, here for row 3. The width is 45.5
    // / 1000 x 5000 = 227.5.
    QCOMPARE(l.rows[2].bar, QRectF(240, 260 * 3 + 59, 227.5, 200));
    QCOMPARE(l.rows[2].valueText, QString("45,50(13)"));
    // The value stands 60 twips behind the end of the bar: 240 + 227.5 + 60 = 527.5.
    QCOMPARE(l.rows[2].valueLabel.left(), 527.5);
    QCOMPARE(l.rows[19].bar.width(), 600.0);
    QCOMPARE(l.rows[19].valueText, QString("120,00(4)"));
    QVERIFY(l.rows[19].valueShown);
    QCOMPARE(l.rows[20].bar.width(), 0.0);
    QVERIFY(!l.rows[20].valueShown);
    QVERIFY(!l.rows[0].valueShown);

    // The day chart: 31 rows at its own pitch; an empty chart keeps the
    // scale 1 to 10.
    const SalesChartLayout day = layoutSalesChart(SalesChartKind::Day, SalesChartSlots(SalesChartKind::Day));
    QCOMPARE(day.rows.size(), 31);
    QCOMPARE(day.rows[30].bar.top(), 220.0 * 31 + 60);
    QCOMPARE(day.rows[30].rowLabel.top(), 220.0 * 31 + 59);
    QCOMPARE(day.scaleTexts.first(), QString("1"));
    QCOMPARE(day.scaleTexts.last(), QString("10"));
    QCOMPARE(day.grid.first().y2(), 7100.0);

    // Beyond the last power of ten the bar stops at the last line.
    SalesChartSlots huge(SalesChartKind::Hour);
    // Without the limit this bar would be 3e9 / 1e9 x 5000 = 15000 twips wide and run out of the
    // chart.
    huge.value[1] = 3e9;
    QCOMPARE(layoutSalesChart(SalesChartKind::Hour, huge).rows[0].bar.right(), 5240.0);

    // The line is put together from the finished cells of a list row, so quantity, amount and
    // share keep the format of the list. The currency is passed in and added.
    QCOMPARE(salesChartArticleLine({"2201", "Pils", "12", "38,40", "2,532"}, "CHF"),
             QString("12 x Pils - 38,40 CHF, Anteil: 2,532%"));
}

// Two months overlaid by day; hours; the staff filter; cancelled lines and
// other PLUs stay out.
void TestSalesStatistics::chartQuery() {
    QFETCH(TestBackend, backend);
    KASSE_BILLING_FIXTURE(fx, backend);
    // The bill is dated 5 March while its lines are of 3 March and 3 April. The chart has to go by
    // the date of the line, otherwise the sums would land in row 5.
    const qint64 bill = addBill(fx, 1, kDay);
    addLine(fx, bill, {"2201", "Lagerbier", 6.5, 2, 0, 1}, QDateTime(QDate(2024, 3, 3), QTime(0, 15)));
    addLine(fx, bill, {"2201", "Lagerbier", 6.5, 1, 0, 2}, QDateTime(QDate(2024, 4, 3), QTime(23, 59)));
    // These two lines share day and hour with the first one. If the cancelled line were counted,
    // row 3 would rise by 32.50, and with the wine by 7.00.
    addLine(fx, bill, {"2201", "Lagerbier", 6.5, 5, 1, 1}, QDateTime(QDate(2024, 3, 3), QTime(0, 20)));
    addLine(fx, bill, {"2202", "Wein", 7, 1, 0, 1}, QDateTime(QDate(2024, 3, 3), QTime(0, 20)));

    SalesStatsFilter f;
    f.from = QDateTime(QDate(2024, 3, 1), QTime(0, 0));
    f.to = QDateTime(QDate(2024, 4, 30), QTime(23, 59, 59));
    const SalesChartData day = readSalesChart(objConn(), SalesChartKind::Day, "2201", f);
    QVERIFY2(day.ok, qPrintable(day.error));
    // Both months meet in day row 3: 2 x 6.50 + 1 x 6.50 = 19.50 with 3 pieces.
    QCOMPARE(day.sums.value[3], 19.5);
    QCOMPARE(day.sums.quantity[3], 3.0);
    QCOMPARE(day.sums.value[4], 0.0);

    const SalesChartData hour = readSalesChart(objConn(), SalesChartKind::Hour, "2201", f);
    QCOMPARE(hour.sums.value[1], 13.0);
    QCOMPARE(hour.sums.value[24], 6.5);

    // Staff member 2 booked only the April line of 23:59, so row 1 empties and row 24 keeps its
    // 6.50.
    f.staffId = 2;
    const SalesChartData staff = readSalesChart(objConn(), SalesChartKind::Hour, "2201", f);
    QCOMPARE(staff.sums.value[1], 0.0);
    QCOMPARE(staff.sums.value[24], 6.5);

    // Only an upper bound and no staff filter: April drops out and 13.00 of March is left.
    f = SalesStatsFilter();
    f.to = QDateTime(QDate(2024, 3, 31), QTime(23, 59, 59));
    QCOMPARE(readSalesChart(objConn(), SalesChartKind::Day, "2201", f).sums.value[3], 13.0);
}

// Three sold lines of quantity 2, one cancelled and one with an empty flag:
// counts 3 and 2 at today's price; special lines and lines of deleted
// articles stay out; order by category, then number.
void TestSalesStatistics::articleReport() {
    QFETCH(TestBackend, backend);
    KASSE_BILLING_FIXTURE(fx, backend);
    const qint64 bill = addBill(fx, 1, kDay);
    for (int i = 0; i < 3; ++i)
        addLine(fx, bill, {"2201", "Bier", 5.0, 2, 0, 1}, kDay);
    addLine(fx, bill, {"2201", "Bier", 5.0, 2, 1, 1}, kDay);
    // An invalid QVariant is stored as NULL. The report counts this line among the cancelled ones,
    // so only a flag of 0 means sold.
    addLine(fx, bill, {"2201", "Bier", 5.0, 1, QVariant(), 1}, kDay);
    addLine(fx, bill, {"0101", "Suppe", 8.5, 1, 0, 1}, kDay);
    addLine(fx, bill, {"KRT", "K-Rabatt 10%", -2, 1, 0, 1}, kDay);
    addLine(fx, bill, {"FREE", "Freier Artikel", 3, 1, 0, 1}, kDay);
    addLine(fx, bill, {"0102", "Salat", 9.5, 1, 0, 1}, kDay);
    // Unlike the sales list, which shows a line without a bill, the article report leaves this one
    // out.
    addLine(fx, 999999, {"0301", "Meringue", 9, 1, 0, 1}, kDay);
    fx.exec("DELETE FROM tbl_artikel WHERE PLU = '0102'");

    const ArticleReport r = buildArticleReport(objConn(), ArticleReportFilter());
    QVERIFY2(r.ok, qPrintable(r.error));
    QVERIFY(r.found);
    // The counts are lines, not pieces: three lines of 2 beers give 3. The amount is the count
    // times the price of the article table, 3 x 6.50 = 19.50, and the booked price of 5.00 plays
    // no part; the name comes from the article table as well.
    QCOMPARE(r.rows, (QList<QStringList>{{"0101", "Tagessuppe", "8,50", "1", "8,50", "0", "0,00"},
                                         {"2201", "Lagerbier 5dl", "6,50", "3", "19,50", "2", "13,00"}}));
    QCOMPARE(articleReportHeaders(),
             (QStringList{"PLU", "Artikel", "Preis", "Verkauft", "Umsatz", "Storniert", "Storno-Summe"}));

    // A period without lines is a success with found = false. The rows then hold one line with the
    // message, so a caller must ask found and not whether the list is empty.
    ArticleReportFilter none;
    none.from = kDay.addDays(1);
    const ArticleReport empty = buildArticleReport(objConn(), none);
    QVERIFY(empty.ok);
    QVERIFY(!empty.found);
    QCOMPARE(empty.rows, (QList<QStringList>{{"", "Keine Daten gefunden", "", "", "", "", ""}}));
}

// A closing chosen with a staff member: only that member's lines of the
// closing's bills, the period not used; the print title names the closing's
// own dates.
void TestSalesStatistics::articleReportSelection() {
    QFETCH(TestBackend, backend);
    KASSE_BILLING_FIXTURE(fx, backend);
    // One bill inside closing 7 and one still open, both with wine of staff member 2, so a report
    // that ignores the closing would count the later line too.
    const qint64 closed = addBill(fx, 1, kDay, "7");
    const qint64 open = addBill(fx, 1, kDay.addDays(1));
    addLine(fx, closed, {"2201", "Bier", 6.5, 1, 0, 1}, kDay);
    addLine(fx, closed, {"2202", "Wein", 7, 1, 0, 2}, kDay);
    addLine(fx, closed, {"2202", "Wein", 7, 1, 1, 2}, kDay);
    addLine(fx, open, {"2202", "Wein", 7, 1, 0, 2}, kDay.addDays(1));
    fx.exec("INSERT INTO tbl_zabschlag (Nr, DatumVon, DatumBis, PersonalID) VALUES ('7', ?, ?, 181)",
            {sql::dateValue(objConn(), kDay.addDays(-1)), sql::dateValue(objConn(), kDay.addSecs(3600))});

    ArticleReportFilter f;
    f.closing = "7";
    f.staffId = 2;
    f.from = kDay.addDays(10); // not used with a closing
    ArticleReport r = buildArticleReport(objConn(), f);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.rows, (QList<QStringList>{{"2202", "Hauswein rot 1dl", "7,00", "1", "7,00", "1", "7,00"}}));

    // Staff 0 lifts the staff filter, the closing stays: the beer of staff member 1 joins the
    // wine.
    f.staffId = 0;
    r = buildArticleReport(objConn(), f);
    QCOMPARE(r.rows.size(), 2);
    QCOMPARE(r.rows[0][0], QString("2201"));

    f = ArticleReportFilter();
    // The period starts at 08:00 on 6 March, after the closed bill and before the open one, and
    // the cancelled wine is outside it.
    f.from = kDay.addSecs(3600 * 20);
    f.staffId = 2;
    r = buildArticleReport(objConn(), f);
    QCOMPARE(r.rows, (QList<QStringList>{{"2202", "Hauswein rot 1dl", "7,00", "1", "7,00", "0", "0,00"}}));

    // The passed dates of 2020 must not appear, as the title takes the dates stored for closing 7.
    // With an empty closing number they are used as given.
    QCOMPARE(articleReportPrintTitle("7", "01.01.2020 00:00:00", "02.01.2020 00:00:00"),
             QString("Artikelbericht Z-Abschlag Nr. 7 vom 04.03.2024 12:00:00 bis 05.03.2024 13:00:00"));
    QCOMPARE(articleReportPrintTitle("", "01.01.2020 00:00:00", "02.01.2020 00:00:00"),
             QString("Artikelbericht vom 01.01.2020 00:00:00 bis 02.01.2020 00:00:00"));
}

// The window: the list after a search, a click on a voucher row that does
// nothing, the charts of a clicked article following the staff list, a
// monthly search, an unreadable period, and both prints.
void TestSalesStatistics::salesPage() {
    QFETCH(TestBackend, backend);
    KASSE_BILLING_FIXTURE(fx, backend);
    salesFixture(fx);
    // The braces make this an object; with round brackets C++ would read the line as the
    // declaration of a function.
    of_frmVerkaufsstatistik page{ReportHost()};
    page.resize(800, 560);
    QCOMPARE(page.lvArtikelName()->reportModel()->count(), 0);
    QCOMPARE(page.lvArtikelName()->reportModel()->headers(),
             (QStringList{"PLU", "Artikel", "Menge", "Umsatz", "Anteil %"}));
    QCOMPARE(page.ComboBediener2()->itemText(0), QString("-- alle Bediener --"));
    // The first entry is the year of the oldest booking in the fixture.
    QCOMPARE(page.ComboJahr()->itemData(0).toInt(), 2024);
    // The window is never shown, so isVisible() would be false for everything. isVisibleTo() asks
    // whether the widget would appear together with its window.
    QVERIFY(!page.picArtStat()->isVisibleTo(&page));

    page.periodFrom()->setText("05.03.2024 11:00:00");
    page.periodTo()->setText("05.03.2024 14:00:00");
    QVERIFY(page.imgBBerichtSuche_Click());
    QCOMPARE(page.lvArtikelName()->reportModel()->count(), 4);

    // The voucher has a row in the list but is no article, so no PLU is taken over and the charts
    // stay as they are.
    page.lvArtikelName_ItemClick(rowOf(page.lvArtikelName(), "GS1"));
    QVERIFY(page.strStatPLU().isEmpty());
    page.lvArtikelName_ItemClick(rowOf(page.lvArtikelName(), "2201"));
    QCOMPARE(page.strStatPLU(), QString("2201"));
    QVERIFY(page.picArtStat()->isVisibleTo(&page));
    const SalesChartDrawing& hour = page.picArtStat()->drawing();
    QVERIFY(hour.areaShown);
    // Both staff members' beers of 12:00 and 12:01 fall into hour row 13, index 12.
    QCOMPARE(hour.layout.rows[12].valueText, QString("19,50(3)"));
    QCOMPARE(hour.article, QString("3 x Lagerbier 5dl - 19,50 CHF, Anteil: %1%").arg(onServer(fx) ? "43,333"
                                                                                                 : "47,853"));
    QCOMPARE(hour.title, QString("Verkaufsstatistik vom 05.03.2024 11:00:00 bis 05.03.2024 14:00:00"));
    QCOMPARE(page.picArtStat2()->drawing().title, QString("Umsatz vom 05.03.2024 11:00:00 bis 05.03.2024 14:00:00"));

    // The staff list changed after the search: the chart follows it, the
    // list does not.
    page.ComboBediener2()->setCurrentIndex(2); // staff member 2
    page.ComboShow()->setCurrentIndex(1);
    page.ComboShow_Click();
    QVERIFY(page.picArtStat2()->isVisibleTo(&page));
    QVERIFY(!page.picArtStat()->isVisibleTo(&page));
    // The day chart now holds the single beer of staff member 2 in row 5. The list still has its 4
    // rows, though the same filter would leave one.
    QCOMPARE(page.picArtStat2()->drawing().layout.rows[4].valueText, QString("6,50(1)"));
    QCOMPARE(page.lvArtikelName()->reportModel()->count(), 4);

    // Both prints on the program's A4 printer.
    const QString chartPdf = fx.folder().file("chart.pdf");
    printToPdf(chartPdf);
    // Takes the place of the print dialog, which would wait for a click. True stands for a
    // confirmed dialog; further down false stands for a cancelled one, and the print must then
    // report false.
    setReportPrintDialogRunner([](QWidget*) { return true; });
    QVERIFY(page.printChart());
    const QString chart = pdfText(chartPdf);
    QVERIFY2(chart.contains("Umsatz vom 05.03.2024 11:00:00"), qPrintable(chart));
    QVERIFY(chart.contains("6,50(1)"));
    page.ComboShow()->setCurrentIndex(0);
    page.ComboShow_Click();
    QVERIFY(page.printChart());
    QVERIFY(pdfText(chartPdf).contains("Verkaufsstatistik vom 05.03.2024 11:00:00"));
    const QString listPdf = fx.folder().file("list.pdf");
    printToPdf(listPdf);
    QVERIFY(page.printList());
    const QString list = pdfText(listPdf);
    QVERIFY2(list.contains("Verkaufsstatistik vom 05.03.2024 11:00:00 bis 05.03.2024 14:00:00"), qPrintable(list));
    QVERIFY(list.contains("Gutschein"));
    setReportPrintDialogRunner([](QWidget*) { return false; });
    QVERIFY(!page.printList());
    setReportPrintDialogRunner({});

    // A month: February 2024 has no sales, March has them; a search blanks
    // the charts but keeps the chosen article.
    page.ComboBediener2()->setCurrentIndex(0);
    page.ComboZeit()->setCurrentIndex(1);
    page.ComboZeit_Click();
    QVERIFY(page.ComboMonat()->isVisibleTo(&page));
    QVERIFY(!page.periodFrom()->isVisibleTo(&page));
    QCOMPARE(page.ComboJahr()->currentText(), QString::number(QDate::currentDate().year()));
    // Year 0 is 2024 as checked above; months count from 0, so 1 is February and 2 is March.
    page.ComboJahr()->setCurrentIndex(0);
    page.ComboMonat()->setCurrentIndex(1);
    QVERIFY(page.imgBBerichtSuche_Click());
    QCOMPARE(page.strStatVon(), QString("01.02.2024 00:00:00"));
    QCOMPARE(page.strStatBis(), QString("29.02.2024 23:59:59"));
    QCOMPARE(page.lvArtikelName()->reportModel()->count(), 0);
    QVERIFY(!page.picArtStat()->drawing().areaShown);
    QVERIFY(page.picArtStat()->drawing().title.isEmpty());
    QCOMPARE(page.strStatPLU(), QString("2201"));
    page.ComboMonat()->setCurrentIndex(2);
    QVERIFY(page.imgBBerichtSuche_Click());
    QCOMPARE(page.lvArtikelName()->reportModel()->count(), 4);
    // The search has blanked the charts. Choosing the chart again draws it with the kept PLU and
    // the new period.
    page.ComboShow_Click();
    QCOMPARE(page.picArtStat()->drawing().title, QString("Verkaufsstatistik März 2024"));
    // The month adds the day before at the same hour.
    QCOMPARE(page.picArtStat()->drawing().layout.rows[12].valueText, QString("84,50(13)"));

    // A typed text that is no date: nothing listed, the fields marked.
    page.ComboZeit()->setCurrentIndex(0);
    page.ComboZeit_Click();
    // The failed search also empties the list, so that figures of the earlier period do not stand
    // beside a new, unreadable one.
    page.periodFrom()->setText("gestern");
    QVERIFY(!page.imgBBerichtSuche_Click());
    QCOMPARE(page.lvArtikelName()->reportModel()->count(), 0);
    QVERIFY(page.periodFrom()->styleSheet().contains("#ffc0c0"));
}

// The window: print disabled without a form printer; a closing of the
// default period chosen with a staff member; the print goes straight to the
// printer with the closing's own dates.
void TestSalesStatistics::articlePage() {
    QFETCH(TestBackend, backend);
    KASSE_BILLING_FIXTURE(fx, backend);
    // An hour back, so that the sales lie in the period the window offers when it opens. The
    // milliseconds are dropped because dates are compared as texts with whole seconds.
    const QDateTime now = QDateTime::currentDateTime().addSecs(-3600);
    const QDateTime at(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
    const qint64 bill = addBill(fx, 1, at, "12");
    addLine(fx, bill, {"2201", "Bier", 6.5, 1, 0, 1}, at);
    addLine(fx, bill, {"2202", "Wein", 7, 1, 0, 2}, at);
    fx.exec("INSERT INTO tbl_zabschlag (Nr, DatumVon, DatumBis, PersonalID) VALUES ('12', ?, ?, 181)",
            {sql::dateValue(objConn(), at.addSecs(-60)), sql::dateValue(objConn(), at.addSecs(60))});
    {
        // This window is gone before the printer setting is made; the next one is built with the
        // setting in place. It also shows that the list is filled on opening, without a search.
        of_frmBerichtartikel page{ReportHost()};
        QVERIFY(!page.imgPrint()->isEnabled());
        QVERIFY(!page.imgPrint_Click());
        QCOMPARE(page.lvArtikelName()->reportModel()->count(), 2);
    }
    setSetting("DRUCKER", "FormularPrinterStandard", "A4");
    of_frmBerichtartikel page{ReportHost()};
    page.resize(800, 560);
    QVERIFY(page.imgPrint()->isEnabled());
    // The entry at index 0 means no closing, followed by closing 12.
    QCOMPARE(page.ComboZAbschlag2()->count(), 2);
    QCOMPARE(page.ComboZAbschlag2()->itemText(1), QString("12"));
    page.ComboZAbschlag2()->setCurrentIndex(1);
    page.ComboBediener2()->setCurrentIndex(2);
    page.periodFrom()->setText("kein Datum"); // not read with a closing
    QVERIFY(page.imgBBerichtSuche_Click());
    QCOMPARE(page.lvArtikelName()->reportModel()->rows(),
             (QList<QStringList>{{"2202", "Hauswein rot 1dl", "7,00", "1", "7,00", "0", "0,00"}}));

    const QString pdf = fx.folder().file("artikel.pdf");
    printToPdf(pdf);
    bool asked = false;
    // The runner both records the question and refuses it. A print that still went through the
    // dialog would fail twice: by the flag and by the result of the click.
    setReportPrintDialogRunner([&asked](QWidget*) {
        asked = true;
        return false;
    });
    QVERIFY(page.imgPrint_Click());
    setReportPrintDialogRunner({});
    QVERIFY(!asked);
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains("Artikelbericht Z-Abschlag Nr. 12 vom " + formatDateTimeText(at.addSecs(-60))),
             qPrintable(text));
    QVERIFY(text.contains("Hauswein rot 1dl"));

    // Without a closing the typed period counts; a text that is no date
    // lists nothing.
    page.ComboZAbschlag2()->setCurrentIndex(0);
    QVERIFY(!page.imgBBerichtSuche_Click());
    QCOMPARE(page.lvArtikelName()->reportModel()->count(), 0);
    // A day after the only sales: a readable period without data gives the message row and counts
    // as a successful search.
    page.periodFrom()->setText(formatDateTimeText(at.addDays(1)));
    QVERIFY(page.imgBBerichtSuche_Click());
    QCOMPARE(page.lvArtikelName()->reportModel()->rows().value(0).value(1), QString("Keine Daten gefunden"));
}

// QTEST_MAIN starts the application object that the windows need. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestSalesStatistics)
#include "tst_salesstatistics.moc"
