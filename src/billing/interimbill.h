#pragma once

#include "pos/orderlist.h"
#include "printing/rawprint.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

class frmMain;

// The interim bill ("Zwischenrechnung"): the open order printed for the
// guest without booking anything.  A single till or main till prints it on
// the bill printer (and the copy); an order terminal hands it to the main
// till as message "8".  The order and its lines stay as they are.

struct InterimBillContext {
    QSqlDatabase db;
    int kassenID = 1;
    int kassenStatus = 0; // 2: order terminal
    qint64 bonNr = 0;
    QString kellnerID;
    QString kundenText;
    QString tableCaption; // caption of lblTisch
    qint64 kundenID = 0;
    double kRabatt = 0;         // dblKRabatt
    QList<OrderListItem> items; // LvWare, refreshed
    // Sends message "8" (order terminal); empty: there is no link.
    std::function<bool(const QStringList&)> send;
    // Waits between the bill and its copy without freezing the screen.
    std::function<void(int ms)> pause;
};

struct [[nodiscard]] InterimBillOutcome {
    bool empty = false;   // nothing on the order: nothing printed or sent
    bool sent = false;    // order terminal: message "8" went out
    QStringList message;  // the message built (order terminal)
    PrintResult print = PrintResult::notConfigured();
    bool copyWanted = false;
    PrintResult copy = PrintResult::notConfigured();
    // A printer that was set up but did not print; "" when all went well.
    QString failureText() const;
};

// Message "8" of an order terminal.
QStringList interimBillMessage(const InterimBillContext& ctx);

// The print or the message, without what the screen does afterwards.
InterimBillOutcome runZwischenrechnung(const InterimBillContext& ctx);

// The key "ZWSrechung" of the POS screen: the whole operation including the
// screen's next step (log-off or start screen).
void printZwischenrechnung(frmMain& screen);
