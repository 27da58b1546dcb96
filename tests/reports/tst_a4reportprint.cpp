/*
 * Prints eight report lists to a PDF, reads the text back with pdftotext and looks up the shown
 * titles and values in it. openReport builds and fills one window and hands it over with its lists
 * and its print call, so the test body is the same for all reports. The bills must be in the
 * database before the window is opened, and the printer and the dialog replacement must be set
 * before the print call.
 */
#include "../billing/billingfixture.h"
#include "core/database.h"
#include "core/settings.h"
#include "core/sqldialect.h"
#include "printing/a4listprint.h"
#include "reports/of_frmBedienerbericht.h"
#include "reports/of_frmBerichtartikel.h"
#include "reports/of_frmKassenjournal.h"
#include "reports/of_frmMonatsumsatz.h"
#include "reports/of_frmStornobericht.h"
#include "reports/of_frmTischebericht.h"
#include "reports/of_frmVerkaufsstatistik.h"
#include "reports/reportexport.h"
#include "reports/reportlist.h"
#include "testsupport.h"

#include <QHeaderView>
#include <QPrinter>
#include <QProcess>
#include <QtTest>
#include <functional>
#include <memory>

// Every report list printed on A4 holds every column its window shows: the
// title of each shown column and each of its values stand in the print,
// however wide the list is (a wide list is printed smaller, not cut at the
// page's edge).

namespace {

// The text of a PDF with every blank and line break taken out: a cell's
// words stand together however the print set them.
QString pdfText(const QString& pdf) {
    // The "-" sends the text to standard output. If pdftotext cannot be started the result is
    // empty, and the test ends with "nothing printed".
    QProcess p;
    p.start("pdftotext", {pdf, "-"});
    p.waitForFinished(30000);
    QString text = QString::fromUtf8(p.readAllStandardOutput());
    text.remove(QRegularExpression("\\s"));
    return text;
}

// Expected texts lose their blanks just as the PDF text does, so a cell wrapped over two lines
// still matches: "Wiener Schnitzel" is looked up as "WienerSchnitzel".
QString squeezed(QString s) {
    return s.remove(QRegularExpression("\\s"));
}

// A printed report: its window, the lists it shows and prints, and its print.
struct PrintedReport {
    // Shared ownership keeps the window alive while the plain list pointers below are in use; the
    // print function holds a reference to it as well.
    std::shared_ptr<QWidget> window;
    QList<ReportListView*> lists;
    std::function<bool()> print;
};

// The name picks the window, the search that fills it and the print call. An unknown name gives an
// empty result whose null window the test rejects.
PrintedReport openReport(const QString& name) {
    PrintedReport r;
    if (name == "Stornobericht") {
        auto w = std::make_shared<of_frmStornobericht>(ReportHost());
        r = {w, {w->lvStorno(), w->lvStornoTotal()}, [w] { return w->printA4(); }};
    } else if (name == "Kassenjournal") {
        auto w = std::make_shared<of_frmKassenjournal>(of_frmKassenjournal::Options(), ReportHost());
        w->searchCashJournal();
        r = {w, {w->list()}, [w] { return w->printA4(); }};
    } else if (name == "Monatsumsatz") {
        auto w = std::make_shared<of_frmMonatsumsatz>(of_frmMonatsumsatz::Options(), ReportHost());
        // The month is given by its first day; the current one is taken because the bills are
        // dated today.
        w->showMonth(QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1));
        r = {w, {w->lvMonatsumsatz()}, [w] { return w->printA4(); }};
    } else if (name.startsWith("Bedienerbericht")) {
        auto w = std::make_shared<of_frmBedienerbericht>(of_frmBedienerbericht::Options(), ReportHost());
        w->searchStaffBilling();
        // Both staff report rows open the same window: the plain name prints list 1, the summary,
        // and the name ending in "Kategorien" prints list 2, the categories. The list that is
        // checked must be the one that is printed.
        const int list = name.endsWith("Kategorien") ? 2 : 1;
        r = {w, {list == 1 ? w->summaryList() : w->categoryList()}, [w, list] { return w->printA4(list); }};
    } else if (name == "Tischebericht") {
        auto w = std::make_shared<of_frmTischebericht>(ReportHost());
        w->cmdTBSearch_Click();
        r = {w, {w->LvTB()}, [w] { return w->printA4(); }};
    } else if (name == "Verkaufsstatistik") {
        auto w = std::make_shared<of_frmVerkaufsstatistik>(ReportHost());
        w->imgBBerichtSuche_Click();
        r = {w, {w->lvArtikelName()}, [w] { return w->printList(); }};
    } else if (name == "Berichtartikel") {
        // The article report prints where an A4 form printer is set.
        setSetting("DRUCKER", "FormularPrinterStandard", "PDF");
        auto w = std::make_shared<of_frmBerichtartikel>(ReportHost());
        r = {w, {w->lvArtikelName()}, [w] { return w->imgPrint_Click(); }};
    }
    return r;
}

} // namespace

