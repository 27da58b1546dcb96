/*
 * Orders list rows by their texts and lets rows be dragged, within one list or onto the nodes of a
 * tree. Header clicks and the proxy model both end in compareListTexts, which compares amounts and
 * dates by value and leaves other texts to prettyCompare. Dragging is handled by event filters on
 * the viewport: they accept the drag as a copy, colour the row under the pointer, and on a drop
 * move the row or call back. The filters, the sorter and the highlight state are children of their
 * widget and go away with it.
 */
#include "core/listsort.h"

#include "core/childevents.h"
#include "core/convert.h"

#include <QCollator>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QPersistentModelIndex>
#include <QSignalBlocker>
#include <QTimer>
#include <QLocale>
#include <QTreeWidget>
#include <algorithm>

namespace {

struct Run {
    int start;
    int length;
};

// Returns the runs from left to right without overlap, which the padding relies on. Only the ASCII
// digits count: a12b3 gives the runs (1, 2) and (4, 1).
QList<Run> digitRuns(const QString& part) {
    QList<Run> runs;
    const int n = int(part.size());
    for (int i = 0; i < n;) {
        if (part.at(i) >= '0' && part.at(i) <= '9') {
            int j = i;
            while (j < n && part.at(j) >= '0' && part.at(j) <= '9')
                ++j;
            runs.append({i, j - i});
            i = j;
        } else {
            ++i;
        }
    }
    return runs;
}

// Pads the runs of two parts against each other: the width at a character
// position is the longest run starting there in either part.
void padPair(const QString& a, const QString& b, QString& outA, QString& outB) {
    // Example: in a9 and a10 both runs start at 1, with lengths 1 and 2, so the width there is 2
    // and the results are a09 and a10, which now compare correctly as text. Positions are counted
    // in the unpadded parts.
    const QList<Run> ra = digitRuns(a), rb = digitRuns(b);
    QHash<int, int> width;
    for (const Run& r : ra)
        width[r.start] = std::max(width.value(r.start), r.length);
    for (const Run& r : rb)
        width[r.start] = std::max(width.value(r.start), r.length);
    auto pad = [&](const QString& s, const QList<Run>& runs) {
        QString out;
        int pos = 0;
        for (const Run& r : runs) {
            out += s.mid(pos, r.start - pos);
            // The count cannot be negative, since the width at a start is at least the length of
            // the run itself.
            out += QString(width.value(r.start) - r.length, '0');
            out += s.mid(r.start, r.length);
            pos = r.start + r.length;
        }
        out += s.mid(pos);
        return out;
    };
    outA = pad(a, ra);
    outB = pad(b, rb);
}

void splitName(const QString& text, QString& base, QString& ext) {
    // A slash is looked for only when there is no backslash. The last dot starts an extension only
    // after the separator, so a dot in a folder name does not split the text: dir.x/file has no
    // extension.
    int sep = int(text.lastIndexOf('\\'));
    if (sep < 0) sep = int(text.lastIndexOf('/'));
    const int dot = int(text.lastIndexOf('.'));
    if (dot >= 0 && dot > sep) {
        base = text.left(dot);
        ext = text.mid(dot + 1);
    } else {
        base = text;
        ext.clear();
    }
}

// Built once and kept. The locale is fixed to German, so the order of umlauts does not depend on
// the system's settings.
const QCollator& collator() {
    static const QCollator c = [] {
        QCollator col{QLocale(QLocale::German, QLocale::Germany)};
        col.setCaseSensitivity(Qt::CaseInsensitive);
        return col;
    }();
    return c;
}

int sign(qint64 v) {
    return v < 0 ? -1 : v > 0 ? 1 : 0;
}
int sign(double v) {
    return v < 0 ? -1 : v > 0 ? 1 : 0;
}

} // namespace

