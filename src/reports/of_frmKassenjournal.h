#pragma once

#include "reports/cashjournal.h"
#include "reports/reportframe.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QAbstractButton;

// The cash journal: the back-office window of_frmKassenjournal and the panel
// pbKassenJournal of the administration area, one widget.  The window
// orders by booking time (or by the entry of its sort combo) and re-sorts
// the shown rows by a column click; the panel queries again ordered by the
// clicked column.
class of_frmKassenjournal : public ReportWindowFrame {
    Q_OBJECT
public:
    struct Options {
        bool adminPanel = false;
    };
    of_frmKassenjournal(const Options& options, ReportHost host, QWidget* parent = nullptr);

    // The search button: the staff of the combo; an inverted or unreadable
    // period marks both fields and runs no query.
    void searchCashJournal();
    // Runs the query and shows rows and totals; false when it failed (the
    // list is then empty and the totals say so).
    bool queryCashJournal(const QString& from, const QString& to, qint64 staffId, int sortColumn,
                          const QString& sortOrder);
    bool printA4();
    bool exportCsv();
    // The panel's column click: queries again, ordered by that column.
    void panelColumnClicked(int column);

    CashJournalModel* model() const { return m_model; }
    ReportListView* list() const { return m_list; }
    QComboBox* staffCombo() const { return m_staff; }
    QComboBox* sortCombo() const { return m_sortCombo; }
    QString footerText() const { return m_footer; }
    QStringList totalTexts() const; // window: the three labels; panel: the totals row
    int sortColumn() const { return m_panelSortColumn; }
    QString sortOrder() const { return m_panelSortOrder; }

public slots:
    void showPanel();

protected:
    void periodTaken() override;
    void resizeEvent(QResizeEvent* e) override;

private:
    // Empties the list, says so in the totals and shows why.
    void showJournalFailure(const QString& error);
    qint64 chosenStaff() const;
    void fillStaff(qint64 selected);
    void buildPanelColumns();

    Options m_options;
    CashJournalModel* m_model;
    ReportListView* m_list;
    ReportColumnSort m_windowSort;
    QComboBox* m_staff = nullptr;
    QComboBox* m_sortCombo = nullptr;
    QAbstractButton* m_search = nullptr;
    QWidget* Frame2 = nullptr;
    QLabel* lblKJTotal = nullptr;
    QLabel* lblKJTax = nullptr;
    QLabel* lblKJohneTax = nullptr;
    ReportListView* LvKJTotal = nullptr;
    QString m_footer;
    int m_panelSortColumn = 0;
    QString m_panelSortOrder;
};
