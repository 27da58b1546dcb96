// Rules of the numbered table plan and of opening and freeing orders.

#include "pos/tableplan.h"
#include "testsupport.h"

#include "core/settings.h"
#include "tischtestdb.h"

#include <QTest>

namespace {

// Records what the tested code hands to the two callbacks of a TischContext: the terminal messages
// in the order they were sent, and how often a snapshot of the open tables was asked for.
struct Sent {
    QList<QStringList> messages;
    int snapshots = 0;
};

// Without a Sent the two callbacks stay unset. With one, the lambdas keep its plain pointer, so
// the Sent has to outlive the context and its copies; two contexts may share one to record into
// the same list.
TischContext contextFor(const TischTestDb& t, int kassenID, int kassenStatus, const QString& kellnerID,
                        Sent* sent = nullptr, bool tischFree = false) {
    TischContext ctx;
    ctx.db = t.db();
    ctx.kassenID = kassenID;
    ctx.kassenStatus = kassenStatus;
    ctx.kellnerID = kellnerID;
    ctx.tischFree = tischFree;
    if (sent) {
        ctx.sendTerminalMessage = [sent](const QStringList& m) { sent->messages.append(m); };
        ctx.writeOpenTablesSnapshot = [sent] { ++sent->snapshots; };
    }
    return ctx;
}

// Serves the tests that need no other data than the backend, with one row for each.
void backendRows() {
    QTest::addColumn<TestBackend>("backend");
    for (TestBackend b : testBackends())
        QTest::newRow(backendLabel(b).toUtf8()) << b;
}

} // namespace

// Needed so that a test data column can hold reservations. The macro has to stand at global scope,
// outside the unnamed namespace, and before the first use of the type as a column.
Q_DECLARE_METATYPE(TischReservation)

class TestTablePlan : public QObject {
    Q_OBJECT
private slots:
    void colourRule_data();
    void colourRule();
    void colourSettings_data();
    void colourSettings();
    void orderNumber_data();
    void orderNumber();
    void newOrderNumbers_data();
    void newOrderNumbers();
    void allNumbersTaken_data() { backendRows(); }
    void allNumbersTaken();
    void openTischWritesOneRow_data() { backendRows(); }
    void openTischWritesOneRow();
    void freeing_data();
    void freeing();
    void captions_data() { backendRows(); }
    void captions();
    void comingReservation_data();
    void comingReservation();
    void readPlanLastRowDecides_data() { backendRows(); }
    void readPlanLastRowDecides();
    void geometry_data();
    void geometry();
    void parkingOrders_data() { backendRows(); }
    void parkingOrders();
    void selectAndTakeOver_data() { backendRows(); }
    void selectAndTakeOver();
    void parkingButtons_data();
    void parkingButtons();
    void orderCaptions();
};

// --- Colour rule ------------------------------------------------------------

void TestTablePlan::colourRule_data() {
    // A terminal of 0 stands for a missing value in the database, an operator of 0 for a table
    // that nobody holds.
    QTest::addColumn<int>("holderKasse");
    QTest::addColumn<qint64>("holderPersonal");
    QTest::addColumn<bool>("tischFree");
    QTest::addColumn<int>("holder");
    QTest::addColumn<QString>("line2");
    // The tag is the table number where the operator may use the table, and 0 where another waiter
    // or terminal holds it and the serve-all right is missing.
    QTest::addColumn<int>("tag");
    // This terminal is 1, the operator 182 (staff member 2), table 7.
    const int free = int(TischHolder::Free), act = int(TischHolder::ActUser),
              other = int(TischHolder::OtherUser), kasse = int(TischHolder::OtherKasse);
    QTest::newRow("free") << 0 << qint64(0) << false << free << "" << 7;
    QTest::newRow("own table") << 1 << qint64(182) << false << act << "" << 7;
    QTest::newRow("own table, holder terminal null") << 0 << qint64(182) << false << act << "" << 7;
    QTest::newRow("other waiter") << 1 << qint64(183) << false << other << " Bediener: Anna" << 0;
    QTest::newRow("other waiter, serve-all right")
        << 1 << qint64(183) << true << other << " Bediener: Anna" << 7;
    QTest::newRow("other terminal") << 2 << qint64(282) << false << kasse << " Kasse: 2" << 0;
    QTest::newRow("other terminal, serve-all right") << 2 << qint64(282) << true << kasse << " Kasse: 2" << 7;
    // The terminal decides before the operator: the same operator id on
    // another terminal is still the other terminal's table.
    QTest::newRow("own operator id on other terminal")
        << 3 << qint64(182) << false << kasse << " Kasse: 3" << 0;
}

