/*
 * Loads, checks, stores and prints what the receipt set-up pages edit. Load functions fill plain
 * structs from settings and text files; save functions test the input before the first write and
 * return at the first failure, leaving earlier writes in place. The parts meet in the stored data:
 * saving the company data can overwrite the header files that the receipt texts use, and saving a
 * layout sets the formula keys that the receipt preview reads. Print functions build the raw
 * printer bytes in a separate function and then send them to a printer or a port.
 */
#include "settings/receiptsetup.h"

#include "core/convert.h"
#include "core/filehelpers.h"
#include "core/language.h"
#include "core/settings.h"
#include "printing/bonformula.h"
#include "printing/printercodes.h"
#include "settings/gdpdu.h"
#include "settings/testreceipt.h"

#include <QRegularExpression>

namespace {

const QString kBon = QStringLiteral("BON");

// An empty stored value counts as not set, so clearing a key brings the fallback back.
QString settingOr(const QString& section, const QString& key, const QString& fallback) {
    const QString v = readSetting(section, key);
    return v.isEmpty() ? fallback : v;
}

// A list setting split at "|"; an empty setting is no item at all.
QStringList splitList(const QString& value) {
    // Splitting an empty string would give a list with one empty item, which would show up as a
    // pair that nobody entered.
    return value.isEmpty() ? QStringList() : value.split(QLatin1Char('|'));
}

// Line ends of a text box become the CR LF of the receipt files.
QString withCrLf(QString text) {
    // The order matters: CR LF pairs shrink to LF first, so that the lone-CR step cannot turn one
    // line end into two. "a\r\nb\rc" becomes "a\nb\nc", then each LF grows to CR LF.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

// For document 1 and "Header" the key is BonHeaderFile with the default data\bon_header.ini; for
// document 2 it is BBelegHeaderFile with data\bbeleg_header.ini. Loading and saving both come
// through here and so agree on the file.
QString fileOf(int document, const char* which) {
    const QString prefix = bonTextPrefix(document);
    const QString key = prefix + QLatin1String(which) + QStringLiteral("File");
    const QString fallback = QStringLiteral("data\\") +
                             (document == 2 ? QStringLiteral("bbeleg_") : QStringLiteral("bon_")) +
                             QString::fromLatin1(which).toLower() + QStringLiteral(".ini");
    return settingOr(kBon, key, fallback);
}

// nullopt means written; a string is the message for the user. The other writers here follow the
// same convention, so `if (auto error = ...)` reads as "if it failed".
std::optional<QString> writeFileOrSay(const QString& relativePath, const QString& text) {
    const FileWriteResult written = writeAppFile(relativePath, text);
    if (written) return std::nullopt;
    return QStringLiteral("Die Datei %1 konnte nicht geschrieben werden.\r\n%2")
        .arg(relativePath, written.error());
}

bool endsWithLineEnd(const QString& text) {
    return text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r'));
}

// The text a save writes: the box's text without outer blanks, with CR LF
// line ends, ending in one line end unless it ends with one already.
std::optional<QString> writeBonTextFile(const QString& relativePath, const BonTextBlock& block) {
    QString text = withCrLf(block.text);
    // Strips blanks and tabs, not line ends, so empty lines at the top or bottom survive. "  Danke
    // \r\n" becomes "Danke \r\n": the blank before the line end stays, because the scan from the
    // right stops at the LF.
    int b = 0, e = int(text.size());
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (b < e && blank(text.at(b)))
        ++b;
    while (e > b && blank(text.at(e - 1)))
        --e;
    text = text.mid(b, e - b);
    // An empty text also passes here and gives a file holding a single CR LF.
    if (!endsWithLineEnd(text)) text += QStringLiteral("\r\n");
    const FileWriteResult written = writeAppFileAsIs(relativePath, text);
    if (written) return std::nullopt;
    return QStringLiteral("Die Datei %1 konnte nicht geschrieben werden.\r\n%2")
        .arg(relativePath, written.error());
}

// The leading blank pads two-digit numbers: 65 gives " 65", while 250 becomes " 250" and loses the
// blank again.
QString lastThreeOfNumber(int n) {
    return (QLatin1Char(' ') + QString::number(n)).right(3);
}

} // namespace

// --- Receipt texts --------------------------------------------------------------

QString bonTextPrefix(int document) {
    return document == 2 ? QStringLiteral("BBeleg") : QStringLiteral("Bon");
}

// Blanks around the digit are ignored; an empty or unknown value gives 2, the same as the default
// used by loadBonTexts.
int bonAlignmentFromSetting(const QString& value) {
    const QString v = value.trimmed();
    if (v == QLatin1String("0")) return 0;
    if (v == QLatin1String("1")) return 1;
    return 2;
}

BonTexts loadBonTexts(int document) {
    const QString p = bonTextPrefix(document);
    BonTexts t;
    t.header.text = readTextFile(fileOf(document, "Header")).value_or(QString());
    t.footer.text = readTextFile(fileOf(document, "Footer")).value_or(QString());
    t.header.alignment = bonAlignmentFromSetting(settingOr(kBon, p + QStringLiteral("HeaderPosition"), "2"));
    t.footer.alignment = bonAlignmentFromSetting(settingOr(kBon, p + QStringLiteral("FooterPosition"), "2"));
    t.header.printMode = settingOr(kBon, p + QStringLiteral("HeaderFont"), QStringLiteral("33"));
    t.footer.printMode = settingOr(kBon, p + QStringLiteral("FooterFont"), QStringLiteral("8"));
    return t;
}

std::optional<QString> saveBonTexts(int document, const BonTexts& texts) {
    // The receipt printer prints Windows-1252 only: what it cannot print is
    // refused before anything is written.
    if (auto refusal =
            windows1252Refusal({{QStringLiteral("Kopfzeile"), texts.header.text, LineBreaks::Allowed},
                                {QStringLiteral("Fußzeile"), texts.footer.text, LineBreaks::Allowed}}))
        return refusal;
    const QString p = bonTextPrefix(document);
    const std::pair<const char*, const BonTextBlock*> blocks[] = {{"Header", &texts.header},
                                                                  {"Footer", &texts.footer}};
    // Each block writes its file, then its position, then its font. A failure at the footer
    // therefore leaves the header already stored.
    for (const auto& [which, block] : blocks) {
        if (auto error = writeBonTextFile(fileOf(document, which), *block)) return error;
        if (auto error = writeSettingOrSay(kBon, p + QLatin1String(which) + QStringLiteral("Position"),
                                           QString::number(block->alignment)))
            return error;
        if (auto error =
                writeSettingOrSay(kBon, p + QLatin1String(which) + QStringLiteral("Font"), block->printMode))
            return error;
    }
    return std::nullopt;
}

QString bonTextsPreview(int document) {
    const QString p = bonTextPrefix(document);
    // For document 1 these are BonFormulaOne and BonFormulaMany, the keys saveBonLayout sets, so
    // the preview follows the layout saved last.
    const BonFormulas f =
        BonFormulas::fromSettings(p + QStringLiteral("FormulaOne"), p + QStringLiteral("FormulaMany"));
    return bonPreviewText(f.one, f.many);
}

// --- Company data ---------------------------------------------------------------

namespace {
// This list, kFirmaLabels and companyFields are matched by index alone. A new field has to go into
// the same place in all three, and the array size and the loops up to 11 have to grow with it.
// Index 10 is the free text, which saveCompanyData treats specially.
const char* const kFirmaKeys[] = {"Firma", "Inhaber", "Strasse", "PLZ",      "Ort",    "Telefon",
                                  "Fax",   "Email",   "UstId",   "Steuernr", "Sonstig"};
// The fields as the company page names them.
const char* const kFirmaLabels[] = {"Firma", "Inhaber", "Strasse",    "PLZ",       "Ort",      "Telefon",
                                    "Fax",   "E-Mail",  "USt.-IdNr.", "Steuernr.", "Sonstiges"};

// A line break written raw into the settings file would start a new line
// there, which the next read takes as a broken line or even as another key:
// the free text keeps its line breaks as "\n" (and a backslash as "\\").
QString escapeLineBreaks(const QString& text) {
    // A CR directly before an LF is dropped and the LF writes the "\n", so a CR LF pair yields one
    // mark; a lone CR or LF yields one too. Doubling the backslash keeps a typed backslash
    // followed by "n" from coming back as a line break.
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            continue;
        else if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            out += QStringLiteral("\\n");
        else
            out += c;
    }
    return out;
}

// Reverses escapeLineBreaks, but a break comes back as CR LF whatever it was before. A backslash
// before any other character is dropped and the character kept; one at the very end of the text
// stays.
QString unescapeLineBreaks(const QString& text) {
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\') && i + 1 < text.size()) {
            const QChar next = text.at(++i);
            out += next == QLatin1Char('n') ? QStringLiteral("\r\n") : QString(next);
        } else {
            out += c;
        }
    }
    return out;
}

