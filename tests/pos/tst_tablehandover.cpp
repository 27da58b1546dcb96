/*
 * Checks on each test backend how orders pass from one waiter to another. addHouse() fills a
 * database with orders, lines and reservations of two operators; handoverTarget() turns the
 * panel's choices into a new operator id or a refusal, and handOverOrders() moves the marked rows
 * taken from one of the lists. The tests then count rows in tbl_tische and tbl_temp, both those
 * that had to move and those that had to stay. An operator id is the terminal number, an 8 and the
 * staff id written one after the other: staff 7 on terminal 1 is 187, staff 12 on terminal 3 is
 * 3812.
 */
#include "core/programstate.h"
#include "core/sqldialect.h"
#include "pos/tablehandover.h"
#include "tischtestdb.h"

#include <QtTest>

// Handing orders to another waiter: the operator ids written, the lines of
// other waiters left alone, a typed staff id checked against the staff, the
// lists of the panel and the waiters offered.

namespace {

// Operator 181 on terminal 1 holds table 5 (with a line of waiter 182 in it),
// table 8 and counter order 121; waiter 182 holds table 6.  Staff 7 and 12
// are active, 13 is not.
void addHouse(TischTestDb& t) {
    // The connection is passed along so that the date is bound in a form that suits the backend
    // under test.
    const QVariant now = sql::dateValue(t.db(), QDateTime::currentDateTime());
    for (const auto& [id, name, aktiv] :
         {std::tuple{7, "Anna", 1}, std::tuple{12, "Bert", 1}, std::tuple{13, "Cora", 0}})
        t.exec("INSERT INTO tbl_personal (PersonalID, Login, Username, aktiv) VALUES (?, ?, ?, ?)",
               {id, name, name, aktiv});
    t.addOrder(5, 5, 1, 181, 1);
    t.addOrder(8, 8, 1, 181, 1);
    // The last argument is the order's alias; lists() finds it again in the text "Theke 3".
    t.addOrder(121, 121, 2, 181, 1, 1, 3);
    t.addOrder(6, 6, 1, 182, 1);
    t.addLine(5, 1, 4.5, "181");
    t.addLine(5, 2, 3.0, "182");
    t.addLine(8, 1, 2.0, "181");
    // A line of operator 181 in an order held by 182: it must stay as it is when 181 hands over
    // other orders.
    t.addLine(6, 1, 2.0, "181");
    // BonNr 0 marks a reservation. There is one for each operator, so the tests can tell whether a
    // handover of one also catches the other.
    t.exec("INSERT INTO tbl_tische (TischNr, BonNr, PersonalID, KassenID, Datum, settMode, aktive) "
           "VALUES (9, 0, 181, 1, ?, 1, 0)",
           {now});
    t.exec("INSERT INTO tbl_tische (TischNr, BonNr, PersonalID, KassenID, Datum, settMode, aktive) "
           "VALUES (10, 0, 182, 1, ?, 1, 0)",
           {now});
}

// An order that is not in the list gives an empty row instead of a failure here; the mistake then
// shows in the counts that the caller checks.
HandoverRow rowOf(const QList<HandoverRow>& rows, qint64 bonNr) {
    for (const HandoverRow& r : rows)
        if (r.bonNr == bonNr) return r;
    return {};
}

} // namespace

class TestTableHandover : public QObject {
    Q_OBJECT
private slots:
    void handover_data();
    void handover();
    void typedIdRefused_data();
    void typedIdRefused();
    void lists_data();
    void lists();
};

void TestTableHandover::handover_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<bool>("mainTill");
    QTest::addColumn<int>("userData");
    QTest::addColumn<int>("kasseData");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qint64>("operatorId");
    QTest::addColumn<int>("kassenId");
    for (TestBackend b : testBackends()) {
        // With no terminal chosen (kasseData 0) the chosen waiter counts and the till's own number
        // is used: 1, 8 and 7 give 187.
        QTest::newRow(rowName(b, "waiter 7 of this till"))
            << b << false << 7 << 0 << QString() << qint64(187) << 1;
        // A main till whose terminal list has a choice goes by the typed id.
        QTest::newRow(rowName(b, "terminal 3, staff 12"))
            << b << true << 7 << 3 << QString(" 12 ") << qint64(3812) << 3;
    }
}

