/*
 * Builds the start page and the administration area's dashboard panel on a small seeded period and
 * checks lists, charts, printing and layout. insertOpenPeriod writes the rows, and small helpers
 * flatten charts and report lists into plain values that can be compared in one step. The tests
 * set the shared globals and settings first, then construct the page and read its results straight
 * away, so that order matters. The two layout tests need neither database nor widgets: they run
 * layoutStartPage on the controls of startPageDesign() and compare places and visibility.
 */
#include "backoffice/backofficeinstall.h"
#include "backoffice/frmAdminOffice.h"
#include "backoffice/of_frm_Start.h"
#include "backoffice/officepages.h"
#include "backoffice/startpage.h"
#include "core/database.h"
#include "core/msgbox.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "core/sqldialect.h"
#include "dbfixture.h"
#include "fakeofficehost.h"
#include "hangingprinter.h"
#include "printing/a4listprint.h"
#include "printing/printerslots.h"
#include "printing/reportlists.h"
#include "reports/reportexport.h"
#include "reports/reportlist.h"
#include "startpagefixture.h"
#include "testsupport.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

// The start page and the dashboard panel on a small open period (today):
//
// bill staff Summe  lines (cat, price x qty, rate, mode)
// 1    1     30     20.00 x 1 19% kitchen, 5.00 x 2 7% counter
// 2    2     12.50  -  (a sum without lines: the staff chart counts lines)
// 3    3     99     -  (staff member 3 is not active)
// 4    2     NULL   -  (no readable sum)
// a "GS" line of two days ago, 4.00 x 1 kitchen, of no open bill
//
// Open orders: 5 on table 5 of this terminal (staff 182, no customer, 2 x
// 6.00), 2101 a counter order of terminal 2 (3.00), 7 on table 7 of this
// terminal but no longer active (1 x 2.50).
namespace {

// Seeds the tables described above. Statements are chained with ok &&, so after the first failure
// nothing more is executed and the caller's QVERIFY reports false instead of a test running on
// half the data.
bool insertOpenPeriod(const QDateTime& now) {
    // The clamp matters in the first hour of a day: at 00:20 an hour ago would be 23:20 yesterday,
    // and the later of the two times is 00:00 today.
    const QSqlDatabase db = objConn();
    // Within today even just after midnight: the day chart's last bar is today.
    const QDateTime hourAgo = std::max(now.addSecs(-3600), QDateTime(now.date(), QTime(0, 0)));
    // No PersonalID is given here; bill 3 relies on this inactive member being number 3. The tax
    // table is emptied so that 19 and 7 are its only rates.
    bool ok =
        execOnMain("INSERT INTO tbl_personal (Login, Username, aktiv) VALUES ('Aushilfe', 'Aushilfe', 0)") &&
        execOnMain("DELETE FROM tbl_Tax") && execOnMain("INSERT INTO tbl_Tax (Tax, bez) VALUES (19, 'A')") &&
        execOnMain("INSERT INTO tbl_Tax (Tax, bez) VALUES (7, 'B')");
    // ID, staff and sum. The invalid QVariant of bill 4 means no sum and is bound below as a null
    // of type double, so the column really receives NULL and not 0.
    const QList<QVariantList> bills = {{1, 1, 30.0}, {2, 2, 12.5}, {3, 3, 99.0}, {4, 2, QVariant()}};
    for (const QVariantList& b : bills)
        ok = ok &&
             execOnMain("INSERT INTO tbl_bestellungen (ID, Rechnungsnr, PersonalID, Datum, Artikel, Eingabe, "
                        "Ausgabe, Cashmode, GastMenge, Trinkgeld, Zabschlag, Summe) "
                        "VALUES (?, ?, ?, ?, '', 0, 0, 'Bar', 1, 0, '0', ?)",
                        {b[0], b[0].toString(), b[1], sql::dateValue(db, hourAgo),
                         b[2].isValid() ? b[2] : QVariant(QMetaType::fromType<double>())});
    // ID, bill, category, PLU, price, quantity, tax rate, mode and time, bound by position in the
    // same order as the column list. The voucher line names bill 9, which is not inserted.
    const QList<QVariantList> lines = {{1, 1, 1, "100", 20.0, 1, 19, 1, hourAgo},
                                       {2, 1, 1, "101", 5.0, 2, 7, 2, hourAgo},
                                       {3, 9, 1, "GS", 4.0, 1, 19, 1, now.addDays(-2)}};
    for (const QVariantList& l : lines)
        ok = ok &&
             execOnMain(
                 "INSERT INTO tbl_vwaren (ID, BonNr, CatID, PLU, ProdName, ProdPrice, ProdVol, ProdTax, "
                 "Mode, Storno, KellnerID, Date) VALUES (?, ?, ?, ?, 'x', ?, ?, ?, ?, 0, '1', ?)",
                 {l[0], l[1], l[2], l[3], l[4], l[5], l[6], l[7], sql::dateValue(db, l[8].toDateTime())});
    // Bill, table, settMode, aktive and terminal. Order 2101 differs from order 5 by its terminal
    // and order 7 by aktive 0, so each of the two tests one condition of the start page's filter.
    const QList<QVariantList> orders = {{5, 5, 1, 1, 1}, {2101, 0, 2, 1, 2}, {7, 7, 1, 0, 1}};
    for (const QVariantList& o : orders)
        ok =
            ok && execOnMain("INSERT INTO tbl_tische (BonNr, TischNr, EbeneID, PersonalID, settMode, aktive, "
                             "KassenID, KundenNr, KundenRabatt) VALUES (?, ?, 0, 182, ?, ?, ?, NULL, 0)",
                             {o[0], o[1], o[2], o[3], o[4]});
    const QList<QVariantList> orderLines = {{5, 6.0, 2}, {2101, 3.0, 1}, {7, 2.5, 1}};
    for (const QVariantList& l : orderLines)
        ok = ok &&
             execOnMain("INSERT INTO tbl_temp (tpBonID, tpPLU, tpProdName, tpProdPrice, tpProdVol, tpCatID, "
                        "tpMode) VALUES (?, '100', 'x', ?, ?, 1, 1)",
                        {l[0], l[1], l[2]});
    return ok;
}

// Returns the second column of the first row with this label. A missing label yields a marker
// text, so a failed comparison tells it apart from an empty value.
QString valueOf(const ReportRows& rows, const QString& label) {
    for (const ReportRow& r : rows)
        if (r.value(0) == label) return r.value(1);
    return QStringLiteral("<missing>");
}

// A chart's bars: set label -> values; and its category labels.
QMap<QString, QList<double>> barsOf(QChartView* view) {
    // QMap keeps its keys sorted, so keys() and first() follow the alphabet and not the order in
    // which the sets were added to the chart.
    QMap<QString, QList<double>> bars;
    for (QAbstractSeries* s : view->chart()->series())
        if (auto* series = qobject_cast<QBarSeries*>(s)) {
            // With value labels switched off the whole result is empty, and the callers' value()
            // lookups then give empty lists that match no expected bars.
            if (!series->isLabelsVisible()) return {}; // every bar shows its value
            for (QBarSet* set : series->barSets()) {
                QList<double> values;
                for (int i = 0; i < set->count(); ++i)
                    values << set->at(i);
                bars.insert(set->label(), values);
            }
        }
    return bars;
}

// Takes the first category axis along the bottom; a chart without one gives an empty list.
QStringList categoriesOf(QChartView* view) {
    for (QAbstractAxis* axis : view->chart()->axes(Qt::Horizontal))
        if (auto* c = qobject_cast<QBarCategoryAxis*>(axis)) return c->categories();
    return {};
}

// One string per row lets a single QCOMPARE check the row count, the order and every column
// together.
QStringList joined(const ReportRows& rows) {
    QStringList out;
    for (const ReportRow& r : rows)
        out << r.join('|');
    return out;
}

// Supplies a real widget as the host's window, so a test can observe whether it is enabled. The
// window is a member and lives as long as the host, which therefore has to outlive the page that
// was given both.
struct PageWindow : FakeHost {
    QWidget window;
    QWidget* hostWindow() override { return &window; }
};

} // namespace

