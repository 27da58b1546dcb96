/*
 * Checks list ordering from the bottom up: the comparison of two texts, whole lists sorted with
 * it, then column clicks, the table proxy and moving an item by drag. Comparisons give -1, 0 or 1
 * and are run in both directions. A type number picks the rule: 0 natural order, 1 amounts, 2
 * dates. The sort and drag tests use tree widgets whose other columns show that items move as a
 * whole. The drag test needs a shown window, since it works with pixel positions.
 */
#include "core/listsort.h"

#include <QStandardItemModel>
#include <QTreeWidget>
#include <QtTest>

class TestListSort : public QObject {
    Q_OBJECT
private slots:
    void prettyCompare_data();
    void prettyCompare();
    void compareTypes_data();
    void compareTypes();
    void sortList_data();
    void sortList();
    void clicksToggleOneDirectionPerList();
    void tableViewProxy();
    void dragReorder_data();
    void dragReorder();
};

void TestListSort::prettyCompare_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("expected");
    QTest::newRow("numbers by value") << "Tisch 2"
                                      << "Tisch 10" << -1;
    QTest::newRow("file numbers") << "bon9.txt"
                                  << "bon10.txt" << -1;
    QTest::newRow("extension numbers") << "a.10"
                                       << "a.9" << 1;
    QTest::newRow("leading zeros equal") << "10"
                                         << "010" << 0;
    // 1 and 01 have the same value and the letters differ in case alone, so case breaks the tie
    // and the lower-case text comes first.
    QTest::newRow("lower case first") << "a1"
                                      << "A01" << -1;
    QTest::newRow("case only: lower first") << "abc"
                                            << "ABC" << -1;
    QTest::newRow("case only, reversed") << "ABC"
                                         << "abc" << 1;
    QTest::newRow("ignores case before codes") << "B"
                                               << "a" << 1;
    // The digits start at different positions, so b meets the digit 1 and the numbers are not
    // compared. By number, 5 against 10 would give -1.
    QTest::newRow("runs at other positions are not padded") << "ab5"
                                                            << "a10" << 1;
    QTest::newRow("dot before the last backslash is no extension") << "C:\\old.data\\file2"
                                                                   << "C:\\old.data\\file10" << -1;
    QTest::newRow("slash path with extension") << "x/y.txt"
                                               << "x/y.doc" << 1;
    // 'Cola 0.5l' splits into base 'Cola 0' and extension '5l'.
    QTest::newRow("decimal point splits") << "Cola 0.5l"
                                          << "Cola 0.33l" << -1;
    // By code point Ä (U+00C4) lies above B, so a plain character comparison would give 1.
    QTest::newRow("umlaut by collation") << QString::fromUtf8("Äpfel") << "Birnen" << -1;
    QTest::newRow("equal") << "Pils"
                           << "Pils" << 0;
    QTest::newRow("empty first") << ""
                                 << "a" << -1;
}

void TestListSort::prettyCompare() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, expected);
    QCOMPARE(::prettyCompare(a, b, false, true), expected);
    // The swapped call must give the opposite sign. Without that, a sort result would depend on
    // the order in which it meets the items.
    QCOMPARE(::prettyCompare(b, a, false, true), -expected);
}

void TestListSort::compareTypes_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("expected");
    // Amounts and dates compare exactly, not by a rounded difference.
    QTest::newRow("amounts 12,50 < 12,90") << 1 << "12,50"
                                           << "12,90" << -1;
    // The difference of 0.01 would round to 0 and make the two equal.
    QTest::newRow("amounts one cent") << 1 << "0,01"
                                      << "0,00" << 1;
    QTest::newRow("amounts 12,50 < 13,50") << 1 << "12,50"
                                           << "13,50" << -1;
    // The dot groups thousands and the comma starts the decimals, so both texts stand for 1234.5.
    QTest::newRow("amounts equal") << 1 << "1.234,50"
                                   << "1234,5" << 0;
    QTest::newRow("amounts negative") << 1 << "-1.234,56"
                                      << "-2,00" << -1;
    QTest::newRow("amounts with currency") << 1 << "9,90 EUR" << QString::fromUtf8("10,00 €") << -1;
    QTest::newRow("amounts not natural order") << 1 << "100,00"
                                               << "99,00" << 1;
    // An empty cell is not an amount of zero: 0 would sort after -5,00 and give 1.
    QTest::newRow("empty cell before amounts") << 1 << ""
                                               << "-5,00" << -1;
    // If neither text is an amount, type 1 falls back on natural order.
    QTest::newRow("two texts by natural order") << 1 << "Summe 2"
                                                << "Summe 10" << -1;
    QTest::newRow("dates by day") << 2 << "01.03.2021"
                                  << "02.03.2021" << -1;
    QTest::newRow("dates across years") << 2 << "31.12.2020"
                                        << "01.01.2021" << -1;
    QTest::newRow("date-times one second") << 2 << "01.03.2021 12:00:01"
                                           << "01.03.2021 12:00:00" << 1;
    // 11 hours are about 0.46 of a day, so a difference rounded to whole days would be 0.
    QTest::newRow("date-times within half a day") << 2 << "01.03.2021 08:00"
                                                  << "01.03.2021 19:00" << -1;
    QTest::newRow("date and midnight equal") << 2 << "01.03.2021"
                                             << "01.03.2021 00:00:00" << 0;
    QTest::newRow("not a date before dates") << 2 << "offen"
                                             << "01.01.1999" << -1;
    QTest::newRow("natural type") << 0 << "Tisch 10"
                                  << "Tisch 9" << 1;
}

