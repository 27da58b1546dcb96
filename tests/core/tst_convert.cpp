/*
 * Checks the conversions between values and the texts people, printers and files see: amounts,
 * typed numbers, dates, colours and Windows-1252 bytes. Most tests come in pairs, where a _data
 * method fills a table of rows and its partner runs once for each row. Rows for parsers hold
 * refused input beside accepted input, so the limits of a rule are fixed from both sides. The
 * tests keep no members between them; dateNames() alone changes process-wide state, the LANG
 * variable and strLanguage, and puts back the values it saved.
 */
#include "core/convert.h"
#include "core/datenames.h"
#include "core/numbertext.h"
#include "core/programstate.h"

#include <QtTest>
#include <cmath>
#include <limits>

// Qt Test finds the private slots through the meta-object and pairs a test with its table by name
// alone: amountFormat() is fed by amountFormat_data(). Renaming one without the other separates
// them. The column names and types must also match what QFETCH asks for, as a mismatch shows only
// at run time.
class TestConvert : public QObject {
    Q_OBJECT
private slots:
    void amountFormat_data();
    void amountFormat();
    void bankersRound_data();
    void bankersRound();
    void wholeNumber_data();
    void wholeNumber();
    void typedAmount_data();
    void typedAmount();
    void typedNumber_data();
    void typedNumber();
    void centsSums();
    void numberTexts_data();
    void numberTexts();
    void dateTimeText();
    void systemDateAndTime_data();
    void systemDateAndTime();
    void dateNames_data();
    void dateNames();
    void colours();
    void windows1252();
    void outsideWindows1252_data();
    void outsideWindows1252();
    void controlCharacters_data();
    void controlCharacters();
};

// Halves go away from zero and are judged on the decimal value, not the stored one. The double
// nearest to 2.675 lies slightly below it, so rounding the raw bits would give 2,67 where 2,68 is
// expected.
void TestConvert::amountFormat_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zero") << 0.0 << "0,00";
    QTest::newRow("plain") << 3.5 << "3,50";
    QTest::newRow("thousands") << 1234.56 << "1.234,56";
    QTest::newRow("millions") << 1234567.891 << "1.234.567,89";
    QTest::newRow("negative thousands") << -1234.56 << "-1.234,56";
    QTest::newRow("tie up") << 0.125 << "0,13";
    QTest::newRow("tie 2.675 away from zero") << 2.675 << "2,68";
    QTest::newRow("negative tie away from zero") << -0.125 << "-0,13";
    // Rounding leaves zero cents here, and the minus sign has to go with them, or a cleared
    // balance would read "-0,00".
    QTest::newRow("no negative zero") << -0.004 << "0,00";
    QTest::newRow("negative zero itself") << -0.0 << "0,00";
    QTest::newRow("rounding carries into thousands") << 999.995 << "1.000,00";
    QTest::newRow("sum of tenths") << (0.1 + 0.2) << "0,30";
    // Large amounts stay themselves: no cent is taken for a half.
    QTest::newRow("largest typed amount") << 9999999.99 << "9.999.999,99";
    // This is 2147483647 cents, the largest signed 32-bit number. Formatting has to cope with such
    // totals although parseTypedAmount() refuses the same amount as input.
    QTest::newRow("beyond the typed range") << 21474836.47 << "21.474.836,47";
    QTest::newRow("large tie away from zero") << 1234567.125 << "1.234.567,13";
}

void TestConvert::amountFormat() {
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(formatAmount(value), expected);
}

