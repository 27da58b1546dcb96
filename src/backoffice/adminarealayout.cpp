/*
 * Computes where everything in the administration area stands, in twips, without touching a
 * widget. adminAreaScale turns the screen size into growth factors, and layoutAdminOffice uses
 * them to place first the navigation column, then the panel in the room left, then the controls
 * inside that panel. The tables of buttons, panels and period modes are built once and handed out
 * by reference. The remaining functions settle small questions for the window: the staff button,
 * the clock text and the place of the period popup.
 */
#include "backoffice/adminarealayout.h"

#include <algorithm>

#include "core/convert.h"
#include "core/datenames.h"

namespace {

// The design size in twips. Smaller screens keep the factor 1, so scaled sizes never shrink below
// the design.
constexpr double kDesignWidth = 12000;
constexpr double kDesignHeight = 9000;

// Lets the calls below pass {} for a side that keeps its designed value.
AdminPlacement place(std::optional<double> left, std::optional<double> top, std::optional<double> width,
                     std::optional<double> height) {
    return AdminPlacement{left, top, width, height};
}

} // namespace

// Width and height scale independently. A screen of 15360 x 11520 gives sx = 1.28, sy = 1.28 and
// fontStep 2; one of exactly 12000 x 9000 gives 1, 1 and 0.
AdminAreaScale adminAreaScale(const QSizeF& screen) {
    AdminAreaScale s;
    const bool wide = screen.width() > kDesignWidth;
    s.sx = wide ? screen.width() / kDesignWidth : 1.0;
    s.sy = screen.height() > kDesignHeight ? screen.height() / kDesignHeight : 1.0;
    s.fontStep = wide ? 2 : 0;
    return s;
}

const QList<AdminAreaButton>& adminAreaButtons() {
    // layoutAdminOffice walks this list by index from 0 to 11, and its rectangles come out in the
    // same order. A button added or removed here needs the 12 and the gap sum there changed too.
    static const QList<AdminAreaButton> buttons = {
        {QStringLiteral("cmdKasse"), QStringLiteral("Kasse"), QString()},
        {QStringLiteral("cmdVerwaltung"), QStringLiteral("Artikelverwaltung"), QString()},
        {QStringLiteral("cmdJournal"), QStringLiteral("Kassenjournal"), QStringLiteral("pbKassenJournal")},
        {QStringLiteral("cmdZAbschlag"), QStringLiteral("Z-Abschlag"), QStringLiteral("pbZAb")},
        {QStringLiteral("cmdUserAbrechnung"), QStringLiteral("Bediener-Statistik"),
         QStringLiteral("pbUserStatistik")},
        {QStringLiteral("cmdPersonal"), QStringLiteral("Personal"), QStringLiteral("pbPersonal")},
        {QStringLiteral("cmdHH"), QStringLiteral("Happy - Hour"), QStringLiteral("pbHH")},
        {QStringLiteral("cmdMonats"), QStringLiteral("Monatsumsatz"), QStringLiteral("pbMonatUmz")},
        {QStringLiteral("cmdKunden"), QStringLiteral("Kundenverwaltung"), QStringLiteral("pbKunden")},
        {QStringLiteral("cmdStatistik"), QStringLiteral("Statistik"), QStringLiteral("pbStart")},
        {QStringLiteral("cmdSettings"), QStringLiteral("Einstellungen"), QString()},
        {QStringLiteral("cmdExit"), QStringLiteral("beenden"), QString()},
    };
    return buttons;
}

const QStringList& adminAreaPanels() {
    static const QStringList panels = {
        QStringLiteral("pbStart"),         QStringLiteral("pbKassenJournal"),
        QStringLiteral("pbZAb"),           QStringLiteral("pbUserStatistik"),
        QStringLiteral("pbPersonal"),      QStringLiteral("pbHH"),
        QStringLiteral("pbMonatUmz"),      QStringLiteral("pbKunden"),
        QStringLiteral("pbKundenDetails"),
    };
    return panels;
}

