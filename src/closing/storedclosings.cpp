/*
 * Reads stored closings back from tbl_zabschlag for display and export. listStoredClosings fetches
 * the closings of a range, storedClosingRows turns them into text rows, and
 * storedClosingExportBytes reads each requested number afresh with all its export columns. Titles
 * come separately from storedClosingExportTitles and must keep the order of the export's column
 * table, as the two are matched by position alone.
 */
#include "closing/storedclosings.h"

#include "core/convert.h"
#include "core/database.h"
#include "core/journal.h"
#include "core/language.h"
#include "core/sqldialect.h"

#include <QSqlQuery>
#include <QVariant>

QList<StoredClosing> listStoredClosings(const QDateTime& from, const QDateTime& to, bool newestFirst,
                                        bool* ok) {
    const QSqlDatabase db = objConn();
    // The condition that is always true lets each bound add its own AND, whether none, one or both
    // are given.
    QString statement = QStringLiteral("SELECT ID, Nr, DatumBis, TotalSum FROM tbl_zabschlag WHERE 1 = 1");
    QVariantList values;
    if (from.isValid()) {
        statement += QStringLiteral(" AND DatumBis >= ?");
        values << sql::dateValue(db, from);
    }
    if (to.isValid()) {
        statement += QStringLiteral(" AND DatumBis <= ?");
        values << sql::dateValue(db, to);
    }
    // Nr is stored as text and would sort 10 before 9, so the ID gives the order.
    statement += newestFirst ? QStringLiteral(" ORDER BY ID DESC") : QStringLiteral(" ORDER BY ID");
    QSqlQuery q(db);
    QList<StoredClosing> list;
    const bool ran = sql::run(q, statement, values);
    if (ok) *ok = ran;
    if (!ran) return list;
    while (q.next())
        list.append({q.value(1).toString(), sql::readDate(q.value(2)), q.value(3).toDouble()});
    pumpMessages();
    return list;
}

ReportRows storedClosingRows(const QList<StoredClosing>& closings, bool adminPanel) {
    ReportRows rows;
    for (const StoredClosing& c : closings)
        rows.append({c.nr, formatDateTimeText(c.datumBis), formatAmount(c.totalSum)});
    // The list never comes back empty: without closings it holds one row, whose third cell carries
    // the message or stays blank in the administration area.
    if (rows.isEmpty())
        rows.append({QString(), QString(), adminPanel ? QString() : getLangText(QStringLiteral("0464"))});
    return rows;
}

QStringList storedClosingExportTitles(bool adminPanel) {
    if (adminPanel)
        return {QStringLiteral("Belegnummer"),   QStringLiteral("Datumvon"),     QStringLiteral("Datumbis"),
                QStringLiteral("PersonalID"),    QStringLiteral("PersonalName"), QStringLiteral("MengeRechnung"),
                QStringLiteral("MengeWare"),     QStringLiteral("Einlage"),      QStringLiteral("EinlageSum"),
                QStringLiteral("Entnahme"),      QStringLiteral("EntnahmeSum"),  QStringLiteral("StornoWare"),
                QStringLiteral("StornoSum"),     QStringLiteral("StornoMwSt"),   QStringLiteral("TotalSum"),
                QStringLiteral("TotalMwSt"),     QStringLiteral("TotalSumBar"),  QStringLiteral("TotalMwStBar"),
                QStringLiteral("TotalSumEC"),    QStringLiteral("TotalMwStEC"),  QStringLiteral("TotalKundenRabatt")};
    QStringList titles;
    // Gives 21 text codes padded to four digits, from 439 as "0439" to 459 as "0459".
    for (int code = 439; code <= 459; ++code)
        titles << getLangText(QStringLiteral("%1").arg(code, 4, 10, QLatin1Char('0')));
    return titles;
}

// Builds the whole export as one text and converts it at the end. Values go out as they are,
// without quoting, so a semicolon inside a name would start a new column.
QByteArray storedClosingExportBytes(const QStringList& titles, const QStringList& numbers,
                                    QStringList* changedLines) {
    enum Kind { Plain, Date, Amount };
    // The order here is the order of the exported columns and has to match the titles. Kind
    // decides how a value is written; the loop below runs over exactly these 21 entries.
    static const struct {
        const char* column;
        Kind kind;
    } fields[21] = {{"Nr", Plain},           {"DatumVon", Date},         {"DatumBis", Date},
                    {"PersonalID", Plain},   {"PersonalName", Plain},    {"MengeRechnung", Plain},
                    {"MengeWare", Plain},    {"Eingabe", Plain},         {"EingabeSum", Amount},
                    {"Ausgabe", Plain},      {"AusgabeSum", Amount},     {"StornoWare", Plain},
                    {"StornoSum", Amount},   {"StornoMwSt", Amount},     {"TotalSum", Amount},
                    {"TotalMwSt", Amount},   {"TotalSumBar", Amount},    {"TotalMwStBar", Amount},
                    {"TotalSumEC", Amount},  {"TotalMwStEC", Amount},    {"TotalKundenRabatt", Amount}};
    QStringList columns;
    for (const auto& f : fields)
        columns << QString::fromLatin1(f.column);
    // Only the fixed column names are put into the statement text; the closing number is bound as
    // a value.
    const QString statement =
        QStringLiteral("SELECT %1 FROM tbl_zabschlag WHERE Nr = ? ORDER BY ID").arg(columns.join(QStringLiteral(", ")));

    QString out;
    for (const QString& t : titles)
        out += t + QLatin1Char(';');
    out += QStringLiteral("\r\n");
    const QSqlDatabase db = objConn();
    for (const QString& nr : numbers) {
        QSqlQuery q(db);
        // One line per number: should several rows share a Nr, the one with the lowest ID is
        // taken. A failed read is skipped like a missing closing.
        if (!sql::run(q, statement, {nr}) || !q.next()) continue;
        for (int i = 0; i < 21; ++i) {
            const QVariant v = q.value(i);
            switch (fields[i].kind) {
            case Plain:
                out += v.isNull() ? QString() : v.toString();
                break;
            case Date: {
                const QDateTime t = sql::readDate(v);
                out += t.isValid() ? formatDateTimeText(t) : QString();
                break;
            }
            case Amount:
                // A null amount reads as 0 and is written as a formatted zero, whereas null texts
                // and invalid dates leave the column empty.
                out += formatAmount(v.toDouble());
                break;
            }
            out += QLatin1Char(';');
        }
        out += QStringLiteral("\r\n");
        pumpMessages();
    }
    // The conversion reports the lines it changed, and the caller gets them if it asked for them.
    Windows1252File file = windows1252File(out);
    if (changedLines) *changedLines = file.changedLines;
    return file.bytes;
}
