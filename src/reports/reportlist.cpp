/*
 * Feeds report rows to a tree view through a flat table model and sizes the columns to their
 * texts. A model reset, whether from new columns, new rows or a sort, leads to applyWidths, so
 * widths follow the content without the caller asking. Header clicks go through ReportColumnSort,
 * which keeps the direction and has the model re-order its rows. A second list can be tied below
 * as a totals row: it then hands its width requests to the list above, which measures both and
 * sets both.
 */
#include "reports/reportlist.h"

#include "core/amountcolumns.h"
#include "core/listsort.h"
#include "reports/reportperiodpopup.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>
#include <algorithm>

void ReportListModel::setColumns(const QList<ReportColumnDef>& columns) {
    beginResetModel();
    m_columns = columns;
    endResetModel();
}

void ReportListModel::setRows(ReportRows rows) {
    beginResetModel();
    m_rows = std::move(rows);
    m_messageRow = -1;
    endResetModel();
}

// Call after setRows, which resets the message row to -1. A row outside the list is stored but
// signals no change.
void ReportListModel::setMessageRow(int row) {
    m_messageRow = row;
    if (row >= 0 && row < rowCount()) emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

QStringList ReportListModel::headers() const {
    QStringList h;
    for (const ReportColumnDef& c : m_columns)
        h << c.title;
    return h;
}

ReportRows ReportListModel::rows() const {
    // count() and cell() are virtual, so a model that keeps its rows elsewhere has a count that
    // differs from m_rows. Its rows are then built cell by cell.
    if (count() == int(m_rows.size())) return m_rows;
    ReportRows out;
    out.reserve(count());
    for (int r = 0; r < count(); ++r) {
        ReportRow row;
        for (int c = 0; c < columnCount(); ++c)
            row << cell(r, c);
        out.append(row);
    }
    return out;
}

QString ReportListModel::cell(int row, int column) const {
    // A row or column out of range gives an empty text, so callers may ask for cells a short row
    // does not have.
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).value(column) : QString();
}

void ReportListModel::sortRows(int column, Qt::SortOrder order, int compareType) {
    beginResetModel();
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const ReportRow& a, const ReportRow& b) {
        const int c = compareListTexts(a.value(column), b.value(column), compareType);
        // Descending swaps the comparison instead of reversing the result, so rows that compare
        // equal keep their order in both directions.
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    endResetModel();
}

int ReportListModel::rowCount(const QModelIndex& parent) const {
    // A valid parent has no children. Without this the tree view would take the whole list as
    // children of each row.
    return parent.isValid() ? 0 : count();
}

int ReportListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant ReportListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    // The message may stand in any column of the row. Its non-empty cells are joined with blanks
    // into column 0 and the other columns show nothing: "", "Keine Daten", "" appears as "Keine
    // Daten" in the first cell.
    if (isMessageRow(index.row())) {
        if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        if (role != Qt::DisplayRole || index.column() != 0) return {};
        QStringList texts;
        for (int c = 0; c < columnCount(); ++c)
            if (!cell(index.row(), c).isEmpty()) texts << cell(index.row(), c);
        return texts.join(QLatin1Char(' '));
    }
    if (role == Qt::DisplayRole) return cell(index.row(), index.column());
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(m_columns.value(index.column()).align | Qt::AlignVCenter);
    return {};
}

QVariant ReportListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return {};
    if (role == Qt::DisplayRole) return m_columns.value(section).title;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(m_columns.value(section).align | Qt::AlignVCenter);
    return {};
}

bool ReportColumnSort::columnClicked(ReportListModel& model, int column) {
    const int order = toggleSortDirection(m_direction);
    // The clicked column is remembered even when it has no sort type and the rows stay as they
    // are.
    m_column = column;
    const auto type = m_types.constFind(column);
    if (type == m_types.constEnd()) return false;
    model.sortRows(column, order == 0 ? Qt::AscendingOrder : Qt::DescendingOrder, *type);
    return true;
}

ReportListView::ReportListView(QWidget* parent) : QTreeView(parent), m_model(new ReportListModel(this)) {
    setModel(m_model);
    connect(m_model, &QAbstractItemModel::modelReset, this, &ReportListView::applyWidths);
    setRootIsDecorated(false);
    // Lets the view measure one row for all of them, which matters for long lists; rows must
    // therefore not differ in height.
    setUniformRowHeights(true);
    setItemsExpandable(false);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A stretched last section would override the width applyWidths gives it.
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    connect(this, &QTreeView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) emit rowClicked(index.row());
    });
}

void ReportListView::setReportModel(ReportListModel* model) {
    // The view does not take ownership, so the model must live as long as it is shown. Setting a
    // model emits no modelReset, hence the direct call to applyWidths.
    m_model = model;
    setModel(model);
    connect(model, &QAbstractItemModel::modelReset, this, &ReportListView::applyWidths);
    applyWidths();
}