// Builds one key per text from its padded parts and compares the keys. a9.txt and a10.txt become
// a09txt and a10txt with baseFirst, so the first sorts before the second. A result of 0 means
// equal keys, not equal texts: a1 and a01 both become a01.
int prettyCompare(const QString& text1, const QString& text2, bool caseOrder, bool baseFirst) {
    QString b1, e1, b2, e2;
    splitName(text1, b1, e1);
    splitName(text2, b2, e2);
    QString pb1, pb2, pe1, pe2;
    padPair(b1, b2, pb1, pb2);
    padPair(e1, e2, pe1, pe2);
    QString k1, k2;
    if (baseFirst) {
        // Filling the first part up to a common width makes the second part start at the same
        // position in both keys; otherwise the end of a longer name would be compared with the
        // extension of the other.
        const int w = int(std::max(pb1.size(), pb2.size()));
        k1 = pb1.leftJustified(w, ' ') + pe1;
        k2 = pb2.leftJustified(w, ' ') + pe2;
    } else {
        const int w = int(std::max(pe1.size(), pe2.size()));
        k1 = pe1.leftJustified(w, ' ') + pb1;
        k2 = pe2.leftJustified(w, ' ') + pb2;
    }
    const int c = collator().compare(k1, k2);
    if (c != 0) return c < 0 ? -1 : 1;
    // The collator ignores case, so keys differing only in case get here. By character code A
    // comes before a; without caseOrder the result is turned round and a comes first.
    const int bin = sign(qint64(QString::compare(k1, k2, Qt::CaseSensitive)));
    return caseOrder ? bin : -bin;
}

// Reads the text as a whole first, then only the stretch from the first to the last digit,
// provided that what surrounds it looks like a currency. For "12,50 €" the stretch is 12,50 and
// the rest is the euro sign.
std::optional<double> listAmountValue(const QString& text) {
    const QString t = text.trimmed();
    if (auto v = parseNumber(t)) return v;
    // A currency text before or after the number ("12,50 €", "EUR 3,00").
    int first = -1, last = -1;
    for (int i = 0; i < t.size(); ++i) {
        if (t.at(i).isDigit()) {
            if (first < 0) first = i;
            last = i;
        }
    }
    if (first < 0) return std::nullopt;
    int from = first;
    // Leading separators belong to the number, so ,50 is taken whole. A minus counts only directly
    // before it; one set apart by a blank stays in the prefix and makes the text no amount.
    while (from > 0 && (t.at(from - 1) == ',' || t.at(from - 1) == '.'))
        --from;
    if (from > 0 && t.at(from - 1) == '-') --from;
    const QString prefix = t.left(from).trimmed(), suffix = t.mid(last + 1).trimmed();
    auto isCurrency = [](const QString& s) {
        for (QChar c : s)
            if (c.isDigit() || c == ',' || c == '.' || c == '-' || c == '+') return false;
        return true;
    };
    if (!isCurrency(prefix) || !isCurrency(suffix)) return std::nullopt;
    return parseNumber(t.mid(from, last + 1 - from));
}

std::optional<QDateTime> listDateValue(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    static const char* const dateTimeFormats[] = {"d.M.yyyy H:mm:ss", "d.M.yyyy H:mm", "d.M.yyyy", "d.M.yy"};
    for (const char* f : dateTimeFormats) {
        QDateTime dt = QDateTime::fromString(t, QString::fromLatin1(f));
        if (dt.isValid()) {
            if (QString::fromLatin1(f).endsWith("yy") && dt.date().year() < 1930) dt = dt.addYears(100);
            return dt;
        }
    }
    // A bare time counts as a time of the zero day, as the date columns do.
    for (const char* f : {"H:mm:ss", "H:mm"}) {
        const QTime tm = QTime::fromString(t, QString::fromLatin1(f));
        // Giving bare times the same day lets them compare by time alone among themselves, and
        // before any later date.
        if (tm.isValid()) return QDateTime(QDate(1899, 12, 30), tm);
    }
    return std::nullopt;
}

// A text that yields a value ranks above one that does not, so unreadable entries come first in
// ascending order. Only when neither side can be read do the texts decide. Keeping these groups
// apart gives the sort a consistent order for mixed columns.
int compareListTexts(const QString& text1, const QString& text2, int compareType) {
    if (compareType == CompareAmount) {
        const auto a = listAmountValue(text1), b = listAmountValue(text2);
        if (a && b) return sign(*a - *b);
        if (a || b) return a ? 1 : -1;
    } else if (compareType == CompareDate) {
        const auto a = listDateValue(text1), b = listDateValue(text2);
        // The difference runs from b to a, so it is positive when a is the later one.
        if (a && b) return sign(b->msecsTo(*a));
        if (a || b) return a ? 1 : -1;
    }
    return prettyCompare(text1, text2, false, true);
}

