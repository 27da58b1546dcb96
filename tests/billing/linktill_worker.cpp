// A main till without its screen, for the tests of the terminal link: the
// link port, the companion program of its program folder and the answers
// to the order terminals' messages, as the POS screen runs them.
//   linktill_worker --program-dir FOLDER
// Prints "ready" once the link listens and "companion <pid>" whenever it
// starts a copy of the companion.
#include "billing/maintillinbox.h"
#include "core/database.h"
#include "core/programfolder.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "core/startup.h"
#include "pos/terminallink.h"
#include "pos/terminallinkscreen.h"

#include <QApplication>
#include <QTextStream>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int at = int(args.indexOf(QStringLiteral("--program-dir")));
    if (at < 0 || at + 1 >= args.size()) return 2;
    setProgramFolder(args.at(at + 1));
    loadSettingsFile();
    QTextStream out(stdout);
    if (const auto bad = readProgramState()) {
        out << "error " << settingErrorMessage(*bad) << Qt::endl;
        return 1;
    }
    strLanguage = readSetting(QStringLiteral("GLOBAL"), QStringLiteral("Language"));
    QString error;
    if (!connectDatabase(&error) || !openProtokolConnection(&error)) {
        out << "error " << error << Qt::endl;
        return 1;
    }
    installMainTillInbox();
    auto* link = new TerminalLink(TerminalLink::configFromSettings());
    setTerminalLink(link);
    actOnTerminalLink(link); // it answers what the link receives
    if (!link->open()) {
        out << "error " << link->error() << Qt::endl;
        return 1;
    }
    out << "ready" << Qt::endl;
    qint64 shown = 0;
    auto tell = [&] {
        const qint64 pid = link->companionPid();
        if (pid != 0 && pid != shown) out << "companion " << pid << Qt::endl;
        shown = pid;
    };
    link->startCompanion();
    tell();
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        link->watch();
        tell();
    });
    watch.start(333);
    return app.exec();
}
