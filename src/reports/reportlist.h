#pragma once

#include "printing/reportlists.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTreeView>

// A report list: the rows a report computed (cell 0 the first column, cell n
// sub-item n), shown through a model so that a year of lines never becomes
// item widgets.  The rows stay in the model in the order shown: a column
// sort re-orders them, and the export and the prints take them as they
// stand.

struct ReportColumnDef {
    QString title;
    int widthTwips = 1000; // 0 hides the column
    Qt::Alignment align = Qt::AlignLeft;
};

class ReportListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setColumns(const QList<ReportColumnDef>& columns);
    // Replaces the rows (the columns stay).
    void setRows(ReportRows rows);
    // A row that holds a message instead of values ("Keine Z-Abschläge
    // gefunden"): on screen its texts stand in its first cell, which spans
    // the row (ReportListView::showMessageRow); the export and the prints
    // take the row as it is.  Forgotten with the next rows.
    void setMessageRow(int row);
    bool isMessageRow(int row) const { return row == m_messageRow; }
    void clearRows() { setRows({}); }

    const QList<ReportColumnDef>& columns() const { return m_columns; }
    QStringList headers() const;
    // Every row as texts (a copy for the small lists; a long journal formats
    // its cells only when asked).
    virtual ReportRows rows() const;
    virtual int count() const { return int(m_rows.size()); }
    virtual QString cell(int row, int column) const;

    // Re-orders the rows by a column with the program's list order
    // (ListCompareType); equal rows keep their order.
    virtual void sortRows(int column, Qt::SortOrder order, int compareType);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<ReportColumnDef> m_columns;
    ReportRows m_rows;
    int m_messageRow = -1;
};

// The sort of a report window's list by a click on a column title: one
// direction per window ("strSortOrder"), toggled at every click, also on a
// column that is not sorted; the sort type of each column from the window's
// table (columns from 0; a column without an entry keeps the order).
class ReportColumnSort {
public:
    explicit ReportColumnSort(QString initialDirection = QString(), QHash<int, int> types = {})
        : m_direction(std::move(initialDirection)), m_types(std::move(types)) {}
    // The click: toggles, then sorts when the column has a type.  Returns
    // whether the rows were sorted.
    bool columnClicked(ReportListModel& model, int column);
    QString direction() const { return m_direction; }
    void setDirection(const QString& d) { m_direction = d; }
    Qt::SortOrder order() const {
        return m_direction == QLatin1String("DESC") ? Qt::DescendingOrder : Qt::AscendingOrder;
    }
    int column() const { return m_column; }

private:
    QString m_direction;
    QHash<int, int> m_types;
    int m_column = -1;
};

// The list widget: a model of its own, widths in twips, no tree decoration.
class ReportListView : public QTreeView {
    Q_OBJECT
public:
    explicit ReportListView(QWidget* parent = nullptr);
    ReportListModel* reportModel() const { return m_model; }
    // Shows another model (a list that reads its rows itself); its columns
    // stay as they are.
    void setReportModel(ReportListModel* model);
    void setColumns(const QList<ReportColumnDef>& columns);
    // Scales the design widths (the administration area's width factor).
    void setWidthFactor(double factor);
    // Column clicks sort the rows with `sort` (kept by the caller).
    void setColumnSort(ReportColumnSort* sort);
    // A list of the same columns standing under this one (its totals row):
    // it takes this list's column widths and follows its sideways scrolling.
    // Its texts widen the amount columns they stand in, and `nameColumn`
    // gives way by as much (see core/amountcolumns.h).
    void setTotalsList(ReportListView* totals, int nameColumn);
    // Shows a row of the model as one message across the list.
    void showMessageRow(int row);
    // The row texts of a clicked row.
    QStringList rowAt(int row) const { return m_model->rows().value(row); }

signals:
    void rowClicked(int row);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void applyWidths();
    ReportListModel* m_model;
    ReportColumnSort* m_sort = nullptr;
    ReportListView* m_totals = nullptr; // the list under this one
    ReportListView* m_leader = nullptr; // the list this one stands under
    int m_totalsNameColumn = -1;
    double m_factor = 1;
};
