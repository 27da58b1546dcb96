#include "billing/billbooking.h"
#include "billingfixture.h"
#include "core/database.h"
#include "core/sqldialect.h"
#include "roundworkers.h"

#include <QThread>
#include <QtTest>

// Two terminals (processes with their own connections) working on the same
// order at the same moment: moves, cancellations, bills, closings, handovers
// and Saldo against each other.  Whatever meets whatever, after each round:
// no open line is without its table row, every unit is billed once or still
// open (or was cancelled by the one that said so), every unit is on one
// kitchen ticket, and no terminal saw the server's words for a lock conflict.
//
// The slow step of each pair is widened on purpose (the worker's jobs wait
// 300 ms in it, see consume_worker), and on a server the test itself holds
// the source lines for a moment where a move must wait for them.
class TestOrderRaces : public QObject {
    Q_OBJECT
private slots:
    // The close of table 9 comes while a move onto it waits for the source's
    // lines.
    void moveOntoClosingOrder_data();
    void moveOntoClosingOrder() { runRaces(); }
    // The dialog moved every unit away; a line booked onto the table before
    // the dialog has read its grid again keeps its table.
    void moveAllAgainstNewLine_data();
    void moveAllAgainstNewLine() { runRaces(); }
    void cancelLastLineAgainstNewLine_data();
    void cancelLastLineAgainstNewLine() { runRaces(); }
    void cancelLastLineAgainstMoveOntoTable_data();
    void cancelLastLineAgainstMoveOntoTable() { runRaces(); }
    void paymentAgainstNewLine_data();
    void paymentAgainstNewLine() { runRaces(); }
    // The close holds the order's lines while the handover comes.
    void handoverAgainstClose_data();
    void handoverAgainstClose() { runRaces(); }
    void closeAgainstMove_data();
    void closeAgainstMove() { runRaces(); }
    // The kitchen printer takes its time while the units move away.
    void saldoAgainstMove_data();
    void saldoAgainstMove() { runRaces(); }
    void saldoTalonsAgainstMove_data();
    void saldoTalonsAgainstMove() { runRaces(); }
    // The list on screen still shows the line unsent when the delete key
    // comes after another terminal's Saldo.
    void cancelAfterSaldo_data();
    void cancelAfterSaldo() { runRaces(); }
    // A free text typed while the order is closed or paid elsewhere.
    void freeTextAgainstClose_data();
    void freeTextAgainstClose() { runRaces(); }
    void freeTextAgainstPayment_data();
    void freeTextAgainstPayment() { runRaces(); }
    void customerLinkAgainstPayment_data();
    void customerLinkAgainstPayment() { runRaces(); }
    // The booking pauses inside its transaction while the Z closing runs.
    void zClosingAgainstBooking_data();
    void zClosingAgainstBooking() { runRaces(); }
    void reactivationAgainstClose_data();
    void reactivationAgainstClose() { runRaces(); }

private:
    void runRaces();
};

