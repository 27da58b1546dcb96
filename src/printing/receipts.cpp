/*
 * Builds the bill receipt, the storno receipt and the interim bill as a run of steps on a
 * ReceiptFrame, which is then queued or sent as one job. Each builder reads its settings and slot,
 * gives up with notConfigured when the slot has no printer, and then writes the parts in paper
 * order. Bill and storno receipt share itemLines, which prints the rows and gathers the total and
 * the sums per rate, so it has to run before the VAT rows. The interim bill has a fixed row form
 * of its own and keeps no VAT sums.
 */
#include "printing/receipts.h"

#include "core/convert.h"
#include "core/database.h"
#include "core/journal.h"
#include "core/language.h"
#include "core/lookups_staff.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "core/sqldialect.h"
#include "printing/bonformula.h"
#include "printing/ordertickets.h"
#include "printing/printercodes.h"

#include <QSqlQuery>

namespace {

// Any number other than 1 turns the ingredient lines off; 1 is also the default.
bool zutatenPrinted() {
    return readSettingInt(QStringLiteral("GLOBAL"), QStringLiteral("ZutatenPrint"), 1) == 1;
}

bool operatorByLogin() {
    return readSetting(QStringLiteral("GLOBAL"), QStringLiteral("BedienerName")) == "1";
}

// The operator as the closing lines show him: his Login name, or the
// operator id itself when the settings say so.
QString operatorTextOf(const QString& operatorId) {
    // An id that is no number reaches the name lookup as 0; without the lookup the id text is
    // printed unchanged.
    return operatorByLogin() ? getPersonalName(operatorId.toLongLong(), 1, 1) : operatorId;
}

// The value a line adds to the sums: the number its value column shows.
std::optional<double> lineValue(const ReceiptRow& row) {
    // Each line is rounded before it is added, so three lines of 3.333 make 9.99 and not 10.00.
    const auto v = parseNumber(receiptCell(row, 5));
    if (!v) return std::nullopt;
    return roundHalfAway(*v, 2);
}

// An item line laid out by the column formulas; a line whose formula fails
// is left out.
struct ItemFormulas {
    // Both members are filled on construction, so one object made before the loop gives all lines
    // of a receipt the same formulas and words.
    BonFormulas formulas = BonFormulas::fromSettings();
    BonFieldWords words = BonFieldWords::fromLanguage(getLangText);
};

void formulaLine(ReceiptFrame& frame, const ReceiptRow& row, const ItemFormulas& f) {
    // The formula rows carry no row text: column n sits at index n - 1.
    if (const auto text = formatBonLine(row.mid(1), QString(), f.formulas, f.words)) frame.line(*text);
}

// The item lines of a receipt, the rows marked "DL" left out: each line by
// the formulas, adding its value to the total and to its rate's sums.  The
// rows with one of `subLineMarkers` are printed indented with their text
// when ingredients are printed, and add nothing.  Returns the total.
double itemLines(ReceiptFrame& frame, const ReceiptLines& lines, const ItemFormulas& formulas,
                 const QStringList& subLineMarkers, bool printZutaten, QList<TaxRateSum>& sums) {
    double total = 0;
    for (const ReceiptRow& row : lines) {
        const QString marker = receiptCell(row, 1);
        // The storno receipt prints and adds up its DL rows in a second pass, below the VAT rows.
        if (marker == QLatin1String("DL")) continue;
        // The caller decides which markers are sub-lines. The bill receipt passes ZT and BL, the
        // storno receipt only ZT, so there a BL row goes through the formulas and adds its value.
        if (subLineMarkers.contains(marker)) {
            if (printZutaten) frame.line(QStringLiteral("    ") + receiptCell(row, 3));
            continue;
        }
        formulaLine(frame, row, formulas);
        if (const auto v = lineValue(row)) {
            total += *v;
            // Column 6 holds the rate text. The caller's list is changed in place, and the VAT
            // rows are printed from it later.
            addToTaxRateSums(sums, receiptCell(row, 6), *v);
        }
    }
    return total;
}

// Header and title, the table text when there is one, then the dash line
// that opens the item lines (storno receipt and interim bill).
void titleAndTable(ReceiptFrame& f, const QString& titleLine, const QString& tableText) {
    f.headerBlock(titleLine);
    f.fontBytes();
    if (!tableText.trimmed().isEmpty()) {
        f.feed();
        f.line(tableText);
    }
    f.normalFont();
    f.dashLine();
    f.alignLeft();
    f.fontBytes();
}

struct StoredBill {
    QString rechnungsnr, tischText, dateText, cashmode, kundenText, artikel;
    double trinkgeld = 0;
    QString personalId;
};

// A bill id that is no number, a failed query and a missing row all return the same default
// StoredBill: empty texts and a tip of 0. The caller cannot tell these cases apart.
StoredBill readStoredBill(const QString& billId) {
    StoredBill b;
    bool numeric = false;
    const qlonglong id = billId.trimmed().toLongLong(&numeric);
    if (!numeric) return b;
    QSqlQuery q(objConn());
    // The value(0) to value(7) calls below depend on this column order, so a new column belongs at
    // the end.
    q.prepare(
        QStringLiteral("SELECT Rechnungsnr, TischText, Datum, Cashmode, Trinkgeld, KundenText, Artikel, "
                       "PersonalID FROM tbl_bestellungen WHERE ID = ?"));
    q.addBindValue(id);
    if (!q.exec() || !q.next()) return b;
    b.rechnungsnr = q.value(0).toString();
    b.tischText = q.value(1).toString();
    const QDateTime datum = sql::readDate(q.value(2));
    b.dateText = datum.isValid() ? receiptDateText(datum) : QString();
    b.cashmode = q.value(3).toString();
    b.trinkgeld = q.value(4).toDouble();
    b.kundenText = q.value(5).toString();
    b.artikel = q.value(6).toString();
    b.personalId = q.value(7).toString();
    return b;
}

} // namespace

