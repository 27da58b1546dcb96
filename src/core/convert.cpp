/*
 * Turns text into numbers, dates and Windows-1252 bytes, and back again for display, files and
 * devices. Typed numbers pass through readTyped, which picks one reading by pattern and words the
 * refusal, while parseNumber is laxer and reports only failure. Amounts, cents and whole-number
 * conversions all round in scaledRound, so they agree on what counts as a half. Date display takes
 * its locale from the environment or from strLanguage, and month and day names from strLanguage
 * alone. The text checks ask windows1252Code, the same function that decides where toWindows1252
 * writes "?", so a refusal names what the conversion would lose.
 */
#include "core/convert.h"
#include "core/datenames.h"
#include "core/numbertext.h"

#include "core/programstate.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// Windows-1252 0x80..0x9F; 0 marks the five unused codes.
constexpr char16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Near-ties: doubles that stand for a decimal half (2.675 is stored as
// 2.67499999...) are treated as the half they stand for.
constexpr double kTieEpsilon = 1e-9;

// Shifts the wanted decimals in front of the point, rounds there and shifts back. For 2.675 and
// two digits x is about 267.5 and fl is 267; the fraction counts as a tie, so both modes give 268
// and the result is 2.68. Infinities and NaN come back unchanged.
double scaledRound(double value, int digits, bool halfEven) {
    if (!std::isfinite(value)) return value;
    const double scale = std::pow(10.0, digits);
    const double x = value * scale;
    const double fl = std::floor(x);
    const double frac = x - fl;
    double r;
    // A tie within the error a double carries at this size (a few units in
    // the last place), never wider: a tolerance that grows with the value
    // whole would count 999999999.0 cents as a half and round it up.
    if (std::fabs(frac - 0.5) < std::max(kTieEpsilon, std::fabs(x) * 1e-14)) {
        // Works on the floor, so negative values need no case of their own: -2.5 has fl = -3,
        // which is odd, and gives -2; -3.5 has fl = -4, which is even, and stays -4.
        if (halfEven)
            r = (std::fmod(fl, 2.0) == 0.0) ? fl : fl + 1.0;
        else
            r = (x >= 0) ? fl + 1.0 : fl; // away from zero: -2.5 -> -3
    } else {
        // Not a tie, so both modes agree on the nearest whole number.
        r = std::round(x);
    }
    return r / scale;
}
} // namespace

