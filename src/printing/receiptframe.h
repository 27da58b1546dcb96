#pragma once

#include "printing/printerslots.h"
#include "printing/rawdocument.h"
#include "printing/rawprint.h"
#include "printing/receiptnumbers.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The frame that the bill receipt, the hospitality receipt, the interim bill
// and the storno receipt share: header block from a text file, title, dash and
// equals lines, total lines in the title font, the VAT table per rate, the
// closing lines, the customer block, the footer block, the cutter and the
// cash-drawer step.  Each document reads its slot, layout and lists afresh.

// One row of a receipt's line list: cell 0 is the row text, cell n is
// sub-item n (1 PLU or marker, 3 text, 4 quantity, 5 line value, 6 rate).
using ReceiptRow = QStringList;
using ReceiptLines = QList<ReceiptRow>;
QString receiptCell(const ReceiptRow& row, int column);

// The receipt layout of variant 1 (bill) or 2 (hospitality receipt), section
// BON.  Font and alignment stay as texts: a value that is no whole number
// leaves its step out.
struct ReceiptLayout {
    QString headerFont; // byte after ESC "!" for the header text
    QString footerFont; // byte after ESC "!" for the footer text
    QString headerFile; // file below the program folder
    QString footerFile;
    QString headerPosition; // "0" left, "1" right, "2" centre
    QString footerPosition;
    int width = 42; // right edge of the right-aligned amount lines
};
ReceiptLayout loadReceiptLayout(int variant);
// The byte after ESC "a" for a stored position (0 left, 1 right, 2 centre)
// and the byte after ESC "!" for a stored font; nullopt for a value that is
// no whole number (the step is left out).
std::optional<char> receiptAlignmentByte(const QString& position);
std::optional<char> receiptFontByte(const QString& font);

// One VAT rate of tbl_Tax with the gross sum of the receipt's lines at it.
struct TaxRateSum {
    qint64 id = 0;
    QString rate;  // the rate as the lines write it ("7,7")
    QString label; // bez; "" when NULL
    double gross = 0;
};
// The rates of tbl_Tax in ID order with gross 0; empty when the table is
// empty or cannot be read.
QList<TaxRateSum> loadTaxRateSums();
// Adds a line value to every rate whose text matches the line's rate.
void addToTaxRateSums(QList<TaxRateSum>& sums, const QString& rate, double value);

// The VAT of a gross sum: net = gross × 100 / (100 + rate); VAT = gross − net
// rounded to two decimals (halves to even).  The closing computes its VAT
// per line instead; the two may differ by a cent, as they always have.
struct VatSplit {
    double gross = 0;
    double net = 0; // unrounded
    double vat = 0;
};
VatSplit vatSplit(double gross, double rate);

// Text pieces of the frame (without the slot's line feed).
// " label currency:" + blanks + amount, the amount ending at twice the label
// part's length less k.
QString receiptTotalLine(const QString& label, const QString& currency, double amount, int k);
// label + currency + ":" + blanks + amount, ending four columns before `width`.
QString receiptRightAmountLine(const QString& label, const QString& currency, double amount, int width);
// `text` padded on the left with blanks to n characters; a longer text is
// kept whole (cutting it would drop the sign or leading digits of an amount).
QString rightAligned(const QString& text, int n);
// The VAT rows of the bill receipt (with separators) and of the storno
// receipt (without).
QString billVatRow(const TaxRateSum& sum);
QString stornoVatRow(const TaxRateSum& sum);

// Builds one receipt on a slot.  Every step maps its texts through the
// special-character lists and is left out when its codes or lists are broken.
class ReceiptFrame {
public:
    ReceiptFrame(const PrinterSlotSettings& slot, const ReceiptLayout& layout);

    const PrinterSlotSettings& slot() const { return m_slot; }
    const ReceiptLayout& layout() const { return m_layout; }
    const QString& currency() const { return m_currency; }
    RawDocument& doc() { return m_doc; }

    void headerBlock(const QString& titleLine);
    void line(const QString& text); // mapped text + the slot's line feed
    void dashLine();
    void equalsLine();
    void fontBytes();      // ESC "!" + the slot's font codes
    void titleFontBytes(); // ESC "!" + the slot's title font codes
    void normalFont();     // ESC "!" 0
    void feed();           // ESC "d" 1
    void alignLeft();      // ESC "a" 0
    void totalLine(const QString& label, double amount, int k);
    void rightAmountLine(const QString& label, double amount);
    void paymentLine(const QString& paymentLabel, const QString& method, double amount);
    void closingLines(const QString& dateText, const QString& operatorText, const QString& kassenText);
    void customerBlock(const QString& customerText);
    // The footer; `bottomLogo` for bills and storno receipts; `openDrawer`
    // adds the drawer step (codes after the cutter with flag "1"; flag "2"
    // opens the drawer on its own port when the job is sent).
    void footerBlock(bool bottomLogo, bool openDrawer);

    // Sends the job to the slot's printer (and opens the drawer on its own
    // port at the same time when the footer asked for it); queue returns at
    // once, send waits for the answers.
    PendingPrint queue();
    PrintResult send();

private:
    PrinterSlotSettings m_slot;
    ReceiptLayout m_layout;
    QString m_currency;
    RawDocument m_doc;
    bool m_drawerOnPort = false;
};

// The texts that the documents print in their closing lines.
QString receiptDateText(const QDateTime& t); // "dd.mm.yyyy hh:nn:ss"