void TestListSort::compareTypes() {
    QFETCH(int, type);
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, expected);
    QCOMPARE(compareListTexts(a, b, type), expected);
    QCOMPARE(compareListTexts(b, a, type), -expected);
}

// Column 0 keeps the original index as text, column 1 the cell to sort, column 2 a filler. The
// index lets a test trace an item back after sorting. The caller owns the returned tree.
static QTreeWidget* makeList(const QStringList& column1) {
    auto* lv = new QTreeWidget;
    lv->setColumnCount(3);
    int i = 0;
    for (const QString& s : column1)
        lv->addTopLevelItem(new QTreeWidgetItem({QString::number(i++), s, "x"}));
    return lv;
}

static QStringList column(QTreeWidget* lv, int c) {
    QStringList out;
    for (int i = 0; i < lv->topLevelItemCount(); ++i)
        out << lv->topLevelItem(i)->text(c);
    return out;
}

void TestListSort::sortList_data() {
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("sorted");
    QTest::newRow("tables ascending") << QStringList{"Tisch 10", "Tisch 2", "Tisch 1"} << 0 << 0
                                      << QStringList{"Tisch 1", "Tisch 2", "Tisch 10"};
    QTest::newRow("tables descending") << QStringList{"Tisch 10", "Tisch 2", "Tisch 1"} << 0 << 1
                                       << QStringList{"Tisch 10", "Tisch 2", "Tisch 1"};
    QTest::newRow("case: lower first ascending")
        << QStringList{"ABC", "abc"} << 0 << 0 << QStringList{"abc", "ABC"};
    QTest::newRow("case: upper first descending")
        << QStringList{"abc", "ABC"} << 0 << 1 << QStringList{"ABC", "abc"};
    QTest::newRow("amounts") << QStringList{"12,90", "1.200,00", "12,50", "", "-3,00"} << 1 << 0
                             << QStringList{"", "-3,00", "12,50", "12,90", "1.200,00"};
    QTest::newRow("dates descending")
        << QStringList{"01.03.2021 08:00:00", "02.01.2022 10:00:00", "01.03.2021 18:00:00"} << 2 << 1
        << QStringList{"02.01.2022 10:00:00", "01.03.2021 18:00:00", "01.03.2021 08:00:00"};
}

void TestListSort::sortList() {
    QFETCH(QStringList, cells);
    QFETCH(int, type);
    QFETCH(int, order);
    QFETCH(QStringList, sorted);
    std::unique_ptr<QTreeWidget> lv(makeList(cells));
    // Rows need at least two cells, since item 1 is made current. The kept pointer shows after the
    // sort that the same object is still current, not a copy with equal text.
    lv->setCurrentItem(lv->topLevelItem(1));
    QTreeWidgetItem* current = lv->currentItem();
    sortListView(lv.get(), 1, order, type);
    QCOMPARE(column(lv.get(), 1), sorted);
    // Items move whole (with their other columns) and keep the selection.
    for (int i = 0; i < lv->topLevelItemCount(); ++i)
        QCOMPARE(lv->topLevelItem(i)->text(1), cells[lv->topLevelItem(i)->text(0).toInt()]);
    QCOMPARE(lv->currentItem(), current);
}

