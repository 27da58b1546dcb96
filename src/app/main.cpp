#include "core/msgbox.h"
#include "core/programfolder.h"
#include "core/startup.h"

#include <QApplication>
#include <QTextStream>
#include <QWidget>
#include <memory>

// KASSE_SMOKE=report|quit: for the smoke test of the real program.  Message
// boxes are answered with their first button, and each box and the first
// window after the start-up are printed on stdout; "quit" ends right there.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kasse"));
    QApplication::setApplicationDisplayName(QStringLiteral("Kasse"));
    setProgramFolder(defaultProgramFolder());

    const QString smoke = qEnvironmentVariable("KASSE_SMOKE");
    std::unique_ptr<MsgBoxAnswerer> answerer;
    if (!smoke.isEmpty()) answerer = std::make_unique<MsgBoxAnswerer>(QList<int>(50, 1));

    const StartUpOutcome outcome = runStartUp();

    if (answerer) {
        QTextStream out(stdout);
        for (const MsgBoxCall& c : answerer->calls())
            out << "message: " << c.prompt << '\n';
        out << "window: " << (outcome.window ? outcome.window->objectName() : QString()) << '\n';
        // The class tells the real window from a stand-in of the same name.
        if (outcome.window) out << "window class: " << outcome.window->metaObject()->className() << '\n';
        out.flush();
    }
    switch (outcome.result) {
    case StartUpResult::AlreadyRunning:
        return 2;
    case StartUpResult::SettingsError:
        return 1;
    default:
        break;
    }
    if (!outcome.window) return 1;
    if (smoke == QLatin1String("quit")) return 0;
    return app.exec();
}
