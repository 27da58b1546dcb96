/*
 * Checks how printer and customer display settings travel between the dialogs, config.ini and the
 * two model files, and how ports and the default printer are found. Each test starts in an empty
 * temporary program folder with a fresh config.ini, so it writes the settings or model files it
 * needs before a dialog is built. The free functions are tested first on their own, then the
 * dialogs and the hardware page through their named controls. Control codes appear in two forms:
 * readable as "(27)(64)" in the fields and printer settings, and encoded character by character in
 * the display settings. The last test talks to a private print server from a thread of its own.
 */
#include "core/defaults.h"
#include "core/language.h"
#include "core/msgbox.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "core/windowregistry.h"
#include "printing/cashdrawer.h"
#include "printing/customerdisplay.h"
#include "printing/printercodes.h"
#include "printing/printerqueues.h"
#include "printing/printerslots.h"
#include "printing/registry.h"
#include "privatecupsd.h"
#include "settings/frmcdisplaysetting.h"
#include "settings/frmportsettings.h"
#include "settings/of_frmHardware.h"
#include "settings/portsettings.h"
#include "settings/settingsinstall.h"
#include "testsupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <cups/cups.h>
#include <unistd.h>

// The device settings: the port lists, the printer settings dialog of a
// slot, the customer display settings dialog and the default printer switch.
class TestDeviceSettings : public QObject {
    Q_OBJECT
private slots:
    // The program as main() wires it.
    void initTestCase() { installSettings(); }
    void init();
    void cleanup() { m_folder.reset(); }

    void slotKeys_data();
    void slotKeys();
    void storedLogoValues_data();
    void storedLogoValues();
    void printerProfiles();
    void testButtonPrintsUnsavedFields();
    void printerDialogKeepsItsSlot();

    void charCodes_data();
    void charCodes();
    void displayProfiles();
    void displayDialog();
    void dialogsKeepTheirControlsWhole_data();
    void dialogsKeepTheirControlsWhole();

    void portLists();
    void hardwarePageOpensTheDialogs();
    void displayTextsRefused_data();
    void displayTextsRefused();
    void hardwarePageKeepsStoredTargets_data();
    void hardwarePageKeepsStoredTargets();

    void defaultPrinterSwitch();

private:
    // Settings, model files and "file:" print targets with a relative path end up in this folder,
    // so releasing it in cleanup() removes what a test wrote.
    std::unique_ptr<TempProgramFolder> m_folder;
};

void TestDeviceSettings::init() {
    // The folder has to exist before ensureConfigFile() runs, since that call creates the
    // config.ini the settings are read from.
    m_folder.reset(new TempProgramFolder);
    QVERIFY(ensureConfigFile());
    strLanguage = "german";
}

// Key names are built from two letters for the printer, a fixed middle part and a digit for the
// second and third kitchen printer, as in "KPCutter2". Slot 2 is the kitchen and 3 the counter,
// while 4 and 5 are kitchen printers again.
void TestDeviceSettings::slotKeys_data() {
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("cutter");
    QTest::addColumn<QString>("logoTop");
    QTest::addColumn<QString>("profile");
    QTest::newRow("receipt printer") << 1 << "BPCutter"
                                     << "BPLogoVorne"
                                     << "BonPrinterSettings";
    QTest::newRow("kitchen printer") << 2 << "KPCutter"
                                     << "KPLogoVorne"
                                     << "KuechenPrinterSettings";
    QTest::newRow("counter printer") << 3 << "TPCutter"
                                     << "TPLogoVorne"
                                     << "ThekePrinterSettings";
    QTest::newRow("kitchen printer 2") << 4 << "KPCutter2"
                                       << "KPLogoVorne2"
                                       << "KuechenPrinterSettings2";
    QTest::newRow("kitchen printer 3") << 5 << "KPCutter3"
                                       << "KPLogoVorne3"
                                       << "KuechenPrinterSettings3";
}

