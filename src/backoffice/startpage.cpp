/*
 * Works out what the start page and the dashboard show, as plain values: the header line, the
 * turnover figures, a chart scale, the open orders, and the place and visibility of the controls.
 * The two turnover functions query the sales tables themselves and report a failed statement in
 * the error text of their result, while the open orders come from listOpenOrders. The layout
 * functions share one StartPageControls kept by the caller. startPageDesign has to fill it first,
 * because layoutStartPage changes only some entries and builds on the others; chooseStartPanel
 * then switches panels in the same struct.
 */
#include "backoffice/startpage.h"

#include "backoffice/adminarealayout.h"
#include "billing/openorders.h"
#include "core/convert.h"
#include "core/datenames.h"
#include "core/language.h"
#include "core/lookups_staff.h"
#include "core/numbertext.h"
#include "core/sqldialect.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <cmath>

namespace {

// Reads the error held by q, so it has to run before q executes another statement. Both parts go
// in through one arg call, so a percent sign in the first is not taken for a place marker.
QString failure(const QSqlQuery& q) {
    return QStringLiteral("%1 : %2").arg(q.lastError().nativeErrorCode(), q.lastError().text());
}

} // namespace

int startPageWeekNumber(const QDate& day) {
    return weekOfYearSundayStart(day);
}

// Date, time, weekday and week all come from the one `now`, so they cannot disagree when midnight
// passes while the line is built.
QString startPageHeaderText(const QDateTime& now) {
    return formatDateText(now.date()) + QStringLiteral("  ") +
           now.time().toString(QStringLiteral("HH:mm:ss")) + QStringLiteral(", ") +
           systemDayName(now.date().dayOfWeek()) + QStringLiteral(", ") +
           QString::number(startPageWeekNumber(now.date())) + QStringLiteral(". ") +
           getLangText(QStringLiteral("0130"));
}

bool startPageIsNarrow(int pagePixelWidth) {
    return pagePixelWidth <= 1024;
}

// Tries 1, 2, 5, 10, 20, 50 and so on, and takes the first step that covers the wanted height in
// five steps or fewer. For top = 100 the wanted height is 115: 115 / 20 = 5.75 is too many, 115 /
// 50 = 2.3 fits, so step is 50, steps is 3 and the scale ends at 150.
ChartScale dashboardChartScale(double top) {
    ChartScale scale;
    // Written as a negation so that NaN is caught along with zero and negative values; with NaN
    // the loop below would never find a step.
    if (!(top > 0)) return scale;
    // A little air above the highest bar for its value.
    const double wanted = top * 1.15;
    for (double power = 1;; power *= 10)
        for (const double f : {1.0, 2.0, 5.0})
            if (wanted / (f * power) <= 5) {
                scale.step = f * power;
                // The 1e-9 keeps a rounding error just above a whole number from adding a step,
                // and qMax keeps one step where a tiny top would round to none.
                scale.steps = qMax(1, int(std::ceil(wanted / scale.step - 1e-9)));
                return scale;
            }
}

// Adds up price times quantity per calendar day in memory. With today the 10th, a line from the
// 8th has back = 2 and lands in row 2; two units at 3.50 in mode 1 add 7.00 to the total and to
// the second column. Modes other than 1 and 2 count in the total alone, and days without sales
// stay at zero.
FiveDayTurnover fiveDayTurnover(const QSqlDatabase& db, const QDate& today) {
    FiveDayTurnover result;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(
        QStringLiteral("SELECT Date, ProdPrice, ProdVol, Mode FROM tbl_vwaren WHERE PLU IS NOT NULL AND "
                       "PLU <> '' AND PLU NOT IN ('ART', 'KRT', 'ZWRT', 'STO', 'STR') AND "
                       "Date >= ? ORDER BY Date"));
    q.addBindValue(sql::dateValue(db, QDateTime(today.addDays(-5), QTime(0, 0))));
    if (!q.exec()) {
        result.error = failure(q);
        return result;
    }
    while (q.next()) {
        // The time of day is dropped before counting, so a line from 23:59 yesterday is one day
        // back however early it is today.
        const QDate day = sql::readDate(q.value(0)).date();
        const qint64 back = day.daysTo(today); // 0 today ... 4; 5 and beyond match no row
        // Guards the array index: the query has no upper bound and starts a day early, so future
        // dates and the fifth day back can arrive here.
        if (back < 0 || back > 4) continue;
        std::array<double, 3>& row = result.grid[4 - back];
        const double value = q.value(1).toDouble() * q.value(2).toDouble();
        row[0] += value;
        const int mode = q.value(3).toInt();
        if (mode == 1) row[1] += value;
        if (mode == 2) row[2] += value;
    }
    return result;
}

