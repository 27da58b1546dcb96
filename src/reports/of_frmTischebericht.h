#pragma once

#include "reports/reportframe.h"
#include "reports/reportlist.h"
#include "reports/tablereport.h"

class QComboBox;
class QToolButton;

// "Tische - Bericht" (page code 31): the turnover of a period per order
// mode, level and table, for all staff or one.  The same window lists the
// turnover per floor level (of_frmEbeneStatistik).  The rules live in
// reports/tablereport.h.
class of_frmTischebericht : public ReportWindowFrame {
    Q_OBJECT
public:
    struct Options {
        bool levels = false; // per floor level instead of per table
    };
    explicit of_frmTischebericht(ReportHost host, QWidget* parent = nullptr)
        : of_frmTischebericht(Options(), std::move(host), parent) {}
    of_frmTischebericht(const Options& options, ReportHost host, QWidget* parent = nullptr);

    // The search button: an inverted or unreadable period marks both fields
    // and runs no query (the list keeps its rows).  False when nothing was
    // built.
    bool cmdTBSearch_Click();
    // Empties the list and fills it; a failed query leaves it empty and
    // says why.
    bool build(const TableReportFilter& filter);
    bool printA4();
    bool exportCsv();

    ReportListView* LvTB() const { return m_list; }
    QComboBox* cmbPersonal() const { return m_staff; }
    bool floorLevels() const { return m_floorLevels; }

protected:
    void periodTaken() override;
    void resizeEvent(QResizeEvent* e) override;

private:
    Options m_options;
    bool m_floorLevels = false; // GLOBAL/TischFunktion, read once at load
    ReportListView* m_list;
    QComboBox* m_staff;
    ReportColumnSort m_sort;
};