// vbRound() sends a tie to the even neighbour, unlike formatAmount(): 0.125 is 12.5 hundredths and
// becomes 0.12 here but "0,13" there. With 2.675 both rules meet, since 267.5 hundredths lie
// between 267 and the even 268. Swapping one function for the other would therefore change only
// some results.
void TestConvert::bankersRound_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("digits");
    QTest::addColumn<double>("expected");
    QTest::newRow("0.5 to even 0") << 0.5 << 0 << 0.0;
    QTest::newRow("1.5 to even 2") << 1.5 << 0 << 2.0;
    QTest::newRow("2.5 to even 2") << 2.5 << 0 << 2.0;
    QTest::newRow("-2.5 to even -2") << -2.5 << 0 << -2.0;
    QTest::newRow("-3.5 to even -4") << -3.5 << 0 << -4.0;
    QTest::newRow("2.6 up") << 2.6 << 0 << 3.0;
    QTest::newRow("0.125 to 0.12") << 0.125 << 2 << 0.12;
    QTest::newRow("0.135 to 0.14") << 0.135 << 2 << 0.14;
    QTest::newRow("2.675 to 2.68") << 2.675 << 2 << 2.68;
    QTest::newRow("no tie") << 1.2349 << 2 << 1.23;
    QTest::newRow("large whole cents stay") << 9999999.99 << 2 << 9999999.99;
    // 123456712.5 cents is an exact tie, as .125 has an exact binary form; the even neighbour
    // 123456712 wins, while formatAmount() gives 1.234.567,13 for the same value.
    QTest::newRow("large tie to even") << 1234567.125 << 2 << 1234567.12;
}

void TestConvert::bankersRound() {
    QFETCH(double, value);
    QFETCH(int, digits);
    QFETCH(double, expected);
    // QCOMPARE compares doubles with a relative tolerance of about 1e-12. That forgives binary
    // noise in the last place, yet at 9999999.99 it is still far finer than a cent.
    QCOMPARE(vbRound(value, digits), expected);
}

// vbCInt() takes comma or point as the decimal mark and rounds ties to even, so "2,5" gives 2 and
// "3.5" gives 4. Text that is no number yields an empty optional, not 0. In refused rows the
// expected 0 only fills the column and is not compared.
void TestConvert::wholeNumber_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("expected");
    QTest::newRow("plain") << "5" << true << 5;
    QTest::newRow("blanks") << " 3 " << true << 3;
    QTest::newRow("decimal comma half even") << "2,5" << true << 2;
    QTest::newRow("decimal point half even") << "3.5" << true << 4;
    QTest::newRow("tax text") << "7,7" << true << 8;
    QTest::newRow("negative") << "-12" << true << -12;
    QTest::newRow("upper bound") << "32767" << true << 32767;
    // The accepted range is that of a signed 16-bit integer, -32768 to 32767, although the result
    // is compared as an int. One step beyond the upper bound is refused, not wrapped or clamped.
    QTest::newRow("over range") << "32768" << false << 0;
    QTest::newRow("lower bound") << "-32768" << true << -32768;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("letters") << "abc" << false << 0;
    QTest::newRow("number and text") << "3x" << false << 0;
    QTest::newRow("two commas") << "1,2,3" << false << 0;
    // With a comma present the point can only group thousands: the text means 1234.4, which rounds
    // to 1234.
    QTest::newRow("grouped thousands") << "1.234,4" << true << 1234;
}

void TestConvert::wholeNumber() {
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, expected);
    const auto v = vbCInt(text);
    QCOMPARE(v.has_value(), ok);
    // The optional may be read only when it holds a value, so refused rows stop at the check
    // above.
    if (ok) QCOMPARE(*v, expected);
}

