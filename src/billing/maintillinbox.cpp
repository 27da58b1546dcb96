#include "billing/maintillinbox.h"

#include "billing/handedbill.h"
#include "billing/interimbill.h"
#include "billing/paymentsession.h"
#include "core/convert.h"
#include "core/database.h"
#include "core/journal.h"
#include "core/language.h"
#include "core/orderlocks.h"
#include "core/printclaims.h"
#include "core/programstate.h"
#include "core/serverclock.h"
#include "core/settings.h"
#include "core/sqldialect.h"
#include "pos/orderlist.h"
#include "pos/saldo.h"
#include "pos/terminallink.h"
#include "pos/terminallinkscreen.h"
#include "pos/terminalmessages.h"
#include "printing/ordertickets.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QSet>
#include <QSqlQuery>
#include <QVariant>

namespace {

const QByteArray kBnok = termmsg::replyText(termmsg::Reply::Bnok);
const QByteArray kBerr = termmsg::replyText(termmsg::Reply::Berr);

void logMessage(const QString& what) {
    writeJournal(QStringLiteral("Hauptkasse: ") + what);
}

// A whole number of a message field; nullopt for anything else.
std::optional<qint64> wholeNumber(const QString& text, qint64 min = 0) {
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    if (!ok || v < min) return std::nullopt;
    return v;
}

void pauseFor(const MainTillInbox& inbox, int ms) {
    inbox.pause ? inbox.pause(ms) : pauseKeepingScreenAlive(ms);
}

// The order list of an order as this till's screen would show it; nullopt
// when it could not be read (never an empty order).
std::optional<QList<OrderListItem>> orderItems(const QSqlDatabase& db, qint64 bonNr, const QString& kellnerID,
                                               qint64 kundenID, double kRabatt) {
    OrderListQuery q;
    q.bonNr = bonNr;
    q.kellnerID = kellnerID.isEmpty() ? QStringLiteral("0") : kellnerID;
    q.kundenID = kundenID;
    q.kundenRabatt = kRabatt;
    q.discountText = getLangText(QStringLiteral("0513"));
    const auto list = readOrderList(db, q);
    if (!list) return std::nullopt;
    return list->items;
}

QByteArray unreadableOrder(const QString& what, const QStringList& f) {
    logMessage(QStringLiteral("%1 von Terminal %2 für Bestellung %3 nicht ausgeführt: die Bestellung konnte "
                              "nicht gelesen werden")
                   .arg(what, QString::number(messageTerminal(f)), f.value(1)));
    return kBerr;
}

// --- 6: a bill ---------------------------------------------------------------------------

// Field positions of message 6 (the type is field 0).
namespace bill {
enum {
    Ids = 1,
    Order,
    Operator,
    Paid,
    Method,
    Cash,
    Haus,
    Discount,
    CustomerText,
    Tip,
    Caption,
    Level,
    Table,
    OrderMode,
    Address,
    Terminal,
    CustomerId,
    PrintMode,
    Marked,
    Items,
    Guests,
    FieldCount
};
}

QByteArray refuseBill(const QString& why, const QStringList& fields) {
    logMessage(QStringLiteral("Rechnung von Terminal %1 für Bestellung %2 nicht gebucht: %3")
                   .arg(fields.value(bill::Terminal), fields.value(bill::Order), why));
    return kBerr;
}

} // namespace

