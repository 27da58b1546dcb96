#pragma once

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <optional>

// --- Numbers ---------------------------------------------------------------

// Reads a number as stored or written by programs (settings, files, list
// cells): blanks around it are ignored, a decimal comma or point is accepted
// ("7,7", "7.7"), and where both occur the last one is the decimal mark and
// the others group thousands ("1.234,56").  nullopt for an empty or
// non-numeric text.  What a person types goes through parseTypedNumber.
std::optional<double> parseNumber(const QString& text);

// A number as a person types it, in every field that asks for one (amounts,
// discounts, stock, quantities, counts, rates): one rule for all of them.
// Blanks around it are ignored; then an optional "-", ASCII digits and:
//   - "," is the decimal mark: "7,5", "1.234,5";
//   - "." groups thousands the German way, each group after the first of
//     three digits: "10.000.000", "1.234,5";
//   - a single "." that cannot be such grouping is the decimal point, as
//     number pads give it: "7.5", "0.500", "12.5000";
//   - a single "." before exactly three digits could be either ("1.500":
//     1500 or 1,5) and is refused as ambiguous.
// Nothing else is a number: "1,2,3", "1.2.3", "1.23,4", "NaN", "0x10",
// "1e3", "+5", "1 000".  nullopt with the reason in `refusal` (a sentence
// naming the text, to follow the field's name).
std::optional<double> parseTypedNumber(const QString& text, QString* refusal = nullptr);
// The same, then refused unless within min..max.
std::optional<double> parseTypedNumberIn(const QString& text, double min, double max,
                                         QString* refusal = nullptr);
// The same for a whole number (a count, a quantity): "2,5" is refused.
std::optional<qint64> parseTypedWholeNumber(const QString& text, qint64 min, qint64 max,
                                            QString* refusal = nullptr);

// The largest amount a person may type, either sign: 9.999.999,99.  Every
// cent up to it, and the sums of many such lines, are exact in a double.
inline constexpr double kMaxTypedAmount = 9999999.99;
// A price or amount as a person types it: a number by parseTypedNumber's
// rule with at most two decimals, within kMaxTypedAmount.  nullopt for
// anything else.
std::optional<double> parseTypedAmount(const QString& text);
// An amount in whole cents (halves away from zero, as the amount format
// shows it) and back: sums that become a bill are formed in cents, so that
// they equal their lines to the cent.
qint64 amountCents(double value);
double centsAmount(qint64 cents);

// Whole-number conversion as the program does it everywhere: nearest integer,
// halves to the even neighbour, within -32768..32767.  nullopt when the text
// is no number or the value lies outside the range.
std::optional<int> vbCInt(const QString& text);
std::optional<int> vbCInt(double value);
// The same with the 32-bit range.
std::optional<qint32> vbCLng(const QString& text);
std::optional<qint32> vbCLng(double value);

// Rounds to `digits` decimals with halves to the even neighbour (banker's
// rounding).  Values within a hair of a decimal half count as halves, so
// 2.675 rounds as the decimal number it stands for.
double vbRound(double value, int digits = 0);

// Rounds to `digits` decimals with halves away from zero (what the amount
// format does).
double roundHalfAway(double value, int digits = 2);

// The amount format "#,##0.00;": German whatever the machine's locale, halves
// away from zero, thousands grouped by ".", never "-0,00".
//   1234.5 -> "1.234,50"   -1234.567 -> "-1.234,57"   -0.004 -> "0,00"
QString formatAmount(double value);
// Fixed decimals without grouping ("0.00" style, German comma).
QString formatDecimal(double value, int decimals);
// A number as text with a decimal point, for SQL scripts and files meant for
// other programs ("3.5", "-12", "0.25").
QString numberWithPoint(double value);

// --- Dates -----------------------------------------------------------------

// "dd.mm.yyyy hh:nn:ss"
QString formatDateTimeText(const QDateTime& dt);
QDateTime parseDateTimeText(const QString& text);
// "ddmmyyyyhhnnss" (the digits the integrity stamps are made from)
QString compactDateTimeText(const QDateTime& dt);
// "dd.mm.yyyy"
QString formatDateText(const QDate& d);

