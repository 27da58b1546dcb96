/*
 * Builds the bytes for opening the cash drawer and for the printer test page, and hands them to a
 * printer or a port. openKassenlade follows the bill route and its drawer flag to either the
 * slot's printer or the drawer's own port. Both port ways share kickOnPort and differ only in
 * whether they take the result at once. The test page uses just the values passed in, so it works
 * with settings not yet saved.
 */
#include "printing/cashdrawer.h"

#include "core/settings.h"
#include "printing/rawdocument.h"

namespace {
// The test page and the drawer kick hold no texts that need the mapping.
SpecialChars noMapping() {
    return {QString(), QString()};
}
} // namespace

QByteArray kassenladeBytes(const PrinterSlotSettings& slot) {
    RawDocument doc(noMapping());
    // The calls append in sending order: the init codes and printer selection must precede the
    // drawer code.
    doc.codes(slot.init).bytes(printseq::selectPrinter()).codes(slot.drawerCode);
    return doc.data();
}

PrintResult openKassenlade() {
    const int slot = readRoutingSlot(QStringLiteral("RechnungPrint"));
    // Tested before the slot is read, so readPrinterSlot is called only with 1 to 3.
    if (slot < 1 || slot > 3)
        return PrintResult::notConfigured(
            QStringLiteral("Am Rechnungsdrucker ist keine Kassenlade eingestellt."));
    const PrinterSlotSettings s = readPrinterSlot(slot);
    const QString flag = s.drawerFlag.trimmed();
    if (flag.isEmpty())
        return PrintResult::notConfigured(
            QStringLiteral("Am Rechnungsdrucker ist keine Kassenlade eingestellt."));
    // A drawer on its own port does not open through the printer.
    if (flag == QLatin1String("2")) return openKassenladePort();
    // Reached with every non-blank flag other than "2", not just with "1".
    return sendRawPrintJob(s.printerName, kassenladeBytes(s));
}

namespace {
// A blank port yields a finished PrintResult, which converts to a PendingPrint, so callers treat
// both outcomes alike.
PendingPrint kickOnPort(const QString& drawerPort) {
    const QString drucker = QStringLiteral("DRUCKER");
    const QString port = drawerPort.trimmed();
    if (port.isEmpty())
        return PrintResult::notConfigured(QStringLiteral("Kein Anschluss für die Kassenlade eingestellt."));
    RawDocument doc(noMapping());
    // These codes come from the general DRUCKER section, not from a printer slot as in
    // kassenladeBytes.
    doc.codes(readSetting(drucker, QStringLiteral("Initializes")))
        .bytes(printseq::selectPrinter())
        .codes(readSetting(drucker, QStringLiteral("CashDraw")));
    return queueToPort(port, doc.data());
}

QString drawerPortSetting() {
    return readSetting(QStringLiteral("DRUCKER"), QStringLiteral("CashDrawComp"));
}
} // namespace

PrintResult openKassenladePort() {
    return openKassenladePort(drawerPortSetting());
}

PrintResult openKassenladePort(const QString& drawerPort) {
    // Takes the outcome here, while queueKassenladePort returns the pending print for its caller
    // to deal with.
    return kickOnPort(drawerPort).result();
}

PendingPrint queueKassenladePort() {
    return kickOnPort(drawerPortSetting());
}

QByteArray printerTestBytes(const PrinterTestSettings& s, int testNumber) {
    // With testNumber 5 only the fonts section is added; a number that names no section leaves
    // just the init and selection bytes.
    auto wanted = [testNumber](int section) { return testNumber == TestAll || testNumber == section; };
    RawDocument doc(noMapping());
    doc.codes(s.init.isEmpty() ? QStringLiteral("(27)(64)") : s.init).bytes(printseq::selectPrinter());
    if (wanted(TestLogoTop)) doc.logo(s.logoTop, s.logoTopMode);
    // Called before and after the fonts section, so a separator test alone prints two separators
    // in a row.
    auto separator = [&] {
        if (!wanted(TestSeparator)) return;
        doc.bytes(printseq::feedLine())
            .plainText(separatorLine(s.paper))
            .codes(s.lineFeed)
            .bytes(printseq::feedLine());
    };
    separator();
    // Each sample returns to normal print mode afterwards, or its font would carry over into the
    // sections below.
    if (wanted(TestFonts)) {
        doc.bytes(printseq::align(0))
            .codes(printseq::printMode(), s.titleFont)
            .plainText(QStringLiteral("Title Test"))
            .bytes(printseq::lineFeed())
            .bytes(printseq::printModeNormal())
            .bytes(printseq::align(0))
            .codes(printseq::printMode(), s.font)
            .plainText(QStringLiteral("Test Test Test Test Test"))
            .bytes(printseq::lineFeed())
            .bytes(printseq::printModeNormal());
    }
    separator();
    if (wanted(TestLineFeed))
        doc.codes(s.lineFeed)
            .codes(s.lineFeed)
            .plainText(QStringLiteral("Line feed"))
            .bytes(printseq::lineFeed());
    if (wanted(TestLogoBottom)) doc.logo(s.logoBottom, s.logoBottomMode);
    // Comes after the bottom logo, so that the logo is sent before the cut.
    if (wanted(TestCutter)) doc.codes(s.cutter);
    if (wanted(TestDrawer)) doc.codes(s.drawer);
    return doc.data();
}

PrintResult printerTestPrint(const PrinterTestSettings& settings, int testNumber) {
    // A name of blanks counts as none, and nothing is built or sent.
    if (settings.printerName.trimmed().isEmpty())
        return PrintResult::failed(QStringLiteral("Es wurde keinen Bondrucker ausgewählt."));
    return sendRawPrintJob(settings.printerName, printerTestBytes(settings, testNumber));
}
