/*
 * Checks order-line editing on two levels. The key presses run first on a bare state object with
 * no database, row by row. The edits then run against order 5 on each test backend, where the test
 * acts as the calling screen: it seeds the order, reads the list back, applies one action and
 * compares row counts and the message types collected along the way. A line of order 6 is seeded
 * next to it to show that an edit stays within its own order.
 */
#include "core/database.h"
#include "orderentryfixture.h"
#include "pos/lineedit.h"

#include <QtTest>

using namespace oefix;

// Line editing: the seat and course keys, the immediate cancellation, the
// hand-over of a sent line and the happy-hour price by hand, with their
// effects on tbl_temp, tbl_tische, the storno journal and the audit log.
class TestLineEdit : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this once, after the last test function has run.
    void cleanupTestCase() { releaseOrderDatabase(); }

    // Qt Test pairs the functions by name: the one ending in _data fills the table, then its
    // partner runs once for each row.
    void seatAndCourseKeys_data();
    void seatAndCourseKeys();
    void editEffects_data();
    void editEffects();
};

void TestLineEdit::seatAndCourseKeys_data() {
    QTest::addColumn<QString>("key"); // s seat, g course
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<QString>("gangOn");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("moveLine");
    QTest::addColumn<QString>("value"); // strSitz or strGang afterwards
    QTest::newRow("seat 2 on a touched line") << "s"
                                              << "2"
                                              << "3"
                                              << "0"
                                              << "2 Sitz" << true << "2";
    // With no clicked line the seat is still stored and shown, but moveLine stays false: compared
    // with the row above, only strClickedLine differs.
    QTest::newRow("seat 2 after a refresh") << "s"
                                            << "2"
                                            << ""
                                            << "0"
                                            << "2 Sitz" << false << "2";
    // The caption is the digits followed by " Sitz", so empty digits leave the leading blank in
    // place. A touched line alone is not enough for moveLine.
    QTest::newRow("seat without digits") << "s"
                                         << ""
                                         << "3"
                                         << "0"
                                         << " Sitz" << false << "";
    QTest::newRow("course 1 on a touched line") << "g"
                                                << "1"
                                                << "3"
                                                << "0"
                                                << "1 Gang" << true << "1";
    // While strGangOn is "1" the press switches the course off: the typed 4 is ignored, strGang
    // becomes empty and the caption goes back to plain "Gang".
    QTest::newRow("course pressed again") << "g"
                                          << "4"
                                          << "3"
                                          << "1"
                                          << "Gang" << false << "";
}

void TestLineEdit::seatAndCourseKeys() {
    QFETCH(QString, key);
    QFETCH(QString, digits);
    QFETCH(QString, clicked);
    QFETCH(QString, gangOn);
    QFETCH(QString, caption);
    QFETCH(bool, moveLine);
    QFETCH(QString, value);
    OrderEntryState s;
    s.strNumInput = digits;
    s.strClickedLine = clicked;
    s.strHiddenTempProd = "17";
    s.strGangOn = gangOn;
    // Preset to values no row expects afterwards, so a key that leaves strGang or intKeyTarget
    // alone cannot pass.
    s.strGang = "9";
    s.intKeyTarget = 2;
    const KeyEffect e = key == "s" ? pressSeatKey(s) : pressCourseKey(s);
    QCOMPARE(e.caption, caption);
    QCOMPARE(e.moveLine, moveLine);
    QCOMPARE(key == "s" ? s.strSitz : s.strGang, value);
    QCOMPARE(s.intKeyTarget, 0);
    // The press that switches the course off is exempt, because it does not use the typed digits.
    if (!(key == "g" && gangOn == "1")) QVERIFY(s.strNumInput.isEmpty());
}

namespace {

// Stores one line of an order and returns its ID. The price fills both tpProdPrice and
// tpProdAltPrice, printed goes to tpBestellPrint, and a keyId other than 0 ties the line to the
// one it depends on.
qint64 addLine(qint64 bonNr, const QString& name, double price, int vol, int printed, qint64 keyId = 0) {
    exec(
        "INSERT INTO tbl_temp (tpBonID, tpProdID, tpPLU, tpProdName, tpProdPrice, tpProdAltPrice, tpProdTax, "
        "tpProdTax2, tpProdVol, tpDate, tpKellnerID, tpCatID, tpHHRabatt, tpMode, tpBestellMode, "
        "tpBestellPrint, "
        "tpBestellTalonPrint, tpKeyID, tpSitzplatz, tpGang) "
        "VALUES (?, 9001, 'HH1', ?, ?, ?, 7.7, 2.5, ?, '2024-01-01 20:00:00', '181', 3, 1, 2, 1, ?, 0, ?, "
        "'', '')",
        {bonNr, name, price, price, vol, printed, keyId});
    // Relies on the row just inserted having the highest ID, so nothing else may insert into
    // tbl_temp in between.
    const qint64 id = value("SELECT MAX(ID) FROM tbl_temp").toLongLong();
    exec("UPDATE tbl_temp SET tpTerminalID = ID WHERE ID = ?", {id});
    return id;
}

} // namespace

