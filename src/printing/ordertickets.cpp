/*
 * Lays out order tickets, talons and cancellation tickets as printer bytes and passes them to the
 * printer of a slot. Each kind has a byte builder that works only from its arguments, and a print
 * or queue function that reads the slot, returns NotConfigured when it has no printer, gathers
 * head and settings and sends the result. The queue functions return at once with a pending job,
 * and their print counterparts wait for its answer. Rows are chosen by the status texts they
 * carry; these are only read here, so recording what was printed is up to the caller. The one
 * piece of shared state is the replaceable clock behind the time stamp.
 */
#include "printing/ordertickets.h"

#include "core/convert.h"
#include "core/language.h"
#include "core/lookups_staff.h"
#include "core/printclaims.h"
#include "core/settings.h"
#include "printing/rawdocument.h"

namespace {

// An empty function stands for the system clock. As a local static it exists from the first call
// on, whatever the order in which other globals are set up.
std::function<QDateTime()>& clockRef() {
    static std::function<QDateTime()> clock;
    return clock;
}

// A stored but empty value is treated like a missing one, so no setting read this way can be
// blanked on purpose.
QString settingOr(const QString& section, const QString& key, const QString& fallback) {
    const QString value = readSetting(section, key);
    return value.isEmpty() ? fallback : value;
}

// Blanks in front of a text up to the width; a longer text stays whole.
QString padLeft(const QString& text, int width) {
    return text.size() >= width ? text : QString(width - text.size(), QLatin1Char(' ')) + text;
}

QString padRight(const QString& text, int width) {
    return text.size() >= width ? text : text + QString(width - text.size(), QLatin1Char(' '));
}

QString cell(const TicketRow& row, int position) {
    return row.value(position);
}

// The end of a ticket: the separator, the note (when there is one) between
// separators, a feed and the cut.
void closeWithNote(RawDocument& doc, const PrinterSlotSettings& slot, const QString& note) {
    using namespace printseq;
    const QString lf = slot.lineFeed;
    const QString separator = slot.separator();
    // Normal mode comes first so that the font of the lines above does not carry over into the
    // separator.
    doc.bytes(printModeNormal()).line(separator, lf);
    // A note of blanks counts as none: the ticket then ends with one separator, a feed and the
    // cut. A real note is printed as given, untrimmed, with a second separator below it.
    if (!note.trimmed().isEmpty()) {
        doc.bytes(feedLine())
            .bytes(align(0))
            .codes(printMode(), slot.font)
            .line(note, lf)
            .line(separator, lf);
        doc.bytes(printModeNormal()).bytes(feedLine());
    }
    doc.bytes(feedLine()).codes(slot.cutter);
}

} // namespace

QString repeatMarkText() {
    return QStringLiteral("Wiederholung");
}

QDateTime ticketNow() {
    return clockRef() ? clockRef()() : QDateTime::currentDateTime();
}

// Passing an empty function brings the system clock back.
void setTicketClock(std::function<QDateTime()> clock) {
    clockRef() = std::move(clock);
}

QString ticketStampText(const QDateTime& when) {
    return systemShortDateText(when.date()) + QLatin1Char(' ') + systemTimeText(when.time());
}

// The name is the default: only a stored BedienerName other than "1" prints the id itself. An id
// that is not a number is not looked up, and when no name is found the id is printed, so the
// waiter line is blank only for a blank id.
QString ticketWaiterText(const QString& waiterId) {
    if (settingOr(QStringLiteral("GLOBAL"), QStringLiteral("BedienerName"), QStringLiteral("1")) !=
        QLatin1String("1"))
        return waiterId;
    bool ok = false;
    const qint64 id = waiterId.trimmed().toLongLong(&ok);
    const QString name = ok ? getPersonalName(id, 1, 1) : QString();
    return name.isEmpty() ? waiterId : name;
}