// "speichern" writes every key of the slot and nothing of another slot; the
// dialog reads them back.
void TestDeviceSettings::slotKeys() {
    QFETCH(int, slot);
    QFETCH(QString, cutter);
    QFETCH(QString, logoTop);
    QFETCH(QString, profile);
    const PortSettingsFields before = readPortSettings(slot);
    // A fresh config.ini already names a printer model, so an untouched slot does not come back
    // with an empty profile.
    QCOMPARE(before.profile, QString("Epson TM88"));
    // Collects the cutter codes of all five slots, the tested one included, so that slot n is
    // found at index n - 1 in the comparison at the end.
    QStringList otherCutters;
    for (int other = 1; other <= 5; ++other)
        otherCutters << readPortSettings(other).cutter;
    PortSettingsFields f;
    f.init = "(27)(64)";
    f.lineFeed = "(10)";
    f.cutter = "(29)(86)(1)";
    f.drawer = "(27)(112)(0)";
    f.font = "(1)";
    f.titleFont = "(48)";
    f.paper = "58";
    f.profile = "Eigenes Modell";
    f.logoTop = 7;
    f.logoTopMode = 2;
    // A zero is a value like any other here: it must be written as "0" and not be left out.
    f.logoBottom = 0;
    f.logoBottomMode = 3;
    QVERIFY(savePortSettings(slot, f));
    QCOMPARE(readSetting("DRUCKER", cutter), f.cutter);
    QCOMPARE(readSetting("DRUCKER", logoTop), QString("7"));
    QCOMPARE(readSetting("DRUCKER", profile), f.profile);
    // The other key names are derived from the cutter key: "KPCutter2" gives the prefix "KP" and,
    // from position 8, the suffix "2", hence "KPLogoModusUnten2". "BPCutter" is exactly eight
    // characters long, so its suffix is empty.
    const QString prefix = cutter.left(2), suffix = cutter.mid(8);
    QCOMPARE(readSetting("DRUCKER", prefix + "LogoModusUnten" + suffix), QString("3"));
    QCOMPARE(readSetting("DRUCKER", prefix + "LogoUnten" + suffix), QString("0"));
    const PortSettingsFields back = readPortSettings(slot);
    QCOMPARE(back.init, f.init);
    QCOMPARE(back.paper, f.paper);
    QCOMPARE(back.profile, f.profile);
    QCOMPARE(back.logoTopMode, 2);
    // Saving one slot must leave the cutter codes of the other four as they were; a wrongly built
    // key name would show up here.
    for (int other = 1; other <= 5; ++other)
        if (other != slot) QCOMPARE(readPortSettings(other).cutter, otherCutters[other - 1]);
}

void TestDeviceSettings::storedLogoValues_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("highest");
    QTest::addColumn<int>("value");
    QTest::newRow("a number") << "12" << 255 << 12;
    QTest::newRow("not a number") << "Logo" << 255 << 0;
    QTest::newRow("empty") << "" << 255 << 0;
    // A number above the highest entry falls back to 0 and is not cut down to 255, so 300 selects
    // the first entry and not the last.
    QTest::newRow("above the list") << "300" << 255 << 0;
    QTest::newRow("mode out of the list") << "4" << 3 << 0;
}

void TestDeviceSettings::storedLogoValues() {
    QFETCH(QString, stored);
    QFETCH(int, highest);
    QFETCH(int, value);
    // The limit is passed in because the same function serves two lists: in these rows the logo
    // numbers end at 255 and the modes at 3.
    QCOMPARE(logoListValue(stored, highest), value);
}

