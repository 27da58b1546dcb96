/*
 * Checks how printer and port names are resolved to output targets, and what a print job then does
 * with files, loopback sockets, a pipe and missing devices. Names the resolver rejects are also
 * passed to the print call, and both must give the same error text. The delivery tests send real
 * bytes and read them back from a temporary program folder or from a QTcpServer living in the
 * test's own thread. Broken pipes are dealt with in the constructor, before the first job runs,
 * because one test has its reader close in the middle of a write.
 */
#include "core/brokenpipe.h"
#include "printing/rawprint.h"
#include "testsupport.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// A free loopback port: bound and released again.
static quint16 freePort() {
    // Port 0 lets the system pick a number. The probe closes when it goes out of scope, after the
    // number has been read, so a job sent to the returned port finds no listener.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

class TestRawPrint : public QObject {
    Q_OBJECT
private slots:
    void targets_data();
    void targets();
    void fileTargetAppendsEachJob();
    void failuresAreReported_data();
    void failuresAreReported();
    void socketPrinterReceivesTheBytes();
    void printerClosesMidWrite_data();
    void printerClosesMidWrite();

public:
    // As every program of ours starts.
    TestRawPrint() { ignoreBrokenPipes(); }
};

void TestRawPrint::targets_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("isPort");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("resolved");
    QTest::addColumn<int>("port");
    // The kind column holds an int, so the enum values are converted here; targets() casts the
    // resolved kind in the same way before comparing.
    const int queue = OutputTarget::CupsQueue, socket = OutputTarget::Socket,
              serial = OutputTarget::SerialPort, file = OutputTarget::File, invalid = OutputTarget::Invalid;
    QTest::newRow("queue") << "Kueche_TM88" << false << queue << "Kueche_TM88" << 0;
    QTest::newRow("network printer") << "socket://192.168.1.50:9100" << false << socket << "192.168.1.50"
                                     << 9100;
    QTest::newRow("network printer default port")
        << "socket://bon.local" << false << socket << "bon.local" << 9100;
    // COM numbers count from 1 and ttyS devices from 0, so COM1 gives /dev/ttyS0 and com12 gives
    // /dev/ttyS11. Letter case and a trailing colon make no difference.
    QTest::newRow("COM1") << "COM1" << true << serial << "/dev/ttyS0" << 0;
    QTest::newRow("COM2 with colon") << "COM2:" << true << serial << "/dev/ttyS1" << 0;
    QTest::newRow("com12 as printer") << "com12" << false << serial << "/dev/ttyS11" << 0;
    // A relative path has its backslashes turned into slashes and is placed below the program
    // folder.
    QTest::newRow("file below program folder")
        << "file:data\\bon.bin" << false << file << "<folder>/data/bon.bin" << 0;
    QTest::newRow("absolute file") << "file:///var/tmp/bon.bin" << true << file << "/var/tmp/bon.bin" << 0;
    // Names that must never reach a command or an arbitrary file.
    QTest::newRow("queue name as port") << "Kueche_TM88" << true << invalid << "" << 0;
    QTest::newRow("shell text") << "x; rm -rf /" << false << invalid << "" << 0;
    QTest::newRow("pipe with blank") << "| lp" << false << invalid << "" << 0;
    QTest::newRow("windows share") << "\\\\server\\Bon" << false << invalid << "" << 0;
    QTest::newRow("plain file path") << "/etc/passwd" << false << invalid << "" << 0;
    QTest::newRow("program") << "/bin/sh" << true << invalid << "" << 0;
    QTest::newRow("other device") << "/dev/null" << false << invalid << "" << 0;
    QTest::newRow("missing device") << "/dev/usb/lp9" << false << invalid << "" << 0;
    // targets() creates this entry as a symbolic link to /dev/null: what counts is the device
    // behind the link, not the harmless-looking path.
    QTest::newRow("link to other device") << "<folder>/printer" << false << invalid << "" << 0;
    QTest::newRow("file without name") << "file:" << false << invalid << "" << 0;
    // 70000 is above 65535, the highest TCP port. It must be rejected, not cut to 16 bits, which
    // would quietly give port 4464.
    QTest::newRow("bad port number") << "socket://host:70000" << false << invalid << "" << 0;
    QTest::newRow("socket with path") << "socket://host:9100/x" << false << invalid << "" << 0;
    // With COM numbers counted from 1, COM0 would come out as device number -1, so it has no
    // target.
    QTest::newRow("COM0") << "COM0" << true << invalid << "" << 0;
}