namespace {

constexpr int kRounds = 20;

// The order on table 5: 2 soups, 3 beers and a schnitzel (six units), or the
// single beer of a cancellation; table 7 holds 2 soups to be moved over;
// table 9 one beer of its own when it is the order being closed.
void layOrders(BillingFixture& fx, const QString& layout) {
    fx.exec("DELETE FROM tbl_temp");
    fx.exec("DELETE FROM tbl_tische");
    auto table = [&fx](int n) {
        fx.exec("INSERT INTO tbl_tische (EbeneID, TischNr, BonNr, settMode, PersonalID, KassenID, aktive) "
                "VALUES (0, ?, ?, 1, 182, 1, 1)",
                {n, n});
    };
    table(5);
    if (layout == "one beer") {
        fx.addOrderLine(5, "2201", "Lagerbier 5dl", 6.5, 1, 7.7, 7.7);
    } else {
        fx.addOrderLine(5, "0101", "Tagessuppe", 8.5, 2, 7.7, 2.5);
        fx.addOrderLine(5, "2201", "Lagerbier 5dl", 6.5, 3, 7.7, 7.7);
        fx.addOrderLine(5, "0201", "Wiener Schnitzel", 32.0, 1, 7.7, 2.5);
    }
    if (layout == "one beer") {
        table(7);
        fx.addOrderLine(7, "0101", "Tagessuppe", 8.5, 2, 7.7, 2.5);
    }
    if (layout == "target open") {
        table(9);
        fx.addOrderLine(9, "2201", "Lagerbier 5dl", 6.5, 1, 7.7, 7.7);
    }
    if (layout == "six units, a paid bill") {
        // Table 5 is the order of terminal 3, where the bill is reactivated.
        fx.exec("UPDATE tbl_tische SET KassenID = 3 WHERE BonNr = 5");
        // The bill the reactivation puts back onto table 5: two soups.
        BillBooking b;
        LineRow soup(18);
        soup[1] = "0101", soup[3] = "Tagessuppe", soup[4] = "2", soup[5] = "17,00", soup[6] = "2,5";
        soup[7] = "8,50", soup[8] = "1", soup[10] = "1", soup[17] = "7,7";
        b.lines << soup;
        b.operatorId = "182";
        b.cashmode = "Bar";
        b.tischText = "Reaktivierung";
        b.kassenId = 1;
        QSqlDatabase db = objConn();
        const BookingResult r = bookRechnungOn(db, b);
        if (!r.ok) qFatal("bill to reactivate: %s", qPrintable(r.error));
    }
}

double units(BillingFixture& fx, const QString& where = QString()) {
    return fx
        .scalar("SELECT COALESCE(SUM(tpProdVol), 0) FROM tbl_temp WHERE tpPLU <> 'KRT'" +
                (where.isEmpty() ? QString() : " AND " + where))
        .toDouble();
}

// The units billed, less those a storno bill gave back (a reactivation).
double sold(BillingFixture& fx) {
    return fx
        .scalar("SELECT COALESCE(SUM(CASE WHEN b.Artikel = 'Storno' THEN -v.ProdVol ELSE v.ProdVol END), 0) "
                "FROM tbl_vwaren v JOIN tbl_bestellungen b ON b.ID = v.BonNr WHERE v.PLU <> 'KRT'")
        .toDouble();
}

} // namespace

// One race: the orders laid out, the two terminals' jobs (job, order,
// start, see consume_worker) and the result words each may answer with.
struct Race {
    QString layout;
    QStringList first, second;
    QString firstIs, secondIs;
    bool holdSource = false; // the test holds table 5's lines 400 ms after the go (server)
};

void raceRows(const Race& race) {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QStringList>("second");
    QTest::addColumn<QString>("firstIs");
    QTest::addColumn<QString>("secondIs");
    QTest::addColumn<bool>("holdSource");
    for (TestBackend b : testBackends()) {
        if (b == TestBackend::OdbcPostgreSQL) continue; // the same server as PostgreSQL
        QTest::newRow(backendLabel(b).toUtf8().constData())
            << b << race.layout << race.first << race.second << race.firstIs << race.secondIs
            << race.holdSource;
    }
}

void TestOrderRaces::moveOntoClosingOrder_data() {
    raceRows(
        {"target open", {"moveall=9", "5", "0"}, {"close", "9", "150:20"}, "MOVED|REFUSED", "CLOSED", true});
}

void TestOrderRaces::moveAllAgainstNewLine_data() {
    raceRows({"six units", {"moveall=9", "5", "0"}, {"add", "5", "60:20"}, "MOVED", "ADDED"});
}

void TestOrderRaces::cancelLastLineAgainstNewLine_data() {
    raceRows({"one beer", {"cancel", "5", "0"}, {"add", "5", "60:20"}, "CANCELLED", "ADDED"});
}

void TestOrderRaces::cancelLastLineAgainstMoveOntoTable_data() {
    raceRows({"one beer", {"cancel", "5", "0"}, {"movein=7", "5", "60:20"}, "CANCELLED", "MOVED"});
}

void TestOrderRaces::paymentAgainstNewLine_data() {
    raceRows({"six units", {"pay", "5", "0"}, {"add", "5", "0:20"}, "BOOKED", "ADDED"});
}

void TestOrderRaces::handoverAgainstClose_data() {
    raceRows({"six units", {"closeslow", "5", "0"}, {"handover", "5", "100:20"}, "CLOSED", "HANDED"});
}

void TestOrderRaces::closeAgainstMove_data() {
    raceRows({"six units",
              {"closeslow", "5", "0"},
              {"moveall=9", "5", "100:20"},
              "CLOSED|EMPTY",
              "MOVED|REFUSED"});
}

void TestOrderRaces::saldoAgainstMove_data() {
    raceRows({"six units", {"saldo", "5", "0"}, {"moveall=9", "5", "100:20"}, "SENT", "MOVED"});
}

