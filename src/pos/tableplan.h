#pragma once

// Rules of the numbered table plan and of opening and freeing orders: the
// colour of a table label, the grid and badge geometry, order numbers and
// aliases, and the writes on tbl_tische.  The table-plan panel and frmMain
// call these; tests call them directly on a database of their own.

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QPair>
#include <QRect>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Who is at the till and where: the values the POS screen holds
// (intKassenID, intKassenStatus, strKellnerID, intTischFree, strEbeneID) and
// the services of the terminal link the order writes announce themselves to.
struct TischContext {
    QSqlDatabase db;        // the main connection (objConn) or a test's own
    int kassenID = 1;       // this terminal's number
    int kassenStatus = 0;   // 0 single till, 1 main till, 2 order terminal
    QString kellnerID;      // operator id: terminal, "8", staff id
    bool tischFree = false; // may serve tables held by other staff
    QString ebeneID = "0";  // current floor level, "0" for numbered tables
    // Sends one terminal message (type first) on the link; empty: not linked.
    std::function<void(const QStringList&)> sendTerminalMessage;
    // Writes this terminal's open-table snapshot for the other terminals
    // (main till only); empty: not available here.
    std::function<void()> writeOpenTablesSnapshot;

    bool isNetworked() const { return kassenStatus != 0; }
    qint64 operatorNumber() const { return kellnerID.trimmed().toLongLong(); }
};

// The till as the POS screen runs it: the main connection, the terminal and
// operator of the program state, and the terminal link of the POS services.
TischContext currentTischContext();

// --- Colours --------------------------------------------------------------

struct TischColours {
    qint64 actUser = 16744576;   // &HFF8080: tables of the operator
    qint64 otherUser = 16744703; // &HFF80FF: tables of other staff of this till
    qint64 otherKasse = 33023;   // &H80FF:   tables of another terminal
    qint64 free = 8454016;       // &H80FF80: free tables
};
// The four colour settings, read afresh at each drawing (defaults for
// missing or unreadable values).
TischColours readTischColours();

enum class TischHolder { Free, ActUser, OtherUser, OtherKasse };

struct TischLabelState {
    TischHolder holder = TischHolder::Free;
    qint64 colour = 0;
    QString line2; // second caption line: who holds it
    int tag = 0;   // the table number when the operator may open it, 0 when not
};

// The colour rule of one table label; first match wins: another terminal,
// the operator, another operator, free.  `loginOf` gives the login name of
// an operator id (only asked for another operator's table).
TischLabelState tischLabelState(int tischNr, int holderKassenID, qint64 holderPersonalID,
                                const TischContext& ctx, const TischColours& colours,
                                const std::function<QString(qint64)>& loginOf);

// --- Captions -------------------------------------------------------------

// The names of the numbered tables 1..tischMenge from tbl_tisch_settings.
QMap<int, QString> readTischNames(const QSqlDatabase& db, int tischMenge);
// Line 1 of a label: the table's name, else " Tisch " and its number.
QString tischCaption(int tischNr, const QString& name);
// The label text: line 1 of the current caption (up to the first CR LF), CR LF, line 2.
QString tischLabelText(const QString& currentCaption, const QString& line2);

// --- Refresh: one query for the whole plan --------------------------------

struct TischReservation {
    QDateTime von, bis; // invalid when NULL
    QString name;
};

// Whether a table has a reservation still to come (its start or end after
// now; a missing time counts as now): the reservation icon shows then, and
// the pop-up lists exactly these (getReservText).
bool hasComingReservation(const QList<TischReservation>& reservations, const QDateTime& now);

struct TischPlanCell {
    int kassenID = 0;      // of the last open-order row read, 0 without
    qint64 personalID = 0; // likewise
    QList<TischReservation> reservations;
};

// Every tbl_tische row of the tables 1..tischMenge in one statement, split
// into each table's holder (the open-order row read last) and reservations.
// nullopt when the statement fails.
std::optional<QList<TischPlanCell>> readTischPlan(const QSqlDatabase& db, int tischMenge);

// --- Geometry (twips) -----------------------------------------------------

// Label i of the grid inside a panel of the given size.
QRect tischLabelRect(int index, int cols, int rows, int panelWidth, int panelHeight);
// The reservation icon on a label.
QPoint reservIconPos(const QRect& labelRect);
// Badge i of the open counter and takeaway orders inside a panel of that width.
QRect parkingBadgeRect(int index, int panelWidth);

// --- Order numbers --------------------------------------------------------

enum OrderMode { TableOrder = 1, CounterOrder = 2, TakeawayOrder = 3 };

// The order number of a counter (2) or takeaway (3) order: the digits of the
// terminal number, the kind and n.  Terminal 1: 121, 131; terminal 12: 1221.
// 0 when it does not fit the 32-bit order number column.
qint64 orderNumber(int kassenID, int kind, int n);
// The first n of 1..1000 for which `taken` is false; 0 when all are taken.
int firstFreeNumber(const std::function<bool(int)>& taken);

// --- Opening and freeing orders -------------------------------------------

struct OpenedOrder {
    qint64 bonNr = 0; // 0: no order (no free number, or a database error)
    qint64 tischNr = 0;
    int alias = 0;
    int orderMode = TableOrder;
    bool created = false; // this call wrote the row (false: it was open already)
    QString error;        // database error text when it failed
};