// The profile file: the list, loading (logo numbers cleared, modes kept), a
// new profile, and names that are blank or exist in another letter case.
void TestDeviceSettings::printerProfiles() {
    // Each section of printers.ini is one profile, and the section names in file order form the
    // list.
    m_folder->writeFile("data/printers.ini", "[Epson TM88]\r\nInitializes=(27)(64)\r\nCutter=(29)(86)(1)\r\n"
                                             "Paper=80\r\n[Star]\r\nCutter=(27)(100)(3)\r\n");
    // The leading "::" is needed because the test slot of the same name hides the free function.
    QCOMPARE(::printerProfiles(), (QStringList{"Epson TM88", "Star"}));
    const QStringList twice{"Epson TM88", "Star", "Epson TM88"};
    // With a name listed twice the last match wins, hence 2. The comparison respects letter case:
    // "star" matches nothing and falls back to entry 0, and only an empty list gives -1.
    QCOMPARE(printerProfileIndex(twice, "Epson TM88"), 2);
    QCOMPARE(printerProfileIndex(twice, "star"), 0);
    QCOMPARE(printerProfileIndex({}, "Star"), -1);

    PortSettingsFields current;
    current.logoTop = 5;
    current.logoTopMode = 2;
    current.logoBottom = 9;
    current.font = "(1)";
    // The current fields are passed in because a profile holds no logo choice: both modes are
    // taken over from them, while both logo numbers start again at 0, here from 5 and 9.
    const PortSettingsFields loaded = loadPrinterProfile("Epson TM88", current);
    QCOMPARE(loaded.init, QString("(27)(64)"));
    QCOMPARE(loaded.paper, QString("80"));
    QCOMPARE(loaded.font, QString()); // the profile has none
    QCOMPARE(loaded.logoTop, 0);
    QCOMPARE(loaded.logoBottom, 0);
    QCOMPARE(loaded.logoTopMode, 2);
    // An unknown profile is no error; it gives empty fields.
    QCOMPARE(loadPrinterProfile("Gibt es nicht", current).init, QString());

    PortSettingsFields fresh;
    fresh.cutter = "(1)";
    fresh.paper = "58";
    // The results are cast to int so that a failed comparison prints the numbers.
    QCOMPARE(int(savePrinterProfile("   ", fresh)), int(NewProfileResult::BlankName));
    QCOMPARE(int(savePrinterProfile("STAR", fresh)), int(NewProfileResult::Exists));
    // Saving ignores letter case, unlike the search above: "STAR" is refused because "Star"
    // exists, and the stored codes of "Star" stay untouched.
    QCOMPARE(printersIniRead("Star", "Cutter"), QString("(27)(100)(3)"));
    QCOMPARE(int(savePrinterProfile("Bixolon", fresh)), int(NewProfileResult::Saved));
    QCOMPARE(printersIniRead("Bixolon", "Cutter"), QString("(1)"));
    QCOMPARE(printersIniRead("Bixolon", "Paper"), QString("58"));
    const QByteArray file = m_folder->readFile("data/printers.ini");
    // The new section has to come before its keys, with the cutter ahead of the paper width. Both
    // searched texts are unique in the file, since the older profiles have other cutter codes and
    // a width of 80.
    QVERIFY2(file.indexOf("[Bixolon]") < file.indexOf("Cutter=(1)") &&
                 file.indexOf("Cutter=(1)") < file.indexOf("Paper=58"),
             file.constData());
}

// A test button prints what the fields show, saved or not, to the printer of
// the hardware page.
void TestDeviceSettings::testButtonPrintsUnsavedFields() {
    PortSettingsFields f;
    f.init = "(27)(116)";
    f.cutter = "(29)(86)(65)";
    // The fields are passed straight to the test print, so nothing has to be saved first; a
    // "file:" target collects the bytes for comparison.
    const PrintResult r = testPortSettings("file:data/test.bin", f, TestCutter);
    QVERIFY2(r.ok(), qPrintable(r.error));
    // The first two bytes are the init codes 27 and 116, and the last three are the cutter codes
    // 29, 86 and 65. The three in between come from the test print itself. The length 8 is given
    // explicitly so that the comparison covers exactly these bytes.
    QCOMPARE(m_folder->readFile("data/test.bin"), QByteArray("\x1bt\x1b=\x01\x1dVA", 8));
    QVERIFY(readSetting("DRUCKER", "BPCutter") != f.cutter);
    // Without a target the call has to report a failure and not quietly print nothing.
    QVERIFY(testPortSettings("", f, TestCutter).failed());
}

// The slot is fixed when the dialog opens; a later change of the property
// does not move its fields to another slot.
void TestDeviceSettings::printerDialogKeepsItsSlot() {
    const QString kitchenCutter = readSetting("DRUCKER", "KPCutter");
    // Slot 4 gets values that differ from the defaults, so the fields show whether the dialog
    // really read that slot. "Logo" is no number and must appear as 0, without affecting the mode
    // stored beside it.
    setSetting("DRUCKER", "KPCutter2", "(1)(2)");
    setSetting("DRUCKER", "KPLogoVorne2", "Logo");
    setSetting("DRUCKER", "KPLogoModusVorne2", "2");
    frmPortSettings dialog;
    // Both properties are set before show(), because opening the dialog is what fixes the slot and
    // loads its fields.
    dialog.setProperty("intPrinterSlot", 4);
    dialog.setProperty("txtHiddenPort", "file:data/k2.bin");
    dialog.show();
    QCOMPARE(dialog.printerSlot(), 4);
    QCOMPARE(dialog.fields().cutter, QString("(1)(2)"));
    QCOMPARE(dialog.fields().logoTop, 0);
    QCOMPARE(dialog.fields().logoTopMode, 2);
    dialog.findChild<QLineEdit*>("txtCut")->setText("(9)");
    // Slot 2 is requested while slot 4 is open. Hiding and showing must neither switch the slot
    // nor reload the fields, or the "(9)" typed just before would be lost or saved to the wrong
    // printer.
    dialog.setProperty("intPrinterSlot", 2);
    dialog.hide();
    dialog.show();
    MsgBoxAnswerer answers;
    dialog.findChild<QPushButton*>("OK")->click();
    QCOMPARE(answers.prompts(), QStringList{getLangText("0072")});
    QCOMPARE(readSetting("DRUCKER", "KPCutter2"), QString("(9)"));
    // The cutter code of slot 2 still has its first value, so the save went to slot 4 alone.
    QCOMPARE(readSetting("DRUCKER", "KPCutter"), kitchenCutter);

    // A new profile without a name: the name box turns red with the hint.
    dialog.findChild<QPushButton*>("cmdNewPrinter")->click();
    // While a new profile is being named the test buttons are out of use; this one stands for
    // them.
    QVERIFY(!dialog.findChild<QPushButton*>("cmdTest2")->isEnabled());
    dialog.findChild<QPushButton*>("cmdNewPrinterSave")->click();
    QCOMPARE(dialog.findChild<QLineEdit*>("txtNewPrinterName")->text(), getLangText("0070"));
}