// Lists the active staff first and adds the sums afterwards, so members without bills keep a row
// with 0. When the second statement fails, the rows are already there with 0, so check ok() before
// using the figures.
StaffTurnover staffTurnover(const QSqlDatabase& db, const QDateTime& from, const QDateTime& to) {
    StaffTurnover result;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral(
            "SELECT PersonalID, Login FROM tbl_personal WHERE aktiv = 1 ORDER BY PersonalID"))) {
        result.error = failure(q);
        return result;
    }
    while (q.next())
        result.rows.append({q.value(0).toLongLong(), q.value(1).toString(), 0});
    // Summed over the lines as the staff settlement and the X report sum
    // them: a cancelled line keeps its value and its storno bill (booked
    // under whoever cancelled it) takes it off again, once.
    q.prepare(QStringLiteral(
        "SELECT b.PersonalID, SUM(l.ProdVol * l.ProdPrice) FROM tbl_bestellungen b "
        "INNER JOIN tbl_vwaren l ON l.BonNr = b.ID WHERE b.Eingabe = 0 AND b.Ausgabe = 0 AND "
        "b.Zabschlag = '0' AND b.Datum >= ? AND b.Datum < ? GROUP BY b.PersonalID ORDER BY b.PersonalID"));
    // Bound in the order of the question marks. The start is included and the end is not, so
    // adjoining periods count no bill twice.
    q.addBindValue(sql::dateValue(db, from));
    q.addBindValue(sql::dateValue(db, to));
    if (!q.exec()) {
        result.error = failure(q);
        return result;
    }
    while (q.next()) {
        const double sum = q.value(1).toDouble();
        const qint64 id = q.value(0).toLongLong();
        for (StaffTurnoverRow& r : result.rows)
            if (r.personalId == id) r.turnover += sum; // staff no longer active count nowhere
    }
    return result;
}

DashboardOpenOrders dashboardOpenOrders(const QSqlDatabase& db, const DashboardOpenOrderOptions& options) {
    DashboardOpenOrders result;
    OpenOrderSelection selection;
    // The administration area asks with terminal 0 and without the active filter, whatever
    // kassenId the options hold.
    selection.kassenId = options.adminArea ? 0 : options.kassenId;
    selection.activeOnly = !options.adminArea;
    selection.floorMode = options.floorMode;
    selection.tableBeforeMode = true;
    const QList<OpenOrderRow> orders = listOpenOrders(db, selection, &result.error);
    for (const OpenOrderRow& o : orders) {
        const QString staff =
            options.adminArea ? getPersonalName(o.personalId.toLongLong(), 1, 1) : o.personalId;
        result.rows.append({QString::number(o.bonNr), QString::number(o.running), o.area, o.table,
                            formatAmount(o.amount), staff, QString::number(o.kundenNr),
                            plainNumberText(o.kundenRabatt), QString::number(o.settMode),
                            QString::number(o.ebeneId), QString::number(o.tischNr)});
        // Summed from the number and not from the formatted cell, so the total does not depend on
        // how amounts are written.
        result.dblOffenSumme += o.amount;
    }
    return result;
}

