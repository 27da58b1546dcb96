// A terminal that runs Z closings: the concurrency test starts these next to
// terminals that book.
//   closing_worker <program folder> <terminal number> <expected last closing or "-"> <closings> <pause ms>
// Prints one line per closing: "OK <nr> <bills> <total>", "REFUSED <why>" or
// "FAILED <why>".

#include "closing/zclosing.h"
#include "core/database.h"
#include "core/programfolder.h"
#include "core/programstate.h"

#include <QCoreApplication>
#include <QTextStream>
#include <QThread>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 6) return 2;
    setProgramFolder(args[1]);
    intKassenID = args[2].toInt();
    QTextStream out(stdout);
    QString error;
    if (!connectDatabase(&error) || !openProtokolConnection(&error)) {
        out << "FAILED " << error << Qt::endl;
        return 1;
    }
    QSqlDatabase db = objConn();
    int failures = 0;
    for (int i = 0; i < args[4].toInt(); ++i) {
        ZClosingRequest request;
        request.operatorId = QString::number(intKassenID) + QStringLiteral("81");
        request.kassenId = intKassenID;
        request.checkExpectedLastNr = args[3] != QLatin1String("-");
        request.expectedLastNr = args[3];
        QDateTime now = QDateTime::currentDateTime();
        now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
        const ZClosingResult r = createZAbschlagOn(db, request, now);
        if (r.ok)
            out << "OK " << r.nr << ' ' << r.sums.mengeRechnung << ' '
                << QString::number(r.sums.totalSum, 'f', 2) << Qt::endl;
        else if (r.refused)
            out << "REFUSED " << r.error << Qt::endl;
        else {
            out << "FAILED " << r.error << Qt::endl;
            ++failures;
        }
        QThread::msleep(args[5].toULong());
    }
    closeDatabaseConnections();
    return failures ? 1 : 0;
}
