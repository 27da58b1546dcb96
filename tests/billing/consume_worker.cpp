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
//       closeslow  the same, but the booking waits 300 ms once it has taken
//               the order's lines (a slow close that holds them)
//       moveall=<target>  moves every unit of the order to table <target> as
//               the move dialog does (the move, its grid read again, 300 ms
//               before it goes on):
//               "MOVED <units>" or "REFUSED <reason>"
//       movein=<source>  the same from table <source> onto the order's table
//       cancel  cancels the order's first line as the POS screen does when it
//               is the only line of its list (the table freed 300 ms after
//               the cancellation): "CANCELLED <units>" or "REFUSED <reason>"
//       pay     settles the whole order as the payment dialog does (the bill,
//               then the table freed when nothing is left): "BOOKED <units>"
//               or "REFUSED <reason>"
//       handover  hands the order to operator 183: "HANDED" or "REFUSED <reason>"
//       saldo   sends the order's unsent lines to a kitchen printer that
//               takes 300 ms per ticket: "SENT <units on the tickets>"
//       saldotalon  the same with talons instead of tickets (SaldoTalon=1,
//               SaldoBon=0): "SENT <units on the talons>"
//       cancelstale  the POS screen's delete key on the order's first line,
//               with the list read before the go file (it may show the line
//               unsent when another terminal's Saldo sends it meanwhile): the
//               immediate cancellation, or for a line the database finds sent
//               the cancellation with a reason and the slip ("ja") printed to
//               the kitchen printer: "CANCELLED <units> NOW",
//               "CANCELLED <units> REASON <slip printed 0|1>" or
//               "REFUSED <step> <reason>"
//       freetext  prints "READY", waits for the go file and books the free
//               text "ohne Zwiebeln" onto the order as the POS screen does:
//               "NOTED <line id>" or "REFUSED <reason>"
//       link    links customer 1 with 10 % to the order as the payment dialog
//               does (the order had lines): "LINKED" or "REFUSED <reason>"
//       settleslow  settle, the booking pausing 1200 ms once it holds the
//               order's lines (inside its transaction)
//       zclose  a Z closing of every terminal: "ZCLOSED <number>" or
//               "REFUSED <reason>"
//       reactivate  puts the newest bill booked for the table text
//               "Reaktivierung" back onto the order's table: "REACTIVATED
//               <units>", "CANCELLED" (another terminal did) or
//               "REFUSED <reason>"
//   <stagger ms> is "<fixed>:<step>": a round starts <fixed> + ((n - 1) % 5) x
//   <step> ms after its go file (a plain number is the step).
//   consume_worker <program folder> <terminal> cycles <count>
//       <count> times: opens a table of its own, books three lines, moves one
//       to a second table, settles both and books a cash slip; prints
//       "FAILED <step>: <error>" for each step that failed and "DONE <failures>"

#include "billing/billbooking.h"
#include "billing/billstorno.h"
#include "billing/openorders.h"
#include "billing/paymentgrid.h"
#include "billing/paymentsession.h"
#include "billing/sentlinestorno.h"
#include "closing/zclosing.h"
#include "core/database.h"
#include "core/journal.h"
#include "core/msgbox.h"
#include "core/programfolder.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "core/sqldialect.h"
#include "pos/customerlink.h"
#include "pos/lineedit.h"
#include "pos/linemove.h"
#include "pos/orderentry.h"
#include "pos/orderlist.h"
#include "pos/saldo.h"
#include "pos/tablehandover.h"
#include "pos/tableplan.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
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

