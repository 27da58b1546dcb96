#pragma once

#include "billing/billbooking.h"
#include "billing/stornoreason.h"
#include "printing/rawprint.h"

#include <QDateTime>
#include <QString>

// Cancellations of paid bills at the POS: one line of a bill, a whole bill,
// and the reactivation of a bill onto a table.  Each is one storno bill
// booked in one transaction; the storno receipt is offered after the booking
// stands.  (An order line already sent: billing/sentlinestorno.h.)

struct StornoOutcome {
    enum Status {
        Booked,           // a storno bill was booked
        FlaggedOnly,      // a bill without lines: flagged cancelled, no storno bill
        AlreadyCancelled, // nothing booked ("Es kann nicht storniert werden.")
        Failed            // nothing stored; `error` says why
    };
    Status status = Failed;
    BookingResult booking; // the storno bill (Booked)
    LineList lines;        // its lines as the receipt prints them
    QString error;
    bool booked() const { return status == Booked; }
};

// The storno-bill row of one listed bill line: the line's own values with
// the line value and the unit price negated.
LineRow stornoLineRow(const LineRow& shownLine);

// Cancels one line of a bill (a bill-line row of loadBillDetail) with the
// bill's payment mode.
StornoOutcome stornoBonLine(const LineRow& shownLine, const StornoReason& reason, const QString& operatorId);

// Cancels a whole bill: the lines not yet cancelled are booked negated as a
// storno bill and the bill is flagged, together.  `hasLines`: the bill shows
// lines; a bill without any is only flagged.
StornoOutcome stornoBon(const QString& billId, const QString& cashmode, bool hasLines, const StornoReason& reason,
                        const QString& operatorId);

// Where a reactivated bill goes: the level (0 for numbered tables) and the table.
struct ReactivationTarget {
    qint64 ebeneId = 0;
    qint64 tischNr = 0;
};
// Puts a paid bill back onto a table as an open order: the table row, the
// lines its storno bill reverses (as unsent lines) and the storno bill with
// the first reason containing "reaktivieren", all in one transaction.  A bill
// already cancelled is refused.
StornoOutcome reactivateBon(const QString& billId, bool hasLines, const ReactivationTarget& target,
                            const QString& operatorId);

// Asks whether to print the storno receipt (texts 0529, 0530) and prints it
// on "ja".  NotConfigured when declined or nothing was booked.
PrintResult offerStornoReceipt(const StornoOutcome& outcome, const QString& cashmode, const QString& operatorId,
                               int openDrawer, const QString& reasonText,
                               const QDateTime& printedAt = QDateTime::currentDateTime());
