/*
 * Checks the saving, ordering and deleting of ingredients and side dishes, first through the rule
 * functions and then through the two pages that use them. The tests clear or fill tbl_zutaten and
 * tbl_beilage through objConn(), act, and compare the stored rows, the visible lists and the
 * journal lines. Rows are turned into short texts such as "Ei|1,50|1.234,50|0,00|0,00|1" or
 * "Reis:1,Pommes:2", which makes a lagging public id or a wrong stamp show up as a plain text
 * difference. On the pages a row has to be clicked before it can be changed, moved or deleted, and
 * 0 as the held id stands for a new entry.
 */
#include "backoffice/ingredients.h"
#include "backoffice/of_frmBeilage.h"
#include "backoffice/of_frmZutaten.h"
#include "core/convert.h"
#include "core/database.h"
#include "core/msgbox.h"
#include "core/scrambler.h"
#include "core/sqldialect.h"
#include "dbfixture.h"
#include "fakeofficehost.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using namespace ingredients;

// The ingredient and side-dish pages of the back office and their rules, on
// the shipped database (SQLite and PostgreSQL).
class TestIngredients : public QObject {
    Q_OBJECT
private slots:
    void ingredientSave_data();
    void ingredientSave();
    void sideDishOrder_data();
    void sideDishOrder();
    void ingredientPage_data();
    void ingredientPage();
    void ingredientPageSorting();
    void sideDishPage();
    void failedWritesSayAndRefill_data();
    void failedWritesSayAndRefill();
};

namespace {

// A stored ingredient as "name|p1|p2|p3|p4|mode", prices as the amount
// format shows them; "zOrID!=ID" is appended when the public id lags.
QString storedIngredient(qint64 id) {
    QSqlQuery q(objConn());
    q.prepare("SELECT Zutaten, Preis1, Preis2, Preis3, Preis4, ArtikelMode, zOrID, ID, Checkprotocol "
              "FROM tbl_zutaten WHERE ID = ?");
    q.addBindValue(id);
    // "missing" is also an expected value: the data row for a refused new ingredient uses it to
    // say that nothing was stored.
    if (!q.exec() || !q.next()) return "missing";
    QStringList f = {q.value(0).toString()};
    // A NULL price is shown as "null", so it cannot pass for a stored 0, which formats as 0,00.
    for (int i = 1; i <= 4; ++i)
        f << (q.value(i).isNull() ? QString("null") : formatAmount(q.value(i).toDouble()));
    f << q.value(5).toString();
    // The two marks are added only when something is wrong, so the expected texts can leave them
    // out and still check the public id and the stamp in every comparison. The stamp is worked out
    // again from the stored name, so a rename that kept the old stamp would be found.
    if (q.value(6).toLongLong() != q.value(7).toLongLong()) f << "zOrID!=ID";
    if (q.value(8).toString() != ingredientStamp(q.value(0).toString())) f << "bad stamp";
    return f.join('|');
}

// The prices must hold exactly four values, as the list is joined with name, mode and stamp to
// fill the seven placeholders.
qint64 insertIngredient(const QString& name, QVariantList prices, int mode) {
    QVariant id;
    sql::insertRow(objConn(),
                   "INSERT INTO tbl_zutaten (Zutaten, Preis1, Preis2, Preis3, Preis4, ArtikelMode, zOrID, "
                   "Checkprotocol) VALUES (?, ?, ?, ?, ?, ?, 0, ?)",
                   QVariantList{name} + prices + QVariantList{mode, ingredientStamp(name)}, &id);
    // zOrID goes in as 0 because the ID is known only after the insert; this second statement
    // brings the two in line.
    sql::exec(objConn(), sql::publicIdUpdate("tbl_zutaten", "zOrID", "ID"));
    return id.toLongLong();
}

// The side dishes as "name:SortID" in SortID order; "bOrID!=ID" marks a row
// whose public id lags.
QString storedSideDishes() {
    QSqlQuery q(objConn());
    // ID as second sort key gives rows with the same SortID a fixed order.
    q.exec("SELECT Beilage, SortID, bOrID, ID FROM tbl_beilage ORDER BY SortID, ID");
    QStringList rows;
    while (q.next())
        rows << q.value(0).toString() + ':' + q.value(1).toString() +
                    (q.value(2).toLongLong() == q.value(3).toLongLong() ? QString() : QString("(bOrID!=ID)"));
    return rows.join(',');
}

// The steps and tests address side dishes by name, so names have to be unique within a test.
qint64 sideDishId(const QString& name) {
    return sql::scalar(objConn(), "SELECT ID FROM tbl_beilage WHERE Beilage = ?", {name}).toLongLong();
}

int sideDishSort(const QString& name) {
    return sql::scalar(objConn(), "SELECT SortID FROM tbl_beilage WHERE Beilage = ?", {name}).toInt();
}

// Reads the cells in the order displayed, so it also shows the effect of a sort.
QStringList column(QTreeWidget* lv, int col) {
    QStringList cells;
    for (int i = 0; i < lv->topLevelItemCount(); ++i)
        cells << lv->topLevelItem(i)->text(col);
    return cells;
}

// Returns the first match, or null if no row has the text; the delete checks rely on the null.
// Tests look the row up again after a save instead of keeping the pointer.
QTreeWidgetItem* rowNamed(QTreeWidget* lv, int col, const QString& text) {
    for (int i = 0; i < lv->topLevelItemCount(); ++i)
        if (lv->topLevelItem(i)->text(col) == text) return lv->topLevelItem(i);
    return nullptr;
}

} // namespace

