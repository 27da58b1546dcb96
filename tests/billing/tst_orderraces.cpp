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
}

double units(BillingFixture& fx, const QString& where = QString()) {
    return fx
        .scalar("SELECT COALESCE(SUM(tpProdVol), 0) FROM tbl_temp WHERE tpPLU <> 'KRT'" +
                (where.isEmpty() ? QString() : " AND " + where))
        .toDouble();
}

double sold(BillingFixture& fx) {
    return fx.scalar("SELECT COALESCE(SUM(ProdVol), 0) FROM tbl_vwaren WHERE PLU <> 'KRT'").toDouble();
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
        QStringList results;
        QVERIFY2(workers.run(round, &results, &why, afterGo), qPrintable(why));
        const QString info = QString("round %1: %2 | %3").arg(round).arg(results[0], results[1]);
        seen[results[0].section(' ', 0, 0) + " / " + results[1].section(' ', 0, 0)]++;

        // Each says what it did in the program's words.
        const QStringList allowed[] = {firstIs.split('|'), secondIs.split('|')};
        for (int i = 0; i < 2; ++i) {
            QVERIFY2(allowed[i].contains(results[i].section(' ', 0, 0)), qPrintable(info));
            for (const char* serverText :
                 {"deadlock", "40P01", "40001", "ERROR", "serialize", "database is locked"})
                QVERIFY2(!results[i].contains(serverText, Qt::CaseInsensitive), qPrintable(info));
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
            QVERIFY2(printed + toSend == unitsBefore,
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
