#pragma once

#include "reports/reportframe.h"
#include "reports/reportlist.h"
#include "reports/stornoreport.h"

class QComboBox;

// "Stornobericht" (page code 42): the cancelled lines of a period, by staff
// member and reason, with the totals row, A4 print and export.  The rules
// live in reports/stornoreport.h.
class of_frmStornobericht : public ReportWindowFrame {
    Q_OBJECT
public:
    explicit of_frmStornobericht(ReportHost host, QWidget* parent = nullptr);

    // The search button: an inverted or unreadable period marks both fields
    // and runs no query.  False when nothing was built.
    bool imgBBerichtSuche_Click();
    bool build(const StornoReportFilter& filter);
    bool printA4();
    bool exportCsv();

    ReportListView* lvStorno() const { return m_list; }
    ReportListView* lvStornoTotal() const { return m_total; }
    QComboBox* ComboBediener2() const { return m_staff; }
    QComboBox* ComboStornogrund() const { return m_reason; }
    const StornoReport& report() const { return m_report; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    ReportListView* m_list;
    ReportListView* m_total;
    QComboBox* m_staff;
    QComboBox* m_reason;
    ReportColumnSort m_sort;
    StornoReport m_report;
};