void TestTableHandover::handover() {
    QFETCH(TestBackend, backend);
    QFETCH(bool, mainTill);
    QFETCH(int, userData);
    QFETCH(int, kasseData);
    QFETCH(QString, typed);
    QFETCH(qint64, operatorId);
    QFETCH(int, kassenId);
    KASSE_TISCH_DB(t, backend);
    addHouse(t);

    // In the second case the typed " 12 " goes before the chosen waiter 7, and its blanks are
    // dropped: the result is 3812, not 387.
    const HandoverTarget target = handoverTarget(t.db(), {mainTill, 1, userData, kasseData, typed});
    QCOMPARE(target.status, HandoverTarget::Ok);
    QCOMPARE(target.operatorId, QString::number(operatorId));
    const QList<HandoverRow> own = listOwnTables(t.db(), "181");
    // Marks two of the operator's orders and leaves counter order 121 out, so the checks below can
    // show that unmarked orders are not touched.
    const HandoverResult r = handOverOrders(t.db(), {rowOf(own, 5), rowOf(own, 8)}, "181", target);
    QVERIFY2(r.ok, qPrintable(r.error));

    QCOMPARE(
        t.count("SELECT COUNT(*) FROM tbl_tische WHERE BonNr IN (5, 8) AND PersonalID = ? AND KassenID = ?",
                {operatorId, kassenId}),
        2);
    // The operator's lines go along, a colleague's line in the same order stays.
    QCOMPARE(t.count("SELECT COUNT(*) FROM tbl_temp WHERE tpBonID IN (5, 8) AND tpKellnerID = ?",
                     {QString::number(operatorId)}),
             2);
    QCOMPARE(t.count("SELECT COUNT(*) FROM tbl_temp WHERE tpBonID = 5 AND tpKellnerID = '182'"), 1);
    // Orders not marked keep their holder.
    QCOMPARE(t.count("SELECT COUNT(*) FROM tbl_tische WHERE BonNr = 121 AND PersonalID = 181"), 1);
    // Order 6 was not marked, so the line that 181 booked there keeps its operator id.
    QCOMPARE(t.count("SELECT COUNT(*) FROM tbl_temp WHERE tpBonID = 6 AND tpKellnerID = '181'"), 1);
    // A handover must not leave a journal entry under this name.
    QVERIFY(!journalActions().contains("Bestellung umsetzen"));
}

// An id typed for another terminal must be an active staff member; without
// a terminal chosen, a waiter must be chosen.
void TestTableHandover::typedIdRefused_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<int>("kasseData");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("status");
    for (TestBackend b : testBackends()) {
        QTest::newRow(rowName(b, "no id typed"))
            << b << 3 << QString("  ") << int(HandoverTarget::TypedIdMissing);
        QTest::newRow(rowName(b, "unknown id"))
            << b << 3 << QString("99") << int(HandoverTarget::TypedIdRefused);
        QTest::newRow(rowName(b, "inactive id"))
            << b << 3 << QString("13") << int(HandoverTarget::TypedIdRefused);
        // The whole text has to be a number. It starts with 12, an active staff id, and is refused
        // all the same.
        QTest::newRow(rowName(b, "not a number"))
            << b << 3 << QString("12 OR 1=1") << int(HandoverTarget::TypedIdRefused);
        // With kasseData 0 the typed id plays no part; the waiter is missing because the test
        // passes 0 for the chosen one.
        QTest::newRow(rowName(b, "no waiter chosen")) << b << 0 << QString() << int(HandoverTarget::NoWaiter);
    }
}

