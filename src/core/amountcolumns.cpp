#include "core/amountcolumns.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHash>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTextLayout>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Cell padding of the item views (margins of the style on both sides and
// the focus frame) with a little room to spare.
constexpr int kCellPadding = kListCellPadding;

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

// A header's margins on both sides.
constexpr int kHeaderPadding = 10;

// Every narrow column shows its whole header ("Gang", "Sitz", "Anz.") too.
void widenToHeaders(QVector<int>& needed, const QVector<int>& setWidths, const QFontMetrics& fm,
                    int nameColumn, const std::function<QString(int)>& header) {
    for (int c = 0; c < needed.size() && c < setWidths.size(); ++c) {
        if (c == nameColumn || setWidths[c] <= 0) continue;
        const QString t = header(c);
        if (!t.isEmpty()) needed[c] = std::max(needed[c], fm.horizontalAdvance(t) + kHeaderPadding);
    }
}

// The height of a row of one line.
int nameListLineHeight(const QFont& font) {
    return QFontMetrics(font).height() + 6;
}

// Height of `text` wrapped at blanks into `width` pixels, a word wider than
// that broken where the width ends.
int wrappedNameHeight(const QFont& font, const QString& text, int width) {
    QTextLayout layout(text, font);
    QTextOption wrap;
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(wrap);
    layout.beginLayout();
    qreal height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        height += line.height();
    }
    layout.endLayout();
    return int(std::ceil(height));
}

// The name cell: its row as high as the name wrapped at the column's width
// (a long word broken where the cell ends), the name drawn wrapped rather
// than cut.  A tree takes its row heights from its delegates but does not
// wrap on its own.
class WrappedNameDelegate : public QStyledItemDelegate {
public:
    WrappedNameDelegate(QHeaderView* header, QObject* parent)
        : QStyledItemDelegate(parent), m_header(header) {}

