/*
 * Turns report rows into the bytes of one receipt printer job and sends them to the slot a setting
 * names. Both byte builders append the same steps to a RawDocument: header, title, rows, then feed
 * and cut. They differ in how a row becomes text, by a column layout or in fixed widths, and in
 * where the row font comes from. The print functions check the slot number first, so nothing is
 * built for one outside 1 to 3.
 */
#include "printing/reportlists.h"

#include "core/convert.h"
#include "core/journal.h"
#include "core/settings.h"
#include "printing/printercodes.h"
#include "printing/rawdocument.h"

namespace {

const QString kHeaderFile = QStringLiteral("data/allbeleg_header.ini");

// Removes blanks only; tabs and line breaks at the start stay.
QString ltrimBlanks(const QString& s) {
    int i = 0;
    while (i < s.size() && s[i] == QLatin1Char(' '))
        ++i;
    return s.mid(i);
}

// BON/BonHeaderPosition as the layout page stores it (0 left, 1 right,
// 2 centre) turned into the printer's ESC "a" code (0 left, 1 centre,
// 2 right); any other value prints left-aligned.
char headerAlignment() {
    const auto p = vbCInt(readSetting(QStringLiteral("BON"), QStringLiteral("BonHeaderPosition")));
    if (!p) return 0;
    return *p == 1 ? 2 : (*p == 2 ? 1 : 0);
}

// Slots 1..3 are the receipt, kitchen and counter printers.
bool isReportSlot(int slot) {
    return slot >= 1 && slot <= 3;
}

// ESC "!" with the bytes of a font string; an empty string selects the normal
// mode so that the printer never takes the next text byte as its mode.
void fontStep(RawDocument& doc, const QString& fontCodes) {
    if (fontCodes.trimmed().isEmpty())
        doc.bytes(printseq::printModeNormal());
    else
        doc.codes(printseq::printMode(), fontCodes);
}

void headerSteps(RawDocument& doc, const PrinterSlotSettings& slot, int withLogo) {
    // The init codes go out before any alignment or font step, so they cannot undo one.
    doc.codes(slot.init);
    doc.bytes(printseq::selectPrinter());
    if (withLogo > 0) doc.logo(slot.logoTop, slot.logoTopMode);
    doc.bytes(printseq::align(headerAlignment()));
    // A header font that is no byte value leaves its ESC "!" out (the header
    // then prints in the mode the printer is in).
    const auto font = vbCInt(readSetting(QStringLiteral("BON"), QStringLiteral("BonHeaderFont")));
    // Without the range test a value such as 256 would be cut to the byte 0.
    if (font && *font >= 0 && *font <= 255) doc.bytes(printseq::printMode() + char(*font));
    doc.text(ltrimBlanks(readTextFile(kHeaderFile).value_or(QString())));
    doc.bytes(printseq::lineFeed());
    // Returns to the normal mode so that the header font does not carry over into the title.
    doc.bytes(printseq::printModeNormal());
    doc.bytes(printseq::feedLine());
}

void titleSteps(RawDocument& doc, const PrinterSlotSettings& slot, const QString& title) {
    // Without a title nothing is written here, not even the alignment, so both builders set left
    // alignment themselves before the rows.
    if (title.isEmpty()) return;
    doc.bytes(printseq::align(0));
    fontStep(doc, slot.titleFont);
    doc.text(title);
    doc.bytes(printseq::lineFeed());
    doc.bytes(printseq::printModeNormal());
    doc.bytes(printseq::feedLine());
}

void endSteps(RawDocument& doc, const PrinterSlotSettings& slot) {
    doc.bytes(printseq::printModeNormal());
    doc.bytes(printseq::feedLine());
    doc.codes(slot.cutter);
}

PrintResult sendReport(const PrinterSlotSettings& slot, const QByteArray& bytes) {
    if (!slot.hasPrinter())
        return PrintResult::notConfigured(QStringLiteral("Kein Berichtsdrucker eingerichtet."));
    return sendRawPrintJob(slot.printerName, bytes);
}

} // namespace

