/*
 * Turns the values of a cash deposit or withdrawal, or of a stored closing, into the bytes of a
 * receipt and sends them to a printer. For both kinds a fill function replaces placeholders in the
 * template text, a bytes function wraps the result in printer commands, and a print function
 * passes those bytes to one shared sender. Building and sending each look up the slot from the
 * routing key, so a print function and the bytes function it calls must use the same key.
 */
#include "printing/templatereceipts.h"

#include "core/convert.h"
#include "core/numbertext.h"
#include "core/journal.h"
#include "core/lookups_staff.h"
#include "core/settings.h"
#include "printing/printercodes.h"
#include "printing/printerslots.h"
#include "printing/rawdocument.h"
#include "printing/receiptframe.h"

namespace {

// Strips leading spaces and nothing else: tabs and line breaks stay, so blank lines at the top of
// a file still print. "  \n Sum" becomes "\n Sum".
QString ltrimBlanks(const QString& s) {
    int i = 0;
    while (i < s.size() && s[i] == QLatin1Char(' '))
        ++i;
    return s.mid(i);
}

bool isReceiptSlot(int slot) {
    return slot >= 1 && slot <= 3;
}

// An id that is empty or not a number turns into 0, since toLongLong gives 0 on failure, and the
// lookup then runs with 0.
QString staffNameOf(const QString& operatorId) {
    return getPersonalName(operatorId.trimmed().toLongLong(), 0, 1);
}

// The filled template and the end of the receipt.
void templateAndEnd(RawDocument& doc, bool hasTemplate, const QString& filled, const PrinterSlotSettings& slot) {
    // Without a template the feeds, the mode reset and the cutter codes still go out, so the
    // receipt ends the same way either way. The mode is set back after the text because both
    // callers change it before.
    if (hasTemplate) doc.text(ltrimBlanks(filled));
    doc.bytes(printseq::lineFeed());
    doc.bytes(printseq::printModeNormal());
    doc.bytes(printseq::feedLine());
    doc.codes(slot.cutter);
}

// Sends a template receipt to the slot its routing key names.
PrintResult sendTemplateReceipt(const QString& routingKey, const QByteArray& bytes, const QString& noPrinter) {
    const int slotNumber = readRoutingSlot(routingKey);
    // For a key that names no slot the caller's bytes are empty; this test returns before they
    // could be sent.
    if (!isReceiptSlot(slotNumber)) return PrintResult::notConfigured(noPrinter);
    const PrinterSlotSettings slot = readPrinterSlot(slotNumber);
    pumpMessages();
    if (!slot.hasPrinter()) return PrintResult::notConfigured(noPrinter);
    return sendRawPrintJob(slot.printerName, bytes);
}

} // namespace

QString fillEinAusTemplate(const QString& templ, const EinAusBonValues& v, const QString& staffName,
                           const QString& currency) {
    // The sign comes from the kind of entry: 20 shows as -20 for a withdrawal and as 20 for a
    // deposit, and a withdrawal entered as -5 shows as 5.
    const double shown = v.withdrawal != 0 ? -v.amount : v.amount;
    QString t = templ;
    // Each replacement runs over the text filled so far and changes every occurrence. A subject
    // that contains "[EinAusSum]" keeps it as it stands, because that placeholder has had its turn
    // by then.
    t.replace(QStringLiteral("[PersonalName]"), staffName);
    t.replace(QStringLiteral("[EinAusSum]"), formatAmount(shown));
    t.replace(QStringLiteral("[EinAusMwst]"), plainNumberText(v.taxRate));
    t.replace(QStringLiteral("[EinAusBetreff]"), v.subject);
    t.replace(QStringLiteral("[BelegNr]"), v.belegNr);
    t.replace(QStringLiteral("[Datum]"), formatDateText(v.at.date()));
    t.replace(QStringLiteral("[Zeit]"), v.at.toString(QStringLiteral("HH:mm:ss")));
    t.replace(QStringLiteral("[Waerung]"), currency);
    return t;
}

QByteArray einAusBonBytes(const EinAusBonValues& v) {
    const int slotNumber = readRoutingSlot(QStringLiteral("RechnungPrint"));
    if (!isReceiptSlot(slotNumber)) return {};
    const PrinterSlotSettings slot = readPrinterSlot(slotNumber);
    const QString currency = readSetting(QStringLiteral("GLOBAL"), QStringLiteral("Currency"));
    const QString key = v.withdrawal != 0 ? QStringLiteral("AusgabeFile") : QStringLiteral("EingabeFile");
    const auto header = readTextFile(QStringLiteral("data/allbeleg_header.ini"));
    const auto templ = readTextFile(readSetting(QStringLiteral("GLOBAL"), key));
    // The staff name is looked up just when the template could be read.
    const QString filled =
        templ ? fillEinAusTemplate(*templ, v, staffNameOf(v.operatorId), currency) : QString();

    RawDocument doc;
    doc.codes(slot.init);
    doc.bytes(printseq::selectPrinter());
    doc.logo(slot.logoTop, slot.logoTopMode);
    doc.bytes(printseq::align(0));
    doc.bytes(printseq::printMode() + char(8));
    // A missing header or template prints nothing in its place.
    if (header) doc.text(ltrimBlanks(*header));
    doc.bytes(printseq::lineFeed());
    templateAndEnd(doc, bool(templ), filled, slot);
    return doc.data();
}

