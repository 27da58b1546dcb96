#include "core/defaults.h"
#include "core/settings.h"
#include "hangingprinter.h"
#include "printing/customerdisplay.h"
#include "printing/deviceexchange.h"
#include "printing/rawprint.h"
#include "testsupport.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>

// The print engine's lanes: devices that do not answer wait together, each
// device gets its documents in order, the screen keeps running meanwhile, and
// no wait is endless.
class TestDeviceExchange : public QObject {
    Q_OBJECT
private slots:
    void deadDevicesWaitTogether_data();
    void deadDevicesWaitTogether();
    void screenRunsWhileWaiting();
    void documentsKeepTheirOrderPerDevice();
    void overrunningDeviceCallIsGivenUp();
    void displayScreensDoNotWait();
};

void TestDeviceExchange::deadDevicesWaitTogether_data() {
    QTest::addColumn<int>("printers");
    QTest::addColumn<int>("documentsEach");
    QTest::newRow("two dead printers") << 2 << 1;
    QTest::newRow("three documents for one dead printer") << 1 << 3;
    QTest::newRow("two dead printers with two documents each") << 2 << 2;
}

// Without lanes each document would cost its own time limit.
void TestDeviceExchange::deadDevicesWaitTogether() {
    QFETCH(int, printers);
    QFETCH(int, documentsEach);
    const int limit = 1500;
    std::vector<std::unique_ptr<HangingPrinter>> dead;
    for (int i = 0; i < printers; ++i) {
        dead.push_back(std::make_unique<HangingPrinter>());
        QVERIFY(dead.back()->ok());
    }
    QElapsedTimer clock;
    clock.start();
    QList<PendingPrint> jobs;
    QList<quint16> ports;
    for (int d = 0; d < documentsEach; ++d)
        for (const auto& p : dead) {
            jobs << queueRawPrintJob(p->printerName(), "Bon", limit);
            ports << p->port();
        }
    waitForPrints(jobs);
    const qint64 took = clock.elapsed();
    for (int i = 0; i < jobs.size(); ++i) {
        QVERIFY(jobs[i].isFinished());
        const PrintResult r = jobs[i].result();
        QVERIFY(r.failed());
        QVERIFY2(r.error.contains(QString("127.0.0.1:%1").arg(ports[i])), qPrintable(r.error));
    }
    QVERIFY2(took >= limit - 100, qPrintable(QString::number(took)));
    QVERIFY2(took < limit * 17 / 10, qPrintable(QString("%1 ms for a limit of %2 ms").arg(took).arg(limit)));
}

void TestDeviceExchange::screenRunsWhileWaiting() {
    HangingPrinter dead;
    QVERIFY(dead.ok());
    int ticks = 0;
    QTimer timer;
    connect(&timer, &QTimer::timeout, this, [&] { ++ticks; });
    timer.start(16);
    const PrintResult r = sendRawPrintJob(dead.printerName(), "Bon", 600);
    QVERIFY(r.failed());
    QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks)));
}

// A network printer that reads its first document only after a while: the
// second document must not overtake it, nor a document for the same file
// under another spelling.
void TestDeviceExchange::documentsKeepTheirOrderPerDevice() {
    TempProgramFolder folder;
    QList<QByteArray> received; // one entry per connection, in the order they came
    bool reading = false;
    QList<QTcpSocket*> sockets;
    auto drain = [&] {
        for (int i = 0; i < sockets.size(); ++i)
            received[i] += sockets[i]->readAll();
    };
    // Goes before the state above: its sockets and their handlers end first.
    QTcpServer printer;
    QVERIFY(printer.listen(QHostAddress::LocalHost, 0));
    connect(&printer, &QTcpServer::newConnection, this, [&] {
        while (QTcpSocket* s = printer.nextPendingConnection()) {
            sockets << s;
            received << QByteArray();
            connect(s, &QTcpSocket::readyRead, s, [&] {
                if (reading) drain();
            });
        }
    });
    QTimer startReading; // ends with the test, even when the documents were taken faster
    startReading.setSingleShot(true);
    connect(&startReading, &QTimer::timeout, this, [&] {
        reading = true;
        drain();
    });
    startReading.start(300);

    const QString socketName = QString("socket://127.0.0.1:%1").arg(printer.serverPort());
    const QByteArray big(4 * 1024 * 1024, 'A');
    QList<QByteArray> socketDocs{big, "B", "C", "D"};
    QList<PendingPrint> jobs;
    for (int i = 0; i < socketDocs.size(); ++i) {
        jobs << queueRawPrintJob(socketName, socketDocs[i], 10000);
        jobs << queueRawPrintJob(i % 2 ? "file:data/bon.bin" : "file:data\\bon.bin", QByteArray::number(i));
    }
    waitForPrints(jobs);
    for (const PendingPrint& j : jobs)
        QVERIFY2(j.result().ok(), qPrintable(j.result().error));
    QTRY_COMPARE(received.size(), socketDocs.size());
    drain();
    QTRY_VERIFY((drain(), received == socketDocs));
    QCOMPARE(folder.readFile("data/bon.bin"), QByteArray("0123"));
}