void TestIngredients::ingredientSave_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<bool>("existing"); // an ingredient "Alt" 1,00 2,00 3,00 4,00 of mode 1 is there
    QTest::addColumn<int>("mode");      // the page's mode at the save
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("prices");
    // 0 means the name is accepted. Otherwise it is the colour number with which the name field is
    // marked.
    QTest::addColumn<qint64>("mark");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("journal");
    for (TestBackend b : testBackends()) {
        // "2.5" is read as 2,50, while the empty field and "abc" become 0,00 in a new ingredient.
        // The journal keeps the text as typed, "2.5" and "abc", not the amounts read from it.
        QTest::newRow(rowName(b, "new: counted prices only, point as comma, mode of the button"))
            << b << false << 2 << "Käse" << QStringList{"1,50", "2.5", "", "abc"} << qint64(0)
            << "Käse|1,50|2,50|0,00|0,00|2" << "Zutat speichern: Käse| Preis 1 1,50| Preis 2 2.5| Preis 3 | Preis 4 abc";
        // A point alone is a decimal point, 1.5 = 1,50, but together with a comma it groups
        // thousands, so 1.234,50 stays 1234.5 and does not shrink.
        QTest::newRow(rowName(b, "new: 1.5 and a shown thousand read back"))
            << b << false << 1 << "Trüffel" << QStringList{"1.5", "1.234,50", "12.345,00", "0"} << qint64(0)
            << "Trüffel|1,50|1.234,50|12.345,00|0,00|1"
            << "Zutat speichern: Trüffel| Preis 1 1.5| Preis 2 1.234,50| Preis 3 12.345,00| Preis 4 0";
        // Unlike a new row, an update leaves a price alone if its field cannot be read: "" keeps
        // 2,00 and "x" keeps 3,00. Mode 2 is passed, but the row stays in mode 1.
        QTest::newRow(rowName(b, "update: empty and bad fields keep the stored prices, mode stays"))
            << b << true << 2 << "Neu" << QStringList{"1.5", "", "x", "9"} << qint64(0)
            << "Neu|1,50|2,00|3,00|9,00|1" << "Zutat ändern: Neu| Preis 1 1.5| Preis 2 | Preis 3 x| Preis 4 9";
        QTest::newRow(rowName(b, "empty name refused"))
            << b << true << 1 << "" << QStringList{"5", "", "", ""} << qint64(12632319)
            << "Alt|1,00|2,00|3,00|4,00|1" << "";
        // A name of blanks gets a different mark from an empty one, and neither writes a row or a
        // journal line.
        QTest::newRow(rowName(b, "blanks only refused"))
            << b << false << 1 << "   " << QStringList{"5", "", "", ""} << qint64(8421631) << "missing" << "";
    }
}

