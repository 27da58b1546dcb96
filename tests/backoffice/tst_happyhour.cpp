/*
 * Drives the happy-hour editor through its widgets and slots, then checks the rows it leaves in
 * tbl_happyhour, what it shows after reloading, and the price an order gets. Tests that touch the
 * database start with KASSE_TEST_DATABASE for the backend of their data row and afterwards reach
 * it through objConn(), which the helpers below share. A category has to be clicked in the tree
 * before days and discount are entered and saved. The helpers pass rules around as short texts
 * such as "1 22:00 24:00", so that data rows, stored rows and the visible grid can be compared as
 * string lists.
 */
#include "backoffice/backofficeinstall.h"
#include "backoffice/happyhour.h"
#include "backoffice/of_frmHH.h"
#include "core/database.h"
#include "core/msgbox.h"
#include "core/sqldialect.h"
#include "dbfixture.h"
#include "fakeofficehost.h"
#include "pos/orderentry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTreeWidget>
#include <QtTest>

// The happy-hour editor as page and panel on the shipped database (SQLite and
// PostgreSQL), and what the POS books from the rules it writes.
class TestHappyHour : public QObject {
    Q_OBJECT
private slots:
    // The program as main() wires it.
    void initTestCase() { installBackOffice(); }
    void timeLists();
    void roundTrip_data();
    void roundTrip();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void posBooksBySavedRule_data();
    void posBooksBySavedRule();
};

namespace {

// The first used slot of the shipped database (a category of the tree).
int firstCategory() {
    // Gives 0 when there are no categories; roundTrip checks for that before using the id.
    const QList<QPair<int, QString>> cats = happyHourCategories(objConn());
    return cats.isEmpty() ? 0 : cats.first().first;
}

// Finds the top-level node whose user data is "LI" followed by the category id, for example "LI7"
// for 7. Child nodes are not searched.
QTreeWidgetItem* nodeOf(of_frmHH& editor, int catId) {
    for (int i = 0; i < editor.tree()->topLevelItemCount(); ++i)
        if (editor.tree()->topLevelItem(i)->data(0, Qt::UserRole).toString() ==
            QStringLiteral("LI%1").arg(catId))
            return editor.tree()->topLevelItem(i);
    return nullptr;
}

// Rows of a category as "day from to discount".
QStringList storedRows(int catId) {
    QStringList rows;
    QSqlQuery q(objConn());
    // A category has one row per ticked day, so sorting by Wochentag fixes the order and lets the
    // result be compared with a literal list.
    q.prepare(
        "SELECT Wochentag, Zeitvon, Zeitbis, Rabatt FROM tbl_happyhour WHERE CatID = ? ORDER BY Wochentag");
    q.addBindValue(catId);
    q.exec();
    while (q.next())
        rows << QStringLiteral("%1 %2 %3 %4")
                    .arg(q.value(0).toInt())
                    .arg(q.value(1).toString(), q.value(2).toString())
                    .arg(q.value(3).toInt());
    return rows;
}

// The ticked days of the grid as "day from to".
QStringList shownDays(of_frmHH& editor) {
    QStringList days;
    // The grid counts days from 0 and the table from 1, so box 0 is reported as "1" and box 6 as
    // "7".
    for (int i = 0; i < 7; ++i)
        if (editor.dayBox(i)->isChecked())
            days << QStringLiteral("%1 %2 %3")
                        .arg(i + 1)
                        .arg(editor.fromList(i)->currentText(), editor.toList(i)->currentText());
    return days;
}

// Ticks the days "d" (lists untouched) or "d from to".
void enterDays(of_frmHH& editor, const QStringList& days) {
    for (const QString& day : days) {
        const QStringList f = day.split(' ');
        // "3 20:00 08:00" splits into three parts and ticks box 2; "2" alone ticks box 1 and
        // leaves both of its lists as they were.
        const int i = f[0].toInt() - 1;
        // Days are only ticked here. A caller that wants exactly the given days has to untick the
        // others first, as roundTrip does.
        editor.dayBox(i)->setChecked(true);
        if (f.size() == 3) {
            editor.fromList(i)->setCurrentText(f[1]);
            editor.toList(i)->setCurrentText(f[2]);
        }
    }
}

} // namespace