std::optional<TerminalBill> parseBillMessage(const QStringList& f, QString* why) {
    auto refuse = [why](const QString& text) {
        if (why) *why = text;
        return std::nullopt;
    };
    if (f.size() != bill::FieldCount || f[0] != QLatin1String("6"))
        return refuse(QStringLiteral("unvollständige Nachricht"));
    TerminalBill b;
    const auto order = wholeNumber(f[bill::Order], 1);
    const auto table = wholeNumber(f[bill::Table]);
    const auto orderMode = wholeNumber(f[bill::OrderMode], 1);
    const auto customer = wholeNumber(f[bill::CustomerId]);
    const auto printMode = wholeNumber(f[bill::PrintMode]);
    const auto guests = wholeNumber(f[bill::Guests]);
    const auto marked = wholeNumber(f[bill::Marked]);
    const auto terminal = wholeNumber(f[bill::Terminal], 1);
    const QString discountText = f[bill::Discount].trimmed();
    const auto discount = discountText.isEmpty() ? std::optional<double>(0.0) : parseNumber(discountText);
    const QString tipText = f[bill::Tip].trimmed();
    const auto tip = tipText.isEmpty() ? std::optional<double>(0.0) : parseNumber(tipText);
    b.cash = f[bill::Cash].trimmed();
    const bool paidOk = f[bill::Paid] == QLatin1String("-1") || f[bill::Paid] == QLatin1String("0");
    const bool hausOk = f[bill::Haus] == QLatin1String("1") || f[bill::Haus] == QLatin1String("2");
    if (!order || !table || !orderMode || *orderMode > 3 || !customer || !printMode || *printMode > 2 ||
        !guests || *guests > 32767 || !marked || !terminal || !discount || *discount < 0 || *discount > 100 ||
        !tip || *tip < 0 || *tip > kMaxTypedAmount || (!b.cash.isEmpty() && !parseTypedAmount(b.cash)) ||
        !paidOk || !hausOk || f[bill::Operator].trimmed().isEmpty())
        return refuse(QStringLiteral("ungültige Felder"));
    for (const QString& part : f[bill::Ids].split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const auto id = wholeNumber(part, 1);
        if (!id) return refuse(QStringLiteral("ungültige Zeilennummer"));
        b.lineIds << *id;
    }
    // A marked row without a line number cannot be told apart from the rows
    // left open: the bill is refused rather than booked with other lines.
    if (b.lineIds.isEmpty() || b.lineIds.size() != *marked)
        return refuse(QStringLiteral("Zeilen der Rechnung nicht eindeutig"));
    b.order = *order;
    b.operatorId = f[bill::Operator];
    b.paid = f[bill::Paid] == QLatin1String("-1");
    b.method = f[bill::Method];
    b.hausMode = f[bill::Haus];
    b.discount = *discount;
    b.customerText = f[bill::CustomerText];
    b.tip = *tip;
    b.caption = f[bill::Caption];
    b.level = f[bill::Level].trimmed().isEmpty() ? QStringLiteral("0") : f[bill::Level].trimmed();
    b.table = *table;
    b.orderMode = int(*orderMode);
    b.address = f[bill::Address];
    b.terminal = int(*terminal);
    b.customerId = *customer;
    b.printMode = int(*printMode);
    b.guests = int(*guests);
    return b;
}

