#include "core/amountcolumns.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QTableWidget>
#include <QTreeWidget>

#include <algorithm>

namespace {

// Cell padding of the item views (margins of the style on both sides and
// the focus frame) with a little room to spare.
constexpr int kCellPadding = 14;

template <class Cell>
QVector<int> measure(const QFontMetrics& fm, int columns, int rows, const QVector<int>& amountColumns,
                     Cell cell) {
    QVector<int> needed(columns, 0);
    for (int c : amountColumns) {
        if (c < 0 || c >= columns) continue;
        int widest = 0;
        for (int r = 0; r < rows; ++r) {
            const QString t = cell(r, c);
            if (!t.isEmpty()) widest = std::max(widest, fm.horizontalAdvance(t));
        }
        needed[c] = widest > 0 ? widest + kCellPadding : 0;
    }
    return needed;
}

} // namespace

QVector<int> widenAmountColumns(const QVector<int>& setWidths, const QVector<int>& needed, int nameColumn) {
    QVector<int> widths = setWidths;
    int extra = 0;
    for (int c = 0; c < widths.size(); ++c) {
        if (c == nameColumn || widths[c] <= 0) continue; // hidden columns stay hidden
        const int want = needed.value(c, 0);
        if (want > widths[c]) {
            extra += want - widths[c];
            widths[c] = want;
        }
    }
    if (nameColumn >= 0 && nameColumn < widths.size())
        widths[nameColumn] = std::max(0, widths[nameColumn] - extra);
    return widths;
}

void fitAmountColumns(QTreeWidget* list, const QVector<int>& setWidths, const QVector<int>& amountColumns,
                      int nameColumn) {
    const QFontMetrics fm(list->font());
    const QVector<int> needed = measure(fm, list->columnCount(), list->topLevelItemCount(), amountColumns,
                                        [list](int r, int c) { return list->topLevelItem(r)->text(c); });
    const QVector<int> widths = widenAmountColumns(setWidths, needed, nameColumn);
    list->setTextElideMode(Qt::ElideRight);
    for (int c = 0; c < widths.size() && c < list->columnCount(); ++c)
        if (!list->isColumnHidden(c) && list->columnWidth(c) != widths[c]) list->setColumnWidth(c, widths[c]);
}

void fitAmountColumns(QTableWidget* grid, const QVector<int>& setWidths, const QVector<int>& amountColumns,
                      int nameColumn) {
    const QFontMetrics fm(grid->font());
    const QVector<int> needed =
        measure(fm, grid->columnCount(), grid->rowCount(), amountColumns, [grid](int r, int c) {
            const QTableWidgetItem* item = grid->item(r, c);
            return item ? item->text() : QString();
        });
    const QVector<int> widths = widenAmountColumns(setWidths, needed, nameColumn);
    grid->setTextElideMode(Qt::ElideRight);
    for (int c = 0; c < widths.size() && c < grid->columnCount(); ++c)
        if (!grid->isColumnHidden(c) && grid->columnWidth(c) != widths[c]) grid->setColumnWidth(c, widths[c]);
}
