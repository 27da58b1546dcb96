/*
 * Checks that ensureConfigFile creates data/config.ini with its defaults, completes a partial file
 * without losing what it holds, and reports failure instead of overwriting a file it cannot read.
 * Each test first sets up its own TempProgramFolder, because ensureConfigFile and readSetting take
 * no path and work on the folder that object provides. Results are read back through clsINI or
 * readSetting where names, order and values matter, and as raw bytes where the exact file layout
 * matters.
 */
#include "core/defaults.h"
#include "core/ini.h"
#include "core/settings.h"
#include "testsupport.h"

#include <QtTest>

class TestDefaults : public QObject {
    Q_OBJECT
private slots:
    void freshFileHoldsEverySectionAndKeyInOrder();
    void sampleDefaults_data();
    void sampleDefaults();
    void partialFileKeepsValuesAndAppends();
    void secondRunChangesNothing();
    void unreadableFileIsNotOverwritten();
    void unwritableFolderFails();
};

// The expected section order of a fresh file. clsINI counts from 1 and this list from 0, hence the
// i - 1 in the loop below: SectionName(1) is compared with "DRUCKER".
static const QStringList kSections = {"DRUCKER", "FIRMA",   "GLOBAL",   "Kassenlade",     "KundenLCD",
                                      "SERVICE", "BON",     "PROGRAMM", "KELLNERSCHLOSS", "ZABSCHLAG"};

void TestDefaults::freshFileHoldsEverySectionAndKeyInOrder() {
    TempProgramFolder folder;
    QString error;
    QVERIFY2(ensureConfigFile(&error), qPrintable(error));
    clsINI ini;
    ini.setFilename(folder.file("data/config.ini"));
    QCOMPARE(ini.SectionsCount(), 10);
    int keys = 0;
    for (int i = 1; i <= 10; ++i) {
        QCOMPARE(ini.SectionName(i), kSections[i - 1]);
        keys += ini.ValuesCount(kSections[i - 1]);
    }
    // The total over all ten sections, so adding or removing a single default key changes this
    // number even if no other check notices.
    QCOMPARE(keys, 293);
    QCOMPARE(ini.ValueName("DRUCKER", 1), QString("Initializes"));
    QCOMPARE(ini.ValueName("DRUCKER", 3), QString("BonPrinter"));
    QCOMPARE(ini.ValueName("DRUCKER", 17), QString("KuechenPrinter"));
    QCOMPARE(ini.ValueName("GLOBAL", 1), QString("Status"));
    QCOMPARE(ini.ValueName("ZABSCHLAG", 9), QString("CheckSaldoBonnr"));
    // Each section is followed by one empty line.
    const QByteArray bytes = folder.readFile("data/config.ini");
    // A default without a value still gets its line: "CashDrawPort5=" is directly followed by the
    // next key, with CRLF line ends.
    QVERIFY(bytes.contains("CashDrawPort5=\r\nBPBBelegWidth=42\r\n"));
    QVERIFY(bytes.contains("\r\n\r\n[FIRMA]\r\n"));
    QVERIFY(bytes.endsWith("CheckSaldoBonnr=1\r\n\r\n"));
    // The file holds database passwords: owner only.
    QCOMPARE(QFile::permissions(folder.file("data/config.ini")) & (QFile::ReadGroup | QFile::ReadOther),
             QFileDevice::Permissions());
}

void TestDefaults::sampleDefaults_data() {
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("cash drawer") << "DRUCKER" << "CashDraw" << "(&H1B)(&H70)(&H0)(60)(120)";
    QTest::newRow("receipt port") << "DRUCKER" << "BonPrinterPort" << "COM1:";
    QTest::newRow("kitchen port empty") << "DRUCKER" << "KuechenPrinterPort2" << "";
    QTest::newRow("kitchen 3 cutter") << "DRUCKER" << "KPCutter3" << "(29)(&H56)(66)(&H0)";
    QTest::newRow("counter paper") << "DRUCKER" << "TPPaper" << "76";
    QTest::newRow("TP formula")
        << "DRUCKER" << "TPZRBonFormulaOne" << "(Menge)(4)(x)(Artikel)(23)()(Preis)(7)()(Summe)(7)()(MwSt.)()()";
    QTest::newRow("check data") << "FIRMA" << "CheckData" << "1|0|1|1|0|0|0|0|0|0";
    QTest::newRow("version") << "GLOBAL" << "Version" << "3.4.13";
    QTest::newRow("umlaut") << "GLOBAL" << "DiverseText2" << QString::fromUtf8("Diverse Getränke");
    QTest::newRow("tax") << "GLOBAL" << "StandardTax" << "7,7";
    // The euro sign does not exist in Latin-1, so this row also shows that the text encoding
    // survives writing and reading.
    QTest::newRow("special chars") << "BON" << "Sondernzeichen" << QString::fromUtf8("Ä|ä|Ö|ö|Ü|ü|ß|€");
    QTest::newRow("terminal port") << "PROGRAMM" << "TerminalPort" << "1035";
    QTest::newRow("waiter lock") << "KELLNERSCHLOSS" << "KSOUT" << "";
    QTest::newRow("BBeleg formula") << "BON" << "BBelegFormulaOne"
                                    << "(Menge)(3)(x)(Artikel)(23)()(Preis)(7)()(Summe)(7)()()()()";
}

