/*
 * Checks how printer slots 1 to 5 are read from the DRUCKER settings, and how a document type
 * finds its slot. A routing key holds a slot number; readRoutedSlot looks that up and loads the
 * slot's printer name, codes and paper. Paper then decides the width of the separator line. Tests
 * that read settings make a temporary program folder and config file first, and the printer
 * profiles live in a separate ini file in the same folder.
 */
#include "core/defaults.h"
#include "core/settings.h"
#include "printing/printerslots.h"
#include "testsupport.h"

#include <QtTest>

class TestPrinterSlots : public QObject {
    Q_OBJECT
private slots:
    void slotReadsOnlyItsOwnKeys_data();
    void slotReadsOnlyItsOwnKeys();
    void routing_data();
    void routing();
    void defaultsPrintNowhere();
    void separatorWidths_data();
    void separatorWidths();
    void printerProfiles();
};

// Most keys are built as prefix, name and suffix, so slot 4 reads its init string from
// KPInitializes2. The printer, drawer flag and profile keys do not follow this pattern and have
// columns of their own.
void TestPrinterSlots::slotReadsOnlyItsOwnKeys_data() {
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("printerKey");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("drawerFlagKey");
    QTest::addColumn<QString>("profileKey");
    QTest::newRow("receipt") << 1 << "BonPrinter"
                             << ""
                             << "BP"
                             << "CashDrawPort"
                             << "BonPrinterSettings";
    // The drawer flag numbers do not match the slot numbers here: slot 2 uses CashDrawPort3 and
    // slot 3 uses CashDrawPort2.
    QTest::newRow("kitchen") << 2 << "KuechenPrinter"
                             << ""
                             << "KP"
                             << "CashDrawPort3"
                             << "KuechenPrinterSettings";
    QTest::newRow("counter") << 3 << "ThekePrinter"
                             << ""
                             << "TP"
                             << "CashDrawPort2"
                             << "ThekePrinterSettings";
    // The three kitchen slots share the prefix KP and differ just by suffix. A lost suffix would
    // make this slot read the values of slot 2.
    QTest::newRow("kitchen 2") << 4 << "KuechenPrinter2"
                               << "2"
                               << "KP"
                               << "CashDrawPort4"
                               << "KuechenPrinterSettings2";
    QTest::newRow("kitchen 3") << 5 << "KuechenPrinter3"
                               << "3"
                               << "KP"
                               << "CashDrawPort5"
                               << "KuechenPrinterSettings3";
}

// Every slot key gets a value unique to its key, so a slot that reads a
// neighbour's key shows the neighbour's value.
void TestPrinterSlots::slotReadsOnlyItsOwnKeys() {
    QFETCH(int, slot);
    QFETCH(QString, printerKey);
    QFETCH(QString, suffix);
    QFETCH(QString, prefix);
    QFETCH(QString, drawerFlagKey);
    QFETCH(QString, profileKey);
    TempProgramFolder folder;
    QVERIFY(ensureConfigFile());
    clsINI& ini = settingsModule().ini();
    // The keys come from the table of defaults, so a slot key missing there would not get its
    // marker and the comparison would fail.
    for (const DefaultSetting& d : defaultSettings())
        if (d.section == "DRUCKER") ini.setValue("DRUCKER", d.key, "v:" + d.key);
    QVERIFY(saveSettingsFile());

    // For slot 5 the marker of the cutter is "v:KPCutter3". Reading the key of slot 2 instead
    // would give "v:KPCutter", so the failure names the wrong key.
    const PrinterSlotSettings s = readPrinterSlot(slot);
    QCOMPARE(s.slot, slot);
    QCOMPARE(s.printerName, "v:" + printerKey);
    QCOMPARE(s.init, "v:" + prefix + "Initializes" + suffix);
    QCOMPARE(s.cutter, "v:" + prefix + "Cutter" + suffix);
    QCOMPARE(s.drawerCode, "v:" + prefix + "CashDraw" + suffix);
    QCOMPARE(s.font, "v:" + prefix + "Font" + suffix);
    QCOMPARE(s.titleFont, "v:" + prefix + "TitleFont" + suffix);
    QCOMPARE(s.lineFeed, "v:" + prefix + "Linefeed" + suffix);
    QCOMPARE(s.paper, "v:" + prefix + "Paper" + suffix);
    QCOMPARE(s.logoTop, "v:" + prefix + "LogoVorne" + suffix);
    QCOMPARE(s.logoTopMode, "v:" + prefix + "LogoModusVorne" + suffix);
    QCOMPARE(s.logoBottom, "v:" + prefix + "LogoUnten" + suffix);
    QCOMPARE(s.logoBottomMode, "v:" + prefix + "LogoModusUnten" + suffix);
    QCOMPARE(s.drawerFlag, "v:" + drawerFlagKey);
    QCOMPARE(s.profileName, "v:" + profileKey);
}