AdminAreaLayout layoutAdminOffice(const QSizeF& window, const AdminAreaScale& s,
                                  const QHash<QString, double>& designHeights,
                                  const QHash<QString, double>& designWidths) {
    AdminAreaLayout l;
    const double W = window.width();
    const double H = window.height();

    // Navigation column and its buttons.
    l.column = QRectF(60, 60, 2560 * s.sx, H - 135);
    // 585 is thirteen gaps of 45: one above, eleven between and one below the buttons. With H =
    // 9000 and sy = 1, b is 691.25 and the last button ends at 8835, inside the column height of
    // 8865.
    const double b = (H - 120 * s.sy - 585) / 12;
    for (int k = 0; k < 12; ++k) {
        // The happy-hour button is 15 twips wider than the others.
        const bool happyHour = adminAreaButtons()[k].control == QLatin1String("cmdHH");
        l.buttons.append(QRectF(45, 45 + k * (b + 45), l.column.width() - (happyHour ? 105 : 120), b));
    }
    l.buttonFontSize = 12 + s.fontStep;

    // Every panel has the dashboard's place.
    const double panelLeft = l.column.left() + l.column.width() + 120 * s.sx;
    // The panel starts right of the column and takes the full window height, so PH equals H. At sx
    // = 1 and W = 12000 it begins at 2740 and PW is 9260, the width used in the examples below.
    l.panel = QRectF(panelLeft, 0, W - panelLeft, H);
    const double PW = l.panel.width();
    const double PH = l.panel.height();

    // Dashboard.
    l.dashboardFontSize = 10 + s.fontStep;
    // Chart buttons and the paid/open chart take only half of the growth: sx = 1.28 gives halfX =
    // 1.14.
    const double halfX = 1 + (s.sx - 1) / 2;
    const double halfY = 1 + (s.sy - 1) / 2;
    // The two labels are placed from the right edge by their widths; the fallbacks 2400 and 1500
    // apply when the caller passes none.
    const double dateWidth = designWidths.value(QStringLiteral("lblDateTime"), 2400);
    const double startDateWidth = designWidths.value(QStringLiteral("lblStartDate"), 1500);
    const double chartButtonW = 1815 * halfX;
    const double chartButtonH = 615 * halfY;
    l.controls.insert(QStringLiteral("lblDateTime"), place(PW - dateWidth, {}, {}, {}));
    // On a small screen "Heute ist der" stays right of the chart buttons.
    l.controls.insert(QStringLiteral("lblStartDate"),
                      place(std::max(PW - dateWidth - startDateWidth, 120 + 3 * chartButtonW + 60), {}, {}, {}));
    // The buttons stand side by side in the order 1, 3, 2, so cmdStart3 is the middle one.
    l.controls.insert(QStringLiteral("cmdStart1"), place(120, 120, chartButtonW, chartButtonH));
    l.controls.insert(QStringLiteral("cmdStart3"),
                      place(120 + chartButtonW, 120, chartButtonW, chartButtonH));
    l.controls.insert(QStringLiteral("cmdStart2"),
                      place(120 + 2 * chartButtonW, 120, chartButtonW, chartButtonH));
    // The charts and the open-orders list fill the panel whatever its size.
    // The paid/open chart keeps its design width grown by half the scale
    // (3000 at the least) at the panel's right; the list takes the room left
    // of it and ends where the chart begins, so that no column lies under it.
    // The staff and day charts stand 300 twips left of the panel at every
    // size: their value axis keeps clear of the edge (scaled, it was cut).
    const double chartLeft = -300;
    // The width adds back the 300 twips that lie left of the panel, so the right edge stays 120
    // inside it: with PW = 9260 the width is 9440 and the chart ends at 9140.
    l.controls.insert(QStringLiteral("MSChart1"),
                      place(chartLeft, 1200, PW - chartLeft - 120, PH - 1200 - 120));
    l.controls.insert(QStringLiteral("MSChart2"),
                      place(chartLeft, 1200, PW - chartLeft - 120, PH - 1200 - 120));
    // With PW = 9260 and halfX = 1 the chart is 4215 wide and starts at 4925; the list then runs
    // from 240 to 4865. The lower bound of 3240 for the left side keeps the list at least 2940
    // wide, and on a narrow panel the chart gives way instead.
    const double openChartWidth = std::max(3000.0, 4215 * halfX);
    const double openChartLeft = std::max(240 + 3000.0, PW - openChartWidth - 120);
    l.controls.insert(QStringLiteral("MSChart3"),
                      place(openChartLeft, 1350, PW - openChartLeft - 120, PH - 1350 - 240));
    // Its heading ends with it, clear of the chart, with room for a second
    // line on a narrow screen.
    l.controls.insert(QStringLiteral("lblStartText1"), place(240, 1200, openChartLeft - 60 - 240, 690));
    l.controls.insert(QStringLiteral("lvOpenOrder"),
                      place(240, 1920, openChartLeft - 60 - 240, PH - 1920 - 240));

    // Cash journal.
    const double journalTotal = designHeights.value(QStringLiteral("LvKJTotal"), 1215);
    const double journalWidth = PW - 240;
    const double journalHeight = PH - 720 - journalTotal - 210;
    l.controls.insert(QStringLiteral("LvKJ"), place(0, 720, journalWidth, journalHeight));
    l.controls.insert(QStringLiteral("LvKJTotal"), place(0, 720 + journalHeight + 15, journalWidth, {}));
    l.journalColumnFactor = (PW - 240) / 12000;

    // Stored closings.
    l.controls.insert(QStringLiteral("lvZab"), place(360, 840, 5445, PH - 840 - 300));
    // The report list ends inside the panel on a narrow screen.
    l.controls.insert(QStringLiteral("lvZabDetals"), place(6000, 840, std::min(7305.0, PW - 6120), PH - 840 - 300));
    // Column widths follow the panel here, while the journal's factor follows the width of its
    // list.
    l.closingColumnFactor = PW / 16000;

    // Staff billing.
    l.controls.insert(QStringLiteral("lvUserStat1"), place(240, 1680, 5505, PH - 1680 - 300));
    // Same rule as the closing details: at most the design width, else 120 short of the panel's
    // right edge. PW = 9260 gives 3140.
    l.controls.insert(QStringLiteral("lvUserStat2"), place(6000, 1680, std::min(6345.0, PW - 6120), PH - 1680 - 300));

    // Staff.
    l.controls.insert(QStringLiteral("LvPersonal"), place(0, 3360, PW - 240, PH - 3360 - 240));

    // Monthly turnover and customers.
    l.controls.insert(QStringLiteral("lvMonate"), place({}, 960, {}, H - 960 - 300));
    // Left and width stay as designed; only the height follows the window, ending 300 above its
    // bottom.
    l.controls.insert(QStringLiteral("lvMonatsumsatz"), place({}, 960, {}, H - 960 - 300));
    l.controls.insert(QStringLiteral("LvKunden"), place(0, 720, PW - 180, H - 960 - 300));
    return l;
}

