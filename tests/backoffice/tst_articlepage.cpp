#include "backoffice/of_frmMain.h"
#include "core/database.h"
#include "core/listsort.h"
#include "core/msgbox.h"
#include "core/programstate.h"
#include "core/sqldialect.h"
#include "dbfixture.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

// The page "Artikelverwaltung" wired to its rules, on the shipped database.
class TestArticlePage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { strLanguage = QStringLiteral("german"); }
    void editorThroughThePage_data();
    void editorThroughThePage();
};

namespace {
QStringList column(QTreeWidget* lv, int c) {
    QStringList out;
    for (int i = 0; i < lv->topLevelItemCount(); ++i)
        out << lv->topLevelItem(i)->text(c);
    return out;
}
void clickRow(of_frmMain& page, QTreeWidget* lv, int row) {
    page.blnClickSelect = true;
    lv->setCurrentItem(lv->topLevelItem(row));
}
} // namespace

void TestArticlePage::editorThroughThePage_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::newRow(rowName(TestBackend::SQLite, "kitchen and counter slots")) << TestBackend::SQLite;
}

void TestArticlePage::editorThroughThePage() {
    QFETCH(TestBackend, backend);
    KASSE_TEST_DATABASE(db, backend);
    MsgBoxAnswerer answers;
    of_frmMain page;
    page.setColourChooser([](QWidget*) { return qint64(255); });

    // Opens on the first kitchen slot with its articles and a proposed PLU.
    QCOMPARE(page.workingCategory(), QString("1"));
    QCOMPARE(page.categoryTree()->topLevelItem(0)->text(0), QString("Vorspeisen"));
    QCOMPARE(page.categoryTree()->topLevelItem(3)->text(0), QString(42, '.'));
    QCOMPARE(column(page.articleList(), 1), (QStringList{"0101", "0102"}));
    QCOMPARE(page.pluField()->text(), QString("0103"));
    QCOMPARE(page.taxList()->currentText(), QString("7,7"));

    // A new article of 1000 and more, saved, loaded and saved again.
    page.nameField()->setText("Festmenü");
    page.priceField()->setText("1234.5");
    page.takeawayTaxList()->setCurrentIndex(1);
    page.cmdSave_Click();
    QCOMPARE(column(page.articleList(), 3), (QStringList{"8,50", "9,50", "1.234,50"}));
    QVERIFY(page.nameField()->text().isEmpty());
    clickRow(page, page.articleList(), 2);
    QCOMPARE(page.priceField()->text(), QString("1.234,50"));
    QCOMPARE(page.takeawayTaxList()->currentText(), QString("2,5"));
    page.cmdSave_Click();
    QCOMPARE(sql::scalar(objConn(), "SELECT Price FROM tbl_artikel WHERE PLU = '0103'").toDouble(), 1234.5);
    QVERIFY(answers.calls().isEmpty());

    // Moved up: the list order is the SortID order.
    page.imgSortOben_Click();
    QCOMPARE(column(page.articleList(), 1), (QStringList{"0101", "0103", "0102"}));
    QCOMPARE(sql::scalar(objConn(), "SELECT SortID FROM tbl_artikel WHERE PLU = '0103'").toInt(), 2);

    // Dragged from the top to the end: the list order is stored, and the
    // dragged article stays the one the move buttons act on.
    page.resize(1000, 700);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    clickRow(page, page.articleList(), 0);
    QCOMPARE(page.nameField()->text(), QString("Tagessuppe"));
    const QPoint end = page.articleList()->visualItemRect(page.articleList()->topLevelItem(2)).center();
    QVERIFY(moveListViewItem(page.articleList(), end));
    page.articlesReordered();
    QCOMPARE(column(page.articleList(), 1), (QStringList{"0103", "0102", "0101"}));
    QCOMPARE(sql::scalar(objConn(), "SELECT SortID FROM tbl_artikel WHERE PLU = '0101'").toInt(), 3);
    QCOMPARE(page.lngArtIndex, 3);
    page.imgSortOben_Click();
    QCOMPARE(column(page.articleList(), 1), (QStringList{"0103", "0101", "0102"}));
    QCOMPARE(sql::scalar(objConn(), "SELECT SortID FROM tbl_artikel WHERE PLU = '0101'").toInt(), 2);
    QCOMPARE(sql::scalar(objConn(), "SELECT SortID FROM tbl_artikel WHERE PLU = '0102'").toInt(), 3);

    // The price column sorts as amounts, ascending, then descending.
    emit page.articleList()->header()->sectionClicked(3);
    QCOMPARE(column(page.articleList(), 3), (QStringList{"8,50", "9,50", "1.234,50"}));
    emit page.articleList()->header()->sectionClicked(3);
    QCOMPARE(column(page.articleList(), 3), (QStringList{"1.234,50", "9,50", "8,50"}));

    // A used PLU for a new article: the box, nothing saved.
    page.newArtikel();
    page.nameField()->setText("Suppe");
    page.pluField()->setText("0101");
    page.cmdSave_Click();
    QCOMPARE(answers.prompts(), QStringList{"Die PLU 0101 ist bereits vergeben."});
    QCOMPARE(page.articleList()->topLevelItemCount(), 3);

    // A search empties the working category; a new article then has none.
    page.searchField()->setText("la");
    page.imgTextsuche_Click();
    QVERIFY(page.workingCategory().isEmpty());
    QCOMPARE(page.searchList()->topLevelItemCount(), 3);
    page.newArtikel();
    page.nameField()->setText("Salatteller");
    page.pluField()->setText("0199");
    page.cmdSave_Click();
    QCOMPARE(answers.prompts().last(), QString("Wählen Sie eine Warengruppe!"));
    QCOMPARE(sql::scalar(objConn(), "SELECT COUNT(*) FROM tbl_artikel WHERE PLU = '0199'").toInt(), 0);
    // Clicking a result makes its category the working one.
    clickRow(page, page.searchList(), 0);
    QCOMPARE(page.nameField()->text(), QString("Lagerbier 5dl"));
    QCOMPARE(page.workingCategory(), QString("22"));
    // The slot buttons still refuse: the name field shows another slot.
    const int beerBefore =
        sql::scalar(objConn(), "SELECT COUNT(*) FROM tbl_artikel WHERE CatID = 22").toInt();
    page.categoryNameField()->setText("Vorspeisen neu");
    page.imgSaveGW_Click();
    page.imgDeleteGW_Click();
    QCOMPARE(answers.prompts().mid(answers.prompts().size() - 2),
             (QStringList{"Wählen Sie eine Warengruppe!", "Wählen Sie eine Warengruppe!"}));
    QCOMPARE(sql::scalar(objConn(), "SELECT Catname FROM tbl_kategorien WHERE ID = 22").toString(),
             QString("Bier und Wein"));
    QCOMPARE(sql::scalar(objConn(), "SELECT COUNT(*) FROM tbl_artikel WHERE CatID = 22").toInt(), beerBefore);

    // The counter mode opens its first slot.
    page.modeButton(2)->click();
    QVERIFY(!page.modeButton(1)->isChecked());
    QCOMPARE(page.workingCategory(), QString("21"));
    QCOMPARE(column(page.articleList(), 1), (QStringList{"2101", "2102", "2103"}));

    // A slot named and coloured from the page.
    page.categoryTree()->setCurrentItem(page.categoryTree()->topLevelItem(5));
    page.TvwBestell_NodeClick(page.categoryTree()->topLevelItem(5));
    QCOMPARE(page.workingCategory(), QString("26"));
    QCOMPARE(page.pluField()->text(), QString("2601"));
    page.categoryNameField()->setText("Cocktails");
    page.imgFarbe_Click();
    page.imgSaveGW_Click();
    QCOMPARE(sql::scalar(objConn(), "SELECT Catname FROM tbl_kategorien WHERE ID = 26").toString(),
             QString("Cocktails"));
    QCOMPARE(sql::scalar(objConn(), "SELECT Catcolor FROM tbl_kategorien WHERE ID = 26").toString(),
             QString("255"));
    QCOMPARE(page.categoryTree()->topLevelItem(5)->text(0), QString("Cocktails"));
}

QTEST_MAIN(TestArticlePage)
#include "tst_articlepage.moc"