void TestIngredients::ingredientSave() {
    QFETCH(TestBackend, backend);
    QFETCH(bool, existing);
    QFETCH(int, mode);
    QFETCH(QString, name);
    QFETCH(QStringList, prices);
    QFETCH(qint64, mark);
    QFETCH(QString, stored);
    QFETCH(QString, journal);
    KASSE_TEST_DATABASE(db, backend);
    // An id of 0 asks saveIngredient for a new row, any other id for a change of that row.
    const qint64 old = existing ? insertIngredient("Alt", {1.0, 2.0, 3.0, 4.0}, 1) : 0;
    // Only lines after this count belong to the save, whatever the journal held before.
    const int journalBefore = int(journalActions().size());

    const IngredientSaveResult r =
        saveIngredient(objConn(), old, mode, name, {prices[0], prices[1], prices[2], prices[3]});
    QCOMPARE(r.nameMark, mark);
    QCOMPARE(r.saved, mark == 0);
    QVERIFY2(r.databaseError.isEmpty(), qPrintable(r.databaseError));
    // After a refusal r.id is not used: the old row is read to see that it is unchanged, or ID 1,
    // which must not exist, when there was none.
    QCOMPARE(storedIngredient(mark == 0 ? r.id : (old ? old : 1)), stored);
    const QStringList lines = journalActions().mid(journalBefore);
    // Compares the whole list, so a second journal line for one save fails as well.
    QCOMPARE(lines, journal.isEmpty() ? QStringList() : QStringList{journal});
}

void TestIngredients::sideDishOrder_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<QString>("start"); // "name:SortID" rows inserted as they stand
    // A step is a verb, a blank and a name; rename takes the new name as a third word.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("result");
    for (TestBackend b : testBackends()) {
        QTest::newRow(rowName(b, "inserts append: first 1, then 2"))
            << b << "" << QStringList{"add Reis", "add Pommes", "add Rösti"} << "Reis:1,Pommes:2,Rösti:3";
        QTest::newRow(rowName(b, "delete in the middle closes the gap"))
            << b << "" << QStringList{"add A", "add B", "add C", "add D", "delete B"} << "A:1,C:2,D:3";
        QTest::newRow(rowName(b, "a rename keeps the place"))
            << b << "" << QStringList{"add A", "add B", "rename A Apfel"} << "Apfel:1,B:2";
        // From A, B, C the first "up C" gives A, C, B, the second C, A, B, and "down A" then C, B,
        // A.
        QTest::newRow(rowName(b, "up and down swap neighbours"))
            << b << "" << QStringList{"add A", "add B", "add C", "up C", "up C", "down A"} << "C:1,B:2,A:3";
        // B moves from 3 to the free place 2. A must stay at 1, as there is no row at 2 to swap
        // with.
        QTest::newRow(rowName(b, "up into a gap changes no other row"))
            << b << "A:1,B:3" << QStringList{"up B"} << "A:1,B:2";
        // The rows behind the deleted place 2 are counted on from there: C goes from 5 to 2 and D
        // from 7 to 3.
        QTest::newRow(rowName(b, "delete with a gap behind renumbers from the deleted place"))
            << b << "A:1,B:2,C:5,D:7" << QStringList{"delete B"} << "A:1,C:2,D:3";
        QTest::newRow(rowName(b, "after a delete a new one goes to the end"))
            << b << "" << QStringList{"add A", "add B", "delete A", "add C"} << "B:1,C:2";
        // The first step adds a name of one blank, the second an empty name. Here blanks are
        // accepted, unlike for ingredients.
        QTest::newRow(rowName(b, "blanks are a name, an empty one is refused"))
            << b << "" << QStringList{"add  ", "add "} << " :1";
    }
}