// An amount has at most two decimals and lies between -9999999.99 and 9999999.99. Whatever breaks
// the form or the range is refused whole; nothing is cut off, rounded or clamped to make it fit.
void TestConvert::typedAmount_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("expected");
    QTest::newRow("comma") << "3,50" << true << 3.5;
    QTest::newRow("point") << "3.5" << true << 3.5;
    QTest::newRow("whole") << "12" << true << 12.0;
    QTest::newRow("blanks around") << " 7,20 " << true << 7.2;
    QTest::newRow("negative") << "-4,5" << true << -4.5;
    QTest::newRow("grouped as shown") << "9.999.999,99" << true << 9999999.99;
    QTest::newRow("largest plain") << "9999999,99" << true << 9999999.99;
    QTest::newRow("smallest negative") << "-9999999.99" << true << -9999999.99;
    QTest::newRow("no negative zero") << "-0" << true << 0.0;
    QTest::newRow("one cent over") << "10000000" << false << 0.0;
    QTest::newRow("int32 limit") << "21.474.836,47" << false << 0.0;
    QTest::newRow("twenty digits") << "99999999999999999999" << false << 0.0;
    QTest::newRow("exponent") << "1e308" << false << 0.0;
    // As a number this would be 100 and well within range, so the row shows that the notation
    // itself is refused, not just the size of 1e308.
    QTest::newRow("small exponent") << "1e2" << false << 0.0;
    QTest::newRow("infinity") << "inf" << false << 0.0;
    QTest::newRow("not a number") << "nan" << false << 0.0;
    QTest::newRow("hex") << "0x10" << false << 0.0;
    QTest::newRow("three decimals") << "1,125" << false << 0.0;
    // A lone point before exactly three digits could group thousands or mark decimals, 1234 or
    // 1,234. Guessing could be wrong by a factor of a thousand, so the text is refused.
    QTest::newRow("point with three digits") << "1.234" << false << 0.0;
    QTest::newRow("plus sign") << "+5" << false << 0.0;
    QTest::newRow("two signs") << "--5" << false << 0.0;
    QTest::newRow("sign inside") << "5-" << false << 0.0;
    QTest::newRow("blank inside") << "1 000" << false << 0.0;
    QTest::newRow("mark only") << "," << false << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("two commas") << "1,2,3" << false << 0.0;
    // U+0663 is a digit to Unicode, and a test such as QChar::isDigit() would let it through; only
    // 0 to 9 count here.
    QTest::newRow("arabic digits") << QString::fromUtf8("\u0663") << false << 0.0;
}

void TestConvert::typedAmount() {
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(double, expected);
    const auto v = parseTypedAmount(text);
    QCOMPARE(v.has_value(), ok);
    if (ok) {
        QCOMPARE(*v, expected);
        // QCOMPARE holds -0.0 and 0.0 to be equal, so the sign bit needs a check of its own.
        if (expected == 0.0) QVERIFY(!std::signbit(*v)); // never "-0,00"
    }
}