// Runs once per row of sampleDefaults_data, each time on a newly created file. Values are compared
// as text, so "7,7" must keep its decimal comma.
void TestDefaults::sampleDefaults() {
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    TempProgramFolder folder;
    QVERIFY(ensureConfigFile());
    QCOMPARE(readSetting(section, key), expected);
}

void TestDefaults::partialFileKeepsValuesAndAppends() {
    TempProgramFolder folder;
    // The key is deliberately spelled in lower case: it must count as the default KassenID, keep
    // its spelling and its value 5, and stay in first place.
    folder.writeFile("data/config.ini", "[GLOBAL]\r\nkassenid=5\r\nOldKey=x\r\n");
    QVERIFY(ensureConfigFile());
    clsINI ini;
    ini.setFilename(folder.file("data/config.ini"));
    QCOMPARE(ini.SectionName(1), QString("GLOBAL"));
    QCOMPARE(ini.SectionName(2), QString("DRUCKER"));
    QCOMPARE(ini.SectionName(10), QString("ZABSCHLAG"));
    QCOMPARE(ini.ValueName("GLOBAL", 1), QString("kassenid"));
    QCOMPARE(ini.value("GLOBAL", "KassenID"), QString("5"));
    QCOMPARE(ini.ValueName("GLOBAL", 2), QString("OldKey"));
    // Status comes first in a fresh GLOBAL section; here it lands third, because missing keys are
    // appended after the two already present.
    QCOMPARE(ini.ValueName("GLOBAL", 3), QString("Status"));
    int kassenIdCount = 0;
    for (int i = 1; i <= ini.ValuesCount("GLOBAL"); ++i)
        if (ini.ValueName("GLOBAL", i).compare("KassenID", Qt::CaseInsensitive) == 0) ++kassenIdCount;
    // Would be 2 if the default KassenID had been appended beside the existing kassenid.
    QCOMPARE(kassenIdCount, 1);
}

void TestDefaults::secondRunChangesNothing() {
    TempProgramFolder folder;
    QVERIFY(ensureConfigFile());
    const QByteArray first = folder.readFile("data/config.ini");
    QVERIFY(ensureConfigFile());
    // Comparing bytes rather than values also catches repeated keys, changed order and extra blank
    // lines.
    QCOMPARE(folder.readFile("data/config.ini"), first);
}

void TestDefaults::unreadableFileIsNotOverwritten() {
    TempProgramFolder folder;
    folder.writeFile("data/config.ini", "[GLOBAL]\r\nKassenID=7\r\n");
    QString error;
    // Root can read the file whatever its permissions, so this part runs only for other users.
    if (geteuid() != 0) {
        QFile::setPermissions(folder.file("data/config.ini"), QFileDevice::Permissions());
        QVERIFY(!ensureConfigFile(&error));
        QVERIFY(!error.isEmpty());
        // Access must be given back before the content can be read for the comparison.
        QFile::setPermissions(folder.file("data/config.ini"), QFile::ReadOwner | QFile::WriteOwner);
        QCOMPARE(folder.readFile("data/config.ini"), QByteArray("[GLOBAL]\r\nKassenID=7\r\n"));
    }
    // A name that exists but cannot be read as a file (root reads any file).
    QFile::remove(folder.file("data/config.ini"));
    // A directory now stands where the file should be; its subfolder inner shows afterwards that
    // nothing was cleared away to make room.
    QDir(folder.path()).mkpath("data/config.ini/inner");
    error.clear();
    QVERIFY(!ensureConfigFile(&error));
    QVERIFY(!error.isEmpty());
    QVERIFY(QDir(folder.file("data/config.ini/inner")).exists());
}

void TestDefaults::unwritableFolderFails() {
    TempProgramFolder folder;
    // QDir::rmdir removes only an empty directory, so this must come before anything is written
    // into data.
    QDir(folder.path()).rmdir("data"); // no data folder: nothing can be written
    QString error;
    QVERIFY(!ensureConfigFile(&error));
    QVERIFY2(error.contains("config.ini"), qPrintable(error));
}

QTEST_GUILESS_MAIN(TestDefaults)
#include "tst_defaults.moc"