// The last mark found is taken as the decimal one: "1.234,56" and "1,234.56" both give 1234.56. A
// lone point is always decimal here, so "1.234" is 1.234, where parseTypedNumber refuses it as
// ambiguous.
std::optional<double> parseNumber(const QString& text) {
    QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    const int lastComma = int(t.lastIndexOf(','));
    const int lastPoint = int(t.lastIndexOf('.'));
    if (lastComma >= 0 && lastPoint >= 0) {
        const QChar decimal = lastComma > lastPoint ? ',' : '.';
        const QChar group = decimal == ',' ? '.' : ',';
        t.remove(group);
        t.replace(decimal, '.');
    } else if (lastComma >= 0) {
        // Repeated commas without a point are not read as grouping: "1,234,567" is refused, and so
        // is "1.234.567" below.
        if (t.count(',') > 1) return std::nullopt;
        t.replace(',', '.');
    } else if (t.count('.') > 1) {
        return std::nullopt;
    }
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

namespace {

struct TypedValue {
    double value = 0;
    // Counts the digits as typed, trailing zeros included: "2,500" has three although its value is
    // 2.5.
    int decimals = 0; // digits after the decimal mark
};

std::optional<TypedValue> readTyped(const QString& text, QString* refusal) {
    const QString t = text.trimmed();
    auto refuse = [&](const QString& why) -> std::optional<TypedValue> {
        if (refusal) *refusal = why;
        return std::nullopt;
    };
    if (t.isEmpty()) return refuse(QStringLiteral("Es wurde keine Zahl eingegeben."));
    // German grouping: a first group of one to three digits without a
    // leading zero, then groups of three.
    static const QRegularExpression plain(QStringLiteral("^-?[0-9]+$"));
    // The whole part may be missing, so ",5" is 0.5. If it contains points they must form proper
    // groups, which is why "1.23,4" does not match.
    static const QRegularExpression comma(
        QStringLiteral("^-?([0-9]+|[1-9][0-9]{0,2}(?:\\.[0-9]{3})+)?,([0-9]+)$"));
    // The first digit must not be zero, because "0.500" cannot be grouping; it falls through to
    // the point pattern and reads as 0.5.
    static const QRegularExpression ambiguous(QStringLiteral("^-?[1-9][0-9]{0,2}\\.[0-9]{3}$"));
    // Two or more groups leave no doubt: "1.234.567" can only be grouping.
    static const QRegularExpression grouped(QStringLiteral("^-?[1-9][0-9]{0,2}(?:\\.[0-9]{3}){2,}$"));
    // This pattern matches "1.500" as well, so the ambiguous one has to be tested before it.
    static const QRegularExpression point(QStringLiteral("^-?[0-9]*\\.([0-9]+)$"));
    QString digits = t;
    int decimals = 0;
    if (plain.match(t).hasMatch() || grouped.match(t).hasMatch()) {
        digits.remove(QLatin1Char('.'));
    } else if (const QRegularExpressionMatch m = comma.match(t); m.hasMatch()) {
        decimals = int(m.capturedLength(2));
        digits.remove(QLatin1Char('.'));
        digits.replace(QLatin1Char(','), QLatin1Char('.'));
    } else if (ambiguous.match(t).hasMatch()) {
        // Builds both readings for the message: "1.500" offers 1500 and 1,5.
        QString asGrouping = t;
        asGrouping.remove(QLatin1Char('.'));
        QString asDecimal = t;
        // The point stops this loop, so zeros of the whole part survive: "100.000" shrinks to
        // "100." and then to "100".
        while (asDecimal.endsWith(QLatin1Char('0')))
            asDecimal.chop(1);
        if (asDecimal.endsWith(QLatin1Char('.'))) asDecimal.chop(1);
        asDecimal.replace(QLatin1Char('.'), QLatin1Char(','));
        return refuse(QStringLiteral("„%1“ ist nicht eindeutig: %2 oder %3? Bitte ohne Tausenderpunkt "
                                     "oder mit Dezimalkomma eingeben.")
                          .arg(t, asGrouping, asDecimal));
    } else if (const QRegularExpressionMatch m = point.match(t); m.hasMatch()) {
        decimals = int(m.capturedLength(1));
    } else {
        return refuse(QStringLiteral("„%1“ ist keine Zahl.").arg(t));
    }
    bool ok = false;
    const double v = digits.toDouble(&ok);
    // Digits alone do not ensure a value: a number too long for a double fails here.
    if (!ok || !std::isfinite(v)) return refuse(QStringLiteral("„%1“ ist keine Zahl.").arg(t));
    // "-0" compares equal to zero and is returned as plain 0, without its sign.
    return TypedValue{v == 0.0 ? 0.0 : v, decimals};
}

// Limits read better without empty cents: 100 is shown as "100", while 0.5 stays "0,50".
QString rangeNumberText(double v) {
    return formatAmount(v).endsWith(QLatin1String(",00")) ? formatAmount(v).chopped(3) : formatAmount(v);
}

} // namespace

std::optional<double> parseTypedNumber(const QString& text, QString* refusal) {
    const std::optional<TypedValue> v = readTyped(text, refusal);
    if (!v) return std::nullopt;
    return v->value;
}

std::optional<double> parseTypedNumberIn(const QString& text, double min, double max, QString* refusal) {
    const std::optional<double> v = parseTypedNumber(text, refusal);
    if (!v) return std::nullopt;
    // Both limits are themselves accepted.
    if (*v < min || *v > max) {
        if (refusal)
            *refusal = QStringLiteral("„%1“ liegt nicht zwischen %2 und %3.")
                           .arg(text.trimmed(), rangeNumberText(min), rangeNumberText(max));
        return std::nullopt;
    }
    return v;
}

std::optional<qint64> parseTypedWholeNumber(const QString& text, qint64 min, qint64 max, QString* refusal) {
    const std::optional<double> v = parseTypedNumber(text, refusal);
    if (!v) return std::nullopt;
    // Tests the value and not the spelling, so "2,0" passes as 2.
    if (*v != std::floor(*v)) {
        if (refusal) *refusal = QStringLiteral("„%1“ ist keine ganze Zahl.").arg(text.trimmed());
        return std::nullopt;
    }
    // The limits are compared as doubles, which hold whole numbers exactly up to 2^53 in either
    // direction; keep min and max within that.
    if (*v < double(min) || *v > double(max)) {
        if (refusal)
            *refusal = QStringLiteral("„%1“ liegt nicht zwischen %2 und %3.")
                           .arg(text.trimmed(), rangeNumberText(double(min)), rangeNumberText(double(max)));
        return std::nullopt;
    }
    return qint64(*v);
}

// Too many decimals are refused instead of rounded, even when they are zeros: "2,500" is no
// amount. The reason is dropped, so the caller has to word its own message.
std::optional<double> parseTypedAmount(const QString& text) {
    const std::optional<TypedValue> v = readTyped(text, nullptr);
    if (!v || v->decimals > 2 || std::fabs(v->value) > kMaxTypedAmount) return std::nullopt;
    return v->value;
}

// The product can land just beside the whole cent: 1.15 * 100 is 114.99999999999999 in a double,
// and cutting it off would lose a cent, so llround settles it at 115. A result of 0 may also stand
// for a value that was not finite or too large.
qint64 amountCents(double value) {
    if (!std::isfinite(value) || std::fabs(value) > 9.0e13) return 0; // far beyond any bill
    return qint64(std::llround(roundHalfAway(value, 2) * 100.0));
}

double centsAmount(qint64 cents) {
    return double(cents) / 100.0;
}

// Rounds first and checks the range afterwards: 32767.4 becomes 32767 and fits, 32767.5 goes to
// the even 32768 and is refused, and -32768.5 goes to -32768 and fits.
std::optional<int> vbCInt(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    const double r = vbRound(value, 0);
    if (r < -32768.0 || r > 32767.0) return std::nullopt;
    return int(r);
}

// Reads by parseNumber's rules, so "2,5" is accepted and becomes 2, the even neighbour.
std::optional<int> vbCInt(const QString& text) {
    const auto v = parseNumber(text);
    if (!v) return std::nullopt;
    return vbCInt(*v);
}

// The range check must precede the cast, since converting a double outside the target's range is
// undefined. Both 32-bit limits are exact in a double.
std::optional<qint32> vbCLng(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    const double r = vbRound(value, 0);
    if (r < double(std::numeric_limits<qint32>::min()) || r > double(std::numeric_limits<qint32>::max()))
        return std::nullopt;
    return qint32(r);
}

std::optional<qint32> vbCLng(const QString& text) {
    const auto v = parseNumber(text);
    if (!v) return std::nullopt;
    return vbCLng(*v);
}

double vbRound(double value, int digits) {
    return scaledRound(value, digits, true);
}

double roundHalfAway(double value, int digits) {
    return scaledRound(value, digits, false);
}

// Rounds before formatting because QString::number works from the stored binary value: 2.675 would
// print as 2.67, but is 2.68 after roundHalfAway. The sign is taken from the rounded value, so
// -0.004 with two decimals loses its minus.
QString formatDecimal(double value, int decimals) {
    double r = roundHalfAway(value, decimals);
    if (r == 0.0) r = 0.0; // no negative zero
    QString s = QString::number(std::fabs(r), 'f', decimals);
    s.replace('.', ',');
    return (r < 0 ? QStringLiteral("-") : QString()) + s;
}

QString formatAmount(double value) {
    double r = roundHalfAway(value, 2);
    if (r == 0.0) r = 0.0;
    const bool negative = r < 0;
    const QString fixed = QString::number(std::fabs(r), 'f', 2);
    const int dot = int(fixed.indexOf('.'));
    const QString whole = fixed.left(dot);
    QString grouped;
    for (int i = 0; i < whole.size(); ++i) {
        // Sets a point wherever the digits still to come are a multiple of three: 1234567 gets one
        // before the 2 (six left) and one before the 5 (three left). The i > 0 test prevents a
        // leading point for lengths such as 6.
        if (i > 0 && (whole.size() - i) % 3 == 0) grouped += '.';
        grouped += whole.at(i);
    }
    return (negative ? QStringLiteral("-") : QString()) + grouped + ',' + fixed.mid(dot + 1);
}

QString numberWithPoint(double value) {
    // Infinities and NaN are written as 0 so that the output is still a number.
    if (value == 0.0 || !std::isfinite(value)) return QStringLiteral("0");
    // 15 significant digits drop the noise of binary fractions (3.3 * 3).
    QString s = QString::number(value, 'g', 15);
    // The 'g' form turns to an exponent for very small and very large values. 0.00005 comes as
    // "5e-05" and is written again as "0.0000500000", which the trimming below shortens to
    // "0.00005".
    if (s.contains(QLatin1Char('e'))) s = QString::number(value, 'f', 10);
    // Zeros are trimmed only behind a point; without this test 100 would become "1".
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    }
    // A tiny negative value such as -1e-12 has only zeros left after ten decimals and would
    // otherwise read "-0".
    if (s == QLatin1String("-0")) s = QStringLiteral("0");
    return s;
}

