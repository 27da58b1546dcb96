/*
 * Moves article data into and out of the database, as CSV or as an SQL script. CSV bytes are split
 * by parseImportCsv, mapped to the chosen fields by mapCsvRows and inserted by saveImportRows;
 * articleCsvBytes writes the same form, each field closed by ";". masterDataScript turns the
 * stored categories, articles, Beilage and Zutaten into statements, and importMasterDataScript
 * runs such a file. Prices are checked both on mapping and on saving, because the list can be
 * edited in between.
 */
#include "settings/articleexchange.h"

#include "core/convert.h"
#include "core/database.h"
#include "core/filehelpers.h"
#include "core/ini.h"
#include "core/journal.h"
#include "core/language.h"
#include "core/lookups_master.h"
#include "core/lookups_staff.h"
#include "core/programfolder.h"
#include "core/programstate.h"
#include "core/scrambler.h"
#include "core/sqldialect.h"

#include <QFile>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Blanks and line ends around the whole file go; those inside stay.
QString trimAround(const QString& s) {
    // The second loop stops at the first one's position, so a text of nothing but blanks gives an
    // empty text.
    auto blank = [](QChar c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    int b = 0, e = int(s.size());
    while (b < e && blank(s.at(b)))
        ++b;
    while (e > b && blank(s.at(e - 1)))
        --e;
    return s.mid(b, e - b);
}

// Names and codes keep their apostrophes, doubled, so that the statement
// stays one statement and "Bob's" arrives as "Bob's".
QString codeText(const QVariant& v) {
    // A Null becomes an empty text, which the callers put between quotes.
    return v.isNull() ? QString() : v.toString().replace(QLatin1Char('\''), QStringLiteral("''"));
}
QString nameText(const QVariant& v) {
    return codeText(v);
}
// A colour number; a missing one stays missing (an empty text is no number
// for a server database).
QString colour(const QVariant& v) {
    return v.isNull() ? QStringLiteral("NULL") : QLatin1Char('\'') + codeText(v) + QLatin1Char('\'');
}
// For values that stand in the statement without quotes, such as IDs; apostrophes are not doubled
// here.
QString plainText(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}

// Thrown by the helpers below and by the queries of masterDataScript, which catches it and turns
// it into its error text.
struct ScriptError {
    QString message;
};

// A number the script needs: with a point as decimal mark; Null ends the export.
QString decimal(const QVariant& v, const QString& what) {
    if (v.isNull()) throw ScriptError{QStringLiteral("%1 ist leer (Null).").arg(what)};
    return numberWithPoint(v.toDouble());
}

// Ends the export for a Null and, with a text of its own, for a number from which vbCLng gives no
// value.
QString whole(const QVariant& v, const QString& what) {
    if (v.isNull()) throw ScriptError{QStringLiteral("%1 ist leer (Null).").arg(what)};
    const auto n = vbCLng(v.toDouble());
    if (!n) throw ScriptError{QStringLiteral("%1 ist keine ganze Zahl.").arg(what)};
    return QString::number(*n);
}

} // namespace

CsvImportFile parseImportCsv(const QByteArray& bytes) {
    CsvImportFile f;
    const QString text = trimAround(decodeTextFile(bytes));
    const QStringList lines = text.split(kCrLf);
    // Counts the line ends between the lines: a title line and three articles give 3.
    f.lineCount = int(lines.size()) - 1;
    // A field is ended by ";", not separated by it, so the first line's semicolons are its fields:
    // "Name;PLU;Preis;" has 3.
    f.fieldCount = int(lines.value(0).count(QLatin1Char(';')));
    for (int i = 0; i < lines.size(); ++i) {
        // The piece behind the last ";" belongs to no field and is dropped: "a;b;" and "a;b;c"
        // both give a and b. A line without any ";" is skipped, which is why each row keeps its
        // own line number, counted from 1 in the trimmed text.
        QStringList pieces = lines[i].split(QLatin1Char(';'));
        if (pieces.size() < 2) continue;
        pieces.removeLast();
        f.rows << pieces;
        f.lineNumbers << i + 1;
    }
    return f;
}

// A file that cannot be opened gives an empty result, with no reason attached.
CsvImportFile loadCsvFile(const QString& path) {
    QFile file(appPath(path));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return parseImportCsv(file.readAll());
}

