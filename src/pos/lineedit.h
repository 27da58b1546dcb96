#pragma once

// Editing the lines of the order on screen: the seat and course keys, the
// immediate cancellation of a line not yet sent, the hand-over of a sent line
// to the cancellation with a reason, and the manual happy-hour price.  The
// order-entry state that the keys and the bookings share lives here too.

#include "pos/orderentry.h"
#include "pos/orderlist.h"

#include <QString>
#include <functional>
#include <optional>

// The order-entry state of the POS screen (reset when the screen loads and,
// partly, when another order is opened).
struct OrderEntryState {
    QString strNumInput;  // digits typed on the numeric keys
    int intKeyTarget = 0; // 0 strNumInput, 1 PLU number, 2 PLU quantity
    bool blnPLUMengeNew = false;
    QuantityEntry menge; // strMenge, strMengeX
    QString strSitz;     // seat for the lines booked next
    QString strGang;     // course for the lines booked next
    QString strGangOn = QStringLiteral("0");
    QString strClickedLine; // index of the item last touched; empty after a refresh
    int intWareIndex = 0;   // selected item, from 1; 0 none
    int intWareCount = 0;
    QString strHiddenTempProd; // ID of the selected line
    int intLineSent = 0;
    QString strStornoArtikel, strStornoMenge, strStornoPreis;
    int intStornoMode = 0;
    int intZutatMode = 0;
    int intArtHHRabatt = 0;
    QString strAdminAction;
    QString strCancelRefusal; // why the last cancellation changed nothing (LineChanged, or Failed when known)

    // The screen load.
    void resetForLoad();
    // Another order chosen: a table (the course goes too) or a counter or
    // takeaway order from its badge (the course stays).
    void resetForOrder(bool keepCourse);
};

// --- Seat and course ------------------------------------------------------------

struct KeyEffect {
    QString caption;       // new caption of the key
    bool moveLine = false; // the touched line takes the new value
    bool switchedOff = false;
};
// The seat key: the digits become the seat of the lines booked next (none
// without digits); the touched line moves there.
KeyEffect pressSeatKey(OrderEntryState& state);
// The course key: sets the course from the digits, or clears it when set.
KeyEffect pressCourseKey(OrderEntryState& state);

// The seat or course of one line (by ID); false on a database error.
bool setLineSeat(const QSqlDatabase& db, const QString& lineId, const QString& seat);
bool setLineCourse(const QSqlDatabase& db, const QString& lineId, const QString& course);
// tpTerminalID of a line ("0" when empty); "" when the line is missing.
QString lineTerminalId(const QSqlDatabase& db, const QString& lineId);

// --- Deleting a line ----------------------------------------------------------------

enum class DeleteStep {
    Nothing,     // no line selected
    NeedsRight,  // the administrator-password panel with strAdminAction
    AskReason,   // a sent line: the cancellation with a reason takes over (also when the
                 // database finds the line sent meanwhile: strCancelRefusal says so)
    Cancelled,   // an unsent line was cancelled at once
    Failed,      // a database step failed: nothing was written
    LineChanged, // the line was paid, moved or cancelled elsewhere: nothing was written,
                 // strCancelRefusal says why
};

// The delete key's first steps on the selected item: the cancelled line's
// name, quantity and price, whether it was sent, and the right it needs
// (12 sent, 11 not sent) with the pending action ("10", "9").
struct DeleteRequest {
    bool sent = false;
    int right = 11;
    QString adminAction = QStringLiteral("9");
};
DeleteRequest prepareDelete(OrderEntryState& state, const OrderListItem& item);

// One monitoring row of a cancellation.
struct MonitoringEntry {
    int mode = 2; // 1 with a reason, 2 immediate
    QString description;
    QString reasonText;
    int reasonId = 0;
    double price = 0;
    double quantity = 0;
};

// What the immediate cancellation calls out to.
struct CancelServices {
    // Writes the monitoring row; false stops the cancellation.
    std::function<bool(const MonitoringEntry&)> writeMonitoring;
    // The cancellation took the order's last line and removed its tbl_tische
    // row in its own transaction: the other terminals hear the table is free.
    std::function<void()> freeTisch;
};

// The immediate cancellation of an unsent line (the right was checked):
// monitoring row, audit line, message 4 on an order terminal, then the line
// and its dependent lines go; when no line of the order is left its table
// row goes in the same transaction (counted in the database, not from the
// list on screen: `orderLineCount` no longer decides it).  A line the
// database holds as sent (or being sent by a Saldo) stays: AskReason, with
// the words in strCancelRefusal, and the caller takes the sent line's road.
DeleteStep cancelLineNow(const OrderContext& ctx, OrderEntryState& state, int orderLineCount,
                         const CancelServices& services);
// What both cancellations of an order line do once it is decided: the
// monitoring row (`entry` gives the mode and, for mode 1, the reason; the
// line's name, price and quantity come from `state`), the audit line, message
// 4 on an order terminal, the line and its dependent lines deleted, the
// order's table row removed when no line of it is left.  For a line already sent
// (`entry.mode` 1) `kitchenSlip` says whether the kitchen gets the
// cancellation slip: an order terminal's message 4 then ends in "1" and the
// main till prints it where it printed the order's tickets; without the
// slip it ends in "0", as for a line the kitchen never had.
DeleteStep removeCancelledLine(const OrderContext& ctx, OrderEntryState& state, MonitoringEntry entry,
                               int orderLineCount, const CancelServices& services, bool kitchenSlip = true);

// Deletes the selected line of the order and its dependent lines, and writes
// the audit line with its ID.  False when nothing was deleted.
bool deleteOrderLine(const OrderContext& ctx, OrderEntryState& state);

// Message 4 of a cancellation (`afterSaldo` 1 for a sent line whose
// cancellation slip the main till prints).
QStringList cancelMessageFields(const OrderContext& ctx, const OrderEntryState& state,
                                const QString& lineTerminalId, int afterSaldo);

// Writes one TBL_MONITORING row for the operator of `ctx`.
bool writeMonitoringRow(const OrderContext& ctx, const MonitoringEntry& entry, QString* error = nullptr);

// --- Happy-hour price by hand --------------------------------------------------------

struct HHPriceResult {
    bool changed = false;
    bool noLink = false;
    double price = 0;
    int rabatt = 0;
    QString error;
};
// Gives the selected line the happy-hour price of its article's current
// price (the window is not tested) and sends message 36 on an order terminal.
HHPriceResult setHHPrice(const OrderContext& ctx, const QString& lineId);