void ReportListView::setColumns(const QList<ReportColumnDef>& columns) {
    m_model->setColumns(columns);
    applyWidths();
}

void ReportListView::setWidthFactor(double factor) {
    // Scales the designed widths, not the room measured for texts, so a small factor does not cut
    // the measured texts.
    m_factor = factor;
    applyWidths();
}

namespace {
// Rule lines ("----", "====") fill whatever width their column has.
bool isRuleText(const QString& t) {
    for (QChar c : t)
        if (c != QLatin1Char('-') && c != QLatin1Char('=') && c != QLatin1Char(' ')) return false;
    return true;
}
} // namespace

void ReportListView::applyWidths() {
    // The list above knows both sets of texts. Setting widths here as well would let the two lists
    // drift apart.
    if (m_leader) {
        // A totals row has no widths of its own.
        m_leader->applyWidths();
        return;
    }
    const QList<ReportColumnDef>& columns = m_model->columns();
    // The designed widths were made for a smaller screen font: a column grows
    // to show its texts whole (the list scrolls sideways when they do not
    // fit).  The first rows stand for the rest.
    const QFontMetrics fm(font());
    const int rows = qMin(m_model->count(), 500);
    // A width of 0 marks a hidden column in the steps below.
    QVector<int> widths(columns.size(), 0);
    QVector<int> totalsNeeded(columns.size(), 0);
    for (int c = 0; c < columns.size(); ++c) {
        const int w = reportTwipsToPixels(columns.at(c).widthTwips * m_factor);
        setColumnHidden(c, w <= 0);
        if (w <= 0) continue;
        int text = header()->isHidden() ? 0 : header()->sectionSizeHint(c);
        for (int r = 0; r < rows; ++r) {
            const QString t = m_model->cell(r, c);
            if (!isRuleText(t)) text = qMax(text, fm.horizontalAdvance(t) + 12);
        }
        // The widest of design, title and texts wins. With a design of 60 pixels, a title of 48
        // and a longest text of 70, the text needs 70 + 12 = 82 and the column gets 82.
        widths[c] = qMax(w, text);
        // Kept apart from the list's own widths, because the room for totals is taken from the
        // name column and not simply added.
        if (m_totals)
            for (int r = 0; r < m_totals->m_model->count(); ++r) {
                const QString t = m_totals->m_model->cell(r, c);
                if (!isRuleText(t)) totalsNeeded[c] = qMax(totalsNeeded[c], fm.horizontalAdvance(t) + 12);
            }
    }
    if (m_totals) widths = widenAmountColumns(widths, totalsNeeded, m_totalsNameColumn);
    for (int c = 0; c < columns.size(); ++c)
        if (widths[c] > 0) setColumnWidth(c, widths[c]);
    // The totals list may have fewer columns. Columns hidden above are hidden here too, so the
    // rest stay aligned.
    if (m_totals)
        for (int c = 0; c < columns.size() && c < m_totals->m_model->columnCount(); ++c) {
            m_totals->setColumnHidden(c, widths[c] <= 0);
            if (widths[c] > 0) m_totals->setColumnWidth(c, widths[c]);
        }
}

void ReportListView::setTotalsList(ReportListView* totals, int nameColumn) {
    m_totals = totals;
    m_totalsNameColumn = nameColumn;
    // From here on a reset or resize of the totals list ends in this list's applyWidths.
    totals->m_leader = this;
    totals->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    totals->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, totals->horizontalScrollBar(),
            &QScrollBar::setValue);
    // Where this list shows its vertical scroll bar the totals keep that much
    // room free, so both scroll sideways over the same width.
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int max) {
        const int bar = max > 0 ? verticalScrollBar()->sizeHint().width() : 0;
        if (m_totals) m_totals->setViewportMargins(0, 0, bar, 0);
    });
    applyWidths();
}

void ReportListView::resizeEvent(QResizeEvent* e) {
    QTreeView::resizeEvent(e);
    applyWidths();
}

void ReportListView::setColumnSort(ReportColumnSort* sort) {
    m_sort = sort;
    header()->setSectionsClickable(true);
    connect(header(), &QHeaderView::sectionClicked, this, [this](int column) {
        // The handler reads m_sort and m_model at the time of the click, so it also serves a model
        // set later. The arrow moves when rows were really sorted; the view's own sorting is not
        // enabled, so setting the arrow sorts nothing.
        if (m_sort && m_sort->columnClicked(*m_model, column)) {
            header()->setSortIndicatorShown(true);
            header()->setSortIndicator(column, m_sort->order());
        }
    });
}

void ReportListView::showMessageRow(int row) {
    // The model gathers the texts in column 0, and the view then spans that cell over the row;
    // either step alone would leave the message cut or scattered.
    m_model->setMessageRow(row);
    setFirstColumnSpanned(row, QModelIndex(), true);
}