PrintResult printEinAusBon(const EinAusBonValues& v) {
    return sendTemplateReceipt(QStringLiteral("RechnungPrint"), einAusBonBytes(v),
                               QStringLiteral("Kein Belegdrucker eingerichtet."));
}

QString fillZAbschlagTemplate(const QString& templ, const ZAbschlagVorlageValues& v, const QString& staffName,
                              const QString& currency) {
    QString t = templ;
    // The order of the calls below is the order of replacement, so a placeholder inside an early
    // text such as wgAbrechnung is still filled by a later call.
    auto put = [&t](const char* placeholder, const QString& value) {
        t.replace(QString::fromLatin1(placeholder), value);
    };
    put("[BonNummer]", v.nr);
    put("[WG-Abrechnung]", v.wgAbrechnung);
    put("[PersonalName]", staffName);
    put("[Datum]", formatDateText(v.at.date()));
    put("[Zeit]", v.at.toString(QStringLiteral("HH:mm:ss")));
    put("[Waerung]", currency);
    put("[MengeRechnung]", QString::number(v.mengeRechnung));
    put("[MengeWare]", QString::number(v.mengeWare));
    put("[TotalSum]", formatAmount(v.totalSum));
    put("[TotalNettoSum]", formatAmount(v.totalSum - v.totalMwSt));
    put("[TotalMwSt]", formatAmount(v.totalMwSt));
    put("[Datumvon]", v.datumVon);
    put("[Datumbis]", formatDateTimeText(v.datumBis));
    put("[MwStAbrechnung]", v.mwstAbrechnung);
    put("[StornoWaren]", QString::number(v.stornoWaren));
    put("[StornoSum]", formatAmount(-v.stornoSum));
    put("[StornoMwSt]", formatAmount(-v.stornoMwSt));
    put("[MengeEingabe]", QString::number(v.mengeEingabe));
    put("[SummeEingabe]", formatAmount(v.summeEingabe));
    put("[MengeAusgabe]", QString::number(v.mengeAusgabe));
    put("[SummeAusgabe]", formatAmount(-v.summeAusgabe));
    put("[SumKundenRabatt]", formatAmount(-v.kundenRabatt));
    put("[UmsatzAbrechnung]", v.umsatzAbrechnung);
    put("[TotalSumBar]", formatAmount(v.totalSumBar));
    put("[TotalMwStBar]", formatAmount(v.totalMwStBar));
    put("[TotalSumEC]", formatAmount(v.totalSumEC));
    put("[TotalMwStEC]", formatAmount(v.totalMwStEC));
    // Here summeAusgabe counts with the sign it is stored with, not turned as for [SummeAusgabe]:
    // 500, 100 and -30 give 570.
    put("[BarKasse]", formatAmount(v.totalSumBar + v.summeEingabe + v.summeAusgabe));
    return t;
}

QByteArray zAbschlagVorlageBytes(const ZAbschlagVorlageValues& v) {
    const int slotNumber = readRoutingSlot(QStringLiteral("BerichtPrint"));
    if (!isReceiptSlot(slotNumber)) return {};
    const PrinterSlotSettings slot = readPrinterSlot(slotNumber);
    const QString currency = readSetting(QStringLiteral("GLOBAL"), QStringLiteral("smCurrency"));
    const ReceiptLayout layout = loadReceiptLayout(1);
    const auto header = readTextFile(QStringLiteral("data/allbeleg_header.ini"));
    const auto templ = readTextFile(readSetting(QStringLiteral("GLOBAL"), QStringLiteral("ZabschlagFile")));
    const QString filled =
        templ ? fillZAbschlagTemplate(*templ, v, staffNameOf(v.personalId), currency) : QString();

    RawDocument doc;
    doc.codes(slot.init);
    doc.bytes(printseq::selectPrinter());
    doc.logo(slot.logoTop, slot.logoTopMode);
    // A layout value without a matching byte sends no command, so the header prints in the
    // alignment or font left by the codes before it.
    if (const auto a = receiptAlignmentByte(layout.headerPosition)) doc.bytes(printseq::align(*a));
    if (const auto f = receiptFontByte(layout.headerFont)) doc.bytes(printseq::printMode() + *f);
    if (header) doc.text(ltrimBlanks(*header));
    doc.bytes(printseq::lineFeed());
    // Mode and alignment are set anew here, so the header's layout does not carry over to the
    // template text.
    doc.bytes(printseq::printModeNormal());
    doc.bytes(printseq::align(0));
    doc.bytes(printseq::printMode() + char(8));
    templateAndEnd(doc, bool(templ), filled, slot);
    return doc.data();
}

PrintResult printZAbschlagVorlage(const ZAbschlagVorlageValues& v) {
    return sendTemplateReceipt(QStringLiteral("BerichtPrint"), zAbschlagVorlageBytes(v),
                               QStringLiteral("Kein Berichtdrucker eingerichtet."));
}
