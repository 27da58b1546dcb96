#pragma once

#include "billing/billbooking.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <functional>

// The open orders that stand in the way of the program end (POS) or of a
// table-related settings page (back office), and their closing as paid cash
// bills: each order becomes one bill of the order's waiter with one row per
// line (its whole quantity).  No receipt, no drawer, no terminal message.
//
// A closing consumes lines like every other booking: it takes only the units
// still open when it books (another terminal may have paid the order since
// the list was read), removes only the lines it billed, and removes the
// order's table row in the same transaction only when no line of the order
// is left.  A line added meanwhile stays open on its table; an order with
// nothing left to bill books no bill.

struct OpenOrderRow {
    qint64 bonNr = 0;
    int running = 0;      // 1, 2, 3 ... in list order
    QString area;         // level name, "Tische", counter or takeaway text
    QString table;        // table name ("" for counter and takeaway orders)
    double amount = 0;    // open amount less the order's discount
    QString personalId;   // operator id of the waiter who opened it
    int kassenId = 0;     // the terminal of that operator id (its prefix)
    qint64 kundenNr = 0;  // 0: no customer
    double kundenRabatt = 0;
    int settMode = 0;     // 1 table, 2 counter, 3 takeaway
    qint64 ebeneId = 0;
    qint64 tischNr = 0;

    QString tableText() const { return area + QStringLiteral(", ") + table; }
    // 1 takeaway rates when GLOBAL/AktImHaus is not 1 or the order is a
    // takeaway order; else 2 in-house rates.
    int taxMode(const QString& aktImHaus) const;
};

// The open orders (table rows with an order number, active) of terminal
// `kassenId`, or of all terminals for 0, in the order the database gives.
// `floorMode`: GLOBAL/TischFunktion is not 0 (level and table names).
QList<OpenOrderRow> listOpenOrders(const QSqlDatabase& db, int kassenId, bool floorMode,
                                   QString* error = nullptr);

// Which open orders a list shows and how it names their place.
struct OpenOrderSelection {
    int kassenId = 0;       // 0: every terminal
    bool activeOnly = true; // only rows with aktive = 1
    bool floorMode = false; // level and table names
    // The dashboards name a row with a table number as a table whatever its
    // mode; the closing lists name counter and takeaway orders by their mode.
    bool tableBeforeMode = false;
};
QList<OpenOrderRow> listOpenOrders(const QSqlDatabase& db, const OpenOrderSelection& selection,
                                   QString* error = nullptr);

// The bill lines of an order: each tbl_temp line (booking order) with its
// ingredient and side-dish text rows, then the customer-discount row when
// `discount` is above 0.  Column 6 holds the takeaway rate, 17 the in-house rate.
LineList openOrderLines(const QSqlDatabase& db, qint64 bonNr, double discount);

// Removes the order's table rows and lines; false when a statement failed.
bool deleteOpenOrder(const QSqlDatabase& db, qint64 bonNr);

// Only staff member 1 of this terminal may close orders at the POS.
bool mayCloseOpenOrders(const QString& operatorId, int kassenId);

using OpenOrderBooker = std::function<BookingResult(const BillBooking&)>;

struct OpenOrderClosing {
    qint64 bonNr = 0;
    // The order had no line left to bill (paid at another terminal, or
    // never ordered): no bill was booked, `booking` is not ok.
    bool nothingToBill = false;
    BookingResult booking; // not ok (and not nothingToBill): the order is still open with all its lines
    bool deleted = false;  // its table row went: no line of it is left
    bool failed() const { return !booking.ok && !nothingToBill; }
};

// Books one order as a paid cash bill.  A failed booking leaves the order
// untouched.  When lines were paid or moved at another terminal meanwhile,
// the lines still open are read and booked again (a few times at most).
// `book` defaults to bookRechnung.
OpenOrderClosing closeOpenOrder(const QSqlDatabase& db, const OpenOrderRow& order,
                                const OpenOrderBooker& book = {});

// Closes the orders in list order; stops at the first whose booking fails
// (it and the ones after it stay open).  An order with nothing to bill does
// not stop it.
QList<OpenOrderClosing> closeAllOpenOrders(const QSqlDatabase& db, const QList<OpenOrderRow>& orders,
                                           const OpenOrderBooker& book = {});

// The message naming an order whose booking failed.
QString openOrderFailedText(const OpenOrderRow& order, const QString& error);
// The message naming an order that had nothing left to bill.
QString openOrderEmptyText(const OpenOrderRow& order);
