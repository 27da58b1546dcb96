#include "settings/gdpdu.h"

#include "core/clszip.h"
#include "core/convert.h"
#include "core/database.h"
#include "core/datenames.h"
#include "core/filehelpers.h"
#include "core/journal.h"
#include "core/language.h"
#include "core/msgbox.h"
#include "core/programfolder.h"
#include "core/settings.h"
#include "core/sqldialect.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QXmlStreamReader>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString xmlEscaped(QString text) {
    text.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    text.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    return text.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
}

enum class Kind { Plain, Amount, Day, Bool, DateTime };

struct Column {
    const char* expression; // as selected
    const char* name;       // as the file heads it
    Kind kind;
};

struct TableQuery {
    const char* table;
    bool protocol = false;
    // The period of whole days: a row belongs to it when this column lies
    // within (a closing by its end, the moment it was made) ...
    const char* periodColumn = nullptr;
    QList<Column> columns;
    // ... or, without such a column, when this condition holds for the
    // period's first and last moment (the cash counts by their closing).
    const char* periodCondition = nullptr;
};

Column plain(const char* c) {
    return {c, c, Kind::Plain};
}

const QList<TableQuery>& tableQueries() {
    static const QList<TableQuery> queries = [] {
        auto plainList = [](std::initializer_list<const char*> names) {
            QList<Column> list;
            for (const char* n : names)
                list << plain(n);
            return list;
        };
        QList<TableQuery> q;
        q << TableQuery{
            "tbl_artikel", false, nullptr,
            QList<Column>{plain("ID"),
                          plain("PLU"),
                          plain("PriceHH"),
                          plain("ProdName"),
                          plain("CatID"),
                          {"Price", "Preis", Kind::Amount}} +
                plainList({"ProdTaxID", "ProdTax", "ProdColor", "SortID", "Beilage", "RezeptDruck",
                           "Checkprotocol", "bestand", "TaxMode", "ProdTax2", "oID", "aktiv_update"})};
        q << TableQuery{
            "TBL_AUSWERTUNG",
            true,
            "Datum",
            {plain("SID"), {"Datum", "Datum", Kind::Day}, plain("Aktion"), plain("Checkprotocol")}};
        q << TableQuery{"tbl_bestellungen", false, "Datum",
                        QList<Column>{plain("ID"),
                                      plain("Rechnungsnr"),
                                      plain("PersonalID"),
                                      {"Datum", "Datum", Kind::Day},
                                      plain("Artikel"),
                                      {"Summe", "Summe", Kind::Amount},
                                      {"Bezahlt", "Bezahlt", Kind::Bool},
                                      {"Gegeben", "Gegeben", Kind::Amount},
                                      plain("Cashmode"),
                                      plain("Zabschlag"),
                                      {"Eingabe", "Einlage", Kind::Bool},
                                      {"Ausgabe", "Entnahme", Kind::Bool},
                                      plain("KUNDENID"),
                                      plain("BStorno"),
                                      plain("KundenRabatt"),
                                      plain("KundenText"),
                                      {"Trinkgeld", "Trinkgeld", Kind::Amount}} +
                            plainList({"TischText", "Checkprotocol", "EbeneID", "TischID", "TischMode",
                                       "KassenID", "GastMenge"})};
        q << TableQuery{"tbl_kategorien",
                        false,
                        nullptr,
                        {plain("ID"),
                         plain("Catname"),
                         plain("Catcolor"),
                         {"Index", "Index", Kind::Plain},
                         plain("Checkprotocol")}};
        q << TableQuery{"TBL_KUNDEN", false, nullptr,
                        QList<Column>{plain("ID"),
                                      plain("KNUMMER"),
                                      plain("KFIRMA"),
                                      plain("KNAME"),
                                      plain("KSTRASSE"),
                                      plain("KPLZ"),
                                      plain("KORT"),
                                      plain("KKARTE"),
                                      plain("KRABATT"),
                                      plain("KCOMMENT"),
                                      {"KDATUM", "KDATUM", Kind::DateTime},
                                      {"KGEBURTSTAG", "KGEBURTSTAG", Kind::DateTime},
                                      plain("Checkprotocol"),
                                      plain("oKID")}};
        q << TableQuery{"tbl_vwaren", false, "Date",
                        QList<Column>{plain("ID"),
                                      plain("PLU"),
                                      plain("KellnerID"),
                                      plain("ProdName"),
                                      {"ProdPrice", "Preis", Kind::Amount},
                                      plain("ProdTax"),
                                      plain("ProdVol"),
                                      {"Date", "Datum", Kind::Day},
                                      plain("BonNr"),
                                      {"Storno", "Storno", Kind::Bool}} +
                            plainList({"CatID", "Leergut", "Mode", "KundenRabatt", "vZutaten", "vBeilage",
                                       "Checkprotocol", "KassenID", "vZutatenText", "StornoID"})};
        // A closing starts where the one before ended (often the evening
        // before), so it is placed by its end alone.
        q << TableQuery{"tbl_zabschlag", false, "Datumbis",
                        QList<Column>{plain("ID"),
                                      plain("Nr"),
                                      {"Datumvon", "Datumvon", Kind::DateTime},
                                      {"Datumbis", "Datumbis", Kind::DateTime}} +
                            plainList({"PersonalID",    "PersonalName",      "MengeRechnung", "MengeWare",
                                       "Eingabe",       "EingabeSum",        "Ausgabe",       "AusgabeSum",
                                       "StornoWare",    "StornoSum",         "StornoMwSt",    "TotalSum",
                                       "TotalMwSt",     "TotalSumBar",       "TotalMwStBar",  "TotalSumEC",
                                       "TotalMwStEC",   "TotalKundenRabatt", "KassenID",      "Checkprotocol",
                                       "Kassenbestand", "RNummer",           "BNummer"})};
        // A count is dated by the closing that took it over (its number in
        // zZNr); a count still waiting for its closing belongs to no period.
        q << TableQuery{"TBL_ZPROTOKOLL", false, nullptr,
                        plainList({"zZNr", "z500", "z200", "z100", "z50", "z20", "z10", "z5", "z2", "z1",
                                   "z05", "z02", "z01", "z005", "z002", "z001"}),
                        "CAST(zZNr AS VARCHAR(20)) IN (SELECT Nr FROM tbl_zabschlag "
                        "WHERE Datumbis >= ? AND Datumbis <= ?)"};
        return q;
    }();
    return queries;
}