namespace {

// The order terminal has been told "berr" once the deadline has passed.
bool pastDue(std::optional<qint64> due) {
    return due && termmsg::monotonicMs() >= *due;
}

QByteArray bookBill(const MainTillInbox& inbox, const QStringList& fields, std::optional<qint64> due,
                    std::optional<quint64> request, std::optional<qint64> until) {
    // The order terminal's own deadline, on the database server's clock:
    // what is left of it counts from now on this till's clock.
    if (until) {
        const std::optional<qint64> serverNow = sql::serverClockMs(inbox.db);
        if (!serverNow || *serverNow >= *until)
            return refuseBill(QStringLiteral("Frist der Rechnung abgelaufen"), fields);
        const qint64 local = termmsg::monotonicMs() + (*until - *serverNow);
        due = due ? qMin(*due, local) : local;
    }
    if (pastDue(due)) return refuseBill(QStringLiteral("Frist der Rechnung abgelaufen"), fields);
    QString why;
    const std::optional<TerminalBill> parsed = parseBillMessage(fields, &why);
    if (!parsed) return refuseBill(why, fields);
    const TerminalBill& b = *parsed;
    const QStringList& f = fields;
    PaymentContext c;
    c.order.db = inbox.db;
    c.order.kassenID = inbox.kassenId;
    c.order.kassenStatus = 1;
    c.order.kellnerID = b.operatorId;
    c.order.operatorKassenID = b.terminal;
    c.order.ebeneID = b.level;
    c.order.bonNr = b.order;
    c.order.tischNr = b.table;
    c.order.orderMode = b.orderMode;
    c.order.tischCaption = b.caption;
    c.order.kundenID = b.customerId;
    c.order.kundenRabatt = b.discount;
    c.kundenText = b.customerText;
    c.kundenRabatt = b.discount;
    c.splittMode = 2;
    PaymentSession s(c);
    QString error;
    if (!s.refill(false, &error)) return refuseBill(QStringLiteral("Bestellung nicht lesbar: ") + error, f);
    // Each line number marks one unit of that line that is not marked yet.
    for (qint64 id : b.lineIds) {
        const QString wanted = QString::number(id);
        int row = -1;
        for (int r = 0; r < s.grid.rowCount() && row < 0; ++r)
            if (s.grid.isItemRow(r) && !s.grid.isMarked(r) && s.grid.cell(r, paygrid::TerminalId) == wanted)
                row = r;
        if (row < 0) return refuseBill(QStringLiteral("Zeile %1 ist nicht (mehr) offen").arg(id), f);
        s.grid.toggleLineMark(row);
    }
    s.kRabatt2 = b.discount;
    s.cashText = b.cash;
    s.hausMode = b.hausMode;
    s.address = b.address;
    const LineList lines = s.grid.collectMarkedLines(s.kRabatt2, getLangText(QStringLiteral("0513")));
    if (pastDue(due)) return refuseBill(QStringLiteral("Frist der Rechnung abgelaufen"), f);
    // Checked again inside the booking, right before its COMMIT, as is the
    // terminal's withdrawal of the bill.
    if (due) s.commitBefore.setDeadline(*due);
    if (request) s.handedRecord = handedBillRecord(b.terminal, *request);
    const SettleOutcome out = s.bookMarkedLines(lines, b.paid, b.method, b.tip, b.printMode, b.guests);
    if (out.status != SettleStatus::Booked)
        return refuseBill(QStringLiteral("Buchung abgelehnt: ") + out.booking.error, f);
    if (!out.printMessage.isEmpty()) logMessage(out.printMessage);
    s.freeTableWhenPaid();
    logMessage(
        QStringLiteral("Rechnung %1 von Terminal %2 gebucht").arg(out.booking.rechnungsnr).arg(b.terminal));
    // Booked either way; the terminal says when its receipt did not print.
    return out.receiptFailed ? termmsg::replyText(termmsg::Reply::BnokNotPrinted) : kBnok;
}

// --- 7: Saldo ----------------------------------------------------------------------------

QByteArray printSaldo(const MainTillInbox& inbox, const QStringList& f) {
    const auto order = wholeNumber(f.value(1), 1);
    if (f.size() != 5 || !order || f[2].isEmpty()) {
        logRefusedPeerInput(QStringLiteral("ungültige Saldo-Nachricht verworfen"), termmsg::encode(f));
        return kBerr;
    }
    SaldoContext ctx;
    ctx.db = inbox.db;
    ctx.kassenStatus = 1;
    ctx.bonNr = *order;
    ctx.kellnerID = f[2];
    ctx.tableCaption = f[3];
    ctx.gangVisible =
        readSetting(QStringLiteral("GLOBAL"), QStringLiteral("GangVisible")) == QLatin1String("0") ? 0 : 1;
    const auto items = orderItems(inbox.db, *order, f[2], 0, 0);
    if (!items) return unreadableOrder(QStringLiteral("Saldo"), f);
    ctx.items = *items;
    ctx.pause = [&inbox](int ms) { pauseFor(inbox, ms); };
    const SaldoOutcome out = sendSaldo(ctx);
    if (!out.refused.isEmpty()) {
        logMessage(QStringLiteral("Saldo von Terminal %1 für Bestellung %2 nicht gedruckt: %3")
                       .arg(f[4], f[1], out.refused));
        return kBerr;
    }
    for (const QString& failure : out.failures)
        logMessage(failure);
    // A ticket that did not print keeps its lines unsent: the terminal says
    // so, and its next Saldo prints them.
    return out.failures.isEmpty() ? kMainTillDone : kBerr;
}

// --- 56: separate tickets -------------------------------------------------------------------

// An order terminal claims the units it asks talons for before it sends
// "56" (see PaymentSession::printTalons); this till takes that claim over,
// prints the units it holds and settles it: they become printed, or stay to
// be printed when the printer failed, which the terminal hears ("berr").
// Units without such a claim (printed here already, or never asked for)
// get no talon.
QByteArray printTalons(const MainTillInbox& inbox, const QStringList& f) {
    const auto order = wholeNumber(f.value(1), 1);
    const auto kind = wholeNumber(f.value(4), 1);
    const auto terminal = wholeNumber(f.value(5), 1);
    if (f.size() != 6 || !order || !kind || *kind > 2 || !terminal || f[2].isEmpty()) {
        logRefusedPeerInput(QStringLiteral("ungültige Talon-Nachricht verworfen"), termmsg::encode(f));
        return kBerr;
    }
    const PrintClaim claim = newPrintClaim(kTalonFlag);
    QElapsedTimer waited;
    waited.start();
    int taken = 0;
    for (;;) {
        QString error;
        const bool ok = sql::retryOnConflict(
            [&] {
                error.clear();
                return takeOverPrintClaims(inbox.db, claim, *order, int(*kind), int(*terminal), &taken,
                                           &error);
            },
            [&error](bool) { return error; });
        if (!ok) {
            logMessage(QStringLiteral("Talon von Terminal %1 nicht gedruckt: %2").arg(f[5], error));
            return kBerr;
        }
        if (taken > 0 || waited.elapsed() >= inbox.talonFlagWaitMs) break;
        pauseFor(inbox, 100);
    }
    if (taken == 0) {
        logMessage(QStringLiteral("Talon von Terminal %1: keine offenen Einheiten in Bestellung %2")
                       .arg(f[5], f[1]));
        return kMainTillDone;
    }
    const QString kindText = QString::number(*kind);
    PaymentGrid grid;
    grid.load(inbox.db, *order, false, 0);
    QList<BonLineRow> list;
    for (const GridRow& row : std::as_const(grid.rows)) {
        if (row.at(paygrid::Mode) != kindText || !claim.holds(row.at(paygrid::TalonSent).toLongLong()))
            continue;
        // Printed as a unit without its talon yet (or printed again), as the
        // terminal listed it.
        BonLineRow line = PaymentGrid::billLineOf(row).mid(1);
        if (line.size() >= BonColTalonPrinted)
            line[BonColTalonPrinted - 1] = QString::number(
                claim.isAgain(row.at(paygrid::TalonSent).toLongLong()) ? printflag::PrintAgain
                                                                       : printflag::NotPrinted);
        list << line;
    }
    const PrintResult printed =
        list.isEmpty() ? PrintResult::done() : printSeparateTalons(list, f[2], int(*kind), f[3]);
    const QString settled =
        settlePrintClaim(inbox.db, claim, printed.failed() ? QSet<int>{int(*kind)} : QSet<int>{});
    if (!settled.isEmpty())
        logMessage(
            QStringLiteral("Talons von Terminal %1 nicht als gedruckt vermerkt: %2").arg(f[5], settled));
    if (printed.failed()) {
        logMessage(QStringLiteral("Talon von Terminal %1 nicht gedruckt: %2").arg(f[5], printed.error));
        return kBerr;
    }
    return kMainTillDone;
}

// --- 8: interim bill ----------------------------------------------------------------------

QByteArray printInterimBill(const MainTillInbox& inbox, const QStringList& f) {
    const auto order = wholeNumber(f.value(1), 1);
    const auto customer = wholeNumber(f.value(8));
    const QString discountText = f.value(9).trimmed();
    const auto discount = discountText.isEmpty() ? std::optional<double>(0.0) : parseNumber(discountText);
    if (f.size() != 11 || !order || !customer || !discount || f[2].isEmpty()) {
        logRefusedPeerInput(QStringLiteral("ungültige Zwischenrechnung verworfen"), termmsg::encode(f));
        return kBerr;
    }
    InterimBillContext ctx;
    ctx.db = inbox.db;
    ctx.kassenID = inbox.kassenId;
    ctx.kassenStatus = 1;
    ctx.bonNr = *order;
    ctx.kellnerID = f[2];
    ctx.kundenText = f[3];
    ctx.tableCaption = f[7];
    ctx.kundenID = *customer;
    ctx.kRabatt = *discount;
    const auto items = orderItems(inbox.db, *order, f[2], *customer, *discount);
    if (!items) return unreadableOrder(QStringLiteral("Zwischenrechnung"), f);
    ctx.items = *items;
    ctx.pause = [&inbox](int ms) { pauseFor(inbox, ms); };
    const InterimBillOutcome out = runZwischenrechnung(ctx);
    if (!out.empty) writeJournal(QStringLiteral("Zwischenrechnung drücken: ") + ctx.tableCaption);
    if (out.failureText().isEmpty()) return kMainTillDone;
    logMessage(out.failureText());
    // The order stays as it was: the terminal says it and may print again.
    return kBerr;
}

// --- 4: a cancelled line ---------------------------------------------------------------------

// Field positions of message 4 (the type is field 0).
namespace storno {
enum {
    Operator = 1,
    LineId,
    Order,
    Title,
    Name,
    Quantity,
    Mode,
    Caption,
    ModeAgain,
    Terminal,
    Sent,
    FieldCount
};
}

// A line the kitchen or counter had from this till's Saldo was cancelled on
// the order terminal with the slip wanted ("1"): the slip is printed here,
// on the printer of the line's kind.  A line never sent ("0") needs none.
QByteArray printCancellationSlip(const QStringList& f) {
    const auto kind = wholeNumber(f.value(storno::Mode), 1);
    if (f.size() != storno::FieldCount || !kind || *kind > 3 ||
        (f[storno::Sent] != QLatin1String("0") && f[storno::Sent] != QLatin1String("1"))) {
        logRefusedPeerInput(QStringLiteral("ungültige Storno-Nachricht verworfen"), termmsg::encode(f));
        return kBerr;
    }
    if (f[storno::Sent] != QLatin1String("1")) {
        logMessage(QStringLiteral("Nachricht 4 erhalten"));
        return kMainTillDone;
    }
    const PrintResult r = printCancellationSlipOf(f);
    logMessage(r.ok() ? QStringLiteral("Storno-Bon von Terminal %1 gedruckt: %2 x %3")
                            .arg(f[storno::Terminal], f[storno::Quantity], f[storno::Name])
                      : QStringLiteral("Storno-Bon von Terminal %1 nicht gedruckt: %2")
                            .arg(f[storno::Terminal], r.error));
    // A slip that did not print here is the terminal's to print or to say.
    return r.failed() ? kBerr : kMainTillDone;
}

// --- 778: master data -----------------------------------------------------------------------

// The terminals share this till's database, so their master data are the
// same already: the request is noted as the terminal's synchronisation.
QByteArray masterDataCurrent(const MainTillInbox& inbox, int terminal) {
    sql::exec(inbox.db, QStringLiteral("UPDATE TBL_TERMINALE SET UP_DATUM = ? WHERE t_Nr = ?"),
              {sql::dateValue(inbox.db, QDateTime::currentDateTime()), QString::number(terminal)});
    return termmsg::replyText(termmsg::Reply::Dnup);
}

} // namespace

