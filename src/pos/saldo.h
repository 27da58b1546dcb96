#pragma once

// "Saldo": the unsent lines of the order on screen go to the kitchen and the
// counter as tickets (and talons where set), and the lines that reached their
// printer are marked as sent.  The screen keeps only the button and what it
// shows afterwards; the rules live here.

#include "pos/orderlist.h"
#include "printing/bonformula.h"
#include "printing/ordertickets.h"

#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

// --- Ticket line lists ---------------------------------------------------------

// A merged ticket list and the tbl_temp lines it was read from.
struct TicketList {
    QList<TicketRow> rows;
    QList<std::pair<qint64, int>> lines; // (ID, tpMode) of every line read
};

struct TicketListQuery {
    qint64 bonNr = 0;
    int flag = 0;            // 0: only the lines not sent yet; else all lines
    double kRabatt = 0;      // dblKRabatt of the screen
    double kundenRabatt = 0; // the discount percent stored with the order
    QString discountText;    // language text 0513
};

// The query of the order's list with the discount the order stores and the
// discount text of the language file.
TicketListQuery ticketListQuery(qint64 bonNr, int flag, double kRabatt);

// Identical neighbouring lines (name, price, ingredients, side dish; by course
// also the course) merge into one row with the summed quantity.  Lines of the
// kitchen and of the counter never merge: each ticket shows its own lines.
TicketList buildTicketListByGang(const QSqlDatabase& db, const TicketListQuery& query);
TicketList buildTicketListBySitz(const QSqlDatabase& db, const TicketListQuery& query);

// The order list in the row layout of the talons.
QList<BonLineRow> buildTalonList(const QList<OrderListItem>& items);

// Rows of the order list of the kind whose ticket (or talon) flag is "0".
int countUnsentLines(const QList<OrderListItem>& items, int mode);
int countUntalonedLines(const QList<OrderListItem>& items, int mode);

// --- The send --------------------------------------------------------------------

// The printers "Saldo" uses; the defaults hand the documents to the print
// engine without waiting, and the send waits for all of them at once.
struct SaldoPrinters {
    std::function<PendingPrint(const QString& header, const QList<TicketRow>& list, const QString& waiterId,
                               const QString& note, int kind, const QString& tableCaption, int slot,
                               int courseHeadings)>
        bestellBon = queueBestellBon;
    std::function<PendingPrint(const QString& ticketNumber, const QList<BonLineRow>& list,
                               const QString& waiterId, int taxMode, int kind, const QString& tableCaption,
                               int slot)>
        talon = queueTalonOnSlot;
};

struct SaldoContext {
    QSqlDatabase db;
    int kassenStatus = 0; // 2: order terminal (the main till prints)
    bool hauptkasseOnline = true;
    qint64 bonNr = 0;
    QString kellnerID;
    QString tableCaption;
    int gangVisible = 1;        // intGangVisible
    double kRabatt = 0;         // dblKRabatt
    QList<OrderListItem> items; // LvWare as shown
    // Message 7 to the main till (order terminal); empty: not sent.
    std::function<void()> sendToMainTill;
    // Waits between prints without freezing the screen.
    std::function<void(int ms)> pause;
    SaldoPrinters printers;
};

struct [[nodiscard]] SaldoOutcome {
    bool empty = false;    // the order list had no rows: nothing happened
    QString kitchenNumber; // ticket numbers used ("" none)
    QString counterNumber;
    QStringList failures; // one text per printer that did not print
    // The printed lines could not be marked as sent (a read-only or lost
    // database): what the database said; they print again at the next Saldo.
    QString markFailure;
    // The ticket number counter (GLOBAL/Bonnummer) could not be stored: why.
    // The next Saldo may use a number again.
    QString numberFailure;
    // Nothing was printed: the order's lines are held by another session
    // beyond the lock time-out (what the database said, in the program's
    // words).  The order stays as it is; Saldo may be pressed again.
    QString refused;
    // The message for the screen; empty when every print reached its printer
    // and its lines were marked as sent.
    QString message() const;
};

// Waits `ms` milliseconds while the screen's events run.
void saldoPause(int ms);

// The send of the order (steps up to the journal line); leaving the order and
// the next screen are the screen's part.
SaldoOutcome sendSaldo(const SaldoContext& ctx);

// The next ticket number: GLOBAL/Bonnummer + 1 ("0", empty or not a number: 1).
QString nextTicketNumber();
