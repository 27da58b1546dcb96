// Prints through a real CUPS server: a private cupsd on loopback with a raw
// queue whose device is a socket this test listens on.  The system's own
// CUPS is never used.
#include "printing/rawprint.h"
#include "privatecupsd.h"
#include "testsupport.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <cups/cups.h>

// Port 0 lets the system pick a free number. The probe closes when it goes out of scope, so
// nothing in this process listens on the returned port any more.
static quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

class TestCupsPrint : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void missingServerIsReported();
    void rawJobArrivesUnchanged();
    void unknownAndStoppedQueuesAreReported();

private:
    PrivateCupsd m_cups;
    QTcpServer m_printer;
    // Grows over all connections and is never cleared, so the comparison in rawJobArrivesUnchanged
    // covers everything the queue has sent so far.
    QByteArray m_received;
    int m_connections = 0;
    QString m_skip;
};

void TestCupsPrint::initTestCase() {
    m_skip = m_cups.skipReason();
    if (!m_skip.isEmpty()) {
        m_skip += ": the CUPS print path is not tested";
        return;
    }
    // Listening comes before the queue is added, because the queue's device is built from this
    // port number.
    QVERIFY(m_printer.listen(QHostAddress::LocalHost, 0));
    connect(&m_printer, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* s = m_printer.nextPendingConnection()) {
            ++m_connections;
            connect(s, &QTcpSocket::readyRead, this, [this, s] { m_received += s->readAll(); });
        }
    });
    QString error;
    QVERIFY2(m_cups.start(&error), qPrintable(error));
    cupsSetServer(m_cups.server().toUtf8().constData());
    QVERIFY(m_cups.addRawQueue("KasseBon", m_printer.serverPort()));
}

void TestCupsPrint::cleanupTestCase() {
    cupsSetServer(nullptr);
}

// Needs no cupsd, so it runs even when m_skip is set.
void TestCupsPrint::missingServerIsReported() {
    cupsSetServer(QString("127.0.0.1:%1").arg(freePort()).toUtf8().constData());
    const PrintResult r = sendRawPrintJob("KasseBon", "Bon", 2000);
    // Put back before the checks, because a failing QVERIFY leaves the function at once and the
    // next tests need the private server again.
    cupsSetServer(m_cups.port() ? m_cups.server().toUtf8().constData() : nullptr);
    QVERIFY(r.failed());
    QVERIFY2(r.error.contains("CUPS"), qPrintable(r.error));
}

void TestCupsPrint::rawJobArrivesUnchanged() {
    if (!m_skip.isEmpty()) QSKIP(qPrintable(m_skip));
    QByteArray job("\x1b@\x1b=\x01", 5);
    // All 256 byte values go through, so a conversion of line ends, NUL or high bytes on the way
    // would show.
    for (int i = 0; i < 256; ++i)
        job += char(i);
    // The literal is split because a hex escape takes in all hex digits after it: \xe1 followed
    // directly by e would be one escape.
    job += "Gr\x81\xe1"
           "e\n\x1dVB";
    job += '\0';
    const PrintResult r = sendRawPrintJob("KasseBon", job);
    QVERIFY2(r.ok(), qPrintable(r.error));
    // The result can be ok before the bytes reach the socket; polling keeps the event loop
    // running, which readyRead needs.
    QTRY_COMPARE_WITH_TIMEOUT(m_received, job, 60000);
    QCOMPARE(m_connections, 1);
}

void TestCupsPrint::unknownAndStoppedQueuesAreReported() {
    if (!m_skip.isEmpty()) QSKIP(qPrintable(m_skip));
    PrintResult r = sendRawPrintJob("KasseFehlt", "Bon");
    QVERIFY(r.failed());
    QVERIFY2(r.error.contains("nicht eingerichtet"), qPrintable(r.error));

    QVERIFY(m_cups.runAdmin("cupsdisable", {"KasseBon"}));
    r = sendRawPrintJob("KasseBon", "Bon");
    QVERIFY(r.failed());
    QVERIFY2(r.error.contains("angehalten"), qPrintable(r.error));
    QVERIFY(m_cups.runAdmin("cupsenable", {"KasseBon"}));
}

QTEST_GUILESS_MAIN(TestCupsPrint)
#include "tst_cupsprint.moc"