PrintResult printRechnung(const QString& billId, int layoutVariant, const ReceiptLines& lines,
                          const QString& routingKey, int openDrawer) {
    return queueRechnung(billId, layoutVariant, lines, routingKey, openDrawer).result();
}

PendingPrint queueRechnung(const QString& billId, int layoutVariant, const ReceiptLines& lines,
                           const QString& routingKey, int openDrawer) {
    const bool printZutaten = zutatenPrinted();
    pumpMessages();
    const StoredBill bill = readStoredBill(billId);

    // The operator comes from the stored bill here, not from a parameter. When the id is shown, it
    // passes through a number, so an id that does not convert prints as 0.
    QString operatorText;
    if (operatorByLogin())
        operatorText = getPersonalName(bill.personalId.toLongLong(), 1, 0);
    else
        operatorText = QString::number(vbCLng(bill.personalId).value_or(0));

    const PrinterSlotSettings slot = readRoutedSlot(routingKey);
    // The early exits return a PrintResult where a PendingPrint is expected, so a caller gets an
    // outcome even when no job was queued.
    if (slot.slot < 1 || slot.slot > 3) return PrintResult::notConfigured();
    const ItemFormulas formulas;
    QList<TaxRateSum> sums = loadTaxRateSums();
    ReceiptFrame f(slot, loadReceiptLayout(layoutVariant));
    if (!slot.hasPrinter()) return PrintResult::notConfigured();

    f.headerBlock(getLangText(QStringLiteral("0564")) + QLatin1Char(' ') + bill.rechnungsnr);
    if (!bill.tischText.trimmed().isEmpty()) {
        f.feed();
        f.line(bill.tischText);
    }
    f.dashLine();
    f.alignLeft();
    f.fontBytes();

    const double total =
        itemLines(f, lines, formulas, {QStringLiteral("ZT"), QStringLiteral("BL")}, printZutaten, sums);

    f.normalFont();
    f.dashLine();
    f.titleFontBytes();
    // This first total covers the items alone, to match the VAT rows below it. The tip goes into
    // the second total and the payment line: items of 20.00 and a tip of 2.00 show 20.00 here and
    // 22.00 there.
    f.totalLine(getLangText(QStringLiteral("0547")), total, 4);
    f.normalFont();
    f.equalsLine();
    f.fontBytes();
    f.feed();
    f.line(getLangText(QStringLiteral("0546")));
    for (const TaxRateSum& s : sums)
        if (s.gross != 0.0) f.line(billVatRow(s));
    // Without a tip its line is left out, but the second total still prints and repeats the first.
    if (bill.trinkgeld > 0) {
        f.feed();
        f.rightAmountLine(QStringLiteral(" Trinkgeld "), bill.trinkgeld);
    }
    f.normalFont();
    f.feed();
    f.dashLine();
    f.titleFontBytes();
    f.totalLine(getLangText(QStringLiteral("0547")), total + bill.trinkgeld, 4);
    f.normalFont();
    f.equalsLine();
    f.feed();
    f.fontBytes();
    f.paymentLine(getLangText(QStringLiteral("0548")), bill.cashmode, total + bill.trinkgeld);
    f.closingLines(bill.dateText, operatorText, QString::number(intKassenID));

    // Customer and delivery address.
    const bool hasCustomer = !bill.kundenText.trimmed().isEmpty();
    const bool hasAddress = !bill.artikel.trimmed().isEmpty();
    if (hasCustomer) {
        f.feed();
        f.dashLine();
        f.alignLeft();
        f.fontBytes();
        f.line(bill.kundenText);
        // The dash line that ends the customer text also opens the address, so it is drawn only
        // when an address follows. An address without a customer draws its own opening line below.
        if (hasAddress) {
            f.normalFont();
            f.dashLine();
            f.feed();
        }
    }
    if (hasAddress) {
        if (!hasCustomer) {
            f.feed();
            f.dashLine();
        }
        f.alignLeft();
        f.fontBytes();
        f.line(bill.artikel);
        f.normalFont();
        f.dashLine();
    }

    f.footerBlock(true, openDrawer == 1);
    return f.queue();
}

