/*
 * Starts two booking_worker processes against the fixture's database and checks the combined
 * result from outside. The workers print a line per bill whose first word is taken as the bill
 * number; the parent collects these words and then compares them, the tables, the counter and the
 * stock with figures derived from kBills. The checks rest on the fixture starting without bills,
 * since they count whole tables.
 */
#include "billingfixture.h"
#include "core/ini.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Two terminals booking at the same moment, as two processes on their own
// connections to one database: every bill gets its own consecutive number
// and is complete.
class TestBillConcurrency : public QObject {
    Q_OBJECT
private slots:
    void twoTerminals_data() { backendRows(); }
    void twoTerminals();
};

void TestBillConcurrency::twoTerminals() {
    QFETCH(TestBackend, backend);
    KASSE_BILLING_FIXTURE(fx, backend);
    constexpr int kBills = 25;
    const double stock = fx.scalar("SELECT bestand FROM tbl_artikel WHERE PLU = '2201'").toDouble();

    // Shared pointers because QTemporaryDir and QProcess cannot be copied into a QList. The
    // folders must outlive the workers, as a QTemporaryDir deletes its directory when destroyed.
    QList<std::shared_ptr<QTemporaryDir>> folders;
    QList<std::shared_ptr<QProcess>> workers;
    for (int terminal : {1, 2}) {
        folders << terminalFolder(fx, terminal);
        QVERIFY(folders.last());
    }
    for (int terminal : {1, 2}) {
        auto p = std::make_shared<QProcess>();
        p->setProgram(QCoreApplication::applicationDirPath() + "/booking_worker");
        p->setArguments({folders[terminal - 1]->path(), QString::number(terminal), QString::number(kBills)});
        workers << p;
    }
    // Both are started before the first wait; waiting inside this loop would run the terminals one
    // after the other.
    for (auto& p : workers)
        p->start();
    QStringList numbers;
    for (auto& p : workers) {
        QVERIFY(p->waitForFinished(120000));
        const QString out = QString::fromUtf8(p->readAllStandardOutput());
        QVERIFY2(p->exitCode() == 0, qPrintable(out + p->readAllStandardError()));
        for (const QString& line : out.split('\n', Qt::SkipEmptyParts))
            numbers << line.section(' ', 0, 0);
    }

    // Sorting as text equals sorting by number here because 00001 to 00050 share one width.
    numbers.sort();
    QStringList expected;
    for (int i = 1; i <= 2 * kBills; ++i)
        expected << QString("%1").arg(i, 5, 10, QChar('0'));
    QCOMPARE(numbers, expected);
    QCOMPARE(fx.count("tbl_bestellungen"), 2 * kBills);
    QCOMPARE(fx.count("tbl_bestellungen", "Summe = 21.5"), 2 * kBills);
    QCOMPARE(fx.count("tbl_bestellungen", "KassenID = 1"), kBills);
    QCOMPARE(fx.count("tbl_vwaren"), 4 * kBills);
    // Every bill holds exactly its own two lines.
    QCOMPARE(fx.count("tbl_bestellungen b", "(SELECT COUNT(*) FROM tbl_vwaren v WHERE v.BonNr = b.ID) <> 2"),
             0);
    QCOMPARE(fx.scalar("SELECT BonNr FROM tbl_BonNr").toString(), expected.last());
    QCOMPARE(fx.scalar("SELECT bestand FROM tbl_artikel WHERE PLU = '2201'").toDouble(), stock - 4 * kBills);
}

QTEST_MAIN(TestBillConcurrency)
#include "tst_billconcurrency.moc"
