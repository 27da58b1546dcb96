#pragma once

#include "reports/reportperiod.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <optional>

// The rules of the administration area: its screen-scaled layout (in twips),
// the navigation column, which buttons are enabled, and the period popup that
// four panels share.  The window frmAdminOffice applies them.

struct AdminAreaScale {
    double sx = 1;    // screen width / 12000 on a wider screen, else 1
    double sy = 1;    // screen height / 9000 on a higher screen, else 1
    int fontStep = 0; // 2 on a screen wider than 12000 twips, else 0
};
AdminAreaScale adminAreaScale(const QSizeF& screenTwips);

// The twelve buttons of the navigation column, top to bottom.
struct AdminAreaButton {
    QString control; // "cmdKasse"
    QString caption; // "Kasse"
    QString panel;   // the panel an area button shows ("pbKassenJournal"); empty for the others
};
const QList<AdminAreaButton>& adminAreaButtons();
// The nine panels (the customer details are shown by the customer list).
const QStringList& adminAreaPanels();

// Button colours (colour numbers).
constexpr qint64 kAdminButtonBack = 0x303030;
constexpr qint64 kAdminButtonChosen = 0x996667;
constexpr qint64 kAdminButtonExitBack = 0x40;
constexpr qint64 kAdminButtonCaption = 0xFFFFFF;
constexpr qint64 kAdminButtonHoverCaption = 0xFF;
constexpr qint64 kAdminBackground = 0x808080;
constexpr qint64 kAdminColumnBackground = 0xE0E0E0;

// A place inside a panel; a side that the layout leaves as designed is empty.
struct AdminPlacement {
    std::optional<double> left, top, width, height;
};

struct AdminAreaLayout {
    QRectF column;         // the navigation column in the window
    QList<QRectF> buttons; // the twelve buttons inside the column
    int buttonFontSize = 12;
    QRectF panel; // every panel (they lie on top of each other)
    double journalColumnFactor = 1;
    double closingColumnFactor = 1;
    int dashboardFontSize = 10; // chart buttons and lblStartText1
    // Controls inside the panels by name (panel coordinates).
    QHash<QString, AdminPlacement> controls;
};

// The layout for a window (the screen) of the given size.  `designHeights`
// gives the design heights of controls the layout stacks under others
// (LvKJTotal); `designWidths` the widths of the controls placed at the right
// edge (lblDateTime, lblStartDate).
AdminAreaLayout layoutAdminOffice(const QSizeF& windowTwips, const AdminAreaScale& scale,
                                  const QHash<QString, double>& designHeights = {},
                                  const QHash<QString, double>& designWidths = {});

// The staff button needs the settings right, and stays off in single-operator
// mode without login (no one is identified then).
bool adminStaffButtonEnabled(int rightSettings, int operationStatus, int operationLogin);

// The dashboard clock: date, time, weekday and week ("5. Woche"; weeks begin
// on Sunday, week 1 holds 1 January), one per line.
QString dashboardDateTimeText(const QDateTime& now);
int weekOfYearSundayStart(const QDate& date);

// --- Period popup ---------------------------------------------------------------

constexpr double kPeriodPopupWidth = 7140;
constexpr double kPeriodPopupHeight = 5655;

struct PeriodMode {
    int mode;      // 1 journal, 2 closings, 3 staff billing, 4 customer details
    QString panel; // "pbKassenJournal"
    QString from;  // "txtUserDatumVon1"
    QString to;    // "txtUserDatumBis1"
};
const QList<PeriodMode>& periodModes();
std::optional<PeriodMode> periodModeOfField(const QString& fieldName);

// Where the popup opens: centred under the right end of the panel's "von"
// field (also when the "bis" field was clicked).  Twips, window coordinates.
QPointF periodPopupPosition(const QRectF& fromFieldInPanel, double panelLeft);

// The time lists, the date check and the field texts are those of every
// report period (periodTimeEntries, periodDatesValid, periodFieldText).