// Unlike the amount table, this one also fixes the wording of the refusal, because the person
// typing has to learn what was wrong. The last column holds just a part of the message and stays
// empty for accepted rows, where it is not looked at.
void TestConvert::typedNumber_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("expected");
    QTest::addColumn<QString>("refusal"); // what the refusal says, in part
    QTest::newRow("whole") << "10" << true << 10.0 << "";
    QTest::newRow("decimal comma") << "7,5" << true << 7.5 << "";
    QTest::newRow("decimal point") << "7.5" << true << 7.5 << "";
    QTest::newRow("point, two digits") << "1.50" << true << 1.5 << "";
    // Only exactly three digits after a lone point are ambiguous. Two or four cannot be a
    // thousands group, so here the point must be the decimal mark.
    QTest::newRow("point, four digits") << "12.5000" << true << 12.5 << "";
    // No grouped number starts with a lone 0, which leaves 0.5 as the one reading in spite of the
    // three digits.
    QTest::newRow("point after zero") << "0.500" << true << 0.5 << "";
    // Two points cannot both be decimal marks, so repeated groups of three are read as grouping:
    // ten million, without a question.
    QTest::newRow("grouped twice") << "10.000.000" << true << 10000000.0 << "";
    QTest::newRow("grouped with comma") << "1.234,5" << true << 1234.5 << "";
    QTest::newRow("comma without whole part") << ",5" << true << 0.5 << "";
    QTest::newRow("negative grouped") << "-1.000.000" << true << -1000000.0 << "";
    QTest::newRow("blanks around") << " 12 " << true << 12.0 << "";
    QTest::newRow("no negative zero") << "-0" << true << 0.0 << "";
    // The message offers both readings as plain numbers, 1000 and 1, so that the person can retype
    // the one that was meant.
    QTest::newRow("thousand or one") << "1.000" << false << 0.0 << "nicht eindeutig: 1000 oder 1?";
    QTest::newRow("ten thousand or ten") << "10.000" << false << 0.0 << "nicht eindeutig: 10000 oder 10?";
    QTest::newRow("1500 or 1,5") << "1.500" << false << 0.0 << "nicht eindeutig: 1500 oder 1,5?";
    QTest::newRow("negative ambiguous") << "-2.250" << false << 0.0 << "nicht eindeutig";
    QTest::newRow("two commas") << "1,2,3" << false << 0.0 << "„1,2,3“ ist keine Zahl.";
    QTest::newRow("points out of groups") << "1.2.3" << false << 0.0 << "keine Zahl";
    // Once a comma marks the decimals, each point before it must be followed by a full group of
    // three; "23" is too short.
    QTest::newRow("short group before comma") << "1.23,4" << false << 0.0 << "keine Zahl";
    QTest::newRow("point after comma") << "1,234.5" << false << 0.0 << "keine Zahl";
    QTest::newRow("not a number") << "NaN" << false << 0.0 << "„NaN“ ist keine Zahl.";
    QTest::newRow("infinity") << "inf" << false << 0.0 << "keine Zahl";
    QTest::newRow("hex") << "0x10" << false << 0.0 << "keine Zahl";
    QTest::newRow("exponent") << "1e3" << false << 0.0 << "keine Zahl";
    QTest::newRow("plus sign") << "+5" << false << 0.0 << "keine Zahl";
    QTest::newRow("blank inside") << "1 000" << false << 0.0 << "keine Zahl";
    QTest::newRow("mark only") << "." << false << 0.0 << "keine Zahl";
    QTest::newRow("comma at the end") << "5," << false << 0.0 << "keine Zahl";
    QTest::newRow("arabic digits") << QString::fromUtf8("\u0663") << false << 0.0 << "keine Zahl";
    QTest::newRow("empty") << "" << false << 0.0 << "keine Zahl eingegeben";
}

// Every field a person types a number into reads it by one rule: German
// grouping is grouping, a lone point that could be either is refused, and
// what is no number says so instead of becoming 0.
void TestConvert::typedNumber() {
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(double, expected);
    QFETCH(QString, refusal);
    QString why;
    const auto v = parseTypedNumber(text, &why);
    QCOMPARE(v.has_value(), ok);
    if (ok) {
        QCOMPARE(*v, expected);
        if (expected == 0.0) QVERIFY(!std::signbit(*v));
        // Accepted rows end here, since the checks below concern refused text alone.
        return;
    }
    QVERIFY2(why.contains(refusal), qPrintable(why));
    // Amounts follow the same rule.
    QVERIFY(!parseTypedAmount(text));
}

// Sums are kept in whole cents as qint64, because adding binary fractions lets small errors pile
// up. Each amount is turned into cents once, added exactly, and turned back only at the end.
void TestConvert::centsSums() {
    // Many lines of the largest amount sum to the exact cent.
    qint64 cents = 0;
    for (int i = 0; i < 1000; ++i)
        cents += amountCents(9999999.99);
    // 999999999 cents times 1000; the total is far beyond 32 bits, which is why the counter has
    // 64.
    QCOMPARE(cents, qint64(999999999000));
    QCOMPARE(formatAmount(centsAmount(cents)), QString("9.999.999.990,00"));
    // A thousand lines of 0,10 are 100,00, not a hair below.
    cents = 0;
    for (int i = 0; i < 1000; ++i)
        cents += amountCents(0.1);
    QCOMPARE(centsAmount(cents), 100.0);
    // amountCents() rounds as formatAmount() does, ties away from zero: -267.5 becomes -268. A
    // line and its printed text thus agree.
    QCOMPARE(amountCents(-2.675), qint64(-268));
    // Infinity has no cent value, and converting it to an integer directly would be undefined
    // behaviour in C++; the defined answer is 0.
    QCOMPARE(amountCents(std::numeric_limits<double>::infinity()), qint64(0));
}