PrintResult printStornoBon(const QString& title, const QString& number, const ReceiptLines& lines,
                           const QString& operatorId, const QString& customerText, int slotKind,
                           int layoutVariant, const QString& paymentText, const QString& tableText,
                           int openDrawer, const QString& reason, const QDateTime& printedAt) {
    const bool printZutaten = zutatenPrinted();
    const QString operatorText = operatorTextOf(operatorId);
    // Every kind other than 1 and 2, not just 0, falls back to RechnungPrint.
    const QString routingKey = slotKind == 1   ? QStringLiteral("KuechenPrint")
                               : slotKind == 2 ? QStringLiteral("ThekePrint")
                                               : QStringLiteral("RechnungPrint");
    const PrinterSlotSettings slot = readRoutedSlot(routingKey);
    const ItemFormulas formulas;
    // BonStornoFile names a text file printed near the end. No file name or an unreadable file
    // gives an empty text; the receipt still prints, including the dash lines around that place.
    const QString stornoFile = readSetting(QStringLiteral("BON"), QStringLiteral("BonStornoFile"));
    const QString stornoText =
        stornoFile.trimmed().isEmpty() ? QString() : readTextFile(stornoFile).value_or(QString());
    QList<TaxRateSum> sums = loadTaxRateSums();
    pumpMessages();
    ReceiptFrame f(slot, loadReceiptLayout(layoutVariant));
    if (slot.slot < 1 || slot.slot > 3 || !slot.hasPrinter()) return PrintResult::notConfigured();

    titleAndTable(f, title + QLatin1Char(' ') + number, tableText);

    const double total = itemLines(f, lines, formulas, {QStringLiteral("ZT")}, printZutaten, sums);

    f.normalFont();
    f.dashLine();
    f.titleFontBytes();
    // The DL rows are not in this sum. With items of 30.00 and DL rows of 5.00 this line shows
    // 30.00 and the later total 35.00.
    f.totalLine(getLangText(QStringLiteral("0545")), total, 2);
    f.normalFont();
    f.equalsLine();
    f.feed();
    f.fontBytes();
    f.line(getLangText(QStringLiteral("0546")));
    for (const TaxRateSum& s : sums)
        if (s.gross != 0.0) f.line(stornoVatRow(s));
    f.normalFont();
    f.feed();

    // Second pass over the same rows, now for the DL lines that itemLines skipped. Their values go
    // into a sum of their own and not into the tax sums, whose rows are already printed.
    double dlTotal = 0;
    for (const ReceiptRow& row : lines) {
        if (receiptCell(row, 1) != QLatin1String("DL")) continue;
        formulaLine(f, row, formulas);
        if (const auto v = lineValue(row)) dlTotal += *v;
    }

    f.feed();
    f.dashLine();
    f.titleFontBytes();
    f.totalLine(getLangText(QStringLiteral("0547")), total + dlTotal, 4);
    f.normalFont();
    f.equalsLine();
    f.feed();
    f.fontBytes();
    f.paymentLine(getLangText(QStringLiteral("0548")), paymentText, total);
    f.closingLines(receiptDateText(printedAt), operatorText, QString::number(intKassenID));
    f.customerBlock(customerText);

    // An empty reason drops its own dash line and label; the dash line before the storno text is
    // drawn in both cases.
    if (!reason.isEmpty()) {
        f.dashLine();
        f.line(QStringLiteral("Stornogrund: ") + reason);
    }
    f.dashLine();
    f.feed();
    f.line(stornoText);
    f.feed();
    f.dashLine();
    f.feed();

    f.footerBlock(true, openDrawer == 1);
    return f.send();
}

