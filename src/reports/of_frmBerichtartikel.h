#pragma once

#include "reports/articlereport.h"
#include "reports/reportframe.h"
#include "reports/reportlist.h"

class QComboBox;
class QLabel;
class QToolButton;

// "Artikelbericht" (page code 22): sold and cancelled lines per article for
// a stored closing or a period, optionally one staff member, printed on the
// A4 form printer without a dialog.  The rules live in
// reports/articlereport.h.
class of_frmBerichtartikel : public ReportWindowFrame {
    Q_OBJECT
public:
    explicit of_frmBerichtartikel(ReportHost host, QWidget* parent = nullptr);

    // The selection of the controls.  `ok` false when a period field holds
    // no date-time (only read without a closing).
    ArticleReportFilter selection(bool* ok) const;
    // buildArticleReport on the list.  False when nothing was built (an
    // unreadable period marks the fields; a failed query says so): the list
    // is empty then.
    bool buildArticleReport();
    bool imgBBerichtSuche_Click();
    bool imgPrint_Click();

    ReportListView* lvArtikelName() const { return m_list; }
    QComboBox* ComboBediener2() const { return m_staff; }
    QComboBox* ComboZAbschlag2() const { return m_closing; }
    QToolButton* imgPrint() const { return m_print; }
    const ArticleReport& report() const { return m_report; }

protected:
    void periodTaken() override;
    void resizeEvent(QResizeEvent* e) override;

private:
    QString chosenClosing() const;
    ReportListView* m_list;
    QLabel* m_staffLabel;
    QLabel* m_closingLabel;
    QLabel* m_periodLabel;
    QComboBox* m_staff;
    QComboBox* m_closing;
    QToolButton* m_search;
    QToolButton* m_print;
    ReportColumnSort m_sort;
    ArticleReport m_report;
};