void TestTablePlan::colourRule() {
    QFETCH(int, holderKasse);
    QFETCH(qint64, holderPersonal);
    QFETCH(bool, tischFree);
    QFETCH(int, holder);
    QFETCH(QString, line2);
    QFETCH(int, tag);
    // No database is set: the rule works on its arguments alone and gets names through the
    // function passed in, so it can be tested without a backend.
    TischContext ctx;
    ctx.kassenID = 1;
    ctx.kellnerID = "182";
    ctx.tischFree = tischFree;
    const TischColours colours;
    // Collects the ids whose name was asked for, to prove below that the lookup is not made
    // needlessly.
    QList<qint64> asked;
    const TischLabelState s = tischLabelState(7, holderKasse, holderPersonal, ctx, colours, [&](qint64 id) {
        asked.append(id);
        return QStringLiteral("Anna");
    });
    QCOMPARE(int(s.holder), holder);
    QCOMPARE(s.line2, line2);
    QCOMPARE(s.tag, tag);
    // The array is indexed by the holder, so its order has to follow the values of TischHolder.
    const qint64 expected[] = {colours.free, colours.actUser, colours.otherUser, colours.otherKasse};
    QCOMPARE(s.colour, expected[holder]);
    // Only another waiter's table costs a name lookup.
    QCOMPARE(asked.size(), holder == int(TischHolder::OtherUser) ? 1 : 0);
}

void TestTablePlan::colourSettings_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<qint64>("expected");
    // A null string means that the setting is not written at all. The default in decimal is 255 *
    // 65536 + 128 * 256 + 128 = 16744576.
    QTest::newRow("missing: default &HFF8080") << QString() << qint64(16744576);
    QTest::newRow("own colour") << "255" << qint64(255);
    QTest::newRow("not a number: default") << "rot" << qint64(16744576);
}

void TestTablePlan::colourSettings() {
    QFETCH(QString, value);
    QFETCH(qint64, expected);
    // A program folder for this row alone, so the row without a value does not find a colour that
    // another row has stored.
    TempProgramFolder folder;
    if (!value.isNull()) setSetting("GLOBAL", "TColorActUser", value);
    QCOMPARE(readTischColours().actUser, expected);
    // This colour is not set in any row, so it must keep its default whatever is stored for the
    // operator's own tables.
    QCOMPARE(readTischColours().otherKasse, qint64(33023));
}

// --- Order numbers ------------------------------------------------------------

void TestTablePlan::orderNumber_data() {
    QTest::addColumn<int>("kasse");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("n");
    QTest::addColumn<qint64>("expected");
    // The number is the terminal, the kind and n written one after the other: 1, 2 and 1 give 121.
    // It is not a sum, so the 10th counter order is 1210 and not 130.
    QTest::newRow("terminal 1 counter, first") << 1 << 2 << 1 << qint64(121);
    QTest::newRow("terminal 1 takeaway, first") << 1 << 3 << 1 << qint64(131);
    QTest::newRow("terminal 1 counter, 10th") << 1 << 2 << 10 << qint64(1210);
    QTest::newRow("terminal 1 counter, last") << 1 << 2 << 1000 << qint64(121000);
    QTest::newRow("terminal 12 counter") << 12 << 2 << 1 << qint64(1221);
    // Beyond 16 bits (the original's limit): a wider type holds them.
    QTest::newRow("terminal 9 from n = 100") << 9 << 3 << 100 << qint64(93100);
    // 2147, 2 and 1000 give 214721000, which still fits into 32 bits.
    QTest::newRow("widest terminal, last") << 2147 << 2 << 1000 << qint64(214721000);
    // 32767, 2 and 1000 would give 3276721000, more than the 2147483647 that 32 bits with a sign
    // can hold. The result 0 means "no number".
    QTest::newRow("does not fit 32 bits") << 32767 << 2 << 1000 << qint64(0);
    // Counting starts at 1, so an n of 0 is answered with the same "no number" value.
    QTest::newRow("n 0 is no number") << 1 << 2 << 0 << qint64(0);
}

void TestTablePlan::orderNumber() {
    QFETCH(int, kasse);
    QFETCH(int, kind);
    QFETCH(int, n);
    QFETCH(qint64, expected);
    // The leading colons are needed because the test method of the same name hides the free
    // function.
    QCOMPARE(::orderNumber(kasse, kind, n), expected);
}