// The clock is read once per head, so all talons built from one head carry the same stamp even
// when there are many of them. Prices need SaldoPreis to be exactly "1"; a missing value leaves
// them off.
TicketHead readTicketHead(const QString& tableCaption, const QString& waiterId) {
    TicketHead head;
    head.tableCaption = tableCaption;
    head.waiterText = ticketWaiterText(waiterId);
    head.stamp = ticketStampText(ticketNow());
    head.dateLabel = getLangText(QStringLiteral("0552"));
    head.waiterLabel = getLangText(QStringLiteral("0157"));
    head.showPrices = settingOr(QStringLiteral("GLOBAL"), QStringLiteral("SaldoPreis"),
                                QStringLiteral("0")) == QLatin1String("1");
    head.currency = settingOr(QStringLiteral("GLOBAL"), QStringLiteral("smCurrency"), QStringLiteral("CHF"));
    return head;
}

// The cells used here are 1 marker, 2 seat, 3 course, 4 name, 5 quantity, 6 amount, 11 kind and 12
// print status. A change to the row layout has to be followed in these positions, since they are
// plain numbers throughout the loop.
QByteArray bestellBonBytes(const PrinterSlotSettings& slot, const TicketHead& head, const QString& header,
                           const QList<TicketRow>& list, const QString& note, int kind, int courseHeadings,
                           const SpecialChars& lists) {
    using namespace printseq;
    RawDocument doc(lists);
    const QString lf = slot.lineFeed;
    const QString separator = slot.separator();
    doc.codes(slot.init).bytes(selectPrinter()).logo(slot.logoTop, slot.logoTopMode);
    doc.bytes(align(0)).codes(printMode(), slot.titleFont).text(head.tableCaption).bytes(lineFeed());
    doc.bytes(printModeNormal()).bytes(feedLine()).codes(printMode(), slot.font);
    doc.line(head.dateLabel + QLatin1Char(' ') + head.stamp, lf);
    doc.bytes(align(0)).line(head.waiterLabel + head.waiterText, lf);
    doc.bytes(printModeNormal()).bytes(feedLine()).bytes(align(0)).codes(printMode(), slot.titleFont);
    QString title = header;
    // Only leading blanks go; those inside or behind the title stay.
    while (title.startsWith(QLatin1Char(' ')))
        title.remove(0, 1);
    doc.line(title, lf);
    doc.bytes(printModeNormal()).line(separator, lf).bytes(align(0)).codes(printMode(), slot.font);

    // The kind is compared as text, so a cell must hold exactly "2" for kind 2; "02" or " 2" does
    // not match.
    const QString kindText = QString::number(kind);
    QString course;
    for (const TicketRow& row : list) {
        // Rows to be sent ("0") and rows sent again after an interrupted
        // print ("3", marked as a repeat).
        const QString sent = cell(row, 12);
        const bool again = sent == QLatin1String("3");
        if (cell(row, 11) != kindText || (sent != QLatin1String("0") && !again)) continue;
        // A heading appears when the course differs from that of the last row printed; rows
        // filtered out above do not count. A row without a course prints none but resets the
        // memory, so the courses 1, 1, empty, 1 give a heading before the first and the last row.
        if (courseHeadings == 1) {
            const QString rowCourse = cell(row, 3);
            if (rowCourse != course && !rowCourse.isEmpty())
                doc.line(QStringLiteral("     Gang: ") + rowCourse, lf);
            course = rowCourse;
        }
        const QString name = cell(row, 4);
        // A free text row, or one without a name, falls to the other branch and prints as an
        // indented line with neither quantity nor amount.
        if (cell(row, 1) != QLatin1String("FRTEXT") && !name.isEmpty()) {
            const QString seat = cell(row, 2);
            // Quantity "3" becomes " 3 x ", five characters. With a seat, two more go in front and
            // the name is cut at 30, 37 in all; without one it is cut at 35, 40 in all. A longer
            // seat or quantity is not cut and pushes the line out.
            const QString quantity = padLeft(cell(row, 5), 2) + QStringLiteral(" x ");
            if (!seat.isEmpty())
                doc.plainText(padRight(seat, 2) + quantity).line(name.left(30), lf);
            else
                doc.plainText(quantity).line(name.left(35), lf);
            if (head.showPrices) {
                // A text that is no number is printed as it stands rather than dropped.
                const auto amount = parseNumber(cell(row, 6));
                const QString amountText = amount ? formatAmount(*amount) : cell(row, 6);
                doc.line(QStringLiteral("     ") + amountText + QLatin1Char(' ') + head.currency, lf);
            }
        } else {
            doc.line(QStringLiteral("     ") + name, lf);
        }
        const QString marker = cell(row, 1);
        // The mark goes under the main row only. ZT and BL rows are left out, so an article sent
        // again with its sub-lines is marked once, not on every line.
        if (again && marker != QLatin1String("ZT") && marker != QLatin1String("BL"))
            doc.line(QStringLiteral("     ") + repeatMarkText(), lf);
    }

    closeWithNote(doc, slot, note);
    return doc.data();
}

