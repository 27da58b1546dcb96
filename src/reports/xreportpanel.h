#pragma once

#include "reports/staffbilling.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QTreeWidget;

// pbF2 of the POS screen: the logged-in operator's X report (open period)
// or month report in the list lvStat1, with its print button.
class XReportPanel : public QWidget {
    Q_OBJECT
public:
    explicit XReportPanel(QWidget* parent = nullptr);

    // cmdXAb: the open period (its start until now).
    void showXReport();
    // cmdMUmsatz: the current month, its last second included.
    void showMonthReport(const QDate& today = QDate::currentDate());
    // cmdPrintAbschlag: the report last opened; nothing before one was.
    [[nodiscard]] bool printReport();

    QString strXabMode() const { return m_mode; }
    const SettlementRows& rows() const { return m_rows; }
    QTreeWidget* list() const { return m_list; }
    QLabel* titleLabel() const { return m_title; }

private:
    void fill(const XReportView& view);

    QLabel* m_title;
    QTreeWidget* m_list;
    QPushButton* m_print;
    QString m_mode;
    SettlementRows m_rows;
};