// Enters each name in both maps. The four keys are 1680 apart and 1560 high, which leaves 120
// between them.
StartPageControls startPageDesign() {
    StartPageControls c;
    auto put = [&c](const char* name, double left, double top, double width, double height,
                    bool visible = true) {
        c.place.insert(QString::fromLatin1(name), QRectF(left, top, width, height));
        c.visible.insert(QString::fromLatin1(name), visible);
    };
    put("Label9", 1080, 60, 1500, 300);
    put("lblDateTime", 2580, 60, 7500, 300);
    // The panel keys stand whole inside the page's left edge.
    put("cmdStat1", 0, 840, 1050, 1560);
    put("cmdStat2", 0, 2520, 1050, 1560);
    put("cmdStat3", 0, 4200, 1050, 1560);
    put("cmdStat5", 0, 5880, 1050, 1560);
    put("pbUmsatz", 1080, 480, 9600, 7320);
    put("pbStat1", 810, 450, 11280, 8160, false);
    put("pbStat2", 810, 450, 11280, 8160, false);
    put("pbStat3", 1020, 480, 9600, 7320, false);
    // Turnover panel: the two lists side by side, each with its heading and
    // its two print icons (receipt printer, A4) above its right end.
    put("Label10", 120, 120, 2700, 300);
    put("lvStat1", 120, 480, 4185, 6450);
    put("ImageUserStatPrint11", 2895, 60, 450, 360);
    put("ImageUserStatPrint12", 3495, 60, 450, 360);
    put("Label11", 4545, 120, 2700, 300);
    put("lvStat2", 4425, 480, 4185, 6450);
    put("ImageUserStatPrint21", 7200, 60, 450, 360);
    put("ImageUserStatPrint22", 7800, 60, 450, 360);
    // Open orders: the list with the paid/open chart right of it.
    put("Label2", 120, 120, 6300, 300);
    put("lvOpenOrder", 120, 480, 6420, 6720);
    put("MSChart3", 6600, 0, 3000, 7320);
    put("MSChart1", -120, -120, 11280, 8160);
    put("MSChart2", -120, -120, 11280, 8160);
    c.front = QStringLiteral("pbUmsatz");
    return c;
}