// A device call that ignores its time limit is given up after a grace, and
// the device takes no new document until that call has returned.
void TestDeviceExchange::overrunningDeviceCallIsGivenUp() {
    auto returned = std::make_shared<std::atomic<bool>>(false);
    DeviceJobSpec stuck;
    stuck.deviceKey = "test:stuck";
    stuck.deviceLabel = "Teststecker";
    stuck.timeoutMs = 100;
    stuck.work = [returned](const QDeadlineTimer&) {
        QThread::msleep(100 + deviceGraceMs() + 800);
        *returned = true;
        return PrintResult::done();
    };
    QElapsedTimer clock;
    clock.start();
    const PrintResult r = submitDeviceJob(stuck).result();
    QVERIFY(r.failed());
    QVERIFY2(r.error.contains("Teststecker antwortet nicht"), qPrintable(r.error));
    QVERIFY(clock.elapsed() < 100 + deviceGraceMs() + 700);
    QVERIFY(!*returned);

    DeviceJobSpec next = stuck;
    next.work = [](const QDeadlineTimer&) { return PrintResult::done(); };
    const PrintResult refused = submitDeviceJob(next).result();
    QVERIFY(refused.failed());
    QVERIFY(refused.error.contains("Teststecker"));

    QTRY_VERIFY_WITH_TIMEOUT(*returned, 5000);
    QTRY_VERIFY(submitDeviceJob(next).result().ok());
}

// The customer display: a screen is handed over without waiting, and the
// newest screen replaces one still waiting for a port that does not answer.
void TestDeviceExchange::displayScreensDoNotWait() {
    TempProgramFolder folder;
    QVERIFY(ensureConfigFile());
    setSetting("DRUCKER", "PrinterTimeout", "800");
    HangingPrinter dead;
    QVERIFY(dead.ok());
    setSetting("DRUCKER", "CustomerDisplayPort", dead.printerName());
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(int(showDisplayText("Willkommen").status), int(PrintResult::Queued));
    QCOMPARE(int(showDisplayArtikel("Pils", 3.5).status), int(PrintResult::Queued));
    QVERIFY(clock.elapsed() < 400);

    // The port is busy with a drawer kick, which no screen replaces.
    HangingPrinter busy;
    QVERIFY(busy.ok());
    const PendingPrint kick = queueToPort(busy.printerName(), "kick");
    const PendingPrint first = queueToPort(busy.printerName(), "1", true);
    const PendingPrint second = queueToPort(busy.printerName(), "2", true);
    const PendingPrint newest = queueToPort(busy.printerName(), "3", true);
    for (const PendingPrint& replaced : {first, second}) {
        QVERIFY(replaced.isFinished());
        QCOMPARE(int(replaced.result().status), int(PrintResult::NotConfigured));
    }
    QVERIFY(!newest.isFinished());
    waitForPrints({kick, newest});
    QVERIFY(kick.result().failed());
    QVERIFY(newest.result().failed());
    QVERIFY(newest.result().error.contains(QString::number(busy.port())));

    // A port name that cannot be used says so at once.
    setSetting("DRUCKER", "CustomerDisplayPort", "/etc/passwd");
    QVERIFY(showDisplayText("x").failed());
}

QTEST_GUILESS_MAIN(TestDeviceExchange)
#include "tst_deviceexchange.moc"