void TestRawPrint::targets() {
    QFETCH(QString, name);
    QFETCH(bool, isPort);
    QFETCH(int, kind);
    QFETCH(QString, resolved);
    QFETCH(int, port);
    TempProgramFolder folder;
    QFile::link("/dev/null", folder.file("printer"));
    // The temporary path is not known when the rows are built; they carry a placeholder that is
    // filled in here, in the name and in the expected result.
    name.replace("<folder>", folder.path());
    resolved.replace("<folder>", folder.path());
    const OutputTarget t = isPort ? resolvePortTarget(name) : resolvePrinterTarget(name);
    QCOMPARE(int(t.kind), kind);
    if (kind == OutputTarget::Invalid) {
        QVERIFY(!t.error.isEmpty());
        // An unusable name is a clear failure, never a silent success.
        const PrintResult r = isPort ? writeToPort(name, "x") : sendRawPrintJob(name, "x");
        QVERIFY(r.failed());
        QCOMPARE(r.error, t.error);
    } else {
        QCOMPARE(t.name, resolved);
        QCOMPARE(int(t.port), port);
    }
}

void TestRawPrint::fileTargetAppendsEachJob() {
    TempProgramFolder folder;
    // The explicit length keeps the zero byte, at which a plain C string would end: 4 control
    // bytes and 6 of text make 10. The literal is split after \xff because the B of "Bon" is a hex
    // digit and would be read as part of the escape.
    const QByteArray first("\x1b@\x00\xff"
                           "Bon 1\n",
                           10);
    // Backslash or slash, with or without blanks around the name: both spellings must reach the
    // same file, and the second job is added behind the first instead of replacing it.
    QVERIFY(sendRawPrintJob("file:data\\bon.bin", first).ok());
    QVERIFY(sendRawPrintJob(" file:data/bon.bin ", "Bon 2\n").ok());
    QCOMPARE(folder.readFile("data/bon.bin"), first + "Bon 2\n");
    QVERIFY(writeToPort("file:data/lade.bin", "\x1bp").ok());
    QCOMPARE(folder.readFile("data/lade.bin"), QByteArray("\x1bp"));

    // No printer chosen: nothing to do, no file, and not a failure to report.
    const PrintResult none = sendRawPrintJob("  ", "x");
    QCOMPARE(none.status, PrintResult::NotConfigured);
    QCOMPARE(writeToPort("", "x").status, PrintResult::NotConfigured);
}

void TestRawPrint::failuresAreReported_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("errorPart");
    QTest::newRow("folder missing") << "file:/nonexistent-folder/bon.bin"
                                    << "/nonexistent-folder/bon.bin";
    QTest::newRow("nobody listening") << QString("socket://127.0.0.1:%1").arg(freePort()) << "127.0.0.1";
    QTest::newRow("no such printer device") << "/dev/usb/lp7"
                                            << "/dev/usb/lp7";
}

void TestRawPrint::failuresAreReported() {
    QFETCH(QString, name);
    QFETCH(QString, errorPart);
    TempProgramFolder folder;
    const PrintResult r = sendRawPrintJob(name, "Bon", 2000);
    QVERIFY(r.failed());
    QVERIFY2(r.error.contains(errorPart), qPrintable(r.error));
}

void TestRawPrint::printerClosesMidWrite_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("pipe whose reader goes") << "pipe";
    QTest::newRow("network printer that hangs up") << "socket";
}

