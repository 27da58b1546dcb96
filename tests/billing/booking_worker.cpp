// A terminal that books bills as fast as it can: two of these run against the
// same database in the concurrency test.
//   booking_worker <program folder> <terminal number> <bills>
// Prints one line per bill ("<number> <header id> <milliseconds the booking
// took>", or "FAILED <error>").

#include "billing/billbooking.h"
#include "core/database.h"
#include "core/programfolder.h"
#include "core/programstate.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) return 2;
    setProgramFolder(args[1]);
    intKassenID = args[2].toInt();
    QTextStream out(stdout);
    QString error;
    if (!connectDatabase(&error) || !openProtokolConnection(&error)) {
        out << "FAILED " << error << Qt::endl;
        return 1;
    }
    int failures = 0;
    for (int i = 0; i < args[3].toInt(); ++i) {
        BillBooking b;
        LineRow beer(19), soup(19);
        beer[1] = "2201", beer[3] = "Lagerbier 5dl", beer[4] = "2", beer[5] = "13,00", beer[7] = "6,50";
        beer[17] = "7,7";
        soup[1] = "0101", soup[3] = "Tagessuppe", soup[4] = "1", soup[5] = "8,50", soup[7] = "8,50";
        soup[17] = "2,5";
        b.lines << beer << soup;
        b.operatorId = QString::number(intKassenID) + "81";
        b.cashmode = "Bar";
        b.kassenId = intKassenID;
        QElapsedTimer took;
        took.start();
        const BookingResult r = bookRechnung(b);
        const double ms = double(took.nsecsElapsed()) / 1e6;
        if (r.ok) {
            out << r.rechnungsnr << ' ' << r.billId << ' ' << QString::number(ms, 'f', 3) << Qt::endl;
        } else {
            out << "FAILED " << r.error << Qt::endl;
            ++failures;
        }
    }
    closeDatabaseConnections();
    return failures ? 1 : 0;
}