void TestListSort::clicksToggleOneDirectionPerList() {
    std::unique_ptr<QTreeWidget> lv(makeList({"b 10", "b 9", "a"}));
    lv->topLevelItem(0)->setText(2, "1,00");
    lv->topLevelItem(1)->setText(2, "3,00");
    lv->topLevelItem(2)->setText(2, "2,00");
    // Columns 1 and 2 have a compare type, column 0 has none. The list has one direction, which
    // flips with each of the three clicks below: ASC, DESC, ASC.
    ListColumnSorter sorter(lv.get(), {{1, CompareNatural}, {2, CompareAmount}});
    sorter.columnClicked(1);
    QCOMPARE(sorter.direction(), QString("ASC"));
    QCOMPARE(column(lv.get(), 1), (QStringList{"a", "b 9", "b 10"}));
    sorter.columnClicked(2); // another column: the list's one direction flips
    QCOMPARE(sorter.direction(), QString("DESC"));
    QCOMPARE(column(lv.get(), 2), (QStringList{"3,00", "2,00", "1,00"}));
    sorter.columnClicked(0); // no entry: toggled but not sorted
    QCOMPARE(sorter.direction(), QString("ASC"));
    QCOMPARE(column(lv.get(), 2), (QStringList{"3,00", "2,00", "1,00"}));
}

// As text, 10,00 and 100,00 would come before 9,50, so the expected order shows that the proxy
// applies the amount rule.
void TestListSort::tableViewProxy() {
    QStandardItemModel model;
    for (const char* s : {"10,00", "9,50", "100,00"})
        model.appendRow(new QStandardItem(QString::fromLatin1(s)));
    ListSortProxyModel proxy;
    proxy.setSourceModel(&model);
    proxy.setColumnCompareType(0, CompareAmount);
    proxy.sort(0, Qt::AscendingOrder);
    QStringList out;
    for (int r = 0; r < proxy.rowCount(); ++r)
        out << proxy.index(r, 0).data().toString();
    QCOMPARE(out, (QStringList{"9,50", "10,00", "100,00"}));
}

// The moved item ends up at the index the target had. For 0 to 2, taking A out leaves BCD and
// index 2 gives BCAD; for 3 to 1, ABC with D put in at index 1 gives ADBC.
void TestListSort::dragReorder_data() {
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("target"); // -1: no item under the drop point
    QTest::addColumn<QString>("order");
    QTest::addColumn<bool>("moved");
    QTest::newRow("down lands after the target") << 0 << 2 << "BCAD" << true;
    QTest::newRow("up takes the target's place") << 3 << 1 << "ADBC" << true;
    QTest::newRow("onto the last item") << 1 << 3 << "ACDB" << true;
    // A drop onto itself counts as moved although the order stays, so the selection checks at the
    // end of dragReorder() run for it too.
    QTest::newRow("onto itself") << 2 << 2 << "ABCD" << true;
    QTest::newRow("no item under the point") << 1 << -1 << "ABCD" << false;
    QTest::newRow("nothing selected") << -1 << 2 << "ABCD" << false;
}

void TestListSort::dragReorder() {
    QFETCH(int, selected);
    QFETCH(int, target);
    QFETCH(QString, order);
    QFETCH(bool, moved);
    QTreeWidget lv;
    lv.setColumnCount(2);
    for (QChar c : QString("ABCD"))
        lv.addTopLevelItem(new QTreeWidgetItem({QString(c), QString(c) + "-sub"}));
    lv.resize(300, 300);
    lv.show();
    // The drop point is computed from item rectangles, which depend on the layout of a shown view,
    // so the window must be exposed first.
    QVERIFY(QTest::qWaitForWindowExposed(&lv));
    if (selected >= 0) {
        lv.setCurrentItem(lv.topLevelItem(selected));
    } else {
        // Both the selection and the current item are cleared, so neither is left to be moved.
        lv.clearSelection();
        lv.setCurrentItem(nullptr);
    }
    // The four rows fill the top of the widget, so a point 5 pixels above the bottom of the
    // viewport has no item under it.
    const QPoint point = target >= 0 ? lv.visualItemRect(lv.topLevelItem(target)).center()
                                     : QPoint(5, lv.viewport()->height() - 5);
    QCOMPARE(moveListViewItem(&lv, point), moved);
    QString now;
    for (int i = 0; i < lv.topLevelItemCount(); ++i) {
        now += lv.topLevelItem(i)->text(0);
        QCOMPARE(lv.topLevelItem(i)->text(1), lv.topLevelItem(i)->text(0) + "-sub");
    }
    QCOMPARE(now, order);
    if (moved) {
        QCOMPARE(lv.selectedItems().size(), 1);
        // The moved item must be the selected one afterwards, not the target: selected 3 stands
        // for D.
        QCOMPARE(lv.selectedItems().first()->text(0), QString(QChar("ABCD"[selected])));
    }
}

QTEST_MAIN(TestListSort)
#include "tst_listsort.moc"