void TestTablePlan::newOrderNumbers_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<int>("kasse");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QList<qint64>>("openNumbers"); // open orders of mode 2 on terminal 1 and others
    QTest::addColumn<qint64>("bonNr");
    QTest::addColumn<int>("alias");
    for (TestBackend b : testBackends()) {
        QTest::newRow(rowName(b, "first counter order"))
            << b << 1 << 2 << QList<qint64>{} << qint64(121) << 1;
        QTest::newRow(rowName(b, "121 open")) << b << 1 << 2 << QList<qint64>{121} << qint64(122) << 2;
        // Number and alias follow different rules. The number fills the gap, so 123 is used again,
        // while the alias goes on after the three in use (1, 2 and 3) and becomes 4.
        QTest::newRow(rowName(b, "123 paid while 121, 122 open"))
            << b << 1 << 2 << QList<qint64>{121, 122, 124} << qint64(123) << 4;
        // The aliases 1 and 2 belong to counter orders; takeaway orders count their own, so this
        // one starts at 1.
        QTest::newRow(rowName(b, "takeaway beside counter orders"))
            << b << 1 << 3 << QList<qint64>{121, 122} << qint64(131) << 1;
        // Terminal 2 has its own series of numbers and starts at 221, but the alias goes on from
        // terminal 1's orders and becomes 3.
        QTest::newRow(rowName(b, "terminal 2 shares the aliases"))
            << b << 2 << 2 << QList<qint64>{121, 122} << qint64(221) << 3;
    }
}

void TestTablePlan::newOrderNumbers() {
    QFETCH(int, kasse);
    QFETCH(int, mode);
    QFETCH(QList<qint64>, openNumbers);
    QFETCH(qint64, bonNr);
    QFETCH(int, alias);
    QFETCH(TestBackend, backend);
    KASSE_TISCH_DB(t, backend);
    // The open orders get the aliases 1, 2, 3 and so on in list order, whatever their numbers are.
    for (int i = 0; i < openNumbers.size(); ++i)
        t.addOrder(openNumbers[i], openNumbers[i], 2, 181, 1, 1, i + 1);
    Sent sent;
    const TischContext ctx = contextFor(t, kasse, 1, QString::number(kasse) + "81", &sent);
    const OpenedOrder o = newParkingOrder(ctx, mode);
    QVERIFY2(o.error.isEmpty(), qPrintable(o.error));
    QCOMPARE(o.bonNr, bonNr);
    // Counter and takeaway orders have no real table, so the order number is stored as the table
    // number too.
    QCOMPARE(o.tischNr, bonNr);
    QCOMPARE(o.alias, alias);
    QVERIFY(o.created);
    // Checks all the written values in one query: a single wrong column makes the count 0.
    QCOMPARE(t.count("SELECT COUNT(*) FROM tbl_tische WHERE BonNr = ? AND TischNr = ? AND settMode = ? AND "
                     "aktive = 0 AND TischAlias = ? AND KassenID = ? AND PersonalID = ? AND EbeneID = 0",
                     {bonNr, bonNr, mode, alias, kasse, QString::number(kasse) + "81"}),
             qint64(1));
    QCOMPARE(sent.messages.size(), 1);
    // The second field is the opening terminal, the last two are the operator and the alias. Other
    // terminals learn of the order through this message, so the position of the fields matters.
    QCOMPARE(sent.messages[0],
             (QStringList{"1", QString::number(kasse), "0", QString::number(bonNr), QString::number(bonNr),
                          QString::number(kasse) + "81", QString::number(alias)}));
}

void TestTablePlan::allNumbersTaken() {
    QFETCH(TestBackend, backend);
    KASSE_TISCH_DB(t, backend);
    // One transaction around the 1000 inserts; committed one by one they would take far longer.
    QVERIFY(t.db().transaction());
    // Fills the whole range of counter numbers of terminal 1, from 121 to 121000.
    for (int n = 1; n <= 1000; ++n)
        t.addOrder(::orderNumber(1, 2, n), ::orderNumber(1, 2, n), 2, 181, 1, 1, n);
    QVERIFY(t.db().commit());
    Sent sent;
    const TischContext ctx = contextFor(t, 1, 1, "181", &sent);
    const OpenedOrder counter = newThekeOrder(ctx);
    // With no number left the order gets 0 and created stays false. No row may be written and no
    // message sent, which the next checks make sure of.
    QCOMPARE(counter.bonNr, qint64(0));
    QVERIFY(!counter.created);
    QVERIFY(sent.messages.isEmpty());
    QCOMPARE(t.count("SELECT COUNT(*) FROM tbl_tische"), qint64(1000));
    // The other kind is unaffected; its alias count is its own.
    const OpenedOrder takeaway = newAusserHausOrder(ctx);
    QCOMPARE(takeaway.bonNr, qint64(131));
    QCOMPARE(takeaway.alias, 1);
}