// A number as the regional settings show it: whole numbers as digits, others
// with the decimal comma.
QString germanNumber(double v) {
    if (v == std::floor(v) && std::abs(v) < 1e15) return QString::number(qint64(v));
    return QString::number(v, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
}

// index.txt declares ";" as the field end and CR LF as the record end, with
// no quoting: a ";" or a line break inside a value would cut its record, so
// each becomes "|" (a CR LF pair one "|").  The first column is the table's
// number and is left as it is.
QString gdpduCellText(QString cell, int column) {
    if (column == 0) return cell;
    cell.replace(QStringLiteral("\r\n"), QStringLiteral("|"));
    for (const QChar c : {QLatin1Char(';'), QLatin1Char('\r'), QLatin1Char('\n')})
        cell.replace(c, QLatin1Char('|'));
    return cell;
}

QString cellText(const QVariant& v, Kind kind, const QSqlDatabase& db) {
    Q_UNUSED(db);
    if (v.isNull() || !v.isValid()) return QString();
    switch (kind) {
    case Kind::Amount:
        return formatAmount(v.toDouble());
    case Kind::Day: {
        const QDateTime t = sql::readDate(v);
        return t.isValid() ? t.toString(QStringLiteral("yyyyMMdd")) : v.toString();
    }
    case Kind::DateTime: {
        const QDateTime t = sql::readDate(v);
        return t.isValid() ? formatDateTimeText(t) : v.toString();
    }
    case Kind::Bool: {
        const bool on = v.metaType().id() == QMetaType::QString
                            ? (v.toString() != "0" && !v.toString().isEmpty())
                            : v.toLongLong() != 0;
        return on ? QStringLiteral("True") : QStringLiteral("False");
    }
    case Kind::Plain:
        break;
    }
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return germanNumber(v.toDouble());
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDateTime:
        return formatDateTimeText(v.toDateTime());
    default:
        return v.toString();
    }
}

QDate parseDay(const QString& text) {
    return QDate::fromString(text.trimmed().left(10), QStringLiteral("dd.MM.yyyy"));
}

QString appFile(const QString& relative) {
    return appPath(relative);
}

// A file copied onto the medium, readable by its owner alone.
std::optional<QString> copyOwnerOnly(const QString& source, const QString& target) {
    const FileWriteResult copied = copyFileBinary(source, target, /*ownerOnly=*/true);
    if (copied) return std::nullopt;
    return QStringLiteral("Die Datei %1 konnte nicht nach %2 kopiert werden.\r\n%3")
        .arg(source, target, copied.error());
}

// Writes bytes to a working file that only its owner may read.
std::optional<QString> writeOwnerOnly(const QString& path, const QByteArray& bytes) {
    const FileWriteResult written = replaceFileContents(path, bytes, {.ownerOnly = true});
    if (written) return std::nullopt;
    return QStringLiteral("Die Datei %1 konnte nicht geschrieben werden.\r\n%2").arg(path, written.error());
}

