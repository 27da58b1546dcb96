#pragma once

#include "reports/reportframe.h"
#include "reports/reportlist.h"

class QComboBox;
class QPushButton;

// "Personalüberwachung" (page code 39): the cancellations of order lines of
// one staff member at a time, by kind, and their export.  The rules live in
// reports/staffmonitoring.h.
class of_frmPersonalMonitoring : public ReportWindowFrame {
    Q_OBJECT
public:
    explicit of_frmPersonalMonitoring(ReportHost host, QWidget* parent = nullptr);

    void populateMonitoringPersonal();
    void populateMonitoring(qint64 staffId, int kind);
    void lvPersonal_ItemClick(int row);
    void ComboAktion_Click();
    // "Bericht als CSV"; false when nothing was written.
    bool cmdDetailsBericht_Click();

    ReportListView* lvPersonal() const { return m_staff; }
    ReportListView* lvPersonalDetails() const { return m_entries; }
    QComboBox* ComboAktion() const { return m_kind; }
    qint64 selectedStaff() const { return m_selected; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    int chosenKind() const;
    ReportListView* m_staff;
    ReportListView* m_entries;
    QComboBox* m_kind;
    QPushButton* m_export;
    qint64 m_selected = 0;
};