void TestOrderRaces::saldoTalonsAgainstMove_data() {
    raceRows({"six units", {"saldotalon", "5", "0"}, {"moveall=9", "5", "100:20"}, "SENT", "MOVED"});
}

void TestOrderRaces::cancelAfterSaldo_data() {
    raceRows({"one beer", {"saldo", "5", "0"}, {"cancelstale", "5", "0:150"}, "SENT", "CANCELLED"});
}

void TestOrderRaces::freeTextAgainstClose_data() {
    raceRows({"six units", {"closeslow", "5", "0"}, {"freetext", "5", "100:100"}, "CLOSED|EMPTY", "NOTED"});
}

void TestOrderRaces::freeTextAgainstPayment_data() {
    raceRows({"six units", {"pay", "5", "0"}, {"freetext", "5", "0:20"}, "BOOKED", "NOTED"});
}

void TestOrderRaces::customerLinkAgainstPayment_data() {
    raceRows({"six units", {"pay", "5", "0"}, {"link", "5", "0:20"}, "BOOKED", "LINKED|REFUSED"});
}

void TestOrderRaces::zClosingAgainstBooking_data() {
    raceRows({"six units", {"settleslow", "5", "0"}, {"zclose", "5", "1050:0"}, "BOOKED", "ZCLOSED"});
}

void TestOrderRaces::reactivationAgainstClose_data() {
    raceRows({"six units, a paid bill",
              {"closeslow", "5", "0"},
              {"reactivate", "5", "0:60"},
              "CLOSED|EMPTY",
              "REACTIVATED"});
}

