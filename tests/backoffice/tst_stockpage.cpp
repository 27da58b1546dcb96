/*
 * Drives the stock page through its click handlers on real databases and checks the list model,
 * the buttons, the message shown and the bytes of the CSV file. The rows of tbl_artikel are
 * replaced before a page is constructed, because the page reads them while it is being built. The
 * question for the file name goes through a replaceable callback outside the page, so a test
 * installs its own before the export click and resets it afterwards. The message box answerer must
 * likewise exist before the click.
 */
#include "backoffice/of_frmWarenbestand.h"
#include "backoffice/stocklist.h"
#include "core/convert.h"
#include "core/database.h"
#include "core/msgbox.h"
#include "core/sqldialect.h"
#include "dbfixture.h"
#include "fakeofficehost.h"
#include "reports/reportexport.h"
#include "reports/reportlist.h"

#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

// The stock page on the shipped database (SQLite and PostgreSQL): the join,
// the sort toggle over all columns, the print state and the export file.
class TestStockPage : public QObject {
    Q_OBJECT
private slots:
    void sortToggle();
    void listAndExport_data();
    void listAndExport();
    void exportThatCannotBeWritten();
};

namespace {

// Two articles of a category of their own (ID 40 must exist as a slot) and one
// of a category that does not exist.
void addStock(int cat) {
    // The shipped articles go first, since the test compares the complete list and not just the
    // rows added here.
    sql::exec(objConn(), "DELETE FROM tbl_artikel");
    const QString insert = "INSERT INTO tbl_artikel (oID, PLU, ProdName, Price, bestand, ProdTax, CatID) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?)";
    // Article 2 is inserted before article 1, so a list in insertion order would fail the check
    // for loading by article id. The price 1234.5 also exercises the thousands separator:
    // "1.234,50".
    QVERIFY(sql::exec(objConn(), insert, {2, "0102", "Weißwein", 1234.5, 12, 7.7, cat}));
    // A typed null stands for a missing price; the page and the file are both expected to show it
    // as "0".
    QVERIFY(sql::exec(objConn(), insert,
                      {1, "0101", "Apfelsaft", QVariant(QMetaType(QMetaType::Double)), 2.5, 2.5, cat}));
    QVERIFY(sql::exec(objConn(), insert, {3, "0999", "Verwaist", 3.0, 1, 7.7, 9999}));
}

} // namespace

void TestStockPage::sortToggle() {
    // The first click on any column sorts ascending; each click toggles.
    QString d;
    QStringList seen;
    // Each result is fed back in as the current direction, the way the page does it between
    // clicks.
    for (int i = 0; i < 4; ++i)
        seen << (d = nextStockDirection(d));
    QCOMPARE(seen, (QStringList{"ASC", "DESC", "ASC", "DESC"}));
    QCOMPARE(stockSortField(2), QString("tbl_artikel.Price"));
    QCOMPARE(stockSortField(5), QString("tbl_kategorien.Catname"));
    // Columns run from 0 to 5, so 6 is the first index past the end and must give no sort field.
    QVERIFY(stockSortField(6).isEmpty());
}

void TestStockPage::listAndExport_data() {
    QTest::addColumn<TestBackend>("backend");
    for (TestBackend b : testBackends())
        QTest::newRow(rowName(b, "shipped database")) << b;
}

void TestStockPage::listAndExport() {
    QFETCH(TestBackend, backend);
    KASSE_TEST_DATABASE(db, backend);
    // The category comes from the shipped data. It needs a name, because that name is part of the
    // expected rows and file lines.
    const int cat = sql::scalar(objConn(), "SELECT MIN(ID) FROM tbl_kategorien WHERE Catname IS NOT NULL AND "
                                           "Catname <> ''")
                        .toInt();
    const QString catName =
        sql::scalar(objConn(), "SELECT Catname FROM tbl_kategorien WHERE ID = ?", {cat}).toString();
    {
        sql::exec(objConn(), "DELETE FROM tbl_artikel");
        FakeHost host;
        of_frmWarenbestand empty(&host);
        QCOMPARE(empty.list()->reportModel()->count(), 0);
        // An empty list blocks printing but not exporting.
        QVERIFY(!empty.printButton()->isEnabled());
        QVERIFY(empty.exportButton()->isEnabled());
    }
    addStock(cat);
    FakeHost host;
    of_frmWarenbestand page(&host);
    QVERIFY(page.printButton()->isEnabled());
    // Loaded by article id; the article of the missing category is left out.
    QCOMPARE(page.list()->reportModel()->rows(),
             (ReportRows{{"0101", "Apfelsaft", "0", "2,5", "2,5", catName},
                         {"0102", "Weißwein", "1.234,50", "12", "7,7", catName}}));
    // Price twice: ascending, then descending; then Bestand ascending.
    page.lvWarenBestand_ColumnClick(2);
    // By default an ascending sort puts NULL first in SQLite but last in PostgreSQL; the article
    // without a price is expected on top with both.
    QCOMPARE(page.list()->rowAt(0).value(0), QString("0101"));
    page.lvWarenBestand_ColumnClick(2);
    QCOMPARE(page.direction(), QString("DESC"));
    QCOMPARE(page.list()->rowAt(0).value(0), QString("0102"));
    // The direction is shared by the columns: the last click left DESC, so this one gives ASC. The
    // order must be numeric, 2.5 before 12; compared as text, "12" would come first.
    page.lvWarenBestand_ColumnClick(3);
    QCOMPARE(page.direction(), QString("ASC"));
    QCOMPARE(page.list()->rowAt(0).value(0), QString("0101"));

    QTemporaryDir dir;
    const QString path = dir.filePath("Warenbestand.csv");
    // A path is returned only for the suggested name "Warenbestand", so the export succeeds only
    // if the page proposes that name.
    setReportSaveFileAsker(
        [path](const QString& name, QWidget*) { return name == "Warenbestand" ? path : QString(); });
    MsgBoxAnswerer answers;
    QVERIFY(page.cmdWBExportXLS_Click());
    setReportSaveFileAsker({});
    QCOMPARE(answers.prompts(),
             QStringList{"Ihre Daten wurden erfolgreich in der '" + path + "' exportiert."});
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The file is read without text translation, so the CRLF line ends and the Windows-1252 bytes
    // are compared exactly. The article number shown in the list is absent here, and the header
    // and each row end with a semicolon.
    QCOMPARE(f.readAll(), toWindows1252("Artikel;Preis;Bestand;MwSt.;Warengruppe;\r\n"
                                        "Apfelsaft;0;2,5;2,5;" +
                                        catName +
                                        ";\r\n"
                                        "Weißwein;1.234,50;12;7,7;" +
                                        catName + ";\r\n"));
    QCOMPARE(stockPrintTitle(QDate(2026, 3, 4)), QString("Warenbestand für 04.03.2026"));
}

void TestStockPage::exportThatCannotBeWritten() {
    KASSE_TEST_DATABASE(db, TestBackend::SQLite);
    FakeHost host;
    of_frmWarenbestand page(&host);
    // The parent folder does not exist, so the file cannot be created.
    setReportSaveFileAsker([](const QString&, QWidget*) { return QString("/nonexistent-dir/x.csv"); });
    MsgBoxAnswerer answers;
    QVERIFY(!page.cmdWBExportXLS_Click());
    setReportSaveFileAsker({});
    // The error is shown, not the success message.
    QCOMPARE(answers.prompts().size(), 1);
    QVERIFY(answers.prompts().first().contains("konnte nicht geschrieben werden"));
}

QTEST_MAIN(TestStockPage)
#include "tst_stockpage.moc"
