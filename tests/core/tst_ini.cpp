/*
 * Checks the settings store from the text rules up to the file on disk: clsINI in memory, clsINI
 * reading and rewriting a file, and readSetting and writeSetting working on data/config.ini. The
 * settings functions take no path, so a TempProgramFolder has to exist before they are called.
 * They also keep state between calls, a cache and the last write error, which some tests reset or
 * check. Expected files are compared byte for byte, because the writer normalises line ends, blank
 * lines and comments.
 */
#include "core/ini.h"
#include "core/settings.h"
#include "testsupport.h"

#include <QtTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

class TestIni : public QObject {
    Q_OBJECT
private slots:
    // QTest pairs slots by name: the one ending in _data fills a table, and the slot without that
    // ending runs once for each row. Renaming one without the other breaks the pair.
    void loadRules_data();
    void loadRules();
    void duplicatesUseFirstAndSurviveWrite();
    void memberResults();
    void writeSettingAppendsSectionAtEnd();
    void writeDropsCommentsAndReadsBackEqual();
    void changeOnDiskSeenByNextRead();
    void missingFileReadsEmpty();
    void nonUtf8FileIsReadAsWindows1252();
    void valuesReadBackAsWritten_data();
    void valuesReadBackAsWritten();
    void namesTheFileCannotHoldAreRefused_data();
    void namesTheFileCannotHoldAreRefused();
    void eachLineDecodedByItself_data();
    void eachLineDecodedByItself();
    void settingsFileSurvivesAKilledWriter();
};