void TestLineEdit::editEffects_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("linesBefore"); // lines of order 5 (the first is edited)
    QTest::addColumn<int>("sent");        // the edited line was sent
    QTest::addColumn<QString>("check");   // a count that must be 1 afterwards
    QTest::addColumn<int>("linesAfter");
    QTest::addColumn<int>("tischeAfter");
    QTest::addColumn<int>("monitoringAfter");
    QTest::addColumn<QStringList>("messageTypes");

    for (TestBackend b : testBackends()) {
        // Starts a row named after backend and case with the backend already filled in, so the
        // values that follow begin at the action column.
        auto row = [&](const char* name) -> QTestData& { return QTest::newRow(rowName(b, name)) << b; };
        // linesBefore leaves out the dependent line, while linesAfter counts it: 2 before means
        // Erste, its Beilage and Zweite, hence 3 after an edit that deletes nothing.
        row("seat 2") << "seat" << 2 << 0
                      << "SELECT COUNT(*) FROM tbl_temp WHERE tpSitzplatz = '2' AND tpProdName = 'Erste'" << 3
                      << 1 << 0 << QStringList{"34"};
        row("course 3") << "course" << 2 << 0
                        << "SELECT COUNT(*) FROM tbl_temp WHERE tpGang = '3' AND tpProdName = 'Erste'" << 3
                        << 1 << 0 << QStringList{"35"};
        // Three stored lines shrink to one, since Beilage goes with Erste and Zweite stays. The
        // journal gets a single row with the unit price 4 and the quantity 2, not the total of 8.
        row("cancel one of two with its dependent line")
            << "cancel" << 2 << 0
            << "SELECT COUNT(*) FROM TBL_MONITORING WHERE M_MODE = 2 AND M_DESCR = 'Erste' AND StornoPreis = "
               "4 "
               "AND StornoMenge = 2 AND StornoID = 0 AND M_USER = '1' AND KassenID = 1"
            << 1 << 1 << 1 << QStringList{"4"};
        row("cancel the only line frees the table")
            << "cancel" << 1 << 0 << "SELECT COUNT(*) FROM TBL_MONITORING WHERE M_MODE = 2" << 0 << 0 << 1
            << QStringList{"4", "2"};
        // Nothing may change yet: all three lines, the table and the empty journal stay, and no
        // message goes out.
        row("sent line waits for the reason")
            << "cancel" << 2 << 1 << "SELECT COUNT(*) FROM tbl_temp WHERE tpProdName = 'Erste'" << 3 << 1 << 0
            << QStringList{};
        // A print under way, or one that was interrupted, may have reached
        // the kitchen: the line is cancelled as a sent one.
        row("line claimed by a print under way waits for the reason")
            << "cancel" << 2 << -4 << "SELECT COUNT(*) FROM tbl_temp WHERE tpProdName = 'Erste'" << 3 << 1
            << 0 << QStringList{};
        row("line of an interrupted print waits for the reason")
            << "cancel" << 2 << 3 << "SELECT COUNT(*) FROM tbl_temp WHERE tpProdName = 'Erste'" << 3 << 1 << 0
            << QStringList{};
        // 5,00 less 20 % gives 4,00, which is also the price the line was stored with. The visible
        // change in the row is therefore tpHHRabatt, going from 1 to 0.
        row("happy-hour price of today's price") << "hh" << 2 << 0
                                                 << "SELECT COUNT(*) FROM tbl_temp WHERE tpProdName = "
                                                    "'Erste' AND tpProdPrice = 4 AND tpProdAltPrice = 4 "
                                                    "AND tpHHRabatt = 0"
                                                 << 3 << 1 << 0 << QStringList{"36"};
    }
}

