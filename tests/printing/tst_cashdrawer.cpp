/*
 * Compares the exact bytes sent to open a cash drawer and to print a test page. No printer is
 * needed, since a port written as file:NAME puts the output into a file of the temporary program
 * folder. Drawer tests create the configuration, then set DRUCKER keys, then open the drawer, and
 * this order matters because the drawer functions take port and codes from those settings. Test
 * pages get their values in a struct instead. Control codes are text with one bracket per byte,
 * decimal or with &H in hex.
 */
#include "core/defaults.h"
#include "core/settings.h"
#include "printing/cashdrawer.h"
#include "testsupport.h"

#include <QtTest>

namespace {
const QByteArray kInit = QByteArray::fromHex("1b40");
const QByteArray kSelect = QByteArray::fromHex("1b3d01");
// The same five bytes as the text (&H1B)(&H70)(&H0)(60)(120): 60 is 3c and 120 is 78.
const QByteArray kKick = QByteArray::fromHex("1b70003c78");

// Splits at the first "=", so a value may contain more of them and may be empty, but each string
// needs at least one. A later assignment to the same key replaces an earlier one.
void setAll(const QStringList& assignments) {
    for (const QString& a : assignments) {
        const qsizetype eq = a.indexOf('=');
        setSetting("DRUCKER", a.left(eq), a.mid(eq + 1));
    }
}
} // namespace

class TestCashDrawer : public QObject {
    Q_OBJECT
private slots:
    void drawerOfTheBillRoute_data();
    void drawerOfTheBillRoute();
    void drawerOnItsOwnPort_data();
    void drawerOnItsOwnPort();
    void testPage_data();
    void testPage();
    void testPrintNeedsAPrinter();
};

// route is the value of RechnungPrint and chooses the printer. The last byte of the output names
// the printer too, because the test gives each one a different drawer code, from (1) to (4).
void TestCashDrawer::drawerOfTheBillRoute_data() {
    QTest::addColumn<QString>("route");
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("status");
    const int done = PrintResult::Done, none = PrintResult::NotConfigured;
    QTest::newRow("receipt printer") << "1" << QStringList{"CashDrawPort=1"} << "bon.bin"
                                     << kInit + kSelect + "\x01" << done;
    // The numbers cross over: route 2 reads CashDrawPort3 and route 3 reads CashDrawPort2. These
    // rows empty the other key, so reading the wrong one would send nothing.
    QTest::newRow("kitchen printer reads CashDrawPort3")
        << "2" << QStringList{"CashDrawPort3=1", "CashDrawPort2="} << "kueche.bin" << kInit + kSelect + "\x02"
        << done;
    QTest::newRow("counter printer reads CashDrawPort2")
        << "3" << QStringList{"CashDrawPort2=1", "CashDrawPort3="} << "theke.bin" << kInit + kSelect + "\x03"
        << done;
    QTest::newRow("counter printer without its flag")
        << "3" << QStringList{"CashDrawPort2=", "CashDrawPort3=1"} << "theke.bin" << QByteArray() << none;
    QTest::newRow("kitchen printer 2 has no drawer")
        << "4" << QStringList{"CashDrawPort4=1"} << "kueche2.bin" << QByteArray() << none;
    QTest::newRow("no route") << "0" << QStringList{"CashDrawPort=1"} << "bon.bin" << QByteArray() << none;
    QTest::newRow("no flag") << "1" << QStringList() << "bon.bin" << QByteArray() << none;
    // With flag 2 the output goes to the port in CashDrawComp and carries the drawer port's own
    // kick code, not the receipt printer's code (1).
    QTest::newRow("flag 2 opens the drawer port")
        << "1" << QStringList{"CashDrawPort=2", "CashDrawComp=file:lade.bin"} << "lade.bin"
        << kInit + kSelect + kKick << done;
    // "p" is not a number, so the whole code is dropped, the valid 27 included. The two start
    // sequences still go out and the result counts as done.
    QTest::newRow("broken drawer code left out")
        << "1" << QStringList{"CashDrawPort=1", "BPCashDraw=(27)(p)"} << "bon.bin" << kInit + kSelect << done;
}

void TestCashDrawer::drawerOfTheBillRoute() {
    QFETCH(QString, route);
    QFETCH(QStringList, settings);
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(int, status);
    TempProgramFolder folder;
    QVERIFY(ensureConfigFile());
    setAll({"BonPrinter=file:bon.bin", "KuechenPrinter=file:kueche.bin", "ThekePrinter=file:theke.bin",
            "KuechenPrinter2=file:kueche2.bin", "BPCashDraw=(1)", "KPCashDraw=(2)", "TPCashDraw=(3)",
            "KPCashDraw2=(4)", "RechnungPrint=" + route});
    // Applied after the common values so that a row can override them, as the broken BPCashDraw
    // does.
    setAll(settings);
    const PrintResult r = openKassenlade();
    QCOMPARE(int(r.status), status);
    QCOMPARE(folder.readFile(file), bytes);
}