// Why `xml` is no description the auditors' tools would take: not
// well-formed, or no DataSet with its Media; "" when it is.
QString gdpduIndexFault(const QByteArray& xml) {
    QXmlStreamReader reader(xml);
    bool dataSet = false, media = false;
    int depth = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            ++depth;
            if (depth == 1) dataSet = reader.name() == QLatin1String("DataSet");
            if (depth == 2 && reader.name() == QLatin1String("Media")) media = true;
        } else if (reader.isEndElement()) {
            --depth;
        }
    }
    if (reader.hasError())
        return QStringLiteral("Zeile %1, Spalte %2: %3")
            .arg(reader.lineNumber())
            .arg(reader.columnNumber())
            .arg(reader.errorString());
    if (!dataSet || !media) return QStringLiteral("kein Element DataSet mit Media.");
    return {};
}

} // namespace

std::optional<GdpduSupplier> gdpduSupplier(const QString& firma, const QString& inhaber, const QString& plz,
                                           const QString& ort, const QString& steuernr, QString* refusal) {
    GdpduSupplier s;
    s.name = firma.isEmpty() ? inhaber : firma + QStringLiteral(", ") + inhaber;
    if (s.name.isEmpty()) {
        if (refusal) *refusal = QStringLiteral("0185");
        return std::nullopt;
    }
    if (plz.isEmpty() && ort.isEmpty()) {
        if (refusal) *refusal = QStringLiteral("0186");
        return std::nullopt;
    }
    s.location = plz + QLatin1Char(' ') + ort;
    s.comment = firma.isEmpty() ? steuernr : firma + QStringLiteral(", ") + steuernr;
    return s;
}

qsizetype xmlUnfitCharacterAt(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            ++i; // a character beyond U+FFFF, which XML holds
            continue;
        }
        const bool fit =
            c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD);
        if (!fit) return i;
    }
    return -1;
}