// The pointers lead into the caller's object: writing through them changes `d`, and they must not
// outlive it.
std::array<QString*, 11> companyFields(CompanyData& d) {
    return {&d.firma, &d.inhaber, &d.strasse, &d.plz,      &d.ort,    &d.telefon,
            &d.fax,   &d.email,   &d.ustId,   &d.steuernr, &d.sonstig};
}
} // namespace

// Takes a copy because companyFields needs an object it may hand out writable pointers to. The
// first unfit field ends the search.
std::optional<QString> refuseXmlUnfitCompanyData(CompanyData data) {
    // The company fields become the supplier of the tax-audit export.
    const auto fields = companyFields(data);
    for (int i = 0; i < 11; ++i)
        if (const QString unfit = xmlUnfitFieldText(QString::fromLatin1(kFirmaKeys[i]), *fields[i]);
            !unfit.isEmpty())
            return unfit;
    return std::nullopt;
}

CompanyData loadCompanyData() {
    CompanyData d;
    const auto fields = companyFields(d);
    for (int i = 0; i < 11; ++i)
        *fields[i] = readSetting(QStringLiteral("FIRMA"), QString::fromLatin1(kFirmaKeys[i]));
    // The counterpart of the escaping in saveCompanyData; callers see real line breaks, never the
    // stored form.
    d.sonstig = unescapeLineBreaks(d.sonstig);
    // The stored form is "1|0|1|...". value(i) gives an empty string past the end, so a short or
    // empty list leaves the remaining marks off.
    const QStringList marks = readSetting(QStringLiteral("FIRMA"), QStringLiteral("CheckData")).split('|');
    for (int i = 0; i < kCompanyLines; ++i)
        d.marks[i] = marks.value(i).trimmed() == QLatin1String("1");
    return d;
}

