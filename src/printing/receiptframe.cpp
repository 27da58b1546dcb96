/*
 * Builds a receipt as one block of printer bytes and hands it over as a single job. The free
 * functions read the BON settings and the tax rates and lay out amounts in fixed columns;
 * ReceiptFrame keeps copies of its slot and layout and appends text and ESC sequences to m_doc in
 * call order. Font and alignment stay in force on the printer from one step to the next, so blocks
 * that change the font set it back at their end. headerBlock belongs first, since it sends the
 * init codes, and footerBlock last, since it adds the cutter codes. No bytes leave before queue()
 * or send().
 */
#include "printing/receiptframe.h"

#include "core/convert.h"
#include "core/numbertext.h"
#include "core/database.h"
#include "core/language.h"
#include "core/settings.h"
#include "printing/cashdrawer.h"
#include "printing/printercodes.h"

#include <QSqlQuery>
#include <cmath>

QString receiptCell(const ReceiptRow& row, int column) {
    // A row may be shorter than the column asked for; a missing cell reads as empty text, so
    // callers need no size check.
    return column >= 0 && column < row.size() ? row.at(column) : QString();
}

namespace {

QString bonSetting(const QString& key, const QString& fallback) {
    const QString v = readSetting(QStringLiteral("BON"), key);
    // An empty value counts as unset, so clearing a key brings its default back. To leave out a
    // font or alignment step the key must hold a text that byteSetting or alignmentByte turns
    // down.
    return v.isEmpty() ? fallback : v;
}

// A whole number 0..255 sent as one byte; nullopt leaves the step out.
std::optional<char> byteSetting(const QString& text) {
    const auto n = vbCInt(text);
    if (!n || *n < 0 || *n > 255) return std::nullopt;
    // Values above 127 may turn negative where char is signed, but the bits sent stay the same:
    // 200 goes out as 0xC8.
    return char(*n);
}

// The layout page stores the text box's alignment (0 left, 1 right,
// 2 centre); ESC "a" counts 0 left, 1 centre, 2 right.
std::optional<char> alignmentByte(const QString& position) {
    const auto n = vbCInt(position);
    if (!n) return std::nullopt;
    switch (*n) {
    case 0:
        return char(0);
    case 1:
        return char(2);
    case 2:
        return char(1);
    // A number outside 0..2 is dropped like a text that is no number; no ESC "a" is then sent and
    // the alignment in force before stays.
    default:
        return std::nullopt;
    }
}

QString repeated(QChar c, int n) {
    return n > 0 ? QString(n, c) : QString();
}

QString ltrimBlanks(const QString& s) {
    int i = 0;
    while (i < s.size() && s[i] == QLatin1Char(' '))
        ++i;
    return s.mid(i);
}

QString rtrimBlanks(const QString& s) {
    int n = s.size();
    while (n > 0 && s[n - 1] == QLatin1Char(' '))
        --n;
    return s.left(n);
}

// Where a line's blank count comes out below zero the amount still gets one
// blank, so that it never runs into its label.
QString blanks(int n) {
    // With n = -3 the single blank makes the line end four columns to the right of its target.
    return QString(n > 0 ? n : (n < 0 ? 1 : 0), QLatin1Char(' '));
}

} // namespace

std::optional<char> receiptAlignmentByte(const QString& position) {
    return alignmentByte(position);
}

std::optional<char> receiptFontByte(const QString& font) {
    return byteSetting(font);
}


ReceiptLayout loadReceiptLayout(int variant) {
    ReceiptLayout l;
    // Only variant 2 reads the BBeleg keys; any other number falls back to the bill's Bon keys.
    const bool bill = variant != 2;
    const QString p = bill ? QStringLiteral("Bon") : QStringLiteral("BBeleg");
    l.headerFont = bonSetting(p + QStringLiteral("HeaderFont"), QStringLiteral("33"));
    l.footerFont = bonSetting(p + QStringLiteral("FooterFont"), QStringLiteral("8"));
    l.headerFile =
        bonSetting(p + QStringLiteral("HeaderFile"),
                   bill ? QStringLiteral("data\\bon_header.ini") : QStringLiteral("data\\bbeleg_header.ini"));
    l.footerFile =
        bonSetting(p + QStringLiteral("FooterFile"),
                   bill ? QStringLiteral("data\\bon_footer.ini") : QStringLiteral("data\\bbeleg_footer.ini"));
    l.headerPosition = bonSetting(p + QStringLiteral("HeaderPosition"), QStringLiteral("2"));
    l.footerPosition = bonSetting(p + QStringLiteral("FooterPosition"), QStringLiteral("2"));
    // The default covers an empty key as well as a text that is no number. A number is taken
    // unchecked, even 0 or less; blanks() then still keeps one blank before the amount.
    l.width = vbCInt(bonSetting(p + QStringLiteral("Width"), QStringLiteral("42"))).value_or(42);
    return l;
}