void TestIngredients::sideDishOrder() {
    QFETCH(TestBackend, backend);
    QFETCH(QString, start);
    QFETCH(QStringList, steps);
    QFETCH(QString, result);
    KASSE_TEST_DATABASE(db, backend);
    // The shipped side dishes would shift the places, so the table starts empty.
    QVERIFY(sql::exec(objConn(), "DELETE FROM tbl_beilage"));
    // Skipping empty parts matters for an empty start text, which would otherwise give one part
    // without a SortID.
    for (const QString& row : start.split(',', Qt::SkipEmptyParts)) {
        const QStringList f = row.split(':');
        QVERIFY(sql::exec(objConn(), "INSERT INTO tbl_beilage (Beilage, SortID, bOrID) VALUES (?, ?, 0)",
                          {f[0], f[1].toInt()}));
        QVERIFY(sql::exec(objConn(), sql::publicIdUpdate("tbl_beilage", "bOrID", "ID")));
    }
    for (const QString& step : steps) {
        const QString verb = step.section(' ', 0, 0);
        const QString name = step.section(' ', 1, 1);
        QString error;
        if (verb == "add") {
            // The name is cut off by position, because splitting at blanks would turn the name " "
            // into an empty one.
            const SideDishSaveResult r = saveSideDish(objConn(), 0, step.mid(4));
            QCOMPARE(r.saved, !step.mid(4).isEmpty());
        } else if (verb == "rename") {
            QVERIFY(saveSideDish(objConn(), sideDishId(name), step.section(' ', 2, 2)).saved);
        } else if (verb == "delete") {
            QVERIFY2(deleteSideDish(objConn(), sideDishId(name), name, &error), qPrintable(error));
        } else {
            // The current SortID is read anew for each move, since earlier steps may have changed
            // it. -1 moves towards the top, 1 towards the end.
            QVERIFY2(moveSideDish(objConn(), sideDishId(name), sideDishSort(name), verb == "up" ? -1 : 1, &error),
                     qPrintable(error));
        }
    }
    QCOMPARE(storedSideDishes(), result);
}

void TestIngredients::ingredientPage_data() {
    QTest::addColumn<TestBackend>("backend");
    for (TestBackend b : testBackends())
        QTest::newRow(rowName(b, "page")) << b;
}