// Blocks until the printer has answered or been given up. On the screen's thread events keep
// running meanwhile, so the caller must be ready for other code to run before this returns.
PrintResult printBestellBon(const QString& header, const QList<TicketRow>& list, const QString& waiterId,
                            const QString& note, int kind, const QString& tableCaption, int slot,
                            int courseHeadings) {
    return queueBestellBon(header, list, waiterId, note, kind, tableCaption, slot, courseHeadings).result();
}

// The bytes are complete before the job is queued, so later changes to the list or the settings do
// not reach this ticket. A list without a matching row still gives a ticket with head, title and
// note.
PendingPrint queueBestellBon(const QString& header, const QList<TicketRow>& list, const QString& waiterId,
                             const QString& note, int kind, const QString& tableCaption, int slot,
                             int courseHeadings) {
    const PrinterSlotSettings settings = readPrinterSlot(slot);
    if (!settings.hasPrinter())
        return PrintResult::notConfigured(
            QStringLiteral("Kein Drucker für Drucker %1 eingestellt.").arg(slot));
    const QByteArray bytes = bestellBonBytes(settings, readTicketHead(tableCaption, waiterId), header, list,
                                             note, kind, courseHeadings, SpecialChars::fromSettings());
    return queueRawPrintJob(settings.printerName, bytes);
}

// Tells whether talonBytes would produce at least one talon, so its conditions must stay in step
// with the filter there. ZT and BL rows do not count because a sub-line alone never opens a talon.
bool hasTalonRows(const QList<BonLineRow>& list, int kind) {
    const QString kindText = QString::number(kind);
    for (const BonLineRow& row : list) {
        const QString marker = bonCell(row, BonColPLU);
        if (bonCell(row, BonColMode) != kindText || !printflag::isToPrint(bonCell(row, BonColTalonPrinted)) ||
            marker == QLatin1String("KRT") || marker == QLatin1String("ZT") || marker == QLatin1String("BL"))
            continue;
        return true;
    }
    return false;
}

