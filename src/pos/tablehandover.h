#pragma once

// Handing open orders over to another waiter (the handover panel's rules):
// the operator's own orders as the panel lists them, the waiters who can take
// them, the operator id of the one chosen, and the handover itself, written
// in one transaction.

#include "core/dropdown.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// One row of a handover list: the order, the row it stands for, and the
// texts of its columns (running number first).
struct HandoverRow {
    qint64 bonNr = 0;
    qint64 rowId = 0; // tbl_tische.ID
    QStringList texts;
};

// listOwnTables: the operator's table orders, by table number (running
// number, table name or " Tisch n").
QList<HandoverRow> listOwnTables(const QSqlDatabase& db, const QString& operatorId);
// listOwnOrders: the operator's counter and takeaway orders, by date
// (running number, "Theke"/"Außer Haus"/"Bestellung" and the alias).
QList<HandoverRow> listOwnOrders(const QSqlDatabase& db, const QString& operatorId);
// listOwnLevelOrders: every row of the operator, by date (running number,
// level name, table name).
QList<HandoverRow> listOwnLevelOrders(const QSqlDatabase& db, const QString& operatorId);

// fillComboUser: " -- auswählen -- ", then the active staff but the operator
// (item data the staff id).
DropDownList handoverUserEntries(const QSqlDatabase& db, const QString& operatorId);

// What the panel holds when the handover key is pressed.
struct HandoverChoice {
    bool mainTill = false; // intKassenStatus = 1: another terminal can be chosen
    int kassenId = 1;      // this terminal
    int userData = 0;      // item data of the chosen waiter of this terminal (0: none)
    int kasseData = 0;     // item data of the chosen terminal (0: none)
    QString typedStaff;    // staff id typed for that terminal
};
struct HandoverTarget {
    enum Status { Ok, NoWaiter, TypedIdMissing, TypedIdRefused };
    Status status = NoWaiter;
    QString operatorId; // terminal, "8", staff id
    int kassenId = 0;   // the other terminal the orders go to; 0 keeps theirs
};
// The target of the handover.  A staff id typed for another terminal must be
// an active member of the shared staff table: an unknown or inactive id is
// refused like an empty one, so orders are never handed to nobody.
HandoverTarget handoverTarget(const QSqlDatabase& db, const HandoverChoice& choice);

struct HandoverResult {
    bool ok = false;
    int orders = 0;
    QString error;
};
// Hands the orders of `rows` to `target` in one transaction: their tbl_tische
// rows get the new operator (and terminal), and the lines the operator
// booked into them the new waiter; lines of other waiters keep theirs.  A
// row without order number (a reservation) is handed over alone.  On a
// failure nothing is changed.
HandoverResult handOverOrders(const QSqlDatabase& db, const QList<HandoverRow>& rows,
                              const QString& operatorId, const HandoverTarget& target);

// Single-operator mode without password login: the panel does nothing.
bool handoverAvailable();