QString plainNumberText(double value) {
    return numberWithPoint(value).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString formatDateTimeText(const QDateTime& dt) {
    return dt.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

// Tries the formats in order and takes the first that fits the whole text. A date without a time
// gives midnight; a text that fits none gives an invalid QDateTime, which callers must test with
// isValid().
QDateTime parseDateTimeText(const QString& text) {
    const QString t = text.trimmed();
    for (const char* fmt :
         {"dd.MM.yyyy HH:mm:ss", "d.M.yyyy H:m:s", "dd.MM.yyyy HH:mm", "d.M.yyyy H:m", "dd.MM.yyyy",
          "d.M.yyyy", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd"}) {
        QDateTime dt = QDateTime::fromString(t, QString::fromLatin1(fmt));
        if (dt.isValid()) return dt;
    }
    return {};
}

QString compactDateTimeText(const QDateTime& dt) {
    return dt.toString(QStringLiteral("ddMMyyyyHHmmss"));
}

QString formatDateText(const QDate& d) {
    return d.toString(QStringLiteral("dd.MM.yyyy"));
}

QLocale dateLocaleFor(const QString& lcAll, const QString& lcTime, const QString& lang,
                      const QString& programLanguage) {
    // The first variable set decides, as the C library reads them.
    QString name = !lcAll.isEmpty() ? lcAll : !lcTime.isEmpty() ? lcTime : lang;
    // Cuts encoding and modifier: "de_DE.UTF-8" and "de_DE@euro" both become "de_DE".
    name = name.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
    // A C or POSIX setting goes straight to the program language; later variables are not
    // consulted, so LC_ALL=C hides a LANG of de_DE.
    if (!name.isEmpty() && name != QLatin1String("C") && name != QLatin1String("POSIX")) {
        const QLocale machine(name);
        // QLocale falls back to the C locale for a name it does not know, so such a name is
        // treated as if none were set.
        if (machine.language() != QLocale::C) return machine;
    }
    if (programLanguage.compare(QLatin1String("english"), Qt::CaseInsensitive) == 0)
        return QLocale(QLocale::English, QLocale::UnitedKingdom);
    return QLocale(QLocale::German, QLocale::Germany);
}

QString shortDateFormatOf(const QLocale& locale) {
    QString f = locale.dateFormat(QLocale::ShortFormat);
    // Dates are read back from the period fields: the year keeps its century.
    if (!f.contains(QLatin1String("yyyy"))) f.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return f;
}

QString timeFormatOf(const QLocale& locale) {
    // The long form has the seconds; the time zone is left out.
    QString f = locale.timeFormat(QLocale::LongFormat);
    // The zone marker leaves a blank behind, as in "HH:mm:ss t", which simplified() then takes
    // away.
    f.remove(QLatin1Char('t'));
    return f.simplified();
}

namespace {
// Environment and strLanguage are read at each call, so a change of language shows in the next
// text.
QLocale displayDateLocale() {
    return dateLocaleFor(qEnvironmentVariable("LC_ALL"), qEnvironmentVariable("LC_TIME"),
                         qEnvironmentVariable("LANG"), strLanguage);
}
} // namespace

QString systemShortDateText(const QDate& d) {
    const QLocale l = displayDateLocale();
    return l.toString(d, shortDateFormatOf(l));
}

QString systemTimeText(const QTime& t) {
    const QLocale l = displayDateLocale();
    return l.toString(t, timeFormatOf(l));
}

// Passing empty environment values leaves only the program language to decide. Month and day names
// thus follow the program even where systemShortDateText follows the machine.
QLocale programDateLocale() {
    return dateLocaleFor(QString(), QString(), QString(), strLanguage);
}

QString systemMonthName(int month) {
    return programDateLocale().standaloneMonthName(month, QLocale::LongFormat);
}

// Days count as in Qt, from 1 for Monday to 7 for Sunday.
QString systemDayName(int dayOfWeek) {
    return programDateLocale().standaloneDayName(dayOfWeek, QLocale::LongFormat);
}

QString longDateText(const QDate& d) {
    return programDateLocale().toString(d, QStringLiteral("dd MMMM yyyy"));
}

QColor colorFromRgbNumber(qint64 number) {
    // Bits above the 24 colour bits are dropped. 0xFF0000 gives pure blue, not red, because red
    // sits in the low byte.
    const quint32 n = quint32(number & 0xFFFFFF);
    return QColor(int(n & 0xFF), int((n >> 8) & 0xFF), int((n >> 16) & 0xFF));
}

// The inverse of colorFromRgbNumber; transparency is not kept.
qint64 rgbNumberFromColor(const QColor& color) {
    return qint64(color.red()) | (qint64(color.green()) << 8) | (qint64(color.blue()) << 16);
}

// Characters equal to their byte are answered first, then the table is searched: the euro sign is
// at index 0 and gives 0x80. U+0080 itself has no code and gives -1, since its byte belongs to the
// euro sign.
int windows1252Code(QChar c) {
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return u;
    // The five unused codes travel as themselves, so bytes read from a file
    // or a scrambled stamp come back unchanged.
    if (u >= 0x80 && u < 0xA0 && kHigh[u - 0x80] == 0) return u;
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] != 0 && kHigh[i] == u) return 0x80 + i;
    return -1;
}

QByteArray toWindows1252(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const int code = windows1252Code(c);
        out.append(code < 0 ? '?' : char(code));
    }
    return out;
}