void TestIngredients::ingredientPage() {
    QFETCH(TestBackend, backend);
    KASSE_TEST_DATABASE(db, backend);
    QVERIFY(sql::exec(objConn(), "DELETE FROM tbl_zutaten"));
    FakeHost host;
    of_frmZutaten page(&host);
    // Creating the page is enough to report its area and the title of the first mode to the host.
    QCOMPARE(host.area, QString("Zutaten"));
    QCOMPARE(host.title, QString("Speisen"));
    // An empty mode: the placeholder row, which readies a new ingredient.
    QCOMPARE(page.list()->topLevelItemCount(), 1);
    QCOMPARE(page.list()->topLevelItem(0)->text(0), QString("Keine "));
    // With only the placeholder in the list nothing can be saved until it is clicked; the held id
    // then stays 0, so the save makes a new row.
    QVERIFY(!page.saveButton()->isEnabled());
    page.lvZutaten_ItemClick(page.list()->topLevelItem(0));
    QVERIFY(page.saveButton()->isEnabled());
    QCOMPARE(page.heldId(), qint64(0));

    // value(i) gives an empty text for prices left out, so all four fields are overwritten and
    // none keeps an amount from the entry before.
    auto enter = [&](const QString& name, const QStringList& prices) {
        page.nameField()->setText(name);
        for (int i = 0; i < 4; ++i)
            page.priceField(i)->setText(prices.value(i));
        page.cmdZutatenSave_Click();
    };
    enter("Speck", {"2"});
    {
        // Both letters are outside Windows-1252 and have to be named in the one box. Nothing may
        // be stored, which is why "Ei" below gets running number 2 and not 3.
        MsgBoxAnswerer refused;
        enter("Şiş", {"3"});
        QCOMPARE(refused.prompts().size(), 1);
        QVERIFY2(refused.prompts().first().contains("„Ş“ (U+015E), „ş“ (U+015F)"),
                 qPrintable(refused.prompts().first()));
    }
    enter("Ei", {"1.5", "1.234,50"});
    // Column 1 holds the running number and column 4 the second price: "Speck" was entered without
    // one and shows 0,00.
    QCOMPARE(column(page.list(), 1), (QStringList{"1", "2"}));
    QCOMPARE(column(page.list(), 4), (QStringList{"0,00", "1.234,50"}));
    // After a save the form is empty and holds no row, so the next name typed is a new ingredient
    // and there is nothing to delete.
    QCOMPARE(page.nameField()->text(), QString());
    QVERIFY(!page.deleteButton()->isEnabled());

    // "Theke": its own list, running numbers from 1 again, new rows of mode 2.
    page.modeButton(2)->click();
    QVERIFY(!page.modeButton(1)->isChecked());
    QCOMPARE(host.title, QString("Theke"));
    QCOMPARE(page.list()->topLevelItem(0)->text(0), QString("Keine "));
    enter("Zitrone", {"0,5"});
    QCOMPARE(column(page.list(), 1), (QStringList{"1"}));
    // Column 0 carries the ID of the row, which leads from the list to the stored record. "0,5" is
    // stored as 0,50, and the row has mode 2 from the pressed button.
    QCOMPARE(storedIngredient(page.list()->topLevelItem(0)->text(0).toLongLong()), QString("Zitrone|0,50|0,00|0,00|0,00|2"));
    // Pressing the pressed button again releases it and changes nothing else.
    page.modeButton(2)->click();
    QCOMPARE(page.mode(), 2);

    // A shown thousand survives a save of the row as shown.
    page.modeButton(1)->click();
    page.lvZutaten_ItemClick(rowNamed(page.list(), 2, "Ei"));
    QVERIFY(page.deleteButton()->isEnabled());
    QCOMPARE(page.priceField(1)->text(), QString("1.234,50"));
    // An emptied price field keeps the stored amount, here 0,00, so the save changes nothing in
    // the row.
    page.priceField(3)->clear();
    page.cmdZutatenSave_Click();
    QCOMPARE(storedIngredient(rowNamed(page.list(), 2, "Ei")->text(0).toLongLong()),
             QString("Ei|1,50|1.234,50|0,00|0,00|1"));

    // Empty name: marked, nothing stored; a click into the field clears the mark.
    page.lvZutaten_ItemClick(rowNamed(page.list(), 2, "Speck"));
    page.nameField()->setText("");
    page.cmdZutatenSave_Click();
    QCOMPARE(page.nameField()->palette().color(QPalette::Base), colorFromRgbNumber(12632319));
    // A real mouse event on the field, because it is the click that resets the colour.
    QTest::mouseClick(page.nameField(), Qt::LeftButton);
    QCOMPARE(page.nameField()->palette().color(QPalette::Base), QColor(Qt::white));

    // Delete: Cancel keeps it, OK deletes it and writes the audit line.
    page.lvZutaten_ItemClick(rowNamed(page.list(), 2, "Speck"));
    {
        // The number is the answer given to the box: 2 cancels, 1 confirms. Each answerer lives
        // only in its own block, so its answers and recorded calls do not mix with the next one.
        MsgBoxAnswerer no({2});
        page.cmdZutatenDelete_Click();
    }
    QVERIFY(rowNamed(page.list(), 2, "Speck"));
    {
        MsgBoxAnswerer yes({1});
        // No new click on the row is needed: after the cancel the page still holds "Speck".
        page.cmdZutatenDelete_Click();
        QCOMPARE(yes.calls().size(), 1);
        QCOMPARE(yes.calls()[0].prompt, QString("Wollen Sie diese Zutat wirklich löschen?"));
    }
    QVERIFY(!rowNamed(page.list(), 2, "Speck"));
    QCOMPARE(journalActions().last(), QString("Zutat löschen: Speck"));
    // The running number is a position and not an id, so "Ei" moves up from 2 to 1.
    QCOMPARE(column(page.list(), 1), (QStringList{"1"}));
}