class tst_StartPageView : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the first test; the wiring and the language then stay in force for all
    // tests, while the database is seeded anew by each test that needs it.
    void initTestCase() {
        installBackOffice(); // the program as main() wires it
        strLanguage = QStringLiteral("german");
    }
    void startPage_data() { backends(); }
    void startPage();
    void adminPanel_data() { backends(); }
    void adminPanel();
    void prints();
    void bonPrintFails_data();
    void bonPrintFails();
    void layout_data();
    void layout();
    void wideToNarrow();

private:
    void backends() {
        QTest::addColumn<TestBackend>("backend");
        for (TestBackend b : testBackends())
            QTest::newRow(backendLabel(b).toUtf8().constData()) << b;
    }
};

// The page built from the table of pages: the turnover lists, the header,
// the three charts and this terminal's active open orders.
void tst_StartPageView::startPage() {
    QFETCH(TestBackend, backend);
    KASSE_TEST_DATABASE(db, backend);
    const QDateTime now = QDateTime::currentDateTime();
    QVERIFY(insertOpenPeriod(now));
    // Currency and terminal are set before the page is created, because the amounts and the order
    // list are read from it without any further refresh.
    setSetting("GLOBAL", "smCurrency", "EUR");
    intKassenID = 1;

    PageWindow host;
    QWidget* widget = createOfficePage(OfficePage::Start, host, &host.window);
    // The cast gives null if the page table delivers some other widget, and the check stops the
    // test before that pointer is used.
    auto* page = qobject_cast<of_frm_Start*>(widget);
    QVERIFY2(page, "page code 32 is the start page, not a placeholder");
    QVERIFY(page->headerText().startsWith(now.toString("dd.MM.yyyy  ")));

    // Bill 1 has 20.00 x 1 + 5.00 x 2 = 30. The sums 12.50 and 99 of bills 2 and 3 have no lines
    // behind them, and the voucher line of 4.00 is not included either.
    QCOMPARE(page->dblGesamtUmsatz(), 30.0);
    QCOMPARE(valueOf(page->lvStat1()->reportModel()->rows(), "Gesamtumsatz:"), QString("30,00 EUR"));
    QVERIFY(page->lvStat2()->reportModel()->count() > 0);

    // Service is listed with 0 although bill 2 has a sum, since only lines count here; the
    // inactive third member has no bar.
    QCOMPARE(categoriesOf(page->chart(1)), QStringList({"Admin", "Service"}));
    QCOMPARE(barsOf(page->chart(1)).first(), QList<double>({30.0, 0.0}));

    const QDate today = now.date();
    QCOMPARE(categoriesOf(page->chart(2)),
             QStringList({today.addDays(-4).toString("dd.MM.yyyy"), today.addDays(-3).toString("dd.MM.yyyy"),
                          today.addDays(-2).toString("dd.MM.yyyy"), today.addDays(-1).toString("dd.MM.yyyy"),
                          today.toString("dd.MM.yyyy")}));
    // The bars run from four days ago to today. The 4 in the middle is the voucher line of two
    // days ago; it has Mode 1 and so appears under Küche as well. Today's 30 splits into 20 for
    // Küche and 5.00 x 2 = 10 for Theke.
    const auto days = barsOf(page->chart(2));
    QCOMPARE(days.value("Gesamt"), QList<double>({0, 0, 4, 0, 30}));
    QCOMPARE(days.value("Küche"), QList<double>({0, 0, 4, 0, 20}));
    QCOMPARE(days.value("Theke"), QList<double>({0, 0, 0, 0, 10}));
    QVERIFY(page->chart(2)->chart()->legend()->isVisible());
    QVERIFY(page->chart(2)->chart()->title().endsWith(today.addDays(-4).toString("dd.MM.yyyy")));

    // Only order 5 is both active and of terminal 1. Its amount is 2 x 6.00 = 12,00, and the staff
    // column shows the bare number 182, where the administration panel shows a login.
    QCOMPARE(joined(page->lvOpenOrder()->reportModel()->rows()),
             QStringList({"5|1|Tische|5|12,00|182|0|0|1|0|5"}));
    QCOMPARE(page->dblOffenSumme(), 12.0);
    // Paid (the running turnover) and open, one bar each.
    const auto paidOpen = barsOf(page->chart(3));
    QCOMPARE(paidOpen.value("bezahlt"), QList<double>({30.0}));
    QCOMPARE(paidOpen.value("offen"), QList<double>({12.0}));
    QVERIFY(page->chart(3)->chart()->legend()->isVisible());
    // The page is deleted while the host and its window still exist; both are locals that go only
    // at the end of the method.
    delete widget;
}