QString fromWindows1252(const QByteArray& bytes) {
    QString out;
    out.reserve(bytes.size());
    for (const char ch : bytes) {
        const unsigned char b = static_cast<unsigned char>(ch);
        // Unused codes map to the character of the same number, matching windows1252Code, so bytes
        // survive the way to text and back.
        if (b >= 0x80 && b < 0xA0)
            out.append(kHigh[b - 0x80] ? QChar(kHigh[b - 0x80]) : QChar(b));
        else
            out.append(QChar(b));
    }
    return out;
}

QStringList charactersOutsideWindows1252(const QString& text) {
    QStringList out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        QString character(text.at(i));
        // A surrogate pair is joined and listed without asking for a code, as Windows-1252 has
        // nothing beyond the 16-bit range. The ++i skips the second half, which would otherwise be
        // listed on its own.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            character += text.at(++i);
        else if (windows1252Code(text.at(i)) >= 0)
            continue;
        if (!out.contains(character)) out << character;
    }
    return out;
}

bool isControlCharacter(QChar c) {
    return c.unicode() < 0x20 || c.unicode() == 0x7F;
}

namespace {
bool isLineBreak(QChar c) {
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}
} // namespace

// Control characters need their own test because windows1252Code gives them a code: by the code
// page alone ESC or a tab would pass. A line break passes only when allowed; other characters are
// judged by the code page.
QStringList charactersUnfitForDevices(const QString& text, LineBreaks lineBreaks) {
    QStringList out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        QString character(c);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            character += text.at(++i);
        else if (isControlCharacter(c) ? lineBreaks == LineBreaks::Allowed && isLineBreak(c)
                                       : windows1252Code(c) >= 0)
            continue;
        if (!out.contains(character)) out << character;
    }
    return out;
}

