/*
 * Builds the sample article lines and the test receipt of the settings pages and sends the receipt
 * to a printer. The preview functions cut a formula into groups, swap the field words for sample
 * values and pad each field to its width. For a print, printTestBon checks the printer, has
 * readTestReceiptInput gather settings, files, language texts and the clock into one
 * TestReceiptInput, and passes the bytes that testReceiptBytes makes of it to the raw print job.
 * The byte builder reads no settings or files itself, so what it prints is decided by its input.
 * The two variants share the layout but differ in texts, title font, logos and body.
 */
#include "settings/testreceipt.h"

#include "core/convert.h"
#include "core/language.h"
#include "core/settings.h"
#include "printing/bonformula.h"
#include "printing/rawdocument.h"
#include "printing/receiptframe.h"

namespace {

// A setting stored as empty text counts as not set; one that holds only blanks is kept as it is.
QString settingOr(const QString& section, const QString& key, const QString& fallback) {
    const QString v = readSetting(section, key);
    return v.isEmpty() ? fallback : v;
}

struct FormulaGroup {
    QString field, width, suffix;
};

// Group g of a formula: its parts 3g, 3g + 1 and 3g + 2 of the text split at ")".
FormulaGroup formulaGroup(const QStringList& parts, int g) {
    // value() gives an empty string past the end of the list, so a formula with too few groups is
    // read without an index error.
    return {readFormulaToken(parts.value(3 * g), QString()),
            readFormulaToken(parts.value(3 * g + 1), QStringLiteral("int")),
            readFormulaToken(parts.value(3 * g + 2), QString())};
}

// Joins groups `from` up to but not including `to`: 5 to 10 reads parts 15 to 29, the second line
// of a two-line formula.
QString formatGroups(const QString& formula, int from, int to, int kind) {
    const QStringList parts = formula.split(QLatin1Char(')'));
    QString out;
    for (int g = from; g < to; ++g) {
        const FormulaGroup group = formulaGroup(parts, g);
        out += formatPreviewField(group.field, group.width, group.suffix, kind);
    }
    return out;
}

// Text that is no number, or a number outside 0 to 255, gives nullopt, so callers send nothing
// instead of a cut-off byte.
std::optional<char> byteValue(const QString& text) {
    const auto n = vbCInt(text);
    if (!n || *n < 0 || *n > 255) return std::nullopt;
    return char(*n);
}

// Receipt texts page positions (0 left, 1 right, 2 centre) as ESC "a" values.
std::optional<char> alignmentValue(const QString& position) {
    // Right and centre swap their numbers here: the page's 1 becomes 2 and its 2 becomes 1. Any
    // other text gives nullopt and no alignment is sent.
    if (position == QLatin1String("0")) return char(0);
    if (position == QLatin1String("1")) return char(2);
    if (position == QLatin1String("2")) return char(1);
    return std::nullopt;
}

// Removes blanks only; line breaks and tabs at the start of a header stay.
QString trimLeadingBlanks(QString s) {
    while (s.startsWith(QLatin1Char(' ')))
        s.remove(0, 1);
    return s;
}

QString trimTrailingBlanks(QString s) {
    while (s.endsWith(QLatin1Char(' ')))
        s.chop(1);
    return s;
}

// Text as wide as the column or wider comes back uncut: "19" at width 4 gets two blanks in front,
// at width 2 none.
QString rightAlign(const QString& text, int width) {
    return text.size() >= width ? text : QString(width - text.size(), QLatin1Char(' ')) + text;
}

} // namespace

QString formatPreviewField(const QString& field, const QString& width, const QString& suffix, int kind) {
    QString text = field;
    // The suffix joins before the words are replaced, so field words inside it turn into sample
    // values too. A suffix of blanks is dropped.
    if (!suffix.trimmed().isEmpty()) text += suffix;
    if (kind == 1 || kind == 2) {
        // The amounts agree with each other: kind 1 sells 1 x 2,20 = 2,20, kind 2 sells 4 x 2,20 =
        // 8,80. "Artikel" stands for itself, which the check further down relies on.
        const std::pair<const char*, const char*> samples[] = {
            {"PLU", "0311"}, {"Artikel", "Artikel"},           {"Preis", "2,20"},
            {"MwSt.", "19"}, {"Menge", kind == 1 ? "1" : "4"}, {"Summe", kind == 1 ? "2,20" : "8,80"},
        };
        for (const auto& [word, value] : samples)
            text.replace(QLatin1String(word), QLatin1String(value));
    }
    // An unreadable width counts as 0 and adds no padding. With width 8, "2,20" gets four blanks.
    const int w = vbCInt(width).value_or(0);
    const int pad = text.size() < w ? w - int(text.size()) : 0;
    // The leading blank comes on top of the width: "Artikel" at width 10 takes 11 characters. With
    // a visible suffix the text no longer matches and is right-aligned like the rest.
    if (text.trimmed() == QLatin1String("Artikel"))
        return QLatin1Char(' ') + text + QString(pad, QLatin1Char(' '));
    return QString(pad, QLatin1Char(' ')) + text;
}