// One value, two spellings: a point for programs and a comma for people. Neither groups thousands
// nor pads decimals, so 3.5 stays "3.5" and "3,5" where formatAmount() would write "3,50".
void TestConvert::numberTexts_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("withPoint"); // scripts and files for other programs
    QTest::addColumn<QString>("plain");     // what people read: audit log, captions
    QTest::newRow("price") << 3.5 << "3.5" << "3,5";
    QTest::newRow("whole") << 19.0 << "19" << "19";
    QTest::newRow("rate") << 7.7 << "7.7" << "7,7";
    QTest::newRow("negative") << -1.125 << "-1.125" << "-1,125";
    QTest::newRow("no grouping") << 1234.5 << "1234.5" << "1234,5";
    // Such a product can miss 9.9 by a hair in binary. The text must show the short decimal, not a
    // long tail of digits.
    QTest::newRow("binary noise") << 3.3 * 3 << "9.9" << "9,9";
    // The value vanishes in rounding and its minus sign must vanish with it, giving "0" and not
    // "-0".
    QTest::newRow("minus a hair") << -1e-13 << "0" << "0";
    QTest::newRow("no number") << std::nan("") << "0" << "0";
}

void TestConvert::numberTexts() {
    QFETCH(double, value);
    QFETCH(QString, withPoint);
    QFETCH(QString, plain);
    QCOMPARE(numberWithPoint(value), withPoint);
    QCOMPARE(plainNumberText(value), plain);
}

void TestConvert::dateTimeText() {
    // Day, month, hour, minute and second all have one digit, so a lost leading zero would show in
    // each of them.
    const QDateTime t(QDate(2026, 3, 5), QTime(9, 7, 1));
    QCOMPARE(formatDateTimeText(t), QString("05.03.2026 09:07:01"));
    QCOMPARE(parseDateTimeText("05.03.2026 09:07:01"), t);
    QCOMPARE(compactDateTimeText(t), QString("05032026090701"));
    // The form is right but the day does not exist. An invalid QDateTime is expected, not a date
    // moved on into March.
    QVERIFY(!parseDateTimeText("31.02.2026 10:00:00").isValid());
    QVERIFY(!parseDateTimeText("morgen").isValid());
}

void TestConvert::colours() {
    // 8454016 = &H0080FF80: red 0x80, green 0xFF, blue 0x80.
    QCOMPARE(colorFromRgbNumber(8454016), QColor(0x80, 0xFF, 0x80));
    // Red sits in the lowest byte and blue in the highest, the reverse of the usual 0xRRGGBB. The
    // number above reads the same in both orders; 255 as pure red and 16711680 (0xFF0000) as pure
    // blue settle which one applies.
    QCOMPARE(colorFromRgbNumber(255), QColor(255, 0, 0));
    QCOMPARE(rgbNumberFromColor(QColor(0, 0, 255)), qint64(16711680));
    QCOMPARE(rgbNumberFromColor(colorFromRgbNumber(12632256)), qint64(12632256));
}

void TestConvert::windows1252() {
    const QString text = QString::fromUtf8("Grüße 3,50 € – ok");
    const QByteArray bytes = toWindows1252(text);
    // The literal is split after \xdf because a hex escape takes in every hex digit that follows,
    // and the "e" of "Grüße" would become part of it. The euro sign is byte 0x80 and the dash
    // 0x96, codes where Windows-1252 differs from Latin-1.
    QCOMPARE(bytes, QByteArray("Gr\xfc\xdf"
                               "e 3,50 \x80 \x96 ok"));
    QCOMPARE(fromWindows1252(bytes), text);
    // Each character without a code becomes one "?", so six letters give six bytes and the length
    // is kept.
    QCOMPARE(toWindows1252(QString::fromUtf8("Привет")), QByteArray("??????"));
}

