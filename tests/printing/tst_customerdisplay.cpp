/*
 * Checks the bytes a customer display receives, from the pure functions that build a screen up to
 * a pty pair that carries it. The table tests need no settings or device: stored control strings
 * and text go in, one byte array comes out. The later tests go through the showDisplay functions,
 * which pass each call to the display installed with setCustomerDisplay, or to the serial display
 * when that is nullptr. The serial display takes its port and currency from the settings, so those
 * tests first create a temporary program folder and its config file.
 */
#include "core/defaults.h"
#include "core/settings.h"
#include "printing/customerdisplay.h"
#include "ptypair.h"
#include "testsupport.h"

#include <QtTest>

namespace {
// The fields hold the stored form of a control string, not the readable one: each character
// becomes its decimal code followed by ##, so "(12)" is kept as 40##49##50##41##. The order is
// that of the DisplayControls fields.
DisplayControls controls(const QString& init1, const QString& init2, const QString& clear, const QString& lf,
                         const QString& cr) {
    return {encodeCharCodes(init1), encodeCharCodes(init2), encodeCharCodes(clear), encodeCharCodes(lf),
            encodeCharCodes(cr)};
}
// Follows each control string that is not empty, even one that yields no bytes. That is why the
// default "0" still leaves a bare line end in the expected screens.
const QByteArray kCrLf("\r\n");
const QByteArray kSelect("\x1b=\x02");
const QByteArray kFormFeed("\x0c");
// The screen start with every control string at its default "0".
const QByteArray kDefaultStart = kCrLf + kSelect + kCrLf + kCrLf + kFormFeed;

// Writes each call down as one string with its arguments, so a test can compare order and values
// in a single step without a device.
class Recorder : public CustomerDisplay {
public:
    QStringList calls;
    PrintResult showText(const QString& text, const QString& port) override {
        calls << "text:" + text + "@" + port;
        return PrintResult::done();
    }
    PrintResult showLines(const QString& l1, const QString& l2) override {
        calls << "lines:" + l1 + "|" + l2;
        return PrintResult::done();
    }
    PrintResult showArtikel(const QString& name, double price) override {
        calls << "artikel:" + name + "|" + QString::number(price);
        return PrintResult::done();
    }
};
} // namespace

class TestCustomerDisplay : public QObject {
    Q_OBJECT
private slots:
    void screens_data();
    void screens();
    void amountLines_data();
    void amountLines();
    void posCallsTheInstalledDisplay();
    void displayProfiles();
    void serialDisplayReceivesScreens();
};

void TestCustomerDisplay::screens_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<DisplayControls>("ctl");
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<double>("price");
    QTest::addColumn<QString>("currency");
    QTest::addColumn<QByteArray>("expected");
    const DisplayControls defaults;
    // An empty control drops out together with its line end, which leaves just the fixed select
    // sequence and form feed before the text.
    const DisplayControls none{"", "", "", "", ""};
    const DisplayControls epson = controls("(27)(64)", "(27)(116)(16)", "(12)", "(10)", "(13)");

    QTest::newRow("text, defaults") << "text" << defaults << "Herzlich willkommen!"
                                    << "" << 0.0 << ""
                                    << kDefaultStart + "Herzlich willkommen!" + kCrLf + kCrLf;
    QTest::newRow("text, empty controls") << "text" << none << "Hallo"
                                          << "" << 0.0 << "" << kSelect + kFormFeed + "Hallo";
    // The parts in order are init1 and line end, select, init2 and line end, clear and line end,
    // form feed, the text, then line feed and carriage return, each with a line end. That is 2+2,
    // 3, 3+2, 1+2, 1, 5, 1+2 and 1+2, together 27 bytes.
    QTest::newRow("text, model codes") << "text" << epson << QString::fromUtf8("Grüße") << "" << 0.0 << ""
                                       << QByteArray("\x1b@\r\n\x1b=\x02\x1bt\x10\r\n\x0c\r\n\x0cGr\x81\xe1"
                                                     "e\n\r\n\r\r\n",
                                                     27);
    // The first init string cannot be parsed and vanishes with its line end, while the rest of the
    // screen is still built. The last three bytes are the (13) control and its line end.
    QTest::newRow("text, broken control left out") << "text" << controls("(27)(x)", "", "", "", "(13)") << "A"
                                                   << "" << 0.0 << "" << kSelect + kFormFeed + "A\r\r\n";
    // Three line ends in all: a fixed one between the two lines, and one each for the line feed
    // and carriage return controls.
    QTest::newRow("lines, defaults") << "lines" << defaults << "Gesamt:     12,50"
                                     << "Tisch 4" << 0.0 << ""
                                     << kDefaultStart + "Gesamt:     12,50" + kCrLf + kCrLf + "Tisch 4" +
                                            kCrLf;
    // The name is cut to 20 characters, here just after the blank. The price is set flush right in
    // 19: 11 blanks plus the 8 characters of "3,50 CHF".
    QTest::newRow("article, defaults")
        << "article" << defaults << "Kalbsgeschnetzeltes Zuercher Art"
        << "" << 3.5 << "CHF"
        << kDefaultStart + "Kalbsgeschnetzeltes " + kCrLf + kCrLf + "           3,50 CHF" + kCrLf;
    // The name goes through the special character list, where the euro sign is 0xEE; the price
    // line does not and gets the Windows-1252 byte 0x80.
    QTest::newRow("article, euro mapped in the name only")
        << "article" << none << QString::fromUtf8("Menü 12 €") << "" << 1234.5 << QString::fromUtf8("€")
        << kSelect + kFormFeed + "Men\x81 12 \xee" + kCrLf + "         1.234,50 \x80";
    // "1.000.000.000.000,00 CHF" has 24 characters and does not fit into 19, so the price is left
    // out rather than cut to a wrong amount. The line end after the name stays.
    QTest::newRow("article, price line too long")
        << "article" << none << "Wein"
        << "" << 1e12 << "CHF" << kSelect + kFormFeed + "Wein" + kCrLf;
}