void TestDeviceSettings::charCodes_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    // Each character is stored as its decimal code followed by "##": "(" is 40, "2" is 50, "7" is
    // 55 and ")" is 41. The readable brackets and digits are encoded themselves, not the control
    // character they describe.
    QTest::newRow("init string") << "(27)(64)"
                                 << "40##50##55##41##40##54##52##41##";
    QTest::newRow("empty") << ""
                           << "";
    // The code is that of the single character, 196, and not of its two UTF-8 bytes.
    QTest::newRow("umlaut") << QString::fromUtf8("Ä") << "196##";
}

void TestDeviceSettings::charCodes() {
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QCOMPARE(encodeCharCodes(typed), stored);
    // Decoding can fail, so it returns an optional. The text "broken" keeps a failure apart from a
    // valid empty result, which the empty row expects.
    QCOMPARE(decodeCharCodes(stored).value_or("broken"), typed);
    // The shipped default "0" is one code: the zero character.
    QCOMPARE(decodeCharCodes("0").value_or("broken"), QString(QChar(0)));
}

// Display models: a new one, one that exists in another letter case, and
// "speichern" into the model and into KundenLCD.
void TestDeviceSettings::displayProfiles() {
    m_folder->writeFile("data/CDisplay.ini", "[EPSON]\r\nInitializes1=40##50##55##41##40##54##52##41##\r\n");
    QCOMPARE(::displayProfiles(), QStringList{"EPSON"});
    // The display list has no fallback: a name in another letter case gives -1, where
    // printerProfileIndex() would return the first entry.
    QCOMPARE(displayProfileIndex({"EPSON"}, "epson"), -1);
    QCOMPARE(loadDisplayProfile("EPSON").init1, QString("(27)(64)"));
    QCOMPARE(loadDisplayProfile("EPSON").clear, QString());

    // The fields are, in order, both init strings, line feed, carriage return and clear. The
    // checks below confirm this: "(12)" is stored under DisplayClear as 40, 49, 50 and 41, each
    // followed by "##".
    DisplaySettingsFields f{"(27)(64)", "", "(10)", "(13)", "(12)"};
    QCOMPARE(int(saveDisplayProfile("", f)), int(NewProfileResult::BlankName));
    // As with the printer models, a name that differs only in letter case counts as existing, so
    // "Epson" is refused beside "EPSON".
    QCOMPARE(int(saveDisplayProfile("Epson", f)), int(NewProfileResult::Exists));
    QCOMPARE(int(saveDisplayProfile("Bixolon", f)), int(NewProfileResult::Saved));
    QCOMPARE(cdisplayIniRead("Bixolon", "DisplayClear"), QString("40##49##50##41##"));
    QCOMPARE(cdisplayIniRead("Bixolon", "Initializes2"), QString());

    f.init2 = "(1)";
    // One save goes to two places: the model's section in CDisplay.ini, and the KundenLCD section
    // of the settings together with the model name. The checks below read both, so neither copy
    // can fall behind.
    QVERIFY(saveDisplaySettings("EPSON", f));
    QCOMPARE(cdisplayIniRead("EPSON", "Initializes2"), QString("40##49##41##"));
    QCOMPARE(readSetting("KundenLCD", "CDisplaySettings"), QString("EPSON"));
    QCOMPARE(readSetting("KundenLCD", "Linefeed"), QString("40##49##48##41##"));
    QCOMPARE(readSetting("KundenLCD", "CarriageReturn"), QString("40##49##51##41##"));
}

