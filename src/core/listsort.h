#pragma once

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPoint>
#include <QSortFilterProxyModel>
#include <QString>
#include <functional>
#include <optional>

class QTreeWidget;
class QTreeWidgetItem;

// The program's order for list columns: natural text order (digit runs
// compared as numbers), amount order and date order.

enum ListCompareType { CompareNatural = 0, CompareAmount = 1, CompareDate = 2 };

// Natural, path-aware comparison: -1, 0 or 1.  Each text is split at the last
// "." that stands after the last "\" (or "/") into base and extension; digit
// runs that start at the same character position of both texts are padded
// with zeros to the same width; the keys are compared ignoring case first.
// Texts equal but for case: with caseOrder false lower case comes first.
// baseFirst false compares extensions before bases.
int prettyCompare(const QString& text1, const QString& text2, bool caseOrder = false, bool baseFirst = true);

// A cell read as an amount ("1.234,56", "12,50 €") or as a date or date-time
// ("01.03.2021", "01.03.2021 12:30:05"); nullopt for anything else.
std::optional<double> listAmountValue(const QString& text);
std::optional<QDateTime> listDateValue(const QString& text);

// -1, 0 or 1 for ascending order.  Amounts and dates compare exactly; a cell
// that is no amount (date) sorts before every amount (date), and such cells
// keep natural order among themselves.
int compareListTexts(const QString& text1, const QString& text2, int compareType);

// Sorts the top-level items of a report list by column `sortKey` (0 = the
// item text), ascending for sortOrder 0 and descending otherwise.  Equal
// items keep their order.
void sortListView(QTreeWidget* lv, int sortKey, int sortOrder, int compareType);

// The direction of a list's column clicks ("strSortOrder"): "ASC" becomes
// "DESC", any other text "ASC".  Returns the new order, 0 ascending, 1
// descending.
int toggleSortDirection(QString& direction);

// What a list's column click does: one direction per list (not per column),
// toggled at each click ("" or "DESC" -> "ASC", "ASC" -> "DESC"), and the
// compare type of the clicked column from the list's table; a column without
// an entry is not sorted.
class ListColumnSorter : public QObject {
    Q_OBJECT
public:
    // Connects to the header of `lv`; `types` maps columns (0-based) to
    // ListCompareType.
    ListColumnSorter(QTreeWidget* lv, QHash<int, int> types);
    void columnClicked(int column);
    QString direction() const { return m_direction; }
    // A list that starts at "ASC" sorts descending at its first click.
    void setDirection(const QString& direction) { m_direction = direction; }

private:
    QTreeWidget* m_lv;
    QHash<int, int> m_types;
    QString m_direction;
};

// The same order for table views: a proxy whose columns compare by their type
// (natural order where none is set).
class ListSortProxyModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void setColumnCompareType(int column, int compareType) { m_types.insert(column, compareType); }

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    QHash<int, int> m_types;
};

// Drag reorder: moves the selected item to the place of the item under the
// drop point (viewport coordinates).  Taken before the removal, the index
// makes an item dragged downwards land just after the item under the point
// and one dragged upwards take that item's place.  False (nothing changed)
// when there is no item under the point or none selected.
bool moveListViewItem(QTreeWidget* lv, const QPoint& dropPoint);

// Lets the user drag items of `lv` into a new order; `moved` runs after each
// move (the caller stores the new order).
void enableDragReorder(QTreeWidget* lv, std::function<void()> moved = {});

// The drop highlight of a report list: one row at a time drawn in the
// selection colours, apart from the selection itself (the row a drag points
// at, a row just ticked).  nullptr clears it; a refilled list has none.
void setDropHighlight(QTreeWidget* lv, QTreeWidgetItem* item);

// Draws the nodes of a category tree for a drag: `target` orange (RGB 255,
// 128, 0) with white text, every other node white with black text; `keep`
// (the node the page works on) keeps its colours, also when it is the target.
void markDropNode(QTreeWidget* tree, QTreeWidgetItem* target, QTreeWidgetItem* keep = nullptr);

// Lets rows dragged from `source` be dropped on the nodes of `tree`: the node
// under the pointer is marked (markDropNode with the node `keep` returns;
// `keep` may be empty); leaving the tree draws every node plain again.  At
// the drop `dropped` gets the node under the drop point, once the drag has
// ended (from the event loop); a drop where no node lies does nothing.  The
// dragged rows stay in their list.
void acceptRowDrops(QTreeWidget* tree, QTreeWidget* source, std::function<QTreeWidgetItem*()> keep,
                    std::function<void(QTreeWidgetItem*)> dropped);