// --- Opening and freeing -------------------------------------------------------

void TestTablePlan::openTischWritesOneRow() {
    QFETCH(TestBackend, backend);
    KASSE_TISCH_DB(t, backend);
    Sent sent;
    const TischContext ctx = contextFor(t, 1, 2, "182", &sent);
    const OpenedOrder first = openTisch(ctx, 5, 5, TableOrder);
    QVERIFY2(first.created, qPrintable(first.error));
    QCOMPARE(first.bonNr, qint64(5));
    QCOMPARE(first.alias, 1);
    // A second open (the next terminal a moment later) joins the order.
    const OpenedOrder again = openTisch(contextFor(t, 2, 2, "282", &sent), 5, 5, TableOrder);
    // The second caller gets the number of the order that is already there, and created tells it
    // that it did not open the order itself.
    QVERIFY(!again.created);
    QCOMPARE(again.bonNr, qint64(5));
    QCOMPARE(t.count("SELECT COUNT(*) FROM tbl_tische WHERE TischNr = 5"), qint64(1));
    // The row still names terminal 1 and operator 182: joining an order does not change who holds
    // it.
    QCOMPARE(
        t.count("SELECT COUNT(*) FROM tbl_tische WHERE TischNr = 5 AND KassenID = 1 AND PersonalID = 182 AND "
                "settMode = 1 AND aktive = 0"),
        qint64(1));
    // Both contexts record into the same Sent, so a single message means that the second open
    // announced nothing.
    QCOMPARE(sent.messages, (QList<QStringList>{{"1", "1", "0", "5", "5", "182", "1"}}));
    // A single till announces nothing.
    Sent quiet;
    QVERIFY(openTisch(contextFor(t, 1, 0, "182", &quiet), 6, 6, TableOrder).created);
    QVERIFY(quiet.messages.isEmpty());
    // Another table gets the next alias of its kind.
    QCOMPARE(t.count("SELECT TischAlias FROM tbl_tische WHERE TischNr = 6"), qint64(2));
}

void TestTablePlan::freeing_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<QString>("call");     // removeEmpty or freeTisch
    QTest::addColumn<int>("kassenStatus"); // of this terminal (1)
    QTest::addColumn<int>("rowKasse");     // terminal of the order row
    QTest::addColumn<int>("lines");        // lines of the order
    // Tells whether the table also has a row with BonNr 0, which must survive when the order
    // itself is removed.
    QTest::addColumn<bool>("reservation"); // a reservation of the same table (BonNr 0) stands
    QTest::addColumn<bool>("rowGone");
    QTest::addColumn<int>("snapshots");
    QTest::addColumn<QStringList>("message");
    for (TestBackend b : testBackends()) {
        // The two rows from here differ in the terminal's status alone: with 1 a snapshot is
        // written, with 0 it is not.
        QTest::newRow(rowName(b, "empty order removed, main till snapshot"))
            << b << "removeEmpty" << 1 << 1 << 0 << false << true << 1 << QStringList();
        QTest::newRow(rowName(b, "empty order removed, single till"))
            << b << "removeEmpty" << 0 << 1 << 0 << false << true << 0 << QStringList();
        // Lines protect the order, and since nothing changes, no snapshot is asked for either.
        QTest::newRow(rowName(b, "order with lines kept"))
            << b << "removeEmpty" << 1 << 1 << 2 << false << false << 0 << QStringList();
        // The row belongs to terminal 2, so terminal 1 must not delete it. The snapshot is written
        // all the same: it depends on the order having no lines, not on a row being deleted.
        QTest::newRow(rowName(b, "other terminal's empty order kept"))
            << b << "removeEmpty" << 1 << 2 << 0 << false << false << 1 << QStringList();
        QTest::newRow(rowName(b, "reservation never removed"))
            << b << "removeEmpty" << 1 << 1 << 0 << true << true << 1 << QStringList();
        // freeTisch() announces a freed table to the other terminals with its own message kind,
        // "2", where opening uses "1". There is no alias at the end, and no snapshot is written.
        QTest::newRow(rowName(b, "last line cancelled, networked"))
            << b << "freeTisch" << 2 << 1 << 0 << false << true << 0
            << QStringList{"2", "1", "0", "5", "5", "181"};
        QTest::newRow(rowName(b, "last line cancelled, single till"))
            << b << "freeTisch" << 0 << 1 << 0 << false << true << 0 << QStringList();
    }
}

