#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>

class QWidget;

// Program end: the question of the POS screen's exit, the open orders of this
// terminal, the leave message of a networked terminal, the audit lines and
// the database backup offered by frmEndMessage (embedded database only).

// What later subsystems provide; until they register, the defaults hold.
struct ProgramEndServices {
    // Shows the open-orders dialog over `pos` when this terminal still has
    // open orders and returns true; false when there are none (default).
    std::function<bool(QWidget* pos)> openOrdersAtEnd;
    // Sends the leave message of a networked terminal whose link is not
    // closed (default: nothing to send).
    std::function<void()> sendLeaveMessage;
    // Removes this terminal's stale table entries (default: cleanupTische).
    std::function<void()> cleanupTische;
    // Whether the operator holds a right (default: getUserRight gives 1).
    std::function<bool(const QString& operatorId, int right)> hasUserRight;
    // Ends the program (default: every window closes and the event loop ends).
    std::function<void(int code)> exitProgram;
};
ProgramEndServices& programEndServices();
void endProgram(int code = 0);

// The backup dialog opens at program end only for the embedded database and
// when SERVICE/DBsave is 1.
bool backupOfferedAtEnd();

// The file name of GLOBAL/DBPath without its folder, every ".mdb" removed.
QString backupBaseName(const QString& dbPath);
// The first free name in `folder`: base_dd.mm.yyyy.mdb, then
// base_dd.mm.yyyy_1.mdb ... _1000 (which is overwritten when all exist).
QString backupFileName(const QString& folder, const QString& dbPath, const QDate& day);

struct BackupOutcome {
    enum Kind { FolderMissing, Done, Failed };
    Kind kind = Failed;
    QString folder;   // SERVICE/DBsavepath ("" when the box was not ticked)
    QString fileName; // the backup's name ("" when the box was not ticked)
    QString error;
};
// Copies the main database into the backup folder when `ticked`; on success
// GLOBAL/DBLastSecure becomes the time of `now` ("dd.mm.yyyy hh:mm"); when
// that cannot be stored the outcome is Done with `error` saying so.
BackupOutcome runDatabaseBackup(bool ticked, const QDateTime& now = QDateTime::currentDateTime());
// The message of a missing backup folder.
QString backupFolderMissingText(const QString& folder);

// Leaving the POS screen (after the screen's own clean-up): asks, checks the
// open orders, sends the leave message, closes `pos`, offers the backup or
// ends the program, and writes "abmelden Bediener <operator>" whatever the
// answer.
enum class LeaveResult { Stayed, OpenOrders, BackupOffered, Ended };
LeaveResult leavePosScreen(QWidget* pos);
// The end once the open orders are closed (the open-orders dialog's "next"):
// leave message, then the backup dialog or the end.
LeaveResult leaveAfterOpenOrders();
// Leaving the back office: the backup dialog or the end.
LeaveResult leaveBackOffice();