// Each main row gets a talon of its own, with init, head, foot and cut; the ZT and BL rows after
// it are added to it. As a talon cannot know whether a sub-line will follow, it stays open until
// the next main row or the end of the list closes it.
QByteArray talonBytes(const PrinterSlotSettings& slot, const TicketHead& head, const QString& ticketNumber,
                      const QList<BonLineRow>& list, int taxMode, const QString& standardTax, int kind,
                      const QString& talonLabel, const QString& inhaltFont, const BonFormulas& formulas,
                      const BonFieldWords& words, const SpecialChars& lists) {
    using namespace printseq;
    RawDocument doc(lists);
    const QString lf = slot.lineFeed;
    const QString separator = slot.separator();
    const QString kindText = QString::number(kind);
    // Only tax mode 2 puts the standard rate over the row; in other modes the override stays
    // empty.
    const QString taxOverride = taxMode == 2 ? standardTax : QString();
    bool open = false;
    int n = 0;
    // Writes the foot and the cut. Clearing the flag keeps a talon from being closed twice.
    auto close = [&] {
        doc.bytes(printModeNormal()).line(separator, lf).codes(printMode(), slot.font);
        doc.line(head.dateLabel + QLatin1Char(' ') + head.stamp, lf);
        doc.line(head.waiterLabel + QLatin1Char(' ') + head.waiterText, lf);
        doc.bytes(printModeNormal()).bytes(feedLine()).codes(slot.cutter);
        open = false;
    };
    for (const BonLineRow& row : list) {
        const QString marker = bonCell(row, BonColPLU);
        // A talon printed, or claimed by another print under way, is left out.
        if (bonCell(row, BonColMode) != kindText || !printflag::isToPrint(bonCell(row, BonColTalonPrinted)) ||
            marker == QLatin1String("KRT"))
            continue;
        const bool subLine = marker == QLatin1String("ZT") || marker == QLatin1String("BL");
        if (open && !subLine) close();
        // Sub-lines are counted as well, skipped rows are not. For ticket 120 with an article, its
        // sub-line and a second article, the talons read 120-1 and 120-3.
        ++n;
        if (!subLine) {
            doc.codes(slot.init).bytes(selectPrinter()).bytes(align(0)).codes(printMode(), slot.titleFont);
            doc.line(talonLabel + QLatin1Char(' ') + ticketNumber + QLatin1Char('-') + QString::number(n) +
                         QLatin1Char(' '),
                     lf);
            doc.bytes(printModeNormal()).bytes(align(0));
            const auto inhalt = vbCInt(inhaltFont);
            // The value goes out as one byte, so it has to lie within 0 to 255; 256 would turn
            // into 0 in the cast. Any other text is noted in the document and the talon goes on
            // without it.
            if (inhalt && *inhalt >= 0 && *inhalt <= 255)
                doc.bytes(printMode()).bytes(QByteArray(1, char(*inhalt)));
            else
                doc.skip(QStringLiteral("ungültige Schrift BON/BonInhaltFont „%1“").arg(inhaltFont));
            doc.bytes(printModeNormal()).codes(printMode(), slot.font).line(head.tableCaption, lf);
            doc.bytes(printModeNormal()).bytes(feedLine()).line(separator, lf).codes(printMode(), slot.font);
            // When the formula does not fit the row, the talon is still printed with head and
            // foot, and the document notes the row it left out.
            const auto line = formatBonLine(row, taxOverride, formulas, words);
            if (line)
                doc.line(*line, lf);
            else
                doc.skip(
                    QStringLiteral("Zeile „%1“ passt nicht zur Bon-Formel").arg(bonCell(row, BonColName)));
            if (printflag::isPrintAgain(bonCell(row, BonColTalonPrinted))) doc.line(repeatMarkText(), lf);
            open = true;
        } else if (open) {
            doc.line(QStringLiteral("    ") + bonCell(row, BonColName), lf);
        }
    }
    // The last talon has no main row after it to close it; without this it would lack its foot and
    // its cut.
    if (open) close();
    return doc.data();
}

// An unknown route gives 0, which printTalon treats like a route with no printer set.
int talonRouteSlot(int route) {
    switch (route) {
    case 1:
        return readRoutingSlot(QStringLiteral("KuechenPrint"));
    case 2:
        return readRoutingSlot(QStringLiteral("ThekePrint"));
    case 3:
        return readRoutingSlot(QStringLiteral("RechnungPrint"));
    default:
        return 0;
    }
}

PrintResult printTalonOnSlot(const QString& ticketNumber, const QList<BonLineRow>& list,
                             const QString& waiterId, int taxMode, int kind, const QString& tableCaption,
                             int slot) {
    return queueTalonOnSlot(ticketNumber, list, waiterId, taxMode, kind, tableCaption, slot).result();
}

PendingPrint queueTalonOnSlot(const QString& ticketNumber, const QList<BonLineRow>& list,
                              const QString& waiterId, int taxMode, int kind, const QString& tableCaption,
                              int slot) {
    const PrinterSlotSettings settings = readPrinterSlot(slot);
    if (!settings.hasPrinter())
        return PrintResult::notConfigured(
            QStringLiteral("Kein Drucker für Drucker %1 eingestellt.").arg(slot));
    // Nothing to print counts as success and sends no job. The printer check comes first, so a
    // slot without a printer is reported even when no row is due.
    if (!hasTalonRows(list, kind)) return PrintResult::done();
    // The fallbacks also apply to empty settings. The standard tax of "7,7" has an effect only in
    // tax mode 2.
    const QByteArray bytes =
        talonBytes(settings, readTicketHead(tableCaption, waiterId), ticketNumber, list, taxMode,
                   settingOr(QStringLiteral("GLOBAL"), QStringLiteral("StandardTax"), QStringLiteral("7,7")),
                   kind, getLangText(QStringLiteral("0551")),
                   settingOr(QStringLiteral("BON"), QStringLiteral("BonInhaltFont"), QStringLiteral("0")),
                   BonFormulas::fromSettings(), BonFieldWords::fromLanguage(), SpecialChars::fromSettings());
    return queueRawPrintJob(settings.printerName, bytes);
}