void TestTablePlan::freeing() {
    QFETCH(QString, call);
    QFETCH(int, kassenStatus);
    QFETCH(int, rowKasse);
    QFETCH(int, lines);
    QFETCH(bool, reservation);
    QFETCH(bool, rowGone);
    QFETCH(int, snapshots);
    QFETCH(QStringList, message);
    QFETCH(TestBackend, backend);
    KASSE_TISCH_DB(t, backend);
    t.addOrder(5, 5, 1, 181, rowKasse);
    // A second order of the same operator and terminal would show a delete whose condition is too
    // wide.
    t.addOrder(6, 6, 1, 181, 1); // another order that must stay
    t.addLine(6, 1, 2.5);
    for (int i = 0; i < lines; ++i)
        t.addLine(5, 1, 3.5);
    if (reservation)
        t.addReservation(5, QDateTime::currentDateTime().addDays(1), QDateTime::currentDateTime().addDays(1),
                         "Meier");
    Sent sent;
    const TischContext ctx = contextFor(t, 1, kassenStatus, "181", &sent);
    // The two calls report different things: removeEmptyTisch() tells whether the row is gone,
    // freeTisch() whether the call worked.
    if (call == "removeEmpty")
        QCOMPARE(removeEmptyTisch(ctx, 5), rowGone);
    else
        QVERIFY(freeTisch(ctx, 5, 5));
    QCOMPARE(t.count("SELECT COUNT(*) FROM tbl_tische WHERE BonNr = 5"), qint64(rowGone ? 0 : 1));
    // The bool becomes the expected count, 1 with a reservation and 0 without.
    QCOMPARE(t.count("SELECT COUNT(*) FROM tbl_tische WHERE BonNr = 0 AND TischNr = 5"), qint64(reservation));
    QCOMPARE(t.count("SELECT COUNT(*) FROM tbl_tische WHERE BonNr = 6"), qint64(1));
    QCOMPARE(sent.snapshots, snapshots);
    // An empty list in the data means that no message is expected. Wrapping it directly would ask
    // for one message without fields, so the two cases are built apart.
    QCOMPARE(sent.messages, message.isEmpty() ? QList<QStringList>() : QList<QStringList>{message});
    // No order on screen (0): nothing is freed.
    QVERIFY(!freeTisch(ctx, 0, 5));
}

// --- Captions, reservations, the refresh query -----------------------------------

void TestTablePlan::captions() {
    // A table without a name gets a made-up caption with a leading space; a given name replaces it
    // entirely.
    QCOMPARE(tischCaption(7, QString()), QString(" Tisch 7"));
    QCOMPARE(tischCaption(7, "Terrasse"), QString("Terrasse"));
    QCOMPARE(tischLabelText(" Tisch 7", " Kasse: 2"), QString(" Tisch 7\r\n Kasse: 2"));
    // The label's own text can be passed in again: what follows the first line is dropped before
    // the new second line is added. An empty second line still leaves the line break.
    QCOMPARE(tischLabelText(" Tisch 7\r\n Kasse: 2", ""), QString(" Tisch 7\r\n"));
    QFETCH(TestBackend, backend);
    KASSE_TISCH_DB(t, backend);
    t.exec("INSERT INTO tbl_tisch_settings (t_Nr, t_name) VALUES (3, 'Bar'), (31, 'Keller'), (4, NULL)");
    // The plan has 30 tables, so the name of table 31 is not read. The NULL name of table 4 leads
    // to the same caption as no name at all.
    const QMap<int, QString> names = readTischNames(t.db(), 30);
    QCOMPARE(names.value(3), QString("Bar"));
    QVERIFY(!names.contains(31));
    QCOMPARE(tischCaption(4, names.value(4)), QString(" Tisch 4"));
    TischContext ctx = contextFor(t, 1, 0, "181");
    QCOMPARE(readTischOrderInfo(ctx, 3).caption, QString("Bar"));
    // The order view writes "Tisch: 7" where the plan writes " Tisch 7"; the two texts are built
    // separately.
    QCOMPARE(readTischOrderInfo(ctx, 7).caption, QString("Tisch: 7"));
}