int messageTerminal(const QStringList& fields) {
    const QString type = fields.value(0);
    int at = -1;
    if (type == QLatin1String("0") || type == QLatin1String("772") || type == QLatin1String("778") ||
        type == QLatin1String("779"))
        at = 1;
    else if (type == QLatin1String("6"))
        at = bill::Terminal;
    else if (type == QLatin1String("7"))
        at = 4;
    else if (type == QLatin1String("56"))
        at = 5;
    else if (type == QLatin1String("8"))
        at = 10;
    if (at < 0) return 0;
    const auto n = wholeNumber(fields.value(at), 1);
    return n && *n < 100000 ? int(*n) : 0;
}

TerminalKnown isKnownTerminal(const QSqlDatabase& db, int number) {
    QString error;
    const QVariant count =
        sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM TBL_TERMINALE WHERE t_Nr = ?"),
                    {QString::number(number)}, &error);
    if (!error.isEmpty() || !count.isValid()) return TerminalKnown::Unreadable;
    return count.toLongLong() > 0 ? TerminalKnown::Yes : TerminalKnown::No;
}

bool registerKnownTerminal(const QSqlDatabase& db, int number) {
    const TerminalKnown known = isKnownTerminal(db, number);
    if (known == TerminalKnown::Yes) return true;
    if (known == TerminalKnown::Unreadable) return false;
    return sql::exec(db, QStringLiteral("INSERT INTO TBL_TERMINALE (t_Nr, t_name) VALUES (?, ?)"),
                     {QString::number(number), QStringLiteral("Bestellterminal ") + QString::number(number)});
}