bool adminStaffButtonEnabled(int rightSettings, int operationStatus, int operationLogin) {
    // This test comes first, so the settings right cannot switch the button on in that mode.
    if (operationStatus == 1 && operationLogin == 0) return false;
    return rightSettings == 1;
}

int weekOfYearSundayStart(const QDate& date) {
    const QDate first(date.year(), 1, 1);
    // Qt counts Monday 1 to Sunday 7, so the remainder turns Sunday into 0. The value is the
    // number of days of the first week that fall before 1 January. In 2025, which began on a
    // Wednesday (3), 4 January gives (3 + 3) / 7 + 1 = 1 and Sunday 5 January gives (4 + 3) / 7 +
    // 1 = 2.
    const int firstWeekday = first.dayOfWeek() % 7; // Sunday 0 .. Saturday 6
    return (date.dayOfYear() - 1 + firstWeekday) / 7 + 1;
}

QString dashboardDateTimeText(const QDateTime& now) {
    return QStringList{formatDateText(now.date()), now.time().toString(QStringLiteral("HH:mm:ss")),
                       systemDayName(now.date().dayOfWeek()),
                       QStringLiteral("%1. Woche").arg(weekOfYearSundayStart(now.date()))}
        .join(QLatin1Char('\n'));
}

const QList<PeriodMode>& periodModes() {
    // The mode number is also the last digit of both field names.
    static const QList<PeriodMode> modes = {
        {1, QStringLiteral("pbKassenJournal"), QStringLiteral("txtUserDatumVon1"),
         QStringLiteral("txtUserDatumBis1")},
        {2, QStringLiteral("pbZAb"), QStringLiteral("txtUserDatumVon2"), QStringLiteral("txtUserDatumBis2")},
        {3, QStringLiteral("pbUserStatistik"), QStringLiteral("txtUserDatumVon3"),
         QStringLiteral("txtUserDatumBis3")},
        {4, QStringLiteral("pbKundenDetails"), QStringLiteral("txtUserDatumVon4"),
         QStringLiteral("txtUserDatumBis4")},
    };
    return modes;
}

// Either field of a pair leads to the same mode; a name outside the table gives nullopt.
std::optional<PeriodMode> periodModeOfField(const QString& fieldName) {
    for (const PeriodMode& m : periodModes())
        if (m.from == fieldName || m.to == fieldName) return m;
    return std::nullopt;
}

QPointF periodPopupPosition(const QRectF& fromField, double panelLeft) {
    // The field is given in panel coordinates, so panelLeft is added; no top offset is needed
    // because panels start at 0. With panelLeft 2740 and a field at 1200, 300 of size 1800 x 375,
    // the popup opens at 2740 + 3000 - 3570 = 2170, 795.
    return QPointF(panelLeft + fromField.left() + fromField.width() - kPeriodPopupWidth / 2,
                   fromField.top() + fromField.height() + 120);
}

