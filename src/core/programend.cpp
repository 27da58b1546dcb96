/*
 * Takes the user out of the program, with a database backup offered on the way where the settings
 * ask for it. Leaving ends in backupDialogOrEnd(), which either shows the end dialog and keeps the
 * program running or calls endProgram(). Hooks in programEndServices() can take over the exit, the
 * open orders and the leave message; an unset hook is passed over. When the open orders take over,
 * leavePosScreen() stops early and leaveAfterOpenOrders() does the leave message and the ending.
 */
#include "core/programend.h"

#include "core/database.h"
#include "core/frmendmessage.h"
#include "core/frmsetup.h"
#include "core/journal.h"
#include "core/language.h"
#include "core/msgbox.h"
#include "core/programfolder.h"
#include "core/programstate.h"
#include "core/settings.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QWidget>

ProgramEndServices& programEndServices() {
    static ProgramEndServices s;
    return s;
}

void endProgram(int code) {
    if (programEndServices().exitProgram) {
        programEndServices().exitProgram(code);
        return;
    }
    QApplication::closeAllWindows();
    // Only tells the event loop to stop: control returns to the caller, whose remaining statements
    // still run.
    QCoreApplication::exit(code);
}

bool backupOfferedAtEnd() {
    return readSetting(QStringLiteral("GLOBAL"), QStringLiteral("DBConn")) != QLatin1String("ODBC") &&
           readSettingInt(QStringLiteral("SERVICE"), QStringLiteral("DBsave"), 0) == 1;
}

QString backupBaseName(const QString& dbPath) {
    QString name = normalizeSeparators(dbPath);
    name = name.mid(name.lastIndexOf('/') + 1);
    name.remove(QStringLiteral(".mdb"), Qt::CaseSensitive);
    return name;
}

// Tries the plain name first, then numbered ones: "stem.mdb", "stem_1.mdb", up to "stem_1000.mdb".
QString backupFileName(const QString& folder, const QString& dbPath, const QDate& day) {
    const QString stem = backupBaseName(dbPath) + '_' + day.toString(QStringLiteral("dd.MM.yyyy"));
    const QDir dir(appPath(folder));
    QString name = stem + QStringLiteral(".mdb");
    if (!QFileInfo::exists(dir.filePath(name))) return name;
    for (int n = 1; n <= 1000; ++n) {
        name = QStringLiteral("%1_%2.mdb").arg(stem).arg(n);
        if (!QFileInfo::exists(dir.filePath(name))) return name;
    }
    return name; // all taken: the last one is overwritten
}

QString backupFolderMissingText(const QString& folder) {
    return QStringLiteral("Der angegebene Backup-Speicherort '") + folder +
           QStringLiteral("' konnte nicht gefunden werden oder ist kein unterstützter Backup-Speicherort, "
                          "der bei der Sicherung empfangen wird!");
}

BackupOutcome runDatabaseBackup(bool ticked, const QDateTime& now) {
    BackupOutcome out;
    if (!ticked) return out;
    out.folder = readSetting(QStringLiteral("SERVICE"), QStringLiteral("DBsavepath"));
    const QFileInfo folder(appPath(out.folder));
    if (out.folder.trimmed().isEmpty() || !folder.isDir()) {
        out.kind = BackupOutcome::FolderMissing;
        return out;
    }
    const QString dbPath = readSetting(QStringLiteral("GLOBAL"), QStringLiteral("DBPath"));
    // Set before the checks below, so an outcome that failed there still carries the intended
    // name.
    out.fileName = backupFileName(out.folder, dbPath, now.date());
    if (dbPath.trimmed().isEmpty()) {
        out.error = QStringLiteral("GLOBAL/DBPath ist leer.");
        return out;
    }
    // A consistent copy of the open database (never a half-written file).
    if (!copyDatabaseTo(QDir(folder.absoluteFilePath()).filePath(out.fileName), &out.error)) return out;
    // Set before the date is written: if that write fails, the outcome stays Done and `error`
    // holds the text.
    out.kind = BackupOutcome::Done;
    // The copy is made; the date of the last one is only shown.
    if (const auto error = writeSettingOrSay(QStringLiteral("GLOBAL"), QStringLiteral("DBLastSecure"),
                                             now.toString(QStringLiteral("dd.MM.yyyy hh:mm"))))
        out.error = *error;
    return out;
}

namespace {
LeaveResult backupDialogOrEnd() {
    if (backupOfferedAtEnd()) {
        // On the heap because show() returns at once and the dialog must outlive this function.
        auto* dialog = new frmEndMessage;
        dialog->show();
        return LeaveResult::BackupOffered;
    }
    endProgram(0);
    return LeaveResult::Ended;
}
} // namespace

LeaveResult leavePosScreen(QWidget* pos) {
    LeaveResult result = LeaveResult::Stayed;
    const int answer = MsgCstm(getLangText(QStringLiteral("0479")), getLangText(QStringLiteral("0480")), 4, 1,
                               false, {QStringLiteral("ja"), QStringLiteral("nein")});
    if (answer == 1) {
        auto& s = programEndServices();
        // Blocks input on the till screen while the open orders are checked. It is enabled again
        // only if the hook is unset or returns false; otherwise this function leaves it disabled
        // and open.
        if (pos) pos->setEnabled(false);
        if (s.openOrdersAtEnd && s.openOrdersAtEnd(pos)) {
            result = LeaveResult::OpenOrders;
        } else {
            if (pos) pos->setEnabled(true);
            if (s.sendLeaveMessage) s.sendLeaveMessage();
            pumpMessages();
            if (pos) pos->close();
            result = backupDialogOrEnd();
        }
    }
    writeJournal(QStringLiteral("abmelden Bediener ") + strKellnerID);
    frmSetup::closeSplash();
    return result;
}

LeaveResult leaveAfterOpenOrders() {
    if (programEndServices().sendLeaveMessage) programEndServices().sendLeaveMessage();
    return backupDialogOrEnd();
}

LeaveResult leaveBackOffice() {
    return backupDialogOrEnd();
}