// What a printer or a Windows-1252 file cannot hold is named, each
// character once; a typed text with such characters is refused by name.
void TestConvert::outsideWindows1252_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("named"); // "" = everything fits
    // U+0081 and U+008D belong to codes that Windows-1252 leaves unassigned; they count as fitting
    // and are not named.
    QTest::newRow("German, euro, dash, the five unused codes")
        << QString("Grüße 3,50 € – \u0081\u008d ok") << "";
    QTest::newRow("empty") << QString() << "";
    // The "ó" is missing from the expected names because Windows-1252 has it, as 0xF3. The others
    // follow in the order in which they first appear.
    QTest::newRow("Polish town, cup, omega")
        << QString("Łódź ☕ Ω") << "„Ł“ (U+0141), „ź“ (U+017A), „☕“ (U+2615), „Ω“ (U+03A9)";
    QTest::newRow("each character once") << QString("ŁŁ Ł") << "„Ł“ (U+0141)";
    QTest::newRow("Turkish name") << QString("Yıldız Şahin") << "„ı“ (U+0131), „Ş“ (U+015E)";
    // QString stores U+1F37A as two 16-bit units. A loop over single QChars would name two
    // surrogates, so the check has to go by code points.
    QTest::newRow("beyond 16 bits: one character, not two halves")
        << QString::fromUtf8("Bier \xf0\x9f\x8d\xba") << "„\xf0\x9f\x8d\xba“ (U+1F37A)";
}

void TestConvert::outsideWindows1252() {
    QFETCH(QString, text);
    QFETCH(QString, named);
    QCOMPARE(namedCharacters(charactersOutsideWindows1252(text)), named);
    const auto refusal = windows1252Refusal("Kopfzeile", text);
    QCOMPARE(refusal.has_value(), !named.isEmpty());
    if (refusal) {
        QVERIFY2(refusal->startsWith("„Kopfzeile“ enthält Zeichen,"), qPrintable(*refusal));
        QVERIFY2(refusal->contains(named), qPrintable(*refusal));
    }
    // As a line of an exported file: "?" for each, the line named.
    const Windows1252File file = windows1252File("Kopf\r\n" + text + "\r\nEnde\r\n");
    QCOMPARE(file.bytes, toWindows1252("Kopf\r\n" + text + "\r\nEnde\r\n"));
    QCOMPARE(file.changedLines, named.isEmpty() ? QStringList() : QStringList{"Zeile 2: " + named});
    QCOMPARE(windows1252File(text, 7).changedLines,
             named.isEmpty() ? QStringList() : QStringList{"Zeile 7: " + named});
    QCOMPARE(changedLinesNote("a.csv", file.changedLines).isEmpty(), named.isEmpty());
}

