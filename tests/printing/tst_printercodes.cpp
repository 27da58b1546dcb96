/*
 * Checks how stored printer strings become bytes, and what happens when such a string is broken.
 * Bracketed commands, special character lists and ## codes each have a converter that returns an
 * empty optional for bad input, which differs from a valid result without bytes. A stored control
 * passes through two of them: decodeCharCodes gives back the bracketed text, and parsePrinterCode
 * turns that into bytes. RawDocument joins the converted steps into one document and counts those
 * it had to leave out.
 */
#include "core/defaults.h"
#include "printing/printercodes.h"
#include "printing/rawdocument.h"
#include "testsupport.h"

#include <QtTest>

class TestPrinterCodes : public QObject {
    Q_OBJECT
private slots:
    void commandStrings_data();
    void commandStrings();
    void specialCharacters_data();
    void specialCharacters();
    void charCodes_data();
    void charCodes();
    void documentLeavesOutBrokenSteps();
    void textFiles();
};

// A group ends at its closing bracket, and opening brackets before the number do not matter. The
// number is decimal or hex after &H and must lie in 0 to 255. One bad group rejects the whole
// command, so a printer never gets half of it.
void TestPrinterCodes::commandStrings_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("reset") << "(27)(64)" << true << QByteArray::fromHex("1b40");
    // Both notations may be mixed: &H1B, &H70 and &H0 give 1b 70 00, then decimal 60 and 120 give
    // 3c 78.
    QTest::newRow("drawer kick") << "(&H1B)(&H70)(&H0)(60)(120)" << true << QByteArray::fromHex("1b70003c78");
    QTest::newRow("cutter") << "(29)(&H56)(66)(&H0)" << true << QByteArray::fromHex("1d564200");
    QTest::newRow("font byte") << "(0)" << true << QByteArray::fromHex("00");
    QTest::newRow("line feed") << "(&HA)" << true << QByteArray::fromHex("0a");
    QTest::newRow("empty") << "" << true << QByteArray();
    // Without a closing bracket there is no group at all, so this is valid and yields nothing,
    // just like the empty string.
    QTest::newRow("no closing bracket") << "&HA" << true << QByteArray();
    QTest::newRow("text after last group ignored") << "(27)(64)x" << true << QByteArray::fromHex("1b40");
    QTest::newRow("missing opening bracket") << "27)(64)" << true << QByteArray::fromHex("1b40");
    QTest::newRow("blanks and lower-case hex") << "( 27 )( &h1b )" << true << QByteArray::fromHex("1b1b");
    QTest::newRow("extra opening brackets") << "((27)" << true << QByteArray::fromHex("1b");
    QTest::newRow("highest byte") << "(255)(&HFF)" << true << QByteArray::fromHex("ffff");
    // The good (27) in front is not delivered either.
    QTest::newRow("above 255") << "(27)(256)" << false << QByteArray();
    QTest::newRow("hex above 255") << "(&H100)" << false << QByteArray();
    QTest::newRow("empty group") << "(27)()(64)" << false << QByteArray();
    QTest::newRow("word") << "(ESC)" << false << QByteArray();
    QTest::newRow("negative") << "(-1)" << false << QByteArray();
    QTest::newRow("fraction") << "(27.5)" << false << QByteArray();
    QTest::newRow("bare &H") << "(&H)" << false << QByteArray();
    QTest::newRow("bad hex digit") << "(&H1G)" << false << QByteArray();
    QTest::newRow("umlaut in hex") << QString::fromUtf8("(&H1ä)") << false << QByteArray();
    // Arabic-Indic digits are digits to Unicode, but a code must be written in ASCII digits.
    QTest::newRow("other digits") << QString::fromUtf8("(٢٧)") << false << QByteArray();
}

void TestPrinterCodes::commandStrings() {
    QFETCH(QString, command);
    QFETCH(bool, valid);
    QFETCH(QByteArray, bytes);
    const auto parsed = parsePrinterCode(command);
    QCOMPARE(parsed.has_value(), valid);
    // An invalid row has no bytes to compare, and reading an empty optional would be undefined.
    if (valid) QCOMPARE(*parsed, bytes);
}