void TestTablePlan::comingReservation_data() {
    QTest::addColumn<QList<TischReservation>>("rows");
    QTest::addColumn<bool>("coming");
    // Asked at 19:00 on 10 May.
    const QDateTime at18(QDate(2024, 5, 10), QTime(18, 0)), at20(QDate(2024, 5, 10), QTime(20, 0));
    const QDateTime tomorrow(QDate(2024, 5, 11), QTime(12, 30));
    QTest::newRow("none") << QList<TischReservation>{} << false;
    // At 19:00 this one has begun but ends at 20:00. When an end is given, the end decides.
    QTest::newRow("running: end in the future") << QList<TischReservation>{{at18, at20, "Meier"}} << true;
    QTest::newRow("passed") << QList<TischReservation>{{at18.addDays(-1), at20.addDays(-1), "Alt"}} << false;
    // Without an end the start decides, and 18:00 has passed at 19:00, so this one no longer
    // counts.
    QTest::newRow("started, no end") << QList<TischReservation>{{at18, QDateTime(), "Alt"}} << false;
    QTest::newRow("no end, start to come") << QList<TischReservation>{{tomorrow, QDateTime(), ""}} << true;
    QTest::newRow("passed one beside one to come")
        << QList<TischReservation>{{at18.addDays(-1), QDateTime(), "X"}, {tomorrow, QDateTime(), "A"}}
        << true;
}

void TestTablePlan::comingReservation() {
    QFETCH(QList<TischReservation>, rows);
    QFETCH(bool, coming);
    // The time is passed in, so the result does not depend on when the test runs.
    QCOMPARE(hasComingReservation(rows, QDateTime(QDate(2024, 5, 10), QTime(19, 0))), coming);
}

void TestTablePlan::readPlanLastRowDecides() {
    QFETCH(TestBackend, backend);
    KASSE_TISCH_DB(t, backend);
    t.addOrder(2, 2, 1, 181, 1);
    t.addOrder(2, 2, 1, 282, 2); // the same table open on terminal 2: read last, it decides
    t.addOrder(4, 4, 1, 183, 0);
    t.addOrder(121, 121, 2, 181, 1); // a counter order is no table of a 30-table plan
    // Stands beside the open order of table 4, to show that a reservation does not replace the
    // table's holder.
    t.addReservation(4, QDateTime::currentDateTime().addDays(1), QDateTime(), "Meier");
    // Set afterwards to get a row whose terminal is really NULL, not 0. The plan must read it as 0
    // and still know the operator.
    t.exec("UPDATE tbl_tische SET KassenID = NULL WHERE TischNr = 4");
    const auto plan = readTischPlan(t.db(), 30);
    QVERIFY(plan);
    // All 30 tables have an entry, also those without a row.
    QCOMPARE(plan->size(), 30);
    // Entries are counted from 0, so at(1) is table 2 and at(3) is table 4.
    QCOMPARE(plan->at(1).kassenID, 2);
    QCOMPARE(plan->at(1).personalID, qint64(282));
    QCOMPARE(plan->at(3).kassenID, 0);
    QCOMPARE(plan->at(3).personalID, qint64(183));
    QCOMPARE(plan->at(3).reservations.size(), 1);
    QCOMPARE(plan->at(3).reservations[0].name, QString("Meier"));
    // A missing end comes back as an invalid date, the form in which hasComingReservation() is
    // given it in the tests above.
    QVERIFY(!plan->at(3).reservations[0].bis.isValid());
    QCOMPARE(plan->at(0).personalID, qint64(0));
    // Two terminals have table 2 open. Here the answer is terminal 1, while the plan shows
    // terminal 2 for the same rows.
    QCOMPARE(getTischKassenID(t.db(), "0", 2), 1);
    // A table without a row gives 0, for the terminal and for the order number alike.
    QCOMPARE(getTischKassenID(t.db(), "0", 9), 0);
    QCOMPARE(getTischBonNr(t.db(), 2), qint64(2));
    QCOMPARE(getTischBonNr(t.db(), 9), qint64(0));
}