// Control characters are commands to printers, displays and the readers of
// exported files: a typed text with one is refused by name (line breaks
// only where the field is one of several lines), and a file record loses
// them to "?" with its line named.
void TestConvert::controlCharacters_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("lineBreaksAllowed");
    QTest::addColumn<QString>("named"); // "" = the text fits
    QTest::addColumn<QByteArray>("record");
    // The NUL is added as a QChar because a QString built from a C string ends at the first zero
    // byte. In the record ESC, NUL and 0x19 each turn into "?", while the "ú" between them and "
    // Kick" stays as 0xFA.
    QTest::newRow("drawer kick from an import")
        << QString("Drawer \x1bp") + QChar(0) + QString("\x19\u00fa Kick") << false
        << "Steuerzeichen (U+001B), Steuerzeichen (U+0000), Steuerzeichen (U+0019)"
        << QByteArray("Drawer ?p??\xfa Kick\r\n");
    QTest::newRow("line break in a one-line field")
        << QString("Suppe\nZeile2;4,50") << false << "Zeilenumbruch (U+000A)"
        << QByteArray("Suppe?Zeile2;4,50\r\n");
    // The field accepts the line break, yet the file record still replaces CR and LF, each by its
    // own "?". Otherwise one address would fill two lines of the file.
    QTest::newRow("line breaks in an address")
        << QString("Weg 1\r\n8000 Zürich") << true << "" << QByteArray("Weg 1??8000 Z\xfcrich\r\n");
    // The tab occurs twice and is named once, but in the record both are replaced: naming removes
    // duplicates, conversion does not.
    QTest::newRow("tab and DEL, each once")
        << QString("a\tb\x7f\t") << true << "Steuerzeichen (U+0009), Steuerzeichen (U+007F)"
        << QByteArray("a?b??\r\n");
    // Both kinds of unfit character share one list in the order of the text. The byte literal is
    // split after \xf3 because "d" is a hex digit too.
    QTest::newRow("with characters the code page lacks")
        << QString("Łódź\x1b") << true << "„Ł“ (U+0141), „ź“ (U+017A), Steuerzeichen (U+001B)"
        << QByteArray("?\xf3"
                      "d??\r\n");
    // Blank (0x20) and tilde (0x7E) are the first and last printable ASCII characters, so they
    // guard the edges of the control range.
    QTest::newRow("blank, tilde, euro fit") << QString(" ~ €") << false << "" << QByteArray(" ~ \x80\r\n");
}

void TestConvert::controlCharacters() {
    QFETCH(QString, text);
    QFETCH(bool, lineBreaksAllowed);
    QFETCH(QString, named);
    QFETCH(QByteArray, record);
    const LineBreaks breaks = lineBreaksAllowed ? LineBreaks::Allowed : LineBreaks::Refused;
    const auto refusal = windows1252Refusal("Lieferadresse", text, breaks);
    QCOMPARE(refusal.has_value(), !named.isEmpty());
    // The ": " before and the ". " after the names make sure that the message lists exactly these
    // characters and no others beside them.
    if (refusal) QVERIFY2(refusal->contains(": " + named + ". "), qPrintable(*refusal));
    // An imported line is refused with its number and the same characters;
    // line breaks are never part of one.
    const auto line = importedLineRefusal(4, {"0101", text});
    // Worked out anew instead of taken from the column "named", which depends on whether the field
    // allows line breaks. An imported line and a file record have no such choice.
    const QString lineNamed = namedCharacters(charactersUnfitForDevices(text));
    QCOMPARE(line.value_or(QString()), lineNamed.isEmpty() ? QString() : "Zeile 4: " + lineNamed);
    // As a record of a file: one line whatever the text holds.
    const Windows1252File file = windows1252Records({"Kopf;", text}, 1);
    QCOMPARE(file.bytes, "Kopf;\r\n" + record);
    QCOMPARE(file.changedLines, lineNamed.isEmpty() ? QStringList() : QStringList{"Zeile 2: " + lineNamed});
}

