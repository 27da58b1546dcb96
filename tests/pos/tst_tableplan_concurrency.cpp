// Two terminals on one shared database open orders at the same moment.

#include "pos/tableplan.h"

#include "core/sqldialect.h"
#include "tischtestdb.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QTest>
#include <QUuid>
#include <barrier>
#include <thread>

namespace {

enum class Race { SameTable, CounterOrders };
constexpr int kRounds = 25;

struct Round {
    OpenedOrder a, b;
    qint64 rows = -1; // order rows after both terminals ran
};

// One terminal: its own connection, made and used in its own thread, which
// runs one opening per round.  Every round starts at the same barrier as the
// other terminal's, so that the two really overlap; between rounds the test
// empties tbl_tische.
void runTerminal(const DatabaseSettings& settings, int kassenID, Race race, std::barrier<>& sync,
                 QList<OpenedOrder>& results) {
    const QString name = "terminal_" + QUuid::createUuid().toString(QUuid::Id128);
    {
        QString error;
        const bool opened = openDatabaseConnection(name, settings, &error);
        TischContext ctx;
        ctx.db = QSqlDatabase::database(name, false);
        ctx.kassenID = kassenID;
        ctx.kassenStatus = 1;
        ctx.kellnerID = QString::number(kassenID) + "81";
        for (int round = 0; round < kRounds; ++round) {
            sync.arrive_and_wait(); // start
            OpenedOrder result;
            if (!opened)
                result.error = error;
            else
                result = race == Race::SameTable ? openTisch(ctx, 5, 5, TableOrder) : newThekeOrder(ctx);
            results.append(result);
            sync.arrive_and_wait(); // done
        }
        ctx.db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace

class TestTablePlanConcurrency : public QObject {
    Q_OBJECT
private slots:
    void bothOpenAtOnce_data();
    void bothOpenAtOnce();
};

void TestTablePlanConcurrency::bothOpenAtOnce_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<int>("race");
    QTest::addColumn<int>("kasseA");
    QTest::addColumn<int>("kasseB");
    for (TestBackend b : testBackends()) {
        QTest::newRow(rowName(b, "table 5 on terminals 1 and 2")) << b << int(Race::SameTable) << 1 << 2;
        QTest::newRow(rowName(b, "counter orders on terminals 1 and 2"))
            << b << int(Race::CounterOrders) << 1 << 2;
        QTest::newRow(rowName(b, "counter orders on two connections of terminal 1"))
            << b << int(Race::CounterOrders) << 1 << 1;
    }
}

void TestTablePlanConcurrency::bothOpenAtOnce() {
    QFETCH(TestBackend, backend);
    QFETCH(int, race);
    QFETCH(int, kasseA);
    QFETCH(int, kasseB);
    KASSE_TISCH_DB(t, backend);
    std::barrier sync(3); // both terminals and this thread
    QList<OpenedOrder> resultsA, resultsB;
    QList<qint64> rows;
    std::thread ta([&] { runTerminal(t.settings(), kasseA, Race(race), sync, resultsA); });
    std::thread tb([&] { runTerminal(t.settings(), kasseB, Race(race), sync, resultsB); });
    for (int round = 0; round < kRounds; ++round) {
        sql::exec(t.db(), "DELETE FROM tbl_tische");
        sync.arrive_and_wait(); // start
        sync.arrive_and_wait(); // done
        rows.append(t.count("SELECT COUNT(*) FROM tbl_tische"));
    }
    ta.join();
    tb.join();
    for (int round = 0; round < kRounds; ++round) {
        const OpenedOrder& a = resultsA[round];
        const OpenedOrder& b = resultsB[round];
        QVERIFY2(a.error.isEmpty() && b.error.isEmpty(), qPrintable(a.error + b.error));
        QVERIFY(a.bonNr != 0 && b.bonNr != 0);
        if (Race(race) == Race::SameTable) {
            // Exactly one order: one terminal wrote it, the other joined it.
            QCOMPARE(rows[round], qint64(1));
            QCOMPARE(int(a.created) + int(b.created), 1);
            QCOMPARE(a.bonNr, qint64(5));
            QCOMPARE(b.bonNr, qint64(5));
            QCOMPARE(a.alias, b.alias);
        } else {
            // Two orders with different numbers and different aliases of the kind.
            QCOMPARE(rows[round], qint64(2));
            QVERIFY(a.created && b.created);
            QVERIFY(a.bonNr != b.bonNr);
            QCOMPARE(QSet<int>({a.alias, b.alias}), QSet<int>({1, 2}));
        }
    }
}

QTEST_GUILESS_MAIN(TestTablePlanConcurrency)
#include "tst_tableplan_concurrency.moc"