// Each row: file text, section, key, expected value, whether the key exists.
// A writer killed at any moment (as by a power cut) leaves either the old or
// the new settings file, never one cut short: every round kills a process in
// the middle of many writes and reads the file back whole.
void TestIni::settingsFileSurvivesAKilledWriter() {
    TempProgramFolder folder;
    // Enough keys that one write takes a while.
    for (int i = 0; i < 300; ++i)
        setSetting(QStringLiteral("S%1").arg(i % 10), QStringLiteral("Key%1").arg(i),
                   QString(40, QChar('a' + i % 26)));
    // These two keys join the 300 above, which are spread over the sections S0 to S9 with 30 keys
    // each. KassenStatus is never written again, while Zaehler is the one value the child
    // processes change.
    setSetting("GLOBAL", "KassenStatus", "1");
    setSetting("LETZTE", "Zaehler", "0");
    const QString path = folder.file("data/config.ini");
    // The kill comes at a different moment each round, from 2000 up to just under 32000
    // microseconds after the fork: round 0 waits 2000, round 4 waits 2000 + 31676 % 30000 = 3676.
    // This way the writer is hit at different points of its work.
    for (int round = 0; round < 25; ++round) {
        const pid_t pid = ::fork();
        QVERIFY(pid >= 0);
        // The child rewrites the file until it is killed; the loop limit lets it end by itself if
        // no signal comes. It leaves through _exit, which runs no destructors or exit handlers, so
        // its copies of the folder object and the test runner clean nothing up while the parent
        // still needs them.
        if (pid == 0) {
            for (int i = 1; i <= 100000; ++i)
                setSetting("LETZTE", "Zaehler", QString::number(i));
            ::_exit(0);
        }
        ::usleep(useconds_t(2000 + (round * 7919) % 30000));
        ::kill(pid, SIGKILL);
        // kill only sends the signal. Waiting until the child is gone makes sure that no write
        // overlaps the read below, and leaves no zombie process behind.
        int status = 0;
        ::waitpid(pid, &status, 0);
        clsINI ini;
        ini.setFilename(path);
        QVERIFY2(!ini.loadFailed() && !ini.endsInsideLine(), qPrintable(QString("round %1").arg(round)));
        int keys = 0;
        // Sections are numbered from 1 in SectionName, hence the + 1 on a loop that starts at 0.
        for (int sct = 0; sct < ini.SectionsCount(); ++sct)
            keys += ini.ValuesCount(ini.SectionName(sct + 1));
        // 300 numbered keys plus KassenStatus and Zaehler make 302. A file that lost its tail
        // could still parse without an error, so the keys are counted too.
        QVERIFY2(keys >= 302, qPrintable(QString("round %1: %2 keys").arg(round).arg(keys)));
        QCOMPARE(ini.value("GLOBAL", "KassenStatus"), QString("1"));
        // The last key of the setup loop: 299 % 10 puts it in S9, and 299 % 26 = 13 makes its
        // value forty times the letter n.
        QCOMPARE(ini.value("S9", "Key299"), QString(40, QChar('a' + 299 % 26)));
        // How far the child got is not known, so the counter is only required to be a whole
        // number, not a certain one.
        bool number = false;
        ini.value("LETZTE", "Zaehler").toInt(&number);
        QVERIFY(number);
        // The group and other read bits must stay off after the rewrites as well, so replacing the
        // file may not widen its permissions.
        QCOMPARE(QFileInfo(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    }
}

// Each row makes one lookup in one small file. The exists column is needed because a missing key
// and a key with an empty value both read as an empty string.
void TestIni::loadRules_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("exists");

    const QString g = "[GLOBAL]\r\nlanguage=english\r\n";
    QTest::newRow("case-insensitive section") << g << "global"
                                              << "LANGUAGE"
                                              << "english" << true;
    QTest::newRow("exact case") << g << "GLOBAL"
                                << "Language"
                                << "english" << true;
    // The comment is cut after the line has been trimmed, so the blank before the semicolon stays
    // in the value: "3 ; Terminal 3" gives "3 ".
    QTest::newRow("trailing comment keeps space") << "[G]\nKassenID=3 ; Terminal 3\n"
                                                  << "G"
                                                  << "KassenID"
                                                  << "3 " << true;
    QTest::newRow("semicolon line skipped") << "[G]\n;A=1\n   ;B=2\n      \nC=3\n"
                                            << "G"
                                            << "A"
                                            << "" << false;
    QTest::newRow("line after skipped ones") << "[G]\n;A=1\n   ;B=2\n      \nC=3\n"
                                             << "G"
                                             << "C"
                                             << "3" << true;
    QTest::newRow("=3 skipped") << "[G]\n=3\n"
                                << "G"
                                << ""
                                << "" << false;
    // Without an equals sign the line makes no key at all, unlike the next row, where "KassenID="
    // makes one with an empty value.
    QTest::newRow("key without =") << "[G]\nKassenID\n"
                                   << "G"
                                   << "KassenID"
                                   << "" << false;
    QTest::newRow("empty value") << "[G]\nKassenID=\n"
                                 << "G"
                                 << "KassenID"
                                 << "" << true;
    // The line is split at its first equals sign only.
    QTest::newRow("later = belongs to value") << "[G]\nA=b=c\n"
                                              << "G"
                                              << "A"
                                              << "b=c" << true;
    // Blanks next to the equals sign belong to the key and the value, so the lookup has to ask for
    // "A " with its blank.
    QTest::newRow("spaces around = kept") << "[G]\nA = 1\n"
                                          << "G"
                                          << "A "
                                          << " 1" << true;
    // An empty section name neither opens a section nor closes the current one, so y still lands
    // in A.
    QTest::newRow("[] skipped, keys go to previous") << "[A]\nx=1\n[]\ny=2\n"
                                                     << "A"
                                                     << "y"
                                                     << "2" << true;
    QTest::newRow("[A]x opens A") << "[A]x\nk=v\n"
                                  << "A"
                                  << "k"
                                  << "v" << true;
    QTest::newRow("[ without ] skipped") << "[A]\n[B\nk=v\n"
                                         << "A"
                                         << "k"
                                         << "v" << true;
    // A key needs an open section; k is dropped here and not given to the section that follows.
    QTest::newRow("key before first section ignored") << "k=v\n[A]\n"
                                                      << "A"
                                                      << "k"
                                                      << "" << false;
    // A CR alone ends a line just as LF does. If it did not, the whole text would be one line
    // starting with [A], and m would not be found.
    QTest::newRow("LF only and CR only lines") << "[A]\rk=v\rm=w\n"
                                               << "A"
                                               << "m"
                                               << "w" << true;
    // Blanks at the two ends of a line are cut, in contrast to those around the equals sign.
    QTest::newRow("leading spaces trimmed") << "   [A]   \n   k=v   \n"
                                            << "A"
                                            << "k"
                                            << "v" << true;
}

void TestIni::loadRules() {
    QFETCH(QString, text);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QFETCH(bool, exists);
    TempProgramFolder folder;
    folder.writeFile("data/t.ini", text.toUtf8());
    clsINI ini;
    ini.setFilename(folder.file("data/t.ini"));
    // There is no explicit load call: setting the file name is enough for the lookups to see the
    // file.
    QCOMPARE(ini.value(section, key), expected);
    QCOMPARE(ini.ValueExists(section, key), exists);
}

void TestIni::duplicatesUseFirstAndSurviveWrite() {
    TempProgramFolder folder;
    folder.writeFile("data/config.ini", "[GLOBAL]\r\nA=1\r\nA=2\r\n[GLOBAL]\r\nA=3\r\nB=4\r\n");
    QCOMPARE(readSetting("GLOBAL", "A"), QString("1"));
    QCOMPARE(readSetting("GLOBAL", "B"), QString()); // only the first section is searched
    // The write finds its target by the same rule as the read, without regard to case and first
    // match only. A=1 becomes A=9 under its old spelling, while A=2 and the second GLOBAL section
    // are kept as they are.
    QVERIFY(writeSetting("global", "a", "9"));
    QCOMPARE(folder.readFile("data/config.ini"),
             QByteArray("[GLOBAL]\r\nA=9\r\nA=2\r\n\r\n[GLOBAL]\r\nA=3\r\nB=4\r\n\r\n"));
}

// Works without a file name, so only the lists in memory are involved. Sections and values are
// numbered from 1, and the Add and Remove calls return false when they change nothing.
void TestIni::memberResults() {
    clsINI ini;
    QCOMPARE(ini.SectionsCount(), 0);
    QVERIFY(ini.AddSection("S"));
    QVERIFY(!ini.AddSection("s"));
    QVERIFY(ini.AddValue("S", "k", "old"));
    // An existing key is not overwritten by AddValue, as the next check shows; setValue is the
    // call that replaces or appends.
    QVERIFY(!ini.AddValue("S", "K", "new"));
    QCOMPARE(ini.value("S", "k"), QString("old"));
    QVERIFY(ini.AddValue("T", "x", "1")); // section appended first
    QCOMPARE(ini.SectionName(2), QString("T"));
    QCOMPARE(ini.SectionName(3), QString());
    // Positions outside the list, 0 included, give an empty name rather than an error.
    QCOMPARE(ini.SectionName(0), QString());
    QCOMPARE(ini.ValuesCount("S"), 1);
    // -1 means that the section does not exist; an existing section without keys gives 0, as after
    // the removal below.
    QCOMPARE(ini.ValuesCount("none"), -1);
    QCOMPARE(ini.ValueName("S", 1), QString("k"));
    QCOMPARE(ini.ValueName("S", 2), QString());
    QVERIFY(ini.RemoveValue("S", "K"));
    QVERIFY(!ini.RemoveValue("S", "K"));
    QCOMPARE(ini.ValuesCount("S"), 0);
    QVERIFY(ini.RemoveSection("s"));
    QVERIFY(!ini.RemoveSection("s"));
    // Removing S moves T up from position 2 to 1, so positions kept from before a removal no
    // longer fit.
    QCOMPARE(ini.SectionName(1), QString("T"));
    ini.setValue("T", "y", "2"); // appended to the section
    ini.setValue("U", "z", "3"); // new section at the end
    // The writer ends each section with one blank line, the last one included.
    QCOMPARE(ini.serialize(), QByteArray("[T]\r\nx=1\r\ny=2\r\n\r\n[U]\r\nz=3\r\n\r\n"));
}

void TestIni::writeSettingAppendsSectionAtEnd() {
    TempProgramFolder folder;
    folder.writeFile("data/config.ini", "[GLOBAL]\r\nKassenID=1\r\n\r\n");
    QVERIFY(writeSetting("NEU", "Key", "1"));
    // The blank line that already closed GLOBAL is not doubled: blank lines are not stored but
    // written anew after each section.
    QCOMPARE(folder.readFile("data/config.ini"),
             QByteArray("[GLOBAL]\r\nKassenID=1\r\n\r\n[NEU]\r\nKey=1\r\n\r\n"));
}

void TestIni::writeDropsCommentsAndReadsBackEqual() {
    TempProgramFolder folder;
    folder.writeFile("data/config.ini", "; by hand\n[A]\nk=v; note\n\n\n[B]\nm=1\n");
    QVERIFY(writeSetting("A", "n", "2"));
    const QByteArray once = folder.readFile("data/config.ini");
    // Comments are lost on a write, whole lines as well as "; note" behind a value. Runs of blank
    // lines shrink to one and LF becomes CR LF.
    QCOMPARE(once, QByteArray("[A]\r\nk=v\r\nn=2\r\n\r\n[B]\r\nm=1\r\n\r\n"));
    clsINI ini;
    ini.setFilename(folder.file("data/config.ini"));
    // Rewriting a file that is already in the writer's form must change nothing, otherwise it
    // would drift with each save.
    QVERIFY(ini.UpdateFile());
    QCOMPARE(folder.readFile("data/config.ini"), once);
}

void TestIni::changeOnDiskSeenByNextRead() {
    TempProgramFolder folder;
    folder.writeFile("data/config.ini", "[G]\nA=1\n");
    QCOMPARE(readSetting("G", "A"), QString("1"));
    // With the size unchanged and the time of change perhaps too close to tell apart, a cache that
    // compared only those could return the old 1.
    folder.writeFile("data/config.ini", "[G]\nA=2\n"); // same size, by hand
    QCOMPARE(readSetting("G", "A"), QString("2"));
    QFile::remove(folder.file("data/config.ini"));
    // A value read before must not outlive its file.
    QCOMPARE(readSetting("G", "A"), QString());
}

void TestIni::missingFileReadsEmpty() {
    TempProgramFolder folder;
    QCOMPARE(readSetting("GLOBAL", "KassenID"), QString());
    QVERIFY(!fileExists(QString()));
    QVERIFY(!fileExists(folder.path())); // a folder is not a file
}

void TestIni::nonUtf8FileIsReadAsWindows1252() {
    TempProgramFolder folder;
    // The byte E4 followed by a plain letter is not valid UTF-8, so the line falls back to
    // Windows-1252, where E4 is ä and 80 is the euro sign.
    folder.writeFile("data/config.ini", "[G]\nText=Getr\xe4nke \x80\n");
    QCOMPARE(readSetting("G", "Text"), QString::fromUtf8("Getränke €"));
}

namespace {

// Every key of the file but `skipSection`/`skipKey`, as "[section] key=value".
QStringList keysOf(const QString& path, const QString& skipSection = {}, const QString& skipKey = {}) {
    // Opens the file through a new clsINI, so the list shows what is on disk and not what the
    // settings cache holds.
    clsINI ini;
    ini.setFilename(path);
    QStringList keys;
    for (int s = 1; s <= ini.SectionsCount(); ++s) {
        const QString section = ini.SectionName(s);
        for (int k = 1; k <= ini.ValuesCount(section); ++k) {
            const QString key = ini.ValueName(section, k);
            // Names are compared exactly here, so the pair to skip has to be spelled as in the
            // file.
            if (section == skipSection && key == skipKey) continue;
            keys << "[" + section + "] " + key + "=" + ini.value(section, key);
        }
    }
    return keys;
}

// A settings file as the program writes it, with lines added by hand in
// Windows-1252 and a comment.
const QByteArray kMixedFile = "[GLOBAL]\r\nKassenID=3 ; Terminal 3\r\nKassenStatus=1\r\n\r\n"
                              "[DRUCKER]\r\nKuechenPrinter2=file:out/k2 K\xc3\xbc"
                              "che.bin\r\n"
                              "Ort=Z\xfcrich\r\n\r\n"
                              "[FIRMA]\r\nFirma=M\xc3\xbcller AG\r\nEmail=\r\n\r\n";

} // namespace

// A value goes in through writeSetting and comes back from a fresh read of
// the file (as at the next start) as it was typed, whatever it holds; the
// other keys of the file, lines in Windows-1252 among them, keep their values.
void TestIni::valuesReadBackAsWritten_data() {
    QTest::addColumn<QString>("value");
    QTest::newRow("semicolon in a name") << QString("Müller; Söhne GmbH");
    QTest::newRow("two addresses") << QString("a@x.de; b@x.de");
    QTest::newRow("only a semicolon") << QString(";");
    // Written as it is, this value would add a second GLOBAL section and a KassenID line to the
    // file.
    QTest::newRow("line breaks that look like a section") << QString("Firma\r\n[GLOBAL]\r\nKassenID=9");
    QTest::newRow("LF alone") << QString("Zeile 1\nZeile 2");
    QTest::newRow("CR alone") << QString("Zeile 1\rZeile 2");
    // The length of 8 is given because the text holds a NUL, which would otherwise end it after
    // "vor".
    QTest::newRow("NUL") << QString::fromUtf16(u"vor\u0000nach", 8);
    QTest::newRow("= [ ] #") << QString("a=b [c] #d");
    QTest::newRow("starts like a section") << QString("[GLOBAL]");
    QTest::newRow("umlauts and euro") << QString("Grüße – 5 € für Ärger");
    // The reader trims the ends of a line, so trailing blanks written as they are would be lost.
    QTest::newRow("blanks around") << QString("  Mitte  ");
    QTest::newRow("blanks only") << QString("   ");
    // This text already looks like an escaped semicolon. It has to come back as the same
    // characters and not be turned into one.
    QTest::newRow("percent signs") << QString("100% %3B %%");
    QTest::newRow("the escape mark at the start") << QString("%%3B");
    QTest::newRow("empty") << QString();
}

void TestIni::valuesReadBackAsWritten() {
    QFETCH(QString, value);
    TempProgramFolder folder;
    folder.writeFile("data/config.ini", kMixedFile);
    const QString path = folder.file("data/config.ini");
    // Taken before the write, to compare with the same list afterwards; the key under test is left
    // out because it is meant to change.
    const QStringList others = keysOf(path, "FIRMA", "Firma");
    QVERIFY2(writeSetting("FIRMA", "Firma", value), qPrintable(settingsWriteError()));
    resetSettingsCache(); // the next start reads the file anew
    QCOMPARE(readSetting("FIRMA", "Firma"), value);
    QCOMPARE(keysOf(path, "FIRMA", "Firma"), others);
    // The comparison above would also pass if both reads garbled the text alike, so two names are
    // checked against their real spelling, one from a Windows-1252 line and one from a UTF-8 line.
    QVERIFY(others.contains("[DRUCKER] Ort=Zürich"));
    QVERIFY(others.contains("[DRUCKER] KuechenPrinter2=file:out/k2 Küche.bin"));
    // One line per key: the value never opens a section or a key of its own.
    const QByteArray bytes = folder.readFile("data/config.ini");
    // Three sections with a header, two keys and a blank line each: 3 * 4 = 12 line ends, whatever
    // the value holds.
    QCOMPARE(bytes.count("\r\n"), 12);
    QCOMPARE(bytes.count("\r\n["), 2); // DRUCKER and FIRMA after GLOBAL
    // The file has six keys: the five others and Firma itself. A value that spilled into a line of
    // its own could raise this number.
    QCOMPARE(keysOf(path).size(), others.size() + 1);
    QVERIFY(!bytes.contains('\0'));
    // Written again as read, the file stays byte for byte.
    clsINI ini;
    ini.setFilename(path);
    QVERIFY(ini.UpdateFile());
    QCOMPARE(folder.readFile("data/config.ini"), bytes);
}

// A section or key name the reader would find under another name, or not
// at all, is refused with the reason; the file stays as it was.
void TestIni::namesTheFileCannotHoldAreRefused_data() {
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    // The reader splits at the first equals sign, so "a=b=1" would come back as key a with the
    // value "b=1".
    QTest::newRow("key with =") << "FIRMA"
                                << "a=b";
    QTest::newRow("key with ;") << "FIRMA"
                                << "a;b";
    QTest::newRow("key with a line break") << "FIRMA"
                                           << "a\r\n[GLOBAL]";
    // A line that starts with a bracket is taken for a section line, so such a key could not be
    // found again.
    QTest::newRow("key starting with [") << "FIRMA"
                                         << "[a]";
    // A line like "=1" has no key and is skipped on reading.
    QTest::newRow("empty key") << "FIRMA"
                               << "";
    QTest::newRow("section with ]") << "FIR]MA"
                                    << "Firma";
    QTest::newRow("section with LF") << "A\nB"
                                     << "Firma";
    QTest::newRow("section with blanks around") << " FIRMA"
                                                << "Firma";
}

void TestIni::namesTheFileCannotHoldAreRefused() {
    QFETCH(QString, section);
    QFETCH(QString, key);
    TempProgramFolder folder;
    folder.writeFile("data/config.ini", kMixedFile);
    QVERIFY(!writeSetting(section, key, "1"));
    QVERIFY(!settingsWriteError().isEmpty());
    // The comparison is on raw bytes, so a refused write may not even normalise the file, for
    // example by dropping the comment behind KassenID.
    QCOMPARE(folder.readFile("data/config.ini"), kMixedFile);
    QVERIFY(writeSetting("FIRMA", "Firma", "x"));
    // A later write that succeeds clears the reason left by the refused one, so an old message is
    // not shown for it.
    QVERIFY(settingsWriteError().isEmpty());
}

// Each line is UTF-8 where it is valid UTF-8, else Windows-1252, whatever the
// other lines are.
void TestIni::eachLineDecodedByItself_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    // The literal is split before "che" because a hex escape takes in all hex digits that follow,
    // and c is one of them.
    QTest::newRow("one Windows-1252 line among UTF-8")
        << QByteArray("Firma=M\xc3\xbcller AG\r\nOrt=Z\xfcrich\r\nK=K\xc3\xbc"
                      "che\r\n")
        << QString("Firma=Müller AG\r\nOrt=Zürich\r\nK=Küche\r\n");
    // The same euro sign in two encodings: E2 82 AC on the first line, the single byte 80 on the
    // second. The last line is decoded like the others and gets no line end added.
    QTest::newRow("last line without line end, Windows-1252")
        << QByteArray("A=\xe2\x82\xac\nB=\x80") << QString("A=€\nB=€");
    // The byte order mark is dropped and does not become part of the first key name.
    QTest::newRow("byte order mark, then UTF-8")
        << QByteArray("\xef\xbb\xbfX=\xc3\xa4\n") << QString("X=ä\n");
    // C3 needs a second byte to be valid UTF-8, and the line end is not one. Alone it reads as Ã
    // in Windows-1252, while the complete pair C3 A4 on the next line gives ä.
    QTest::newRow("a UTF-8 sequence cut at the line end is Windows-1252")
        << QByteArray("A=\xc3\nB=\xc3\xa4") << QString("A=Ã\nB=ä");
    // Were CR not taken as a line end here, both parts would be judged together, fail as UTF-8
    // because of FC, and turn the second ü into two characters.
    QTest::newRow("lines ended by CR alone") << QByteArray("A=\xfc\rB=\xc3\xbc") << QString("A=ü\rB=ü");
}

void TestIni::eachLineDecodedByItself() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(decodeTextFile(bytes), text);
}

QTEST_GUILESS_MAIN(TestIni)
#include "tst_ini.moc"
