#pragma once

#include "reports/reportframe.h"
#include "reports/reportlist.h"
#include "reports/staffbilling.h"

class QAbstractButton;
class QComboBox;
class QLineEdit;

// The staff settlement ("Bedienerabrechnung"): the back-office window
// of_frmBedienerbericht and the panel pbUserStatistik of the administration
// area, one widget.  With a closing chosen the window settles all staff of
// that closing while the panel settles the chosen member.
class of_frmBedienerbericht : public ReportWindowFrame {
    Q_OBJECT
public:
    struct Options {
        bool adminPanel = false;
    };
    of_frmBedienerbericht(const Options& options, ReportHost host, QWidget* parent = nullptr);

    // The inputs the search settles: start and end text, staff id ("0" =
    // all), staff text.
    struct Inputs {
        QString from, to, staffId, staffText;
    };
    Inputs searchInputs() const;
    // The search button; false when the period was unreadable or the
    // computation failed (the lists are then empty).
    bool searchStaffBilling();
    [[nodiscard]] bool printBon(int list); // 1 summary, 2 categories
    bool printA4(int list);

    ReportListView* summaryList() const { return m_summary; }
    ReportListView* categoryList() const { return m_categories; }
    QComboBox* staffCombo() const { return m_staff; }
    QComboBox* closingCombo() const { return m_closing; }
    QAbstractButton* printButton(int list, bool a4) const;

public slots:
    void showPanel();

protected:
    void periodTaken() override;
    void resizeEvent(QResizeEvent* e) override;

private:
    bool fill(const Inputs& in);
    QString printTitle(int list) const;

    Options m_options;
    ReportListView* m_summary;
    ReportListView* m_categories;
    QComboBox* m_staff = nullptr;
    QComboBox* m_closing = nullptr;
    QAbstractButton* m_search = nullptr;
    QAbstractButton* m_prints[2][2] = {{nullptr, nullptr}, {nullptr, nullptr}}; // [list-1][a4]
};
