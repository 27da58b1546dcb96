/*
 * These functions do the work behind a database maintenance page: storing connection and backup
 * settings, clearing out backup copies, resetting business data and compacting the embedded file.
 * The saves share one pattern: the setting is written first, and the journal line follows only on
 * success, so a journal entry means the change was stored. Both data resets hand their statements
 * to runAll, which applies them as one transaction. Backup folder names pass through appPath each
 * time they are used, and a blank name ends the call beforehand. Compaction closes with a
 * reconnect, because the rest of the program depends on the main connection.
 */
#include "settings/databasepage.h"

#include "core/database.h"
#include "core/journal.h"
#include "core/language.h"
#include "core/programfolder.h"
#include "core/settings.h"
#include "core/sqldialect.h"
#include "pos/terminallink.h"
#include "pos/terminallinkscreen.h"
#include "settings/frmsetting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
const QString G = QStringLiteral("GLOBAL");
// Shared by the whole process and read when compactMainDatabase has ended a companion; a changed
// value holds until it is set again.
int g_companionEndPauseMs = 1000;

// Only the part after the last dot counts, in any letter case: "kasse.alt.MDB" is a backup copy,
// "kasse.mdb.bak" is not.
bool isBackupName(const QString& name) {
    return QFileInfo(name).suffix().compare(QLatin1String("mdb"), Qt::CaseInsensitive) == 0;
}

// Runs the statements in one write transaction; the first failure rolls all back.
bool runAll(const QSqlDatabase& db, const QStringList& statements, QString* error) {
    sql::WriteTransaction tx(db);
    if (!tx.isActive()) {
        if (error) *error = tx.error();
        return false;
    }
    for (const QString& s : statements)
        if (!sql::exec(db, s, {}, error)) return false; // rolled back by tx
    // A failed commit counts like a failed statement, so callers may treat true as proof that
    // every statement took effect.
    if (!tx.commit()) {
        if (error) *error = tx.error();
        return false;
    }
    return true;
}
} // namespace

std::optional<QString> writeConnectionType(bool server) {
    return writeSettingOrSay(G, QStringLiteral("DBConn"), server ? QStringLiteral("ODBC") : QString());
}

std::optional<QString> saveDatabasePageFile(const QString& path, const QString& plainPassword) {
    if (auto error = writeJetConnection(path, plainPassword)) return connectionNotSavedText(*error);
    // The journal line names the path only; the password must stay out of it.
    writeJournal(getLangText(QStringLiteral("0368")) + ' ' + path);
    return std::nullopt;
}

std::optional<QString> saveDatabasePageServer(const QString& name, const QString& plainPassword) {
    if (auto error = writeOdbcConnection(name, plainPassword)) return connectionNotSavedText(*error);
    writeJournal(QStringLiteral("Datenbank-Einstellungen: ODBC-Daten gespeichert."));
    return std::nullopt;
}

// Both values go into one call, so there is a single result to report for the switch and the
// folder together. The folder is stored as given and only resolved when it is used.
std::optional<QString> saveBackupSettings(bool backupAtEnd, const QString& folder) {
    if (auto error = writeSettingsOrSay({{QStringLiteral("SERVICE"), QStringLiteral("DBsave"),
                                          backupAtEnd ? QStringLiteral("1") : QStringLiteral("0")},
                                         {QStringLiteral("SERVICE"), QStringLiteral("DBsavepath"), folder}}))
        return QStringLiteral("Die Sicherungs-Einstellungen wurden nicht gespeichert.\r\n") + *error;
    writeJournal(getLangText(QStringLiteral("0373")));
    return std::nullopt;
}

bool backupFolderHasFiles(const QString& folder) {
    if (folder.trimmed().isEmpty()) return false;
    // Hidden files count and subfolders do not. A folder that does not exist yields an empty list
    // and therefore false.
    return !QDir(appPath(folder)).entryList(QDir::Files | QDir::Hidden).isEmpty();
}

