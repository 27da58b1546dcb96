#pragma once

#include "billing/billloader.h"
#include "printing/rawprint.h"

#include <QString>

// Printing a bill that has been booked: its lines are read back from the
// stored rows (combined when GLOBAL/CombineRechnung is 1) and printed as the
// bill receipt or the hospitality receipt, plus the copy when
// DRUCKER/CopyRechnungPrint names a slot.  The booking stands whatever the
// printer does; a failed print says so, and the bill can be printed again
// from the bill list.

struct [[nodiscard]] BillPrintOutcome {
    PrintResult receipt;
    bool copyWanted = false;
    PrintResult copy;
    // For the operator when a print failed; "" when everything printed or no
    // printer is set up.
    QString message;
};

// printMode 1 prints the bill receipt, 2 the hospitality receipt; both open
// the drawer.  `rechnungsnr` names the bill in the message.
BillPrintOutcome printBookedBill(const QString& billId, const QString& rechnungsnr, int printMode);

// The lines of a stored bill as its receipt prints them.
LineList receiptLinesOf(const QString& billId);

// The text that tells the operator a booked bill did not print.
QString billNotPrintedMessage(const QString& rechnungsnr, const PrintResult& result, bool copy = false);

// The pauses around the copy (1 s each by default; tests set 0).
void setReceiptCopyPause(int ms);
int receiptCopyPause();