void TestTablePlan::geometry_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QRect>("label");
    // A 5 x 6 grid in a panel of 12000 x 9000 twips: cells 2343 x 1445.
    QTest::newRow("first") << 0 << QRect(45, 45, 2343, 1445);
    QTest::newRow("end of row 1") << 4 << QRect(45 + 4 * 2388, 45, 2343, 1445);
    // Index 5 is the first label of the second row, because 5 labels fit into one row.
    QTest::newRow("row 2") << 5 << QRect(45, 45 + 1490, 2343, 1445);
    QTest::newRow("beyond the grid: below the panel") << 30 << QRect(45, 45 + 6 * 1490, 2343, 1445);
}

void TestTablePlan::geometry() {
    QFETCH(int, index);
    QFETCH(QRect, label);
    QCOMPARE(tischLabelRect(index, 5, 6, 12000, 9000), label);
    // Left plus width is used because QRect::right() is one less than that sum, a leftover of its
    // integer definition.
    QCOMPARE(reservIconPos(label), QPoint(label.left() + label.width() - 330, label.top() + 30));
    // Badges: five to a row in a panel 12000 wide, each (12000 - 180) / 5 - 30 = 2334 wide.
    QCOMPARE(parkingBadgeRect(0, 12000), QRect(45, 45, 2334, 580));
    // Index 6 is the second badge of the second row: one step of 2394 to the right, and 630 down
    // from 45, which gives 675.
    QCOMPARE(parkingBadgeRect(6, 12000), QRect(45 + 2394, 675, 2334, 580));
}

// --- Badges, counts, takeover ----------------------------------------------------

void TestTablePlan::parkingOrders() {
    QFETCH(TestBackend, backend);
    KASSE_TISCH_DB(t, backend);
    t.addOrder(121, 121, 2, 181, 1, 1, 4);
    t.addOrder(122, 122, 2, 181, 1, 0, 5); // no line yet: not counted
    t.addOrder(123, 123, 2, 182, 1, 1, 6); // another waiter's
    // This order is marked as having lines, but none is added for it. It is counted and listed all
    // the same, with a total of 0,00.
    t.addOrder(131, 131, 3, 181, 1, 1, 1);
    // The discount is a percentage of the whole order: 2 * 3.50 + 1 * 4.00 = 11.00, less 10
    // percent is 9.90.
    t.exec("UPDATE tbl_tische SET KundenRabatt = 10 WHERE BonNr = 121");
    t.addLine(121, 2, 3.5);
    t.addLine(121, 1, 4.0);
    const TischContext ctx = contextFor(t, 1, 0, "181");
    // Of the three counter orders 121 alone counts: 122 has no line yet and 123 belongs to
    // operator 182.
    QCOMPARE(countOwnOrders(ctx, CounterOrder), std::optional<int>(1));
    QCOMPARE(countOwnOrders(ctx, TakeawayOrder), std::optional<int>(1));
    const QList<ParkingOrder> counter = readParkingOrders(ctx, CounterOrder);
    QCOMPARE(counter.size(), 1);
    QCOMPARE(counter[0].bonNr, qint64(121));
    QCOMPARE(counter[0].alias, 4);
    QCOMPARE(counter[0].total, 9.9);
    QCOMPARE(parkingBadgeText(CounterOrder, counter[0]), QString(" Tresen 4\r\n Gesamt: 9,90"));
    const QList<ParkingOrder> takeaway = readParkingOrders(ctx, TakeawayOrder);
    QCOMPARE(takeaway.size(), 1);
    QCOMPARE(parkingBadgeText(TakeawayOrder, takeaway[0]), QString(" Bestellung 1\r\n Gesamt: 0,00"));
    QString error;
    // Makes the next query fail. It has to come last, since nothing can be read from the table
    // afterwards.
    t.exec("DROP TABLE tbl_tische");
    // A failed query gives an empty optional and fills the error text, so a caller can tell it
    // from a count of 0.
    QVERIFY(!countOwnOrders(ctx, CounterOrder, &error));
    QVERIFY(!error.isEmpty());
}