void TestIngredients::ingredientPageSorting() {
    KASSE_TEST_DATABASE(db, TestBackend::SQLite);
    QVERIFY(sql::exec(objConn(), "DELETE FROM tbl_zutaten"));
    // The names differ in case and in the length of their numbers: compared letter by letter,
    // "Apfel 10" would come before "Apfel 9", and by character code "ei" after "Zwiebel".
    insertIngredient("Zwiebel", {1.0, 0.0, 0.0, 1000.0}, 1);
    insertIngredient("ei", {2.0, 0.0, 0.0, 9.5}, 1);
    insertIngredient("Apfel 10", {3.0, 0.0, 0.0, 20.0}, 1);
    insertIngredient("Apfel 9", {4.0, 0.0, 0.0, 100.0}, 1);
    of_frmZutaten page(nullptr);
    // The name as text (digit runs as numbers), the fourth price as an amount.
    page.list()->header()->sectionClicked(2);
    QCOMPARE(column(page.list(), 2), (QStringList{"Apfel 9", "Apfel 10", "ei", "Zwiebel"}));
    page.list()->header()->sectionClicked(6);
    // The first click on the price column gives falling amounts, 1000, 100, 20, 9.5, and the
    // second one the reverse.
    QCOMPARE(column(page.list(), 6), (QStringList{"1.000,00", "100,00", "20,00", "9,50"}));
    page.list()->header()->sectionClicked(6);
    QCOMPARE(column(page.list(), 6), (QStringList{"9,50", "20,00", "100,00", "1.000,00"}));
}