// The width is shared among the fields and one more column: 4 fields give 11400 / 5 = 2280. From 9
// fields on the width is fixed.
int csvColumnWidthTwips(int fieldCount) {
    if (fieldCount >= 9) return 1500;
    return int(vbRound(11400.0 / (fieldCount + 1)));
}

QList<ImportRow> mapCsvRows(const CsvImportFile& file, const CsvFieldChoice& fields, bool firstRowToo,
                            const std::function<void(int copied)>& afterRow, QList<int>* refusedLines,
                            QList<int>* badPriceLines, QStringList* badTextLines) {
    QList<ImportRow> out;
    // Field numbers start at 1. A 0 or a number beyond the file's fields gives an empty text and
    // does not refuse the line.
    auto cell = [&](const QStringList& row, int field) {
        return field >= 1 && field <= file.fieldCount ? row.value(field - 1) : QString();
    };
    int needed = 0; // the highest field chosen within the file's fields
    for (int field : fields)
        if (field <= file.fieldCount) needed = std::max(needed, field);
    // Without firstRowToo the first kept row is passed over as the title line.
    for (int r = firstRowToo ? 0 : 1; r < file.rows.size(); ++r) {
        const QStringList& row = file.rows[r];
        const int line = file.lineNumbers.value(r, r + 1);
        // With fields 1, 2 and 5 chosen from a file of 5, a row of 4 pieces is refused. A choice
        // beyond the file's fields does not raise the number needed.
        if (row.size() < needed) {
            if (refusedLines) refusedLines->append(line);
            continue;
        }
        // Names and codes reach printers and the display: a control
        // character (ESC p opens the drawer, a line feed splits the record
        // of the next export) or a character they lack refuses the line.
        if (const auto refusal =
                importedLineRefusal(line, {cell(row, fields[0]), cell(row, fields[1]), cell(row, fields[2]),
                                           cell(row, fields[3]), cell(row, fields[4])})) {
            if (badTextLines) badTextLines->append(*refusal);
            continue;
        }
        // A price the article editor and the record file refuse is not
        // taken either: it would reach the till as it stands.
        if (!importPrice(cell(row, fields[2])) || !importPrice(cell(row, fields[3]))) {
            if (badPriceLines) badPriceLines->append(line);
            continue;
        }
        out << ImportRow{cell(row, fields[0]), cell(row, fields[1]), cell(row, fields[2]),
                         cell(row, fields[3]), cell(row, fields[4])};
        // The count is that of the rows taken, so refused lines do not advance it.
        if (afterRow) afterRow(int(out.size()));
    }
    return out;
}

// Takes the lines that mapCsvRows collected for missing fields: 3 and 7 end the text with "Zeile
// 3, 7". No lines give an empty text, as in the two functions below.
QString refusedCsvLinesText(const QList<int>& lines) {
    if (lines.isEmpty()) return QString();
    QStringList numbers;
    for (int line : lines)
        numbers << QString::number(line);
    return QStringLiteral("Nicht übernommen, weil Felder fehlen: Zeile ") +
           numbers.join(QStringLiteral(", "));
}

// The limits named in the text are those that importPrice applies through parseTypedAmount; a
// change there has to be made here too.
QString refusedCsvPriceLinesText(const QList<int>& lines) {
    if (lines.isEmpty()) return QString();
    QStringList numbers;
    for (int line : lines)
        numbers << QString::number(line);
    return QStringLiteral("Nicht übernommen, weil der Preis kein Betrag von 0 bis 9.999.999,99 mit höchstens "
                          "zwei Nachkommastellen ist: Zeile ") +
           numbers.join(QStringLiteral(", "));
}

// These entries are complete texts already, so they stand one below the other and not as a list of
// numbers.
QString refusedCsvTextLinesText(const QStringList& lines) {
    if (lines.isEmpty()) return QString();
    return QStringLiteral(
               "Nicht übernommen, weil Bondrucker und Exportdateien diese Zeichen nicht darstellen "
               "können:\r\n") +
           lines.join(QStringLiteral("\r\n"));
}

// A blank text is the price 0. No value means refused: the text is no amount, or it is negative.
std::optional<double> importPrice(const QString& text) {
    if (text.trimmed().isEmpty()) return 0.0;
    const std::optional<double> price = parseTypedAmount(text);
    if (!price || *price < 0) return std::nullopt;
    return price;
}

// One step is a hundredth of the rows, rounded with halves to even: 250 rows give steps of 2. Up
// to 50 rows the step is 0 and no positive count ever matches, so nothing is reported.
ListProgress::ListProgress(int rows) : m_step(int(vbRound(rows / 100.0))) {}