void TestLineEdit::editEffects() {
    QFETCH(TestBackend, backend);
    QFETCH(QString, action);
    QFETCH(int, linesBefore);
    QFETCH(int, sent);
    QFETCH(QString, check);
    QFETCH(int, linesAfter);
    QFETCH(int, tischeAfter);
    QFETCH(int, monitoringAfter);
    QFETCH(QStringList, messageTypes);
    ORDER_TEST_DATABASE(backend);

    // Order 5 with its lines (the first with a dependent line), order 6 untouched.
    exec("INSERT INTO tbl_tische (BonNr, TischNr, EbeneID, PersonalID, settMode, aktive, TischAlias, "
         "KassenID) "
         "VALUES (5, 5, 0, 181, 1, 1, 1, 1)");
    const qint64 first = addLine(5, "Erste", 4.0, 2, sent);
    if (linesBefore > 1) {
        addLine(5, "Beilage", 0, 1, sent, first);
        addLine(5, "Zweite", 6.5, 1, 0);
    }
    // Belongs to order 6 but carries the key of the edited line, so a cancellation that removed
    // dependent lines by tpKeyID alone, without the order number, would fail the count for order
    // 6.
    addLine(6, "Fremd", 3.0, 1, 0, first);
    // The article costs 5,00 today with 20 % on Mondays.
    exec("UPDATE tbl_artikel SET Price = 5 WHERE oID = 9001");
    exec("UPDATE tbl_happyhour SET Rabatt = 20 WHERE CatID = 3");

    OrderContext ctx = tableContext(monday(20, 0));
    ctx.kassenStatus = 2;
    QStringList types;
    // Keeps only the first field of each message, in sending order, for the comparison at the end.
    ctx.sendTerminalMessage = [&](const QStringList& fields) { types << fields.value(0); };
    OrderEntryState state;
    state.strHiddenTempProd = QString::number(first);
    state.strClickedLine = "1";

    const std::optional<OrderList> list =
        readOrderList(objConn(), OrderListQuery{5, ctx.kellnerID, 0, 0, QString()});
    QVERIFY(list);
    const OrderListItem item = list->items.first();
    // The list item and strHiddenTempProd must mean the same line, because the cancellation is
    // prepared from both.
    QCOMPARE(item.col(wareCol::ID), QString::number(first));

    // The key functions only change the state, so for seat and course the test itself writes the
    // line and sends the message. In the other two branches the called functions do both.
    if (action == "seat") {
        state.strNumInput = "2";
        const KeyEffect e = pressSeatKey(state);
        QVERIFY(e.moveLine);
        QVERIFY(setLineSeat(objConn(), state.strHiddenTempProd, state.strSitz));
        ctx.sendTerminalMessage(
            {"34", lineTerminalId(objConn(), state.strHiddenTempProd), "5", state.strSitz});
    } else if (action == "course") {
        state.strNumInput = "3";
        QVERIFY(pressCourseKey(state).moveLine);
        QVERIFY(setLineCourse(objConn(), state.strHiddenTempProd, state.strGang));
        ctx.sendTerminalMessage(
            {"35", lineTerminalId(objConn(), state.strHiddenTempProd), "5", state.strGang});
    } else if (action == "cancel") {
        const DeleteRequest request = prepareDelete(state, item);
        // Any tpBestellPrint other than 0 counts as sent, so 1, 3 and -4 all lead to right 12 and
        // action "10", and 0 to right 11 and action "9".
        QCOMPARE(request.sent, sent != 0);
        QCOMPARE(request.right, sent ? 12 : 11);
        QCOMPARE(state.strAdminAction, QString(sent ? "10" : "9"));
        QCOMPARE(state.intZutatMode, 2);
        // For a sent line the test stops after the preparation, so the counts below show that
        // preparing alone deletes nothing.
        if (!request.sent) {
            CancelServices services;
            services.freeTisch = [&] { announceTischFreed(ctx.tischContext(), ctx.bonNr, ctx.tischNr); };
            QCOMPARE(cancelLineNow(ctx, state, countOrderLines(list->items), services),
                     DeleteStep::Cancelled);
            // The action that prepareDelete stored must be cleared once the line is gone.
            QVERIFY(state.strAdminAction.isEmpty());
            const QStringList audit = auditLines();
            // One entry describes the article and one names the line ID. The dependent line gets
            // no entry of its own, even when it is removed as well.
            QCOMPARE(audit.size(), 2);
            QCOMPARE(audit[0], "Sofort Storno Artikel: Erste | PLU: HH1 | Preis: 4; Bestellung Tisch: 5");
            QCOMPARE(audit[1], "Sofort Storno Artikel: " + QString::number(first));
        }
    } else if (action == "hh") {
        const HHPriceResult r = setHHPrice(ctx, state.strHiddenTempProd);
        QVERIFY(r.changed);
        QCOMPARE(r.price, 4.0);
        QCOMPARE(r.rabatt, 20);
    }

    QCOMPARE(count(check), 1);
    QCOMPARE(count("SELECT COUNT(*) FROM tbl_temp WHERE tpBonID = 5"), linesAfter);
    QCOMPARE(count("SELECT COUNT(*) FROM tbl_temp WHERE tpBonID = 6"), 1);
    QCOMPARE(count("SELECT COUNT(*) FROM tbl_tische"), tischeAfter);
    QCOMPARE(count("SELECT COUNT(*) FROM TBL_MONITORING"), monitoringAfter);
    // Compares order and number too, so an extra message fails as much as a missing one.
    QCOMPARE(types, messageTypes);
}

// No widgets are used, so a main without a GUI application is enough. The moc include after it is
// needed because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestLineEdit)
#include "tst_lineedit.moc"
