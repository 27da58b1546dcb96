#pragma once

// Article exchange with other tills and programs: reading a semicolon file
// of articles and mapping its fields to the import list, the article CSV of
// the export, and the master-data SQL script that gives another till the
// same categories, articles, side dishes and ingredients.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

// A ";" file as read for the column mapping: F = the ";" count of the first
// line, L = the number of line breaks, one row per line holding a ";" (the
// text after its last ";" dropped).
struct CsvImportFile {
    int fieldCount = 0; // F
    int lineCount = 0;  // L
    QList<QStringList> rows;
    QList<int> lineNumbers; // the file line (from 1) of each row
};
// The bytes (UTF-8 when they are valid UTF-8, else Windows-1252), blanks
// around the whole text removed, CR LF lines.
CsvImportFile parseImportCsv(const QByteArray& bytes);
// The file at `path`; a missing file gives an empty result.
CsvImportFile loadCsvFile(const QString& path);
// Width of a field column: 1500 twips from nine fields on, else 11400 / (F + 1)
// rounded half to even.
int csvColumnWidthTwips(int fieldCount);

// One row of the import list.
struct ImportRow {
    QString plu, name, price, priceHH, tax;
};
// The chosen field number (1..F, 0 for " ---- ") of PLU, name, price,
// happy-hour price and VAT rate.
using CsvFieldChoice = std::array<int, 5>;
// The import list of the file's rows; without `firstRowToo` the first row
// (the header) is left out.  A row that lacks a chosen field is refused
// rather than stored at price 0 and VAT 0: it is not copied, and its line
// goes to `refusedLines`.  A row whose chosen price or happy-hour price
// importPrice refuses is not copied either; its line goes to `badPriceLines`.
// A row with a control character (a line break inside a field too) or a
// character outside Windows-1252 in a chosen field is not copied; its line
// and those characters go to `badTextLines` ("Zeile 3: Steuerzeichen (U+001B)").
// `afterRow` hears after each row how many rows are copied so far.
QList<ImportRow> mapCsvRows(const CsvImportFile& file, const CsvFieldChoice& fields, bool firstRowToo,
                            const std::function<void(int copied)>& afterRow = {},
                            QList<int>* refusedLines = nullptr, QList<int>* badPriceLines = nullptr,
                            QStringList* badTextLines = nullptr);
// The messages that name the refused lines ("" for none): missing fields,
// prices refused, characters refused.
QString refusedCsvLinesText(const QList<int>& lines);
QString refusedCsvPriceLinesText(const QList<int>& lines);
QString refusedCsvTextLinesText(const QStringList& lines);

// A price cell as typed in another program, by the rule of typed prices and
// of the record file: "2,50", "2.50" and "1.234,50" alike, at most two
// decimals, from 0 to 9.999.999,99; an empty cell is 0; nullopt for
// anything else (a negative price, "2,505", "99999999999", a text that is
// no number): the row is refused rather than stored.
std::optional<double> importPrice(const QString& text);

// How the VAT of imported rows is set: the file's rate ("MwSt. übernehmen"),
// a rate of the list (its text and tbl_Tax id), or none at all.
struct ImportTaxChoice {
    bool fromFile = true;
    QString rate; // the chosen rate's text; empty: no rate chosen
    qint64 rateId = 0;
};
enum class ImportWay { SaveButton, Drop };

struct ImportSaveOutcome {
    QList<int> saved;   // rows stored as new articles
    QList<int> removed; // rows to take off the list: the saved ones and checked rows without a name
    QList<int> refused; // checked rows whose price is no number or whose name or PLU has characters
                        // printers must not get (kept, marked; the latter also in `failed`)
    QStringList failed; // "name: error" of rows the database refused (kept)
};

// Stores the checked rows as new articles of `categoryId`: sort places after
// the category's articles, the key colour of the till, the VAT by `tax`,
// ProdTax2 only when saved by button with duplicates allowed, the stamp only
// without duplicates allowed, one audit line per article; then the public ids.
// `afterRow` hears after every list row how many rows are saved so far.
ImportSaveOutcome saveImportRows(const QList<ImportRow>& rows, const QList<bool>& checked, int categoryId,
                                 const ImportTaxChoice& tax, bool allowDuplicates, ImportWay way,
                                 const std::function<void(int saved)>& afterRow = {});

// The percent bar of the import and of the transfer into the import list: the
// step is the number of list rows / 100, rounded half to even; after each
// row, when the rows counted so far equal step x (k + 1), k goes up by one
// and the bar shows k percent (at most 100).  With fewer than 50 rows the
// step is 0: the bar then moves on each row passed while the count is 0.
class ListProgress {
public:
    explicit ListProgress(int rows);
    int step() const { return m_step; }
    // The new percent after a row, with `counted` rows counted so far;
    // nullopt when the bar stays.
    std::optional<int> afterRow(int counted);

private:
    int m_step = 0;
    int m_k = 0;
};

// The export CSV: the header of language texts 0172..0177, then the rows
// (PLU, name, price, happy-hour price, VAT, category as shown), every field
// followed by ";", CR LF lines and a final CR LF, Windows-1252.  A character
// the code page lacks becomes "?"; `changedLines` gets each line that held
// one (windows1252File).
QByteArray articleCsvBytes(const QList<QStringList>& rows, QStringList* changedLines = nullptr);
// Writes them to `path` (an earlier file there stays whole when that fails):
// nullopt when written, else the message that says it was not.
[[nodiscard]] std::optional<QString> writeArticleCsv(const QString& path, const QList<QStringList>& rows,
                                                     QStringList* changedLines = nullptr);

// The master-data script of the main database: categories renamed, then all
// articles, side dishes and ingredients replaced, one statement a line.
// nullopt with the message when a value the script needs as a number is Null.
std::optional<QString> masterDataScript(QString* error);
// Writes the script to `path` (one empty line at its end); the message when
// the script cannot be made or the file not written.
[[nodiscard]] std::optional<QString> writeMasterDataScript(const QString& path);
// Runs a script file in one transaction, only for staff with the settings
// right; the first failing statement undoes all and is named.
bool importMasterDataScript(const QString& path, QString* error);