void TestDeviceSettings::displayDialog() {
    m_folder->writeFile("data/CDisplay.ini", "[EPSON]\r\nLinefeed=40##49##48##41##\r\n");
    setSetting("KundenLCD", "CDisplaySettings", "EPSON");
    {
        // The block ends the first dialog before the stored model changes. Neither dialog is
        // shown, so list and fields must already be filled by the constructor.
        frmCDisplaySetting dialog;
        QCOMPARE(dialog.findChild<QComboBox*>("cboxKASetting")->currentText(), QString("EPSON"));
        QCOMPARE(dialog.fields().lineFeed, QString("(10)"));
    }
    // A model the file does not hold: nothing selected, empty fields.
    setSetting("KundenLCD", "CDisplaySettings", "Fehlt");
    frmCDisplaySetting dialog;
    // A missing model must not fall back to the first entry, as a save would then silently assign
    // the codes of another display.
    QCOMPARE(dialog.findChild<QComboBox*>("cboxKASetting")->currentIndex(), -1);
    QCOMPARE(dialog.fields().lineFeed, QString());
    // Saving a new model with an empty name box puts the hint into that box instead of opening a
    // message.
    dialog.findChild<QPushButton*>("cmdNewPrinter")->click();
    dialog.findChild<QPushButton*>("cmdNewPrinterSave")->click();
    QCOMPARE(dialog.findChild<QLineEdit*>("txtNewKAName")->text(), getLangText("0054"));
}

void TestDeviceSettings::dialogsKeepTheirControlsWhole_data() {
    QTest::addColumn<QString>("window");
    QTest::newRow("printer settings") << "frmPortSettings";
    QTest::newRow("customer display settings") << "frmCDisplaySetting";
}

// On a screen of 800x600 a window is made no higher than two thirds of it
// (400 pixels) unless its layout says otherwise: no list, key or field of the
// dialogs may come out lower than it asks (a squashed list cuts its text).
void TestDeviceSettings::dialogsKeepTheirControlsWhole() {
    QFETCH(QString, window);
    // The window is created by its registered name, so both dialogs go through the same checks
    // without naming their classes.
    QWidget* dialog = createProgramWindow(window, nullptr);
    QVERIFY(dialog);
    // Set before show() because the printer dialog fixes its slot on opening.
    dialog->setProperty("intPrinterSlot", 1);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    // The width is kept and only the height is forced down; a layout with a larger minimum height
    // overrides the 400. The events have to run before measuring, because the new geometry is
    // applied through them.
    dialog->resize(dialog->width(), 400);
    QCoreApplication::processEvents();
    int checked = 0;
    for (QWidget* w : dialog->findChildren<QWidget*>()) {
        // (The text field inside an editable list is the list's own part.)
        if (!w->isVisible() || qobject_cast<QComboBox*>(w->parentWidget()) ||
            !(qobject_cast<QComboBox*>(w) || qobject_cast<QPushButton*>(w) || qobject_cast<QLineEdit*>(w)))
            continue;
        ++checked;
        // Height is held to the full size hint, but width only to the minimum hint, since a box
        // may be narrower than it would like without its text being cut vertically.
        QVERIFY2(w->height() >= w->sizeHint().height() && w->width() >= w->minimumSizeHint().width(),
                 qPrintable(QStringLiteral("%1 is %2x%3, asks %4x%5")
                                .arg(w->objectName())
                                .arg(w->width())
                                .arg(w->height())
                                .arg(w->sizeHint().width())
                                .arg(w->sizeHint().height())));
    }
    // Guards the loop: if the dialog were empty or its controls hidden, no size check would have
    // run and the test would pass without testing anything.
    QVERIFY(checked > 5);
    dialog->close();
}

