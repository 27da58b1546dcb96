#pragma once

// The rules of the receipt set-up pages: the header and footer texts of the
// receipt and the hospitality receipt, the company data that becomes the
// receipt header, the special-character pairs with the printer's code table,
// and the named article-line layouts of data/bonsettings.ini.  The pages
// (of_frmSettBon, of_frmSettFirmendaten, of_frmSettSondernzeichen,
// of_frmBonSettings) only wire widgets to these.

#include "printing/rawprint.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// --- Receipt texts --------------------------------------------------------------

// Alignment of a header or footer text as stored: 0 left, 1 right, 2 centred.
struct BonTextBlock {
    QString text;
    int alignment = 2;
    QString printMode; // the ESC "!" byte as typed
};

// One document's texts: document 1 the receipt (keys "Bon..."), 2 the
// hospitality receipt (keys "BBeleg...").
struct BonTexts {
    BonTextBlock header;
    BonTextBlock footer;
};

// The key prefix of a document: "Bon" or "BBeleg".
QString bonTextPrefix(int document);
// A stored alignment as the page shows it; anything but 0, 1 or 2 shows centred.
int bonAlignmentFromSetting(const QString& value);
// The texts of a document from its files and keys.  A missing file shows as an
// empty text.
BonTexts loadBonTexts(int document);
// Writes the header file and its two keys, then the footer file and its keys
// (each file: the text without outer blanks and one CR LF, the whole file
// replaced).  A text with characters the receipt printer cannot print
// (outside Windows-1252) is refused with the message naming them, before
// anything is written.  A text that ends with a line end already gets no second one:
// a file the page wrote, loaded and saved unchanged, stays byte for byte as
// it was, and the printed receipt too.  On a file that cannot be written it
// stops and gives the message that names it; nothing after that is written.
[[nodiscard]] std::optional<QString> saveBonTexts(int document, const BonTexts& texts);
// The article preview of a document from its column formulas.
QString bonTextsPreview(int document);

// --- Company data ---------------------------------------------------------------

inline constexpr int kCompanyLines = 10;

struct CompanyData {
    QString firma, inhaber, strasse, plz, ort, telefon, fax, email, ustId, steuernr, sonstig;
    std::array<bool, kCompanyLines> marks{}; // Check1 .. Check10
};

// The eleven FIRMA keys and the marks of FIRMA/CheckData (missing marks are
// unmarked).
CompanyData loadCompanyData();
// The header text of the marked lines: the company name first, every other
// marked line after a CR LF (postcode, blank, town on one line); untrimmed.
QString companyHeaderText(const CompanyData& data);
// Refuses a company field holding a character XML cannot hold (the fields
// are the supplier of the tax-audit export's index.xml), naming the field.
std::optional<QString> refuseXmlUnfitCompanyData(CompanyData data);
// Writes the keys and the marks (after the refusal above); with `writeHeaders` also the header text to
// the receipt header, the hospitality-receipt header and
// data/allbeleg_header.ini.  The message naming a key or a file that cannot
// be written, or a field with characters outside Windows-1252 (refused
// before anything is written: each may become a line of the receipt header).
std::optional<QString> saveCompanyData(const CompanyData& data, bool writeHeaders);

// --- Special characters -----------------------------------------------------------

struct SpecialCharPairs {
    QStringList characters; // BON/Sondernzeichen
    QStringList codes;      // BON/SZCharcode, same positions
    int size() const { return int(characters.size()); }
};

// Both lists as stored; an empty setting is an empty list.
SpecialCharPairs readSpecialCharPairs();

// Why a pair is refused (nothing is stored then).
// NotSaved: the settings file could not be written (`error` of the save says why).
enum class [[nodiscard]] SpecialCharRefusal{None, EmptyText, TextWithSeparator, BadCode, NotSaved};
SpecialCharRefusal checkSpecialCharPair(const QString& text, const QString& code);

// Puts a pair at `position` (0-based) or, with -1 or a position past the end,
// adds it as the last one; rereads the lists first and writes both keys.
SpecialCharRefusal saveSpecialCharPair(int position, const QString& text, const QString& code,
                                       QString* error = nullptr);
// Removes the pair at `position` and writes both keys: nullopt when stored,
// else the message that says they were not saved.
[[nodiscard]] std::optional<QString> deleteSpecialCharPair(int position);

// The printer's code table from `start` to `end` (each clamped to 0..255):
// heading, "|", the byte, "-", the number in three places, seven entries a
// line, then feed and cut.  No character is mapped.
QByteArray codeTableBytes(int start, int end);
// BON/ZCodestart and BON/ZCodeend (32 and 250 when not whole numbers) on
// DRUCKER/BonPrinter as one raw job; the failure carries language text 0381.
PrintResult printCodeTable();

// --- Receipt line layouts -----------------------------------------------------------

inline constexpr int kLayoutGroups = 15; // 1..5 one-line, 6..15 two-line

struct LayoutGroup {
    QString field, width, suffix;
};
using LayoutGroups = std::array<LayoutGroup, kLayoutGroups>;

// The field words of the field lists, the blank first.
QStringList layoutFieldWords();
QStringList layoutSuffixes();

// "(field)(width)(suffix)", each part trimmed; nullopt when a field is chosen
// and the width is blank or not a number.
std::optional<QString> buildLayoutGroup(const LayoutGroup& group);

struct LayoutFormulas {
    QString one;       // groups 1..5
    QString many;      // groups 6..15
    QList<int> failed; // 0-based groups left out for their width
};
LayoutFormulas layoutFormulas(const LayoutGroups& groups);

// Loads a formula into groups [first, first + count) as the editor does: a
// field or suffix part that is empty (or a field word the list lacks) keeps
// what the control held; the width takes the part as it stands (only "("
// removed).  An empty formula changes nothing.
void loadLayoutFormula(const QString& formula, LayoutGroups& groups, int first, int count);

// The editor's preview: one-line sample, CR LF, 39 "-", CR LF, two-line sample.
QString layoutPreviewText(const QString& formulaOne, const QString& formulaMany);

// The layout names of data/bonsettings.ini in file order.
QStringList bonLayoutNames();

enum class [[nodiscard]] LayoutSave{Changed, Created, NameExists, NoName, Failed};
// Saves the layout (a blank name saves nothing): `created` a new layout under `name` (refused with
// NameExists, nothing written, when a layout of that name exists in any
// case), else into the layout `name` (made when missing).  Then the active
// layout keys BON/Settingsname, BonFormulaOne, BonFormulaMany and
// BonInhaltFont.  Failed: a file could not be written (`error` says which
// and why).
LayoutSave saveBonLayout(const QString& name, bool created, const LayoutFormulas& formulas,
                         const QString& bodyPrintMode, QString* error = nullptr);

// The test print of the layout editor: initialise, feed, ESC "!" body print
// mode (left out when it is not a byte), the preview, LF, normal mode, feed
// two lines, cut.
QByteArray layoutTestBytes(const QString& preview, const QString& bodyPrintMode);
// Straight to the serial port (the receipt printer on COM1 unless another
// port is named).
PrintResult printLayoutTest(const QString& preview, const QString& bodyPrintMode,
                            const QString& portName = QStringLiteral("COM1:"));