void TestIngredients::sideDishPage() {
    KASSE_TEST_DATABASE(db, TestBackend::SQLite);
    QVERIFY(sql::exec(objConn(), "DELETE FROM tbl_beilage"));
    FakeHost host;
    of_frmBeilage page(&host);
    QCOMPARE(host.area, QString("Beilagen"));
    QCOMPARE(page.list()->topLevelItem(0)->text(0), QString("Keine "));
    // The placeholder, a typed name and "speichern" make the first side dish.
    page.lvBeilage_ItemClick(page.list()->topLevelItem(0));
    // The placeholder is clicked only once; after each save the page is ready for another new side
    // dish, and each goes to the end.
    for (const char* name : {"Reis", "Pommes", "Salat"}) {
        page.nameField()->setText(name);
        page.cmdBeilageSave_Click();
    }
    // The kitchen ticket prints the name: characters outside Windows-1252
    // are refused by name, nothing stored.
    page.nameField()->setText("Pierogi z Łodzi");
    {
        MsgBoxAnswerer answers;
        page.cmdBeilageSave_Click();
        QCOMPARE(answers.prompts().size(), 1);
        QVERIFY2(answers.prompts().first().contains("„Ł“ (U+0141)"), qPrintable(answers.prompts().first()));
    }
    QCOMPARE(column(page.list(), 2), (QStringList{"Reis", "Pommes", "Salat"}));
    QCOMPARE(column(page.list(), 1), (QStringList{"1", "2", "3"}));
    // No side dish is held after a save, so there is nothing to move in either direction.
    QVERIFY(!page.upButton()->isEnabled() && !page.downButton()->isEnabled());

    // The first row can only go down and the last only up, so the buttons depend on the place of
    // the held row.
    page.lvBeilage_ItemClick(page.list()->topLevelItem(0));
    QVERIFY(!page.upButton()->isEnabled());
    QVERIFY(page.downButton()->isEnabled());
    page.lvBeilage_ItemClick(page.list()->topLevelItem(2));
    QVERIFY(page.upButton()->isEnabled());
    QVERIFY(!page.downButton()->isEnabled());
    // Moved to the top it stays held and selected: up off, down on.
    page.upButton()->click();
    // The second click works without selecting again, because the page keeps holding the moved
    // row: "Salat" goes from place 3 to 2 and then to 1.
    page.upButton()->click();
    QCOMPARE(column(page.list(), 2), (QStringList{"Salat", "Reis", "Pommes"}));
    QCOMPARE(page.list()->currentItem(), page.list()->topLevelItem(0));
    QCOMPARE(page.nameField()->text(), QString("Salat"));
    QVERIFY(!page.upButton()->isEnabled());
    QVERIFY(page.downButton()->isEnabled());
    page.downButton()->click();
    QCOMPARE(column(page.list(), 2), (QStringList{"Reis", "Salat", "Pommes"}));

    // Sorting the display by name changes no place.
    page.list()->header()->sectionClicked(2);
    QCOMPARE(column(page.list(), 2), (QStringList{"Pommes", "Reis", "Salat"}));
    // The arrows work on SortID and not on the displayed order, so a sorted view must leave the
    // stored places as they are.
    QCOMPARE(storedSideDishes(), QString("Reis:1,Salat:2,Pommes:3"));

    // Empty name refused and marked; after a delete a typed name is a new one.
    page.populateBeilagen(0);
    // The list was just filled again in stored order, so row 1 is "Salat"; in the view sorted by
    // name it would have been "Reis".
    page.lvBeilage_ItemClick(page.list()->topLevelItem(1));
    page.nameField()->clear();
    page.cmdBeilageSave_Click();
    QCOMPARE(page.nameField()->palette().color(QPalette::Base), colorFromRgbNumber(12632319));
    // Clicking the row again brings the stored name back into the emptied field before the delete.
    page.lvBeilage_ItemClick(page.list()->topLevelItem(1));
    {
        MsgBoxAnswerer yes({1});
        page.cmdBeilageDelete_Click();
    }
    QCOMPARE(journalActions().last(), QString("Beilage löschen: Salat"));
    // If the deleted id were still held, the next save would try to rename a row that is gone
    // instead of adding "Gemüse". "Pommes" has closed the gap at 2, so the new one gets 3.
    QCOMPARE(page.heldId(), qint64(0));
    page.nameField()->setText("Gemüse");
    page.cmdBeilageSave_Click();
    QCOMPARE(storedSideDishes(), QString("Reis:1,Pommes:2,Gemüse:3"));
}

void TestIngredients::failedWritesSayAndRefill_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<QString>("action");
    for (TestBackend b : testBackends()) {
        for (const char* a : {"ingredient save", "ingredient delete", "side dish save", "side dish move",
                              "side dish delete"})
            QTest::newRow(rowName(b, a)) << b << QString(a);
    }
}

