// A till writing the tax-audit export again and again into one target, so
// that a test can kill it at any moment of an export.
//   gdpdu_worker <program folder> <target folder> <medium> <zip|folder>
//       prints "READY" once connected, then exports (replacing the earlier
//       export each time) until it is killed; "FAILED <error>" ends it.
//   gdpdu_worker <program folder> <target folder> <medium> <zip|folder> <n>
//       places n exports, one after the other, pausing a little after each
//       file so that a second worker's export overlaps; an export refused
//       because another one of the name runs is tried again ("BUSY"), each
//       placed one prints "OK", any other failure "FAILED <error>" and ends it.

#include "core/database.h"
#include "core/programfolder.h"
#include "core/programstate.h"
#include "settings/gdpdu.h"

#include <QCoreApplication>
#include <QTextStream>
#include <QThread>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5 && args.size() != 6) return 2;
    QTextStream out(stdout);
    setProgramFolder(args[1]);
    strLanguage = QStringLiteral("german");
    intKassenID = 1;
    QString error;
    if (!connectDatabase(&error) || !openProtokolConnection(&error)) {
        out << "FAILED connect: " << error << Qt::endl;
        return 1;
    }
    GdpduExportOptions o;
    o.supplier = {QStringLiteral("Müller & Söhne, Anna"), QStringLiteral("79100 Freiburg"),
                  QStringLiteral("Müller & Söhne, 12/345")};
    o.targetFolder = args[2];
    o.mediumName = args[3];
    o.zip = args[4] == QLatin1String("zip");
    o.replaceConfirmed = true;
    out << "READY" << Qt::endl;
    if (args.size() == 6) {
        const auto widen = [](int, const QString&) { QThread::msleep(3); };
        for (int placed = 0; placed < args[5].toInt();) {
            const GdpduExportResult r = runGdpduExport(o, widen);
            if (r.busy) {
                out << "BUSY" << Qt::endl;
                QThread::msleep(2);
                continue;
            }
            if (!r.ok()) {
                out << "FAILED " << r.error << Qt::endl;
                return 1;
            }
            out << "OK" << Qt::endl;
            ++placed;
        }
        return 0;
    }
    for (;;) {
        const GdpduExportResult r = runGdpduExport(o);
        if (!r.ok()) {
            out << "FAILED " << r.error << Qt::endl;
            return 1;
        }
    }
}
