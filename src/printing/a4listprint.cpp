/*
 * Prints a list as a ruled table in two passes: layoutListA4 measures every row and fixes the
 * font, column widths and rows per page, then printListViewA4 draws by those numbers. Both passes
 * must move down the page in the same steps, or the counted rows no longer match the drawn ones.
 * A4Document opens a painter on the printer and scales it to twips, so the drawing code knows
 * nothing of the resolution. Drawing does not finish the document; that happens in end() or, at
 * the latest, in the destructor.
 */
#include "printing/a4listprint.h"

#include <QAbstractPrintDialog>
#include <QFontMetricsF>
#include <QPrintDialog>
#include <QPrinter>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace {

constexpr double kTwipsPerInch = 1440;
// Added to a column's widest text; with the inset of 120 on the left it leaves 120 on the right at
// full size.
constexpr double kColumnPadding = 240;
constexpr double kTextInset = 120;
// An indent counted in blanks of the font in use, so the title, in its larger font, starts further
// right than the footer.
constexpr int kTitleTab = 22;

// Cuts a text from the right until it fits the width.
QString fitTextWidth(const QString& text, const QFontMetricsF& fm, double width) {
    QString t = text;
    while (!t.isEmpty() && fm.horizontalAdvance(t) > width)
        t.chop(1);
    return t;
}

// Rows may be shorter than the header list; the absent cells measure and print as empty text.
QString cell(const QStringList& row, int column) {
    return column < row.size() ? row.at(column) : QString();
}

// Draws a text with its top at y.
void drawTextTop(QPainter& p, double x, double y, const QString& text) {
    // QPainter places text by its baseline, so the ascent is added to turn a top edge into one.
    p.drawText(QPointF(x, y + QFontMetricsF(p.font()).ascent()), text);
}

} // namespace

