// A terminal that takes lines of an open order at the same moment as another
// one, or that runs whole order cycles against a shared database.
//   consume_worker <program folder> <terminal> settle <order> <go file>
//       loads the order as the payment dialog does, every unit marked, prints
//       "READY", waits for <go file> and books the bill:
//       "BOOKED <number> <units>" or "REFUSED <reason>"
//   consume_worker <program folder> <terminal> move <order> <target table> <go file>
//       loads the order as the move dialog does, every unit marked, prints
//       "READY", waits for <go file> and moves the units:
//       "MOVED <units>" or "REFUSED <reason>"
//   consume_worker <program folder> <terminal> rounds <count> <gate folder> <job> <order> <stagger ms>
//       <count> rounds of one job: round n waits for the file round-n in
//       <gate folder>, then runs the job with the go file go-n, starting
//       ((n - 1) % 5) x <stagger ms> after it, so that the rounds meet the
//       other terminal at different points of its step.  Jobs:
//       settle  as above
//       close   reads the open orders as the open-orders dialog does, prints
//               "READY", waits for the go file and closes the order:
//               "CLOSED <number> <table row removed 0|1>",
//               "EMPTY <table row removed>" or "REFUSED <reason>"
//       add     prints "READY", waits for the go file and books one beer onto
//               the order as the POS screen does: "ADDED <line id>" or
//               "REFUSED <reason>"
//   consume_worker <program folder> <terminal> cycles <count>
//       <count> times: opens a table of its own, books three lines, moves one
//       to a second table, settles both and books a cash slip; prints
//       "FAILED <step>: <error>" for each step that failed and "DONE <failures>"

#include "billing/billbooking.h"
#include "billing/openorders.h"
#include "billing/paymentgrid.h"
#include "core/database.h"
#include "core/journal.h"
#include "core/programfolder.h"
#include "core/programstate.h"
#include "core/sqldialect.h"
#include "pos/linemove.h"
#include "pos/orderentry.h"
#include "pos/tableplan.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>
#include <QThread>

namespace {

QTextStream& out() {
    static QTextStream s(stdout);
    return s;
}

bool waitForFile(const QString& file) {
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(file)) {
        if (t.elapsed() > 60000) return false;
        QThread::usleep(200);
    }
    return true;
}

// How long a job waits after its go file (rounds that stagger their start).
int g_afterGoMs = 0;

bool waitForGo(const QString& file) {
    out() << "READY" << Qt::endl;
    if (!waitForFile(file)) return false;
    if (g_afterGoMs > 0) QThread::msleep(g_afterGoMs);
    return true;
}

QString operatorId() {
    return QString::number(intKassenID) + QStringLiteral("81");
}

BillBooking billOf(qint64 order, const LineList& lines) {
    BillBooking b;
    b.lines = lines;
    b.operatorId = operatorId();
    b.cashmode = QStringLiteral("Bar");
    b.tischId = order;
    b.orderNumber = order;
    b.kassenId = intKassenID;
    return b;
}

// The whole open order as a bill, every unit marked.
BillBooking wholeOrder(qint64 order, int* units = nullptr) {
    PaymentGrid grid;
    grid.load(objConn(), order, true, 0);
    if (units) *units = grid.markedCount();
    return billOf(order, grid.collectMarkedLines(0, QString()));
}

int settle(qint64 order, const QString& go) {
    int units = 0;
    const BillBooking b = wholeOrder(order, &units);
    if (!waitForGo(go)) return 2;
    const BookingResult r = bookRechnung(b);
    if (r.ok)
        out() << "BOOKED " << r.rechnungsnr << ' ' << units << Qt::endl;
    else
        out() << "REFUSED " << int(r.status) << ' ' << r.error << Qt::endl;
    return 0;
}

TischContext tischContext() {
    TischContext ctx;
    ctx.db = objConn();
    ctx.kassenID = intKassenID;
    ctx.kellnerID = operatorId();
    return ctx;
}

int move(qint64 order, qint64 target, const QString& go) {
    OrderSplittSession s;
    s.load(objConn(), order, 0);
    s.selectAll();
    LineMoveRequest req;
    req.sourceBonNr = order;
    req.sourceTischNr = order;
    req.targetTischNr = target;
    req.units = markedUnits(s.grid);
    if (!waitForGo(go)) return 2;
    const LineMoveResult r = moveLinesToTisch(tischContext(), req);
    if (r.status == LineMoveResult::Moved)
        out() << "MOVED " << req.units.size() << Qt::endl;
    else
        out() << "REFUSED " << r.error << Qt::endl;
    return 0;
}

int closeOrder(qint64 order, const QString& go) {
    const QList<OpenOrderRow> orders = listOpenOrders(objConn(), 0, false);
    OpenOrderRow row;
    for (const OpenOrderRow& o : orders)
        if (o.bonNr == order) row = o;
    if (row.bonNr == 0) {
        out() << "FAILED order " << order << " not listed" << Qt::endl;
        return 1;
    }
    if (!waitForGo(go)) return 2;
    const OpenOrderClosing c = closeOpenOrder(objConn(), row);
    if (c.booking.ok)
        out() << "CLOSED " << c.booking.rechnungsnr << ' ' << int(c.deleted) << Qt::endl;
    else if (c.nothingToBill)
        out() << "EMPTY " << int(c.deleted) << Qt::endl;
    else
        out() << "REFUSED " << c.booking.error << Qt::endl;
    return 0;
}