// "System short date" and "system time": the machine's locale where one is
// set, else the program's language.
void TestConvert::systemDateAndTime_data() {
    QTest::addColumn<QString>("lcAll");
    QTest::addColumn<QString>("lcTime");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("time");
    QTest::newRow("nothing set: German") << "" << "" << "" << "german" << "17.12.2026" << "10:35:06";
    // "C" and "POSIX" name no country, so they count like an unset variable and the program's
    // language decides.
    QTest::newRow("C: German") << "" << "" << "C" << "german" << "17.12.2026" << "10:35:06";
    QTest::newRow("C.UTF-8: German") << "" << "" << "C.UTF-8" << "german" << "17.12.2026" << "10:35:06";
    QTest::newRow("POSIX: German") << "" << "" << "POSIX" << "german" << "17.12.2026" << "10:35:06";
    QTest::newRow("German machine: four-digit year")
        << "" << "" << "de_DE.UTF-8" << "german" << "17.12.2026" << "10:35:06";
    QTest::newRow("Austrian machine") << "" << "" << "de_AT.UTF-8" << "german" << "17.12.2026" << "10:35:06";
    // A US machine wins over the German program: month first and a 12-hour clock with AM. Day 17
    // cannot be a month, so a swapped order would show at once.
    QTest::newRow("US machine") << "" << "" << "en_US.UTF-8" << "german" << "12/17/2026" << "10:35:06 AM";
    QTest::newRow("LC_TIME before LANG") << "" << "de_DE.UTF-8" << "en_US.UTF-8" << "german" << "17.12.2026"
                                         << "10:35:06";
    // LC_ALL comes first even when it is only "C": the search ends there, and en_US in LANG is not
    // used as a fallback.
    QTest::newRow("LC_ALL C before LANG") << "C" << "" << "en_US.UTF-8" << "german" << "17.12.2026"
                                          << "10:35:06";
    // English as the program's language puts the day first and uses 24 hours, unlike the en_US
    // machine above.
    QTest::newRow("C, English program") << "" << "" << "C" << "english" << "17/12/2026" << "10:35:06";
}

void TestConvert::systemDateAndTime() {
    QFETCH(QString, lcAll);
    QFETCH(QString, lcTime);
    QFETCH(QString, lang);
    QFETCH(QString, language);
    QFETCH(QString, date);
    QFETCH(QString, time);
    // The three variables are passed in as arguments, so these rows need not touch the environment
    // of the process as dateNames() does.
    const QLocale l = dateLocaleFor(lcAll, lcTime, lang, language);
    QCOMPARE(l.toString(QDate(2026, 12, 17), shortDateFormatOf(l)), date);
    QCOMPARE(l.toString(QTime(10, 35, 6), timeFormatOf(l)), time);
}

void TestConvert::dateNames_data() {
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("month");
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("longDate");
    // Names follow the program's language, never the machine's locale.
    QTest::newRow("C machine") << "C.UTF-8"
                               << "german"
                               << "Dezember"
                               << "Donnerstag"
                               << "17 Dezember 2026";
    QTest::newRow("US machine") << "en_US.UTF-8"
                                << "german"
                                << "Dezember"
                                << "Donnerstag"
                                << "17 Dezember 2026";
    QTest::newRow("French machine") << "fr_FR.UTF-8"
                                    << "german"
                                    << "Dezember"
                                    << "Donnerstag"
                                    << "17 Dezember 2026";
    // The opposite case, a German machine with an English program, shows that LANG has no say in
    // the names.
    QTest::newRow("English program") << "de_DE.UTF-8"
                                     << "english"
                                     << "December"
                                     << "Thursday"
                                     << "17 December 2026";
}

void TestConvert::dateNames() {
    QFETCH(QString, lang);
    QFETCH(QString, language);
    QFETCH(QString, month);
    QFETCH(QString, day);
    QFETCH(QString, longDate);
    // Both values are saved before they are overwritten, since the environment and strLanguage are
    // shared by the whole process and later tests would otherwise see this row's language.
    const QByteArray oldLang = qgetenv("LANG");
    const QString oldLanguage = strLanguage;
    qputenv("LANG", lang.toLatin1());
    strLanguage = language;
    QCOMPARE(systemMonthName(12), month);
    // dayOfWeek() counts from Monday as 1, so this Thursday is passed as 4.
    QCOMPARE(systemDayName(QDate(2026, 12, 17).dayOfWeek()), day);
    QCOMPARE(longDateText(QDate(2026, 12, 17)), longDate);
    qputenv("LANG", oldLang);
    strLanguage = oldLanguage;
}

// Runs on a QCoreApplication, so no display is needed; QColor, the one GUI type used, works
// without one. The moc file is included below because the Q_OBJECT class is declared in a source
// file, not in a header.
QTEST_GUILESS_MAIN(TestConvert)
#include "tst_convert.moc"