void TestTableHandover::typedIdRefused() {
    QFETCH(TestBackend, backend);
    QFETCH(int, kasseData);
    QFETCH(QString, typed);
    QFETCH(int, status);
    KASSE_TISCH_DB(t, backend);
    addHouse(t);
    const HandoverTarget target = handoverTarget(t.db(), {true, 1, 0, kasseData, typed});
    QCOMPARE(int(target.status), status);
    // handOverOrders() itself turns down a target whose status is not Ok, even though it is given
    // a full list of rows. The two counts below prove that nothing was changed before the refusal.
    QVERIFY(!handOverOrders(t.db(), listOwnTables(t.db(), "181"), "181", target).ok);
    // The four rows are tables 5 and 8, counter order 121 and the reservation of table 9.
    QCOMPARE(t.count("SELECT COUNT(*) FROM tbl_tische WHERE PersonalID = 181"), 4);
    // One line in each of the orders 5, 8 and 6.
    QCOMPARE(t.count("SELECT COUNT(*) FROM tbl_temp WHERE tpKellnerID = '181'"), 3);
}

void TestTableHandover::lists_data() {
    QTest::addColumn<TestBackend>("backend");
    for (TestBackend b : testBackends())
        QTest::newRow(rowName(b, "operator 181")) << b;
}

// The panel's lists and waiters; a reservation in the floor-mode list is
// handed over alone.
void TestTableHandover::lists() {
    QFETCH(TestBackend, backend);
    KASSE_TISCH_DB(t, backend);
    addHouse(t);
    strLanguage = "german";
    intKassenID = 1;
    // Table 8 gets a name and table 5 does not, so both ways of building the text appear in the
    // list.
    t.exec("INSERT INTO tbl_tisch_settings (t_Nr, t_name) VALUES (8, 'Terrasse')");

    const QList<HandoverRow> tables = listOwnTables(t.db(), "181");
    // The counter order and the reservation are held by 181 too, but neither belongs in the list
    // of tables.
    QCOMPARE(tables.size(), 2);
    QCOMPARE(tables.at(0).texts, (QStringList{"1", " Tisch 5"}));
    QCOMPARE(tables.at(1).texts, (QStringList{"2", "Terrasse"}));
    const QList<HandoverRow> orders = listOwnOrders(t.db(), "181");
    QCOMPARE(orders.size(), 1);
    QCOMPARE(rowOf(orders, 121).texts.last(), QString("Theke 3"));

    // The entry with 0 is the prompt, the value that handoverTarget() answers with NoWaiter. Cora
    // is left out as inactive; staff member 2 was not added by addHouse().
    const DropDownList users = handoverUserEntries(t.db(), "181");
    QStringList names;
    for (const DropDownEntry& e : users.entries)
        names << e.text + "=" + QString::number(e.data);
    QCOMPARE(names, (QStringList{" -- auswählen -- =0", "Servicepersonal=2", "Anna=7", "Bert=12"}));

    const QList<HandoverRow> all = listOwnLevelOrders(t.db(), "181");
    // This list mixes the kinds: two tables, one counter order and the reservation of table 9. The
    // reservation of waiter 182 is not in it, so the search for BonNr 0 below has one match.
    QCOMPARE(all.size(), 4);
    HandoverRow reservation;
    for (const HandoverRow& r : all)
        if (r.bonNr == 0) reservation = r;
    const HandoverTarget target = handoverTarget(t.db(), {false, 1, 7, 0, {}});
    QVERIFY(handOverOrders(t.db(), {reservation}, "181", target).ok);
    // Both reservations carry BonNr 0, so the number alone cannot pick the row. A handover that
    // went by it alone would move the reservation of waiter 182 as well, and the next check would
    // fail.
    QCOMPARE(t.count("SELECT COUNT(*) FROM tbl_tische WHERE BonNr = 0 AND PersonalID = 187"), 1);
    QCOMPARE(t.count("SELECT COUNT(*) FROM tbl_tische WHERE BonNr = 0 AND PersonalID = 182"), 1);
}

QTEST_MAIN(TestTableHandover)
#include "tst_tablehandover.moc"