QList<TaxRateSum> loadTaxRateSums() {
    QList<TaxRateSum> sums;
    QSqlQuery q(objConn());
    // Must be set before exec() to take effect; the rows are read just once, front to back.
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT ID, Tax, bez FROM tbl_Tax ORDER BY ID"))) return sums;
    while (q.next()) {
        TaxRateSum s;
        s.id = q.value(0).toLongLong();
        s.rate = plainNumberText(q.value(1).toDouble());
        s.label = q.value(2).isNull() ? QString() : q.value(2).toString();
        sums.append(s);
    }
    return sums;
}

void addToTaxRateSums(QList<TaxRateSum>& sums, const QString& rate, double value) {
    // Rates are compared through rateTextsMatch, not as plain strings. A rate without a match
    // changes no sum, so the list has to be loaded before line values are added.
    for (TaxRateSum& s : sums)
        if (rateTextsMatch(s.rate, rate)) s.gross += value;
}

VatSplit vatSplit(double gross, double rate) {
    VatSplit v;
    v.gross = gross;
    v.net = gross * 100.0 / (100.0 + rate);
    // Subtracting the rounded net makes rounded net and VAT add up to the gross. Gross 10.00 at
    // 7.7 gives net 9.28505, rounded 9.29, so the VAT is 0.71.
    v.vat = gross - vbRound(v.net, 2);
    return v;
}

QString receiptTotalLine(const QString& label, const QString& currency, double amount, int k) {
    const QString head = QLatin1Char(' ') + label + QLatin1Char(' ') + currency + QLatin1Char(':');
    const QString value = formatAmount(amount);
    // The amount's length cancels out, so amounts of different length end in the same column. A
    // head of 11 characters, an amount of 5 and k = 2 give 4 blanks and a line of 20, which is 2 ×
    // 11 - 2.
    return head + blanks(head.size() - value.size() - k) + value;
}

QString receiptRightAmountLine(const QString& label, const QString& currency, double amount, int width) {
    const QString head = label + currency + QLatin1Char(':');
    const QString value = formatAmount(amount);
    // With width 42, a head of 10 and an amount of 5 this gives 23 blanks, and the line ends at
    // column 38.
    return head + blanks(width - head.size() - value.size() - 4) + value;
}

QString rightAligned(const QString& text, int n) {
    return text.size() >= n ? text : QString(n - text.size(), QLatin1Char(' ')) + text;
}

QString billVatRow(const TaxRateSum& sum) {
    // A rate text that cannot be read counts as 0, so the whole gross then shows as net.
    const VatSplit v = vatSplit(sum.gross, parseNumber(sum.rate).value_or(0.0));
    return sum.label + QLatin1Char('=') + rightAligned(sum.rate + QLatin1Char('%'), 6) +
           QStringLiteral(" |") + rightAligned(formatAmount(v.gross), 10) + QLatin1Char('|') +
           rightAligned(formatAmount(v.net), 9) + QLatin1Char('|') + rightAligned(formatAmount(v.vat), 8);
}

QString stornoVatRow(const TaxRateSum& sum) {
    const VatSplit v = vatSplit(sum.gross, parseNumber(sum.rate).value_or(0.0));
    // The percent sign stands outside the padding here, unlike in billVatRow: "7,7" becomes "
    // 7,7%".
    return sum.label + QStringLiteral("= ") + rightAligned(sum.rate, 4) + QLatin1Char('%') +
           rightAligned(formatAmount(v.gross), 8) + rightAligned(formatAmount(v.net), 8) +
           rightAligned(formatAmount(v.vat), 8);
}

QString receiptDateText(const QDateTime& t) {
    return formatDateTimeText(t);
}

// --- ReceiptFrame ------------------------------------------------------------

ReceiptFrame::ReceiptFrame(const PrinterSlotSettings& slot, const ReceiptLayout& layout)
    : m_slot(slot), m_layout(layout),
      m_currency(readSetting(QStringLiteral("GLOBAL"), QStringLiteral("smCurrency"))) {}

void ReceiptFrame::line(const QString& text) {
    m_doc.line(text, m_slot.lineFeed);
}

void ReceiptFrame::dashLine() {
    line(repeated(QLatin1Char('-'), separatorWidth(m_slot.paper)));
}

void ReceiptFrame::equalsLine() {
    line(repeated(QLatin1Char('='), separatorWidth(m_slot.paper)));
}

void ReceiptFrame::fontBytes() {
    m_doc.codes(printseq::printMode(), m_slot.font);
}