void TestHappyHour::timeLists() {
    const QStringList page = happyHourTimeItems(true);
    // Half-hour steps from 00:00 give 48 entries, and the closing 24:00 makes 49. Without it the
    // panel's list ends at 23:30.
    QCOMPARE(page.size(), 49);
    QCOMPARE(page.first(), QString("00:00"));
    QCOMPARE(page[1], QString("00:30"));
    QCOMPARE(page.last(), QString("24:00"));
    const QStringList panel = happyHourTimeItems(false);
    QCOMPARE(panel.size(), 48);
    QCOMPARE(panel.last(), QString("23:30"));
}

void TestHappyHour::roundTrip_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<bool>("panel");
    QTest::addColumn<QStringList>("before"); // rows stored beforehand
    // The days column is the input for enterDays, with weekday numbers from 1 to 7; the stored
    // column adds the discount as a fourth part.
    QTest::addColumn<QStringList>("days");
    QTest::addColumn<bool>("discountTicked");
    QTest::addColumn<QString>("discountText");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("shown"); // after loading again
    QTest::addColumn<QString>("shownDiscount");
    for (TestBackend b : testBackends()) {
        QTest::newRow(rowName(b, "page: 24:00 kept as 23:59 and shown as 24:00"))
            << b << false << QStringList() << QStringList{"1 22:00 24:00", "7 00:00 24:00"} << true << "15"
            << QStringList{"1 22:00 23:59 15", "7 00:00 23:59 15"}
            << QStringList{"1 22:00 24:00", "7 00:00 24:00"} << "15";
        // With the discount box off the row is stored with 0, and a stored 0 comes back as an
        // empty field and an unticked box, not as "0".
        QTest::newRow(rowName(b, "page: untouched ticked day is 00:00 to 00:00"))
            << b << false << QStringList() << QStringList{"2"} << false << ""
            << QStringList{"2 00:00 00:00 0"} << QStringList{"2 00:00 00:00"} << "";
        // 12,6 is rounded to 13 before storing, so the field shows 13 after loading. A start later
        // than the end, 20:00 to 08:00, is stored as entered, without swapping or splitting.
        QTest::newRow(rowName(b, "page: fraction stored whole, same in each row, start after end"))
            << b << false << QStringList() << QStringList{"3 20:00 08:00", "5 16:30 18:00"} << true << "12,6"
            << QStringList{"3 20:00 08:00 13", "5 16:30 18:00 13"}
            << QStringList{"3 20:00 08:00", "5 16:30 18:00"} << "13";
        // A refusal must come before the old rows are removed: the rule 10:00 to 11:00 with 5 has
        // to survive the attempt to save 12:00 to 14:00.
        QTest::newRow(rowName(b, "page: text no number is refused, the rules stay"))
            << b << false << QStringList{"4 10:00 11:00 5"} << QStringList{"4 12:00 14:00"} << true << "viel"
            << QStringList{"4 10:00 11:00 5"} << QStringList{"4 10:00 11:00"} << "5";
        QTest::newRow(rowName(b, "page: a thousands point is refused, not read as 20"))
            << b << false << QStringList() << QStringList{"4 12:00 14:00"} << true << "20.000" << QStringList()
            << QStringList() << "";
        QTest::newRow(rowName(b, "page: unticked box writes no discount"))
            << b << false << QStringList() << QStringList{"4 12:00 14:00"} << false << "30"
            << QStringList{"4 12:00 14:00 0"} << QStringList{"4 12:00 14:00"} << "";
        // A valid discount alone creates no row, since the discount is stored with the days. Both
        // old rows go and the field is empty after loading.
        QTest::newRow(rowName(b, "page: no day ticked removes the rules"))
            << b << false << QStringList{"1 10:00 11:00 5", "2 10:00 11:00 5"} << QStringList() << true << "5"
            << QStringList() << QStringList() << "";
        // The panel's list has no 24:00, yet a stored 23:59 must appear as 23:59 and be written
        // back unchanged when another day is added.
        QTest::newRow(rowName(b, "panel: 23:59 of the page shown and kept"))
            << b << true << QStringList{"6 18:00 23:59 10"} << QStringList{"1 09:00 09:30"} << true << "10"
            << QStringList{"1 09:00 09:30 10", "6 18:00 23:59 10"}
            << QStringList{"1 09:00 09:30", "6 18:00 23:59"} << "10";
    }
}

