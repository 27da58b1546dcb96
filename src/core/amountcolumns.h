#pragma once

#include <QStringList>
#include <QVector>

class QFontMetrics;

class QTableWidget;
class QTreeWidget;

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

// A cell's padding in the item views (style margins, focus frame, air) and
// the margin the wrapped name keeps on each side.
constexpr int kListCellPadding = 14;
constexpr int kListTextMargin = 4;
// The widest word (text between blanks) of `texts`.
int widestWord(const QFontMetrics& fm, const QStringList& texts);
