#pragma once

#include <QVector>

class QTableWidget;
class QTreeWidget;

// Lists whose amounts and quantities must be read whole: each amount column
// takes the width of its widest value where that is more than its set width,
// and the name column gives way by as much (never below zero), so the list
// keeps its total width.

// setWidths: the widths the layout gives (pixels); needed: the width each
// amount column's widest value takes (0 for other columns).
QVector<int> widenAmountColumns(const QVector<int>& setWidths, const QVector<int>& needed, int nameColumn);

// The same on a list on screen, measured with the list's font; the name
// column is elided at its end where it is too narrow.
void fitAmountColumns(QTreeWidget* list, const QVector<int>& setWidths, const QVector<int>& amountColumns,
                      int nameColumn);
void fitAmountColumns(QTableWidget* grid, const QVector<int>& setWidths, const QVector<int>& amountColumns,
                      int nameColumn);
