#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

// Windows that core opens but later subsystems build: the login screen
// (after the start-up), the database settings dialog (after a failed
// connection, from the backup dialog).  The subsystem registers a factory
// under the window's name from its install function (installPos, ...), which
// main() calls before the start-up; tests call the install functions they
// need or register stand-ins themselves.
namespace programwindows {
inline const QString Login = QStringLiteral("Login");
inline const QString DatabaseSettings = QStringLiteral("frmSetting");
} // namespace programwindows

using ProgramWindowFactory = std::function<QWidget*(QWidget* parent)>;

void registerProgramWindow(const QString& name, ProgramWindowFactory factory);
void unregisterProgramWindow(const QString& name);
bool hasProgramWindow(const QString& name);
// Every registered name, sorted.
QStringList programWindowNames();
// The registered window (objectName set to `name` when it has none), or
// nullptr when none is registered.
QWidget* createProgramWindow(const QString& name, QWidget* parent = nullptr);

// An open top-level window of that name (objectName), or nullptr.
QWidget* findTopLevelWindow(const QString& name);