// The two port keys over a folder standing for /dev.
void TestDeviceSettings::portLists() {
    QTemporaryDir dev;
    const Registry empty(dev.path(), [] { return QStringList(); });
    // A known key without ports gives an empty list, while an unknown key or another root gives no
    // list at all. Callers can tell the two cases apart.
    QVERIFY(empty.SubValues(HKEY_LOCAL_MACHINE_ROOT, kParallelPortsKey)->isEmpty());
    QVERIFY(empty.SubValues(HKEY_LOCAL_MACHINE_ROOT, kSerialCommKey)->isEmpty());
    QVERIFY(!empty.SubValues(HKEY_LOCAL_MACHINE_ROOT, "SOFTWARE\\Kasse"));
    QVERIFY(!empty.SubValues(0x80000001u, kSerialCommKey));

    QVERIFY(QDir(dev.path()).mkdir("usb"));
    // Opening for writing creates the files. "tty0" is no printer port and must be missing from
    // the three parallel ports expected below.
    for (const char* name : {"lp10", "lp2", "usb/lp0", "tty0"})
        QVERIFY(QFile(dev.filePath(name)).open(QIODevice::WriteOnly));
    const Registry machine(dev.path(), [] { return QStringList{"/dev/ttyUSB0", "/dev/ttyS1"}; });
    const auto parallel = machine.SubValues(HKEY_LOCAL_MACHINE_ROOT, kParallelPortsKey);
    QVERIFY(parallel);
    QCOMPARE(parallel->size(), 3);
    // Ports are ordered by number and not by text, so "lp2" comes before "lp10"; those in the
    // "usb" subfolder follow and keep the folder in their name.
    QCOMPARE(parallel->at(0).name, QString("lp2"));
    QCOMPARE(parallel->at(0).type, REG_SZ_TYPE);
    QCOMPARE(parallel->at(0).data, dev.filePath("lp2"));
    QCOMPARE(parallel->at(2).name, QString("usb/lp0"));
    // Key names ignore letter case, so this lower-case spelling has to find the serial ports too.
    const auto serial = machine.SubValues(HKEY_LOCAL_MACHINE_ROOT, "hardware\\devicemap\\serialcomm");
    QVERIFY(serial);
    QCOMPARE(serial->size(), 2);
    // The function supplied ttyUSB0 first, so the serial ports are sorted as well; the name loses
    // the "/dev/" that the data keeps.
    QCOMPARE(serial->at(0).name, QString("ttyS1"));
    QCOMPARE(serial->at(0).data, QString("/dev/ttyS1"));
    // The list for the user holds device paths and not names, with the parallel ports ahead of the
    // serial ones.
    QCOMPARE(registryPortList(machine), (QStringList{dev.filePath("lp2"), dev.filePath("lp10"),
                                                     dev.filePath("usb/lp0"), "/dev/ttyS1", "/dev/ttyUSB0"}));
}

void TestDeviceSettings::hardwarePageOpensTheDialogs() {
    // Both dialogs have to be registered by name, which installSettings() did at the start; the
    // hardware page can then open them.
    QVERIFY(hasProgramWindow("frmPortSettings"));
    QVERIFY(hasProgramWindow("frmCDisplaySetting"));
    setSetting("DRUCKER", "BonPrinter", "file:data/bon.bin");
    setSetting("DRUCKER", "CustomerDisplay", "1");
    of_frmHardware page(nullptr);
    page.show();
    auto* next = page.findChild<QPushButton*>("btnNextSettings");
    QVERIFY(next && next->isVisible());
    QVERIFY(page.findChild<QPushButton*>("cmdKASetting"));
    next->click();
    next->click(); // the slot's open dialog comes to the front: still one window
    // Dialogs are counted among the top-level windows by object name. topLevelWidgets() returns a
    // list of its own, so closing a window inside the loop is allowed.
    int open = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "frmPortSettings" && w->isVisible()) {
            ++open;
            QCOMPARE(w->property("intPrinterSlot").toInt(), 1);
            w->close();
        }
    QCOMPARE(open, 1);
}

// The display's greetings go to it as typed, one line each: a character
// it cannot show or a control character is refused by name, both stored
// texts stay; texts that fit are stored as typed.
void TestDeviceSettings::displayTextsRefused_data() {
    // The third column holds a part of the expected message, or nothing if the texts are to be
    // accepted. For the line break it names just the character, for the others the field as well.
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("refusal"); // "" stored
    QTest::newRow("Polish greeting")
        << QString("Witamy w Łodzi") << "Danke"
        << "„Begrüßung beim Start der Kasse“ enthält Zeichen, die Bondrucker und "
           "Exportdateien nicht darstellen können: „Ł“ (U+0141).";
    QTest::newRow("clear-screen code after the bill")
        << "Willkommen" << QString("Danke\x0c")
        << "„Begrüßung nach Bondruck“ enthält Zeichen, die "
           "Bondrucker und Exportdateien nicht darstellen können: "
           "Steuerzeichen (U+000C).";
    QTest::newRow("line break") << QString("Grüezi\nmitenand") << "Danke"
                                << "Zeilenumbruch (U+000A)";
    QTest::newRow("fits") << QString("Grüße à 5 €") << "*** Vielen Dank! ***"
                          << "";
}