// Writes the tbl_tische row of a table order unless the table already has an
// open order on the level (another terminal may have opened it a moment ago:
// the test and the insert share one transaction, so a table never gets two
// rows).  Announces a new row on the link (message 1).
OpenedOrder openTisch(const TischContext& ctx, qint64 tischNr, qint64 bonNr, int orderMode);
// The same inside the caller's write transaction, which locked the order and
// all of tbl_tische (lockOrders with tableTooAfterOrders): fills `order` and
// writes the row when the table has no open order.  The caller announces a
// created row with announceTischOpened once it has committed.  false with the
// database's text in `error`.
bool openTischWithin(const TischContext& ctx, qint64 tischNr, qint64 bonNr, int orderMode, OpenedOrder& order,
                     QString* error);
void announceTischOpened(const TischContext& ctx, const OpenedOrder& order);

// Starts a new counter (2) or takeaway (3) order: draws the first free order
// number and alias and writes its row, all in one transaction.
OpenedOrder newParkingOrder(const TischContext& ctx, int orderMode);
inline OpenedOrder newThekeOrder(const TischContext& ctx) {
    return newParkingOrder(ctx, CounterOrder);
}
inline OpenedOrder newAusserHausOrder(const TischContext& ctx) {
    return newParkingOrder(ctx, TakeawayOrder);
}

// The order's table row goes only when no line of it is left, counted with
// the order locked in a transaction of its own (removeOrderTableWhenEmpty,
// see core/orderlocks.h): a line another terminal booked meanwhile keeps it.
//
// freeTisch: the order on screen (a bill or a cancellation took what was
// left); when its row went, the other terminals hear it (message 2).  false
// for bonNr <= 0 or a failed statement; `removed` says whether the row went.
bool freeTisch(const TischContext& ctx, qint64 bonNr, qint64 tischNr, bool* removed = nullptr);
// Message 2 for an order whose row went in another transaction (a bill or a
// cancellation that took its last line).
void announceTischFreed(const TischContext& ctx, qint64 bonNr, qint64 tischNr);

// Removes this terminal's row of the order when it has no lines left
// (reservations stay); on a main till the open-table snapshot is then written.
// True when a row was removed.
bool removeEmptyTisch(const TischContext& ctx, qint64 bonNr);

// --- Lookups of the plan --------------------------------------------------

// The operator's active orders of a kind; nullopt on a database error
// (`error` gets "number : description").
std::optional<int> countOwnOrders(const TischContext& ctx, int settMode, QString* error = nullptr);

// KassenID of the first row of that level and table (reservations included); 0 when none.
int getTischKassenID(const QSqlDatabase& db, const QString& ebeneID, qint64 tischNr);
// BonNr of the first open order of that table; 0 when none.
qint64 getTischBonNr(const QSqlDatabase& db, qint64 tischNr);

struct ParkingOrder {
    qint64 bonNr = 0;
    int alias = 0;
    double total = 0; // gross sum less the customer discount
};
// The operator's active orders of a kind, with their totals.
QList<ParkingOrder> readParkingOrders(const TischContext& ctx, int settMode);
// Caption of a reopened counter or takeaway order: "Tresenverkauf " or
// "außer Haus  " (two blanks) and its alias.
QString parkingOrderCaption(int settMode, int alias);

// The count badge of one kind in the navigation bar and the menu keys it
// governs, for the operator's `count` active orders of that kind.
struct ParkingButtonState {
    bool badgeVisible = false;           // btnParkingTheke / btnParkingAHaus and the count label
    bool allOrdersEnabled = false;       // cmdAllOrderTheke / cmdAllOrderAusserHaus
    std::optional<bool> newOrderEnabled; // cmdOrderTheke / cmdOrderAusserHaus; nullopt: keeps its state
};
ParkingButtonState parkingButtonState(int count, int maxOrder);

// Caption of a badge: " Tresen "/" Bestellung " and the alias, CR LF, " Gesamt: " and the total.
QString parkingBadgeText(int settMode, const ParkingOrder& order);

// --- Selecting a table ----------------------------------------------------

enum class SelectTischAction { Nothing, AskTakeover, Open };
// What a touch on a label with that Tag does.
SelectTischAction selectTischAction(const TischContext& ctx, int tag);

// The main till takes a table over from another terminal: every row of the
// table and every line of its order get this terminal and operator, then
// message 38 goes out.
// false with the database's text in `error` when nothing was taken over.
bool takeOverTisch(const TischContext& ctx, qint64 tischNr, QString* error = nullptr);

// What the POS screen needs to show a table's order.
struct TischOrderInfo {
    bool belegt = false; // the table has an open order on the level
    qint64 kundenNr = 0;
    double kundenRabatt = 0;
    QString caption; // the table's name, else "Tisch: " and its number
};
TischOrderInfo readTischOrderInfo(const TischContext& ctx, qint64 tischNr);

// The two customer-display lines of an opened table: `label` (text 0508),
// blanks and the total, one character longer than the line width; then the
// order caption padded with blanks or cut to the line width.
QPair<QString, QString> tischDisplayLines(const QString& label, double total, const QString& caption,
                                          int lineWidth);
