/*
 * Checks the serial port layer, from parsing a mode string to the bytes that come out at the far
 * end of a cable. The cable is a pair of pseudo terminals made by socat, and the tests that need
 * it are skipped where socat is missing. The open, read, write and close calls take no handle, so
 * they share one current port, and a test has to open it before it transfers anything.
 */
#include "core/defaults.h"
#include "core/settings.h"
#include "printing/cashdrawer.h"
#include "printing/serialport.h"
#include "ptypair.h"
#include "testsupport.h"

#include <QBuffer>
#include <QtTest>

class TestSerialPort : public QObject {
    Q_OBJECT
private slots:
    void modes_data();
    void modes();
    void codesToAnOpenDevice();
    void portTalksBothWays();
    void unusablePortsGiveTheWarning_data();
    void unusablePortsGiveTheWarning();
    void drawerOnASerialPort();
};

void TestSerialPort::modes_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("baud");
    QTest::addColumn<QString>("parity");
    QTest::addColumn<int>("data");
    QTest::addColumn<double>("stop");
    QTest::newRow("mode style") << "9600,n,8,1" << true << 9600 << "N" << 8 << 1.0;
    QTest::newRow("even parity, 7 bits") << "19200,E,7,2" << true << 19200 << "E" << 7 << 2.0;
    QTest::newRow("key style") << "baud=4800 parity=O data=7 stop=1.5" << true << 4800 << "O" << 7 << 1.5;
    // Parts left out fall back to no parity, 8 data bits and 1 stop bit.
    QTest::newRow("baud only") << "2400" << true << 2400 << "N" << 8 << 1.0;
    QTest::newRow("empty") << "" << false << 0 << "" << 0 << 0.0;
    QTest::newRow("bad parity") << "9600,x,8,1" << false << 0 << "" << 0 << 0.0;
    QTest::newRow("bad data bits") << "9600,n,9,1" << false << 0 << "" << 0 << 0.0;
    QTest::newRow("bad stop bits") << "9600,n,8,3" << false << 0 << "" << 0 << 0.0;
    QTest::newRow("not a number") << "schnell" << false << 0 << "" << 0 << 0.0;
}

void TestSerialPort::modes() {
    QFETCH(QString, mode);
    QFETCH(bool, valid);
    QFETCH(int, baud);
    QFETCH(QString, parity);
    QFETCH(int, data);
    QFETCH(double, stop);
    const auto s = parseSerialMode(mode);
    QCOMPARE(s.has_value(), valid);
    // A rejected mode leaves the optional empty, so the fields below must not be read; the zeros
    // in those rows are only fillers.
    if (!valid) return;
    QCOMPARE(s->baudRate, baud);
    QCOMPARE(QString(QChar(s->parity)), parity);
    QCOMPARE(s->dataBits, data);
    QCOMPARE(s->stopBits, stop);
}

void TestSerialPort::codesToAnOpenDevice() {
    QBuffer port;
    port.open(QIODevice::WriteOnly);
    QVERIFY(writePrinterCodesToPort(port, "(27)(64)"));
    // The bad second code rejects the whole string before anything is written: the valid (27) in
    // front of it is missing from the bytes compared below.
    QVERIFY(!writePrinterCodesToPort(port, "(27)(x)"));
    // Hexadecimal and decimal codes mix in one string, and the zero byte is sent like the others:
    // 1b 70 00 3c 78.
    QVERIFY(writePrinterCodesToPort(port, "(&H1B)(&H70)(&H0)(60)(120)"));
    QCOMPARE(port.data(), QByteArray::fromHex("1b401b70003c78"));
}

void TestSerialPort::portTalksBothWays() {
    if (!PtyPair::available()) QSKIP("socat is not installed: the serial port is not tested");
    TempProgramFolder folder;
    PtyPair cable(folder.path());
    QVERIFY(cable.waitReady());
    QString message;
    QVERIFY2(openSerialPort(cable.a, "9600,n,8,1", &message), qPrintable(message));
    QVERIFY(serialPortIsOpen());

    QByteArray text;
    for (int i = 0; i < 300; ++i)
        text += char('A' + i % 26);
    // The 300 bytes go out in pieces of at most 255, and the result counts the last piece alone,
    // here 45; the whole text still has to arrive.
    QCOMPARE(writeSerialPort(text), 300 - 255); // the last piece
    QTRY_COMPARE_WITH_TIMEOUT(cable.receivedAtB(), text, 20000);

    QVERIFY(cable.sendFromB("OK\r"));
    QByteArray answer;
    // The answer may come in several parts, so each poll appends what has arrived since the last
    // one.
    QTRY_VERIFY_WITH_TIMEOUT((answer += readSerialPort()) == "OK\r", 20000);
    closeSerialPort();
    QVERIFY(!serialPortIsOpen());
    // A closed port reads as empty and writes 0 bytes instead of failing.
    QCOMPARE(readSerialPort(), QByteArray());
    QCOMPARE(writeSerialPort("x"), 0);
}

void TestSerialPort::unusablePortsGiveTheWarning_data() {
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("mode");
    QTest::newRow("no such device") << "/dev/ttyUSB97"
                                    << "9600,n,8,1";
    QTest::newRow("not a serial port") << "file:lock.txt"
                                       << "9600,n,8,1";
    QTest::newRow("bad mode") << "<ttyA>"
                              << "9600,n,9,1";
}

void TestSerialPort::unusablePortsGiveTheWarning() {
    QFETCH(QString, port);
    QFETCH(QString, mode);
    if (!PtyPair::available()) QSKIP("socat is not installed: the serial port is not tested");
    TempProgramFolder folder;
    PtyPair cable(folder.path());
    QVERIFY(cable.waitReady());
    // The device path exists only once the cable is up, so the row carries a placeholder. That row
    // has a usable port and fails on its 9 data bits alone.
    port.replace("<ttyA>", cable.a);
    QString message;
    QVERIFY(!openSerialPort(port, mode, &message));
    QVERIFY(!serialPortIsOpen());
    QCOMPARE(message, QString::fromUtf8("Kellnerschloss (%1) nicht verfügbar.\n\n Überprüfen Sie "
                                        "Kellnerschloss-Einstellungen.")
                          .arg(port));
}

void TestSerialPort::drawerOnASerialPort() {
    if (!PtyPair::available()) QSKIP("socat is not installed: the serial drawer is not tested");
    TempProgramFolder folder;
    QVERIFY(ensureConfigFile());
    PtyPair cable(folder.path());
    QVERIFY(cable.waitReady());
    // The port is set with a trailing colon that is not part of the device path; the drawer must
    // open all the same.
    setSetting("DRUCKER", "CashDrawComp", cable.a + ":");
    const PrintResult r = openKassenladePort();
    QVERIFY2(r.ok(), qPrintable(r.error));
    QTRY_COMPARE_WITH_TIMEOUT(cable.receivedAtB(), QByteArray::fromHex("1b401b3d011b70003c78"), 20000);
}

QTEST_GUILESS_MAIN(TestSerialPort)
#include "tst_serialport.moc"