void TestDeviceSettings::displayTextsRefused() {
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QString, refusal);
    // Known texts are stored first, so a refused save can be told from one that wrote only the
    // acceptable half.
    setSetting("DRUCKER", "CDisplayTextBefore", "Herzlich willkommen!");
    setSetting("DRUCKER", "CDisplayTextAfter", "*** Vielen Dank! ***");
    setSetting("DRUCKER", "CustomerDisplay", "1");
    of_frmHardware page(nullptr);
    // Saving the texts is possible because the display was switched on before the page was built.
    QVERIFY(page.findChild<QPushButton*>("cmdKATextSave")->isEnabled());
    page.findChild<QPushButton*>("cmdKATexte")->click();
    page.findChild<QLineEdit*>("txtKABeforeText")->setText(before);
    page.findChild<QLineEdit*>("txtKAAfterText")->setText(after);
    MsgBoxAnswerer answers;
    page.findChild<QPushButton*>("cmdKATextSave")->click();
    // Exactly one box appears in both cases, either the confirmation or the refusal, so a refusal
    // is not followed by a success message.
    QCOMPARE(answers.prompts().size(), 1);
    if (refusal.isEmpty()) {
        QCOMPARE(readSetting("DRUCKER", "CDisplayTextBefore"), before);
        QCOMPARE(readSetting("DRUCKER", "CDisplayTextAfter"), after);
        return;
    }
    QVERIFY2(answers.prompts().first().contains(refusal), qPrintable(answers.prompts().first()));
    // In each refused row one of the two texts would be acceptable, yet neither is stored: both
    // are checked before the first is written.
    QCOMPARE(readSetting("DRUCKER", "CDisplayTextBefore"), QString("Herzlich willkommen!"));
    QCOMPARE(readSetting("DRUCKER", "CDisplayTextAfter"), QString("*** Vielen Dank! ***"));
}

// Printers that are no CUPS queue are printers too: the page shows them as
// stored and its save of each tab writes them back unchanged.
void TestDeviceSettings::hardwarePageKeepsStoredTargets_data() {
    QTest::addColumn<QString>("target");
    QTest::newRow("network printer") << "socket://192.168.1.50:9100";
    QTest::newRow("device") << "/dev/usb/lp0";
    QTest::newRow("file") << "file:/var/tmp/kasse bon.bin";
}

void TestDeviceSettings::hardwarePageKeepsStoredTargets() {
    QFETCH(QString, target);
    // The first entries follow the order of page.rows, with the counter before the kitchen, which
    // differs from the slot numbers of the printer dialog. The last key belongs to the separate
    // list cboPrinters2.
    const QStringList keys{"BonPrinter",      "ThekePrinter",    "KuechenPrinter",
                           "KuechenPrinter2", "KuechenPrinter3", "FormularPrinter"};
    QMap<QString, QString> stored;
    // The first key gets the target itself and the others the target plus their index, so
    // "/dev/usb/lp0" becomes "/dev/usb/lp01" for the second.
    for (int i = 0; i < keys.size(); ++i) {
        // Each slot a target of its own, so a mix-up of slots shows too.
        stored[keys[i]] = i == 0 ? target : target + QString::number(i);
        setSetting("DRUCKER", keys[i], stored[keys[i]]);
    }
    setSetting("DRUCKER", "FormularPrinterStandard", "1");
    of_frmHardware page(nullptr);
    for (int i = 0; i < page.rows.size(); ++i) {
        // A target that is no installed queue must still be the selected entry; otherwise the save
        // below would replace it with whatever the list shows.
        QCOMPARE(page.rows[i].printers->currentText(), stored[keys[i]]);
        // The installed queues stay on offer beside the stored target.
        QVERIFY(page.rows[i].printers->count() >= installedPrinterQueues().size() + 1);
    }
    QCOMPARE(page.cboPrinters2->currentText(), stored["FormularPrinter"]);
    MsgBoxAnswerer answers;
    // Each save handles the tab being shown, so all four are visited before the settings are
    // compared. The stored form printer and its "Standard" flag have to survive this too.
    for (int tab = 1; tab <= 4; ++tab) {
        page.showTab(tab);
        page.cmdPrintSettingsSave_Click();
    }
    for (const QString& key : keys)
        QCOMPARE(readSetting("DRUCKER", key), stored[key]);
    QCOMPARE(readSetting("DRUCKER", "FormularPrinterStandard"), QString("1"));
    QCOMPARE(answers.calls().size(), 4); // each save said so
}

