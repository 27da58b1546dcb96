#pragma once

// The tax-audit data export: the description file index.xml, the table
// files, the table list data/import_csv.ini and the export run that puts
// them into a folder of the data medium or into one zip archive.  The page
// of_frmGDPdU only collects the inputs and shows the progress.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Who hands the data over (from the FIRMA settings the page shows).
struct GdpduSupplier {
    QString name;     // company ", " owner, or the owner alone
    QString location; // postcode " " town
    QString comment;  // company ", " tax number, or the tax number alone
};

// The supplier of the typed fields; nullopt with the language code of the
// message (0185 no name, 0186 no location) in `refusal`.
std::optional<GdpduSupplier> gdpduSupplier(const QString& firma, const QString& inhaber, const QString& plz,
                                           const QString& ort, const QString& steuernr, QString* refusal);

// Where a text holds a character that XML 1.0 cannot hold (control
// characters other than tab, CR and LF, U+FFFE, U+FFFF, a lone surrogate):
// the position of the first, -1 when there is none.  index.xml could not be
// read by the auditors' tools with one, so such a character is refused
// where it is typed.
qsizetype xmlUnfitCharacterAt(const QString& text);
// The refusal for the field `label` holding such a character, naming the
// character and its position; "" when the text is fit.
QString xmlUnfitFieldText(const QString& label, const QString& text);

// "Ä" "Ü" "Ö" "ä" "ü" "ö" "ß" -> "Ae" "Ue" "Oe" "ae" "ue" "oe" "ss".
QString transliterateUmlauts(QString text);

// index.xml as UTF-8 bytes (the encoding its first line declares): the
// supplier and the medium, then the table descriptions of gdpdu/index.txt.
// "&", "<" and ">" in the names are escaped, so the file stays well-formed.
QByteArray gdpduIndexXml(const GdpduSupplier& supplier, const QString& mediumName, const QDate& today,
                         const QString& indexTxt);
// The table descriptions of index.txt without those whose <URL> is none of
// `files` (compared without regard to case); the text around them stays.
QString keepIndexTables(const QString& indexTxt, const QStringList& files);
// Writes gdpdu/index.xml below the program folder, describing only the
// tables of `tableFiles` when given; the message when it fails, also when
// a supplier field or the medium name holds a character XML cannot hold
// (stored before such characters were refused): no index.xml is written
// that the auditors' tools would refuse.
std::optional<QString> writeGdpduIndex(const GdpduSupplier& supplier, const QString& mediumName,
                                       const QStringList* tableFiles = nullptr);

// One line of data/import_csv.ini: table name |#| file name |#| column count.
struct GdpduListLine {
    QString table;
    QString file;
    int columns = 0;
};
// The lines of the table list (lines without a table name passed over);
// nullopt with the message when a line has fewer than three parts or a
// count that is not a whole number.
std::optional<QList<GdpduListLine>> parseGdpduTableList(const QString& text, QString* error);

// A table as read for its file: the column names, then one row per record.
struct GdpduTable {
    QStringList columns;
    QList<QStringList> rows;
};

// The known table names, exactly as the table list writes them.
QStringList gdpduTableNames();
// Reads the first `columns` columns of a table's export query.  The dated
// tables are limited to the whole days from..to ("dd.mm.yyyy"; an empty
// from-date reads every row).  Amounts are "#,##0.00;" and the dated columns
// "yyyyMMdd" as the auditors' tools expect; other numbers carry the decimal
// comma, and ";" or a line break in a value becomes "|" (a CR LF pair one).  nullopt with the message for an
// unknown table name, a count beyond the query's columns, or a query error.
std::optional<GdpduTable> loadGdpduTable(const QString& table, int columns, const QString& from,
                                         const QString& to, QString* error);
// The file bytes (Windows-1252): every field followed by ";", CR LF after
// every line; a table without any row gives one CR LF.  A character the
// code page lacks becomes "?"; `changedLines` gets each line that held one
// (windows1252File).
QByteArray gdpduCsvBytes(const GdpduTable& table, QStringList* changedLines = nullptr);
std::optional<QString> writeGdpduCsv(const QString& path, const GdpduTable& table,
                                     QStringList* changedLines = nullptr);

struct GdpduExportOptions {
    GdpduSupplier supplier;
    QString targetFolder;
    QString mediumName;
    bool zip = false;
    bool encrypt = false;
    QString password;
    QString from, to;              // "dd.mm.yyyy" or empty for every row
    bool replaceConfirmed = false; // the question about an earlier export was asked already
};

// Refuses what the export cannot do, with the message: no medium name, a
// medium name with a character XML cannot hold, an encrypted archive whose
// passwords differ (language text 0187), are empty or hold what
// zipPasswordRefusal names (the password is used as typed).
std::optional<QString> checkGdpduOptions(const GdpduExportOptions& options, const QString& repeatedPassword);

struct GdpduExportResult {
    QStringList files;      // the names placed on the medium, in order
    QString error;          // "" when everything was placed
    // What the export had to change: per table file with characters outside
    // Windows-1252 in stored data, the note naming its lines (changedLinesNote).
    QStringList changedNotes;
    bool cancelled = false; // an earlier export of the name was kept: nothing written
    bool busy = false;      // another export of the name (or through this program folder) was
                            // running: nothing written, `error` says so
    bool ok() const { return error.isEmpty() && !cancelled; }
};
// Whether <target>/<medium>.zip, or a <target>/<medium>/ folder that holds
// anything, is there already.
bool gdpduExportExists(const GdpduExportOptions& options);
// When one is there, asks whether the new export shall replace it (the
// program's message box, "ja"/"nein"); true when nothing is there or "ja".
bool confirmGdpduReplace(const GdpduExportOptions& options);
// The export: the DTD and index.xml, then one table file per line of
// data/import_csv.ini, into <target>/<medium>/ or <target>/<medium>.zip.
// An earlier export of that name is replaced whole, after the question of
// confirmGdpduReplace unless `replaceConfirmed` ("nein" cancels and changes
// nothing).  The new
// export is built beside the old one and takes its place only when complete,
// so a failure leaves the old one as it was.  Every file and folder it makes
// is its owner's alone (0600, 0700).
// `progress` is told of every file placed (running number from 1, name).
// Any file that cannot be written, copied or archived, or a table that
// cannot be read, ends the export with its message.  An export holds a lock
// in the target folder (".<name>.lock") for its whole run: a second export
// of the name, from this till or another, is refused at once (`busy`) and
// never touches the first one's unfinished build.
GdpduExportResult runGdpduExport(const GdpduExportOptions& options,
                                 const std::function<void(int, const QString&)>& progress = {});

// The database copy db_gdpdu.mdb in `folder`: a consistent, compacted copy of
// the embedded file.  The main connection is opened again afterwards.  The
// message when it fails ("" on success).
QString exportGdpduDatabaseCopy(const QString& folder);