// The markers are tested before the name and decide whether a row gives no line, one or two. Seat
// "3", quantity "2" and name "Kaffee" give "3  2 x Kaffee", followed by an indented line with
// value and currency.
QStringList zwischenBonItemLines(const ReceiptRow& row, bool printZutaten, const QString& currency) {
    const QString marker = receiptCell(row, 1);
    const QString name = receiptCell(row, 4);
    if (marker == QLatin1String("DL")) return {};
    if (marker == QLatin1String("ZT") || marker == QLatin1String("BL"))
        return printZutaten ? QStringList{QStringLiteral("    ") + name} : QStringList{};
    if (marker == QLatin1String("FRTEXT")) return {QStringLiteral("     ") + name};
    if (name.isEmpty()) return {QStringLiteral("     ")};
    const QString seat = receiptCell(row, 2);
    // A quantity or seat wider than its two columns is printed whole.
    const QString quantity = rightAligned(receiptCell(row, 5), 2);
    // With a quantity of two characters the line takes at most 40 characters without a seat (2 + 3
    // + 35) and 37 with a seat of two (2 + 2 + 3 + 30).
    const QString item = seat.isEmpty()
                             ? quantity + QStringLiteral(" x ") + name.left(35)
                             : seat.leftJustified(2, QLatin1Char(' ')) + quantity + QStringLiteral(" x ") +
                                   name.left(30);
    return {item, QStringLiteral("     ") + receiptCell(row, 6) + QLatin1Char(' ') + currency};
}

PrintResult printZwischenBon(const QString& title, const QString& titleSuffix, const ReceiptLines& lines,
                             const QString& operatorId, const QString& customerText, int slot,
                             int layoutVariant, const QString& tableText) {
    const bool printZutaten = zutatenPrinted();
    if (slot < 1 || slot > 3) return PrintResult::notConfigured();
    const PrinterSlotSettings settings = readPrinterSlot(slot);
    const QString operatorText = operatorTextOf(operatorId);
    pumpMessages();
    ReceiptFrame f(settings, loadReceiptLayout(layoutVariant));
    if (!settings.hasPrinter()) return PrintResult::notConfigured();

    titleAndTable(f, title + QLatin1Char(' ') + titleSuffix, tableText);

    double total = 0;
    for (const ReceiptRow& row : lines) {
        for (const QString& text : zwischenBonItemLines(row, printZutaten, f.currency()))
            f.line(text);
        const QString marker = receiptCell(row, 1);
        // These rows stay out of the sum whether they were printed or not, so the ingredient
        // setting does not change the total.
        if (marker == QLatin1String("DL") || marker == QLatin1String("ZT") || marker == QLatin1String("BL"))
            continue;
        // The value sits in column 6 of this row layout, not in column 5 as lineValue reads it,
        // but it is rounded the same way.
        if (const auto v = parseNumber(receiptCell(row, 6))) total += roundHalfAway(*v, 2);
    }

    f.normalFont();
    f.dashLine();
    f.titleFontBytes();
    f.totalLine(getLangText(QStringLiteral("0545")), total, 2);
    f.normalFont();
    f.equalsLine();
    f.feed();
    f.fontBytes();
    f.closingLines(ticketStampText(ticketNow()), operatorText, QString::number(intKassenID));
    f.customerBlock(customerText);
    f.footerBlock(false, false);
    return f.send();
}