// The administration area's copy: every terminal's orders whatever their
// state, the staff member's login, built-in titles; the area opens on it.
void tst_StartPageView::adminPanel() {
    QFETCH(TestBackend, backend);
    KASSE_TEST_DATABASE(db, backend);
    QVERIFY(insertOpenPeriod(QDateTime::currentDateTime()));
    intKassenID = 1;
    strKellnerID = "181";

    frmAdminOffice area(nullptr, QSize(1024, 768));
    auto* panel = qobject_cast<of_frm_Start*>(area.panel("pbStart"));
    QVERIFY2(panel, "the dashboard panel is the start page's widget");
    // The terminal is 1 here as well, yet the order of terminal 2 and the inactive order 7 are
    // listed. The open sum is therefore 12.00 + 3.00 + 2.50 = 17.5 instead of the start page's 12.
    QCOMPARE(joined(panel->lvOpenOrder()->reportModel()->rows()),
             QStringList({"5|1|Tische|5|12,00|Service|0|0|1|0|5", "2101|2|Theke||3,00|Service|0|0|2|0|0",
                          "7|3|Tische|7|2,50|Service|0|0|1|0|7"}));
    QCOMPARE(panel->dblOffenSumme(), 17.5);
    // The paid bar shows the running turnover as the start page does.
    QCOMPARE(barsOf(panel->chart(3)).value("bezahlt"), QList<double>({30.0}));
    QCOMPARE(barsOf(panel->chart(3)).value("offen"), QList<double>({17.5}));
    QCOMPARE(panel->chart(1)->chart()->title(), QString("Bediener Statistik"));
    // The map's keys come out sorted, which is why the total is named first. The two parts are
    // called Getränke and Speise here, not Theke and Küche.
    QCOMPARE(barsOf(panel->chart(2)).keys(), QStringList({"Gesamt", "Getränke", "Speise"}));

    struct View {
        const char* button;
        bool orders, staff, days;
    };
    // Each round leaves the view of the round before, so a button has to hide the other parts as
    // well as show its own. The open orders and the paid and open chart share one view.
    for (const View& v : {View{"cmdStart1", true, false, false}, View{"cmdStart2", false, true, false},
                          View{"cmdStart3", false, false, true}}) {
        // Shown again by its area button, the panel keeps what it computed.
        area.areaButtonClicked("cmdStatistik");
        panel->findChild<QPushButton*>(v.button)->click();
        // The area is not shown on screen in this test, so isVisible() would be false throughout;
        // isVisibleTo(panel) tells whether the control would appear if the panel did.
        QCOMPARE(panel->lvOpenOrder()->isVisibleTo(panel), v.orders);
        QCOMPARE(panel->chart(3)->isVisibleTo(panel), v.orders);
        QCOMPARE(panel->chart(1)->isVisibleTo(panel), v.staff);
        QCOMPARE(panel->chart(2)->isVisibleTo(panel), v.days);
    }
    // Still three rows after the panel was brought up three more times: showing it again must not
    // append the orders a second time.
    QCOMPARE(panel->lvOpenOrder()->reportModel()->count(), 3);
}