QString namedCharacters(const QStringList& characters) {
    QStringList named;
    for (const QString& c : characters) {
        // toUcs4 joins a surrogate pair into one code point, so an emoji is named by its single
        // code, such as U+1F600. Shorter codes are padded to four digits.
        const QString code = QStringLiteral("U+%1").arg(QString::number(c.toUcs4().value(0), 16).toUpper(), 4,
                                                        QLatin1Char('0'));
        // A control character is named in words, because quoting it would put the raw character
        // into the message.
        if (c.size() == 1 && isControlCharacter(c.at(0)))
            named << QStringLiteral("%1 (%2)").arg(isLineBreak(c.at(0)) ? QStringLiteral("Zeilenumbruch")
                                                                        : QStringLiteral("Steuerzeichen"),
                                                   code);
        else
            named << QStringLiteral("„%1“ (%2)").arg(c, code);
    }
    return named.join(QStringLiteral(", "));
}

// The message says that nothing was stored, so call this before saving anything.
std::optional<QString> windows1252Refusal(const QString& field, const QString& text, LineBreaks lineBreaks) {
    const QStringList unfit = charactersUnfitForDevices(text, lineBreaks);
    if (unfit.isEmpty()) return std::nullopt;
    return QStringLiteral(
               "„%1“ enthält Zeichen, die Bondrucker und Exportdateien nicht darstellen können: %2. "
               "Bitte ersetzen; es wurde nichts gespeichert.")
        .arg(field, namedCharacters(unfit));
}

