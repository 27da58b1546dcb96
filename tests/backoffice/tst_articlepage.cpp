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
#include <QSqlQuery>
#include <QTreeWidget>
#include <QtTest>

// The page "Artikelverwaltung" wired to its rules, on the shipped database.
class TestArticlePage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { strLanguage = QStringLiteral("german"); }
    void editorThroughThePage_data();
    void editorThroughThePage();
    void copyMoveDeleteThroughThePage();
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
// Selects exactly these rows (the first one by a click).
void selectRows(of_frmMain& page, QTreeWidget* lv, const QList<int>& rows) {
    clickRow(page, lv, rows.first());
    lv->clearSelection();
    for (int r : rows)
        lv->topLevelItem(r)->setSelected(true);
}
QString articleRow(const QString& plu) {
    QSqlQuery q(objConn());
    q.prepare("SELECT ProdName, CatID, SortID FROM tbl_artikel WHERE PLU = ? ORDER BY ID");
    q.addBindValue(plu);
    QStringList rows;
    q.exec();
    while (q.next())
        rows << QStringLiteral("%1 %2/%3").arg(q.value(0).toString()).arg(q.value(1).toInt()).arg(
                    q.value(2).toInt());
    return rows.join(", ");
}
QTreeWidgetItem* nodeOf(of_frmMain& page, int id) {
    for (int i = 0; i < page.categoryTree()->topLevelItemCount(); ++i)
        if (page.categoryTree()->topLevelItem(i)->data(0, Qt::UserRole).toString() == QString("LI%1").arg(id))
            return page.categoryTree()->topLevelItem(i);
    return nullptr;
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

// Copy within the category, copy and move into the category of the target
// list, dropping rows on a tree node, deleting selected rows of both lists
// and " alle Artikel": the rows written and the journal lines.
void TestArticlePage::copyMoveDeleteThroughThePage() {
    KASSE_TEST_DATABASE(db, TestBackend::SQLite);
    MsgBoxAnswerer answers;
    of_frmMain page;
    QStringList journal = journalActions();
    auto newJournal = [&] {
        const QStringList all = journalActions();
        const QStringList added = all.mid(journal.size());
        journal = all;
        return added;
    };

    // The copy controls show once an article of the list is clicked.
    QVERIFY(page.copySaveButton()->isHidden() && page.targetList()->isHidden());
    QVERIFY(!page.deleteArticlesButton()->isEnabled());
    clickRow(page, page.articleList(), 0);
    QVERIFY(!page.copySaveButton()->isHidden() && !page.targetList()->isHidden());
    QCOMPARE(page.targetList()->currentText(), QString("-- Warengruppe wählen --"));
    QCOMPARE(page.targetList()->count(), 7);

    // "Kopie  speichern": "nein" changes nothing, "ja" appends the copy.
    answers.addAnswer(2);
    page.copySaveButton()->click();
    QCOMPARE(page.articleList()->topLevelItemCount(), 2);
    answers.addAnswer(1);
    page.copySaveButton()->click();
    QCOMPARE(answers.calls().last().prompt, QString("Wollen Sie eine Kopie dieses Artikels speichern?"));
    QCOMPARE(answers.calls().last().buttons, (QStringList{"ja", "nein"}));
    QCOMPARE(column(page.articleList(), 1), (QStringList{"0101", "0102", "0103"}));
    QCOMPARE(articleRow("0103"), QString("Tagessuppe 1/3"));
    QCOMPARE(newJournal(), QStringList{"Artikel kopieren: Tagessuppe | EAN: 0101 | Preis: 8,50"});

    // No target chosen: the list is marked, no box, nothing written.
    const int boxes = int(answers.calls().size());
    page.copyToTargetButton()->click();
    QCOMPARE(page.targetList()->palette().color(QPalette::Button), QColor(255, 128, 128));
    QCOMPARE(int(answers.calls().size()), boxes);
    page.targetList()->setCurrentIndex(page.targetList()->findData(21));
    emit page.targetList()->activated(page.targetList()->currentIndex());
    QCOMPARE(page.targetList()->palette().color(QPalette::Button), QColor(Qt::white));

    // Two rows copied into "Alkoholfreie Getränke": its next PLUs, at its end.
    selectRows(page, page.articleList(), {0, 1});
    answers.addAnswer(1);
    page.copyToTargetButton()->click();
    QCOMPARE(answers.calls().at(answers.calls().size() - 2).prompt,
             QString("Wollen Sie 2 Artikel in die Warengruppe 'Alkoholfreie Getränke' kopieren?"));
    QCOMPARE(answers.prompts().last(),
             QString("2 Artikel wurden in die Warengruppe \"Alkoholfreie Getränke\" kopiert."));
    QCOMPARE(articleRow("2104"), QString("Tagessuppe 21/4"));
    QCOMPARE(articleRow("2105"), QString("Gemischter Salat 21/5"));
    QCOMPARE(newJournal(), (QStringList{"Artikel kopieren: Tagessuppe | PLU: 0101 | Preis: 8,50",
                                        "Artikel kopieren: Gemischter Salat | PLU: 0102 | Preis: 9,50"}));

    // Cancel moves nothing; OK moves the copy keeping its PLU, and the source
    // list is numbered without a gap.
    selectRows(page, page.articleList(), {0});
    answers.addAnswer(2);
    page.moveToTargetButton()->click();
    QCOMPARE(column(page.articleList(), 1), (QStringList{"0101", "0102", "0103"}));
    selectRows(page, page.articleList(), {0});
    answers.addAnswer(1);
    page.moveToTargetButton()->click();
    QCOMPARE(answers.prompts().last(),
             QString("1 Artikel wurden in die Warengruppe \"Alkoholfreie Getränke\" verschoben."));
    QCOMPARE(articleRow("0101"), QString("Tagessuppe 21/6"));
    QCOMPARE(column(page.articleList(), 1), (QStringList{"0102", "0103"}));
    QCOMPARE(articleRow("0102"), QString("Gemischter Salat 1/1"));
    QCOMPARE(articleRow("0103"), QString("Tagessuppe 1/2"));
    QCOMPARE(newJournal(), QStringList{"Artikel verschieben: Tagessuppe | PLU: 0101 | Preis: 8,50"});

    // Two rows dropped on "Desserts": the node under the pointer is marked
    // while dragging; "kopieren" copies both and reports 2.
    markDropNode(page.categoryTree(), nodeOf(page, 3), nodeOf(page, 1));
    QCOMPARE(nodeOf(page, 3)->background(0).color(), QColor(255, 128, 0));
    QCOMPARE(nodeOf(page, 2)->background(0).color(), QColor(Qt::white));
    selectRows(page, page.articleList(), {0, 1});
    answers.addAnswer(1);
    page.TvwBestell_Drop(nodeOf(page, 3));
    const MsgBoxCall drop = answers.calls().at(answers.calls().size() - 2);
    QCOMPARE(drop.prompt, QString("2 Artikel aus \"Vorspeisen\"\n nach \"Desserts\""));
    QCOMPARE(drop.buttons, (QStringList{"kopieren", "verschieben", "abbrechen"}));
    QCOMPARE(answers.prompts().last(), QString("2 Artikel wurden nach \"Desserts\" kopiert."));
    QCOMPARE(articleRow("0303"), QString("Gemischter Salat 3/3"));
    QCOMPARE(articleRow("0304"), QString("Tagessuppe 3/4"));
    QCOMPARE(nodeOf(page, 3)->background(0).color(), QColor(Qt::white));
    QCOMPARE(newJournal().size(), 2);
    // "abbrechen" changes nothing; "verschieben" moves with its own wording.
    answers.addAnswer(3);
    page.TvwBestell_Drop(nodeOf(page, 2));
    QCOMPARE(column(page.articleList(), 1), (QStringList{"0102", "0103"}));
    selectRows(page, page.articleList(), {1});
    answers.addAnswer(2);
    const int beforeMove = int(answers.calls().size());
    page.TvwBestell_Drop(nodeOf(page, 2));
    QCOMPARE(int(answers.calls().size()), beforeMove + 1); // no report box after a move
    QCOMPARE(articleRow("0103"), QString("Tagessuppe 2/4"));
    QCOMPARE(newJournal(), QStringList{"Artikel verschieben : Tagessuppe | PLU: 0103 | Preis: 8,50"});

    // Deleting the selected rows of the article list of "Desserts".
    page.TvwBestell_NodeClick(nodeOf(page, 3));
    QCOMPARE(column(page.articleList(), 1), (QStringList{"0301", "0302", "0303", "0304"}));
    selectRows(page, page.articleList(), {0, 2, 3});
    answers.addAnswer(2);
    page.deleteArticlesButton()->click();
    QCOMPARE(answers.prompts().last(), QString("Achtung!\n\nWollen Sie 3 Artikel wirklich löschen?"));
    QCOMPARE(page.articleList()->topLevelItemCount(), 4);
    QVERIFY(page.strOID.isEmpty());
    selectRows(page, page.articleList(), {0, 2, 3});
    answers.addAnswer(1);
    page.deleteArticlesButton()->click();
    QCOMPARE(column(page.articleList(), 1), QStringList{"0302"});
    QCOMPARE(newJournal(), (QStringList{"Löschen Artikel: Meringue mit Rahm | EAN: 0301 | Preis: 9,00",
                                        "Löschen Artikel: Gemischter Salat | EAN: 0303 | Preis: 9,50",
                                        "Löschen Artikel: Tagessuppe | EAN: 0304 | Preis: 8,50"}));

    // Deleting from the search list, with its own wording.
    page.searchField()->setText("Tagessuppe");
    page.imgTextsuche_Click();
    QCOMPARE(page.searchList()->topLevelItemCount(), 3);
    QList<int> rows;
    for (int i = 0; i < 3; ++i)
        if (page.searchList()->topLevelItem(i)->text(2) != "0101") rows << i;
    selectRows(page, page.searchList(), rows);
    answers.addAnswer(1);
    page.deleteArticlesButton()->click();
    QCOMPARE(column(page.searchList(), 2), QStringList{"0101"});
    QStringList deleted = newJournal();
    deleted.sort();
    QCOMPARE(deleted, (QStringList{"Löschen Artikel: Tagessuppe PLU: 0103 Preis: 8,50",
                                   "Löschen Artikel: Tagessuppe PLU: 2104 Preis: 8,50"}));
    // " alle Artikel" refuses while search results show.
    page.deleteAllButton()->click();
    QCOMPARE(answers.prompts().last(), QString("Wählen Sie eine Warengruppe!"));

    // " alle Artikel": Cancel deletes nothing, OK empties the category.
    page.TvwBestell_NodeClick(nodeOf(page, 2));
    answers.addAnswer(2);
    page.deleteAllButton()->click();
    QCOMPARE(answers.prompts().last(),
             QString("Achtung!\n\nWollen Sie wirklich alle Artikel dieser Warengruppe löschen?"));
    QCOMPARE(page.articleList()->topLevelItemCount(), 3);
    answers.addAnswer(1);
    page.deleteAllButton()->click();
    QCOMPARE(page.articleList()->topLevelItemCount(), 0);
    QCOMPARE(sql::scalar(objConn(), "SELECT COUNT(*) FROM tbl_artikel WHERE CatID = 2").toInt(), 0);
    QCOMPARE(newJournal().size(), 3);
}

QTEST_MAIN(TestArticlePage)
#include "tst_articlepage.moc"