void TestPrinterCodes::specialCharacters_data() {
    QTest::addColumn<QString>("characters");
    QTest::addColumn<QString>("codes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QByteArray>("bytes");
    // Taken from a default SpecialChars, so these rows also pin down the default lists.
    const QString chars = SpecialChars().characters;
    const QString codes = SpecialChars().codes;
    QTest::newRow("Grüße") << chars << codes << QString::fromUtf8("Grüße") << true
                           << QByteArray("Gr\x81\xe1"
                                         "e");
    // The list wins over the code page: Windows-1252 alone would give 0x80 for the euro sign.
    QTest::newRow("euro") << chars << codes << QString::fromUtf8("5 €") << true << QByteArray("5 \xee");
    QTest::newRow("capitals") << chars << codes << QString::fromUtf8("ÄÖÜ") << true
                              << QByteArray("\x8e\x99\x9a");
    QTest::newRow("nothing listed") << chars << codes << "Kaffee Creme" << true << QByteArray("Kaffee Creme");
    QTest::newRow("unlisted accent as Windows-1252")
        << chars << codes << QString::fromUtf8("Café") << true << QByteArray("Caf\xe9");
    // A character that is neither listed nor in Windows-1252 becomes one question mark, so the
    // text keeps its length.
    QTest::newRow("outside the code page")
        << chars << codes << QString::fromUtf8("a→b") << true << QByteArray("a?b");
    // Control characters of the data never reach the printer as commands;
    // a profile's own code below 0x20 does, and line ends pass.
    QTest::newRow("stored name with a drawer kick: ESC p NUL 0x19")
        << chars << codes
        << QString::fromUtf8("Drawer \x1bp") + QChar(0) + QString::fromUtf8("\x19\xc3\xba Kick") << true
        << QByteArray("Drawer ?p??\xfa Kick");
    // Each control character is replaced singly: tab, DEL and form feed give three question marks,
    // and the letters stay where they were.
    QTest::newRow("tab, DEL, form feed")
        << chars << codes << QString::fromUtf8("a\tb\x7f\x0c") << true << QByteArray("a?b??");
    QTest::newRow("line ends of an address pass")
        << chars << codes << QString::fromUtf8("Weg 1\r\n8000 Zürich") << true
        << QByteArray("Weg 1\r\n8000 Z\x81rich");
    // The check applies to the characters of the text, not to the finished bytes. The listed sign
    // becomes 27, which is 0x1b, and passes; an ESC in the text itself becomes a question mark.
    QTest::newRow("a profile's code below 0x20 passes, the same byte typed does not")
        << QString::fromUtf8("§") << "27" << QString::fromUtf8("§@\x1b@") << true << QByteArray("\x1b@?@");
    QTest::newRow("no lists") << ""
                              << "" << QString::fromUtf8("Grüße") << true
                              << QByteArray("Gr\xfc\xdf"
                                            "e");
    // Surplus codes are ignored: the first character takes 129, and 130 belongs to none.
    QTest::newRow("more codes than characters")
        << QString::fromUtf8("ü") << "129|130" << QString::fromUtf8("ü") << true << QByteArray("\x81");
    // The lists are checked as a whole before use, so the text "x" fails although it contains no
    // listed character.
    QTest::newRow("fewer codes than characters") << QString::fromUtf8("ä|ü") << "132"
                                                 << "x" << false << QByteArray();
    QTest::newRow("code not a number") << QString::fromUtf8("ä") << "ae"
                                       << "x" << false << QByteArray();
    QTest::newRow("code above 255") << QString::fromUtf8("ä") << "300"
                                    << "x" << false << QByteArray();
}

void TestPrinterCodes::specialCharacters() {
    QFETCH(QString, characters);
    QFETCH(QString, codes);
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QByteArray, bytes);
    SpecialChars lists;
    lists.characters = characters;
    lists.codes = codes;
    const auto out = printerText(text, lists);
    QCOMPARE(out.has_value(), valid);
    if (valid) QCOMPARE(*out, bytes);
    // Without the mapping (plain text of a document): the data's control
    // characters go the same way.
    if (valid && lists.characters.isEmpty()) QCOMPARE(RawDocument(lists).plainText(text).data(), bytes);
}

