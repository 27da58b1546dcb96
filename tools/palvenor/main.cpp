// The companion program of the terminal link (see companion.h).
//   palvenor --program-dir FOLDER
// The settings of the terminal are read from that program folder.
#include "companion.h"

#include "core/brokenpipe.h"
#include "core/programfolder.h"
#include "core/settings.h"

#include <QCoreApplication>
#include <QStringList>

int main(int argc, char** argv) {
    // A till or a peer that went fails its write, never this program.
    ignoreBrokenPipes();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int at = int(args.indexOf(QStringLiteral("--program-dir")));
    setProgramFolder(at >= 0 && at + 1 < args.size() ? args.at(at + 1) : defaultProgramFolder());
    loadSettingsFile();
    Companion companion(companionConfigFromSettings());
    QObject::connect(&companion, &Companion::finished, &app, [&app](int code) { app.exit(code); });
    if (!companion.start()) return 1;
    return app.exec();
}
