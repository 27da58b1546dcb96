/*
 * Moves till data out and in through files. Outgoing, the open orders of one terminal are read
 * from tbl_tische and tbl_temp and turned into SQL text, which the file helpers write, append or
 * delete under one name per target. Incoming, a master-data file is checked before its transaction
 * starts, then each line's first field picks the table its bound values go to. A record that
 * cannot be stored throws RecordError, which importMasterDataFile catches and turns into false
 * with the reason. Audit lines are gathered on the way and written after the commit.
 */
#include "pos/exchangefiles.h"

#include "core/convert.h"
#include "core/database.h"
#include "core/filehelpers.h"
#include "core/journal.h"
#include "core/programfolder.h"
#include "core/rowkeys.h"
#include "core/settings.h"
#include "core/sqldialect.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <cmath>
#include <utility>

namespace {

const QString kEnd = QStringLiteral("\r\n");

// Numeric literal for the script. A NULL becomes `whenNull`; any other value goes through double
// and is written with a point, since a decimal comma would read as the separator between two
// values.
QString num(const QVariant& v, const QString& whenNull = QStringLiteral("0")) {
    if (v.isNull()) return whenNull;
    return numberWithPoint(v.toDouble());
}

// Text literal for the script. A quote is doubled so that it cannot end the literal early: O'Neil
// becomes 'O''Neil'. NULL and the empty text both come out as '', so the script does not keep the
// difference.
QString text(const QVariant& v) {
    QString t = v.isNull() ? QString() : v.toString();
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

// The column is read through sql::readDate first, so the form of the literal depends on
// formatDateTimeText alone and not on how the driver returned the value.
QString date(const QVariant& v) {
    return QStringLiteral("cdate('") + formatDateTimeText(sql::readDate(v)) + QStringLiteral("')");
}

// The one place where names are built, so that deleteImpoFiles reaches the same files
// writeImpoFiles wrote for the same arguments.
QStringList fileNames(const QString& folder, const QString& name, const QString& targets,
                      const QString& ext) {
    QStringList files;
    if (targets.isEmpty()) {
        files << QDir(folder).filePath(name + ext);
        return files;
    }
    // Targets "2||5" with name "artikel" and ".impo" give 2-artikel.impo and 5-artikel.impo. A
    // list of bars alone is not empty but names no target, so it gives no file and the callers'
    // loops do nothing.
    for (const QString& t : targets.split(QLatin1Char('|')))
        if (!t.isEmpty()) files << QDir(folder).filePath(t + QLatin1Char('-') + name + ext);
    return files;
}

} // namespace

// The script replaces rather than adds: it deletes the terminal's rows and inserts the current
// ones, then does the same for the lines of these orders. The order of the statements matters,
// because a replay runs them from top to bottom.
QString buildOpenTablesSql(const QSqlDatabase& db, int kassenId) {
    const QString n = QString::number(kassenId);
    // Comes out even when the terminal has no open order; a replay then just removes its rows.
    QString out = QStringLiteral("DELETE FROM tbl_tische WHERE KassenID = ") + n + kEnd;
    QStringList orders;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (sql::run(
            q,
            QStringLiteral("SELECT EbeneID, TischNr, PersonalID, BonNr, Datum, settMode, aktive, KundenNr, "
                           "KundenRabatt, TischAlias FROM tbl_tische WHERE KassenID = ? ORDER BY Datum, ID"),
            {kassenId})) {
        while (q.next()) {
            // Follows the column list of the INSERT below: ten values from the row, then the
            // terminal number from the parameter, which is why KassenID is not selected. A NULL
            // `aktive` is written as 1, while NULL in the level, settMode, customer, discount and
            // alias columns becomes 0.
            const QStringList values{num(q.value(0)),
                                     num(q.value(1), QString()),
                                     num(q.value(2), QString()),
                                     num(q.value(3), QString()),
                                     date(q.value(4)),
                                     num(q.value(5)),
                                     num(q.value(6), QStringLiteral("1")),
                                     num(q.value(7)),
                                     num(q.value(8)),
                                     num(q.value(9)),
                                     n};
            out += QStringLiteral(
                       "INSERT INTO tbl_tische (EbeneID, TischNr, PersonalID, BonNr, Datum, settMode, "
                       "aktive, KundenNr, KundenRabatt, TischAlias, KassenID) VALUES (") +
                   values.join(QStringLiteral(", ")) + QLatin1Char(')') + kEnd;
            // Kept as text because the script needs the numbers as literals. An order with two
            // rows in tbl_tische stands twice in the list, which IN treats like once.
            orders << num(q.value(3), QString());
        }
    }
    // The same query object runs the second SELECT, so the first result is released before that.
    q.finish();
    // Without an order the list would be empty, and "IN ()" is not valid standard SQL.
    if (orders.isEmpty()) return out;
    const QString list = orders.join(QStringLiteral(", "));
    out += QStringLiteral("DELETE FROM tbl_temp WHERE tpBonID IN (") + list + QLatin1Char(')') + kEnd;
    QStringList marks;
    QVariantList ids;
    // Our own read binds the order numbers, one mark for each; only the script carries them as
    // literals.
    for (const QString& o : std::as_const(orders)) {
        marks << QStringLiteral("?");
        ids << o.toLongLong();
    }
    if (!sql::run(q,
                  QStringLiteral(
                      "SELECT tpProdID, tpPLU, tpKellnerID, tpProdName, tpProdPrice, tpProdTax, tpProdVol, "
                      "tpDate, tpBonID, tpCatID, tpHHRabatt, tpMode, tpKeyID, tpStorno, tpBestellMode, "
                      "tpBestellPrint, tpKundenNr, tpBestellTalonPrint, tpKundenRabatt, tpZutaten, "
                      "tpBeilage, tpSitzplatz, tpProdAltPrice, tpZutatenText, tpGang, tpProdTax2 "
                      "FROM tbl_temp WHERE tpBonID IN (") +
                      marks.join(QStringLiteral(", ")) + QStringLiteral(") ORDER BY tpBonID, ID"),
                  ids))
        return out;
    while (q.next()) {
        // The values must keep the order of the SELECT, which is also the order of the INSERT's
        // column list. A new column has to go into all three at the same position, or the values
        // after it land in the wrong columns.
        QStringList v;
        v << num(q.value(0)) << text(q.value(1)) << num(q.value(2), QString()) << text(q.value(3))
          << num(q.value(4)) << num(q.value(5)) << num(q.value(6)) << date(q.value(7));
        // Columns 8 to 12 are tpBonID to tpKeyID, all numbers with NULL as 0.
        for (int c = 8; c <= 12; ++c)
            v << num(q.value(c));
        // tpStorno is narrowed to a signed 16-bit number, so a value read as 65535 is written as
        // -1, the same as a stored -1.
        v << (q.value(13).isNull() ? QStringLiteral("0") : QString::number(qint16(q.value(13).toInt())));
        // Columns 14 to 18 are tpBestellMode to tpKundenRabatt; the seven columns after them mix
        // texts and numbers and are listed singly.
        for (int c = 14; c <= 18; ++c)
            v << num(q.value(c));
        v << text(q.value(19)) << text(q.value(20)) << text(q.value(21)) << num(q.value(22))
          << text(q.value(23)) << text(q.value(24)) << num(q.value(25));
        out +=
            QStringLiteral(
                "INSERT INTO tbl_temp (tpProdID, tpPLU, tpKellnerID, tpProdName, tpProdPrice, tpProdTax, ") +
            QStringLiteral("tpProdVol, tpDate, tpBonID, tpCatID, tpHHRabatt, tpMode, tpKeyID, tpStorno, ") +
            QStringLiteral("tpBestellMode, tpBestellPrint, tpKundenNr, tpBestellTalonPrint, tpKundenRabatt, "
                           "tpZutaten, tpBeilage, tpSitzplatz, ") +
            QStringLiteral("tpProdAltPrice, tpZutatenText, tpGang, tpProdTax2) VALUES (") +
            v.join(QStringLiteral(", ")) + QLatin1Char(')') + kEnd;
    }
    return out;
}

// Files written before a failure stay in place; the result tells of the first file that failed,
// and the targets after it get nothing.
FileWriteResult writeImpoFiles(const QString& text, const QString& folder, const QString& name,
                               const QString& targets) {
    for (const QString& f : fileNames(folder, name, targets, QStringLiteral(".impo")))
        if (FileWriteResult w = writeTextFile(text, f, {.ownerOnly = true}); !w) return w;
    return FileWriteResult::done();
}

// The empty extension makes the names differ from the .impo files, so deleteImpoFiles does not
// touch these.
FileWriteResult appendTerminalFiles(const QString& text, const QString& folder, const QString& name,
                                    const QString& targets) {
    for (const QString& f : fileNames(folder, name, targets, QString()))
        if (FileWriteResult w = appendLineToFile(text, f, {.ownerOnly = true}); !w) return w;
    return FileWriteResult::done();
}

// QFile::remove also gives false for a file that does not exist, so a target without a file ends
// the loop as well and the files of later targets stay.
void deleteImpoFiles(const QString& folder, const QString& name, const QString& targets) {
    for (const QString& f : fileNames(folder, name, targets, QStringLiteral(".impo")))
        if (!QFile::remove(appPath(f))) return;
}

// The empty target list gives one file without a target prefix: terminal 3 writes
// postemp/import_3.impo.
FileWriteResult writeOpenTablesFile(const QSqlDatabase& db, int kassenId) {
    return writeImpoFiles(buildOpenTablesSql(db, kassenId),
                          QDir(programFolder()).filePath(QStringLiteral("postemp")),
                          QStringLiteral("import_") + QString::number(kassenId), QString());
}

// --- The master-data record file ----------------------------------------------------------

namespace {

// How a field of a record reaches its column.  A Price is read as a person
// types one (a plain decimal from 0 to 9.999.999,99; empty is 0).
enum class Kind { Text, Number, Flag, Date, Price };

// Ties a position in the split record to a column; position 0 is the record type. The name goes
// into the statement as text and is not bound, so it must be a literal from this code and never
// come from the file.
struct Column {
    int field;
    const char* name;
    Kind kind;
};

// Thrown by the import helpers to leave the whole import at once. It carries just the reason;
// importMasterDataFile adds the line number when it knows one.
struct RecordError {
    QString text;
};

// Turns one field into the value to bind. An empty Number or Date becomes a null variant and is
// stored as NULL, an empty Flag or Price becomes 0, and a value that does not parse throws with
// the column's name.
QVariant fieldValue(const QSqlDatabase& db, const QStringList& fields, const Column& c) {
    // A record must reach up to its highest listed field: "4;1;Senf" has fields 0 to 2, so reading
    // SortID from field 3 refuses it.
    if (c.field >= fields.size())
        throw RecordError{QStringLiteral("Feld %1 (%2) fehlt").arg(c.field).arg(QLatin1String(c.name))};
    const QString v = fields.at(c.field).trimmed();
    switch (c.kind) {
    case Kind::Text:
        // Takes the field as it stands in the file, not the trimmed copy, so leading and trailing
        // blanks are stored.
        return fields.at(c.field);
    case Kind::Number: {
        if (v.isEmpty()) return QVariant();
        const auto n = parseNumber(v);
        if (!n) throw RecordError{QStringLiteral("%1 ist keine Zahl: %2").arg(QLatin1String(c.name), v)};
        return *n;
    }
    case Kind::Flag: {
        const QString l = v.toLower();
        // True is stored as -1, whichever way the file says it: "true", "wahr", 1 and -1 all give
        // the same value.
        if (l == QLatin1String("true") || l == QLatin1String("wahr")) return -1;
        if (l.isEmpty() || l == QLatin1String("false") || l == QLatin1String("falsch")) return 0;
        const auto n = parseNumber(v);
        if (!n)
            throw RecordError{QStringLiteral("%1 ist kein Wahrheitswert: %2").arg(QLatin1String(c.name), v)};
        return *n != 0 ? -1 : 0;
    }
    case Kind::Price: {
        if (v.isEmpty()) return 0.0;
        const auto n = parseTypedAmount(v);
        // Only negative amounts are refused here; the upper limit in the message rests on what
        // parseTypedAmount accepts.
        if (!n || *n < 0)
            throw RecordError{
                QStringLiteral("%1 ist kein Preis von 0 bis 9.999.999,99: %2").arg(QLatin1String(c.name), v)};
        return *n;
    }
    case Kind::Date: {
        if (v.isEmpty()) return QVariant();
        const QDateTime t = parseDateTimeText(v);
        if (!t.isValid())
            throw RecordError{QStringLiteral("%1 ist kein Datum: %2").arg(QLatin1String(c.name), v)};
        return sql::dateValue(db, t);
    }
    }
    // Each kind returns or throws in its case above, so no listed kind gets here.
    return QVariant();
}

// Makes a refused statement end the import like a bad record, so the callers need no check of
// their own after each statement.
void execOrThrow(const QSqlDatabase& db, const QString& statement, const QVariantList& values) {
    QString error;
    if (!sql::exec(db, statement, values, &error)) throw RecordError{error};
}

// Inserts one row of `table` with the record's columns plus `extra`.
void insertRecord(const QSqlDatabase& db, const char* table, const QStringList& fields,
                  const QList<Column>& columns, const QStringList& extraNames = {},
                  const QVariantList& extraValues = {}) {
    // Names and values grow in step, the extras first and then the record's columns, so that each
    // mark meets its value by position. Table and column names are put into the text and must be
    // literals of this code.
    QStringList names = extraNames;
    QVariantList values = extraValues;
    for (const Column& c : columns) {
        names << QLatin1String(c.name);
        values << fieldValue(db, fields, c);
    }
    QStringList marks;
    for (int i = 0; i < names.size(); ++i)
        marks << QStringLiteral("?");
    execOrThrow(
        db,
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(QLatin1String(table), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
        values);
}

// Shared by the UPDATE and the INSERT, so that a known and a new article take the same fields.
// Field 1, the article number, is missing on purpose: it is the key and is checked on its own.
const QList<Column> kArticleColumns{
    {2, "PLU", Kind::Text},        {3, "PriceHH", Kind::Price},    {4, "PRODNAME", Kind::Text},
    {5, "CatID", Kind::Number},    {6, "Price", Kind::Price},      {7, "ProdTaxID", Kind::Number},
    {8, "ProdTax", Kind::Number},  {9, "ProdColor", Kind::Number}, {10, "SortID", Kind::Number},
    {11, "Beilage", Kind::Flag},   {12, "bestand", Kind::Number},  {13, "TaxMode", Kind::Number},
    {14, "ProdTax2", Kind::Number}};

// One record; the audit-log line it asks for, if any.
QString importMasterDataRecord(const QSqlDatabase& db, const QStringList& f) {
    // The record type decides table and fields. Whatever throws in here refuses the whole file,
    // not just this record.
    const QString type = f.value(0).trimmed();
    if (type == QLatin1String("1")) {
        // ID stands last although it is field 1, because the values are bound by position and its
        // mark is the last one, in the WHERE.
        const QList<Column> cols{{2, "Catname", Kind::Text},
                                 {3, "Catcolor", Kind::Text},
                                 {4, "Index", Kind::Number},
                                 {5, "Mode", Kind::Number},
                                 {1, "ID", Kind::Number}};
        QVariantList values;
        for (const Column& c : cols)
            values << fieldValue(db, f, c);
        // An empty number would be bound as NULL, and "ID = NULL" matches no row: the record would
        // be lost without a word.
        if (values.last().isNull()) throw RecordError{QStringLiteral("Warengruppe ohne Nummer")};
        // Categories are updated and never inserted, so a record relies on a row with its ID being
        // there already.
        execOrThrow(
            db,
            // "index" is a keyword: quoted in lower case it names the
            // column on every backend.
            QStringLiteral("UPDATE tbl_kategorien SET Catname = ?, Catcolor = ?, \"index\" = ?, Mode = ? "
                           "WHERE ID = ?"),
            values);
        // Field 2 is known to exist here, since fieldValue has thrown for a record too short to
        // have it.
        return QStringLiteral("Update WG: ") + f.at(2);
    }
    if (type == QLatin1String("2")) {
        const QVariant oid = fieldValue(db, f, {1, "oID", Kind::Number});
        if (oid.isNull()) throw RecordError{QStringLiteral("Artikel ohne Nummer")};
        const double number = oid.toDouble();
        // The number arrives as a double. Above 0, within 32 bits signed and without a fraction,
        // it converts to an integer exactly; 12.5 differs from its floor 12 and is refused, as is
        // 0.
        if (number < 1 || number > 2147483647.0 || number != std::floor(number))
            throw RecordError{
                QStringLiteral("Die Artikelnummer ist keine ganze Zahl über 0: %1").arg(f.at(1))};
        const qint64 key = qint64(number);
        QStringList sets;
        QVariantList values;
        // Fields are read before the first query, so a bad article record is refused without
        // touching its row. The sets and values stay in the same order, and the UPDATE appends the
        // key last for its WHERE.
        for (const Column& c : kArticleColumns) {
            sets << QLatin1String(c.name) + QStringLiteral(" = ?");
            values << fieldValue(db, f, c);
        }
        QString error;
        const QVariant n =
            sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM tbl_artikel WHERE oID = ?"), {key}, &error);
        // COUNT gives a row even when nothing matches, so an invalid value here means that the
        // query failed.
        if (!n.isValid()) throw RecordError{error};
        // Setting aktiv_update to 0 takes the article out of the DELETE that ends a mode 1 import.
        if (n.toLongLong() > 0) {
            execOrThrow(db,
                        QStringLiteral("UPDATE tbl_artikel SET ") + sets.join(QStringLiteral(", ")) +
                            QStringLiteral(", aktiv_update = 0 WHERE oID = ?"),
                        values << key);
        } else {
            // The POS and the lists find an article by oID, the editor and the
            // moves by ID: a new article takes the file's number as both.
            const QVariant other =
                sql::scalar(db, QStringLiteral("SELECT oID FROM tbl_artikel WHERE ID = ?"), {key}, &error);
            // No matching row and a failed query may both leave `other` without a value; the error
            // text tells them apart.
            if (!error.isEmpty()) throw RecordError{error};
            if (other.isValid() && !other.isNull())
                throw RecordError{
                    QStringLiteral("Die Artikelnummer %1 gehört hier einem anderen Artikel (oID %2)")
                        .arg(key)
                        .arg(other.toLongLong())};
            // aktiv_update starts at 0 here too, otherwise a new article could fall to the closing
            // DELETE of mode 1.
            insertRecord(db, "tbl_artikel", f, kArticleColumns,
                         {QStringLiteral("ID"), QStringLiteral("oID"), QStringLiteral("aktiv_update")},
                         {key, key, 0});
        }
        return QStringLiteral("Update Artikel: %1 | PLU: %2 | Preis: %3").arg(f.at(4), f.at(2), f.at(6));
    }
    if (type == QLatin1String("3")) {
        // From here on the records are plain inserts without a look for an existing row. Field 1
        // of an ingredient or side dish is not read; their values begin at field 2.
        insertRecord(db, "tbl_zutaten", f,
                     {{2, "Zutaten", Kind::Text},
                      {3, "Preis1", Kind::Price},
                      {4, "Preis2", Kind::Price},
                      {5, "Preis3", Kind::Price},
                      {6, "Preis4", Kind::Price},
                      {7, "ArtikelMode", Kind::Number}});
        return QStringLiteral("Update Zutaten: ") + f.at(2);
    }
    if (type == QLatin1String("4")) {
        insertRecord(db, "tbl_beilage", f, {{2, "Beilage", Kind::Text}, {3, "SortID", Kind::Number}});
    } else if (type == QLatin1String("5")) {
        insertRecord(db, "tbl_happyhour", f,
                     {{1, "CatID", Kind::Number},
                      {2, "Wochentag", Kind::Number},
                      {3, "Zeitvon", Kind::Text},
                      {4, "Zeitbis", Kind::Text},
                      {5, "Rabatt", Kind::Number}});
    } else if (type == QLatin1String("6")) {
        // E_AKTIV has no field in the file; each imported level is stored with 1.
        insertRecord(db, "TBL_TISCH_EBENE", f,
                     {{1, "E_NAME", Kind::Text},
                      {2, "E_FARBE", Kind::Text},
                      {3, "E_BILD", Kind::Text},
                      {4, "E_SORT", Kind::Number},
                      {5, "E_MODE", Kind::Number},
                      {6, "E_TAXMODE", Kind::Number},
                      {7, "E_TEXT", Kind::Text},
                      {8, "E_PERSONAL", Kind::Text},
                      {9, "E_BILDMODE", Kind::Number},
                      {10, "E_WIDTH", Kind::Number},
                      {11, "E_HEIGHT", Kind::Number},
                      {12, "E_OID", Kind::Number}},
                     {QStringLiteral("E_AKTIV")}, {1});
    } else if (type == QLatin1String("7")) {
        insertRecord(db, "TBL_EBENE_DETAILS", f,
                     {{1, "E_ID", Kind::Number},
                      {2, "ED_TEXT", Kind::Text},
                      {3, "ED_NAME", Kind::Text},
                      {4, "ED_FARBE", Kind::Number},
                      {5, "ED_OID", Kind::Number}});
    } else if (type == QLatin1String("8")) {
        // Customer number, card and postcode are texts, so leading zeros stay: 01067 is not cut to
        // 1067. The discount is a Number and not a Price, so an empty field is stored as NULL.
        insertRecord(db, "TBL_KUNDEN", f,
                     {{1, "KNummer", Kind::Text},
                      {2, "KFirma", Kind::Text},
                      {3, "KName", Kind::Text},
                      {4, "KStrasse", Kind::Text},
                      {5, "KPLZ", Kind::Text},
                      {6, "KOrt", Kind::Text},
                      {7, "KKarte", Kind::Text},
                      {8, "KRabatt", Kind::Number},
                      {9, "KComment", Kind::Text},
                      {10, "KDatum", Kind::Date},
                      {11, "KGeburtstag", Kind::Date},
                      {12, "oKID", Kind::Number}});
    } else {
        throw RecordError{QStringLiteral("unbekannte Satzart \"%1\"").arg(type)};
    }
    // Types 4 to 8 ask for no audit line; the empty text tells the caller so.
    return QString();
}

} // namespace

// Works in this order: read the file, look for a record of the kind the mode replaces, clear or
// mark the tables, import line by line, delete leftover articles, check the PLUs, commit. Up to
// the transaction nothing in the database has changed.
bool importMasterDataFile(const QString& path, int mode, QString* error) {
    // Returns false so that each refusal is a single return statement; `error` may be null.
    auto fail = [error](const QString& text) {
        if (error) *error = text;
        return false;
    };
    if (!fileExists(path)) return fail(QStringLiteral("Die Datei fehlt: ") + path);
    bool read = false;
    const QString text = readFileTrimmed(path, &read);
    if (!read) return fail(QStringLiteral("Die Datei ist nicht lesbar: ") + path);
    // Comes after the reading, so a missing or unreadable file fails in any mode, while another
    // mode ends here with true.
    if (mode < 1 || mode > 3) return true;

    // What replaces a mode's tables must hold at least one record of it: an
    // empty, cut or foreign file (random bytes, UTF-16) would otherwise clear
    // them and put nothing back.
    const QString replaced = mode == 1   ? QStringLiteral("2")
                             : mode == 2 ? QStringLiteral("8")
                                         : QStringLiteral("6");
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    bool anyReplacing = false;
    // Cuts and trims field 0 as the import does, so both agree on the type. This asks just for one
    // such record; whether it can be stored shows later, inside the transaction.
    for (const QString& line : lines)
        if (line.section(QLatin1Char(';'), 0, 0).trimmed() == replaced) anyReplacing = true;
    if (!anyReplacing) {
        const char* what = mode == 1   ? "keinen Artikel (Satzart 2)"
                           : mode == 2 ? "keinen Kunden (Satzart 8)"
                                       : "keine Ebene (Satzart 6)";
        return fail(
            QStringLiteral("Die Datei %1 enthält %2; nichts wurde geändert.").arg(path, QLatin1String(what)));
    }

    QSqlDatabase db = objConn();
    QStringList journal;
    // The line a refusal is blamed on. 0 means that no line is to blame, and the catch below then
    // gives the reason alone.
    int lineNo = 0;
    try {
        sql::WriteTransaction tx(db);
        if (!tx.isActive()) return fail(tx.error());
        QStringList clear;
        // Articles are marked and not deleted, so those in the file keep their ID and the columns
        // the file does not carry. Categories are emptied and not deleted, because their records
        // are UPDATEs that need the row.
        if (mode == 1)
            clear << QStringLiteral("UPDATE tbl_artikel SET aktiv_update = 1")
                  << QStringLiteral("UPDATE tbl_kategorien SET Catname = NULL, Catcolor = ''")
                  << QStringLiteral("DELETE FROM tbl_zutaten") << QStringLiteral("DELETE FROM tbl_beilage")
                  << QStringLiteral("DELETE FROM tbl_happyhour");
        else if (mode == 2)
            clear << QStringLiteral("DELETE FROM TBL_KUNDEN");
        else
            clear << QStringLiteral("DELETE FROM TBL_TISCH_EBENE")
                  << QStringLiteral("DELETE FROM TBL_EBENE_DETAILS");
        for (const QString& s : std::as_const(clear))
            execOrThrow(db, s, {});
        QList<std::pair<int, QString>> plus; // line and PLU of each article record
        for (const QString& line : lines) {
            // Counted before blank lines are skipped, so the number in a message is the line's
            // place in the file.
            ++lineNo;
            if (line.trimmed().isEmpty()) continue;
            // Its texts reach printers, the display and exports: a control
            // character (a NUL cuts a text, ESC commands the printer, a lone
            // line feed splits the record of the next export) or a character
            // they lack refuses the file, named with its line.
            if (const QStringList unfit = charactersUnfitForDevices(line); !unfit.isEmpty())
                throw RecordError{
                    QStringLiteral("Zeichen, die Bondrucker und Exportdateien nicht darstellen können: ") +
                    namedCharacters(unfit)};
            const QStringList fields = line.split(QLatin1Char(';'));
            const QString logLine = importMasterDataRecord(db, fields);
            if (!logLine.isEmpty()) journal << logLine;
            // The import above has accepted the record, so field 2 exists. Articles without a PLU
            // are left out: any number of them may share the empty text.
            if (fields.at(0).trimmed() == QLatin1String("2") && !fields.at(2).isEmpty())
                plus.append({lineNo, fields.at(2)});
        }
        // The statements from here on belong to no single line, so a failure must not be blamed on
        // the last one read.
        lineNo = 0;
        // Removes the articles still marked, those the file did not name. It has to run before the
        // PLU check: a marked article whose PLU moved to another number would otherwise count as a
        // second holder.
        if (mode == 1) execOrThrow(db, QStringLiteral("DELETE FROM tbl_artikel WHERE aktiv_update = 1"), {});
        // A PLU books one article: the file must not give one to two.  The
        // later record is named.
        for (auto it = plus.crbegin(); it != plus.crend(); ++it) {
            const auto& [line, plu] = *it;
            QString failure;
            const QVariant n = sql::scalar(
                db, QStringLiteral("SELECT COUNT(*) FROM tbl_artikel WHERE PLU = ?"), {plu}, &failure);
            if (!n.isValid()) throw RecordError{failure};
            // The record's own article counts as one, so only a second holder refuses the file.
            if (n.toLongLong() > 1) {
                lineNo = line;
                throw RecordError{QStringLiteral("Die PLU %1 hat schon ein anderer Artikel").arg(plu)};
            }
        }
        // New articles bring their own ID, which a key sequence does not notice; it must move past
        // them, or the next article created without a number could get a taken ID. An empty
        // statement means there is nothing to run.
        const QString catchUp =
            sql::keySequenceCatchUp(db, QStringLiteral("tbl_artikel"), QStringLiteral("ID"));
        if (!catchUp.isEmpty()) execOrThrow(db, catchUp, {});
        if (!tx.commit()) return fail(tx.error());
    } catch (const RecordError& e) {
        if (lineNo > 0) return fail(QStringLiteral("Zeile %1: %2").arg(lineNo).arg(e.text));
        return fail(e.text);
    }
    // Written after the commit, so a refused file leaves no audit line claiming an update.
    for (const QString& line : std::as_const(journal))
        writeJournal(line);
    return true;
}