    // Measured once per name, width and font: a list asks every row's height
    // at each layout, and shaping the text is most of a refresh's cost.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const bool ownLine = nameOwnLine();
        const int width =
            (ownLine ? ownLineWidth() : m_header->sectionSize(index.column())) - 2 * kTextMargin;
        if (opt.font != m_measuredFont || m_measured.size() > kMeasuredLimit) {
            m_measured.clear();
            m_measuredFont = opt.font;
        }
        const bool decorated = opt.features.testFlag(QStyleOptionViewItem::HasDecoration);
        const QString key = opt.text + QChar(0x1f) + QString::number(width) + (decorated ? u'+' : u'-') +
                            (ownLine ? u'o' : u'c');
        const auto known = m_measured.constFind(key);
        if (known != m_measured.cend()) return *known;
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (ownLine)
            size.setHeight(nameListLineHeight(opt.font) +
                           (opt.text.isEmpty() ? 0 : wrappedNameHeight(opt.font, opt.text, width) + 2));
        else if (width > 0 && !opt.text.isEmpty())
            size.setHeight(std::max(size.height(), wrappedNameHeight(opt.font, opt.text, width) + 6));
        m_measured.insert(key, size);
        return size;
    }

    // The cell as the style draws it without its text, then the text wrapped
    // into the same width the row's height was measured for.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const QString text = opt.text;
        opt.text.clear();
        const QWidget* widget = opt.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        if (nameOwnLine()) return; // the row draws the name on its own line
        const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                           : (opt.state & QStyle::State_Active) ? QPalette::Normal
                                                                                : QPalette::Inactive;
        painter->save();
        painter->setFont(opt.font);
        painter->setPen(opt.palette.color(
            group, (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
        QTextOption wrap(Qt::AlignLeft | Qt::AlignVCenter);
        wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        painter->drawText(QRectF(opt.rect.adjusted(kTextMargin, 0, -kTextMargin, 0)), text, wrap);
        painter->restore();
    }

private:
    bool nameOwnLine() const {
        const auto* tree = dynamic_cast<const NameListTree*>(parent());
        return tree && tree->nameOwnLine();
    }
    int ownLineWidth() const {
        const auto* view = qobject_cast<const QAbstractItemView*>(parent());
        return view ? view->viewport()->width() : 0;
    }
    // Text margin on each side of the cell; a word wider than the cell breaks
    // where the cell ends.
    static constexpr int kTextMargin = kListTextMargin;
    static constexpr qsizetype kMeasuredLimit = 2000;
    QHeaderView* m_header;
    mutable QHash<QString, QSize> m_measured;
    mutable QFont m_measuredFont;
};

// Measures the rows of `view` anew once the events queued now are handled,
// however often its columns were resized meanwhile (a refresh resizes them
// several times).
void relayoutOnce(QAbstractItemView* view, const std::function<void()>& relayout) {
    if (view->property("relayoutQueued").toBool()) return;
    view->setProperty("relayoutQueued", true);
    QMetaObject::invokeMethod(
        view,
        [view, relayout] {
            view->setProperty("relayoutQueued", false);
            relayout();
        },
        Qt::QueuedConnection);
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
    QVector<int> needed = measure(fm, list->columnCount(), list->topLevelItemCount(), amountColumns,
                                  [list](int r, int c) { return list->topLevelItem(r)->text(c); });
    widenToHeaders(needed, setWidths, QFontMetrics(list->header()->font()), nameColumn,
                   [list](int c) { return list->headerItem()->text(c); });
    const QVector<int> widths = widenAmountColumns(setWidths, needed, nameColumn);
    list->setTextElideMode(Qt::ElideRight);
    // A stretched name column is sized by its header: setting its width here
    // would only resize it twice (here and back), and each resize lays out
    // and paints the whole list again.
    for (int c = 0; c < widths.size() && c < list->columnCount(); ++c)
        if (!list->isColumnHidden(c) && list->header()->sectionResizeMode(c) != QHeaderView::Stretch &&
            list->columnWidth(c) != widths[c])
            list->setColumnWidth(c, widths[c]);
}

void fitAmountColumns(QTableWidget* grid, const QVector<int>& setWidths, const QVector<int>& amountColumns,
                      int nameColumn) {
    const QFontMetrics fm(grid->font());
    QVector<int> needed =
        measure(fm, grid->columnCount(), grid->rowCount(), amountColumns, [grid](int r, int c) {
            const QTableWidgetItem* item = grid->item(r, c);
            return item ? item->text() : QString();
        });
    widenToHeaders(needed, setWidths, QFontMetrics(grid->horizontalHeader()->font()), nameColumn,
                   [grid](int c) {
                       const QTableWidgetItem* item = grid->horizontalHeaderItem(c);
                       return item ? item->text() : QString();
                   });
    const QVector<int> widths = widenAmountColumns(setWidths, needed, nameColumn);
    grid->setTextElideMode(Qt::ElideRight);
    for (int c = 0; c < widths.size() && c < grid->columnCount(); ++c)
        if (!grid->isColumnHidden(c) &&
            grid->horizontalHeader()->sectionResizeMode(c) != QHeaderView::Stretch &&
            grid->columnWidth(c) != widths[c])
            grid->setColumnWidth(c, widths[c]);
}

void stretchNameColumn(QTreeWidget* list, int nameColumn) {
    list->header()->setStretchLastSection(false);
    if (nameColumn >= 0 && nameColumn < list->columnCount())
        list->header()->setSectionResizeMode(nameColumn, QHeaderView::Stretch);
    list->setUniformRowHeights(false);
    // The name column's delegate wraps the name itself; the other columns
    // (amounts, course, seat) are sized to what they show and need no
    // wrapping, which would make every row's measuring lay out each cell's
    // text.
    list->setWordWrap(false);
    // The rows take the height of their wrapped names anew whenever a
    // column changes its width (the tree keeps its row heights otherwise).
    if (!list->property("namesWrap").toBool()) {
        list->setProperty("namesWrap", true);
        list->setItemDelegateForColumn(nameColumn, new WrappedNameDelegate(list->header(), list));
        QObject::connect(list->header(), &QHeaderView::sectionResized, list,
                         [list](int, int, int) { relayoutOnce(list, [list] { list->doItemsLayout(); }); });
    }
}

void stretchNameColumn(QTableWidget* grid, int nameColumn) {
    QHeaderView* header = grid->horizontalHeader();
    header->setStretchLastSection(false);
    if (nameColumn >= 0 && nameColumn < grid->columnCount())
        header->setSectionResizeMode(nameColumn, QHeaderView::Stretch);
    grid->setWordWrap(true);
    // A table keeps its row heights: they follow the wrapped names whenever
    // a column changes its width.
    if (!grid->property("namesWrap").toBool()) {
        grid->setProperty("namesWrap", true);
        grid->setItemDelegateForColumn(nameColumn, new WrappedNameDelegate(header, grid));
        QObject::connect(header, &QHeaderView::sectionResized, grid, [grid](int, int, int) {
            relayoutOnce(grid, [grid] { grid->resizeRowsToContents(); });
        });
    }
}

int widestWord(const QFontMetrics& fm, const QStringList& texts) {
    int widest = 0;
    for (const QString& t : texts)
        for (const QString& word : t.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            widest = std::max(widest, fm.horizontalAdvance(word));
    return widest;
}

void widenColumnsToTitles(QTreeWidget* list) {
    QHeaderView* header = list->header();
    const QFontMetrics fm(header->font());
    const int arrow = header->isSortIndicatorShown() || header->sectionsClickable()
                          ? header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header) + 4
                          : 0;
    for (int c = 0; c < list->columnCount(); ++c) {
        const QString title = list->headerItem()->text(c);
        if (list->isColumnHidden(c) || title.isEmpty()) continue;
        const int want = fm.horizontalAdvance(title) + kHeaderPadding + arrow;
        if (list->columnWidth(c) < want) list->setColumnWidth(c, want);
    }
}

double nameListFontFloor(double setPointSize) {
    return std::max(std::min(setPointSize, 9.0), setPointSize * 0.75);
}

NameListFit fitNameList(QFont font, const QFont& headerFont, double floorPointSize, int room,
                        const QVector<NameListColumn>& columns, int nameColumn, bool ownLinePossible) {
    const QFontMetrics hfm(headerFont);
    const bool hasName = nameColumn >= 0 && nameColumn < columns.size();
    const QStringList names = hasName ? columns[nameColumn].texts : QStringList();
    const double setSize = font.pointSizeF() > 0 ? font.pointSizeF() : 9;
    NameListFit ownLine;
    for (double size = setSize;; size -= 0.5) {
        font.setPointSizeF(size);
        const QFontMetrics fm(font);
        NameListFit fit;
        fit.pointSize = size;
        fit.widths = QVector<int>(columns.size(), 0);
        int others = 0;
        for (int c = 0; c < columns.size(); ++c) {
            const NameListColumn& col = columns[c];
            if (!col.shown || c == nameColumn) continue;
            int w = 0;
            for (const QString& t : col.texts)
                if (!t.isEmpty()) w = std::max(w, fm.horizontalAdvance(t) + kCellPadding);
            if (!col.title.isEmpty()) w = std::max(w, hfm.horizontalAdvance(col.title) + kHeaderPadding);
            fit.widths[c] = std::max(col.minWidth, w + col.extra);
            others += fit.widths[c];
        }
        const int nameWidth = std::max(0, room - others);
        if (hasName) fit.widths[nameColumn] = nameWidth;
        // The largest size at which the short columns fit beside each other,
        // should the name need a line of its own.
        if (ownLine.widths.isEmpty() && others + (hasName ? columns[nameColumn].minWidth : 0) <= room) {
            ownLine = fit;
            ownLine.nameOwnLine = true;
        }
        if (widestWord(fm, names) + 2 * kListTextMargin <= nameWidth) return fit;
        if (size - 0.5 < floorPointSize) {
            if (ownLinePossible && !ownLine.widths.isEmpty()) return ownLine;
            return fit;
        }
    }
}

namespace {

template <class CellText>
void applyNameListFit(QAbstractItemView* view, QHeaderView* header, int columnCount, int rowCount,
                      int nameColumn, const NameListOptions& o, CellText cell,
                      const std::function<void(int, bool)>& setHidden,
                      const std::function<bool(int)>& isHidden, const std::function<QString(int)>& title) {
    QVector<NameListColumn> columns(columnCount);
    for (int c = 0; c < columnCount; ++c) {
        NameListColumn& col = columns[c];
        col.title = title(c);
        for (int r = 0; r < rowCount; ++r)
            col.texts << cell(r, c);
        col.shown = o.setWidths.value(c, 0) > 0;
        if (col.shown && o.dropWhenEmpty.contains(c))
            col.shown = std::any_of(col.texts.begin(), col.texts.end(),
                                    [](const QString& t) { return !t.isEmpty(); });
        col.texts += o.alsoFits.value(c);
        col.extra = o.extra.value(c, 0);
        if (o.keepSetWidth.contains(c)) col.minWidth = o.setWidths.value(c, 0);
    }
    if (nameColumn >= 0 && nameColumn < columnCount)
        columns[nameColumn].minWidth = header->minimumSectionSize();
    auto* tree = dynamic_cast<NameListTree*>(view);
    const int room = view->width() - 2 * qobject_cast<QFrame*>(view)->frameWidth() -
                     view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
    QFont font = o.setFont.family().isEmpty() ? view->font() : o.setFont;
    const NameListFit fit =
        fitNameList(font, header->font(), nameListFontFloor(font.pointSizeF() > 0 ? font.pointSizeF() : 9),
                    room, columns, nameColumn, tree != nullptr);
    font.setPointSizeF(fit.pointSize);
    if (view->font() != font) view->setFont(font);
    for (int c = 0; c < columnCount; ++c) {
        if (isHidden(c) == columns[c].shown) setHidden(c, !columns[c].shown);
        if (columns[c].shown && c != nameColumn && header->sectionSize(c) != fit.widths[c])
            header->resizeSection(c, fit.widths[c]);
    }
    if (tree) tree->setNameOwnLine(nameColumn, fit.nameOwnLine);
}

} // namespace

void fitNameList(QTreeWidget* list, int nameColumn, const NameListOptions& options) {
    applyNameListFit(
        list, list->header(), list->columnCount(), list->topLevelItemCount(), nameColumn, options,
        [list](int r, int c) { return list->topLevelItem(r)->text(c); },
        [list](int c, bool hidden) { list->setColumnHidden(c, hidden); },
        [list](int c) { return list->isColumnHidden(c); },
        [list](int c) { return list->headerItem()->text(c); });
    list->setTextElideMode(Qt::ElideRight);
}

void fitNameList(QTableWidget* grid, int nameColumn, const NameListOptions& options) {
    applyNameListFit(
        grid, grid->horizontalHeader(), grid->columnCount(), grid->rowCount(), nameColumn, options,
        [grid](int r, int c) {
            const QTableWidgetItem* item = grid->item(r, c);
            return item ? item->text() : QString();
        },
        [grid](int c, bool hidden) { grid->setColumnHidden(c, hidden); },
        [grid](int c) { return grid->isColumnHidden(c); },
        [grid](int c) {
            const QTableWidgetItem* item = grid->horizontalHeaderItem(c);
            return item ? item->text() : QString();
        });
    grid->setTextElideMode(Qt::ElideRight);
}

NameListTree::NameListTree(QWidget* parent) : QTreeWidget(parent) {
    // The name column may give all its width to the short columns when the
    // name stands on a line of its own.
    header()->setMinimumSectionSize(0);
}

void NameListTree::setNameOwnLine(int nameColumn, bool on) {
    const int column = on ? nameColumn : -1;
    if (column == m_nameColumn) return;
    m_nameColumn = column;
    // The rows take their new heights.
    doItemsLayout();
    viewport()->update();
}

void NameListTree::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const {
    if (m_nameColumn < 0) {
        QTreeWidget::drawRow(painter, option, index);
        return;
    }
    // The short columns on the row's first line, the name under them across
    // the whole row.
    QStyleOptionViewItem first(option);
    first.rect.setHeight(std::min(nameListLineHeight(font()), option.rect.height()));
    const QRect rest(option.rect.left(), first.rect.bottom() + 1, viewport()->width() - option.rect.left(),
                     option.rect.height() - first.rect.height());
    const bool selected = selectionModel() && selectionModel()->isRowSelected(index.row(), index.parent());
    const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (option.state & QStyle::State_Active) ? QPalette::Normal
                                                                               : QPalette::Inactive;
    if (selected) painter->fillRect(rest, option.palette.brush(group, QPalette::Highlight));
    QTreeWidget::drawRow(painter, first, index);
    painter->save();
    painter->setFont(font());
    painter->setPen(option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    QTextOption wrap(Qt::AlignLeft | Qt::AlignTop);
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    painter->drawText(QRectF(rest.adjusted(kListTextMargin, 0, -kListTextMargin, 0)),
                      index.siblingAtColumn(m_nameColumn).data().toString(), wrap);
    painter->restore();
}

void fitOrderGrid(QTableWidget* grid, const QVector<int>& setWidths, int pointSize,
                  const OrderGridColumns& columns) {
    NameListOptions o;
    o.setFont = grid->font();
    o.setFont.setPointSize(pointSize);
    o.setWidths = setWidths;
    o.keepSetWidth = {columns.mark};
    o.dropWhenEmpty = {columns.seat, columns.course};
    fitNameList(grid, columns.name, o);
}
