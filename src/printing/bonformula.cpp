/*
 * Turns an item line into fixed-width print text by a formula kept in the settings. The formula is
 * split at each ")" into tokens, and three tokens make a column: field, width and suffix.
 * formatBonLine picks the formula by quantity, formatColumns walks five columns at a time, and
 * formatBonColumn puts in the values and fits them to the width. A failure in one column is passed
 * up as nullopt, so a line is built whole or not at all.
 */
#include "printing/bonformula.h"

#include "core/convert.h"
#include "core/language.h"
#include "core/settings.h"

namespace {

// An amount column as the format "#,##0.00;" shows it; a text that is no
// number stays as it is.
QString amountText(const QString& text) {
    const auto v = parseNumber(text);
    return v ? formatAmount(*v) : text;
}

QString taxText(const BonLineRow& row, const QString& taxOverride) {
    // A given override replaces the line's own rate, even with 0, which then prints blank; a rate
    // that is no number is kept as text.
    const QString rate = taxOverride.isEmpty() ? bonCell(row, BonColTax) : taxOverride;
    const auto v = parseNumber(rate);
    return v && *v == 0.0 ? QString() : rate;
}

// Replaces the field words in one pass over the formula text, so a value put
// in (an article called "Preiselbeer-Schorle") is never read as a field word.
QString replaceFieldWords(const QString& text, const BonLineRow& row, const QString& taxOverride,
                          const BonFieldWords& w) {
    static const QStringList markers = {QStringLiteral("ZT"), QStringLiteral("FREE"), QStringLiteral("KRT")};
    const QString plu = bonCell(row, BonColPLU);
    // The order counts: at each position the first matching word wins. Were the PLU word "Art" and
    // the name word "Artikel", the text "Artikel" would give the PLU followed by "ikel".
    const std::pair<const QString*, QString> fields[] = {
        {&w.plu, markers.contains(plu) ? QString() : plu},
        {&w.name, bonCell(row, BonColName)},
        {&w.amount7, amountText(bonCell(row, BonColAmount7))},
        {&w.tax, taxText(row, taxOverride)},
        {&w.quantity, bonCell(row, BonColQuantity)},
        {&w.amount5, amountText(bonCell(row, BonColAmount5))},
    };
    QString out;
    qsizetype i = 0;
    while (i < text.size()) {
        bool replaced = false;
        for (const auto& [word, value] : fields) {
            // The test for an empty word is essential: every text starts with the empty string, so
            // i would never advance and the loop would not end.
            if (!word->isEmpty() && QStringView(text).mid(i).startsWith(*word)) {
                out += value;
                i += word->size();
                replaced = true;
                break;
            }
        }
        if (!replaced) out += text.at(i++);
    }
    return out;
}

// The caller must supply at least first + 15 tokens: with first = 15 the last column reads tokens
// 27 to 29.
std::optional<QString> formatColumns(const QStringList& tokens, int first, const BonLineRow& row,
                                     const QString& taxOverride, const BonFieldWords& words) {
    QString line;
    for (int k = 0; k < 5; ++k) {
        const int t = first + 3 * k;
        const auto column = formatBonColumn(
            readFormulaToken(tokens.at(t), QString()), readFormulaToken(tokens.at(t + 1), "int"),
            readFormulaToken(tokens.at(t + 2), QString()), row, taxOverride, words);
        if (!column) return std::nullopt;
        line += *column;
    }
    return line;
}

} // namespace

QString bonCell(const BonLineRow& row, int column) {
    return column >= 1 && column <= row.size() ? row.at(column - 1) : QString();
}

BonFieldWords BonFieldWords::fromLanguage() {
    return fromLanguage(getLangText);
}

BonFieldWords BonFieldWords::fromLanguage(const std::function<QString(const QString&)>& langText) {
    BonFieldWords w;
    // Without a lookup all words stay empty, and the formula's field texts print as they stand.
    if (!langText) return w;
    w.plu = langText(QStringLiteral("0553"));
    w.name = langText(QStringLiteral("0554"));
    w.amount7 = langText(QStringLiteral("0555"));
    w.tax = langText(QStringLiteral("0556"));
    w.quantity = langText(QStringLiteral("0557"));
    w.amount5 = langText(QStringLiteral("0558"));
    return w;
}

BonFormulas BonFormulas::fromSettings(const QString& oneKey, const QString& manyKey) {
    return {readSetting(QStringLiteral("BON"), oneKey), readSetting(QStringLiteral("BON"), manyKey)};
}

QString readFormulaToken(const QString& token, const QString& kind) {
    QString t = token;
    // Splitting at ")" leaves the opening bracket on each token: "(23" becomes "23".
    t.remove(QLatin1Char('('));
    t = t.trimmed();
    if (t.isEmpty() && kind == QLatin1String("int")) return QStringLiteral("0");
    return t;
}

std::optional<QString> formatBonColumn(const QString& field, const QString& width, const QString& suffix,
                                       const BonLineRow& row, const QString& taxOverride,
                                       const BonFieldWords& words) {
    const auto w = vbCInt(width);
    // A negative width is refused like one that is no number.
    if (!w || *w < 0) return std::nullopt;
    QString text = field;
    // Joined before the replacement and the fitting, so field words in the suffix are replaced too
    // and its length counts: quantity 2 with suffix "x" and width 3 gives " 2x".
    if (!suffix.trimmed().isEmpty()) text += suffix;
    text = replaceFieldWords(text, row, taxOverride, words);
    QString fill;
    // Right-aligned values also lose their end: "1234" in width 3 prints "123".
    if (text.size() > *w)
        text.truncate(*w);
    else
        fill = QString(*w - text.size(), QLatin1Char(' '));
    // Compares the formula's own field text, not the language word. The leading blank comes on top
    // of the width, so width 23 takes 24 characters.
    if (field.trimmed() == QLatin1String("Artikel")) return QLatin1Char(' ') + text + fill;
    return fill + text;
}

std::optional<QString> formatBonLine(const BonLineRow& row, const QString& taxOverride,
                                     const BonFormulas& formulas, const BonFieldWords& words) {
    QString quantity = bonCell(row, BonColQuantity);
    // Only the choice of formula treats an empty quantity as 0; the quantity column itself still
    // prints empty.
    if (quantity.isEmpty()) quantity = QStringLiteral("0");
    const auto q = vbCInt(quantity);
    if (!q) return std::nullopt;
    if (*q < 2) {
        const QStringList tokens = formulas.one.split(QLatin1Char(')'));
        // Fifteen bracket pairs split into 16 tokens, the last being whatever follows the final
        // ")"; surplus tokens are ignored.
        if (tokens.size() < 15) return std::nullopt;
        return formatColumns(tokens, 0, row, taxOverride, words);
    }
    const QStringList tokens = formulas.many.split(QLatin1Char(')'));
    if (tokens.size() < 30) return std::nullopt;
    const auto first = formatColumns(tokens, 0, row, taxOverride, words);
    const auto second = formatColumns(tokens, 15, row, taxOverride, words);
    if (!first || !second) return std::nullopt;
    // A blank second half is added without a line break, so its blanks stay at the end of the
    // line.
    if (second->trimmed().isEmpty()) return *first + *second;
    return *first + QStringLiteral("\r\n") + *second;
}

// Layout profiles go through bonSettingsIni(), unlike the formulas, which fromSettings takes from
// readSetting.
QString readBonSetting(const QString& profile, const QString& key) {
    return bonSettingsIni().read(profile, key);
}

bool writeBonSetting(const QString& profile, const QString& key, const QString& value) {
    return bonSettingsIni().write(profile, key, value);
}