void TestTablePlan::selectAndTakeOver() {
    QFETCH(TestBackend, backend);
    KASSE_TISCH_DB(t, backend);
    t.addOrder(3, 3, 1, 382, 3);
    t.addLine(3, 1, 2.0, "382");
    t.addLine(3, 2, 1.0, "382");
    // A line of the same operator in another order, to show that a takeover stays within the
    // chosen table.
    t.addLine(4, 1, 1.0, "382");
    Sent sent;
    TischContext main = contextFor(t, 1, 1, "181", &sent);
    // Table 0 means that no table is chosen.
    QCOMPARE(selectTischAction(main, 0), SelectTischAction::Nothing);
    // The main till has to ask, because table 3 is held by terminal 3.
    QCOMPARE(selectTischAction(main, 3), SelectTischAction::AskTakeover);
    QCOMPARE(selectTischAction(main, 5), SelectTischAction::Open);
    // An order terminal or a single till never takes over.
    QCOMPARE(selectTischAction(contextFor(t, 1, 2, "181"), 3), SelectTischAction::Open);
    QCOMPARE(selectTischAction(contextFor(t, 1, 0, "181"), 3), SelectTischAction::Open);
    QVERIFY(takeOverTisch(main, 3));
    // The takeover changes the terminal and the operator of the order together; one without the
    // other would leave the table with a mixed holder.
    QCOMPARE(
        t.count("SELECT COUNT(*) FROM tbl_tische WHERE TischNr = 3 AND KassenID = 1 AND PersonalID = 181"),
        qint64(1));
    // Both lines of the order go to the new operator, while the line in order 4 keeps the old one.
    QCOMPARE(t.count("SELECT COUNT(*) FROM tbl_temp WHERE tpBonID = 3 AND tpKellnerID = '181'"), qint64(2));
    QCOMPARE(t.count("SELECT COUNT(*) FROM tbl_temp WHERE tpBonID = 4 AND tpKellnerID = '382'"), qint64(1));
    // The message carries the table, its new operator and its new terminal, in this order.
    QCOMPARE(sent.messages, (QList<QStringList>{{"38", "3", "181", "1"}}));
    // The table now belongs to the main till, so the same press opens it without asking.
    QCOMPARE(selectTischAction(main, 3), SelectTischAction::Open);
}

void TestTablePlan::parkingButtons_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("maxOrder");
    QTest::addColumn<bool>("badge");
    QTest::addColumn<int>("newOrder"); // -1 keeps its state, else 0/1
    // With no order the new-order key is not given a state, so the caller has to leave it as it
    // is.
    QTest::newRow("none: badge hidden, new-order key untouched") << 0 << 60 << false << -1;
    QTest::newRow("one of 60") << 1 << 60 << true << 1;
    QTest::newRow("59 of 60") << 59 << 60 << true << 1;
    // The limit itself is already too many: at 60 of 60 no further order may be opened, but the
    // open ones can still be reached.
    QTest::newRow("MaxOrder reached") << 60 << 60 << true << 0;
}

void TestTablePlan::parkingButtons() {
    QFETCH(int, count);
    QFETCH(int, maxOrder);
    QFETCH(bool, badge);
    QFETCH(int, newOrder);
    const ParkingButtonState s = parkingButtonState(count, maxOrder);
    QCOMPARE(s.badgeVisible, badge);
    // The key for all orders follows the badge: both need at least one order.
    QCOMPARE(s.allOrdersEnabled, badge);
    // Turns the optional into the number used in the data: -1 when it is empty, otherwise 0 or 1.
    QCOMPARE(s.newOrderEnabled.has_value() ? int(*s.newOrderEnabled) : -1, newOrder);
}

void TestTablePlan::orderCaptions() {
    // The alias is padded to two places, so 4 has two blanks before it and 12 has one.
    QCOMPARE(parkingOrderCaption(TakeawayOrder, 4), QString("außer Haus  4"));
    QCOMPARE(parkingOrderCaption(CounterOrder, 12), QString("Tresenverkauf 12"));
    // Display of width 20: the total line is one longer, the caption is cut.
    const auto lines = tischDisplayLines("Gesamt:", 12.5, "Wintergarten am Fenster", 20);
    // "Gesamt:" has 7 characters, followed by 9 blanks and the 5 characters of the amount: 21 in
    // all.
    QCOMPARE(lines.first, QString("Gesamt:         12,50"));
    QCOMPARE(lines.second, QString("Wintergarten am Fens"));
    // A caption shorter than the display is filled up with blanks: 8 characters and 12 blanks make
    // 20. This way no rest of a longer text can remain on the line.
    QCOMPARE(tischDisplayLines("Gesamt:", 0, "Tisch: 7", 20).second, QString("Tisch: 7            "));
}

// No window is opened here, so the tests run without a GUI application; the rectangles and points
// they use belong to QtCore.
QTEST_GUILESS_MAIN(TestTablePlan)
#include "tst_tableplan.moc"
