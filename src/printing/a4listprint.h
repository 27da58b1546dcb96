#pragma once

#include <QList>
#include <QPainter>
#include <QString>
#include <QStringList>

class QPrinter;
class QWidget;

// Lists on office paper: the program's A4 printer (at start the system's
// default printer; the print dialog may change it for the rest of the run),
// the print dialog, and a list drawn as a ruled table.  Positions are twips
// (1/1440 inch) of the printable area.

// The program's current A4 printer.
QPrinter& currentA4Printer();

// The print dialog owned by `owner`, preset from `printer`: true when the
// user confirmed (the printer then carries the choice), false when cancelled
// (nothing changed).  Selection and page range are not offered.
bool showPrinterDialog(QWidget* owner, QPrinter& printer);
bool showPrinterDialog(QWidget* owner);

// A print document on a printer with its painter working in twips.  The list
// print draws into it; end() sends it (the caller ends the document).
class A4Document {
public:
    explicit A4Document(QPrinter& printer);
    ~A4Document();
    A4Document(const A4Document&) = delete;
    A4Document& operator=(const A4Document&) = delete;

    bool isActive() const { return m_painter.isActive(); }
    QPainter& painter() { return m_painter; }
    // The printable area in twips (its top is 0).
    double pageWidth() const { return m_pageWidth; }
    double pageHeight() const { return m_pageHeight; }
    bool newPage();
    bool end();

private:
    QPrinter& m_printer;
    QPainter m_painter;
    double m_pageWidth = 0;
    double m_pageHeight = 0;
};

// Where printListViewA4 puts a list: the column widths (widest text of the
// whole list, title included, + 240) and the rows of each page.  A list
// wider than `pageWidth` (the room right of the left offset; 0: no limit)
// is printed in a smaller font, its column padding shrunk with it, so that
// every column stands on the page whole (no smaller than kA4ListSmallestFont).
struct A4ListLayout {
    double top = 300;       // 1440 with a title
    double bottom = 0;      // page height - top
    double lineHeight = 0;  // h: the height of "X" in the body font
    QFont font;             // the body font the list is printed in
    double textInset = 120; // text from its column's left rule
    QList<double> widths;   // per column
    QList<int> rowsPerPage; // number of rows on each page, in order
    double right(double left) const;
};
constexpr int kA4ListSmallestFont = 80; // 4 point, in twips
A4ListLayout layoutListA4(const QStringList& headers, const QList<QStringList>& rows, bool withTitle,
                          double pageHeight, const QFont& bodyFont, double pageWidth = 0);

// Draws every column (hidden ones included) of the list with its titles as a
// ruled table from `left` (twips): a title in bold 11 point on the first page
// only, the table in 8 point (smaller where it would pass the page's right
// edge), a new page with the titles repeated when a row
// would pass the bottom margin (as wide as the top margin), and the footer in
// bold below the table.  No page is started after the last row.  An empty
// list prints the title and the footer only.
void printListViewA4(A4Document& doc, const QStringList& headers, const QList<QStringList>& rows,
                     const QString& title, const QString& footer, double left);

// The body and title fonts of the list print (sizes in twips of the
// document's painter).
QFont a4ListBodyFont();
QFont a4ListTitleFont();
