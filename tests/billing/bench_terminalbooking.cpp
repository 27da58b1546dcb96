/*
 * Starts one booking_worker process per terminal against a shared PostgreSQL database and
 * evaluates the lines they print, one per booked bill. The bill numbers are checked for gaps and
 * duplicates and against the row count in tbl_bestellungen; the times give the reported figures.
 */
#include "billingfixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>

#include <algorithm>

// Eight terminals on one PostgreSQL database, each booking 500 bills at
// once: bills per second and the median and 99th-percentile time of one
// booking (the aim: under 100 ms).  The numbers must come out distinct and
// consecutive.
class BenchTerminalBooking : public QObject {
    Q_OBJECT
private slots:
    void eightTerminals();
};

void BenchTerminalBooking::eightTerminals() {
    KASSE_BILLING_FIXTURE(fx, TestBackend::PostgreSQL);
    constexpr int kTerminals = 8;
    constexpr int kBills = 500;
    QList<std::shared_ptr<QTemporaryDir>> folders;
    // Declared after the folders, so the processes are destroyed before the folders they work in
    // are deleted.
    QList<std::shared_ptr<QProcess>> workers;
    for (int terminal = 1; terminal <= kTerminals; ++terminal) {
        folders << terminalFolder(fx, terminal);
        QVERIFY(folders.last());
        auto p = std::make_shared<QProcess>();
        p->setProgram(QCoreApplication::applicationDirPath() + "/booking_worker");
        p->setArguments({folders.last()->path(), QString::number(terminal), QString::number(kBills)});
        workers << p;
    }
    QElapsedTimer wall;
    wall.start();
    // Starting is a loop of its own so that copying folders stays out of the measured time and the
    // workers overlap as much as possible.
    for (auto& p : workers)
        p->start();
    QStringList numbers;
    QList<double> ms;
    for (auto& p : workers) {
        // The workers are awaited one after another but run side by side, so the wall time is
        // roughly that of the slowest.
        QVERIFY(p->waitForFinished(600000));
        const QString out = QString::fromUtf8(p->readAllStandardOutput());
        QVERIFY2(p->exitCode() == 0, qPrintable(out.right(2000) + p->readAllStandardError()));
        for (const QString& line : out.split('\n', Qt::SkipEmptyParts)) {
            // Fields are separated by blanks: the first is the bill number, the third the
            // milliseconds of its booking.
            numbers << line.section(' ', 0, 0);
            ms << line.section(' ', 2, 2).toDouble();
        }
    }
    const double seconds = double(wall.elapsed()) / 1000.0;

    QCOMPARE(numbers.size(), kTerminals * kBills);
    // Sorting as text equals numeric order because the numbers are zero-padded to five digits,
    // 00001 to 04000. A duplicate or a gap shifts the list and shows up in the comparison.
    numbers.sort();
    QStringList expected;
    for (int i = 1; i <= kTerminals * kBills; ++i)
        expected << QString("%1").arg(i, 5, 10, QChar('0'));
    QCOMPARE(numbers, expected);
    QCOMPARE(fx.count("tbl_bestellungen"), kTerminals * kBills);

    std::sort(ms.begin(), ms.end());
    const double median = ms.at(ms.size() / 2);
    // With 4000 times the index is 3960; qMin keeps it inside the list for any size.
    const double p99 = ms.at(qMin(ms.size() - 1, qsizetype(ms.size() * 0.99)));
    qInfo().noquote() << QString("%1 bills by %2 terminals in %3 s: %4 bills/s; booking median %5 ms, "
                                 "99th percentile %6 ms (aim: under 100 ms)")
                             .arg(kTerminals * kBills)
                             .arg(kTerminals)
                             .arg(seconds, 0, 'f', 1)
                             .arg(double(kTerminals * kBills) / seconds, 0, 'f', 1)
                             .arg(median, 0, 'f', 1)
                             .arg(p99, 0, 'f', 1);
}

QTEST_MAIN(BenchTerminalBooking)
#include "bench_terminalbooking.moc"
