#pragma once

#include "reports/reportperiodpopup.h"

// The period popup of the administration area (pbCalendUser2): the report
// period pop-up in the area's own design.  It opens under a panel's period
// fields, and "übernehmen" writes the period into them.
class AdminPeriodPopup : public ReportPeriodPopup {
    Q_OBJECT
public:
    explicit AdminPeriodPopup(QWidget* parent = nullptr);

    // Resets the popup to yesterday 00:00 .. today now and remembers the mode.
    void reset(int mode, const QDateTime& now);
    int mode() const { return m_mode; }

signals:
    // "übernehmen" with a valid period: the two field texts.
    void periodTaken(int mode, const QString& from, const QString& to);

private:
    int m_mode = 0;
};
