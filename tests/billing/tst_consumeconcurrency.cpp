#include "billingfixture.h"
#include "roundworkers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Two terminals taking the same open lines at the same moment, as two
// processes with their own connections: a unit is billed once or moved once,
// never both, and the one that comes second is refused with its reason.
class TestConsumeConcurrency : public QObject {
    Q_OBJECT
private slots:
    void sameLines_data();
    void sameLines();
    void closeOpenOrder_data();
    void closeOpenOrder();
};

namespace {

// Starts the workers, lets them load the order, then starts them at once.
bool runTogether(BillingFixture& fx, QList<QStringList> jobs, QList<Worker>& workers, QString* why) {
    QTemporaryDir gate;
    const QString go = gate.path() + "/go";
    int terminal = 1;
    for (QStringList& job : jobs) {
        Worker w;
        w.folder = terminalFolder(fx, ++terminal);
        if (!w.folder) {
            *why = "no terminal folder";
            return false;
        }
        w.process = std::make_shared<QProcess>();
        w.process->setProgram(QCoreApplication::applicationDirPath() + "/consume_worker");
        job << go;
        w.process->setArguments(QStringList{w.folder->path(), QString::number(terminal)} + job);
        w.process->start();
        workers << w;
    }
    for (Worker& w : workers) {
        while (!w.output.contains("READY")) {
            if (!w.process->waitForReadyRead(60000)) {
                *why = "worker not ready: " + w.output + w.process->readAllStandardError();
                return false;
            }
            w.output += QString::fromUtf8(w.process->readAllStandardOutput());
        }
    }
    QFile(go).open(QIODevice::WriteOnly);
    for (Worker& w : workers) {
        if (!w.process->waitForFinished(60000) || w.process->exitCode() != 0) {
            *why = "worker failed: " + w.output + w.process->readAllStandardError();
            return false;
        }
        w.output += QString::fromUtf8(w.process->readAllStandardOutput());
        w.output.remove("READY\n");
        w.output = w.output.trimmed();
    }
    return true;
}

// A fresh order on table 5: 2 soups, 3 beers and a schnitzel (six units).
void openTable5(BillingFixture& fx) {
    fx.exec("DELETE FROM tbl_temp");
    fx.exec("DELETE FROM tbl_tische");
    fx.exec("INSERT INTO tbl_tische (EbeneID, TischNr, BonNr, settMode, PersonalID, KassenID, aktive) "
            "VALUES (0, 5, 5, 1, 182, 1, 1)");
    fx.addOrderLine(5, "0101", "Tagessuppe", 8.5, 2, 7.7, 2.5);
    fx.addOrderLine(5, "2201", "Lagerbier 5dl", 6.5, 3, 7.7, 7.7);
    fx.addOrderLine(5, "0201", "Wiener Schnitzel", 32.0, 1, 7.7, 2.5);
}

} // namespace

void TestConsumeConcurrency::sameLines_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<QString>("second"); // what the other terminal does: "settle" or "move"
    for (TestBackend b : testBackends()) {
        KASSE_BACKEND_ROW(b, "settle against settle") << "settle";
        KASSE_BACKEND_ROW(b, "move against settle") << "move";
    }
}

// Table 5 holds 2 soups, 3 beers and a schnitzel (six units).  One terminal
// settles the whole order while the other settles it too or moves every
// unit to table 9; three rounds, each on a fresh order.
void TestConsumeConcurrency::sameLines() {
    QFETCH(TestBackend, backend);
    QFETCH(QString, second);
    KASSE_BILLING_FIXTURE(fx, backend);
    constexpr int kRounds = 3;
    for (int round = 0; round < kRounds; ++round) {
        openTable5(fx);
        const int billsBefore = fx.count("tbl_bestellungen");
        const double soldBefore = fx.scalar("SELECT COALESCE(SUM(ProdVol), 0) FROM tbl_vwaren").toDouble();

        QList<Worker> workers;
        QString why;
        const QStringList other =
            second == "settle" ? QStringList{"settle", "5"} : QStringList{"move", "5", "9"};
        QVERIFY2(runTogether(fx, {{"settle", "5"}, other}, workers, &why), qPrintable(why));

        const QString a = workers[0].output, b = workers[1].output;
        const QString info = QString("round %1: %2 | %3").arg(round).arg(a, b);
        // Exactly one of them took the six units; the other took none and said why.
        const bool firstWon = a.startsWith("BOOKED");
        const bool secondWon = b.startsWith(second == "settle" ? "BOOKED" : "MOVED");
        QVERIFY2(firstWon != secondWon, qPrintable(info));
        const QString refused = firstWon ? b : a;
        QVERIFY2(refused.startsWith("REFUSED"), qPrintable(info));
        QVERIFY2(refused.contains("gehört nicht mehr zu dieser Bestellung") || refused.contains("nur noch"),
                 qPrintable(info));

        const double sold =
            fx.scalar("SELECT COALESCE(SUM(ProdVol), 0) FROM tbl_vwaren").toDouble() - soldBefore;
        const double open =
            fx.scalar("SELECT COALESCE(SUM(tpProdVol), 0) FROM tbl_temp WHERE tpPLU <> 'KRT'").toDouble();
        QVERIFY2(sold + open == 6, qPrintable(info + QString(" sold %1 open %2").arg(sold).arg(open)));
        QCOMPARE(fx.count("tbl_bestellungen") - billsBefore, firstWon || second == "settle" ? 1 : 0);
        if (second == "move") {
            QCOMPARE(open, firstWon ? 0.0 : 6.0);
            QCOMPARE(fx.count("tbl_temp", "tpBonID = 9"), firstWon ? 0 : 6);
        } else {
            QCOMPARE(open, 0.0);
        }
    }
}