// Takes the top-level rows out, sorts them by the text of column sortKey and puts them back; a
// sortOrder of 0 is ascending. Child rows travel with their parent unsorted.
void sortListView(QTreeWidget* lv, int sortKey, int sortOrder, int compareType) {
    if (!lv) return;
    const bool descending = sortOrder != 0;
    QList<QTreeWidgetItem*> items;
    items.reserve(lv->topLevelItemCount());
    // The current row and the selection are noted first, because taking rows out of the widget
    // loses both.
    QTreeWidgetItem* current = lv->currentItem();
    const QList<QTreeWidgetItem*> selected = lv->selectedItems();
    // With the widget's own sorting on, the rows put back would be arranged again by its rules. It
    // stays off afterwards.
    lv->setSortingEnabled(false);
    while (lv->topLevelItemCount() > 0)
        items.append(lv->takeTopLevelItem(0));
    std::stable_sort(items.begin(), items.end(), [&](QTreeWidgetItem* x, QTreeWidgetItem* y) {
        const int c = compareListTexts(x->text(sortKey), y->text(sortKey), compareType);
        // Descending swaps the test instead of reversing the result, so rows with equal texts keep
        // their earlier order in both directions. Equal rows must give false, as stable_sort
        // requires a strict order.
        return descending ? c > 0 : c < 0;
    });
    lv->addTopLevelItems(items);
    // Setting the current row can replace the selection, so the selected rows are restored after
    // it.
    if (current) lv->setCurrentItem(current);
    for (QTreeWidgetItem* s : selected)
        s->setSelected(true);
}

ListColumnSorter::ListColumnSorter(QTreeWidget* lv, QHash<int, int> types)
    : QObject(lv), m_lv(lv), m_types(std::move(types)) {
    lv->header()->setSectionsClickable(true);
    connect(lv->header(), &QHeaderView::sectionClicked, this, &ListColumnSorter::columnClicked);
}

// The return value is the sortOrder that sortListView expects. Any text other than ASC, including
// an empty one, leads to ascending.
int toggleSortDirection(QString& direction) {
    if (direction != QLatin1String("ASC")) {
        direction = QStringLiteral("ASC");
        return 0;
    }
    direction = QStringLiteral("DESC");
    return 1;
}

void ListColumnSorter::columnClicked(int column) {
    // One direction serves the whole list and turns before the column is looked up. A click on a
    // column without a type therefore sorts nothing but still turns the direction for the next
    // click.
    const int sortOrder = toggleSortDirection(m_direction);
    const auto type = m_types.constFind(column);
    if (type == m_types.constEnd()) return;
    sortListView(m_lv, column, sortOrder, *type);
    m_lv->header()->setSortIndicatorShown(true);
    m_lv->header()->setSortIndicator(column, sortOrder == 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
}

bool ListSortProxyModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    // A column without an entry in m_types is compared as CompareNatural.
    const int type = m_types.value(left.column(), CompareNatural);
    return compareListTexts(left.data(sortRole()).toString(), right.data(sortRole()).toString(), type) < 0;
}

// Moves the dragged top-level row to the place of the row at dropPoint, given in viewport
// coordinates. Returns false and changes nothing when there is no row at that point, no row to
// move, or either one is a child.
bool moveListViewItem(QTreeWidget* lv, const QPoint& dropPoint) {
    if (!lv) return false;
    QTreeWidgetItem* target = lv->itemAt(dropPoint);
    QTreeWidgetItem* selected = lv->currentItem();
    // The current row need not be the selected one; the selected one is what gets moved.
    if (selected && !selected->isSelected()) {
        const QList<QTreeWidgetItem*> sel = lv->selectedItems();
        selected = sel.isEmpty() ? nullptr : sel.first();
    }
    if (!target || !selected || target->parent() || selected->parent()) return false;
    // The index is taken before the row is removed. With rows A B C D, A dropped on C goes to
    // index 2 of B C D and lands after C, while D dropped on B goes to index 1 and lands before B.
    const int index = lv->indexOfTopLevelItem(target);
    QTreeWidgetItem* moved = lv->takeTopLevelItem(lv->indexOfTopLevelItem(selected));
    lv->insertTopLevelItem(std::min(index, lv->topLevelItemCount()), moved);
    lv->clearSelection();
    lv->setCurrentItem(moved);
    moved->setSelected(true);
    return true;
}