void ReceiptFrame::titleFontBytes() {
    m_doc.codes(printseq::printMode(), m_slot.titleFont);
}

void ReceiptFrame::normalFont() {
    m_doc.bytes(printseq::printModeNormal());
}

void ReceiptFrame::feed() {
    m_doc.bytes(printseq::feedLine());
}

void ReceiptFrame::alignLeft() {
    m_doc.bytes(printseq::align(0));
}

void ReceiptFrame::headerBlock(const QString& titleLine) {
    m_doc.codes(m_slot.init);
    m_doc.bytes(printseq::selectPrinter());
    m_doc.logo(m_slot.logoTop, m_slot.logoTopMode);
    if (const auto a = alignmentByte(m_layout.headerPosition)) m_doc.bytes(printseq::align(*a));
    // Position and font apply to the header text only; both are set back below, before the title
    // sets its own font.
    if (const auto f = byteSetting(m_layout.headerFont)) m_doc.bytes(printseq::printMode() + *f);
    // A missing file leaves its whole line out.
    if (const auto header = readTextFile(m_layout.headerFile)) line(ltrimBlanks(*header));
    normalFont();
    alignLeft();
    titleFontBytes();
    line(titleLine);
    normalFont();
}

void ReceiptFrame::totalLine(const QString& label, double amount, int k) {
    line(receiptTotalLine(label, m_currency, amount, k));
}

void ReceiptFrame::rightAmountLine(const QString& label, double amount) {
    line(receiptRightAmountLine(label, m_currency, amount, m_layout.width));
}

void ReceiptFrame::paymentLine(const QString& paymentLabel, const QString& method, double amount) {
    m_doc.text(paymentLabel + QLatin1Char(' ') + method + QStringLiteral("  ") + formatAmount(amount) +
               QLatin1Char(' ') + m_currency);
    // Ends with the fixed line feed of printseq, not with the slot's lineFeed codes that line()
    // uses.
    m_doc.bytes(printseq::lineFeed());
}

void ReceiptFrame::closingLines(const QString& dateText, const QString& operatorText,
                                const QString& kassenText) {
    line(getLangText(QStringLiteral("0550")) + QLatin1Char(' ') + dateText);
    line(getLangText(QStringLiteral("0157")) + QLatin1Char(' ') + operatorText);
    line(QStringLiteral("Kasse: ") + kassenText);
    // A font the caller set beforehand covers these three lines and goes no further.
    normalFont();
}

void ReceiptFrame::customerBlock(const QString& customerText) {
    // Text of nothing but white space prints no block at all, not even the dash lines; other text
    // is printed untrimmed.
    if (customerText.trimmed().isEmpty()) return;
    feed();
    dashLine();
    alignLeft();
    fontBytes();
    line(customerText);
    normalFont();
    dashLine();
    feed();
}

void ReceiptFrame::footerBlock(bool bottomLogo, bool openDrawer) {
    feed();
    if (const auto a = alignmentByte(m_layout.footerPosition)) m_doc.bytes(printseq::align(*a));
    if (const auto f = byteSetting(m_layout.footerFont)) m_doc.bytes(printseq::printMode() + *f);
    // Only blanks at the very end go; a file ending in a line break keeps it.
    if (const auto footer = readTextFile(m_layout.footerFile)) line(rtrimBlanks(*footer));
    normalFont();
    if (bottomLogo) m_doc.logo(m_slot.logoBottom, m_slot.logoBottomMode);
    feed();
    m_doc.codes(m_slot.cutter);
    // The drawer codes follow the cutter within the same job. Flag "2" adds no bytes and only
    // makes queue() open the drawer port; any other flag does nothing.
    if (openDrawer) {
        if (m_slot.drawerFlag == QLatin1String("1"))
            m_doc.codes(m_slot.drawerCode);
        else if (m_slot.drawerFlag == QLatin1String("2"))
            m_drawerOnPort = true;
    }
}

PendingPrint ReceiptFrame::queue() {
    // Without a printer the function ends before the drawer step, so a drawer on its own port
    // stays shut too.
    if (!m_slot.hasPrinter()) return PrintResult::notConfigured();
    // m_drawerOnPort is not reset afterwards, so a second call on the same frame queues the drawer
    // again.
    const PendingPrint drawer = m_drawerOnPort ? queueKassenladePort() : PendingPrint();
    PendingPrint receipt = queueRawPrintJob(m_slot.printerName, m_doc.data());
    // Ties the drawer's answer to the receipt's, so that send() waits for both through one result.
    receipt.alsoAwait(drawer);
    return receipt;
}

PrintResult ReceiptFrame::send() {
    return queue().result();
}