// The heights of pbUmsatz and pbStat3 follow the main window, those of pbStat1 and pbStat2 the
// page. Within a branch the order matters: a panel is sized before the lists in it, and a control
// before those placed relative to it.
void layoutStartPage(StartPageControls& c, const QSizeF& page, const QSizeF& mainWindow, bool narrow) {
    // Returns a reference into the hash, and several are held at once below. The names must
    // therefore exist already: inserting a missing one could move the entries and leave those
    // references dangling.
    auto at = [&c](const char* name) -> QRectF& { return c.place[QString::fromLatin1(name)]; };
    auto show = [&c](const char* name, bool visible) { c.visible[QString::fromLatin1(name)] = visible; };
    auto setLeft = [](QRectF& r, double left) { r.moveLeft(left); };
    auto setTop = [](QRectF& r, double top) { r.moveTop(top); };
    const double pw = page.width();
    const double ph = page.height();
    const double mh = mainWindow.height();
    const char* const buttons[] = {"cmdStat1", "cmdStat2", "cmdStat3", "cmdStat5"};

    if (narrow) {
        const double h = qMax(ph, 9000.0);
        for (const char* b : buttons)
            show(b, true);
        // Only the front panel is reset here; which panels are visible stays as it was.
        c.front = QStringLiteral("pbUmsatz");
        QRectF& umsatz = at("pbUmsatz");
        // As wide as the main window, but no further than the page's right
        // edge ("Gesamt - Abrechnung" and its frame stay whole on the page).
        umsatz = QRectF(1080, 480, qMin(mainWindow.width(), pw - 1080 - 60), mh - 480 - 1200);
        // With a main window 9000 high the panel is 9000 - 480 - 1200 = 7320, and the list 7320 -
        // 480 - 390 = 6450, its design height.
        at("lvStat1").setHeight(umsatz.height() - at("lvStat1").top() - 390);
        at("lvStat2").setHeight(umsatz.height() - at("lvStat1").top() - 390);
        QRectF& open = at("pbStat3");
        open = QRectF(1020, 480, umsatz.width(), mh - 480 - 1200);
        at("lvOpenOrder").setHeight(open.height() - 600);
        // The chart ends with its panel, so that the row label under the bars stays in view.
        at("MSChart3").setHeight(open.height() - at("MSChart3").top());
        for (const char* panel : {"pbStat1", "pbStat2"}) {
            QRectF& r = at(panel);
            r.setHeight(h - 840);
            r.setWidth(pw - 720);
            // The panel's own size cancels out: the top is always 840 / 2 + 30 = 450 and the left
            // edge 720 / 2 + 450 = 810.
            setTop(r, (h - r.height()) / 2 + 30);
            setLeft(r, (pw - r.width()) / 2 + 450);
        }
        // The second list moves first, since its heading and icons are placed from it: 120 + 4185
        // + 120 = 4425.
        setLeft(at("lvStat2"), at("lvStat1").left() + at("lvStat1").width() + 120);
        setLeft(at("Label11"), at("lvStat2").left() + 120);
        setLeft(at("ImageUserStatPrint22"),
                at("lvStat2").left() + at("lvStat2").width() - at("ImageUserStatPrint22").width() - 360);
        setLeft(at("ImageUserStatPrint21"), at("ImageUserStatPrint22").left() - 600);
    } else {
        for (const char* b : buttons)
            show(b, false);
        at("lvStat1").setWidth(4185);
        at("lvStat2").setWidth(4185);
        setLeft(at("lvStat2"), at("lvStat1").left() + at("lvStat1").width() + 240);
        setLeft(at("Label11"), 4530);
        setLeft(at("ImageUserStatPrint21"), 7320);
        setLeft(at("ImageUserStatPrint22"), 7920);
        QRectF& umsatz = at("pbUmsatz");
        umsatz = QRectF(540, 360, 9600, mh / 2 - 360 - 600);
        at("lvStat1").setHeight(umsatz.height() - at("lvStat1").top() - 180);
        at("lvStat2").setHeight(umsatz.height() - at("lvStat1").top() - 180);
        for (const char* panel : {"pbUmsatz", "pbStat1", "pbStat2", "pbStat3"})
            show(panel, true);
        QRectF& staff = at("pbStat1");
        staff.setHeight((ph - 480) / 2);
        if (pw > 540 + umsatz.width()) staff.setWidth(pw - 540 - umsatz.width());
        setTop(staff, 0);
        setLeft(staff, umsatz.left() + umsatz.width());
        QRectF& open = at("pbStat3");
        // Starts where pbUmsatz ends and reaches down to 720 above the main window's lower edge.
        open = QRectF(540, umsatz.top() + umsatz.height(), umsatz.width(), mh - 360 - umsatz.height() - 720);
        at("lvOpenOrder").setHeight(open.height() - 1200);
        setTop(at("MSChart3"), 0);
        at("MSChart3").setHeight(open.height());
        QRectF& days = at("pbStat2");
        days.setHeight((ph - 480) / 2);
        setTop(days, staff.top() + staff.height() - 120);
        setLeft(days, open.left() + open.width());
        const bool fits = pw > 540 + open.width();
        if (fits) days.setWidth(pw - 540 - open.width());
        // Overrides the visibility set for all panels above: on a page no wider than 540 + 9600 =
        // 10140 there is no room to the right, so pbStat2 is hidden.
        show("pbStat2", fits);
    }
    // The paid/open chart fills what its panel shows right of the list.
    QRectF& openChart = at("MSChart3");
    const QRectF& openPanel = at("pbStat3");
    // The panel may run past the page, so only its part on the page counts. With 9600 shown and
    // the chart at 6600, 2880 would be left, and the minimum of 3000 applies.
    const double shown = std::min(openPanel.width(), page.width() - openPanel.left());
    openChart.setWidth(std::max(3000.0, shown - openChart.left() - 120));
    // Comes after both branches because it copies the final panel sizes.
    at("MSChart1") = QRectF(-120, -120, at("pbStat1").width(), at("pbStat1").height());
    at("MSChart2") = QRectF(-120, -120, at("pbStat2").width(), at("pbStat2").height());
}

// The key numbers do not match the panel numbers: cmdStat2 opens pbStat1 and cmdStat5 opens
// pbStat3. An unknown button returns an empty string and changes nothing; c.front is left alone in
// either case.
QString chooseStartPanel(StartPageControls& c, const QString& button) {
    static const QHash<QString, QString> panels = {{QStringLiteral("cmdStat1"), QStringLiteral("pbUmsatz")},
                                                   {QStringLiteral("cmdStat2"), QStringLiteral("pbStat1")},
                                                   {QStringLiteral("cmdStat3"), QStringLiteral("pbStat2")},
                                                   {QStringLiteral("cmdStat5"), QStringLiteral("pbStat3")}};
    const QString chosen = panels.value(button);
    if (chosen.isEmpty()) return {};
    for (const QString& panel : panels)
        c.visible[panel] = panel == chosen;
    return chosen;
}