int addLine(qint64 order, const QString& go) {
    OrderContext octx;
    octx.db = objConn();
    octx.kassenID = intKassenID;
    octx.kellnerID = operatorId();
    octx.bonNr = order;
    octx.tischNr = order;
    octx.tischCaption = QStringLiteral("Tisch %1").arg(order);
    if (!waitForGo(go)) return 2;
    QuantityEntry q;
    const OrderBookingResult r = bookPLU(octx, QStringLiteral("2201"), QStringLiteral("1"), q, 0);
    if (r.status == BookingStatus::Booked)
        out() << "ADDED " << r.lineId << Qt::endl;
    else
        out() << "REFUSED " << r.error << Qt::endl;
    return 0;
}

// The jobs that take one order and a go file.
int runJob(const QString& job, qint64 order, const QString& go) {
    if (job == QLatin1String("settle")) return settle(order, go);
    if (job == QLatin1String("close")) return closeOrder(order, go);
    if (job == QLatin1String("add")) return addLine(order, go);
    return 2;
}

int cycles(int count) {
    int failures = 0;
    auto fail = [&failures](const QString& step, const QString& error) {
        out() << "FAILED " << step << ": " << error << Qt::endl;
        ++failures;
    };
    const TischContext tctx = tischContext();
    for (int i = 0; i < count; ++i) {
        // Tables of this terminal only: the terminals compete for the file,
        // not for the same lines.
        const qint64 table = intKassenID * 100 + i % 40 + 1;
        const qint64 second = table + 50;
        const OpenedOrder opened = openTisch(tctx, table, table, TableOrder);
        if (opened.bonNr == 0) {
            fail(QStringLiteral("open"), opened.error);
            continue;
        }
        OrderContext octx;
        octx.db = objConn();
        octx.kassenID = intKassenID;
        octx.kellnerID = operatorId();
        octx.bonNr = table;
        octx.tischNr = table;
        octx.tischCaption = QStringLiteral("Tisch %1").arg(table);
        for (const char* plu : {"0101", "2201", "0201"}) {
            QuantityEntry q;
            const OrderBookingResult r = bookPLU(octx, QString::fromLatin1(plu), QStringLiteral("2"), q, 0);
            if (r.status != BookingStatus::Booked) fail(QStringLiteral("book %1").arg(plu), r.error);
        }
        OrderSplittSession s;
        QString error;
        if (!s.load(objConn(), table, 0, &error)) fail(QStringLiteral("move grid"), error);
        LineMoveRequest req;
        req.sourceBonNr = table;
        req.sourceTischNr = table;
        req.targetTischNr = second;
        if (s.grid.rowCount() > 0) {
            s.pressRow(0, splitgrid::Mark);
            req.units = markedUnits(s.grid);
            const LineMoveResult m = moveLinesToTisch(tctx, req);
            if (m.status != LineMoveResult::Moved) fail(QStringLiteral("move"), m.error);
        }
        for (qint64 order : {table, second}) {
            const BookingResult r = bookRechnung(wholeOrder(order));
            if (!r.ok) fail(QStringLiteral("bill %1").arg(order), r.error);
            if (!freeTisch(tctx, order, order)) fail(QStringLiteral("free %1").arg(order), QString());
        }
        if (i % 5 == 0) {
            CashSlipBooking slip;
            slip.amount = 10;
            slip.taxRate = 0;
            slip.operatorId = operatorId();
            slip.kassenId = intKassenID;
            const BookingResult r = bookEinAusBon(slip);
            if (!r.ok) fail(QStringLiteral("cash slip"), r.error);
        }
    }
    out() << "DONE " << failures << Qt::endl;
    return failures ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5) return 2;
    setProgramFolder(args[1]);
    intKassenID = args[2].toInt();
    QString error;
    if (!connectDatabase(&error) || !openProtokolConnection(&error)) {
        out() << "FAILED connect: " << error << Qt::endl;
        return 1;
    }
    int rc = 2;
    const QString mode = args[3];
    if (mode == QLatin1String("rounds") && args.size() == 9) {
        // One process for many rounds: each waits for its round file (the
        // test has laid the order afresh), then runs as a single job does
        // with the go file of its round.
        const int count = args[4].toInt();
        const QString gate = args[5];
        for (int round = 1; round <= count; ++round) {
            if (!waitForFile(QStringLiteral("%1/round-%2").arg(gate).arg(round))) return 2;
            g_afterGoMs = ((round - 1) % 5) * args[8].toInt();
            rc = runJob(args[6], args[7].toLongLong(), QStringLiteral("%1/go-%2").arg(gate).arg(round));
            if (rc != 0) break;
        }
    } else if (mode == QLatin1String("settle") && args.size() == 6) {
        rc = settle(args[4].toLongLong(), args[5]);
    } else if (mode == QLatin1String("move") && args.size() == 7) {
        rc = move(args[4].toLongLong(), args[5].toLongLong(), args[6]);
    } else if (mode == QLatin1String("cycles")) {
        rc = cycles(args[4].toInt());
    }
    closeDatabaseConnections();
    return rc;
}