QString companyHeaderText(const CompanyData& d) {
    const QString crlf = QStringLiteral("\r\n");
    QString text;
    if (d.marks[0]) text = d.firma;
    // The nullptr stands for the one line put together from two fields, postcode and town.
    const QString* lines[] = {&d.inhaber, &d.strasse, nullptr,     &d.telefon, &d.fax,
                              &d.email,   &d.ustId,   &d.steuernr, &d.sonstig};
    for (int i = 1; i < kCompanyLines; ++i) {
        if (!d.marks[i]) continue;
        const QString* value = lines[i - 1];
        text += crlf + (value ? *value : d.plz + QLatin1Char(' ') + d.ort);
    }
    return text;
}

std::optional<QString> saveCompanyData(const CompanyData& data, bool writeHeaders) {
    if (auto refusal = refuseXmlUnfitCompanyData(data)) return refusal;
    // Every field may become a line of the receipt header, which the
    // receipt printer prints in Windows-1252 only: refused before anything
    // is written.
    {
        // Checks the text as typed, before the escaping below, because the header is printed from
        // that form.
        CompanyData typed = data;
        const auto fields = companyFields(typed);
        for (int i = 0; i < 11; ++i)
            // The free text ("Sonstiges") is the one field of several lines.
            if (auto refusal = windows1252Refusal(QString::fromLatin1(kFirmaLabels[i]), *fields[i],
                                                  i == 10 ? LineBreaks::Allowed : LineBreaks::Refused))
                return refusal;
    }
    // Two forms are in play from here on: `d` with the escaped free text goes into the settings
    // file, `data` stays as typed.
    CompanyData d = data;
    d.sonstig = escapeLineBreaks(d.sonstig);
    const auto fields = companyFields(d);
    for (int i = 0; i < 11; ++i)
        if (auto error =
                writeSettingOrSay(QStringLiteral("FIRMA"), QString::fromLatin1(kFirmaKeys[i]), *fields[i]))
            return error;
    QStringList marks;
    for (bool m : d.marks)
        marks << (m ? QStringLiteral("1") : QStringLiteral("0"));
    if (auto error = writeSettingOrSay(QStringLiteral("FIRMA"), QStringLiteral("CheckData"),
                                       marks.join(QLatin1Char('|'))))
        return error;
    if (!writeHeaders) return std::nullopt;
    // Built from `data`, not `d`; otherwise a line break in the free text would reach the receipt
    // as a visible "\n".
    const QString header = companyHeaderText(data);
    // The keys are already stored at this point, so a failure here returns a message although the
    // company data itself was saved.
    for (const QString& file :
         {fileOf(1, "Header"), fileOf(2, "Header"), QStringLiteral("data\\allbeleg_header.ini")})
        if (auto error = writeFileOrSay(file, header)) return error;
    return std::nullopt;
}