QString previewLineOne(const QString& formulaOne) {
    return formatGroups(formulaOne, 0, 5, 1);
}

QString previewLinesMany(const QString& formulaMany) {
    const QString first = formatGroups(formulaMany, 0, 5, 2);
    const QString second = formatGroups(formulaMany, 5, 10, 2);
    return second.trimmed().isEmpty() ? first : first + QStringLiteral("\r\n") + second;
}

QString bonPreviewText(const QString& formulaOne, const QString& formulaMany) {
    return previewLineOne(formulaOne) + QStringLiteral("\r\n") + previewLinesMany(formulaMany);
}

TestReceiptCommands readTestReceiptCommands(const QString& routingValue, bool hardwareVariant) {
    TestReceiptCommands c;
    QString p;
    if (routingValue.trimmed() == QLatin1String("1"))
        p = QStringLiteral("BP");
    else if (routingValue.trimmed() == QLatin1String("2"))
        p = QStringLiteral("KP");
    else if (routingValue.trimmed() == QLatin1String("3"))
        p = QStringLiteral("TP");
    else
        return c; // no command bytes, no logos
    // Reads `p` by reference, so the prefix must be chosen before the first call.
    auto key = [&p](const char* name) {
        return readSetting(QStringLiteral("DRUCKER"), p + QLatin1String(name));
    };
    c.init = key("Initializes");
    // The only command with a default, so lines still break when the setting is empty. The early
    // return above skips it, leaving that set without a line feed.
    c.lineFeed =
        settingOr(QStringLiteral("DRUCKER"), p + QStringLiteral("Linefeed"), QStringLiteral("(&HA)"));
    c.cutter = key("Cutter");
    c.titleFont = key("TitleFont");
    if (hardwareVariant) {
        c.logoTop = key("LogoVorne");
        c.logoTopMode = key("LogoModusVorne");
        c.logoBottom = key("LogoUnten");
        c.logoBottomMode = key("LogoModusUnten");
    } else {
        c.logoTop = key("Logo");
        c.logoTopMode = key("LogoModus");
    }
    return c;
}

TestReceiptInput readTestReceiptInput(TestReceiptVariant variant, int textKind, const SpecialChars& lists) {
    TestReceiptInput in;
    in.variant = variant;
    in.lists = lists;
    in.commands = readTestReceiptCommands(
        settingOr(QStringLiteral("DRUCKER"), QStringLiteral("RechnungPrint"), QStringLiteral("1")),
        variant == TestReceiptVariant::Hardware);
    // Any text kind other than 2 is treated as the receipt.
    const ReceiptLayout layout = loadReceiptLayout(textKind == 2 ? 2 : 1);
    const QString p = textKind == 2 ? QStringLiteral("BBeleg") : QStringLiteral("Bon");
    in.header = readTextFile(layout.headerFile).value_or(QString());
    in.footer = readTextFile(layout.footerFile).value_or(QString());
    in.headerFont = layout.headerFont;
    in.footerFont = layout.footerFont;
    in.bodyFont = settingOr(QStringLiteral("BON"), p + QStringLiteral("InhaltFont"), QStringLiteral("0"));
    in.headerPosition = layout.headerPosition;
    in.footerPosition = layout.footerPosition;
    in.width = layout.width;
    in.currency = settingOr(QStringLiteral("GLOBAL"), QStringLiteral("smCurrency"), QStringLiteral("CHF"));
    in.startBonNummer =
        settingOr(QStringLiteral("GLOBAL"), QStringLiteral("StartBonNummer"), QStringLiteral("00000"));
    // The time is taken once here, so the date and the time on the receipt belong to the same
    // moment.
    in.now = QDateTime::currentDateTime();
    in.titleText = getLangText(QStringLiteral("0347"));
    in.totalText = getLangText(QStringLiteral("0348"));
    in.vatHeading = getLangText(QStringLiteral("0349"));
    in.dateText = getLangText(QStringLiteral("0350"));
    in.operatorText = getLangText(QStringLiteral("0351"));
    return in;
}