QString xmlUnfitFieldText(const QString& label, const QString& text) {
    const qsizetype at = xmlUnfitCharacterAt(text);
    if (at < 0) return {};
    return QStringLiteral("„%1“ enthält an Stelle %2 das Steuerzeichen U+%3, das die Beschreibung "
                          "der Prüfdaten (index.xml) nicht aufnehmen kann. Bitte entfernen Sie es.")
        .arg(label)
        .arg(at + 1)
        .arg(QString::number(text.at(at).unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0')));
}

QString transliterateUmlauts(QString text) {
    const std::pair<const char16_t*, const char*> pairs[] = {
        {u"Ä", "Ae"}, {u"Ü", "Ue"}, {u"Ö", "Oe"}, {u"ä", "ae"}, {u"ü", "ue"}, {u"ö", "oe"}, {u"ß", "ss"}};
    for (const auto& [from, to] : pairs)
        text.replace(QString::fromUtf16(from), QLatin1String(to));
    return text;
}

QByteArray gdpduIndexXml(const GdpduSupplier& supplier, const QString& mediumName, const QDate& today,
                         const QString& indexTxt) {
    auto value = [](const QString& text) { return xmlEscaped(transliterateUmlauts(text.trimmed())); };
    QStringList lines;
    lines << QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")
          << QStringLiteral("<!DOCTYPE DataSet SYSTEM \"gdpdu-01-09-2004.dtd\">")
          << QStringLiteral("<DataSet>") << QStringLiteral("<Version>1.0</Version>")
          << QStringLiteral("<DataSupplier>")
          << QStringLiteral("<Name>") + value(supplier.name) + QStringLiteral("</Name>")
          << QStringLiteral("<Location>") + value(supplier.location) + QStringLiteral("</Location>")
          << QStringLiteral("<Comment>") +
                 xmlEscaped(transliterateUmlauts(QStringLiteral("Datentraegerüberlassung nach GDPdU vom ") +
                                                 longDateText(today) + QStringLiteral(", ") +
                                                 supplier.comment)) +
                 QStringLiteral("</Comment>")
          << QStringLiteral("</DataSupplier>") << QStringLiteral("<Media>")
          << QStringLiteral("<Name>") + value(mediumName) + QStringLiteral("</Name>");
    QString text = lines.join(kCrLf) + kCrLf;
    if (!indexTxt.isNull()) text += indexTxt.trimmed() + kCrLf;
    return text.toUtf8();
}

QString keepIndexTables(const QString& indexTxt, const QStringList& files) {
    static const QRegularExpression table(QStringLiteral("<Table>.*?</Table>\\s*"),
                                          QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression url(QStringLiteral("<URL>\\s*(.*?)\\s*</URL>"));
    QString out;
    qsizetype from = 0;
    for (auto it = table.globalMatch(indexTxt); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += indexTxt.mid(from, m.capturedStart() - from);
        from = m.capturedEnd();
        if (files.contains(url.match(m.captured()).captured(1), Qt::CaseInsensitive)) out += m.captured();
    }
    return out + indexTxt.mid(from);
}

std::optional<QString> writeGdpduIndex(const GdpduSupplier& supplier, const QString& mediumName,
                                       const QStringList* tableFiles) {
    const std::pair<const char*, const QString*> fields[] = {{"Datenlieferant", &supplier.name},
                                                             {"Ort des Datenlieferanten", &supplier.location},
                                                             {"Kommentar", &supplier.comment},
                                                             {"Name der Medien", &mediumName}};
    for (const auto& [label, text] : fields)
        if (const QString refusal = xmlUnfitFieldText(QString::fromUtf8(label), *text); !refusal.isEmpty())
            return QStringLiteral("index.xml wurde nicht geschrieben: ") + refusal;
    bool found = false;
    QString indexTxt = readFileTrimmed(QStringLiteral("gdpdu\\index.txt"), &found);
    const QString indexTxtPath = QDir::toNativeSeparators(appFile(QStringLiteral("gdpdu\\index.txt")));
    if (!found)
        return QStringLiteral("index.xml wurde nicht geschrieben: Die Beschreibung der Tabellen %1 fehlt "
                              "oder kann nicht gelesen werden.")
            .arg(indexTxtPath);
    if (tableFiles) indexTxt = keepIndexTables(indexTxt, *tableFiles);
    const QByteArray xml = gdpduIndexXml(supplier, mediumName, QDate::currentDate(), indexTxt);
    if (const QString fault = gdpduIndexFault(xml); !fault.isEmpty())
        return QStringLiteral("index.xml wurde nicht geschrieben: Mit der Beschreibung der Tabellen %1 "
                              "ergibt sich kein gültiges XML (%2) Ist die Datei unvollständig?")
            .arg(indexTxtPath, fault);
    const QString path = appFile(QStringLiteral("gdpdu\\index.xml"));
    QDir().mkpath(QFileInfo(path).absolutePath());
    return writeOwnerOnly(path, xml);
}

std::optional<QList<GdpduListLine>> parseGdpduTableList(const QString& text, QString* error) {
    QList<GdpduListLine> lines;
    const QStringList raw = text.trimmed().split(kCrLf);
    for (int i = 0; i < raw.size(); ++i) {
        const QString& line = raw[i];
        const QStringList parts = line.split(QStringLiteral("|#|"));
        if (parts.size() < 3) {
            // An empty file has one empty line, which names no table either.
            if (line.trimmed().isEmpty()) continue;
            if (error)
                *error = QStringLiteral("data\\import_csv.ini, Zeile %1: \"%2\" hat keine drei Teile.")
                             .arg(i + 1)
                             .arg(line);
            return std::nullopt;
        }
        if (parts[0].isEmpty()) continue;
        bool ok = false;
        const int count = parts[2].trimmed().toInt(&ok);
        if (!ok || count < 1) {
            if (error)
                *error = QStringLiteral("data\\import_csv.ini, Zeile %1: \"%2\" ist keine Spaltenzahl.")
                             .arg(i + 1)
                             .arg(parts[2]);
            return std::nullopt;
        }
        lines << GdpduListLine{parts[0], parts[1], count};
    }
    return lines;
}

QStringList gdpduTableNames() {
    QStringList names;
    for (const TableQuery& q : tableQueries())
        names << QString::fromLatin1(q.table);
    return names;
}

std::optional<GdpduTable> loadGdpduTable(const QString& table, int columns, const QString& from,
                                         const QString& to, QString* error) {
    auto fail = [error](const QString& why) -> std::optional<GdpduTable> {
        if (error) *error = why;
        return std::nullopt;
    };
    const TableQuery* query = nullptr;
    for (const TableQuery& q : tableQueries())
        if (table == QLatin1String(q.table)) query = &q;
    if (!query) return fail(QStringLiteral("Die Tabelle \"%1\" ist nicht bekannt.").arg(table));
    if (columns > query->columns.size())
        return fail(
            QStringLiteral("Die Tabelle \"%1\" hat nur %2 Spalten.").arg(table).arg(query->columns.size()));

    const QSqlDatabase db = query->protocol ? objConnProtokol() : objConn();
    QStringList select;
    for (int c = 0; c < columns; ++c) {
        const QString expression = QString::fromLatin1(query->columns[c].expression);
        select << (expression == QLatin1String("Index") ? sql::indexColumn(db) : expression);
    }
    QString statement = QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) +
                        QStringLiteral(" FROM ") + QString::fromLatin1(query->table);
    QVariantList values;
    if ((query->periodColumn || query->periodCondition) && !from.trimmed().isEmpty()) {
        const QDate fromDay = parseDay(from);
        const QDate toDay = parseDay(to);
        if (!fromDay.isValid() || !toDay.isValid())
            return fail(
                QStringLiteral("Der Zeitraum \"%1\" bis \"%2\" ist kein gültiges Datum.").arg(from, to));
        statement +=
            QStringLiteral(" WHERE ") +
            (query->periodColumn
                 ? QStringLiteral("%1 >= ? AND %1 <= ?").arg(QString::fromLatin1(query->periodColumn))
                 : QString::fromLatin1(query->periodCondition));
        values << sql::dateValue(db, fromDay.startOfDay())
               << sql::dateValue(db, QDateTime(toDay, QTime(23, 59, 59)));
    }
    QSqlQuery q(db);
    QString sqlError;
    if (!sql::run(q, statement, values, &sqlError))
        return fail(QStringLiteral("Die Tabelle \"%1\" kann nicht gelesen werden: %2").arg(table, sqlError));
    GdpduTable out;
    for (int c = 0; c < columns; ++c)
        out.columns << QString::fromLatin1(query->columns[c].name);
    while (q.next()) {
        QStringList row;
        for (int c = 0; c < columns; ++c) {
            row << gdpduCellText(cellText(q.value(c), query->columns[c].kind, db), c);
        }
        out.rows << row;
    }
    return out;
}

QByteArray gdpduCsvBytes(const GdpduTable& table, QStringList* changedLines) {
    if (changedLines) changedLines->clear();
    if (table.columns.isEmpty() && table.rows.isEmpty()) return kCrLf.toLatin1();
    QStringList lines;
    auto line = [](const QStringList& fields) {
        QString l;
        for (const QString& f : fields)
            l += f + QLatin1Char(';');
        return l;
    };
    lines << line(table.columns);
    for (const QStringList& row : table.rows)
        lines << line(row);
    // One record per line: a control character left in a cell becomes "?".
    Windows1252File file = windows1252Records(lines);
    if (changedLines) *changedLines = file.changedLines;
    return file.bytes;
}

std::optional<QString> writeGdpduCsv(const QString& path, const GdpduTable& table,
                                     QStringList* changedLines) {
    return writeOwnerOnly(path, gdpduCsvBytes(table, changedLines));
}

std::optional<QString> checkGdpduOptions(const GdpduExportOptions& o, const QString& repeatedPassword) {
    if (o.mediumName.trimmed().isEmpty()) return QStringLiteral("Geben Sie den Namen der Medien ein.");
    if (const QString refusal = xmlUnfitFieldText(QStringLiteral("Name der Medien"), o.mediumName);
        !refusal.isEmpty())
        return refusal;
    if (o.zip && o.encrypt) {
        if (o.password != repeatedPassword) return getLangText(QStringLiteral("0187"));
        if (o.password.trimmed().isEmpty())
            return QStringLiteral("Ein verschlüsseltes Archiv braucht ein Passwort.");
        if (auto refusal = zipPasswordRefusal(o.password)) return refusal;
    }
    return std::nullopt;
}

namespace {

// What an export killed half-way leaves beside the medium: the build under
// ".NAME.neu-…" and, in the moment between two renames, the earlier export
// under ".NAME.alt-…".  The earlier export goes back in its place when that
// is empty; everything else of ours goes.
void clearGdpduLeftovers(const QDir& target, const QString& entry) {
    const QString building = QLatin1Char('.') + entry + QStringLiteral(".neu-");
    const QString aside = QLatin1Char('.') + entry + QStringLiteral(".alt-");
    const QString placed = target.filePath(entry);
    const QFileInfoList found =
        target.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& fi : found) {
        const QString name = fi.fileName();
        if (!name.startsWith(building) && !name.startsWith(aside)) continue;
        if (name.startsWith(aside) && !QFileInfo::exists(placed) &&
            std::rename(QFile::encodeName(fi.filePath()).constData(),
                        QFile::encodeName(placed).constData()) == 0)
            continue;
        if (fi.isDir() && !fi.isSymLink())
            QDir(fi.filePath()).removeRecursively();
        else
            QFile::remove(fi.filePath());
    }
}

// An exclusive lock on a lock file, held from construction to destruction
// (the system lets go of it when the process ends, however it ends).  Two
// tills exporting under one name into one folder would otherwise clear each
// other's unfinished build and place what is left of it as complete.  The
// file goes again with the lock, so a folder holds one only while an export
// runs (or after one was killed, until the next one).
class ExportLock {
public:
    explicit ExportLock(const QString& lockFile) : m_path(QFile::encodeName(lockFile)) {
        // A lock on a file that its holder removed meanwhile locks nothing:
        // the name must still lead to the locked file.
        for (int attempt = 0; attempt < 3; ++attempt) {
            m_fd = ::open(m_path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (m_fd < 0) {
                m_error = QStringLiteral("Die Sperrdatei %1 kann nicht angelegt werden: %2")
                              .arg(QDir::toNativeSeparators(lockFile),
                                   QString::fromLocal8Bit(std::strerror(errno)));
                return;
            }
            if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
                const int error = errno;
                release(false);
                m_busy = error == EWOULDBLOCK;
                if (!m_busy)
                    m_error = QStringLiteral("Die Sperrdatei %1 kann nicht gesperrt werden: %2")
                                  .arg(QDir::toNativeSeparators(lockFile),
                                       QString::fromLocal8Bit(std::strerror(error)));
                return;
            }
            struct stat held;
            struct stat named;
            if (::fstat(m_fd, &held) == 0 && ::stat(m_path.constData(), &named) == 0 &&
                held.st_dev == named.st_dev && held.st_ino == named.st_ino)
                return;
            release(false);
        }
        m_busy = true;
    }
    ~ExportLock() { release(true); }
    ExportLock(const ExportLock&) = delete;
    ExportLock& operator=(const ExportLock&) = delete;
    bool held() const { return m_fd >= 0; }
    bool busy() const { return m_busy; }
    QString error() const { return m_error; }

private:
    void release(bool removeFile) {
        if (m_fd < 0) return;
        if (removeFile) ::unlink(m_path.constData());
        ::close(m_fd);
        m_fd = -1;
    }
    QByteArray m_path;
    int m_fd = -1;
    bool m_busy = false;
    QString m_error;
};

// The lock of one export name in the target folder.
QString exportLockFile(const QDir& target, const QString& entry) {
    return target.filePath(QLatin1Char('.') + entry + QStringLiteral(".lock"));
}

// Puts the finished folder `built` in the place of `placed`, keeping the
// earlier export whole there until then: both are swapped in one step where
// the file system can (the earlier one then lies at `built`), else the
// earlier one is moved aside, the new one in, and the earlier one back when
// that fails.  The earlier export is deleted only after the new one is in.
std::optional<QString> swapInGdpduFolder(const QString& built, const QString& placed, const QString& aside) {
    const QByteArray from = QFile::encodeName(built);
    const QByteArray to = QFile::encodeName(placed);
    auto failed = [&] {
        return QStringLiteral("Der Ordner %1 kann nicht ersetzt werden: %2")
            .arg(placed, QString::fromLocal8Bit(std::strerror(errno)));
    };
    if (!QFileInfo::exists(placed)) {
        if (std::rename(from.constData(), to.constData()) != 0) return failed();
        return std::nullopt;
    }
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0) {
        QDir(built).removeRecursively();
        return std::nullopt;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return failed();
    const QByteArray asideName = QFile::encodeName(aside);
    if (std::rename(to.constData(), asideName.constData()) != 0) return failed();
    if (std::rename(from.constData(), to.constData()) != 0) {
        const auto error = failed();
        std::rename(asideName.constData(), to.constData());
        return error;
    }
    QDir(aside).removeRecursively();
    return std::nullopt;
}

} // namespace

bool gdpduExportExists(const GdpduExportOptions& o) {
    const QString medium = o.mediumName.trimmed();
    if (medium.isEmpty()) return false;
    const QFileInfo placed(QDir(o.targetFolder).filePath(o.zip ? medium + QStringLiteral(".zip") : medium));
    if (o.zip) return placed.isFile();
    return placed.isDir() &&
           !QDir(placed.filePath())
                .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

bool confirmGdpduReplace(const GdpduExportOptions& o) {
    const QString medium = o.mediumName.trimmed();
    // An earlier export that a killed one left aside is back in its place
    // before anyone is asked about it.
    // Only while no other export of the name runs: its unfinished build is
    // no leftover.
    if (!medium.isEmpty() && QFileInfo(o.targetFolder).isDir()) {
        const QString entry = o.zip ? medium + QStringLiteral(".zip") : medium;
        const ExportLock lock(exportLockFile(QDir(o.targetFolder), entry));
        if (lock.held()) clearGdpduLeftovers(QDir(o.targetFolder), entry);
    }
    if (!gdpduExportExists(o)) return true;
    const QString prompt =
        QStringLiteral(
            "%1 enthält schon einen Export „%2“.\r\nSoll er durch den neuen Export ersetzt werden?")
            .arg(QDir::toNativeSeparators(o.targetFolder), o.zip ? medium + QStringLiteral(".zip") : medium);
    return MsgCstm(prompt, QStringLiteral("Export ersetzen"), 4, 2, false,
                   {QStringLiteral("ja"), QStringLiteral("nein")}) == 1;
}

GdpduExportResult runGdpduExport(const GdpduExportOptions& o,
                                 const std::function<void(int, const QString&)>& progress) {
    GdpduExportResult result;
    const QString medium = o.mediumName.trimmed();
    const QDir target(o.targetFolder);
    const QString mediumFolder = target.filePath(medium);
    const QString archive = target.filePath(medium + QStringLiteral(".zip"));
    auto failWith = [&](const QString& why) {
        result.error = why;
        return result;
    };

    if (!QFileInfo(o.targetFolder).isDir())
        return failWith(QStringLiteral("Der Ordner %1 ist nicht vorhanden.").arg(o.targetFolder));
    // One export of a name into a folder at a time, from whichever till; and
    // one export at a time through this program folder's gdpdu folder, where
    // index.xml and the table files are written before they are placed.
    const QString entry = o.zip ? medium + QStringLiteral(".zip") : medium;
    const ExportLock targetLock(exportLockFile(target, entry));
    if (!targetLock.held()) {
        result.busy = targetLock.busy();
        return failWith(targetLock.busy()
                            ? QStringLiteral("In %1 wird gerade ein anderer Export „%2“ geschrieben (von "
                                             "dieser oder einer anderen Kasse). Es wurde nichts "
                                             "geschrieben; bitte versuchen Sie es danach noch einmal.")
                                  .arg(QDir::toNativeSeparators(o.targetFolder), entry)
                            : targetLock.error());
    }
    const QString staging = appFile(QStringLiteral("gdpdu"));
    QDir().mkpath(staging);
    const ExportLock stagingLock(QDir(staging).filePath(QStringLiteral(".export.lock")));
    if (!stagingLock.held()) {
        result.busy = stagingLock.busy();
        return failWith(stagingLock.busy() ? QStringLiteral("Dieses Programm schreibt gerade einen anderen "
                                                            "Export. Es wurde nichts geschrieben; bitte "
                                                            "versuchen Sie es danach noch einmal.")
                                           : stagingLock.error());
    }
    // Whatever of the name is left beside the medium now is a killed export's.
    clearGdpduLeftovers(target, entry);
    if (!o.zip && QFileInfo::exists(mediumFolder) && !QFileInfo(mediumFolder).isDir())
        return failWith(QStringLiteral("Der Ordner %1 kann nicht angelegt werden.").arg(mediumFolder));
    if (o.zip && QFileInfo::exists(archive) && !QFileInfo(archive).isFile())
        return failWith(QStringLiteral("Das Archiv %1 kann nicht geschrieben werden.").arg(archive));
    // The table list is read first, so a broken list stops before anything is placed.
    QList<GdpduListLine> list;
    const QString listPath = QStringLiteral("data\\import_csv.ini");
    if (fileExists(listPath)) {
        QString error;
        const auto parsed = parseGdpduTableList(readFileTrimmed(listPath), &error);
        if (!parsed) return failWith(error);
        list = *parsed;
    }
    // An export of the same name is replaced whole, never added to: what
    // the medium holds must be exactly what its index.xml describes.
    if (!o.replaceConfirmed && !confirmGdpduReplace(o)) {
        result.cancelled = true;
        return result;
    }

    // Built beside the old one under a passing name and put in its place at
    // the end, so a failed export leaves the earlier one as it was.
    const QString buildName =
        QStringLiteral(".%1.neu-XXXXXX").arg(o.zip ? medium + QStringLiteral(".zip") : medium);
    QString building;
    std::unique_ptr<QTemporaryDir> buildFolder;
    if (o.zip) {
        // A free name only: libzip makes the archive itself (it opens no
        // empty file).
        QTemporaryFile file(target.filePath(buildName));
        if (!file.open())
            return failWith(QStringLiteral("Das Archiv %1 kann nicht geschrieben werden: %2")
                                .arg(archive, file.errorString()));
        building = file.fileName();
    } else {
        buildFolder = std::make_unique<QTemporaryDir>(target.filePath(buildName)); // 0700
        if (!buildFolder->isValid())
            return failWith(QStringLiteral("Der Ordner %1 kann nicht angelegt werden.").arg(mediumFolder));
        building = buildFolder->path();
    }
    bool finished = false;
    const auto cleanUp = qScopeGuard([&] {
        if (!finished && o.zip) QFile::remove(building);
    });

    clsZip zip;
    zip.ZipFile = building;
    zip.Encrypt = o.zip && o.encrypt;
    zip.StoreFolderNames = false;
    zip.RecurseSubDirs = false;
    zip.PasswordRequest = [&o](QString& password, int, bool, bool&) { password = o.password; };

    auto place = [&](const QString& source, const QString& name) -> std::optional<QString> {
        if (o.zip) {
            zip.ClearFileSpecs();
            zip.AddFileSpec(source);
            zip.Zip();
            if (!zip.Success())
                return QStringLiteral("Die Datei %1 konnte nicht archiviert werden: %2")
                    .arg(name, zip.errorString());
            // libzip makes a new archive with the default rights and keeps
            // the rights of one it adds to: the first entry (the DTD, no
            // data) is all that is ever readable by others, and not for long.
            if (!QFile::setPermissions(building, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
                return QStringLiteral("Das Archiv %1 kann nicht geschützt werden.").arg(archive);
            return std::nullopt;
        }
        return copyOwnerOnly(source, QDir(building).filePath(name));
    };
    auto placed = [&](const QString& name) {
        result.files << name;
        if (progress) progress(int(result.files.size()), name);
        pumpMessages();
    };

    // The description names the tables of this export and no others.
    QStringList tableFiles;
    for (const GdpduListLine& line : std::as_const(list))
        tableFiles << line.file + QStringLiteral(".csv");
    if (auto error = writeGdpduIndex(o.supplier, medium, &tableFiles)) return failWith(*error);
    const QString dtd = appFile(QStringLiteral("gdpdu\\gdpdu-01-09-2004.dtd"));
    const QString index = appFile(QStringLiteral("gdpdu\\index.xml"));
    if (!QFileInfo(dtd).isFile()) return failWith(QStringLiteral("Die Datei %1 fehlt.").arg(dtd));
    if (auto error = place(dtd, QStringLiteral("gdpdu-01-09-2004.dtd"))) return failWith(*error);
    placed(QStringLiteral("gdpdu-01-09-2004.dtd"));
    const auto indexError = place(index, QStringLiteral("index.xml"));
    QFile::remove(index);
    if (indexError) return failWith(*indexError);
    placed(QStringLiteral("index.xml"));

    for (const GdpduListLine& line : std::as_const(list)) {
        QString error;
        const auto table = loadGdpduTable(line.table, line.columns, o.from, o.to, &error);
        pumpMessages();
        if (!table) return failWith(error);
        const QString name = line.file + QStringLiteral(".csv");
        const QString csv = appFile(QStringLiteral("gdpdu\\") + name);
        QStringList changed;
        if (auto e = writeGdpduCsv(csv, *table, &changed)) return failWith(*e);
        if (!changed.isEmpty()) result.changedNotes << changedLinesNote(name, changed);
        const auto placeError = place(csv, name);
        QFile::remove(csv);
        if (placeError) return failWith(*placeError);
        placed(name);
    }

    if (o.zip) {
        if (const FileWriteResult synced = syncFileToDisk(building); !synced)
            return failWith(QStringLiteral("Das Archiv %1 kann nicht geschrieben werden.\r\n%2")
                                .arg(archive, synced.error()));
        // rename(2) puts the new archive in the old one's place in one step.
        if (std::rename(QFile::encodeName(building).constData(), QFile::encodeName(archive).constData()) != 0)
            return failWith(QStringLiteral("Das Archiv %1 kann nicht geschrieben werden: %2")
                                .arg(archive, QString::fromLocal8Bit(std::strerror(errno))));
    } else {
        buildFolder->setAutoRemove(false);
        const QString aside =
            target.filePath(QStringLiteral(".%1.alt-%2").arg(medium).arg(QCoreApplication::applicationPid()));
        if (auto error = swapInGdpduFolder(building, mediumFolder, aside)) {
            if (QFileInfo::exists(building)) QDir(building).removeRecursively();
            return failWith(*error);
        }
    }
    finished = true;
    return result;
}

QString exportGdpduDatabaseCopy(const QString& folder) {
    if (sql::backend(objConn()) != sql::Backend::SQLite)
        return QStringLiteral("Die Datenbankkopie gibt es nur für die eingebettete Datenbankdatei; "
                              "die Daten eines Datenbankservers sichert dessen Verwaltung.");
    const QString target = QDir(folder).filePath(QStringLiteral("db_gdpdu.mdb"));
    QString error;
    if (!copyDatabaseTo(target, &error))
        return QStringLiteral("Beim Export ist ein Fehler aufgetreten.") + kCrLf + error;
    // Compacting closes the main connection; it is opened again at once.  The
    // embedded file has no database password, so no password step follows.
    const bool compacted = compactDatabaseFile(target, QString(), &error);
    QString reopenError;
    reopenDatabase(&reopenError);
    if (!compacted) return QStringLiteral("Beim Export ist ein Fehler aufgetreten.") + kCrLf + error;
    return QString();
}
