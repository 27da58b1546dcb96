#pragma once

#include "billing/billbooking.h"
#include "pos/terminallinkscreen.h"

#include <QHash>
#include <QSqlDatabase>

struct PaymentOrder;

// An order terminal's bill handed to the main till, as the shared database
// tells what became of it when the main till's answer does not come: a
// bill of the order's table and operator booked since it was sent, holding
// its units, or its units still open as they were.
struct HandedBill {
    QSqlDatabase db;
    qint64 order = 0;
    qint64 table = 0;
    qint64 staffId = 0;               // the PersonalID its bill is booked under
    qint64 lastBillId = 0;            // the highest tbl_bestellungen.ID when it was sent
    QHash<qint64, double> units;      // tbl_temp.ID -> units it bills
    QHash<qint64, double> openBefore; // tbl_temp.ID -> units open when it was sent
};

// What is known when the bill of `lines` (the payment dialog's bill lines)
// is sent from `order`.
HandedBill handedBillOf(const PaymentOrder& order, const LineList& lines);

// Reads the bill back in one transaction that locks its open lines first: a
// booking of the main till that holds them is waited for (at most
// `lockWaitMs` on a server, else Undecided), so the answer stands once the
// main till's deadline has passed.
HandedBillState readBackHandedBill(const HandedBill& bill, int lockWaitMs = 500);