// A port of blanks counts as not configured, while "1" is a failure and must bring an error text.
// In both cases nothing may reach the file.
void TestCashDrawer::drawerOnItsOwnPort_data() {
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("file port") << "file:lade.bin" << int(PrintResult::Done) << kInit + kSelect + kKick;
    QTest::newRow("no port") << "  " << int(PrintResult::NotConfigured) << QByteArray();
    QTest::newRow("drawer through the printer") << "1" << int(PrintResult::Failed) << QByteArray();
}

void TestCashDrawer::drawerOnItsOwnPort() {
    QFETCH(QString, port);
    QFETCH(int, status);
    QFETCH(QByteArray, bytes);
    TempProgramFolder folder;
    QVERIFY(ensureConfigFile());
    setSetting("DRUCKER", "CashDrawComp", port);
    const PrintResult r = openKassenladePort();
    QCOMPARE(int(r.status), status);
    if (r.failed()) QVERIFY(!r.error.isEmpty());
    QCOMPARE(folder.readFile("lade.bin"), bytes);
}

// Expected bytes follow the values set in testPage(): font (1) and title font (56) appear as 01
// and, in hex, 38. The logo commands end in number and mode, so the bottom logo with 2 and 3 ends
// in 0203.
void TestCashDrawer::testPage_data() {
    QTest::addColumn<int>("test");
    QTest::addColumn<QString>("logoTop");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray start = QByteArray::fromHex("1b40") + kSelect;
    const QByteArray separator =
        QByteArray::fromHex("1b6401") + QByteArray(33, '-') + "\n" + QByteArray::fromHex("1b6401");
    const QByteArray fonts = QByteArray::fromHex("1b6100") + QByteArray::fromHex("1b2138") + "Title Test\n" +
                             QByteArray::fromHex("1b2100") + QByteArray::fromHex("1b6100") +
                             QByteArray::fromHex("1b2101") + "Test Test Test Test Test\n" +
                             QByteArray::fromHex("1b2100");
    const QByteArray lineFeed = "\n\nLine feed\n";
    const QByteArray logoTop = QByteArray::fromHex("1c700100");
    const QByteArray logoBottom = QByteArray::fromHex("1c700203");
    const QByteArray cutter = QByteArray::fromHex("1d564200");
    // The full page has the separator on both sides of the font samples, and the drawer opens
    // last, after the cut.
    QTest::newRow("all") << 1 << "1"
                         << start + logoTop + separator + fonts + separator + lineFeed + logoBottom + cutter +
                                kKick;
    QTest::newRow("line feed") << 2 << "1" << start + lineFeed;
    QTest::newRow("cutter") << 3 << "1" << start + cutter;
    QTest::newRow("drawer") << 4 << "1" << start + kKick;
    QTest::newRow("fonts") << 5 << "1" << start + fonts;
    QTest::newRow("separator twice") << 6 << "1" << start + separator + separator;
    QTest::newRow("top logo") << 7 << "1" << start + logoTop;
    // Logo number 0, or text that is no number, leaves the logo out without spoiling the rest:
    // just the start bytes remain.
    QTest::newRow("top logo 0") << 7 << "0" << start;
    QTest::newRow("top logo not a number") << 7 << "Logo" << start;
    QTest::newRow("bottom logo") << 8 << "1" << start + logoBottom;
}

void TestCashDrawer::testPage() {
    QFETCH(int, test);
    QFETCH(QString, logoTop);
    QFETCH(QByteArray, expected);
    PrinterTestSettings s;
    s.printerName = "file:test.bin";
    s.init = ""; // the dialog's empty field means "(27)(64)"
    s.lineFeed = "(&HA)";
    s.cutter = "(29)(&H56)(66)(&H0)";
    s.drawer = "(&H1B)(&H70)(&H0)(60)(120)";
    s.font = "(1)";
    s.titleFont = "(56)";
    s.paper = "58";
    s.logoTop = logoTop;
    s.logoTopMode = "0";
    s.logoBottom = "2";
    s.logoBottomMode = "3";
    QCOMPARE(printerTestBytes(s, test), expected);
}

// The same settings are printed twice, first without a printer name and then with one, so the name
// alone decides between the error and the output. The file then holds init, select and cut in that
// order.
void TestCashDrawer::testPrintNeedsAPrinter() {
    TempProgramFolder folder;
    PrinterTestSettings s;
    s.init = "(27)(64)";
    s.cutter = "(29)(86)(66)(0)";
    PrintResult r = printerTestPrint(s, TestCutter);
    QVERIFY(r.failed());
    QCOMPARE(r.error, QString::fromUtf8("Es wurde keinen Bondrucker ausgewählt."));
    s.printerName = "file:test.bin";
    r = printerTestPrint(s, TestCutter);
    QVERIFY(r.ok());
    QCOMPARE(folder.readFile("test.bin"), QByteArray::fromHex("1b401b3d011d564200"));
}

QTEST_GUILESS_MAIN(TestCashDrawer)
#include "tst_cashdrawer.moc"
