// A terminal that prints for an order on the printers of its program folder,
// as the screens do, so that a test can kill it in the middle of a print.
//   print_worker <program folder> <terminal> <job> <order>
// Jobs:
//   start       what the start-up does with the prints this terminal left
//               unfinished: "RELEASED <lines>" or "FAILED <error>"
//   saldo       "Saldo" of the order's list (tickets, or talons where the
//               settings say so): "SENT <failures>|<the screen's message>"
//   talon       the payment dialog at a main till: every unit marked,
//               "Speisen - Talon": "TALON <status> <units>|<boxes>"

#include "billing/billprint.h"
#include "billing/paymentsession.h"
#include "core/database.h"
#include "core/journal.h"
#include "core/msgbox.h"
#include "core/printclaims.h"
#include "core/programfolder.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "saldoorder.h"

#include <QApplication>
#include <QTextStream>

namespace {

QTextStream& out() {
    static QTextStream s(stdout);
    return s;
}

int start() {
    int lines = 0;
    const QString error = releaseStalePrintClaims(objConn(), &lines);
    if (error.isEmpty())
        out() << "RELEASED " << lines << Qt::endl;
    else
        out() << "FAILED " << error << Qt::endl;
    return 0;
}

int saldo(qint64 order) {
    const SaldoOutcome o = sendSaldo(saldoOf(objConn(), order, QStringLiteral("182")));
    out() << "SENT " << o.failures.size() << '|'
          << o.message().replace(QStringLiteral("\r\n"), QStringLiteral(" ")) << Qt::endl;
    return 0;
}

int talon(qint64 order) {
    setReceiptCopyPause(0);
    PaymentContext c;
    c.order.db = objConn();
    c.order.kassenID = intKassenID;
    c.order.kellnerID = QStringLiteral("182");
    c.order.bonNr = order;
    c.order.tischNr = order;
    c.order.tischCaption = QStringLiteral("Tisch %1").arg(order);
    PaymentSession s(c);
    if (!s.refill(true)) {
        out() << "FAILED refill" << Qt::endl;
        return 1;
    }
    MsgBoxAnswerer boxes;
    const TalonOutcome o = s.printTalons(1);
    out() << "TALON " << int(o.status) << ' ' << o.units << '|'
          << boxes.prompts().join(QLatin1Char(' ')).replace(QStringLiteral("\r\n"), QStringLiteral(" "))
          << Qt::endl;
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) return 2;
    setProgramFolder(args[1]);
    intKassenID = args[2].toInt();
    QString error;
    if (!connectDatabase(&error) || !openProtokolConnection(&error)) {
        out() << "FAILED connect: " << error << Qt::endl;
        return 1;
    }
    strLanguage = QStringLiteral("german");
    const QString job = args[3];
    const qint64 order = args[4].toLongLong();
    int rc = 2;
    if (job == QLatin1String("start"))
        rc = start();
    else if (job == QLatin1String("saldo"))
        rc = saldo(order);
    else if (job == QLatin1String("talon"))
        rc = talon(order);
    closeDatabaseConnections();
    return rc;
}
