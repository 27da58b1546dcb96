/*
 * Gives the shared report period popup the administration area's colours and places, and adds a
 * mode to it. reset stores the mode and starts the base popup afresh; when a period is taken, the
 * mode goes out with the two texts.
 */
#include "backoffice/AdminPeriodPopup.h"

#include "backoffice/adminarealayout.h"

namespace {
PeriodPopupDesign adminPopupDesign() {
    PeriodPopupDesign d;
    d.size = QSize(int(kPeriodPopupWidth), int(kPeriodPopupHeight));
    d.background = kAdminBackground;
    d.innerMargin = 0;
    d.labelColour = 0xFFFFFF;
    d.fromLabel = QRect(240, 120, 1200, 240);
    d.toLabel = QRect(3720, 120, 1200, 240);
    d.fromTimeLabel = QRect(480, 4020, 1000, 300);
    d.toTimeLabel = QRect(3960, 4020, 1000, 300);
    d.rightAlignedTimeLabels = false;
    d.fromCalendar = QRect(240, 360, 3120, 3420);
    d.toCalendar = QRect(3720, 360, 3120, 3420);
    d.fromTime = QRect(1560, 3960, 1695, 420);
    d.toTime = QRect(5040, 3960, 1695, 420);
    d.timeListStyle = QStringLiteral("background-color: #404040; color: white;");
    d.takeOver = QRect(1200, 4680, 2055, 735);
    d.cancel = QRect(3840, 4680, 1935, 735);
    d.buttonStyle = QString();
    d.messageIcon = 1;
    return d;
}
} // namespace

AdminPeriodPopup::AdminPeriodPopup(QWidget* parent) : ReportPeriodPopup(adminPopupDesign(), parent) {
    // The mode is read when the base signal arrives, so it is the one of the latest reset, and the
    // receiver can tell which panel's fields to fill.
    connect(this, &ReportPeriodPopup::periodTaken, this,
            [this](const QString& from, const QString& to) { emit periodTaken(m_mode, from, to); });
}

void AdminPeriodPopup::reset(int mode, const QDateTime& now) {
    m_mode = mode;
    ReportPeriodPopup::reset(now);
}