// The four print icons: the lists on the report printer of the settings and
// on A4 (to PDF here); a cancelled print dialog prints nothing.
void tst_StartPageView::bonPrintFails_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("fault");
    // Two buttons and two faults give four rows, each tagged with both names so a failure points
    // to its combination.
    for (const char* button : {"ImageUserStatPrint11", "ImageUserStatPrint21"})
        for (const char* fault : {"missing folder", "connection never completes"})
            QTest::addRow("%s, %s", button, fault) << QString(button) << QString(fault);
}

// The totals and the categories printed as "Bon" on a printer that fails:
// the page says so, with the printer's reason.
void tst_StartPageView::bonPrintFails() {
    QFETCH(QString, button);
    QFETCH(QString, fault);
    KASSE_TEST_DATABASE(db, TestBackend::SQLite);
    QVERIFY(insertOpenPeriod(QDateTime::currentDateTime()));
    // The report slot and the fault are set up before the page exists. hanging is declared ahead
    // of the page and is therefore destroyed after it.
    QVERIFY(writeSetting("DRUCKER", "BerichtPrint", "1"));
    HangingPrinter hanging;
    QVERIFY(hanging.pointBonPrinterAtFault(fault));
    intKassenID = 1;
    PageWindow host;
    of_frm_Start page(of_frm_Start::Options(), &host, &host.window);
    auto* key = page.findChild<QAbstractButton*>(button);
    QVERIFY(key);
    // click() runs the button's handler before it returns, so the object that collects the message
    // boxes must exist by then.
    MsgBoxAnswerer answers;
    key->click();
    // Exactly one message is expected. Only its fixed first line is compared; the reason after the
    // line break is left open.
    QCOMPARE(answers.prompts().size(), 1);
    QVERIFY2(answers.prompts().first().startsWith("Der Bericht wurde nicht gedruckt:\r\n"),
             qPrintable(answers.prompts().first()));
}

