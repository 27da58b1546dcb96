#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

class QFontMetricsF;

// Printer control codes as the settings store them: "(27)(64)", "(&H1B)(&H70)(&H0)(60)(120)".
// Every group "(n)" is one byte; n is decimal or hexadecimal after "&H".  The
// text after the last ")" is ignored, so "&HA" alone is no bytes at all.
// nullopt when a group is empty, not a number or outside 0..255: the caller
// leaves that whole step out of its document.
std::optional<QByteArray> parsePrinterCode(const QString& commandString);

// The special-character lists of section BON: `Sondernzeichen` (characters
// separated by "|") and `SZCharcode` (the byte of each, decimal).  Receipt
// printers and displays use their own code page for umlauts, so these bytes
// replace the Windows-1252 ones.
struct SpecialChars {
    QString characters = QStringLiteral("Ä|ä|Ö|ö|Ü|ü|ß|€");
    QString codes = QStringLiteral("142|132|153|148|154|129|225|238");

    // Reads both lists from the settings file (a document reads them afresh
    // before it builds its text).
    static SpecialChars fromSettings();
};

// Replaces every listed character by the character that stands for its byte
// (one character per byte, see toPrinterBytes), one list item after the other.
// Characters that are not listed pass unchanged.  nullopt when the character
// list has more items than the code list or a code is not a number 0..255.
std::optional<QString> replaceSonderzeichen(const QString& text, const SpecialChars& lists);

// The bytes of a text of data as Windows-1252.  A control character of the
// data (ESC, NUL, ...) would command the printer or the display (open the
// drawer, cut): it is sent as "?"; only line breaks (CR, LF) pass, as the
// line ends of a header, an address or a customer block.
QByteArray toPrinterBytes(const QString& text);

// Mapped and converted in one go: the data's control characters go as in
// toPrinterBytes before the special characters become their codes (a
// printer profile's own codes, which pass whatever their value); nullopt as
// replaceSonderzeichen.
std::optional<QByteArray> printerText(const QString& text, const SpecialChars& lists);

// The character-code form in which display control strings are stored:
// "AB" <-> "65##66##".  Both give "" for a blank text.  decodeCharCodes gives
// nullopt when a piece is not a code 0..255.
QString encodeCharCodes(const QString& text);
std::optional<QString> decodeCharCodes(const QString& codes);

// A whole file below the program folder ("data\bon_header.ini"), byte for
// byte, one character per byte.  nullopt when it cannot be read.
std::optional<QString> readTextFile(const QString& relativePath);

// The longest leading part of `text` whose printed width in `metrics` is not
// larger than `width`.
QString fitTextWidth(const QString& text, qreal width, const QFontMetricsF& metrics);

// Fixed sequences the documents place between the configured command strings.
namespace printseq {
constexpr char ESC = 27;
constexpr char FS = 28;
QByteArray selectPrinter();            // ESC "=" 1
QByteArray selectDisplay();            // ESC "=" 2
QByteArray align(int n);               // ESC "a" n: 0 left, 1 centre, 2 right
QByteArray printMode();                // ESC "!" (the font command string follows)
QByteArray printModeNormal();          // ESC "!" 0
QByteArray feedLine();                 // ESC "d" 1
QByteArray logo(int number, int mode); // FS "p" n m
QByteArray lineFeed();                 // LF
} // namespace printseq