QPrinter& currentA4Printer() {
    // Built on the first call, not at program start, because QPrinter needs the application object
    // to exist.
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

bool showPrinterDialog(QWidget* owner, QPrinter& printer) {
    QPrintDialog dialog(&printer, owner);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    // Printing to a PDF file stays offered: on a machine without a printer
    // queue it is the only way to get a list on paper later.
    return dialog.exec() == QDialog::Accepted;
}

bool showPrinterDialog(QWidget* owner) {
    return showPrinterDialog(owner, currentA4Printer());
}

A4Document::A4Document(QPrinter& printer) : m_printer(printer) {
    // If the painter cannot start, both page sizes stay 0 and isActive() is false, which
    // printListViewA4 tests before it draws.
    if (!m_painter.begin(&printer)) return;
    const double dpi = printer.resolution();
    const QRect area = printer.pageLayout().paintRectPixels(printer.resolution());
    // At 1200 dpi a printable width of 9600 pixels becomes 9600 * 1440 / 1200 = 11520 twips.
    m_pageWidth = area.width() * kTwipsPerInch / dpi;
    m_pageHeight = area.height() * kTwipsPerInch / dpi;
    m_painter.scale(dpi / kTwipsPerInch, dpi / kTwipsPerInch);
    QPen pen(Qt::black);
    // The width is scaled like everything else: 10 twips are half a point on any printer.
    pen.setWidthF(10);
    m_painter.setPen(pen);
}

A4Document::~A4Document() {
    // Does nothing when the document was already ended, since end() first asks whether the painter
    // is active.
    end();
}

bool A4Document::newPage() {
    return m_painter.isActive() && m_printer.newPage();
}

bool A4Document::end() {
    return m_painter.isActive() && m_painter.end();
}

QFont a4ListBodyFont() {
    QFont f;
    // A pixel is one twip under the document's scale; a point size would be converted by the
    // device resolution and then scaled again.
    f.setPixelSize(160); // 8 point
    f.setBold(false);
    return f;
}

QFont a4ListTitleFont() {
    QFont f;
    f.setPixelSize(220); // 11 point
    f.setBold(true);
    return f;
}

double A4ListLayout::right(double left) const {
    double r = left;
    for (double w : widths)
        r += w;
    return r;
}

A4ListLayout layoutListA4(const QStringList& headers, const QList<QStringList>& rows, bool withTitle,
                          double pageHeight, const QFont& bodyFont, double pageWidth) {
    A4ListLayout l;
    l.top = withTitle ? 1440 : 300;
    l.bottom = pageHeight - l.top;
    // The widest text of each column at one size; text and padding shrink
    // together until the table fits the page.
    const int setSize = bodyFont.pixelSize() > 0 ? bodyFont.pixelSize() : 160;
    QList<double> texts;
    // Each call overwrites the font, inset and widths in l, so the values of the last size tried
    // are the ones returned.
    auto measureAt = [&](int size) {
        l.font = bodyFont;
        l.font.setPixelSize(size);
        const QFontMetricsF fm(l.font);
        texts.clear();
        for (int c = 0; c < headers.size(); ++c) {
            double w = fm.horizontalAdvance(headers.at(c));
            for (const QStringList& row : rows)
                w = std::max(w, fm.horizontalAdvance(cell(row, c)));
            texts << w;
        }
        // At size 120 instead of 160 the scale is 0.75: padding 180, inset 90.
        const double scale = double(size) / setSize;
        l.textInset = kTextInset * scale;
        l.widths.clear();
        double total = 0;
        for (double w : texts) {
            l.widths << w + kColumnPadding * scale;
            total += l.widths.last();
        }
        return total;
    };
    int size = setSize;
    double total = measureAt(size);
    // Every round lowers the size by at least 1, so the loop ends. With size 160, total 12000 and
    // page width 9000 the next size is 120; if that still measures 9030, the one after is 119. At
    // the smallest size the table may remain wider than the page.
    while (pageWidth > 0 && total > pageWidth && size > kA4ListSmallestFont) {
        // Widths grow with the size about in proportion: one step there, then
        // down one twip at a time for what rounding left over.
        const int next =
            std::max(kA4ListSmallestFont, std::min(size - 1, int(std::floor(size * pageWidth / total))));
        size = next;
        total = measureAt(size);
    }
    l.lineHeight = QFontMetricsF(l.font).height();
    const double h = l.lineHeight;
    // Header text at T + h/2, a line break, the rule h/2 below, the first
    // row h/2 below the rule; rows every 1.5 h.
    const double firstRow = l.top + h / 2 + h + h / 2 + h / 2;
    // From here y is the top of the next row. With h = 200, top 300 and bottom 2700 the first row
    // starts at 800; six rows lead to 2600 and the seventh to 2900, so the page takes seven.
    double y = firstRow;
    int onPage = 0;
    for (int r = 0; r < rows.size(); ++r) {
        ++onPage;
        y += 1.5 * h;
        // The row that reaches the bottom is counted on this page, so no page has zero rows. The
        // last row closes its page however few rows it holds; an empty list leaves rowsPerPage
        // empty.
        if (y >= l.bottom || r == rows.size() - 1) {
            l.rowsPerPage << onPage;
            onPage = 0;
            y = firstRow;
        }
    }
    return l;
}

void printListViewA4(A4Document& doc, const QStringList& headers, const QList<QStringList>& rows,
                     const QString& title, const QString& footer, double left) {
    if (!doc.isActive()) return;
    QPainter& p = doc.painter();
    // The left offset is taken off the page width, as the table has only the room to its right.
    const A4ListLayout l = layoutListA4(headers, rows, !title.isEmpty(), doc.pageHeight(), a4ListBodyFont(),
                                        doc.pageWidth() - left);
    const QFont body = l.font;
    const double h = l.lineHeight;
    const double right = l.right(left);

    if (!title.isEmpty()) {
        p.setFont(a4ListTitleFont());
        const QFontMetricsF fm(p.font());
        const double x = left + 200 + kTitleTab * fm.horizontalAdvance(QLatin1Char(' '));
        double y = 800;
        for (QString line : title.split(QLatin1Char('\n'))) {
            // Titles break their lines with CR LF; the CR is no character to draw.
            if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
            drawTextTop(p, x, y, line);
            y += fm.height();
        }
    }

    p.setFont(body);
    // The same font as in the measuring pass, so the texts fit the widths found there.
    const QFontMetricsF fm(body);
    auto columnX = [&](int c) {
        double x = left;
        for (int i = 0; i < c; ++i)
            x += l.widths.at(i);
        return x;
    };
    // Frame and column rules wait until the page is full, because their lower end depends on how
    // many rows it received.
    auto closePage = [&](double bottom) {
        p.drawRect(QRectF(QPointF(left, l.top), QPointF(right, bottom)));
        for (int c = 1; c < headers.size(); ++c)
            p.drawLine(QPointF(columnX(c), l.top), QPointF(columnX(c), bottom));
    };

    double y = l.top;
    bool pageOpen = false;
    int page = 0;
    int leftOnPage = 0;
    for (const QStringList& row : rows) {
        // A page is opened by the row that needs it, not by the one before, so a list ending
        // exactly at a page end leaves no blank sheet.
        if (!pageOpen) {
            if (page > 0) {
                doc.newPage();
                p.setFont(body);
            }
            leftOnPage = l.rowsPerPage.value(page);
            ++page;
            // These steps add up to 2.5 h, the same distance layoutListA4 puts between the top and
            // the first row.
            y = l.top + h / 2;
            for (int c = 0; c < headers.size(); ++c)
                drawTextTop(p, columnX(c) + l.textInset, y, fitTextWidth(headers.at(c), fm, l.widths.at(c)));
            y += h;
            p.drawLine(QPointF(left, y + h / 2), QPointF(right, y + h / 2));
            y += h;
            pageOpen = true;
        }
        for (int c = 0; c < headers.size(); ++c)
            drawTextTop(p, columnX(c) + l.textInset, y, fitTextWidth(cell(row, c), fm, l.widths.at(c)));
        y += 1.5 * h;
        // The count from the layout ends the page, not y; the last page's count is exact too, so
        // its frame is also drawn.
        if (--leftOnPage == 0) {
            closePage(y);
            pageOpen = false;
        }
    }

    // The footer goes directly under the last frame and never starts a page of its own.
    if (!footer.isEmpty()) {
        QFont f = body;
        f.setBold(true);
        p.setFont(f);
        const double x = left + kTitleTab * QFontMetricsF(f).horizontalAdvance(QLatin1Char(' '));
        drawTextTop(p, x, rows.isEmpty() ? l.top : y, footer);
        p.setFont(body);
    }
}