QList<ReportColumn> parseReportLayout(const QString& layout) {
    QList<ReportColumn> columns;
    if (layout.isEmpty()) return columns;
    // Empty entries stay in the list as columns of width 0, which keeps later entries on their
    // cells: in "28l||14r" the 14 belongs to sub-item 3.
    for (const QString& entry : layout.split(QLatin1Char('|'))) {
        ReportColumn c;
        if (!entry.isEmpty()) {
            bool ok = false;
            // All but the last character is the width, so "14r" gives 14. A lone letter, zero or a
            // negative number gives 0.
            const int w = entry.left(entry.size() - 1).trimmed().toInt(&ok);
            c.width = ok && w > 0 ? w : 0;
            c.left = entry.right(1) == QLatin1String("l");
        }
        columns << c;
    }
    return columns;
}

QString layoutRowText(const ReportRow& row, const QList<ReportColumn>& layout) {
    QString out;
    for (int i = 1; i < row.size(); ++i) {
        // Cells beyond the last layout entry are dropped.
        if (i - 1 >= layout.size()) break;
        const ReportColumn& c = layout.at(i - 1);
        const QString& t = row.at(i);
        // A text that fills or exceeds its column is cut to the width, which is also how width 0
        // writes nothing. A shorter one is padded: "12.50" under "6r" gets one blank in front.
        if (t.size() >= c.width)
            out += t.left(c.width);
        else if (c.left)
            out += t + QString(c.width - t.size(), QLatin1Char(' '));
        else
            out += QString(c.width - t.size(), QLatin1Char(' ')) + t;
    }
    return out;
}

QString bonRowText(const ReportRow& row) {
    const QString first = row.value(0);
    // From 28 characters on the cell is cut, below that it is padded, so the next cell starts at
    // the same place in every row.
    QString out = first.size() > 27 ? first.left(28) : first + QString(28 - first.size(), QLatin1Char(' '));
    for (int i = 1; i < row.size(); ++i) {
        const QString& t = row.at(i);
        if (t.isEmpty()) continue;
        out += t.size() >= 13 ? t : QString(13 - t.size(), QLatin1Char(' ')) + t;
    }
    return out;
}

QByteArray listViewBonLayoutBytes(const QString& title, const ReportRows& rows,
                                  const PrinterSlotSettings& slot, const QString& layout, int withLogo) {
    RawDocument doc;
    const QList<ReportColumn> columns = parseReportLayout(layout);
    headerSteps(doc, slot, withLogo);
    titleSteps(doc, slot, title);
    doc.bytes(printseq::align(0));
    fontStep(doc, slot.font);
    for (const ReportRow& row : rows) {
        doc.text(layoutRowText(row, columns));
        doc.bytes(printseq::lineFeed());
    }
    endSteps(doc, slot);
    return doc.data();
}

QByteArray listViewBonBytes(const QString& title, const ReportRows& rows, const PrinterSlotSettings& slot,
                            int rowFont, int withLogo) {
    RawDocument doc;
    headerSteps(doc, slot, withLogo);
    titleSteps(doc, slot, title);
    doc.bytes(printseq::align(0));
    // Only the low byte of the caller's number is sent, so 256 selects the same mode as 0.
    doc.bytes(printseq::printMode() + char(rowFont & 0xFF));
    for (const ReportRow& row : rows) {
        doc.text(bonRowText(row));
        doc.bytes(printseq::lineFeed());
    }
    endSteps(doc, slot);
    return doc.data();
}

PrintResult printListViewBonLayout(const QString& title, const ReportRows& rows, const QString& routingKey,
                                   const QString& layout, int withLogo) {
    const int slotNumber = readRoutingSlot(routingKey);
    if (!isReportSlot(slotNumber))
        return PrintResult::notConfigured(QStringLiteral("Kein Berichtsdrucker gewählt."));
    const PrinterSlotSettings slot = readPrinterSlot(slotNumber);
    pumpMessages();
    // The bytes are built even for a slot without a printer; sendReport then returns notConfigured
    // instead of sending them.
    return sendReport(slot, listViewBonLayoutBytes(title, rows, slot, layout, withLogo));
}

PrintResult printListViewBon(const QString& title, const ReportRows& rows, int rowFont, int withLogo) {
    const int slotNumber = readRoutingSlot(QStringLiteral("BerichtPrint"));
    if (!isReportSlot(slotNumber))
        return PrintResult::notConfigured(QStringLiteral("Kein Berichtsdrucker gewählt."));
    const PrinterSlotSettings slot = readPrinterSlot(slotNumber);
    if (!slot.hasPrinter())
        return PrintResult::notConfigured(QStringLiteral("Kein Berichtsdrucker eingerichtet."));
    pumpMessages();
    return sendReport(slot, listViewBonBytes(title, rows, slot, rowFont, withLogo));
}
