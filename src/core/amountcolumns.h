#pragma once

#include <QFont>
#include <QStringList>
#include <QTreeWidget>
#include <QVector>

class QFontMetrics;

class QTableWidget;

// Lists whose amounts and quantities must be read whole: each amount column
// takes the width of its widest value, and every other narrow column the
// width of its header, where that is more than its set width; the name
// column gives way by as much (never below zero), so the list keeps its
// total width.

// setWidths: the widths the layout gives (pixels); needed: the width each
// amount column's widest value takes (0 for other columns).
QVector<int> widenAmountColumns(const QVector<int>& setWidths, const QVector<int>& needed, int nameColumn);

// The same on a list on screen, measured with the list's font; the name
// column is elided at its end where it is too narrow.
void fitAmountColumns(QTreeWidget* list, const QVector<int>& setWidths, const QVector<int>& amountColumns,
                      int nameColumn);
void fitAmountColumns(QTableWidget* grid, const QVector<int>& setWidths, const QVector<int>& amountColumns,
                      int nameColumn);

// The name column of a list whose width follows the screen takes all the
// room the other columns leave, and a name longer still wraps onto a second
// line instead of being cut: a waiter reads the whole article name.  Call
// once; the column then follows every resize of the list.
void stretchNameColumn(QTreeWidget* list, int nameColumn);
void stretchNameColumn(QTableWidget* grid, int nameColumn);

// Every shown column of `list` at least as wide as its title (with room for
// a sort arrow where the header sorts): a column title reads whole.
void widenColumnsToTitles(QTreeWidget* list);

// A cell's padding in the item views (style margins, focus frame, air) and
// the margin the wrapped name keeps on each side.
constexpr int kListCellPadding = 14;
constexpr int kListTextMargin = 4;
// The widest word (text between blanks) of `texts`.
int widestWord(const QFontMetrics& fm, const QStringList& texts);

// Lists of article names beside short columns (line number, seat, course,
// quantity, amount): the short columns as wide as their widest text and
// their whole title, the name column takes the rest.  Where the longest
// word of the names does not fit that rest, the font steps down by half
// points to `floorPointSize`; where it still does not, the name takes a
// line of its own under the row's short columns, across the whole row
// (lists that can draw it so; the others wrap the name in its column).
// A name thus breaks at its blanks only.
struct NameListColumn {
    QStringList texts; // the cells
    QString title;     // the header
    int extra = 0;     // pixels beside the text (a picture)
    int minWidth = 0;  // never narrower (a column of marks; the name column's least)
    bool shown = true;
};
struct NameListFit {
    double pointSize = 0;
    QVector<int> widths;      // 0 for a column not shown
    bool nameOwnLine = false; // the name under the short columns
};
// room: the list's inner width; headerFont: the font its header draws in;
// ownLinePossible: the list can draw the name on a line of its own.
NameListFit fitNameList(QFont font, const QFont& headerFont, double floorPointSize, int room,
                        const QVector<NameListColumn>& columns, int nameColumn, bool ownLinePossible);
// Not below 9 points (nor above the set size), and no more than a quarter
// smaller than set.
double nameListFontFloor(double setPointSize);

// Gathers a list's columns, fits them (fitNameList) and applies font,
// widths and the name's own line.  setWidths: the layout's widths (0: not
// shown); `extra`: pixels beside a column's text; `alsoFits`: texts a
// column must hold besides its cells (its widest expected value);
// `keepSetWidth`: columns never narrower than set; `dropWhenEmpty`:
// columns hidden while no cell fills them.
struct NameListOptions {
    QFont setFont;
    QVector<int> setWidths;
    QVector<int> extra;
    QVector<QStringList> alsoFits;
    QVector<int> keepSetWidth;
    QVector<int> dropWhenEmpty;
};
void fitNameList(QTreeWidget* list, int nameColumn, const NameListOptions& options);
void fitNameList(QTableWidget* grid, int nameColumn, const NameListOptions& options);

// The grid of an order's units in the payment and move dialogs, fitted as
// the order list: seat and course only while a line has one, quantity and
// amount as wide as their texts, the mark column as set, the name in the
// rest and whole at its blanks; `pointSize` is the set text size.
struct OrderGridColumns {
    int mark;
    int seat;
    int course;
    int name;
};
void fitOrderGrid(QTableWidget* grid, const QVector<int>& setWidths, int pointSize,
                  const OrderGridColumns& columns);

// A tree whose rows can carry the name on a line of their own, across the
// row under its short columns (set by fitNameList).
class NameListTree : public QTreeWidget {
public:
    explicit NameListTree(QWidget* parent = nullptr);
    void setNameOwnLine(int nameColumn, bool on);
    bool nameOwnLine() const { return m_nameColumn >= 0; }

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;

private:
    int m_nameColumn = -1;
};
