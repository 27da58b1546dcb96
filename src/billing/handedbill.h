#pragma once

#include "billing/billbooking.h"
#include "pos/terminallinkscreen.h"

#include <QHash>
#include <QSqlDatabase>

struct PaymentOrder;

// An order terminal's bill handed to the main till, as the shared database
// tells what became of it when the main till's answer does not come.  The
// main till books it together with a record in TBL_CONFIG named after the
// terminal and the request (handedBillRecord) that holds the new bill's ID;
// the terminal, when it gives up waiting, writes that record itself
// ("zurückgezogen") and from then on no till books the bill.  Both write it
// with the bill's units locked, so exactly one of the two comes first.
struct HandedBill {
    QSqlDatabase db;
    int terminal = 0; // the order terminal that sent it
    qint64 order = 0;
    qint64 table = 0;
    QHash<qint64, double> units;      // tbl_temp.ID -> units it bills
    QHash<qint64, double> openBefore; // tbl_temp.ID -> units open when it was sent
};

// What is known when the bill of `lines` (the payment dialog's bill lines)
// is sent from `order`.
HandedBill handedBillOf(const PaymentOrder& order, const LineList& lines);

// The TBL_CONFIG key of the bill that terminal `terminal` sent as request
// `request`.
QString handedBillRecord(int terminal, quint64 request);
inline const QString kWithdrawnBill = QStringLiteral("zurückgezogen");

// Reads the bill sent as `request` back in one transaction that locks its
// open lines first: a booking of the main till that holds them is waited
// for (at most `lockWaitMs` on a server, else Undecided).  Booked when the
// record names a bill.  Otherwise, with `withdraw`, the record is written
// as withdrawn before the answer is given: the answer then stands for good.
// Unreadable when the database cannot be reached (the connection is opened
// again on each call).
HandedBillState readBackHandedBill(const HandedBill& bill, quint64 request, bool withdraw,
                                   int lockWaitMs = 500);
// Drops the record once the terminal knows what became of the bill (a
// withdrawn one stays: a late copy of the bill may still come).
void forgetHandedBill(const HandedBill& bill, quint64 request);
