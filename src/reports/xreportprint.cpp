/*
 * Lays out report rows as receipt text and either returns the bytes or sends them to the printer.
 * Both ways go through buildInto, so the bytes of xReportBonBytes are built by the same steps as a
 * printed job.
 */
#include "reports/xreportprint.h"

#include "printing/receiptframe.h"

namespace {

// Takes the settings of layout 1 and replaces only the header file.
ReceiptLayout reportLayout() {
    ReceiptLayout layout = loadReceiptLayout(1);
    layout.headerFile = QStringLiteral("data\\allbeleg_header.ini");
    return layout;
}

void buildInto(ReceiptFrame& frame, const QString& title, const SettlementRows& rows) {
    frame.headerBlock(title);
    frame.normalFont();
    for (const SettlementRow& row : rows)
        frame.line(xReportRowText(row));
    // The cutter codes come last, so that the cut falls behind the final row.
    frame.doc().codes(frame.slot().cutter);
}

} // namespace

QString xReportRowText(const SettlementRow& row) {
    const QString first = row.value(0);
    // A caption of 10 characters gets 18 blanks, one of 30 loses its last 2. With one amount the
    // row is 28 + 13 = 41 characters wide.
    QString text = first.size() > 27 ? first.left(28) : first.leftJustified(28, QLatin1Char(' '));
    for (qsizetype i = 1; i < row.size(); ++i) {
        // An empty cell takes no space, so the cells after it move to the left.
        if (!row.at(i).isEmpty()) text += rightAligned(row.at(i), 13);
    }
    return text;
}

QByteArray xReportBonBytes(const QString& title, const SettlementRows& rows,
                           const PrinterSlotSettings& slot) {
    ReceiptFrame frame(slot, reportLayout());
    buildInto(frame, title, rows);
    return frame.doc().data();
}

PrintResult printXReport(int mode, const SettlementRows& rows) {
    const QString title = xReportTitle(mode);
    // The mode is checked before the printer settings are read; an unknown mode and a slot without
    // a printer give the same result.
    if (mode != XReportOpenPeriod && mode != XReportMonth) return PrintResult::notConfigured();
    const PrinterSlotSettings slot = readRoutedSlot(QStringLiteral("BerichtPrint"));
    if (!slot.hasPrinter()) return PrintResult::notConfigured();
    ReceiptFrame frame(slot, reportLayout());
    buildInto(frame, title, rows);
    return frame.send();
}