// --- Special characters -----------------------------------------------------------

SpecialCharPairs readSpecialCharPairs() {
    // Items belong together by position alone. The two lists can differ in length, which is why
    // the functions below test the code list separately.
    return {splitList(readSetting(kBon, QStringLiteral("Sondernzeichen"))),
            splitList(readSetting(kBon, QStringLiteral("SZCharcode")))};
}

SpecialCharRefusal checkSpecialCharPair(const QString& text, const QString& code) {
    if (text.isEmpty()) return SpecialCharRefusal::EmptyText;
    // "|" separates the items in the stored list, so a text containing it would be read back as
    // two entries and shift the pairs after it.
    if (text.contains(QLatin1Char('|'))) return SpecialCharRefusal::TextWithSeparator;
    // Three digits at most keep toInt from overflowing; the comparison then refuses 256 to 999.
    // Leading zeros pass, so "007" is accepted and stored with them.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,3}$"));
    if (!digits.match(code.trimmed()).hasMatch() || code.trimmed().toInt() > 255)
        return SpecialCharRefusal::BadCode;
    return SpecialCharRefusal::None;
}

namespace {
std::optional<QString> writeSpecialCharPairs(const SpecialCharPairs& pairs) {
    return writeSettingsOrSay(
        {{kBon, QStringLiteral("Sondernzeichen"), pairs.characters.join(QLatin1Char('|'))},
         {kBon, QStringLiteral("SZCharcode"), pairs.codes.join(QLatin1Char('|'))}});
}
} // namespace

SpecialCharRefusal saveSpecialCharPair(int position, const QString& text, const QString& code,
                                       QString* error) {
    const SpecialCharRefusal refusal = checkSpecialCharPair(text, code);
    if (refusal != SpecialCharRefusal::None) return refusal;
    // Rereads the stored lists, so `position` is applied to what the file holds now and not to a
    // copy the page may still show.
    SpecialCharPairs pairs = readSpecialCharPairs();
    // A code list shorter than the characters (edited by hand) is filled up so
    // that the pairs keep their positions.
    while (pairs.codes.size() < pairs.characters.size())
        pairs.codes << QString();
    const QString c = code.trimmed();
    if (position >= 0 && position < pairs.size()) {
        pairs.characters[position] = text;
        pairs.codes[position] = c;
    } else {
        pairs.characters << text;
        pairs.codes << c;
    }
    pairs.codes = pairs.codes.mid(0, pairs.characters.size());
    if (const auto failed = writeSpecialCharPairs(pairs)) {
        if (error) *error = *failed;
        return SpecialCharRefusal::NotSaved;
    }
    return SpecialCharRefusal::None;
}

std::optional<QString> deleteSpecialCharPair(int position) {
    SpecialCharPairs pairs = readSpecialCharPairs();
    // A position outside the list writes nothing and returns nullopt, the same answer as a
    // successful delete.
    if (position < 0 || position >= pairs.size()) return std::nullopt;
    pairs.characters.removeAt(position);
    if (position < pairs.codes.size()) pairs.codes.removeAt(position);
    return writeSpecialCharPairs(pairs);
}