void TestConsumeConcurrency::closeOpenOrder_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<QString>("other"); // what the other terminal does: "settle" or "add"
    for (TestBackend b : testBackends()) {
        KASSE_BACKEND_ROW(b, "paid by another terminal after the list was read") << "settle";
        KASSE_BACKEND_ROW(b, "a line added while the close runs") << "add";
    }
}

// The open-orders dialog has read its list and closes table 5 (2 soups, 3
// beers, a schnitzel) while another terminal settles the whole order or
// books one more beer onto it.  Every unit ends in exactly one bill or stays
// open on its table: no bill of 0,00, no line lost, no line without its
// table row.  Twenty rounds, each on a fresh order; the other terminal starts
// 0 to 160 ms after the close, so the rounds meet it at different points.
void TestConsumeConcurrency::closeOpenOrder() {
    QFETCH(TestBackend, backend);
    QFETCH(QString, other);
    KASSE_BILLING_FIXTURE(fx, backend);
    constexpr int kRounds = 20;
    int kept = 0, reopened = 0, billedAlong = 0, closerEmpty = 0;
    RoundWorkers workers;
    QString why;
    QVERIFY2(workers.start(fx, {{"close", "5", "0"}, {other, "5", "40"}}, kRounds, &why), qPrintable(why));
    for (int round = 0; round < kRounds; ++round) {
        openTable5(fx);
        const int billsBefore = fx.count("tbl_bestellungen");
        const QVariant lastBill = fx.scalar("SELECT COALESCE(MAX(ID), 0) FROM tbl_bestellungen");
        const double soldBefore = fx.scalar("SELECT COALESCE(SUM(ProdVol), 0) FROM tbl_vwaren").toDouble();

        QStringList results;
        QVERIFY2(workers.run(round + 1, &results, &why), qPrintable(why));
        const QString closer = results[0], second = results[1];
        const QString info = QString("round %1: %2 | %3").arg(round).arg(closer, second);

        const double sold =
            fx.scalar("SELECT COALESCE(SUM(ProdVol), 0) FROM tbl_vwaren").toDouble() - soldBefore;
        const double open =
            fx.scalar("SELECT COALESCE(SUM(tpProdVol), 0) FROM tbl_temp WHERE tpBonID = 5").toDouble();
        const int tableRows = fx.count("tbl_tische", "BonNr = 5");
        const int newBills = fx.count("tbl_bestellungen") - billsBefore;
        QCOMPARE(fx.count("tbl_bestellungen", QString("ID > %1 AND Summe = 0").arg(lastBill.toLongLong())),
                 0);
        // A line left open keeps its table; a table without lines goes.
        QVERIFY2(tableRows == (open > 0 ? 1 : 0),
                 qPrintable(info + QString(" open %1 rows %2").arg(open).arg(tableRows)));
        QCOMPARE(fx.count("tbl_temp", "tpBonID <> 5"), 0);

        if (other == "settle") {
            // One of them billed the six units; the other booked nothing and said so.
            QCOMPARE(newBills, 1);
            QVERIFY2(sold == 6 && open == 0, qPrintable(info));
            const bool closed = closer.startsWith("CLOSED");
            QVERIFY2(closed != second.startsWith("BOOKED"), qPrintable(info));
            if (!closed) {
                QVERIFY2(closer == "EMPTY 1", qPrintable(info));
                ++closerEmpty;
            } else {
                QVERIFY2(closer.endsWith(" 1"), qPrintable(info));
                QVERIFY2(second.startsWith("REFUSED"), qPrintable(info));
            }
        } else {
            QVERIFY2(closer.startsWith("CLOSED"), qPrintable(info));
            QCOMPARE(newBills, 1);
            QVERIFY2(second.startsWith("ADDED"), qPrintable(info));
            QVERIFY2(sold + open == 7, qPrintable(info + QString(" sold %1 open %2").arg(sold).arg(open)));
            if (open == 1) {
                // The beer came after the close had read the order: it stays
                // open on table 5, whose row the close kept or the POS opened again.
                QCOMPARE(fx.count("tbl_temp", QString("ID = %1").arg(second.section(' ', 1).toLongLong())),
                         1);
                ++kept;
                if (closer.endsWith(" 1")) ++reopened;
            } else {
                QVERIFY2(open == 0 && closer.endsWith(" 1"), qPrintable(info));
                ++billedAlong;
            }
        }
    }
    QVERIFY2(workers.finish(&why), qPrintable(why));
    qInfo("%s: beer kept open %d (table opened again %d), billed along %d; closer found nothing %d",
          qPrintable(other), kept, reopened, billedAlong, closerEmpty);
}

QTEST_MAIN(TestConsumeConcurrency)
#include "tst_consumeconcurrency.moc"