// `pauseMs`: the booking pauses that long inside its transaction, once it
// holds the order's lines.
int settle(qint64 order, const QString& go, int pauseMs = 0) {
    int units = 0;
    BillBooking b = wholeOrder(order, &units);
    if (pauseMs > 0) b.alsoBook = [pauseMs](QSqlDatabase&) { QThread::msleep(pauseMs); };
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

// How long the slow steps of the jobs below take: the window another
// terminal meets them in.
constexpr int kSlowStepMs = 300;

// A close whose booking waits once it holds the order's lines.
int closeSlowly(qint64 order, const QString& go) {
    const QList<OpenOrderRow> orders = listOpenOrders(objConn(), 0, false);
    OpenOrderRow row;
    for (const OpenOrderRow& o : orders)
        if (o.bonNr == order) row = o;
    if (row.bonNr == 0) {
        out() << "FAILED order " << order << " not listed" << Qt::endl;
        return 1;
    }
    if (!waitForGo(go)) return 2;
    const OpenOrderBooker slow = [](const BillBooking& bill) {
        BillBooking b = bill;
        b.alsoBook = [inner = bill.alsoBook](QSqlDatabase& db) {
            QThread::msleep(kSlowStepMs);
            if (inner) inner(db);
        };
        return bookRechnung(b);
    };
    const OpenOrderClosing c = closeOpenOrder(objConn(), row, slow);
    if (c.booking.ok)
        out() << "CLOSED " << c.booking.rechnungsnr << ' ' << int(c.deleted) << Qt::endl;
    else if (c.nothingToBill)
        out() << "EMPTY " << int(c.deleted) << Qt::endl;
    else
        out() << "REFUSED " << c.booking.error << Qt::endl;
    return 0;
}

// The move dialog's "Tisch splitten" with every unit marked.
int moveAll(qint64 source, qint64 target, const QString& go) {
    OrderSplittSession s;
    s.load(objConn(), source, 0);
    s.selectAll();
    LineMoveRequest req;
    req.sourceBonNr = source;
    req.sourceTischNr = source;
    req.targetTischNr = target;
    req.units = markedUnits(s.grid);
    if (!waitForGo(go)) return 2;
    const LineMoveResult r = moveLinesToTisch(tischContext(), req);
    if (r.status != LineMoveResult::Moved) {
        out() << "REFUSED " << r.error << Qt::endl;
        return 0;
    }
    s.load(objConn(), source, 0);
    QThread::msleep(kSlowStepMs);
    out() << "MOVED " << req.units.size() << Qt::endl;
    return 0;
}

OrderContext orderContext(qint64 order) {
    OrderContext octx;
    octx.db = objConn();
    octx.kassenID = intKassenID;
    octx.kellnerID = operatorId();
    octx.bonNr = order;
    octx.tischNr = order;
    octx.tischCaption = QStringLiteral("Tisch %1").arg(order);
    return octx;
}

// The POS screen's immediate cancellation of the order's first line, the
// only line of its list.
int cancelLine(qint64 order, const QString& go) {
    QSqlQuery q(objConn());
    q.prepare(QStringLiteral("SELECT ID, tpProdName, tpProdVol, tpProdPrice FROM tbl_temp WHERE tpBonID = ? "
                             "ORDER BY ID"));
    q.addBindValue(order);
    if (!q.exec() || !q.next()) {
        out() << "FAILED no line" << Qt::endl;
        return 1;
    }
    OrderEntryState state;
    state.strHiddenTempProd = q.value(0).toString();
    state.strStornoArtikel = q.value(1).toString();
    state.strStornoMenge = q.value(2).toString();
    state.strStornoPreis = q.value(3).toString();
    const int units = q.value(2).toInt();
    q.finish();
    const OrderContext octx = orderContext(order);
    CancelServices services;
    services.freeTisch = [order] {
        QThread::msleep(kSlowStepMs);
        freeTisch(tischContext(), order, order);
    };
    if (!waitForGo(go)) return 2;
    const DeleteStep step = cancelLineNow(octx, state, 1, services);
    if (step == DeleteStep::Cancelled)
        out() << "CANCELLED " << units << Qt::endl;
    else
        out() << "REFUSED " << int(step) << ' ' << state.strCancelRefusal << Qt::endl;
    return 0;
}

// The payment dialog: every unit marked, a cash bill without print, then the
// table freed when nothing is left.
int pay(qint64 order, const QString& go) {
    PaymentContext c;
    c.order.db = objConn();
    c.order.kassenID = intKassenID;
    c.order.kellnerID = operatorId();
    c.order.bonNr = order;
    c.order.tischNr = order;
    c.order.tischCaption = QStringLiteral("Tisch %1").arg(order);
    PaymentSession s(c);
    if (!s.refill(true)) {
        out() << "FAILED refill" << Qt::endl;
        return 1;
    }
    const int units = s.grid.markedCount();
    const LineList lines = s.grid.collectMarkedLines(0, QString());
    if (!waitForGo(go)) return 2;
    const SettleOutcome o = s.bookMarkedLines(lines, true, QStringLiteral("Bar"), 0, 0, 1);
    if (o.status != SettleStatus::Booked) {
        out() << "REFUSED " << o.booking.error << Qt::endl;
        return 0;
    }
    s.freeTableWhenPaid();
    out() << "BOOKED " << units << Qt::endl;
    return 0;
}

int handOver(qint64 order, const QString& go) {
    QList<HandoverRow> rows;
    for (const HandoverRow& r : listOwnTables(objConn(), QStringLiteral("182")))
        if (r.bonNr == order) rows << r;
    HandoverTarget target;
    target.status = HandoverTarget::Ok;
    target.operatorId = QStringLiteral("183");
    if (!waitForGo(go)) return 2;
    const HandoverResult r = handOverOrders(objConn(), rows, QStringLiteral("182"), target);
    if (r.ok)
        out() << "HANDED" << Qt::endl;
    else
        out() << "REFUSED " << r.error << Qt::endl;
    return 0;
}

// "Saldo" at a kitchen printer that takes its time; the units of every
// ticket (or, with `talons`, every talon) printed are counted.
int saldo(qint64 order, const QString& go, bool talons = false) {
    if (talons) {
        if (const auto error = writeSettingsOrSay(
                {{QStringLiteral("GLOBAL"), QStringLiteral("SaldoTalon"), QStringLiteral("1")},
                 {QStringLiteral("GLOBAL"), QStringLiteral("SaldoBon"), QStringLiteral("0")}})) {
            out() << "REFUSED " << *error << Qt::endl;
            return 1;
        }
    }
    SaldoContext ctx;
    ctx.db = objConn();
    ctx.kassenStatus = 0;
    ctx.bonNr = order;
    ctx.kellnerID = QStringLiteral("182");
    ctx.tableCaption = QStringLiteral("Tisch %1").arg(order);
    OrderListQuery q;
    q.bonNr = order;
    q.kellnerID = ctx.kellnerID;
    const auto list = readOrderList(ctx.db, q);
    if (list) ctx.items = list->items;
    ctx.pause = [](int) {};
    double units = 0;
    ctx.printers.bestellBon = [&units](const QString&, const QList<TicketRow>& rows, const QString&,
                                       const QString&, int kind, const QString&, int, int) {
        QThread::msleep(kSlowStepMs);
        for (const TicketRow& row : rows)
            if (row.value(11) == QString::number(kind) && row.value(12) == QLatin1String("0"))
                units += row.value(5).toDouble();
        return PendingPrint(PrintResult::done());
    };
    ctx.printers.talon = [&units](const QString&, const QList<BonLineRow>& rows, const QString&, int, int kind,
                                  const QString&, int) {
        QThread::msleep(kSlowStepMs);
        for (const BonLineRow& row : rows)
            if (row.value(9) == QString::number(kind) && row.value(11) != QLatin1String("1"))
                units += row.value(3).toDouble();
        return PendingPrint(PrintResult::done());
    };
    if (!waitForGo(go)) return 2;
    // The test reads what the race left in the database, not the print.
    (void)sendSaldo(ctx);
    out() << "SENT " << units << Qt::endl;
    return 0;
}

// The POS screen's delete key on the order's first line, its list read
// before the go: what the list says decides the road the screen takes, the
// database may send it the other way.
int cancelStale(qint64 order, const QString& go) {
    if (!writeSetting(QStringLiteral("DRUCKER"), QStringLiteral("KuechenPrinter"),
                      QStringLiteral("file:kueche.bin")) ||
        !writeSetting(QStringLiteral("DRUCKER"), QStringLiteral("KuechenPrint"), QStringLiteral("2")))
        return 2;
    const QString slipFile = appPath(QStringLiteral("kueche.bin"));
    QFile::remove(slipFile);
    const OrderContext octx = orderContext(order);
    OrderListQuery q;
    q.bonNr = order;
    q.kellnerID = octx.kellnerID;
    const auto list = readOrderList(octx.db, q);
    if (!list || list->items.isEmpty()) {
        out() << "FAILED no list" << Qt::endl;
        return 1;
    }
    OrderEntryState state;
    const OrderListItem& item = list->items.first();
    state.strHiddenTempProd = item.col(wareCol::ID);
    const DeleteRequest request = prepareDelete(state, item);
    const int units = state.strStornoMenge.toInt();
    CancelServices services;
    services.freeTisch = [order] { freeTisch(tischContext(), order, order); };
    if (!waitForGo(go)) return 2;
    MsgBoxAnswerer slip({1});
    const StornoReason reason{1, QStringLiteral("Gast hat storniert")};
    DeleteStep step = DeleteStep::AskReason;
    bool withReason = request.sent;
    if (!request.sent) step = cancelLineNow(octx, state, 1, services);
    if (step == DeleteStep::AskReason) {
        // The screen says why and takes the sent line's road.
        withReason = true;
        step = stornoSentOrderLine(octx, state, reason, 1, services);
    }
    if (step != DeleteStep::Cancelled) {
        out() << "REFUSED " << int(step) << ' ' << state.strCancelRefusal << Qt::endl;
        return 0;
    }
    if (!withReason) {
        out() << "CANCELLED " << units << " NOW" << Qt::endl;
        return 0;
    }
    QFile printed(slipFile);
    const bool slipPrinted = printed.open(QIODevice::ReadOnly) && printed.readAll().contains("Storno");
    out() << "CANCELLED " << units << " REASON " << int(slipPrinted) << Qt::endl;
    return 0;
}

int freeText(qint64 order, const QString& go) {
    const OrderContext octx = orderContext(order);
    if (!waitForGo(go)) return 2;
    QuantityEntry q;
    const OrderBookingResult r = bookFreeText(octx, QStringLiteral("ohne Zwiebeln"), q);
    if (r.status == BookingStatus::Booked)
        out() << "NOTED " << r.lineId << Qt::endl;
    else
        out() << "REFUSED " << r.error << Qt::endl;
    return 0;
}

int linkCustomer(qint64 order, const QString& go) {
    CustomerLinkTarget target;
    target.tisch = tischContext();
    target.bonNr = order;
    target.tischNr = order;
    target.hadLines = true;
    if (!waitForGo(go)) return 2;
    const CustomerLinkResult r = linkKundeToOrder(target, 1, 10, QStringLiteral("Kunden-Nr.: 1"));
    if (r.ok)
        out() << "LINKED" << Qt::endl;
    else
        out() << "REFUSED " << r.error << Qt::endl;
    return 0;
}

int zClose(const QString& go) {
    ZClosingRequest request;
    request.operatorId = operatorId();
    request.zaehlFlag = 0;
    request.kassenId = intKassenID;
    if (!waitForGo(go)) return 2;
    QDateTime now = QDateTime::currentDateTime();
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    QSqlDatabase db = objConn();
    const ZClosingResult r = createZAbschlagOn(db, request, now);
    if (r.ok)
        out() << "ZCLOSED " << r.nr << Qt::endl;
    else
        out() << "REFUSED " << r.error << Qt::endl;
    return 0;
}

int reactivate(qint64 order, const QString& go) {
    const QVariant bill = sql::scalar(objConn(), QStringLiteral("SELECT MAX(ID) FROM tbl_bestellungen WHERE "
                                                                "TischText = 'Reaktivierung'"));
    if (!bill.isValid() || bill.isNull()) {
        out() << "FAILED no bill" << Qt::endl;
        return 1;
    }
    const int units =
        sql::scalar(objConn(), QStringLiteral("SELECT SUM(ProdVol) FROM tbl_vwaren WHERE BonNr = ?"), {bill})
            .toInt();
    if (!waitForGo(go)) return 2;
    const StornoOutcome o = reactivateBon(bill.toString(), true, {0, order}, operatorId());
    if (o.status == StornoOutcome::Booked)
        out() << "REACTIVATED " << units << Qt::endl;
    else if (o.status == StornoOutcome::AlreadyCancelled)
        out() << "CANCELLED" << Qt::endl;
    else
        out() << "REFUSED " << o.error << Qt::endl;
    return 0;
}

// The jobs that take one order and a go file; "name=number" passes a second
// order.
int runJob(const QString& job, qint64 order, const QString& go) {
    const QString name = job.section(QLatin1Char('='), 0, 0);
    const qint64 other = job.section(QLatin1Char('='), 1).toLongLong();
    if (name == QLatin1String("settle")) return settle(order, go);
    if (name == QLatin1String("close")) return closeOrder(order, go);
    if (name == QLatin1String("closeslow")) return closeSlowly(order, go);
    if (name == QLatin1String("add")) return addLine(order, go);
    if (name == QLatin1String("moveall")) return moveAll(order, other, go);
    if (name == QLatin1String("movein")) return moveAll(other, order, go);
    if (name == QLatin1String("cancel")) return cancelLine(order, go);
    if (name == QLatin1String("pay")) return pay(order, go);
    if (name == QLatin1String("handover")) return handOver(order, go);
    if (name == QLatin1String("saldo")) return saldo(order, go);
    if (name == QLatin1String("saldotalon")) return saldo(order, go, true);
    if (name == QLatin1String("cancelstale")) return cancelStale(order, go);
    if (name == QLatin1String("freetext")) return freeText(order, go);
    if (name == QLatin1String("link")) return linkCustomer(order, go);
    if (name == QLatin1String("settleslow")) return settle(order, go, 1200);
    if (name == QLatin1String("zclose")) return zClose(go);
    if (name == QLatin1String("reactivate")) return reactivate(order, go);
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
    // The cancellation with a reason asks its question in a message box
    // (answered by the job): the boxes need the widget application.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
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
            const QString stagger = args[8];
            const int fixed =
                stagger.contains(QLatin1Char(':')) ? stagger.section(QLatin1Char(':'), 0, 0).toInt() : 0;
            g_afterGoMs = fixed + ((round - 1) % 5) * stagger.section(QLatin1Char(':'), -1).toInt();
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