void TestHappyHour::roundTrip() {
    QFETCH(TestBackend, backend);
    QFETCH(bool, panel);
    QFETCH(QStringList, before);
    QFETCH(QStringList, days);
    QFETCH(bool, discountTicked);
    QFETCH(QString, discountText);
    QFETCH(QStringList, stored);
    QFETCH(QStringList, shown);
    QFETCH(QString, shownDiscount);
    KASSE_TEST_DATABASE(db, backend);
    const int cat = firstCategory();
    QVERIFY(cat > 0);
    for (const QString& row : before) {
        const QStringList f = row.split(' ');
        // Written by plain SQL and not by the save function, so the rows stand exactly as the data
        // row gives them, including 23:59.
        QVERIFY(sql::exec(objConn(),
                          "INSERT INTO tbl_happyhour (CatID, Wochentag, Zeitvon, Zeitbis, Rabatt) "
                          "VALUES (?, ?, ?, ?, ?)",
                          {cat, f[0].toInt(), f[1], f[2], f[3].toInt()}));
    }

    FakeHost host;
    of_frmHH::Options options;
    options.adminPanel = panel;
    // The panel variant runs without a host, the page variant with the fake one.
    of_frmHH editor(options, panel ? nullptr : &host, nullptr);
    // Saving is possible only once a category is chosen; the click on the node below enables it.
    QVERIFY(!editor.saveButton()->isEnabled());
    QTreeWidgetItem* node = nodeOf(editor, cat);
    QVERIFY(node);
    editor.TvwBestell_NodeClick(node);
    QVERIFY(editor.saveButton()->isEnabled());
    // Deleting is offered only if the category already has stored rules.
    QCOMPARE(editor.deleteButton()->isEnabled(), !before.isEmpty());
    // Saving replaces the rules: the days shown are unticked first.
    for (int i = 0; i < 7; ++i)
        editor.dayBox(i)->setChecked(false);
    enterDays(editor, days);
    // The loop above unticked the loaded days. Ticking "6" again without times leaves its lists at
    // the loaded 18:00 and 23:59, which is what the panel row wants to see saved.
    if (panel)
        for (const QString& row : before)
            enterDays(editor, {row.section(' ', 0, 0)}); // keep the loaded rows ticked
    editor.discountBox()->setChecked(discountTicked);
    editor.discountField()->setText(discountText);
    {
        // A refused discount is said, and nothing is saved.
        MsgBoxAnswerer answers;
        editor.cmdHHSave_Click();
        const bool refused = discountTicked && !happyHourDiscount(true, discountText);
        // One box is expected for "viel" and for "20.000", none for a number or when the discount
        // box is off. The box has to quote the rejected text.
        QCOMPARE(answers.calls().size(), refused && !discountText.isEmpty() ? 1 : 0);
        if (!answers.calls().isEmpty())
            QVERIFY2(answers.calls()[0].prompt.contains(QString("„%1“").arg(discountText)),
                     qPrintable(answers.calls()[0].prompt));
    }
    QCOMPARE(storedRows(cat), stored);

    // Loads the category anew, so the checks below see what came from the database and not what
    // was typed before the save.
    editor.setHappyHourView(cat);
    QCOMPARE(shownDays(editor), shown);
    QCOMPARE(editor.discountField()->text(), shownDiscount);
    QCOMPARE(editor.discountBox()->isChecked(), !shownDiscount.isEmpty());
    QCOMPARE(editor.deleteButton()->isEnabled(), !stored.isEmpty());
    // The time lists of a day can be used only while its box is ticked, and this must also hold
    // after loading.
    for (int i = 0; i < 7; ++i)
        QCOMPARE(editor.fromList(i)->isEnabled(), editor.dayBox(i)->isChecked());
}

void TestHappyHour::deleteAsksFirst_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<bool>("answer");
    for (TestBackend b : testBackends()) {
        QTest::newRow(rowName(b, "yes deletes")) << b << true;
        QTest::newRow(rowName(b, "cancel reloads the stored rules")) << b << false;
    }
}

