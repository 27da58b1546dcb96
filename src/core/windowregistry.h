#pragma once

#include <QString>
#include <QWidget>
#include <functional>

// Windows that core opens but later subsystems build: the login screen
// (after the start-up), the database settings dialog (after a failed
// connection, from the backup dialog).  The subsystem registers a factory
// under the window's name, best with KASSE_REGISTER_WINDOW in its own .cpp:
//
//   KASSE_REGISTER_WINDOW(Login, [](QWidget* parent) { return new Login(parent); });
//
// The program links every library whole, so such a registration runs before
// main() even when nothing else refers to the file.  Tests register what they
// need themselves.
namespace programwindows {
inline const QString Login = QStringLiteral("Login");
inline const QString DatabaseSettings = QStringLiteral("frmSetting");
} // namespace programwindows

using ProgramWindowFactory = std::function<QWidget*(QWidget* parent)>;

void registerProgramWindow(const QString& name, ProgramWindowFactory factory);
void unregisterProgramWindow(const QString& name);
bool hasProgramWindow(const QString& name);
// The registered window (objectName set to `name` when it has none), or
// nullptr when none is registered.
QWidget* createProgramWindow(const QString& name, QWidget* parent = nullptr);

// An open top-level window of that name (objectName), or nullptr.
QWidget* findTopLevelWindow(const QString& name);

#define KASSE_REGISTER_WINDOW(name, ...)                                                                     \
    namespace {                                                                                              \
    const bool kasseWindowRegistered_##name =                                                                \
        (registerProgramWindow(QStringLiteral(#name), __VA_ARGS__), true);                                   \
    }
