// Two terminals on one shared database open orders at the same moment.

#include "pos/tableplan.h"

#include "tischtestdb.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QTest>
#include <QUuid>
#include <barrier>
#include <thread>

namespace {

enum class Race { SameTable, CounterOrders };

// One terminal: its own connection, made and used in its own thread.
OpenedOrder runTerminal(const DatabaseSettings& settings, int kassenID, Race race, std::barrier<>& start) {
    const QString name = "terminal_" + QUuid::createUuid().toString(QUuid::Id128);
    OpenedOrder result;
    {
        const bool opened = openDatabaseConnection(name, settings, &result.error);
        TischContext ctx;
        ctx.db = QSqlDatabase::database(name, false);
        ctx.kassenID = kassenID;
        ctx.kassenStatus = 1;
        ctx.kellnerID = QString::number(kassenID) + "81";
        start.arrive_and_wait();
        if (opened) result = race == Race::SameTable ? openTisch(ctx, 5, 5, TableOrder) : newThekeOrder(ctx);
        ctx.db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return result;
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
    // Many rounds, each started by a barrier, so that the two draws really overlap.
    for (int round = 0; round < 25; ++round) {
        t.exec("DELETE FROM tbl_tische");
        std::barrier start(2);
        OpenedOrder a, b;
        std::thread ta([&] { a = runTerminal(t.settings(), kasseA, Race(race), start); });
        std::thread tb([&] { b = runTerminal(t.settings(), kasseB, Race(race), start); });
        ta.join();
        tb.join();
        QVERIFY2(a.error.isEmpty() && b.error.isEmpty(), qPrintable(a.error + b.error));
        QVERIFY(a.bonNr != 0 && b.bonNr != 0);
        if (Race(race) == Race::SameTable) {
            // Exactly one order: one terminal wrote it, the other joined it.
            QCOMPARE(t.count("SELECT COUNT(*) FROM tbl_tische"), qint64(1));
            QCOMPARE(int(a.created) + int(b.created), 1);
            QCOMPARE(a.bonNr, qint64(5));
            QCOMPARE(b.bonNr, qint64(5));
            QCOMPARE(a.alias, b.alias);
        } else {
            // Two orders with different numbers and different aliases of the kind.
            QCOMPARE(t.count("SELECT COUNT(*) FROM tbl_tische"), qint64(2));
            QVERIFY(a.created && b.created);
            QVERIFY(a.bonNr != b.bonNr);
            QCOMPARE(QSet<int>({a.alias, b.alias}), QSet<int>({1, 2}));
        }
    }
}

QTEST_GUILESS_MAIN(TestTablePlanConcurrency)
#include "tst_tableplan_concurrency.moc"
