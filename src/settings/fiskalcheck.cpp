/*
 * The check recomputes the stamp of each stamped row in three tables and compares it with the
 * stored one, while watching the running ids for gaps. A small table describes each area by its
 * statement and stamp function, so one loop serves all three. Findings go two ways: into the
 * result list row by row, and into the CSV report as one block per table. The report is deleted
 * and begun anew before the first table is read, and a running line count is carried through the
 * appends so that changed lines can be named by their position in the file.
 */
#include "settings/fiskalcheck.h"

#include "core/convert.h"
#include "core/database.h"
#include "core/filehelpers.h"
#include "core/journal.h"
#include "core/programfolder.h"
#include "core/scrambler.h"
#include "core/sqldialect.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

namespace {

const QString kReport = QStringLiteral("postemp\\Checksum.csv");

// The stamp functions read columns by position, so a statement must keep the order id, time, text,
// stamp; a price may only follow as column 4.
struct CheckedTable {
    QString area;
    bool protocol;
    QString statement; // id, time, text, stamp, [price]
    QString (*stamp)(const QSqlQuery&);
};

QString billRowStamp(const QSqlQuery& q) {
    return billStamp(sql::readDate(q.value(1)), q.value(2).toString());
}
// Takes the article name and the price (columns 2 and 4), so it fits only the statement that also
// selects ProdPrice.
QString soldLineRowStamp(const QSqlQuery& q) {
    return soldLineStamp(q.value(2).toString(), q.value(4).toDouble());
}
QString journalRowStamp(const QSqlQuery& q) {
    return journalStamp(sql::readDate(q.value(1)), q.value(2).toString());
}

// Appends `text` to the report, whose lines so far are `lines`; counts its
// lines on and notes those that had to change.
FileWriteResult appendReport(const QString& text, int& lines, QStringList& changedLines) {
    const Windows1252File file = windows1252File(text, lines + 1);
    const FileWriteResult written = appendToFileEnd(appPath(kReport), file.bytes, {.ownerOnly = true});
    // On failure the count and the changed lines stay as they were, since nothing of this text may
    // be reported as written.
    if (!written) return written;
    changedLines << file.changedLines;
    lines += int(text.count(QLatin1Char('\n')));
    return written;
}

} // namespace

// Compares dates and ignores the clock: 23:59 to 00:01 on the next day counts as 1. From 1
// January, 1 February gives 31 and is allowed, 2 February gives 32 and is not.
int fiskalDayBoundaries(const QDateTime& from, const QDateTime& to) {
    return int(from.date().daysTo(to.date()));
}

bool fiskalPeriodAllowed(const QDateTime& from, const QDateTime& to) {
    return from.isValid() && to.isValid() && fiskalDayBoundaries(from, to) < 32;
}

FiskalCheckResult runFiskalCheck(const QDateTime& from, const QDateTime& to) {
    FiskalCheckResult result;
    const QString crlf = QStringLiteral("\r\n");
    const QString path = appPath(kReport);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);
    int written = 0;
    // Writing the leading blank line first shows whether the report can be written at all before
    // any table is read.
    if (const FileWriteResult w = appendReport(crlf, written, result.changedLines); !w) {
        result.error =
            QStringLiteral("Die Datei %1 kann nicht geschrieben werden.\r\n%2").arg(path, w.error());
        return result;
    }
    const CheckedTable tables[] = {
        {QStringLiteral("Rechnung"), false,
         QStringLiteral("SELECT ID, Datum, Rechnungsnr, Checkprotocol FROM TBL_BESTELLUNGEN "
                        "WHERE Datum >= ? AND Datum < ? ORDER BY ID"),
         billRowStamp},
        {QStringLiteral("verkaufte Artikel"), false,
         QStringLiteral("SELECT ID, Date, ProdName, Checkprotocol, ProdPrice FROM TBL_VWAREN "
                        "WHERE Date >= ? AND Date < ? ORDER BY ID"),
         soldLineRowStamp},
        {QStringLiteral("Auswertung"), true,
         QStringLiteral("SELECT SID, Datum, Aktion, Checkprotocol FROM TBL_AUSWERTUNG "
                        "WHERE Datum >= ? AND Datum < ? ORDER BY SID"),
         journalRowStamp},
    };
    for (const CheckedTable& t : tables) {
        // The audit log has its own connection, and the date values are built for the same
        // connection the query runs on.
        const QSqlDatabase db = t.protocol ? objConnProtokol() : objConn();
        QSqlQuery q(db);
        QString error;
        if (!sql::run(q, t.statement, {sql::dateValue(db, from), sql::dateValue(db, to)}, &error)) {
            result.error =
                QStringLiteral("Der Bereich \"%1\" kann nicht gelesen werden: %2").arg(t.area, error);
            return result;
        }
        const bool journal = t.protocol;
        QString lines;
        qint64 previous = 0;
        while (q.next()) {
            const QString stored = q.value(3).toString();
            if (q.value(3).isNull() || stored.isEmpty()) continue;
            const qint64 id = q.value(0).toLongLong();
            const QString time = formatDateTimeText(sql::readDate(q.value(1)));
            const QString text = q.value(2).toString();
            // A semicolon in an action text would shift the CSV columns. Only the file text is
            // altered; the list and the stamp use the stored text.
            const QString fileText =
                journal ? QString(text).replace(QLatin1Char(';'), QStringLiteral(" | ")) : text;
            // The first stamped row has no predecessor and cannot show a gap. A gap gives one
            // entry with its first number: after id 5, id 8 reports 6.
            if (previous != 0 && id != previous + 1) {
                const QString missing = QStringLiteral("Datensatz (%1) fehlt").arg(previous + 1);
                result.rows << FiskalRow{time, journal ? text : QString(), t.area, missing};
                // Both kinds of line have five fields: time, text, an empty one, area and result.
                // Here the text is empty too.
                lines += time + QStringLiteral(";;;") + t.area + QLatin1Char(';') + missing + crlf;
            }
            previous = id;
            const QString verdict =
                t.stamp(q) == stored ? QStringLiteral("ok") : QStringLiteral("Prüfsumme nicht bestätigt");
            result.rows << FiskalRow{time, text, t.area, verdict};
            lines += time + QLatin1Char(';') + fileText + QStringLiteral(";;") + t.area + QLatin1Char(';') +
                     verdict + crlf;
        }
        pumpMessages();
        // The block is written once the table is read through. If that fails, its rows are already
        // in the result list and stay there.
        if (const FileWriteResult w = appendReport(lines + crlf, written, result.changedLines); !w) {
            result.error =
                QStringLiteral("Die Datei %1 kann nicht geschrieben werden.\r\n%2").arg(path, w.error());
            return result;
        }
    }
    return result;
}

FileWriteResult copyFiskalReport(const QString& folder) {
    return copyFileBinary(kReport, QDir(folder).filePath(QStringLiteral("Checksum.csv")), /*ownerOnly=*/true);
}