void TestPrinterSlots::routing_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("printer");
    QTest::newRow("receipt") << "1" << 1 << "Bon";
    QTest::newRow("counter") << "3" << 3 << "Theke";
    // Blanks around the number are ignored.
    QTest::newRow("kitchen 3") << " 5 " << 5 << "Kueche3";
    QTest::newRow("none") << "0" << 0 << "";
    QTest::newRow("empty") << "" << 0 << "";
    // Text that is no number counts as 0, the same as no printer.
    QTest::newRow("not a number") << "Bon" << 0 << "";
    // The number is passed on unchecked, so readRoutingSlot returns 6. Loading that slot then
    // gives empty settings, and hasPrinter() is false.
    QTest::newRow("no such slot") << "6" << 6 << "";
}

void TestPrinterSlots::routing() {
    QFETCH(QString, value);
    QFETCH(int, slot);
    QFETCH(QString, printer);
    TempProgramFolder folder;
    QVERIFY(ensureConfigFile());
    setSetting("DRUCKER", "BonPrinter", "Bon");
    setSetting("DRUCKER", "ThekePrinter", "Theke");
    setSetting("DRUCKER", "KuechenPrinter3", "Kueche3");
    // One routing key is enough to reach each slot, because the value picks the slot and not the
    // name of the key: "1" sends kitchen documents to the receipt printer.
    setSetting("DRUCKER", "KuechenPrint", value);
    QCOMPARE(readRoutingSlot("KuechenPrint"), slot);
    const PrinterSlotSettings s = readRoutedSlot("KuechenPrint");
    QCOMPARE(s.printerName, printer);
    QCOMPARE(s.hasPrinter(), !printer.isEmpty());
}

void TestPrinterSlots::defaultsPrintNowhere() {
    TempProgramFolder folder;
    QVERIFY(ensureConfigFile());
    for (const char* key : {"RechnungPrint", "KuechenPrint", "ThekePrint", "BerichtPrint"}) {
        // All four document types point to the receipt slot from the start, yet nothing is printed
        // because that slot has no printer name. Naming one printer therefore switches on all four
        // at once.
        QCOMPARE(readRoutingSlot(key), 1);
        QVERIFY(!readRoutedSlot(key).hasPrinter());
    }
    const PrinterSlotSettings s = readPrinterSlot(1);
    QCOMPARE(s.init, QString("(27)(64)"));
    // 42 dashes is the width for 76 mm paper.
    QCOMPARE(s.separator(), QString(42, '-'));
    QCOMPARE(s.profileName, QString("Epson TM88"));
    // A changed setting is seen at the next read.
    setSetting("DRUCKER", "BonPrinter", "file:bon.bin");
    QVERIFY(readRoutedSlot("RechnungPrint").hasPrinter());
}

// The numeric rows fit half the paper width plus 4: 58 gives 29 + 4 = 33, and 80 gives 40 + 4 =
// 44.
void TestPrinterSlots::separatorWidths_data() {
    QTest::addColumn<QString>("paper");
    QTest::addColumn<int>("width");
    QTest::newRow("76 mm") << "76" << 42;
    QTest::newRow("80 mm") << "80" << 44;
    QTest::newRow("58 mm") << "58" << 33;
    // 77 / 2 is 38.5, which goes down to the even 38 and gives 42. Plain rounding up would give
    // 43.
    QTest::newRow("half to even down") << "77" << 42;
    // 79 / 2 is 39.5, which goes up to the even 40 and gives 44.
    QTest::newRow("half to even up") << "79" << 44;
    // Paper that is no number gives width 0 and so an empty separator line, not a guessed width.
    QTest::newRow("not a number") << "breit" << 0;
    QTest::newRow("empty") << "" << 0;
}

void TestPrinterSlots::separatorWidths() {
    QFETCH(QString, paper);
    QFETCH(int, width);
    QCOMPARE(separatorWidth(paper), width);
    QCOMPARE(separatorLine(paper), QString(width, '-'));
}

void TestPrinterSlots::printerProfiles() {
    TempProgramFolder folder;
    // Nothing has been written yet, and reading gives an empty string rather than an error.
    QCOMPARE(printersIniRead("Epson TM88", "Initializes"), QString());
    QVERIFY(printersIniWrite("Epson TM88", "Initializes", "(27)(64)"));
    QVERIFY(printersIniWrite("Epson TM88", "Paper", "80"));
    QVERIFY(printersIniWrite("Star TSP100", "Cutter", "(27)(100)(3)"));
    // Section and key are matched without regard to case, while the file keeps the spelling used
    // when writing.
    QCOMPARE(printersIniRead("epson tm88", "paper"), QString("80"));
    // Commands are stored here in readable form, not as ## codes like those in CDisplay.ini. New
    // keys join their section in the order written, and a blank line closes each section.
    QCOMPARE(folder.readFile("data/printers.ini"),
             QByteArray("[Epson TM88]\r\nInitializes=(27)(64)\r\nPaper=80\r\n\r\n"
                        "[Star TSP100]\r\nCutter=(27)(100)(3)\r\n\r\n"));
    // A change made by another program is seen at the next read.
    folder.writeFile("data/printers.ini", "[Epson TM88]\r\nPaper=58\r\n");
    // The answer would still be 80 if the values from the earlier writes were kept in memory.
    QCOMPARE(printersIniRead("Epson TM88", "Paper"), QString("58"));
}

QTEST_GUILESS_MAIN(TestPrinterSlots)
#include "tst_printerslots.moc"