PrintResult printTalon(const QString& ticketNumber, const QList<BonLineRow>& list, const QString& waiterId,
                       int taxMode, int kind, const QString& tableCaption, int route) {
    const int slot = talonRouteSlot(route);
    // Slots run from 1 to 5; a routing value outside that range ends here, before any printer
    // settings are read.
    if (slot < 1 || slot > 5)
        return PrintResult::notConfigured(QStringLiteral("Kein Drucker für die Talons eingestellt."));
    return printTalonOnSlot(ticketNumber, list, waiterId, taxMode, kind, tableCaption, slot);
}

// Kinds 1 and 2 follow the same routing settings as the talons, while kind 3 goes to a fixed slot.
int stornoKindSlot(int kind) {
    switch (kind) {
    case 1:
        return readRoutingSlot(QStringLiteral("KuechenPrint"));
    case 2:
        return readRoutingSlot(QStringLiteral("ThekePrint"));
    case 3:
        return SlotKueche3;
    default:
        return 0;
    }
}

// Without an article name the ticket has just head, title and note. With one, the quantity is
// padded to two places, so "1" prints as " 1 x " before the first 30 characters of the name.
QByteArray artikelStornoBonBytes(const PrinterSlotSettings& slot, const TicketHead& head,
                                 const QString& title, const QString& articleName, const QString& quantity,
                                 const QString& note, const SpecialChars& lists) {
    using namespace printseq;
    RawDocument doc(lists);
    const QString lf = slot.lineFeed;
    const QString separator = slot.separator();
    doc.codes(slot.init).bytes(selectPrinter()).logo(slot.logoTop, slot.logoTopMode);
    doc.bytes(align(0)).codes(printMode(), slot.font).text(head.tableCaption).bytes(lineFeed());
    doc.line(head.dateLabel + QLatin1Char(' ') + head.stamp, lf);
    doc.line(head.waiterLabel + head.waiterText, lf);
    QString cleanTitle = title;
    while (cleanTitle.startsWith(QLatin1Char(' ')))
        cleanTitle.remove(0, 1);
    doc.bytes(printModeNormal()).bytes(feedLine()).bytes(align(0)).codes(printMode(), slot.titleFont);
    // Sent as one raw byte, not as the digits "32". It follows the title font directly, so this
    // mode is the last one set before the title.
    doc.bytes(printMode()).bytes(QByteArray(1, char(32))).line(cleanTitle, lf);
    doc.bytes(printModeNormal()).line(separator, lf).bytes(align(0)).codes(printMode(), slot.font);
    if (!articleName.isEmpty()) {
        doc.line(QStringLiteral("Storno"), lf);
        doc.plainText(padLeft(quantity, 2) + QStringLiteral(" x ")).line(articleName.left(30), lf);
    }
    closeWithNote(doc, slot, note);
    return doc.data();
}

// The kind only picks the printer and does not appear on the ticket. The unnamed sixth argument
// has no effect.
PrintResult printArtikelStornoBon(const QString& title, const QString& articleName, const QString& quantity,
                                  const QString& waiterId, const QString& note, const QString& /*unused*/,
                                  const QString& tableCaption, int kind) {
    const int slot = stornoKindSlot(kind);
    const PrinterSlotSettings settings = readPrinterSlot(slot);
    if (!settings.hasPrinter())
        return PrintResult::notConfigured(QStringLiteral("Kein Drucker für den Storno-Bon eingestellt."));
    const QByteArray bytes = artikelStornoBonBytes(settings, readTicketHead(tableCaption, waiterId), title,
                                                   articleName, quantity, note, SpecialChars::fromSettings());
    return sendRawPrintJob(settings.printerName, bytes);
}