std::optional<int> ListProgress::afterRow(int counted) {
    // Only the exact next multiple counts, and m_k moves on with it, so a count passed twice
    // reports once. The counts have to come without gaps: a skipped multiple would never be met,
    // and all later reports would stay out.
    if (counted != m_step * (m_k + 1)) return std::nullopt;
    ++m_k;
    // Rounding the step down leaves rows over. With 250 rows, 100 is reached at row 200 and the
    // rest report nothing.
    if (m_k > 100) return std::nullopt;
    return m_k;
}

// Inserts the checked rows one by one; a row that cannot be saved does not stop those after it.
// The outcome holds row indexes: saved rows are also in removed, nameless ones in removed alone,
// and rows with a bad price or text in refused. Bad texts and failed inserts add a message to
// failed as well.
ImportSaveOutcome saveImportRows(const QList<ImportRow>& rows, const QList<bool>& checked, int categoryId,
                                 const ImportTaxChoice& tax, bool allowDuplicates, ImportWay way,
                                 const std::function<void(int saved)>& afterRow) {
    ImportSaveOutcome out;
    const QSqlDatabase db = objConn();
    const QString third =
        getLangText(way == ImportWay::SaveButton ? QStringLiteral("0222") : QStringLiteral("0223"));
    for (int r = 0; r < rows.size(); ++r) {
        // Every row passed counts for the progress, saved or not.
        const auto reportRow = qScopeGuard([&] {
            // The guard runs however the loop body is left, by continue too, and passes the number
            // saved so far.
            if (afterRow) afterRow(int(out.saved.size()));
        });
        // A row beyond the end of checked reads as false and is skipped.
        if (!checked.value(r)) continue;
        const ImportRow& row = rows[r];
        if (row.name.isEmpty()) {
            out.removed << r;
            continue;
        }
        const auto price = importPrice(row.price);
        const auto priceHH = importPrice(row.priceHH);
        if (!price || !priceHH) {
            out.refused << r;
            continue;
        }
        // The list's cells may have been edited since the file was read.
        if (const auto refusal = windows1252Refusal(
                {{QStringLiteral("Artikelname"), row.name}, {QStringLiteral("PLU"), row.plu}})) {
            out.refused << r;
            out.failed << row.name + QStringLiteral(": ") + *refusal;
            continue;
        }
        QStringList columns{QStringLiteral("ProdName"),  QStringLiteral("PLU"),
                            QStringLiteral("Price"),     QStringLiteral("PriceHH"),
                            QStringLiteral("ProdColor"), QStringLiteral("CatID"),
                            QStringLiteral("SortID"),    QStringLiteral("Beilage"),
                            QStringLiteral("oID"),       QStringLiteral("aktiv_update")};
        // Same order as the columns above. Every column added further down needs its value added
        // with it, as the two lists are matched by position. The sort number is asked for again
        // with each row, since the rows saved before it may have changed the count.
        QVariantList values{row.name,
                            row.plu,
                            *price,
                            *priceHH,
                            varBtnBackColor,
                            categoryId,
                            countArtikelInKategorie(categoryId) + 1,
                            0,
                            0,
                            0};
        // Without a rate the tax columns are left out of the INSERT altogether. A rate taken from
        // the file has the ID 0; a text that is no number counts as the rate 0.
        std::optional<double> rate;
        qint64 rateId = 0;
        if (tax.fromFile) {
            rate = parseNumber(row.tax).value_or(0.0);
        } else if (!tax.rate.isEmpty()) {
            rate = parseNumber(tax.rate).value_or(0.0);
            rateId = tax.rateId;
        }
        if (rate) {
            columns << QStringLiteral("ProdTax") << QStringLiteral("ProdTaxID");
            values << *rate << rateId;
            if (way == ImportWay::SaveButton && allowDuplicates) {
                columns << QStringLiteral("ProdTax2");
                values << *rate;
            }
        }
        // The stamp covers the first 20 characters of the name and the price as inserted.
        if (!allowDuplicates) {
            columns << QStringLiteral("Checkprotocol");
            values << masterDataStamp(row.name.left(20), *price);
        }
        QString error;
        // Only the column names, all fixed above, are put into the text. The marks are made from
        // their number: the ten basic columns with two for the tax give twelve.
        const QString statement =
            QStringLiteral("INSERT INTO tbl_artikel (%1) VALUES (%2)")
                .arg(columns.join(QStringLiteral(", ")),
                     QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
        if (!sql::exec(db, statement, values, &error)) {
            out.failed << row.name + QStringLiteral(": ") + error;
            continue;
        }
        out.saved << r;
        out.removed << r;
        // Written only after the INSERT went through, so the journal names no article that was not
        // stored. The price gets a decimal comma: 2.5 becomes "2,5".
        writeJournal(getLangText(QStringLiteral("0220")) + QLatin1Char(' ') + row.name +
                     getLangText(QStringLiteral("0221")) + QLatin1Char(' ') + row.plu + third +
                     QLatin1Char(' ') + QString::number(*price).replace(QLatin1Char('.'), QLatin1Char(',')));
    }
    // The rows went in with oID 0; one statement after the loop updates it, and none is needed if
    // nothing was saved.
    if (!out.saved.isEmpty())
        sql::exec(db, sql::publicIdUpdate(QStringLiteral("tbl_artikel"), QStringLiteral("oID"),
                                          QStringLiteral("ID")));
    std::sort(out.removed.begin(), out.removed.end());
    return out;
}

QByteArray articleCsvBytes(const QList<QStringList>& rows, QStringList* changedLines) {
    // The list starts with one empty record, to which the titles are added. Each field brings its
    // own ";", so "Cola" and "12" become "Cola;12;", the form that parseImportCsv reads.
    QStringList records{QString()};
    for (const char* code : {"0172", "0173", "0174", "0175", "0176", "0177"})
        records.last() += getLangText(QString::fromLatin1(code)) + QLatin1Char(';');
    for (const QStringList& row : rows) {
        records << QString();
        for (const QString& cell : row)
            records.last() += cell + QLatin1Char(';');
    }
    // One record per line: a line break in a stored name is no record end.
    Windows1252File file = windows1252Records(records);
    if (changedLines) *changedLines = file.changedLines;
    return file.bytes;
}

// Gives the whole script or nothing: a failed query or a Null in a required number ends it with
// the reason in error. Categories are updated in place by their ID, while the three other tables
// are emptied and filled again, so each DELETE has to stand before the INSERTs of its table.
std::optional<QString> masterDataScript(QString* error) {
    const QSqlDatabase db = objConn();
    QStringList lines;
    // Turns a failed query into the same exception as a bad value, so there is a single way out.
    // One query object serves all four tables; each result is read to its end before the next
    // SELECT.
    auto select = [&](const QString& statement, QSqlQuery& q) {
        QString e;
        if (!sql::run(q, statement, {}, &e)) throw ScriptError{e};
    };
    try {
        QSqlQuery q(db);
        select(QStringLiteral("SELECT ID, Catname, Catcolor FROM tbl_kategorien ORDER BY ID"), q);
        while (q.next()) {
            const QString id = plainText(q.value(0));
            if (q.value(1).isNull())
                lines << QStringLiteral(
                             "UPDATE tbl_kategorien SET Catname = NULL, Catcolor = '' WHERE ID = ") +
                             id;
            else
                lines << QStringLiteral("UPDATE tbl_kategorien SET Catname = '") + nameText(q.value(1)) +
                             QStringLiteral("', Catcolor = '") + codeText(q.value(2)) +
                             QStringLiteral("' WHERE ID = ") + id;
        }
        lines << QStringLiteral("DELETE FROM TBL_ARTIKEL");
        // Neither ID nor oID is among the columns, so the script does not carry an article's old
        // numbers; the rows only follow in oID order.
        select(QStringLiteral(
                   "SELECT PLU, PriceHH, ProdName, CatID, Price, ProdTaxID, ProdTax, ProdColor, SortID, "
                   "Beilage, bestand, TaxMode, ProdTax2 FROM tbl_artikel ORDER BY oID"),
               q);
        while (q.next()) {
            // PriceHH is the one price for which a Null is written as 0. A Null in Price ends the
            // export.
            const QVariant hh = q.value(1);
            lines << QStringLiteral(
                         "INSERT INTO tbl_artikel (PLU, PriceHH, ProdName, CatID, Price, ProdTaxID, "
                         "ProdTax, ProdColor, SortID, Beilage, bestand, TaxMode, ProdTax2) VALUES ('") +
                         codeText(q.value(0)) + QStringLiteral("', ") +
                         (hh.isNull() ? QStringLiteral("0") : numberWithPoint(hh.toDouble())) +
                         QStringLiteral(", '") + nameText(q.value(2)) + QStringLiteral("', ") +
                         plainText(q.value(3)) + QStringLiteral(", ") +
                         decimal(q.value(4), QStringLiteral("Price")) + QStringLiteral(", ") +
                         whole(q.value(5), QStringLiteral("ProdTaxID")) + QStringLiteral(", ") +
                         decimal(q.value(6), QStringLiteral("ProdTax")) + QStringLiteral(", ") +
                         colour(q.value(7)) + QStringLiteral(", ") +
                         whole(q.value(8), QStringLiteral("SortID")) + QStringLiteral(", ") +
                         whole(q.value(9), QStringLiteral("Beilage")) + QStringLiteral(", ") +
                         whole(q.value(10), QStringLiteral("bestand")) + QStringLiteral(", ") +
                         whole(q.value(11), QStringLiteral("TaxMode")) + QStringLiteral(", ") +
                         decimal(q.value(12), QStringLiteral("ProdTax2")) + QLatin1Char(')');
        }
        lines << QStringLiteral("DELETE FROM TBL_BEILAGE");
        select(QStringLiteral("SELECT Beilage, SortID FROM tbl_beilage ORDER BY ID"), q);
        while (q.next())
            lines << QStringLiteral("INSERT INTO tbl_beilage (Beilage, SortID) VALUES ('") +
                         nameText(q.value(0)) + QStringLiteral("', ") + plainText(q.value(1)) +
                         QLatin1Char(')');
        lines << QStringLiteral("DELETE FROM TBL_ZUTATEN");
        select(
            QStringLiteral(
                "SELECT Zutaten, Preis1, Preis2, Preis3, Preis4, ArtikelMode FROM tbl_zutaten ORDER BY ID"),
            q);
        while (q.next()) {
            QString values = QLatin1Char('\'') + nameText(q.value(0)) + QLatin1Char('\'');
            // The column number goes into the error text too, so a Null in the third price reads
            // "Preis3 ist leer (Null).".
            for (int c = 1; c <= 4; ++c)
                values += QStringLiteral(", ") + decimal(q.value(c), QStringLiteral("Preis%1").arg(c));
            lines << QStringLiteral(
                         "INSERT INTO tbl_zutaten (Zutaten, Preis1, Preis2, Preis3, Preis4, ArtikelMode) "
                         "VALUES (") +
                         values + QStringLiteral(", ") + plainText(q.value(5)) + QLatin1Char(')');
        }
    } catch (const ScriptError& e) {
        // The statements collected so far are given up with the return.
        if (error) *error = e.message;
        return std::nullopt;
    }
    return lines.join(kCrLf) + kCrLf;
}

// The result is the error text; no value means success. The script is complete before the path is
// touched, so a failed build leaves an existing file as it was.
std::optional<QString> writeMasterDataScript(const QString& path) {
    QString error;
    const auto script = masterDataScript(&error);
    if (!script) return error;
    // Read back by the script route of the import, which reads UTF-8.
    const FileWriteResult written = replaceFileContents(path, (*script + kCrLf).toUtf8());
    if (!written)
        return QStringLiteral("Die Datei %1 wurde nicht geschrieben; es wurde nichts exportiert.\r\n%2")
            .arg(path, written.error());
    return std::nullopt;
}

// As above, no value means success. changedLines is filled while the bytes are built, before the
// write, and so also when the write fails.
std::optional<QString> writeArticleCsv(const QString& path, const QList<QStringList>& rows,
                                       QStringList* changedLines) {
    const FileWriteResult written = replaceFileContents(path, articleCsvBytes(rows, changedLines));
    if (!written)
        return QStringLiteral("Die Datei %1 wurde nicht geschrieben; es wurde nichts exportiert.\r\n%2")
            .arg(path, written.error());
    return std::nullopt;
}

bool importMasterDataScript(const QString& path, QString* error) {
    // The right is checked before the path is used, since a script can empty and refill whole
    // tables. Any answer but 1 refuses. A staff ID that is no number is looked up as 0.
    if (getUserRight(strKellnerID.toLongLong(), 5) != 1) {
        if (error) *error = QStringLiteral("Sie haben keine Berechtigung, SQL-Dateien einzuspielen.");
        return false;
    }
    return executeSQLFile(path, error);
}