void TestIngredients::failedWritesSayAndRefill() {
    QFETCH(TestBackend, backend);
    QFETCH(QString, action);
    KASSE_TEST_DATABASE(db, backend);
    QVERIFY(sql::exec(objConn(), "DELETE FROM tbl_zutaten"));
    QVERIFY(sql::exec(objConn(), "DELETE FROM tbl_beilage"));
    // Test rows, pages and held rows must be ready before the triggers exist, since the triggers
    // would refuse these inserts too.
    insertIngredient("Speck", {2.0, 0.0, 0.0, 0.0}, 1);
    QVERIFY(saveSideDish(objConn(), 0, "Reis").saved);
    QVERIFY(saveSideDish(objConn(), 0, "Pommes").saved);
    of_frmZutaten zutaten(nullptr);
    of_frmBeilage beilage(nullptr);
    zutaten.lvZutaten_ItemClick(zutaten.list()->topLevelItem(0));
    // The second side dish is held, because the move test goes up and needs a neighbour above.
    beilage.lvBeilage_ItemClick(beilage.list()->topLevelItem(1));
    // Every write of the pages is refused by the database from now on.
    const QString guard = action.startsWith("ingredient") ? "tbl_zutaten" : "tbl_beilage";
    if (backend == TestBackend::SQLite) {
        // A SQLite trigger handles one kind of statement, so three are created, with the kind in
        // the name to keep the names apart.
        for (const char* op : {"INSERT", "UPDATE", "DELETE"})
            QVERIFY(sql::exec(objConn(), QString("CREATE TRIGGER refuse_%1 BEFORE %1 ON %2 BEGIN "
                                                 "SELECT RAISE(ABORT, 'refused'); END")
                                             .arg(op, guard)));
    } else {
        // PostgreSQL needs a function for the trigger to call, but one trigger can cover all three
        // statements. Both variants raise the text "refused", which the check below looks for.
        QVERIFY(sql::exec(objConn(), "CREATE FUNCTION refuse() RETURNS trigger AS $$ BEGIN "
                                     "RAISE EXCEPTION 'refused'; END $$ LANGUAGE plpgsql"));
        QVERIFY(sql::exec(objConn(), QString("CREATE TRIGGER refuse BEFORE INSERT OR UPDATE OR DELETE ON %1 "
                                             "FOR EACH ROW EXECUTE FUNCTION refuse()")
                                         .arg(guard)));
    }
    // Two answers are ready because a delete first asks for confirmation and then reports the
    // error, while the saves and the move show only the error. That is why the last prompt is the
    // one examined.
    MsgBoxAnswerer answers({1, 1});
    if (action == "ingredient save") {
        zutaten.nameField()->setText("Bacon");
        zutaten.cmdZutatenSave_Click();
    } else if (action == "ingredient delete") {
        zutaten.cmdZutatenDelete_Click();
    } else if (action == "side dish save") {
        beilage.nameField()->setText("Kartoffeln");
        beilage.cmdBeilageSave_Click();
    } else if (action == "side dish move") {
        beilage.cmdBeilageSortOben_Click();
    } else {
        beilage.cmdBeilageDelete_Click();
    }
    // One error box saying what was not done; the lists show what is stored.
    const QStringList prompts = answers.prompts();
    QVERIFY2(prompts.size() >= 1 && prompts.last().contains("refused"), qPrintable(prompts.join(" / ")));
    QVERIFY(prompts.last().contains("nicht"));
    // The typed "Bacon" or "Kartoffeln" must not remain in a list, as nothing was stored. Both
    // pages are checked in every case, also the one whose table was not blocked.
    QCOMPARE(column(zutaten.list(), 2), (QStringList{"Speck"}));
    QCOMPARE(column(beilage.list(), 2), (QStringList{"Reis", "Pommes"}));
    // A move or a delete with renumbering touches several rows; after the failure all places have
    // to be the old ones.
    QCOMPARE(storedSideDishes(), QString("Reis:1,Pommes:2"));
    QCOMPARE(storedIngredient(zutaten.list()->topLevelItem(0)->text(0).toLongLong()).section('|', 0, 1),
             QString("Speck|2,00"));
}

// The test class is defined in this source file, so its .moc file has to be included here for the
// slots to be found and run.
QTEST_MAIN(TestIngredients)
#include "tst_ingredients.moc"