void TestOrderRaces::runRaces() {
    QFETCH(TestBackend, backend);
    QFETCH(QString, layout);
    QFETCH(QStringList, first);
    QFETCH(QStringList, second);
    QFETCH(QString, firstIs);
    QFETCH(QString, secondIs);
    QFETCH(bool, holdSource);
    KASSE_BILLING_FIXTURE(fx, backend);
    const bool server = sql::backend(objConn()) == sql::Backend::PostgreSQL;
    holdSource = holdSource && server;
    const bool saldo = first[0].startsWith("saldo");
    // The flag a Saldo's documents set: the tickets' or the talons'.
    const QString sentFlag = first[0] == "saldotalon" ? "tpBestellTalonPrint" : "tpBestellPrint";

    RoundWorkers workers;
    QString why;
    QVERIFY2(workers.start(fx, {first, second}, kRounds, &why), qPrintable(why));
    QMap<QString, int> seen;
    for (int round = 1; round <= kRounds; ++round) {
        layOrders(fx, layout);
        const double unitsBefore = units(fx);
        const double soldBefore = sold(fx);
        std::function<void()> afterGo;
        if (holdSource) {
            // The source's lines are held, so that the move waits for them
            // with everything it took before.
            fx.exec("BEGIN");
            fx.exec("SELECT ID FROM tbl_temp WHERE tpBonID = 5 FOR UPDATE");
            afterGo = [&fx] {
                QThread::msleep(400);
                fx.exec("COMMIT");
            };
        }
        const int withReasonBefore = fx.count("TBL_MONITORING", "M_MODE = 1");
        QStringList results;
        QVERIFY2(workers.run(round, &results, &why, afterGo), qPrintable(why));
        const QString info = QString("round %1: %2 | %3").arg(round).arg(results[0], results[1]);
        // The outcome of each (a cancellation with its road).
        auto outcome = [](const QString& r) {
            return r.startsWith("CANCELLED ") ? r.section(' ', 0, 0) + ' ' + r.section(' ', 2, 2)
                                              : r.section(' ', 0, 0);
        };
        seen[outcome(results[0]) + " / " + outcome(results[1])]++;

        // Each says what it did in the program's words.
        const QStringList allowed[] = {firstIs.split('|'), secondIs.split('|')};
        for (int i = 0; i < 2; ++i) {
            QVERIFY2(allowed[i].contains(results[i].section(' ', 0, 0)), qPrintable(info));
            for (const char* serverText :
                 {"deadlock", "40P01", "40001", "ERROR", "serialize", "database is locked"})
                QVERIFY2(!results[i].contains(serverText, Qt::CaseInsensitive), qPrintable(info));
        }
        // An order has one table row, and a row with a customer has lines.
        QCOMPARE(
            fx.scalar("SELECT COUNT(*) FROM (SELECT BonNr FROM tbl_tische WHERE BonNr <> 0 GROUP BY BonNr "
                      "HAVING COUNT(*) > 1) twice")
                .toInt(),
            0);
        QVERIFY2(fx.scalar("SELECT COUNT(*) FROM tbl_tische o WHERE KundenNr <> 0 AND NOT EXISTS "
                           "(SELECT 1 FROM tbl_temp t WHERE t.tpBonID = o.BonNr)")
                         .toInt() == 0,
                 qPrintable(info + ", a customer left on a table without lines"));
        // Every bill counts for a staff member: the waiter of the order (2,
        // 3 after the handover) or the one who paid (1), never an operator
        // id with another terminal's prefix.
        for (const QVariant& staff : fx.column("SELECT DISTINCT PersonalID FROM tbl_bestellungen"))
            QVERIFY2(QStringList({"1", "2", "3"}).contains(staff.toString()),
                     qPrintable(info + ", a bill of staff " + staff.toString()));
        // A Z closing holds exactly the bills stamped before its end.
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM tbl_bestellungen b WHERE b.Zabschlag = '0' AND b.Datum < "
                           "(SELECT MAX(z.DatumBis) FROM tbl_zabschlag z)")
                     .toInt(),
                 0);
        for (const QVariant& nr : fx.column("SELECT Nr FROM tbl_zabschlag"))
            QVERIFY2(fx.scalar("SELECT COUNT(*) FROM tbl_bestellungen WHERE Zabschlag = ? AND Datum >= "
                               "(SELECT DatumBis FROM tbl_zabschlag WHERE Nr = ?)",
                               {nr.toString(), nr})
                             .toInt() == 0,
                     qPrintable(info + ", Z " + nr.toString() + " holds a bill stamped after it"));
        // A cancellation after the Saldo sent the line asks for a reason and
        // prints the kitchen's slip; before it, it is the immediate one.
        double cancelledUnsent = 0;
        for (const QString& r : results)
            if (r.startsWith("CANCELLED") && r.section(' ', 2, 2) == "NOW")
                cancelledUnsent += r.section(' ', 1, 1).toDouble();
        if (saldo && results[1].startsWith("CANCELLED")) {
            const bool sentFirst = results[0].section(' ', 1, 1).toDouble() > 0;
            QVERIFY2(results[1].section(' ', 2) == (sentFirst ? "REASON 1" : "NOW"), qPrintable(info));
            // The monitoring row records it as a cancellation with a reason,
            // never "Sofort Storno".
            QCOMPARE(fx.count("TBL_MONITORING", "M_MODE = 1") > withReasonBefore, sentFirst);
        }
        // No open line without its table row.
        const int withoutTable = fx.scalar("SELECT COUNT(*) FROM tbl_temp t WHERE NOT EXISTS "
                                           "(SELECT 1 FROM tbl_tische o WHERE o.BonNr = t.tpBonID)")
                                     .toInt();
        QVERIFY2(withoutTable == 0, qPrintable(info + QString(", %1 lines without table").arg(withoutTable)));
        // Every unit billed once or still open, less what was cancelled.
        double added = 0, cancelled = 0;
        for (const QString& r : results) {
            if (r.startsWith("ADDED")) added += 1;
            if (r.startsWith("CANCELLED")) cancelled += r.section(' ', 1, 1).toDouble();
        }
        const double billed = sold(fx) - soldBefore;
        QVERIFY2(billed + units(fx) == unitsBefore + added - cancelled,
                 qPrintable(info + QString(" billed %1 open %2").arg(billed).arg(units(fx))));
        // Every unit on one kitchen ticket: the ones not on this Saldo's
        // tickets are still to send, wherever they went.
        QCOMPARE(fx.count("tbl_temp", sentFlag + " < 0"), 0);
        if (saldo) {
            const double printed = results[0].section(' ', 1, 1).toDouble();
            const double toSend = units(fx, "COALESCE(" + sentFlag + ", 0) = 0");
            QVERIFY2(printed + toSend == unitsBefore - cancelledUnsent,
                     qPrintable(info + QString(" still to send %1").arg(toSend)));
        }
    }
    QVERIFY2(workers.finish(&why), qPrintable(why));
    QStringList outcomes;
    for (auto it = seen.cbegin(); it != seen.cend(); ++it)
        outcomes << QString("%1 x%2").arg(it.key()).arg(it.value());
    qInfo("%s", qPrintable(outcomes.join(", ")));
}

QTEST_MAIN(TestOrderRaces)
#include "tst_orderraces.moc"