QByteArray codeTableBytes(int start, int end) {
    // When `start` is above `end` after clamping, the loop adds no entry, but heading, feed and
    // cut are still sent.
    start = qBound(0, start, 255);
    end = qBound(0, end, 255);
    QByteArray b;
    // The explicit length is needed because the data contains a zero byte, where a plain C string
    // would end: four commands of three bytes make 12. The literal is broken after \x1b because
    // "a" is a hex digit and would be taken into the escape. The same holds for the "d" in the
    // sequences below.
    b += QByteArray("\x1b"
                    "a\x01"
                    "\x1b!\x00"
                    "\x1b!\x10"
                    "\x1bt\x02",
                    12);
    b += "* ASCII - Code *";
    b += QByteArray("\x0a"
                    "\x1b"
                    "d\x01"
                    "\x1b@"
                    "\x1b"
                    "a\x00"
                    "\x1b!\x00",
                    12);
    int entry = 0;
    for (int n = start; n <= end; ++n) {
        b += '|';
        // Appends the bare byte, so the printer shows whatever its own character table has there;
        // codes below 32 reach it as control characters.
        b += char(n);
        b += '-';
        b += lastThreeOfNumber(n).toLatin1();
        // The default range 32 to 250 has 219 entries: 31 full lines of seven and a last line of
        // two, which is ended by the feed command after the loop.
        if (++entry % 7 == 0) b += '\x0a';
    }
    b += QByteArray("\x1b"
                    "d\x02"
                    "\x1dV\x42\x00",
                    7);
    return b;
}

PrintResult printCodeTable() {
    const int start = vbCInt(readSetting(kBon, QStringLiteral("ZCodestart"))).value_or(32);
    const int end = vbCInt(readSetting(kBon, QStringLiteral("ZCodeend"))).value_or(250);
    const QString printer = readSetting(QStringLiteral("DRUCKER"), QStringLiteral("BonPrinter"));
    const QString cannotOpen = getLangText(QStringLiteral("0381"));
    // A blank or unusable printer name is caught before any bytes are built. That case returns the
    // language text alone, while a failed job adds its own reason on a second line.
    if (printer.trimmed().isEmpty() || resolvePrinterTarget(printer).kind == OutputTarget::Invalid)
        return PrintResult::failed(cannotOpen);
    const PrintResult r = sendRawPrintJob(printer, codeTableBytes(start, end));
    if (r.failed()) return PrintResult::failed(cannotOpen + QStringLiteral("\r\n") + r.error);
    return r;
}

// --- Receipt line layouts -----------------------------------------------------------

QStringList layoutFieldWords() {
    return {QStringLiteral(" "),     QStringLiteral("PLU"),   QStringLiteral("Artikel"),
            QStringLiteral("Preis"), QStringLiteral("MwSt."), QStringLiteral("Menge"),
            QStringLiteral("Summe")};
}

QStringList layoutSuffixes() {
    return {QStringLiteral("x"), QStringLiteral("+"), QStringLiteral("-"), QStringLiteral("|"),
            QStringLiteral("="), QStringLiteral("%"), QStringLiteral(":")};
}

// "Menge", "5" and "x" give "(Menge)(5)(x)". An empty field skips the width check but still writes
// its three brackets, because loadLayoutFormula finds a group by counting parts.
std::optional<QString> buildLayoutGroup(const LayoutGroup& g) {
    const QString field = g.field.trimmed();
    // The width is read later as the whole number it shows ("1.000" would
    // be read as 1): the rule of every typed number.
    if (!field.isEmpty() && !parseTypedWholeNumber(g.width, -32768, 32767)) return std::nullopt;
    return QLatin1Char('(') + field + QStringLiteral(")(") + g.width.trimmed() + QStringLiteral(")(") +
           g.suffix.trimmed() + QLatin1Char(')');
}

LayoutFormulas layoutFormulas(const LayoutGroups& groups) {
    LayoutFormulas f;
    // A refused group adds nothing to the formula, so the groups after it would move up one place
    // when loaded again. saveBonLayout does not see `failed`; the caller has to look at it before
    // saving.
    for (int g = 0; g < kLayoutGroups; ++g) {
        const auto text = buildLayoutGroup(groups[g]);
        if (!text) {
            f.failed << g;
            continue;
        }
        (g < 5 ? f.one : f.many) += *text;
    }
    return f;
}

