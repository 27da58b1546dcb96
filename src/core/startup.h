#pragma once

#include "core/filehelpers.h"

#include <QString>
#include <optional>

class QWidget;

// The start-up sequence: one program instance, the wait splash, the protocol
// database, the settings file and the program state read from it, the
// settings migration, the main database with its schema upgrade, and the
// hand-over to the login screen (or to the database settings dialog when the
// database cannot be opened).

enum class StartUpResult {
    AlreadyRunning,  // another instance runs: the message was shown
    LockFailed,      // the lock file could not be written (a full disk...): the message names the cause
    SettingsError,   // settings file not writable or a value unusable: the message was shown
    DatabaseFailed,  // the database message was shown, frmSetting opened
    IdentityChanged, // frmDBMessage opened in place of the login
    LoginShown,      // the normal end
};

struct StartUpOutcome {
    StartUpResult result = StartUpResult::SettingsError;
    QWidget* window = nullptr; // the window left open (login, frmSetting, frmDBMessage)
    QString detail;            // the message shown, when there was one
};

// Runs the whole sequence once (before the event loop).
StartUpOutcome runStartUp();

// --- The steps, for the sequence and for tests ----------------------------------

// A setting that must be a whole number (or a version) and is not.
struct SettingError {
    QString section;
    QString key;
    QString value;
    QString expected; // "eine ganze Zahl", "eine Versionsnummer"
    // Set when the value could not be stored: the whole message.
    QString writeFailure = {};
};
// The message naming the key, its value and the file.
QString settingErrorMessage(const SettingError& e);

// The program state of the settings (fonts, terminal, colours...), in the
// order the start-up reads them; the first unusable value stops it.
std::optional<SettingError> readProgramState();
// GLOBAL/StartGeld as the program reads it: the text formatted as an amount
// and read back; 0 when it is no number.
double startGeldValue(const QString& text);
// Carries settings of old versions forward: versions 3.2.0 to 3.2.6 kept
// GLOBAL/DBPass in plain text; it is scrambled and GLOBAL/Version set.
std::optional<SettingError> migrateSettings(const QString& versionText);
// Copies defaultbackup/protokol.posdb to data/protokol.posdb (0600) when
// missing; the failure of that copy.
FileWriteResult provideProtokolDatabase();
// Whether the database identity check runs (GLOBAL/DBNetzwerk 0 and a
// program revision above 26).
bool identityCheckDue(const QString& dbNetzwerk, int revision);

// Shows the login (the registered window or a stand-in), focuses its
// password field txtPass, and returns it.
QWidget* showLoginWindow();
// Opens the database settings dialog when one is registered.
QWidget* showDatabaseSettingsWindow();

// The lock that keeps a second instance out.  Held from a successful start
// until the process ends (a crashed instance leaves no valid lock behind).
// Only a lock that a running instance holds means "already running"; a lock
// file that cannot be written (a full disk) is Failed with its cause.  A
// folder without write permission is let through: the settings file names
// that problem more clearly.
struct InstanceLock {
    enum Status { Acquired, HeldByRunningInstance, Failed };
    Status status = Failed;
    QString error; // Failed: why, in the program's words
};
InstanceLock acquireSingleInstanceLock();
void releaseSingleInstanceLock();
QString singleInstanceLockPath();
