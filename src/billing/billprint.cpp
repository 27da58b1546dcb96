#include "billing/billprint.h"

#include "core/settings.h"
#include "printing/receipts.h"

#include <QEventLoop>
#include <QTimer>

namespace {

int copyPauseMs = 1000;

// Waits without freezing the screen (the caller has disabled its dialog).
void pause(int ms) {
    if (ms <= 0) return;
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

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
    const int variant = printMode == 2 ? 2 : 1;
    const LineList lines = receiptLinesOf(billId);
    out.receipt = printRechnung(billId, variant, lines, QStringLiteral("RechnungPrint"), 1);
    const QString copySlot = readSetting(QStringLiteral("DRUCKER"), QStringLiteral("CopyRechnungPrint"));
    out.copyWanted = !copySlot.isEmpty() && copySlot != QLatin1String("0");
    if (out.copyWanted) {
        pause(copyPauseMs);
        out.copy = printRechnung(billId, variant, lines, QStringLiteral("CopyRechnungPrint"), 0);
        pause(copyPauseMs);
    }
    QStringList messages;
    if (out.receipt.failed()) messages << billNotPrintedMessage(rechnungsnr, out.receipt);
    if (out.copyWanted && out.copy.failed()) messages << billNotPrintedMessage(rechnungsnr, out.copy, true);
    out.message = messages.join(QStringLiteral("\n\n"));
    return out;
}