// The name is checked before a path is built from it, because a separator could lead out of the
// backup folder: "..\x.mdb" is refused although its extension fits.
bool deleteBackupFile(const QString& folder, const QString& name, QString* error) {
    // A name from the list: no folder part, a backup copy's extension.
    if (name.isEmpty() || name.contains('/') || name.contains('\\') || !isBackupName(name) ||
        folder.trimmed().isEmpty()) {
        if (error) *error = QStringLiteral("Keine Sicherungskopie: ") + name;
        return false;
    }
    QFile f(QDir(appPath(folder)).filePath(name));
    if (f.remove()) return true;
    if (error) *error = f.errorString();
    return false;
}

QStringList emptyBackupFolder(const QString& folder) {
    QStringList deleted;
    if (folder.trimmed().isEmpty()) return deleted;
    const QDir dir(appPath(folder));
    // entryInfoList returns a finished list, so removing files inside the loop does not disturb
    // the iteration.
    for (const QFileInfo& fi : dir.entryInfoList(QDir::Files | QDir::Hidden))
        if (isBackupName(fi.fileName()) && QFile::remove(fi.absoluteFilePath())) deleted << fi.fileName();
    return deleted;
}

QStringList firstOperationTables() {
    return {QStringLiteral("tbl_bestellungen"), QStringLiteral("tbl_temp"),       QStringLiteral("tbl_BonNr_temp"),
            QStringLiteral("tbl_vwaren"),       QStringLiteral("tbl_zabLastDate"), QStringLiteral("tbl_zabschlag"),
            QStringLiteral("tbl_tische"),       QStringLiteral("TBL_ZAB_OTISCHE"), QStringLiteral("TBL_ZPROTOKOLL"),
            QStringLiteral("TBL_MONITORING")};
}

bool prepareFirstOperation(const QSqlDatabase& db, QString* error) {
    QStringList statements;
    for (const QString& table : firstOperationTables())
        statements << QStringLiteral("DELETE FROM ") + table;
    // tbl_BonNr is updated instead of emptied: its rows stay and only the number is blanked, which
    // is why it is missing from firstOperationTables.
    statements << QStringLiteral("UPDATE tbl_BonNr SET BonNr = ''");
    if (!runAll(db, statements, error)) {
        if (error) *error = QStringLiteral("Die Datenbank wurde nicht verändert.\n\n") + *error;
        return false;
    }
    writeJournal(getLangText(QStringLiteral("0366")));
    // This setting lies outside the transaction. If storing it fails, the tables are already
    // emptied and the journal line is written, so the message must say that the reset itself took
    // place.
    if (const auto failed = writeSettingOrSay(G, QStringLiteral("StartBonNummer"), QStringLiteral("00000"))) {
        if (error)
            *error = QStringLiteral("Die Datenbank wurde für den Erstbetrieb vorbereitet, aber die "
                                    "Bonnummer wurde nicht auf 00000 zurückgesetzt.\r\n") +
                     *failed;
        return false;
    }
    return true;
}

bool deleteCategoriesAndArticles(const QSqlDatabase& db, QString* error) {
    if (!runAll(db,
                {QStringLiteral("DELETE FROM tbl_artikel"),
                 QStringLiteral("UPDATE tbl_kategorien SET Catname = NULL, Catcolor = ''")},
                error))
        return false;
    writeJournal(QStringLiteral("Einstellungen - Warengruppe und Artikel löschen"));
    return true;
}

bool compactMainDatabase(const QString& path, QString* error) {
    // Nothing the companion passes on may meet the closed connection: it is
    // ended first (only the copy this POS started; the link watch starts it
    // again).
    if (TerminalLink* link = terminalLink(); link && link->companionRunning()) {
        link->endCompanion();
        pumpMessages();
        pauseKeepingScreenAlive(g_companionEndPauseMs);
    }
    const bool ok = compactDatabaseFile(appPath(path), QString(), error);
    QString reconnectError;
    // connectDatabase stands on the left of the && so that it runs even after a failed compaction.
    // Its own message is reported only when compaction succeeded; otherwise the earlier compaction
    // error stays in place.
    if (!connectDatabase(&reconnectError) && ok) {
        if (error) *error = reconnectError;
        return false;
    }
    return ok;
}

void setCompanionEndPauseMs(int ms) {
    g_companionEndPauseMs = ms;
}