void TestCustomerDisplay::screens() {
    QFETCH(QString, kind);
    QFETCH(DisplayControls, ctl);
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(double, price);
    QFETCH(QString, currency);
    QFETCH(QByteArray, expected);
    const SpecialChars lists;
    QByteArray out;
    if (kind == "text")
        out = displayTextBytes(a, ctl, lists);
    else if (kind == "lines")
        out = displayLinesBytes(a, b, ctl, lists);
    else
        out = displayArtikelBytes(a, price, currency, ctl, lists);
    QCOMPARE(out, expected);
}

void TestCustomerDisplay::amountLines_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("expected");
    QTest::newRow("total") << "Gesamt: "
                           << "12,50"
                           << "Gesamt:        12,50";
    QTest::newRow("given") << "Gegeben: "
                           << "100,00"
                           << "Gegeben:      100,00";
    QTest::newRow("too long") << "Gegeben: "
                              << "1.000.000,00"
                              << "Gegeben: 1.000.000,00";
}

void TestCustomerDisplay::amountLines() {
    QFETCH(QString, label);
    QFETCH(QString, amount);
    QFETCH(QString, expected);
    // A width of 19 gives a line of 20 characters: "Gesamt: " and "12,50" have 13, so 7 blanks go
    // between them. "Gegeben: " and "1.000.000,00" already have 21 and are joined without padding
    // or cutting.
    QCOMPARE(displayAmountLine(label, amount, 19), expected);
    // Checks the table itself: a row that is not over-long must fill the line exactly.
    if (expected.size() <= 20) QCOMPARE(expected.size(), 20);
}

void TestCustomerDisplay::posCallsTheInstalledDisplay() {
    Recorder recorder;
    setCustomerDisplay(&recorder);
    QVERIFY(showDisplayText("Willkommen").ok());
    QVERIFY(showDisplayLines("Gesamt", "Tisch 1").ok());
    QVERIFY(showDisplayArtikel("Pils", 3.5).ok());
    // The recorder lives on this function's stack, so it must be taken out before the function
    // ends. This also brings back the serial display for the checks below.
    setCustomerDisplay(nullptr);
    QCOMPARE(recorder.calls, QStringList({"text:Willkommen@", "lines:Gesamt|Tisch 1", "artikel:Pils|3.5"}));

    // The serial display without a port does nothing.
    TempProgramFolder folder;
    QVERIFY(ensureConfigFile());
    QCOMPARE(int(showDisplayArtikel("Pils", 3.5).status), int(PrintResult::NotConfigured));
    QCOMPARE(int(showDisplayLines("a", "b").status), int(PrintResult::NotConfigured));
    QCOMPARE(displayLineWidth(), 19);
}

void TestCustomerDisplay::displayProfiles() {
    TempProgramFolder folder;
    QVERIFY(cdisplayIniWrite("EPSON", "Initializes1", encodeCharCodes("(27)(64)")));
    // Section and key are found whatever their case, and the value comes back still encoded.
    QCOMPARE(cdisplayIniRead("epson", "initializes1"), QString("40##50##55##41##40##54##52##41##"));
    // A key that was never written reads as an empty string, not as an error.
    QCOMPARE(cdisplayIniRead("EPSON", "Linefeed"), QString());
    QVERIFY(folder.readFile("data/CDisplay.ini").startsWith("[EPSON]\r\nInitializes1=40##"));
}

// The display on a serial port: a socat pty pair stands in for the cable.
void TestCustomerDisplay::serialDisplayReceivesScreens() {
    if (!PtyPair::available()) QSKIP("socat is not installed: the serial display path is not tested");
    TempProgramFolder folder;
    QVERIFY(ensureConfigFile());
    PtyPair cable(folder.path());
    QVERIFY(cable.waitReady());

    setSetting("DRUCKER", "CustomerDisplayPort", cable.a);
    setSetting("GLOBAL", "smCurrency", "CHF");
    PrintResult r = showDisplayArtikel(QString::fromUtf8("Käsespätzle"), 18.5);
    QCOMPARE(int(r.status), int(PrintResult::Queued)); // the till does not wait for the display
    const QByteArray article =
        kDefaultStart + "K\x84sesp\x84tzle" + kCrLf + kCrLf + "          18,50 CHF" + kCrLf;
    // Queued says nothing about delivery, so the far end is polled until the whole screen has
    // arrived.
    QTRY_COMPARE_WITH_TIMEOUT(cable.receivedAtB(), article, 20000);

    // An explicit port is used even when the settings name none.
    cable.clearReceived();
    setSetting("DRUCKER", "CustomerDisplayPort", "");
    r = showDisplayText("*** Vielen Dank! ***", cable.a);
    QCOMPARE(int(r.status), int(PrintResult::Queued)); // the till does not wait for the display
    QTRY_COMPARE_WITH_TIMEOUT(cable.receivedAtB(), kDefaultStart + "*** Vielen Dank! ***" + kCrLf + kCrLf,
                              20000);
}

QTEST_GUILESS_MAIN(TestCustomerDisplay)
#include "tst_customerdisplay.moc"