void TestPrinterCodes::charCodes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("encoded");
    QTest::newRow("AB") << "AB"
                        << "65##66##";
    QTest::newRow("command string") << "(27)(64)"
                                    << "40##50##55##41##40##54##52##41##";
    // The codes are Windows-1252 bytes, not Unicode numbers: the euro sign is stored as 128, not
    // as 8364.
    QTest::newRow("umlaut and euro") << QString::fromUtf8("Ä€") << "196##128##";
    // Text of blanks alone is stored as nothing, so the blanks cannot be recovered.
    QTest::newRow("blank") << "   "
                           << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestPrinterCodes::charCodes() {
    QFETCH(QString, text);
    QFETCH(QString, encoded);
    QCOMPARE(encodeCharCodes(text), encoded);
    // The way back is checked just for rows with an encoded form, because blank text does not
    // survive the round trip.
    if (!encoded.isEmpty()) QCOMPARE(decodeCharCodes(encoded), std::optional<QString>(text));
    QCOMPARE(decodeCharCodes("  "), std::optional<QString>(QString()));
    // The stored default "0" decodes to one NUL character: no ")" and so no bytes.
    QCOMPARE(decodeCharCodes("0"), std::optional<QString>(QString(QChar(0))));
    QCOMPARE(parsePrinterCode(*decodeCharCodes("0")), std::optional<QByteArray>(QByteArray()));
    // As with commands, one bad code rejects the whole string, be it no number or a number above
    // 255.
    QVERIFY(!decodeCharCodes("65##x##").has_value());
    QVERIFY(!decodeCharCodes("65##300##").has_value());
}

void TestPrinterCodes::documentLeavesOutBrokenSteps() {
    RawDocument doc{SpecialChars()};
    // Two steps drop out, "(99x)" and "(300)". The first takes its print mode prefix with it,
    // since a prefix left alone would swallow the next byte as its argument. What remains is 2
    // bytes of reset, 3 of select, 3 of print mode, 5 of text, 1 line feed and 4 of logo, together
    // 18.
    doc.codes("(27)(64)")
        .bytes(printseq::selectPrinter())
        .codes(printseq::printMode(), "(99x)")
        .codes(printseq::printMode(), "(8)")
        .line(QString::fromUtf8("Grüße"), "(&HA)")
        .codes("(300)")
        .bytes(printseq::logo(1, 0));
    // The length is given because the data ends in a NUL, where the constructor would otherwise
    // stop.
    QCOMPARE(doc.data(), QByteArray("\x1b@\x1b=\x01\x1b!\x08Gr\x81\xe1"
                                    "e\n\x1cp\x01\x00",
                                    18));
    QCOMPARE(doc.skippedSteps().size(), 2);

    SpecialChars broken;
    // Two codes are fewer than the default characters, so mapped text cannot be converted and "A"
    // is skipped. Plain text does not use the lists and still arrives, with 0xDC for the umlaut.
    broken.codes = "1|2";
    RawDocument mapped{broken};
    mapped.text("A").plainText(QString::fromUtf8("Ü"));
    QCOMPARE(mapped.data(), QByteArray("\xdc"));
    QCOMPARE(mapped.skippedSteps().size(), 1);
}

void TestPrinterCodes::textFiles() {
    TempProgramFolder folder;
    folder.writeFile("data/bon_header.ini", "Gasthaus Linde\r\nTel. 01\r\n");
    // The backslash path finds the file written with a slash, and the line ends come back
    // unchanged.
    QCOMPARE(readTextFile("data\\bon_header.ini"), std::optional<QString>("Gasthaus Linde\r\nTel. 01\r\n"));
    QVERIFY(!readTextFile("data\\bon_footer.ini").has_value());
    // An empty file name gives no text, the same answer as for a file that does not exist.
    QVERIFY(!readTextFile("").has_value());
}

QTEST_GUILESS_MAIN(TestPrinterCodes)
#include "tst_printercodes.moc"
