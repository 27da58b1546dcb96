/*
 * Runs each file helper on real files and compares both its return value and the raw bytes left on
 * disk, since line ends and encoding are part of the result. Each test builds its own
 * TempProgramFolder first and takes its paths from it, so the tests share no files and need no
 * order among themselves.
 */
#include "core/filehelpers.h"
#include "testsupport.h"

#include <QtTest>

class TestFileHelpers : public QObject {
    Q_OBJECT
private slots:
    void existsAndLength();
    void appendAndWrite();
    void copyReplacesWholeTarget();
    void headerFiles();
    void readTrimmed();
};

void TestFileHelpers::existsAndLength() {
    TempProgramFolder folder;
    QVERIFY(pathExists(folder.path()));
    QVERIFY(!pathExists(folder.file("none.txt")));
    // -1 tells a missing file from an empty one, which gives 0.
    QCOMPARE(getFileLength(folder.file("none.txt")), qint64(-1));
    QVERIFY(createEmptyFile(folder.file("empty.txt")));
    QCOMPARE(getFileLength(folder.file("empty.txt")), qint64(0));
}

void TestFileHelpers::appendAndWrite() {
    TempProgramFolder folder;
    QVERIFY(appendLineToFile("eins", folder.file("a.txt")));
    QCOMPARE(folder.readFile("a.txt"), QByteArray("eins\r\n"));
    QVERIFY(appendLineToFile(QString::fromUtf8("zwei €"), folder.file("a.txt")));
    // The euro sign lands as the single byte 0x80, so text is appended in Windows-1252; UTF-8
    // would give the three bytes E2 82 AC.
    QCOMPARE(folder.readFile("a.txt"), QByteArray("eins\r\nzwei \x80\r\n"));
    QVERIFY(writeTextFile("neu", folder.file("a.txt")));
    QCOMPARE(folder.readFile("a.txt"), QByteArray("neu\r\n"));
    // A relative path with a backslash ends up in data below the temporary folder. The blanks
    // around the text are cut and a line end is added.
    QVERIFY(writeAppFile("data\\bon_header.ini", "  Kopf  "));
    QCOMPARE(folder.readFile("data/bon_header.ini"), QByteArray("Kopf\r\n"));
}

void TestFileHelpers::copyReplacesWholeTarget() {
    TempProgramFolder folder;
    folder.writeFile("src.bin", QByteArray("\x00\x01\x02", 3));
    // The target is longer than the source on purpose: a copy that did not truncate would leave 97
    // of the 100 x behind the 3 new bytes.
    folder.writeFile("dst.bin", QByteArray(100, 'x'));
    QVERIFY(copyFileBinary(folder.file("src.bin"), folder.file("dst.bin")));
    QCOMPARE(folder.readFile("dst.bin"), QByteArray("\x00\x01\x02", 3));
    QVERIFY(!copyFileBinary(folder.file("missing.bin"), folder.file("dst.bin")));
    QCOMPARE(folder.readFile("dst.bin"), QByteArray("\x00\x01\x02", 3)); // untouched on failure
}

void TestFileHelpers::headerFiles() {
    TempProgramFolder folder;
    QVERIFY(createFileWithFolder(folder.file("logs/3.4.13_file.log")));
    const QByteArray line = folder.readFile("logs/3.4.13_file.log");
    QVERIFY(QRegularExpression(R"(^\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d;Datei erstellt\r\n$)")
                .match(QString::fromLatin1(line))
                .hasMatch());
    QVERIFY(appendLineToFile("x", folder.file("logs/3.4.13_file.log")));
    QVERIFY(resetFileWithHeader(folder.file("logs/3.4.13_file.log")));
    QVERIFY(!folder.readFile("logs/3.4.13_file.log").contains("x\r\n"));
}

void TestFileHelpers::readTrimmed() {
    TempProgramFolder folder;
    folder.writeFile("r.txt", "  \r\nGrund 1\r\nGrund 2\r\n\r\n");
    bool ok = false;
    // Only the outer blanks and line ends go; the CR LF between the two lines stays.
    QCOMPARE(readFileTrimmed(folder.file("r.txt"), &ok), QString("Grund 1\r\nGrund 2"));
    QVERIFY(ok);
    // ok is still true from the read above, so false here shows that a failed read sets it.
    readFileTrimmed(folder.file("missing.txt"), &ok);
    QVERIFY(!ok);
}

QTEST_GUILESS_MAIN(TestFileHelpers)
#include "tst_filehelpers.moc"