void loadLayoutFormula(const QString& formula, LayoutGroups& groups, int first, int count) {
    if (formula.isEmpty()) return;
    // Cutting at ")" leaves "(Menge", "(5", "(x" and so on; `part` removes the bracket. Group i
    // owns the parts 3i to 3i + 2, so the second group starts at part 3. Parts past the end read
    // as empty.
    const QStringList parts = formula.split(QLatin1Char(')'));
    const QStringList words = layoutFieldWords();
    auto part = [](const QString& p) { return QString(p).remove(QLatin1Char('(')); };
    for (int i = 0; i < count && first + i < kLayoutGroups; ++i) {
        LayoutGroup& g = groups[first + i];
        const QString field = part(parts.value(3 * i)).trimmed();
        if (!field.isEmpty() && words.contains(field)) g.field = field;
        g.width = part(parts.value(3 * i + 1));
        const QString suffix = part(parts.value(3 * i + 2)).trimmed();
        if (!suffix.isEmpty()) g.suffix = suffix;
    }
}

QString layoutPreviewText(const QString& formulaOne, const QString& formulaMany) {
    return previewLineOne(formulaOne) + QStringLiteral("\r\n") + QString(39, QLatin1Char('-')) +
           QStringLiteral("\r\n") + previewLinesMany(formulaMany);
}

// Loads the file anew on each call, so names saved meanwhile are included. The sections are
// counted from 1.
QStringList bonLayoutNames() {
    IniFileModule& file = bonSettingsIni();
    file.load();
    QStringList names;
    for (int i = 1; i <= file.ini().SectionsCount(); ++i)
        names << file.ini().SectionName(i);
    return names;
}

LayoutSave saveBonLayout(const QString& name, bool created, const LayoutFormulas& formulas,
                         const QString& bodyPrintMode, QString* error) {
    if (name.trimmed().isEmpty()) return LayoutSave::NoName;
    // The name is compared untrimmed and without regard to case. With `created` false the check is
    // skipped, since overwriting the layout is then intended.
    if (created)
        for (const QString& existing : bonLayoutNames())
            if (existing.compare(name, Qt::CaseInsensitive) == 0) return LayoutSave::NameExists;
    // The layout itself is stored before it becomes the active one. If the first field fails, ||
    // keeps the second from being tried and the active keys stay untouched.
    if (!writeBonSetting(name, QStringLiteral("Onefield"), formulas.one) ||
        !writeBonSetting(name, QStringLiteral("Manyfield"), formulas.many)) {
        if (error)
            *error = QStringLiteral("Die Datei %1 konnte nicht geschrieben werden.\r\n%2")
                         .arg(bonSettingsIni().path(), bonSettingsIni().errorString());
        return LayoutSave::Failed;
    }
    if (const auto failed = writeSettingsOrSay({{kBon, QStringLiteral("Settingsname"), name},
                                                {kBon, QStringLiteral("BonFormulaOne"), formulas.one},
                                                {kBon, QStringLiteral("BonFormulaMany"), formulas.many},
                                                {kBon, QStringLiteral("BonInhaltFont"), bodyPrintMode}})) {
        // The layout is already in its own file here, so the message tells the user that just the
        // activation failed.
        if (error)
            *error = QStringLiteral("Die Boneinstellungen „%1“ wurden gespeichert, aber nicht als aktive "
                                    "Einstellungen.\r\n")
                         .arg(name) +
                     *failed;
        return LayoutSave::Failed;
    }
    return created ? LayoutSave::Created : LayoutSave::Changed;
}

QByteArray layoutTestBytes(const QString& preview, const QString& bodyPrintMode) {
    // Five bytes: ESC @ and ESC d 1. The length is given explicitly, as in codeTableBytes.
    QByteArray b("\x1b@\x1b"
                 "d\x01",
                 5);
    const auto mode = vbCInt(bodyPrintMode);
    // "8" adds ESC, "!" and the byte 8. Text that is no number, or 256, leaves the command out,
    // and the preview prints in the mode the reset above has set.
    if (mode && *mode >= 0 && *mode <= 255) b += QByteArray("\x1b!", 2) + char(*mode);
    b += toPrinterBytes(preview);
    // Sets the print mode back to 0 after the preview, so that the tested mode does not carry over
    // into the next print.
    b += QByteArray("\x0a\x1b!\x00\x1b"
                    "d\x02\x1dV\x42\x00",
                    11);
    return b;
}

// Writes to the port directly, whereas printCodeTable sends a raw job to the configured printer;
// the BonPrinter setting has no influence here.
PrintResult printLayoutTest(const QString& preview, const QString& bodyPrintMode, const QString& portName) {
    return writeToPort(portName, layoutTestBytes(preview, bodyPrintMode));
}