// The printer's end closes after a few bytes of a long document: the print
// fails with its reason, and the program goes on (the next print works).
void TestRawPrint::printerClosesMidWrite() {
    QFETCH(QString, kind);
    TempProgramFolder folder;
    // 4 MiB is far more than a pipe buffers, so the writer still has data left when the reader
    // closes after at most 16 bytes. A short document could fit the buffer whole and the job would
    // succeed.
    const QByteArray document(4 * 1024 * 1024, 'x');
    QString name;
    std::thread reader;
    QTcpServer printer;
    if (kind == "pipe") {
        const QByteArray fifo = QFile::encodeName(folder.file("drucker.pipe"));
        QVERIFY(::mkfifo(fifo.constData(), 0600) == 0);
        name = "file:" + folder.file("drucker.pipe");
        // Opening a FIFO for reading blocks until a writer opens it, so the reader needs its own
        // thread while the print runs in this one. The path is captured by value and stays valid
        // for the thread's whole life.
        reader = std::thread([fifo] {
            const int fd = ::open(fifo.constData(), O_RDONLY);
            char some[16];
            if (fd >= 0 && ::read(fd, some, sizeof some) >= 0) ::close(fd);
        });
    } else {
        QVERIFY(printer.listen(QHostAddress::LocalHost, 0));
        // The server belongs to this thread, so these handlers run when its event loop does. The
        // first data to arrive makes the printer drop the connection, with most of the document
        // still unsent.
        QObject::connect(&printer, &QTcpServer::newConnection, [&printer] {
            QTcpSocket* s = printer.nextPendingConnection();
            QObject::connect(s, &QTcpSocket::readyRead, s, [s] { s->abort(); });
        });
        name = QString("socket://127.0.0.1:%1").arg(printer.serverPort());
    }
    const PrintResult r = sendRawPrintJob(name, document, 5000);
    // Join before the checks: a failing QVERIFY returns from the function at once, and destroying
    // a std::thread that is still joinable ends the whole program.
    if (reader.joinable()) reader.join();
    QVERIFY(r.failed());
    QVERIFY2(!r.error.isEmpty(), qPrintable(r.error));
    // The exact wording is checked for the pipe; for the socket any non-empty reason will do.
    if (kind == "pipe") QVERIFY2(r.error.contains("hat die Verbindung beendet"), qPrintable(r.error));
    // Still here: the next print to a working file goes through.
    QVERIFY(sendRawPrintJob("file:bon.bin", "Bon", 2000).ok());
    QCOMPARE(folder.readFile("bon.bin"), QByteArray("Bon"));
}

void TestRawPrint::socketPrinterReceivesTheBytes() {
    QTcpServer printer;
    QVERIFY(printer.listen(QHostAddress::LocalHost, 0));
    QByteArray received;
    bool closed = false;
    connect(&printer, &QTcpServer::newConnection, this, [&] {
        QTcpSocket* s = printer.nextPendingConnection();
        // The socket pointer is captured by value because it is a local of the outer handler,
        // which has returned by the time data arrives. The buffer and the flag are captured by
        // reference and outlive the handlers' use.
        connect(s, &QTcpSocket::readyRead, this, [&, s] { received += s->readAll(); });
        connect(s, &QTcpSocket::disconnected, this, [&, s] {
            received += s->readAll();
            closed = true;
        });
    });
    QByteArray job;
    // All 256 byte values, among them 0, CR and LF, so that a text conversion or a stop at a zero
    // byte would show up. Repeated 40 times this makes 10240 bytes.
    for (int i = 0; i < 256; ++i)
        job += char(i);
    job = job.repeated(40); // larger than one segment
    const PrintResult r = sendRawPrintJob(QString("socket://127.0.0.1:%1").arg(printer.serverPort()), job);
    QVERIFY2(r.ok(), qPrintable(r.error));
    // A successful job does not mean that the handlers here have already run. This wait keeps the
    // event loop going until the disconnect handler has taken the last bytes, and only then is the
    // content compared.
    QTRY_VERIFY(closed);
    QCOMPARE(received, job);
}

QTEST_GUILESS_MAIN(TestRawPrint)
#include "tst_rawprint.moc"