// The default printer on a private cupsd with two raw queues; the options
// files go into temporary folders, so the machine's printing is untouched.
void TestDeviceSettings::defaultPrinterSwitch() {
    PrivateCupsd cups;
    // A machine on which the private server cannot run skips the test before anything is started
    // or changed.
    if (!cups.skipReason().isEmpty()) QSKIP(qPrintable(cups.skipReason()));
    QTemporaryDir home;
    QString error;
    QVERIFY2(cups.start(&error), qPrintable(error));
    // The queues need a port to point at. Listening on port 0 lets the system pick a free one, and
    // the object must live as long as the queues.
    QTcpServer device;
    QVERIFY(device.listen(QHostAddress::LocalHost, 0));
    QVERIFY(cups.addRawQueue("KasseA4", device.serverPort()));
    QVERIFY(cups.addRawQueue("KasseA4Zwei", device.serverPort()));
    QVERIFY(cups.runAdmin("lpadmin", {"-d", "KasseA4"}));
    // libcups reads these once per thread: a thread of our own sees them.
    QString result;
    // The user's options file: root's lies in the server folder.
    const QString options = ::geteuid() == 0 ? home.filePath("lpoptions") : home.filePath(".cups/lpoptions");
    // Both variables are saved because they are changed for the whole process and not just for the
    // worker thread.
    const QByteArray oldHome = qgetenv("HOME"), oldRoot = qgetenv("CUPS_SERVERROOT");
    // Set before the worker starts, since libcups reads them on first use in a thread and would
    // otherwise find the real user's files.
    qputenv("HOME", home.path().toUtf8());
    qputenv("CUPS_SERVERROOT", home.path().toUtf8());
    QThread* worker = QThread::create([&] {
        // This setting belongs to the calling thread, so it has to be made inside the worker; made
        // outside, the calls below would reach the machine's own server.
        cupsSetServer(cups.server().toUtf8().constData());
        QStringList steps;
        {
            // The switch lasts as long as this object: leaving the block restores the earlier
            // default, which the query after it confirms.
            cSetDfltPrinter sw;
            steps << defaultPrinterQueue();
            // The new default is read after the switch, because operands of "<<" are evaluated
            // from left to right since C++17.
            steps << (sw.SetPrinterAsDefault("KasseA4Zwei") ? "ja" : "nein") << defaultPrinterQueue();
            // The options file is removed to see whether the next call writes it again. Asking for
            // the queue that is already the default must succeed without writing anything.
            QFile::remove(options);
            steps << (sw.SetPrinterAsDefault("KasseA4Zwei") ? "ja" : "nein")
                  << (QFile::exists(options) ? "geschrieben" : "nichts");
            // An unknown queue is refused and the current default stays in force.
            steps << (sw.SetPrinterAsDefault("Fehlt") ? "ja" : "nein") << defaultPrinterQueue();
        }
        steps << defaultPrinterQueue();
        result = steps.join(',');
    });
    worker->start();
    // The wait is limited to a minute so that a print server that does not answer cannot hang the
    // run.
    QVERIFY(worker->wait(60000));
    delete worker;
    // The environment is put back before the result is compared, so a failed comparison does not
    // pass the temporary folders on to later code. A variable that was empty or not set is removed
    // instead of being set to an empty text.
    qputenv("HOME", oldHome);
    if (oldRoot.isEmpty())
        qunsetenv("CUPS_SERVERROOT");
    else
        qputenv("CUPS_SERVERROOT", oldRoot);
    // Read in steps: "KasseA4" at the start; "ja" and the new queue after the switch; "ja" and
    // "nichts" for the repeated one; "nein" and the unchanged queue for the unknown name;
    // "KasseA4" again after the object is gone.
    QCOMPARE(result, QString("KasseA4,ja,KasseA4Zwei,ja,nichts,nein,KasseA4Zwei,KasseA4"));
}

QTEST_MAIN(TestDeviceSettings)
#include "tst_devicesettings.moc"