QByteArray testReceiptBytes(const TestReceiptInput& in) {
    using namespace printseq;
    const bool hardware = in.variant == TestReceiptVariant::Hardware;
    const TestReceiptCommands& c = in.commands;
    RawDocument doc(in.lists);
    const QString lf = c.lineFeed;
    // An unreadable font number sends nothing, and the print mode in force stays.
    auto fontByte = [&doc](const QString& value) {
        if (const auto b = byteValue(value)) doc.bytes(printMode() + *b);
    };
    auto titleFont = [&] {
        if (hardware)
            doc.codes(printMode(), c.titleFont);
        else
            doc.bytes(printMode() + char(0x20));
    };
    // A width of zero or less gives empty rules.
    const QString dashes(in.width > 0 ? in.width : 0, QLatin1Char('-'));
    const QString equals(in.width > 0 ? in.width : 0, QLatin1Char('='));

    // The init codes go first, so whatever they reset cannot undo the fonts and alignment sent
    // later.
    doc.codes(c.init).bytes(selectPrinter());
    doc.logo(c.logoTop, c.logoTopMode);
    if (const auto a = alignmentValue(in.headerPosition)) doc.bytes(align(*a));
    fontByte(in.headerFont);
    doc.line(trimLeadingBlanks(in.header), lf);
    // Ends the header's font and alignment, which would otherwise carry over into the title line.
    doc.bytes(printModeNormal()).bytes(align(0));
    titleFont();
    doc.plainText(hardware ? QStringLiteral("Rechnung: ") + in.startBonNummer
                           : in.titleText + QLatin1Char(' ') + in.startBonNummer)
        .codes(lf);
    doc.bytes(printModeNormal()).plainText(dashes).codes(lf);
    doc.bytes(align(0));
    fontByte(in.bodyFont);
    // The hardware variant has no body, so its two dashed rules follow each other directly.
    if (!hardware) doc.plainText(in.bodyText).bytes(lineFeed());
    doc.bytes(printModeNormal()).plainText(dashes).codes(lf);
    titleFont();

    // The blank count comes from the stored currency and the label " Summe "
    // (or the language text), so a mapped currency does not shift the amount.
    const QString amount = formatAmount(11);
    const QString label =
        hardware ? QStringLiteral(" Gesamt ") + in.currency + QLatin1Char(':')
                 : QLatin1Char(' ') + in.totalText + QLatin1Char(' ') + in.currency + QLatin1Char(':');
    const int labelLength = hardware
                                ? int((QStringLiteral(" Summe ") + in.currency + QLatin1Char(':')).size())
                                : int(label.size());
    // With CHF the counted label " Summe CHF:" has 11 characters; an amount of five characters
    // leaves 11 - 5 - 2 = 4 blanks. The next line keeps the count from going below zero.
    const int gap = labelLength - int(amount.size()) - 2;
    doc.text(label).plainText(QString(gap > 0 ? gap : 0, QLatin1Char(' ')) + amount).codes(lf);

    doc.bytes(printModeNormal()).plainText(equals).bytes(lineFeed()).bytes(feedLine());
    doc.plainText(hardware ? QStringLiteral("MwSt.%     Brutto   Netto   Steuer") : in.vatHeading).codes(lf);
    // The 11 is gross with 19 % included: net is about 9.24, and the tax is the rest, about 1.76,
    // so both add up to the total.
    const double net = 11.0 / 1.19;
    doc.plainText(QStringLiteral("A=") + rightAlign(QStringLiteral("19"), hardware ? 4 : 2) +
                  QLatin1Char('%') + rightAlign(formatAmount(11), 8) + rightAlign(formatAmount(net), 8) +
                  rightAlign(formatAmount(11 - net), 8))
        .codes(lf)
        .bytes(feedLine());
    const QString stamp =
        systemShortDateText(in.now.date()) + QLatin1Char(' ') + systemTimeText(in.now.time());
    doc.plainText((hardware ? QStringLiteral("Datum: ") : in.dateText + QLatin1Char(' ')) + stamp).codes(lf);
    doc.plainText(hardware ? QStringLiteral("Bediener: 1") : in.operatorText).codes(lf).bytes(feedLine());
    if (const auto a = alignmentValue(in.footerPosition)) doc.bytes(align(*a));
    fontByte(in.footerFont);
    doc.line(trimTrailingBlanks(in.footer), lf).bytes(printModeNormal());
    if (hardware) doc.logo(c.logoBottom, c.logoBottomMode);
    // The paper is fed before the cutter codes so that the last printed line is clear of the
    // blade.
    doc.bytes(feedLine()).codes(c.cutter);
    return doc.data();
}

PrintResult printTestBon(TestReceiptVariant variant, int textKind, const QString& printerName,
                         const SpecialChars& lists, const QString& bodyText) {
    const bool hardware = variant == TestReceiptVariant::Hardware;
    // The name and the target are checked before any setting or file is read for the receipt.
    if (printerName.trimmed().isEmpty())
        return PrintResult::failed(hardware ? QStringLiteral("Wählen Sie einen Drucker aus der Liste aus!")
                                            : getLangText(QStringLiteral("0345")));
    const OutputTarget target = resolvePrinterTarget(printerName);
    if (target.kind == OutputTarget::Invalid)
        return PrintResult::failed(getLangText(hardware ? QStringLiteral("0209") : QStringLiteral("0346")));
    TestReceiptInput in = readTestReceiptInput(variant, textKind, lists);
    // readTestReceiptInput leaves the body text empty, so it must be filled in before the bytes
    // are built.
    in.bodyText = bodyText;
    const PrintResult r = sendRawPrintJob(printerName, testReceiptBytes(in));
    if (r.failed())
        return PrintResult::failed(getLangText(hardware ? QStringLiteral("0209") : QStringLiteral("0346")) +
                                   QStringLiteral("\r\n") + r.error);
    return r;
}