void tst_StartPageView::prints() {
    KASSE_TEST_DATABASE(db, TestBackend::SQLite);
    QVERIFY(insertOpenPeriod(QDateTime::currentDateTime()));
    // The bon printer is pointed at a file in the test's folder, from which the printed bytes are
    // read back below.
    setSetting("DRUCKER", "BonPrinter", "file:start.bin");
    setSetting("DRUCKER", "BerichtPrint", "1");
    setSetting("DRUCKER", "BPLinefeed", "(10)");
    intKassenID = 1;
    PageWindow host;
    of_frm_Start page(of_frm_Start::Options(), &host, &host.window);
    // The rows are copied from the page's lists, so the expected bytes are built from exactly what
    // the page displays.
    const ReportRows totals = page.lvStat1()->reportModel()->rows();
    const ReportRows categories = page.lvStat2()->reportModel()->rows();

    QVERIFY(page.printTotalsBon().ok());
    const QByteArray totalsBytes = db.folder().readFile("start.bin");
    // The expected bytes come from the list printing function itself. The test thus pins which
    // title, rows and printer slot the page passes on; the search for Gesamtumsatz: makes sure
    // that the output is not empty on both sides.
    QCOMPARE(totalsBytes,
             listViewBonBytes("Bedienerabrechnung", totals, readRoutedSlot("BerichtPrint"), 0, 1));
    QVERIFY(totalsBytes.contains("Gesamtumsatz:"));
    // Removed so that the next comparison sees the bytes of the second print alone.
    QVERIFY(QFile::remove(db.folder().file("start.bin")));
    QVERIFY(page.printCategoriesBon().ok());
    QCOMPARE(db.folder().readFile("start.bin"),
             listViewBonLayoutBytes("Abrechnung nach Warengruppen", categories,
                                    readRoutedSlot("BerichtPrint"), "3l|24l|12r", 1));

    const QString pdf = db.folder().file("start.pdf");
    // Starts as true, so the check that the window was disabled also fails if the dialog runner is
    // not called at all.
    bool windowEnabledInDialog = true;
    bool confirm = false;
    // Takes the place of the print dialog: it notes the window's state, redirects the output to a
    // PDF and answers with confirm. Since confirm is captured by reference, changing it later
    // turns the same runner from cancel to accept.
    setReportPrintDialogRunner([&](QWidget*) {
        windowEnabledInDialog = host.window.isEnabled();
        currentA4Printer().setOutputFormat(QPrinter::PdfFormat);
        currentA4Printer().setOutputFileName(pdf);
        return confirm;
    });
    // Cancelled run: the call returns false, the window was locked during the dialog and is usable
    // again, and no PDF was written.
    QVERIFY(!page.printTotalsA4());
    QVERIFY(!windowEnabledInDialog);
    QVERIFY(host.window.isEnabled());
    QVERIFY(!QFile::exists(pdf));
    confirm = true;
    QVERIFY(page.printCategoriesA4());
    QVERIFY(host.window.isEnabled());
    // The runner refers to locals of this method, so it is taken out again before they go out of
    // scope.
    setReportPrintDialogRunner({});
    QProcess text;
    // Needs the pdftotext program on the search path; the dash sends the text to standard output.
    // waitForFinished also returns false when the program cannot be started.
    text.start("pdftotext", {pdf, "-"});
    QVERIFY(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    QVERIFY2(printed.contains("Abrechnung nach Warengruppen"), qPrintable(printed));
    QVERIFY2(printed.contains(categories.last().value(3)), qPrintable(printed));
}

// Places in twips for a main window of 800 x 600 or 1280 x 1024 pixels.
void tst_StartPageView::layout_data() {
    QTest::addColumn<QSizeF>("page");
    QTest::addColumn<QSizeF>("mainWindow");
    QTest::addColumn<bool>("narrow");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRectF>("place");
    QTest::addColumn<bool>("visible");
    // A pixel is 15 twips here: 800 x 600 becomes 12000 x 9000 and 1280 x 1024 becomes 19200 x
    // 15360. The page is lower than the main window in both cases.
    const QSizeF main800(12000, 9000), page800(12000, 7800);
    const QSizeF main1280(19200, 15360), page1280(19200, 14400);
    // The turnover panel ends inside the page, however wide the main window.
    QTest::newRow("narrow: turnover panel under the header, within the page")
        << page800 << main800 << true << "pbUmsatz" << QRectF(1080, 480, 10860, 7320) << true;
    // The left edge is the first list's width of 4185 with a margin of 120 on either side: 120 +
    // 4185 + 120 = 4425.
    QTest::newRow("narrow: lists fill the panel")
        << page800 << main800 << true << "lvStat2" << QRectF(4425, 480, 4185, 6450) << true;
    // The panel ends at 450 + 8160 = 8610, below the page's 7800, because its place is reckoned
    // from a height of 9000.
    QTest::newRow("narrow: a low page centres the charts for 9000")
        << page800 << main800 << true << "pbStat1" << QRectF(810, 450, 11280, 8160) << false;
    // The place is relative to the panel, so the chart has the panel's size and begins 120 outside
    // its top left corner.
    QTest::newRow("narrow: the chart covers its panel")
        << page800 << main800 << true << "MSChart2" << QRectF(-120, -120, 11280, 8160) << true;
    QTest::newRow("narrow: open orders")
        << page800 << main800 << true << "pbStat3" << QRectF(1020, 480, 10860, 7320) << false;
    // The buttons are 1050 wide and stand at the left edge, which is why the narrow turnover panel
    // starts at 1080.
    QTest::newRow("narrow: buttons shown")
        << page800 << main800 << true << "cmdStat5" << QRectF(0, 5880, 1050, 1560) << true;
    QTest::newRow("wide: buttons hidden")
        << page1280 << main1280 << false << "cmdStat1" << QRectF(0, 840, 1050, 1560) << false;
    QTest::newRow("wide: turnover top left")
        << page1280 << main1280 << false << "pbUmsatz" << QRectF(540, 360, 9600, 6720) << true;
    QTest::newRow("wide: second list and its icons")
        << page1280 << main1280 << false << "ImageUserStatPrint22" << QRectF(7920, 60, 450, 360) << true;
    // The turnover panel ends at 540 + 9600 = 10140, where the charts begin; the remaining 19200 -
    // 10140 = 9060 is their width.
    QTest::newRow("wide: staff chart top right")
        << page1280 << main1280 << false << "pbStat1" << QRectF(10140, 0, 9060, 6960) << true;
    // The top edge is the end of the turnover panel, 360 + 6720 = 7080.
    QTest::newRow("wide: open orders under the turnover")
        << page1280 << main1280 << false << "pbStat3" << QRectF(540, 7080, 9600, 7560) << true;
    QTest::newRow("wide: five days under the staff chart")
        << page1280 << main1280 << false << "pbStat2" << QRectF(10140, 6840, 9060, 6960) << true;
    // Nothing is left to the right of 10140 on this page, so the panel is hidden, and the expected
    // width is 11280 and not 0.
    QTest::newRow("wide: a page not wider than 540 + 9600 hides the five days")
        << QSizeF(10140, 14400) << main1280 << false << "pbStat2" << QRectF(10140, 6840, 11280, 6960)
        << false;
}

void tst_StartPageView::layout() {
    QFETCH(QSizeF, page);
    QFETCH(QSizeF, mainWindow);
    QFETCH(bool, narrow);
    QFETCH(QString, control);
    QFETCH(QRectF, place);
    QFETCH(bool, visible);
    StartPageControls c = startPageDesign();
    layoutStartPage(c, page, mainWindow, narrow);
    // value() gives an empty rectangle for an unknown control, so a mistyped name fails here; the
    // visibility check alone could pass with its default of false.
    QCOMPARE(c.place.value(control), place);
    QCOMPARE(c.visible.value(control), visible);
}

// A wide page made narrow keeps all four panels until a button is pressed;
// each button shows its panel alone.
void tst_StartPageView::wideToNarrow() {
    // The same controls go through both layouts, so whatever the narrow layout leaves alone still
    // carries the wide values. Starting from a fresh design would not test this.
    StartPageControls c = startPageDesign();
    layoutStartPage(c, QSizeF(19200, 14400), QSizeF(19200, 15360), false);
    layoutStartPage(c, QSizeF(12000, 7800), QSizeF(12000, 9000), true);
    for (const char* panel : {"pbUmsatz", "pbStat1", "pbStat2", "pbStat3"})
        QVERIFY(c.visible.value(panel));
    QCOMPARE(c.front, QString("pbUmsatz"));
    // The lists keep the width the wide layout gave them.
    QCOMPARE(c.place.value("lvStat2").left(), 120.0 + 4185 + 120);
    // Button and panel numbers do not run in parallel: cmdStat1 belongs to pbUmsatz, cmdStat2 to
    // pbStat1, and cmdStat5 to pbStat3.
    const QList<std::pair<const char*, const char*>> buttons = {
        {"cmdStat1", "pbUmsatz"}, {"cmdStat2", "pbStat1"}, {"cmdStat3", "pbStat2"}, {"cmdStat5", "pbStat3"}};
    for (const auto& [button, shown] : buttons) {
        // The presses build on each other. The first one has to hide three visible panels, and
        // each later one has to hide the panel chosen just before it.
        QCOMPARE(chooseStartPanel(c, button), QString(shown));
        for (const char* panel : {"pbUmsatz", "pbStat1", "pbStat2", "pbStat3"})
            QCOMPARE(c.visible.value(panel), QString(panel) == shown);
    }
}

QTEST_MAIN(tst_StartPageView)
#include "tst_startpageview.moc"