// "System short date" and "system time": the machine's locale when one is
// set (LC_ALL, else LC_TIME, else LANG; not C or POSIX), otherwise the
// program's language (strLanguage): German gives "dd.MM.yyyy" and
// "HH:mm:ss".  Years are always written with four digits.
QString systemShortDateText(const QDate& d);
QString systemTimeText(const QTime& t);
// The name of month 1..12 in the same locale ("März").
QString systemMonthName(int month);
// The locale those two use, from the given environment values.
QLocale dateLocaleFor(const QString& lcAll, const QString& lcTime, const QString& lang,
                      const QString& programLanguage);
QString shortDateFormatOf(const QLocale& locale);
QString timeFormatOf(const QLocale& locale);

// --- Colours ---------------------------------------------------------------

// Colour numbers as stored: &H00BBGGRR, red in the low byte.
QColor colorFromRgbNumber(qint64 number);
qint64 rgbNumberFromColor(const QColor& color);

// --- Windows-1252 ----------------------------------------------------------

// Bytes for printers, the customer display, terminal messages and files meant
// for other programs.  Characters outside the code page become "?": a text
// typed for such a target is refused first (windows1252Refusal), and an
// export of stored data says which lines it had to change
// (windows1252File).
QByteArray toWindows1252(const QString& text);
QString fromWindows1252(const QByteArray& bytes);
// Code (0..255) of one character in Windows-1252, -1 when it has none.
int windows1252Code(QChar c);

// A control character (U+0000-U+001F, U+007F): a printer or a display takes
// it as a command (ESC opens the drawer, a line feed ends a record), so it
// never comes from data.
bool isControlCharacter(QChar c);

// Whether a typed text may hold line breaks (CR, LF): only fields that are
// several lines where they are typed and printed (an address, a receipt
// header, a remark).
enum class LineBreaks { Refused, Allowed };

// The characters of `text` that Windows-1252 cannot hold, each once, in the
// order they first appear (a character beyond the 16-bit range is one, not
// two halves).
QStringList charactersOutsideWindows1252(const QString& text);
// Those and the control characters of `text` (CR and LF too unless
// `lineBreaks` allows them): what a printer, the display or a Windows-1252
// file must not get from a text, each once, in the order they appear.
QStringList charactersUnfitForDevices(const QString& text, LineBreaks lineBreaks = LineBreaks::Refused);
// Those characters as a message names them: „Ł“ (U+0141), „☕“ (U+2615);
// a control character by its code alone: Steuerzeichen (U+001B),
// Zeilenumbruch (U+000A).
QString namedCharacters(const QStringList& characters);
// For a text typed for a printer, the customer display or a Windows-1252
// file: the message that names the field and the characters the target
// cannot hold or must not get (nothing was stored), or nullopt when every
// character fits.
std::optional<QString> windows1252Refusal(const QString& field, const QString& text,
                                          LineBreaks lineBreaks = LineBreaks::Refused);
// A typed text as a page checks it: the field's name, the text, and whether
// the field is one of several lines.
struct TypedText {
    QString field;
    QString text;
    LineBreaks lineBreaks = LineBreaks::Refused;
};
// The refusal for the first of `texts` that does not fit, nullopt when all fit.
std::optional<QString> windows1252Refusal(const QList<TypedText>& texts);
// The same for one line of an imported file: "Zeile 3: „Ł“ (U+0141)", or
// nullopt when the line's texts fit.
std::optional<QString> importedLineRefusal(int line, const QStringList& texts);
// A text of data on its way to a printer or the display: each control
// character becomes "?" (only a printer profile's own codes command the
// device); line breaks stay where `lineBreaks` allows them.
QString withoutControlCharacters(const QString& text, LineBreaks lineBreaks);

// A file of stored data for another program: its Windows-1252 bytes and the
// lines (counted from 1, split at line ends) that held characters the code
// page lacks, each as "Zeile 3: „Ł“ (U+0141)"; those characters became "?".
struct Windows1252File {
    QByteArray bytes;
    QStringList changedLines;
};
// `firstLine`: the number of the text's first line in its file (a file
// written in parts).
Windows1252File windows1252File(const QString& text, int firstLine = 1);
// A file of records, one per line, each ended by CR LF: a control
// character inside a record (a line break in a stored name) would split it
// or command the reader, so it becomes "?" and its line is named like a
// character the code page lacks.
Windows1252File windows1252Records(const QStringList& records, int firstLine = 1);
// What an export says when it had to change lines of `fileName`: "" when it
// changed none.
QString changedLinesNote(const QString& fileName, const QStringList& changedLines);
