#pragma once

#include "closing/storedclosings.h"
#include "reports/reportframe.h"
#include "reports/reportlist.h"

class QLineEdit;
class QPushButton;
class QAbstractButton;

// The journal of stored Z closings: the back-office window of_frmZAbschlag
// and the "Z-Abschlag" panel pbZAb of the administration area, one widget.
// The list of closings (newest first in the window, oldest first in the
// panel), the Z report of a clicked closing, its receipt and A4 prints, and
// the export of the listed closings.
class of_frmZAbschlag : public ReportWindowFrame {
    Q_OBJECT
public:
    struct Options {
        bool adminPanel = false;
    };
    of_frmZAbschlag(const Options& options, ReportHost host, QWidget* parent = nullptr);

    // The list of closings for a range ("" = no bound): fillZabList in the
    // window, setXabView in the panel.
    void fillZabList(const QString& from, const QString& to);
    // The search button: refuses an inverted or unreadable range (fields
    // light red, list unchanged).
    void search();
    // A click on a row of the list.
    void showClosing(int row);
    [[nodiscard]] bool printBon();
    bool printA4();
    bool exportZabCsv();

    ReportListView* lvZab() const { return m_list; }
    ReportListView* lvZabDetals() const { return m_details; }
    QString txtHiddenZID() const { return m_shownNr; }
    const ReportColumnSort& sortState() const { return m_sort; }
    QAbstractButton* searchButton() const { return m_search; }

public slots:
    // The panel's area button: fields to the last month, columns, sort state,
    // every closing listed.
    void showPanel();

protected:
    void periodTaken() override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void buildColumns();
    double widthFactor() const;

    Options m_options;
    ReportListView* m_list;
    ReportListView* m_details;
    ReportColumnSort m_sort;
    QString m_shownNr;
    QAbstractButton* m_search = nullptr;
};