void TestHappyHour::deleteAsksFirst() {
    QFETCH(TestBackend, backend);
    QFETCH(bool, answer);
    KASSE_TEST_DATABASE(db, backend);
    const int cat = firstCategory();
    HappyHourWeek week;
    // Index 0 is stored as weekday 1. The discount is left at its default, which gives the row "1
    // 10:00 12:00 0" expected below.
    week.days[0] = {true, "10:00", "12:00"};
    QVERIFY(saveHappyHourWeek(objConn(), cat, week));

    FakeHost host;
    of_frmHH editor(of_frmHH::Options(), &host, nullptr);
    int asked = 0;
    // Replaces the editor's question by a counter with a fixed answer, so no dialog opens and the
    // test can tell that it was asked exactly once.
    editor.setDeleteQuestion([&](QWidget*) {
        ++asked;
        return answer;
    });
    editor.TvwBestell_NodeClick(nodeOf(editor, cat));
    // Box 3 is weekday 4. After a cancel it must be gone from the grid, which shows that the
    // stored rules were loaded again.
    editor.dayBox(3)->setChecked(true); // an unsaved change
    editor.cmdHHDelete_Click();
    QCOMPARE(asked, 1);
    QCOMPARE(storedRows(cat), answer ? QStringList() : QStringList{"1 10:00 12:00 0"});
    QCOMPARE(shownDays(editor), answer ? QStringList() : QStringList{"1 10:00 12:00"});
    QCOMPARE(editor.deleteButton()->isEnabled(), !answer);
}

void TestHappyHour::posBooksBySavedRule_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<double>("price");
    for (TestBackend b : testBackends()) {
        // 2024-01-03 is a Wednesday.
        QTest::newRow(rowName(b, "inside the hour: 20 % off"))
            << b << QDateTime(QDate(2024, 1, 3), QTime(11, 0)) << 8.0;
        QTest::newRow(rowName(b, "after the hour"))
            << b << QDateTime(QDate(2024, 1, 3), QTime(13, 0)) << 10.0;
        QTest::newRow(rowName(b, "another weekday"))
            << b << QDateTime(QDate(2024, 1, 4), QTime(11, 0)) << 10.0;
    }
}

void TestHappyHour::posBooksBySavedRule() {
    QFETCH(TestBackend, backend);
    QFETCH(QDateTime, when);
    QFETCH(double, price);
    KASSE_TEST_DATABASE(db, backend);
    const int cat = firstCategory();
    // The article must be in the category that gets the rule. Its price is 10 and PriceHH is 0, so
    // an expected 8 has to come from the percentage.
    QVERIFY(
        sql::exec(objConn(),
                  "INSERT INTO tbl_artikel (oID, PLU, ProdName, Price, PriceHH, ProdTax, ProdTax2, CatID, "
                  "SortID, Beilage) VALUES (9101, 'HHT', 'Testbier', 10, 0, 7.7, 2.5, ?, 1, 0)",
                  {cat}));
    FakeHost host;
    of_frmHH editor(of_frmHH::Options(), &host, nullptr);
    editor.TvwBestell_NodeClick(nodeOf(editor, cat));
    enterDays(editor, {"3 10:00 12:00"});
    editor.discountBox()->setChecked(true);
    editor.discountField()->setText("20");
    // The rule goes through the editor and not through SQL, which ties the format the editor
    // writes to the one the booking reads.
    editor.cmdHHSave_Click();

    OrderContext ctx;
    ctx.db = objConn();
    ctx.kellnerID = "181";
    ctx.bonNr = 5;
    ctx.tischNr = 5;
    ctx.tischCaption = "Tisch: 5";
    // The booking takes its time from this function, so the result depends on the data row and not
    // on the day the test runs.
    ctx.now = [when] { return when; };
    QuantityEntry quantity;
    const OrderBookingResult booked = bookPLU(ctx, "HHT", "1", quantity, 0);
    // Checked before the price, so that a failed booking reports its own error text instead of a
    // wrong amount.
    QVERIFY2(booked.booked(), qPrintable(booked.error));
    QCOMPARE(booked.line.price, price);
}

// The .moc include is needed because the class with Q_OBJECT is defined in this source file and
// not in a header.
QTEST_MAIN(TestHappyHour)
#include "tst_happyhour.moc"
