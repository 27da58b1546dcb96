#pragma once

#include "reports/reportframe.h"
#include "reports/reportlist.h"

#include <QDate>

class QPushButton;

// The monthly turnover: the back-office window of_frmMonatsumsatz and the
// panel pbMonatUmz of the administration area, one widget: the months since
// the installation on the left, the turnover of the chosen month on the
// right, the category toggle and the two prints (whose control names swap
// roles between window and panel).
class of_frmMonatsumsatz : public ReportWindowFrame {
    Q_OBJECT
public:
    struct Options {
        bool adminPanel = false;
    };
    of_frmMonatsumsatz(const Options& options, ReportHost host, QWidget* parent = nullptr);

    void fillMonthList(const QDate& today = QDate::currentDate());
    // Builds the turnover of the month of `first`; false when it failed (the
    // list is then empty).
    bool showMonth(const QDate& first);
    // A click on a row of the month list.
    void monthClicked(int row);
    void toggleCategories();
    bool printA4();
    [[nodiscard]] bool printBon();

    ReportListView* lvMonate() const { return m_months; }
    ReportListView* lvMonatsumsatz() const { return m_turnover; }
    QPushButton* categoryToggle() const { return m_toggle; }
    QDate txtHiddenMonat() const { return m_month; }

public slots:
    void showPanel();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    Options m_options;
    ReportListView* m_months;
    ReportListView* m_turnover;
    QPushButton* m_toggle;
    QDate m_month;
};