namespace {
// Takes a drag or drop from `source` as a copy, so the source view keeps its
// rows (the receiver does the moving); false for anything else.
bool acceptCopyFrom(QEvent* e, const QObject* source) {
    // The cast holds for enter, move and drop events, which all derive from QDropEvent. A leave
    // event does not and must not be passed in.
    auto* d = static_cast<QDropEvent*>(e);
    if (d->source() != source) return false;
    d->setDropAction(Qt::CopyAction);
    d->accept();
    return true;
}

// Sits on the viewport of a list and handles drags that the list itself started. Returning true
// keeps the view from handling the event too, which would insert a copy of the row.
class DragReorderFilter : public QObject {
public:
    DragReorderFilter(QTreeWidget* lv, std::function<void()> moved)
        : QObject(lv), m_lv(lv), m_moved(std::move(moved)) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (isClosing(m_lv)) return false;
        switch (e->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
            if (!acceptCopyFrom(e, m_lv)) return false;
            setDropHighlight(m_lv, m_lv->itemAt(static_cast<QDropEvent*>(e)->position().toPoint()));
            return true;
        case QEvent::DragLeave:
            setDropHighlight(m_lv, nullptr);
            return false;
        case QEvent::Drop:
            if (!acceptCopyFrom(e, m_lv)) return false;
            // The colours go back before the row is moved. When a row is dropped on itself, taking
            // it out would invalidate the stored index and leave the highlight on it.
            setDropHighlight(m_lv, nullptr);
            if (moveListViewItem(m_lv, static_cast<QDropEvent*>(e)->position().toPoint()) && m_moved)
                m_moved();
            return true;
        default:
            return false;
        }
    }

private:
    QTreeWidget* m_lv;
    std::function<void()> m_moved;
};
} // namespace

void enableDragReorder(QTreeWidget* lv, std::function<void()> moved) {
    // moveListViewItem moves a single row, so no more than one may be selected.
    lv->setSelectionMode(QAbstractItemView::SingleSelection);
    lv->setDragEnabled(true);
    lv->setAcceptDrops(true);
    lv->viewport()->setAcceptDrops(true);
    lv->setDragDropMode(QAbstractItemView::DragDrop);
    // After a move action the view would delete the dragged row itself, although the filter has
    // already moved it.
    lv->setDefaultDropAction(Qt::CopyAction);
    lv->viewport()->installEventFilter(new DragReorderFilter(lv, std::move(moved)));
}

namespace {

// The row that carries a list's drop highlight and the colours it had.
class DropHighlightHolder : public QObject {
public:
    using QObject::QObject;
    // Follows the row when others are inserted or removed above it, and turns invalid when the row
    // itself goes.
    QPersistentModelIndex row;
    // One entry per column. A cell without a colour of its own is kept as an invalid variant, and
    // writing that back removes the highlight again.
    QList<QVariant> background, foreground;
};

} // namespace

// Moves the highlight to item, or only takes it off when item is null or a child row. The state
// hangs on the list as a property, so each list has its own.
void setDropHighlight(QTreeWidget* lv, QTreeWidgetItem* item) {
    if (!lv) return;
    // Only this function sets the property, so it always holds a holder.
    static const char* const kHolder = "dropHighlightHolder";
    auto* holder = static_cast<DropHighlightHolder*>(lv->property(kHolder).value<QObject*>());
    if (!holder) {
        holder = new DropHighlightHolder(lv);
        lv->setProperty(kHolder, QVariant::fromValue<QObject*>(holder));
    }
    QAbstractItemModel* model = lv->model();
    const int columns = lv->columnCount();
    QModelIndex wanted;
    if (item && !item->parent() && lv->indexOfTopLevelItem(item) >= 0)
        wanted = model->index(lv->indexOfTopLevelItem(item), 0);
    // Drag moves arrive in quick succession, mostly over the same row, and need no new colours
    // then.
    if (holder->row.isValid() && holder->row == wanted) return;
    // Colours are not a change of the row: listeners of itemChanged (check
    // boxes) must not hear them.
    const QSignalBlocker block(lv);
    // The old row is restored while the holder still has its colours, since the lists are emptied
    // for the new row below.
    if (holder->row.isValid()) {
        for (int c = 0; c < columns; ++c) {
            const QModelIndex cell = model->index(holder->row.row(), c);
            model->setData(cell, holder->background.value(c), Qt::BackgroundRole);
            model->setData(cell, holder->foreground.value(c), Qt::ForegroundRole);
        }
    }
    holder->row = QPersistentModelIndex(wanted);
    holder->background.clear();
    holder->foreground.clear();
    if (!wanted.isValid()) return;
    const QPalette pal = lv->palette();
    for (int c = 0; c < columns; ++c) {
        const QModelIndex cell = wanted.siblingAtColumn(c);
        // The cell's own colours are read before the highlight overwrites them.
        holder->background << cell.data(Qt::BackgroundRole);
        holder->foreground << cell.data(Qt::ForegroundRole);
        model->setData(cell, QBrush(pal.color(QPalette::Highlight)), Qt::BackgroundRole);
        model->setData(cell, QBrush(pal.color(QPalette::HighlightedText)), Qt::ForegroundRole);
    }
}

