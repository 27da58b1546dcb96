#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QRectF>
#include <QSizeF>
#include <QStringList>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <array>

// The rules of the back office's start page and of the administration
// area's dashboard, without a screen.

// The week of the year as the header shows it: weeks start on Sunday and the
// week that holds 1 January is week 1 (not the ISO week).
int startPageWeekNumber(const QDate& day);

// The header line: "dd.mm.yyyy  hh:nn:ss, Weekday, NN. " followed by the
// language text for the calendar week.  The weekday is written in the
// machine's language when one is set, else in German.
QString startPageHeaderText(const QDateTime& now);

// A page up to 1024 pixels wide shows one panel at a time.
bool startPageIsNarrow(int pagePixelWidth);

// The value scale of a dashboard chart whose highest bar is `top`: steps of 1,
// 2 or 5 times a power of ten, at most five of them, so that the scale written
// without decimals reads true.  An empty chart shows one step of 1.
struct ChartScale {
    double step = 1;
    int steps = 1;
    double top() const { return step * steps; }
};
ChartScale dashboardChartScale(double top);

// The five-day grid: row 0 = four days before `today` ... row 4 = today;
// columns: total, kitchen lines (mode 1), counter lines (mode 2).  Closed and
// open periods count alike; the bookkeeping PLUs do not.  A cancelled line
// counts with its storno line, so each cancelled unit is taken off once.
using FiveDayGrid = std::array<std::array<double, 3>, 5>;
struct FiveDayTurnover {
    FiveDayGrid grid{};
    QString error;
    bool ok() const { return error.isEmpty(); }
};
FiveDayTurnover fiveDayTurnover(const QSqlDatabase& db, const QDate& today);

// The staff chart: each active staff member in PersonalID order with the sum
// of the lines of its bills and storno bills since `from` (up to `to`,
// exclusive) that no closing has taken, as the staff settlement counts them.
struct StaffTurnoverRow {
    qint64 personalId = 0;
    QString login;
    double turnover = 0;
};
struct StaffTurnover {
    QList<StaffTurnoverRow> rows;
    QString error;
    bool ok() const { return error.isEmpty(); }
};
StaffTurnover staffTurnover(const QSqlDatabase& db, const QDateTime& from, const QDateTime& to);

// --- Open orders --------------------------------------------------------------

// The open-orders list of a dashboard: 11 cells a row (order number, running
// number, place, table, open amount, staff, customer number, customer
// discount, mode, level, table number) and the sum of the open amounts.
struct DashboardOpenOrders {
    QList<QStringList> rows;
    double dblOffenSumme = 0;
    QString error;
};
struct DashboardOpenOrderOptions {
    // The administration area: every terminal and any `aktive`, the staff
    // member's login instead of the stored operator id.
    bool adminArea = false;
    int kassenId = 0; // this terminal (the start page only)
    bool floorMode = false;
};
DashboardOpenOrders dashboardOpenOrders(const QSqlDatabase& db, const DashboardOpenOrderOptions& options);

// --- Layout -------------------------------------------------------------------

// The places (twips, page coordinates for the panels, panel coordinates for
// what they hold) and visibilities of the start page's controls.  The layout
// changes what it names and keeps the rest, as the page's controls keep
// their last place.
struct StartPageControls {
    QHash<QString, QRectF> place;
    QHash<QString, bool> visible;
    QString front; // the panel brought to the front
};
// The design places: the turnover panel chosen, every other panel hidden.
StartPageControls startPageDesign();
// `page` and `mainWindow` in twips; `narrow` from startPageIsNarrow.
void layoutStartPage(StartPageControls& controls, const QSizeF& page, const QSizeF& mainWindow, bool narrow);
// A panel button ("cmdStat1", "cmdStat2", "cmdStat3", "cmdStat5"): its panel
// shown, the others hidden.  Returns the panel's name.
QString chooseStartPanel(StartPageControls& controls, const QString& button);
