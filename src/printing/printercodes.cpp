/*
 * Turns command strings and texts from the settings into the bytes that receipt printers and
 * displays take. A text stays a QString, one character per byte, until the very last step, so
 * mapped printer codes and ordinary letters can travel in the same string. printerText runs that
 * whole path: control characters go first, listed characters are replaced next, and the conversion
 * to Windows-1252 comes last. A broken command string or list gives nullopt instead of half a
 * result, so a caller can leave out the step as a whole.
 */
#include "printing/printercodes.h"

#include "core/convert.h"
#include "core/ini.h"
#include "core/programfolder.h"
#include "core/settings.h"

#include <QFile>
#include <QFontMetricsF>

namespace {

// One group of a command string: decimal digits or "&H" and hex digits, with
// blanks around them.
std::optional<int> parseCodeNumber(const QString& piece) {
    const QString t = piece.trimmed();
    if (t.isEmpty()) return std::nullopt;
    bool ok = false;
    int value = -1;
    if (t.startsWith(QLatin1String("&H"), Qt::CaseInsensitive)) {
        const QString hex = t.mid(2);
        // Eight hex digits just fit 32 bits; "&HFFFFFFFF" then becomes -1 as an int and fails the
        // range check below.
        if (hex.isEmpty() || hex.size() > 8) return std::nullopt;
        // Checked by hand because toUInt would also take a sign or a "0x" prefix, and isDigit
        // alone would let digits of other scripts through.
        for (const QChar c : hex)
            if (!(c.isDigit() && c.unicode() <= '9') && !QStringLiteral("abcdefABCDEF").contains(c))
                return std::nullopt;
        value = int(hex.toUInt(&ok, 16));
    } else {
        if (t.size() > 8) return std::nullopt;
        for (const QChar c : t)
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        value = t.toInt(&ok, 10);
    }
    if (!ok || value < 0 || value > 255) return std::nullopt;
    return value;
}

// Code 142 becomes the character that Windows-1252 has at 142, so the later conversion gives byte
// 142 again.
QChar byteChar(int code) {
    return fromWindows1252(QByteArray(1, char(code))).at(0);
}

} // namespace

std::optional<QByteArray> parsePrinterCode(const QString& commandString) {
    QByteArray out;
    // "(27)(64)" splits into "(27", "(64" and an empty rest, which gives the bytes 27 and 64.
    const QStringList pieces = commandString.split(QLatin1Char(')'));
    // The piece after the last ")" never counts.
    for (int i = 0; i + 1 < pieces.size(); ++i) {
        QString piece = pieces.at(i);
        // Brackets go wherever they stand, so "2(7)" reads as 27, while a letter before the
        // bracket makes the whole string fail.
        piece.remove(QLatin1Char('('));
        const auto code = parseCodeNumber(piece);
        if (!code) return std::nullopt;
        out.append(char(*code));
    }
    return out;
}

SpecialChars SpecialChars::fromSettings() {
    SpecialChars s;
    s.characters = readSetting(QStringLiteral("BON"), QStringLiteral("Sondernzeichen"));
    s.codes = readSetting(QStringLiteral("BON"), QStringLiteral("SZCharcode"));
    return s;
}

std::optional<QString> replaceSonderzeichen(const QString& text, const SpecialChars& lists) {
    if (lists.characters.isEmpty()) return text;
    const QStringList chars = lists.characters.split(QLatin1Char('|'));
    const QStringList codes = lists.codes.isEmpty() ? QStringList() : lists.codes.split(QLatin1Char('|'));
    // Surplus codes do no harm, but a character without a code would index past the end of the
    // list.
    if (chars.size() > codes.size()) return std::nullopt;
    QString out = text;
    for (int i = 0; i < chars.size(); ++i) {
        const auto code = vbCInt(codes.at(i));
        if (!code || *code < 0 || *code > 255) return std::nullopt;
        // QString::replace with an empty search text would insert the code between all characters.
        // The code of an empty item must still be valid, as it is checked first.
        if (chars.at(i).isEmpty()) continue;
        // Works on the text as changed so far, so a later item also matches a character that an
        // earlier one put in.
        out.replace(chars.at(i), QString(byteChar(*code)));
    }
    return out;
}

QByteArray toPrinterBytes(const QString& text) {
    return toWindows1252(withoutControlCharacters(text, LineBreaks::Allowed));
}

std::optional<QByteArray> printerText(const QString& text, const SpecialChars& lists) {
    // The data loses its control characters before the mapping puts in the
    // profile's codes, which may well be below 0x20.
    const auto mapped = replaceSonderzeichen(withoutControlCharacters(text, LineBreaks::Allowed), lists);
    if (!mapped) return std::nullopt;
    return toWindows1252(*mapped);
}

QString encodeCharCodes(const QString& text) {
    if (text.trimmed().isEmpty()) return QString();
    QString out;
    for (const QChar c : text) {
        // A character without a Windows-1252 code is stored as "63##", a question mark.
        const int code = windows1252Code(c);
        out += QString::number(code < 0 ? int('?') : code) + QStringLiteral("##");
    }
    return out;
}

std::optional<QString> decodeCharCodes(const QString& codes) {
    if (codes.trimmed().isEmpty()) return QString();
    QString out;
    for (const QString& piece : codes.split(QStringLiteral("##"))) {
        // The closing "##" of "65##66##" leaves an empty last piece.
        if (piece.isEmpty()) continue;
        const auto code = vbCInt(piece);
        if (!code || *code < 0 || *code > 255) return std::nullopt;
        out += byteChar(*code);
    }
    return out;
}

std::optional<QString> readTextFile(const QString& relativePath) {
    if (relativePath.trimmed().isEmpty()) return std::nullopt;
    QFile f(appPath(relativePath));
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    return decodeTextFile(f.readAll());
}

QString fitTextWidth(const QString& text, qreal width, const QFontMetricsF& metrics) {
    QString t = text;
    // The whole rest is measured again after each cut, and the result is empty when not even the
    // first character fits.
    while (!t.isEmpty() && metrics.horizontalAdvance(t) > width)
        t.chop(1);
    return t;
}

namespace printseq {
QByteArray selectPrinter() {
    return QByteArray("\x1b=\x01", 3);
}
QByteArray selectDisplay() {
    return QByteArray("\x1b=\x02", 3);
}
QByteArray align(int n) {
    // The literal is split because "\x1ba" would be read as one long hex escape; n goes out as a
    // raw byte, not as a digit.
    return QByteArray("\x1b"
                      "a",
                      2) +
           char(n);
}
QByteArray printMode() {
    return QByteArray("\x1b!", 2);
}
QByteArray printModeNormal() {
    // The explicit length keeps the zero byte, which would otherwise end the string.
    return QByteArray("\x1b!\x00", 3);
}
QByteArray feedLine() {
    return QByteArray("\x1b"
                      "d\x01",
                      3);
}
QByteArray logo(int number, int mode) {
    // Both values must fit one byte; RawDocument::logo checks that before it calls this.
    return QByteArray("\x1cp", 2) + char(number) + char(mode);
}
QByteArray lineFeed() {
    return QByteArray("\n", 1);
}
} // namespace printseq