// Colours the target among the top-level nodes and sets the others to black on white, so colours
// they had are not kept. The node `keep` is left untouched, even as the target; a null target only
// clears the mark.
void markDropNode(QTreeWidget* tree, QTreeWidgetItem* target, QTreeWidgetItem* keep) {
    const QSignalBlocker block(tree);
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* node = tree->topLevelItem(i);
        if (node == keep) continue;
        const bool on = node == target;
        node->setBackground(0, on ? QColor(255, 128, 0) : QColor(Qt::white));
        node->setForeground(0, on ? QColor(Qt::white) : QColor(Qt::black));
    }
}

namespace {
// Lets rows of another list be dropped on the nodes of a tree. It moves nothing itself but hands
// the node hit to the callback.
class RowDropFilter : public QObject {
public:
    RowDropFilter(QTreeWidget* tree, QTreeWidget* source, std::function<QTreeWidgetItem*()> keep,
                  std::function<void(QTreeWidgetItem*)> dropped)
        : QObject(tree), m_tree(tree), m_source(source), m_keep(std::move(keep)),
          m_dropped(std::move(dropped)) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (isClosing(m_tree)) return false;
        switch (e->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
            if (!acceptCopyFrom(e, m_source)) return false;
            markDropNode(m_tree, m_tree->itemAt(static_cast<QDropEvent*>(e)->position().toPoint()), keepNode());
            return true;
        case QEvent::DragLeave:
            markDropNode(m_tree, nullptr, keepNode());
            return false;
        case QEvent::Drop: {
            if (!acceptCopyFrom(e, m_source)) return false;
            const QPoint at = static_cast<QDropEvent*>(e)->position().toPoint();
            // Empty space and child nodes both give -1. Such a drop is still reported as handled,
            // so the view does not insert anything.
            const int index = m_tree->indexOfTopLevelItem(m_tree->itemAt(at));
            if (index < 0 || !m_dropped) return true;
            // Handled once the drag has ended: a box opened inside the drop
            // would find the pointer still held by the drag.
            QTimer::singleShot(0, m_tree, [tree = m_tree, index, dropped = m_dropped] {
                // The node is looked up again by index because the tree may have changed in the
                // meantime, and a pointer could be stale. With the tree as the timer's context,
                // nothing is called once the tree is gone.
                if (QTreeWidgetItem* node = tree->topLevelItem(index)) dropped(node);
            });
            return true;
        }
        default:
            return false;
        }
    }

private:
    // Asked anew for each event, so the node to spare may change during a drag. Without a function
    // no node is spared.
    QTreeWidgetItem* keepNode() const { return m_keep ? m_keep() : nullptr; }
    QTreeWidget* m_tree;
    QTreeWidget* m_source;
    std::function<QTreeWidgetItem*()> m_keep;
    std::function<void(QTreeWidgetItem*)> m_dropped;
};
} // namespace

// Prepares only the receiving side; dragging must be enabled on the source separately. The source
// pointer is just compared with the origin of a drag.
void acceptRowDrops(QTreeWidget* tree, QTreeWidget* source, std::function<QTreeWidgetItem*()> keep,
                    std::function<void(QTreeWidgetItem*)> dropped) {
    tree->setAcceptDrops(true);
    tree->viewport()->setAcceptDrops(true);
    tree->setDragDropMode(QAbstractItemView::DropOnly);
    tree->viewport()->installEventFilter(new RowDropFilter(tree, source, std::move(keep), std::move(dropped)));
}