// Stops at the first field that does not fit; problems in later fields show up only once that one
// is corrected.
std::optional<QString> windows1252Refusal(const QList<TypedText>& texts) {
    for (const TypedText& t : texts)
        if (auto refusal = windows1252Refusal(t.field, t.text, t.lineBreaks)) return refusal;
    return std::nullopt;
}

// Gathers over the whole line, so a character found in several texts is named once. Line breaks
// count as unfit here.
std::optional<QString> importedLineRefusal(int line, const QStringList& texts) {
    QStringList unfit;
    for (const QString& text : texts)
        for (const QString& c : charactersUnfitForDevices(text))
            if (!unfit.contains(c)) unfit << c;
    if (unfit.isEmpty()) return std::nullopt;
    return QStringLiteral("Zeile %1: %2").arg(line).arg(namedCharacters(unfit));
}

QString withoutControlCharacters(const QString& text, LineBreaks lineBreaks) {
    QString out = text;
    for (QChar& c : out)
        if (isControlCharacter(c) && !(lineBreaks == LineBreaks::Allowed && isLineBreak(c)))
            c = QLatin1Char('?');
    return out;
}

Windows1252File windows1252File(const QString& text, int firstLine) {
    Windows1252File file;
    file.bytes = toWindows1252(text);
    // Each replacement leaves a "?", so bytes without one prove that nothing was changed and the
    // scan can be skipped. A question mark from the text itself only costs the scan, which then
    // finds no line to report.
    if (!file.bytes.contains('?')) return file;
    int line = firstLine;
    qsizetype start = 0;
    // With no further line end, `end` is the text's size and start moves one past it, which ends
    // the loop. A CR before the LF stays in the piece but has a code, so it is not reported.
    while (start <= text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0) end = text.size();
        const QStringList outside = charactersOutsideWindows1252(text.mid(start, end - start));
        if (!outside.isEmpty())
            file.changedLines << QStringLiteral("Zeile %1: %2").arg(line).arg(namedCharacters(outside));
        ++line;
        start = end + 1;
    }
    return file;
}

Windows1252File windows1252Records(const QStringList& records, int firstLine) {
    Windows1252File file;
    int line = firstLine;
    for (const QString& record : records) {
        // Checks the record as stored, before the replacement below removes what has to be
        // reported.
        const QStringList unfit = charactersUnfitForDevices(record);
        if (!unfit.isEmpty())
            file.changedLines << QStringLiteral("Zeile %1: %2").arg(line).arg(namedCharacters(unfit));
        // Line breaks inside the record become "?" too, so each record fills exactly one line and
        // the counted number matches the line in the file.
        file.bytes += toWindows1252(withoutControlCharacters(record, LineBreaks::Refused));
        file.bytes += "\r\n";
        ++line;
    }
    return file;
}

QString changedLinesNote(const QString& fileName, const QStringList& changedLines) {
    if (changedLines.isEmpty()) return QString();
    // One arg call fills both places, so a "%2" within the file name is not taken for a
    // placeholder.
    return QStringLiteral("In %1 stehen Zeichen, die Windows-1252 nicht kennt, als „?“:\r\n%2")
        .arg(fileName, changedLines.join(QStringLiteral("\r\n")));
}
