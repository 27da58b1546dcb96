/*
 * Prints a booked bill and gathers what the operator has to be told about it. The lines are read
 * once, and the same set goes to the receipt and to its copy, both of which are queued. The code
 * waits for the two together, then reads their results and joins the failures into one message.
 * The pause is one value shared by the whole program, so setReceiptCopyPause affects the prints
 * that follow.
 */
#include "billing/billprint.h"

#include "core/journal.h"
#include "core/settings.h"
#include "printing/receipts.h"

namespace {

int copyPauseMs = 1000;

} // namespace

void setReceiptCopyPause(int ms) {
    copyPauseMs = ms;
}

int receiptCopyPause() {
    return copyPauseMs;
}

LineList receiptLinesOf(const QString& billId) {
    if (readSetting(QStringLiteral("GLOBAL"), QStringLiteral("CombineRechnung")) == QLatin1String("1"))
        return loadCombinedRechnung(billId);
    return loadRechnungLines(billId, BillLoadMode::AsStored);
}

QString billNotPrintedMessage(const QString& rechnungsnr, const PrintResult& result, bool copy) {
    return QStringLiteral("Die Rechnung %1 ist gebucht, aber %2 wurde nicht gedruckt:\n%3\n\n"
                          "Sie können den Bon über die Rechnungsliste nachdrucken.")
        .arg(rechnungsnr, copy ? QStringLiteral("die Kopie") : QStringLiteral("der Bon"), result.error);
}

BillPrintOutcome printBookedBill(const QString& billId, const QString& rechnungsnr, int printMode) {
    BillPrintOutcome out;
    // Only 2 selects the hospitality receipt; other values, 0 included, print the bill receipt.
    const int variant = printMode == 2 ? 2 : 1;
    const LineList lines = receiptLinesOf(billId);
    // The receipt and its copy wait for their printers at the same time; on
    // one printer the copy still comes after the receipt.
    const PendingPrint receipt = queueRechnung(billId, variant, lines, QStringLiteral("RechnungPrint"), 1);
    const QString copySlot = readSetting(QStringLiteral("DRUCKER"), QStringLiteral("CopyRechnungPrint"));
    // An empty setting and "0" both mean no copy; `copy` then stays default-constructed and its
    // result is not read.
    out.copyWanted = !copySlot.isEmpty() && copySlot != QLatin1String("0");
    PendingPrint copy;
    if (out.copyWanted) {
        pauseKeepingScreenAlive(copyPauseMs);
        copy = queueRechnung(billId, variant, lines, QStringLiteral("CopyRechnungPrint"), 0);
        pauseKeepingScreenAlive(copyPauseMs);
    }
    waitForPrints({receipt, copy});
    out.receipt = receipt.result();
    if (out.copyWanted) out.copy = copy.result();
    // When both prints fail the operator gets two texts with a blank line between them.
    QStringList messages;
    if (out.receipt.failed()) messages << billNotPrintedMessage(rechnungsnr, out.receipt);
    if (out.copyWanted && out.copy.failed()) messages << billNotPrintedMessage(rechnungsnr, out.copy, true);
    out.message = messages.join(QStringLiteral("\n\n"));
    return out;
}