QByteArray handleMainTillMessage(const MainTillInbox& inbox, const QByteArray& received) {
    const termmsg::Envelope e = termmsg::openEnvelope(received);
    const QByteArray& chunk = e.message;
    const std::optional<qint64> due = e.due;
    // A message that cannot be read is answered "berr": its terminal says
    // that it was not done, rather than waiting for what never comes.
    const std::optional<QStringList> read = termmsg::readMessage(chunk);
    if (!read) {
        logRefusedPeerInput(QStringLiteral("unlesbare Nachricht verworfen"), chunk);
        return kBerr;
    }
    const QStringList& fields = *read;
    const QString type = fields.value(0);
    if (type.isEmpty()) {
        logRefusedPeerInput(QStringLiteral("leere Nachricht verworfen"), chunk);
        return kBerr;
    }
    const int terminal = messageTerminal(fields);
    const bool needsTerminal = type == QLatin1String("0") || type == QLatin1String("6") ||
                               type == QLatin1String("7") || type == QLatin1String("8") ||
                               type == QLatin1String("56") || type == QLatin1String("772") ||
                               type == QLatin1String("778");
    if (needsTerminal && terminal == 0) {
        logRefusedPeerInput(QStringLiteral("Nachricht ohne gültige Terminalnummer verworfen"), chunk);
        return kBerr;
    }
    // The connection of an idle till may have been lost since the last
    // message (a server restarted): it is opened again before the check.
    if (needsTerminal) regainConnection(inbox.db);
    if (type == QLatin1String("772")) {
        if (!registerKnownTerminal(inbox.db, terminal)) {
            logMessage(QStringLiteral("Terminal %1 konnte nicht registriert werden").arg(terminal));
            return kBerr;
        }
        logMessage(QStringLiteral("Terminal %1 registriert").arg(terminal));
        return termmsg::replyText(termmsg::Reply::Coon);
    }
    if (needsTerminal) {
        switch (isKnownTerminal(inbox.db, terminal)) {
        case TerminalKnown::Yes:
            break;
        case TerminalKnown::No:
            logMessage(QStringLiteral("Nachricht %1 von unbekanntem Terminal %2").arg(type).arg(terminal));
            return termmsg::replyText(termmsg::Reply::Next);
        case TerminalKnown::Unreadable:
            logMessage(
                QStringLiteral("Nachricht %1 von Terminal %2 nicht ausgeführt: die Datenbank antwortet nicht")
                    .arg(type)
                    .arg(terminal));
            return kBerr;
        }
    }
    if (type == QLatin1String("0")) return termmsg::replyText(termmsg::Reply::Coon);
    if (type == QLatin1String("6")) return bookBill(inbox, fields, due, e.request, e.until);
    if (type == QLatin1String("7")) return printSaldo(inbox, fields);
    if (type == QLatin1String("56")) return printTalons(inbox, fields);
    if (type == QLatin1String("8")) return printInterimBill(inbox, fields);
    if (type == QLatin1String("4")) return printCancellationSlip(fields);
    if (type == QLatin1String("778")) return masterDataCurrent(inbox, terminal);
    // The rest changes nothing here: the terminals share the database.
    logMessage(QStringLiteral("Nachricht %1 erhalten").arg(type.left(16)));
    return kMainTillDone;
}

void installMainTillInbox() {
    setMainTillMessageHandler([](const QByteArray& chunk) {
        MainTillInbox inbox;
        inbox.db = objConn();
        inbox.kassenId = intKassenID;
        return handleMainTillMessage(inbox, chunk);
    });
}