class TestA4ReportPrint : public QObject {
    Q_OBJECT
private slots:
    void everyShownColumnPrinted_data();
    void everyShownColumnPrinted();
};

// Each text is both the row's name and the key openReport compares, so a new report needs an entry
// here and a branch there.
void TestA4ReportPrint::everyShownColumnPrinted_data() {
    QTest::addColumn<QString>("report");
    for (const char* r :
         {"Stornobericht", "Kassenjournal", "Monatsumsatz", "Bedienerbericht", "Bedienerbericht Kategorien",
          "Tischebericht", "Verkaufsstatistik", "Berichtartikel"})
        QTest::newRow(r) << QString(r);
}

void TestA4ReportPrint::everyShownColumnPrinted() {
    QFETCH(QString, report);
    KASSE_BILLING_FIXTURE(fx, TestBackend::SQLite);
    // Bills of today paid by card and by voucher, each with a cancelled line:
    // every report of today has rows, and the cancellation report a payment
    // column of long names.
    const QDateTime at = QDateTime::currentDateTime().addSecs(-120);
    // Numbers the bills and their tables: bill 00001 stands on table 4, bill 00002 on table 5.
    int n = 0;
    for (const char* payment : {"EC-Karte", "Gutschein"}) {
        ++n;
        fx.exec("INSERT INTO tbl_bestellungen (Rechnungsnr, PersonalID, Datum, Artikel, Summe, Cashmode, "
                "Zabschlag, "
                "Eingabe, Ausgabe, TischID, TischText, KassenID) VALUES (?, 1, ?, 'Rechnung', 38.5, ?, '0', "
                "0, 0, "
                "?, ?, 1)",
                {QString("0000%1").arg(n), sql::dateValue(objConn(), at), QString(payment), n + 3,
                 QString("Tisch %1").arg(n + 3)});
        // The bill was inserted just before, so the highest ID is its own; the two lines below
        // refer to it.
        const qint64 bill = fx.scalar("SELECT MAX(ID) FROM tbl_bestellungen").toLongLong();
        fx.exec("INSERT INTO tbl_vwaren (BonNr, PLU, ProdName, ProdPrice, ProdTax, ProdVol, Date, KellnerID, "
                "CatID, StornoID) VALUES (?, '0201', 'Zürcher Geschnetzeltes mit Rösti', 38.5, 19, 1, ?, "
                "'1', 2, 0)",
                {bill, sql::dateValue(objConn(), at)});
        // The cancelled line has a negative price and a StornoID other than 0, unlike the sold
        // line above.
        fx.exec("INSERT INTO tbl_vwaren (BonNr, PLU, ProdName, ProdPrice, ProdTax, ProdVol, Date, KellnerID, "
                "CatID, StornoID) VALUES (?, '0202', 'Wiener Schnitzel mit Pommes frites', -24.9, 19, 1, ?, "
                "'1', 2, "
                "1)",
                {bill, sql::dateValue(objConn(), at)});
    }

    QTemporaryDir dir;
    const QString pdf = dir.filePath("liste.pdf");
    // This is a reference to the printer the reports use, so the PDF settings made here apply to
    // their print calls.
    QPrinter& printer = currentA4Printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QPageSize::A4));
    // Stands in for the print dialog and accepts at once, so no window waits for a user.
    setReportPrintDialogRunner([](QWidget*) { return true; });

    PrintedReport r = openReport(report);
    QVERIFY(r.window);
    r.window->resize(1024, 700);
    const bool printed = r.print();
    // Taken back before the result is checked, because a failing QVERIFY leaves the function and
    // would keep the replacement installed for the next row.
    setReportPrintDialogRunner({});
    QVERIFY(printed);
    const QString text = pdfText(pdf);
    QVERIFY2(!text.isEmpty(), qPrintable(report + ": nothing printed"));

    // Counts the values looked up, so that a list without rows cannot pass on its titles alone.
    int values = 0;
    for (ReportListView* list : r.lists) {
        ReportListModel* model = list->reportModel();
        for (int c = 0; c < model->columnCount(); ++c) {
            // A column that is hidden or has no width is not shown, so the print need not hold it.
            if (list->isColumnHidden(c) || list->columnWidth(c) <= 0) continue;
            const QString title = squeezed(model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
            QVERIFY2(text.contains(title),
                     qPrintable(QString("%1: column \"%2\" not printed").arg(report, title)));
            for (int row = 0; row < model->count(); ++row) {
                const QString value = squeezed(model->cell(row, c));
                // An empty text is contained in every other text, so it would prove nothing and
                // must not be counted.
                if (value.isEmpty()) continue;
                ++values;
                QVERIFY2(
                    text.contains(value),
                    qPrintable(QString("%1: \"%2\" of column \"%3\" not printed").arg(report, value, title)));
            }
        }
    }
    QVERIFY2(values >= 4, qPrintable(QString("%1: only %2 values shown").arg(report).arg(values)));
}

QTEST_MAIN(TestA4ReportPrint)
#include "tst_a4reportprint.moc"
