/*
 * Shows the running turnover, a staff chart, a five-day chart and the open orders, either as the
 * back office's start page or as a panel of the administration area, depending on
 * m_options.adminPanel. The start page loads its figures in the constructor, the panel when
 * showPanel is first called. loadStartPage reads the turnover first, because the open-orders chart
 * sets that total beside the open sum. Read errors are gathered in m_unread and reported once at
 * the end. On the start page m_controls holds places, visibility and the front panel, and
 * applyPlaces carries them over to the widgets; the administration panel has fixed design places
 * and switches its views in chooseView.
 */
#include "backoffice/of_frm_Start.h"

#include "backoffice/adminarealayout.h"
#include "backoffice/officehost.h"
#include "backoffice/runningturnover.h"
#include "core/childevents.h"
#include "core/convert.h"
#include "core/database.h"
#include "core/dbfailure.h"
#include "core/handcursor.h"
#include "core/journal.h"
#include "core/language.h"
#include "core/lookups_master.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "core/sqldialect.h"
#include "pos/poslayout.h"
#include "printing/reportlists.h"
#include "reports/reportexport.h"
#include "reports/reportlist.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDebug>
#include <QEvent>
#include <QGraphicsLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QValueAxis>
#include <algorithm>

namespace {

// Colour numbers of the page and of the panel buttons.
constexpr qint64 kPageBack = 0xE0E0E0;
// The panel pair colours the start page's keys in colourPanelButtons, the view pair those of the
// administration area in chooseView.
constexpr qint64 kPanelButtonChosen = 0xFF8080;
constexpr qint64 kPanelButtonOther = 0xFFC0C0;
constexpr qint64 kViewButtonChosen = 0x40C0;
constexpr qint64 kViewButtonOther = 0x996667;
// The widths of the administration area's open-orders columns, in twips.
constexpr double kAdminOpenOrderColumns = 400 + 1800 + 1800 + 1200 + 1350;

// QColor::name() returns the #rrggbb form that a style sheet accepts.
QString css(qint64 colour) {
    return colorFromRgbNumber(colour).name();
}

QChartView* makeChartView(QWidget* parent, const char* name) {
    // Created without a parent because QChartView takes ownership of the chart it is given.
    auto* chart = new QChart;
    // Value labels with the decimal comma whatever the machine's locale.
    chart->setLocalizeNumbers(true);
    chart->setLocale(QLocale(QLocale::German, QLocale::Germany));
    chart->legend()->hide();
    chart->setBackgroundRoundness(0);
    // Small panels: the plot takes what the frame would.
    // The start page sets its charts 120 twips up and left into their panels.
    chart->setMargins(QMargins(12, 12, 4, 4));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    auto* view = new QChartView(chart, parent);
    view->setObjectName(QString::fromLatin1(name));
    view->setRenderHint(QPainter::Antialiasing);
    return view;
}

// The staff and five-day charts stand left of their panel's edge (and on
// the start page under the panel buttons): their value axis keeps clear of it.
void keepAxisClearOfLeftEdge(QChartView* view) {
    // Raises the left margin from the 12 set in makeChartView to 36 and keeps the other three.
    QMargins m = view->chart()->margins();
    m.setLeft(36);
    view->chart()->setMargins(m);
}

// One coloured series of bars. Its values run parallel to the row labels handed to fillBarChart,
// one value for each label.
struct BarSet {
    QString label;
    QList<double> values;
};

// Hands a grid to a chart: one bar set per column, one category per row, the
// value of every bar written above it.
void fillBarChart(QChartView* view, const QString& title, const QStringList& rowLabels,
                  const QList<BarSet>& columns, bool legend, qreal labelAngle = 0) {
    QChart* chart = view->chart();
    // A refill starts from an empty chart. The series go first, which deletes them; removeAxis
    // only gives the axis back to the caller, so it has to be deleted here or each refill would
    // leak two axes.
    chart->removeAllSeries();
    const QList<QAbstractAxis*> axes = chart->axes();
    for (QAbstractAxis* axis : axes) {
        chart->removeAxis(axis);
        delete axis;
    }
    auto* series = new QBarSeries;
    // Starting at 0 gives the scale a defined upper value even when there are no bars.
    double top = 0;
    for (const BarSet& column : columns) {
        auto* set = new QBarSet(column.label);
        // The theme writes labels in white, for inside the bars; these stand above them.
        set->setLabelColor(Qt::black);
        for (double v : column.values) {
            // Bars, labels and scale use the amount rounded to cents, so 12.3456 is drawn and
            // written as 12.35.
            const double cents = roundHalfAway(v, 2);
            set->append(cents);
            top = qMax(top, cents);
        }
        series->append(set);
    }
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    series->setLabelsFormat(QStringLiteral("@value"));
    // Counts significant digits, not decimals. Qt's default of six would turn 12345.67 into
    // 12345.7.
    series->setLabelsPrecision(15);
    // Three bars a day stand close together: their values are written upwards.
    series->setLabelsAngle(labelAngle);
    // The series and an axis must both belong to the chart before attachAxis can join them, hence
    // the order add, then attach, here and for both axes below.
    chart->addSeries(series);
    auto* x = new QBarCategoryAxis;
    x->append(rowLabels);
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    auto* y = new QValueAxis;
    const ChartScale scale = dashboardChartScale(top);
    y->setRange(0, scale.top());
    // The zero line needs a tick of its own: four steps take five ticks.
    y->setTickCount(scale.steps + 1);
    y->setLabelFormat(QStringLiteral("%.0f"));
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    chart->setTitle(title);
    chart->legend()->setVisible(legend);
    if (legend) chart->legend()->setAlignment(Qt::AlignBottom);
}

QLabel* makeLabel(QWidget* parent, const QString& text, bool bold) {
    auto* l = new QLabel(text, parent);
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

} // namespace

of_frm_Start::of_frm_Start(const Options& options, OfficeHost* host, QWidget* parent)
    : QWidget(parent), m_options(options), m_host(host), m_controls(startPageDesign()) {
    // A QWidget subclass paints a style sheet background only with this attribute, and buildPage
    // colours the page that way.
    setAttribute(Qt::WA_StyledBackground);
    if (options.adminPanel) {
        setObjectName(QStringLiteral("pbStart"));
        buildAdminPanel();
        // The administration panel is only built here. Its figures are read when showPanel is
        // first called, which spares the database reads until then.
        return;
    }
    setObjectName(QStringLiteral("of_frm_Start"));
    buildPage();
    loadStartPage();
}

// Sets the object name and files the widget under it in m_named. The same names serve the style
// sheet rules and the keys of m_controls, so renaming a widget means changing those too. The
// widget comes back with its own type and can be assigned directly.
template <typename T>
T* of_frm_Start::named(T* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    m_named.insert(widget->objectName(), widget);
    return widget;
}

void of_frm_Start::buildPage() {
    // The back office's page area paints its own colour over a palette.
    setStyleSheet(QStringLiteral("#of_frm_Start, #pbUmsatz, #pbStat1, #pbStat2, #pbStat3 { background-color: %1; }"
                                 "#pbUmsatz, #pbStat3 { border: 1px solid #b0b0b0; }"
                                 "QLabel { color: black; }")
                      .arg(css(kPageBack)));
    named(makeLabel(this, QStringLiteral("Heute ist der"), true), "Label9");
    m_dateTime = named(makeLabel(this, QStringLiteral("Datum"), true), "lblDateTime");

    // The lists and charts below become children of these panels, so moving, hiding or raising a
    // panel takes its content along.
    auto panel = [this](const char* name) {
        auto* p = named(new QWidget(this), name);
        p->setAttribute(Qt::WA_StyledBackground);
        return p;
    };
    QWidget* umsatz = panel("pbUmsatz");
    QWidget* stat1 = panel("pbStat1");
    QWidget* stat2 = panel("pbStat2");
    QWidget* stat3 = panel("pbStat3");

    named(makeLabel(umsatz, QStringLiteral("Gesamt - Abrechnung"), false), "Label10");
    named(makeLabel(umsatz, QStringLiteral("Warengruppen - Abrechnung"), false), "Label11");
    m_lvStat1 = named(new ReportListView(umsatz), "lvStat1");
    // These headings are empty and the header is hidden further down; the A4 print passes the same
    // empty headers on.
    m_lvStat1->setColumns({{QString(), 2400, Qt::AlignLeft}, {QString(), 1400, Qt::AlignRight}});
    m_lvStat2 = named(new ReportListView(umsatz), "lvStat2");
    m_lvStat2->setColumns({{QString(), 0, Qt::AlignLeft},
                           {QString(), 400, Qt::AlignRight},
                           {QString(), 2200, Qt::AlignLeft},
                           {QString(), 1200, Qt::AlignRight}});
    for (ReportListView* list : {m_lvStat1, m_lvStat2}) {
        list->header()->hide();
        // The separator rows are cut at the column's edge, not ended with "...".
        list->setTextElideMode(Qt::ElideNone);
    }
    const QCursor hand = programHandCursor();
    // Makes one print button. The captures by reference are fine because the lambda is used only
    // inside buildPage; the click handlers themselves capture just this.
    auto printIcon = [&](const char* name, const QString& caption, const QString& tip, auto handler) {
        auto* b = named(new QToolButton(umsatz), name);
        b->setText(caption);
        b->setToolTip(tip);
        b->setAutoRaise(true);
        b->setCursor(hand);
        connect(b, &QToolButton::clicked, this, handler);
    };
    const QString bonTip = QStringLiteral("auf dem Bondrucker drucken");
    const QString a4Tip = QStringLiteral("auf A4 drucken");
    // The receipt handlers pass their PrintResult on to sayReportBonPrint, while the A4 handlers
    // ignore the returned bool.
    printIcon("ImageUserStatPrint11", QStringLiteral("Bon"), bonTip,
              [this] { sayReportBonPrint(printTotalsBon()); });
    printIcon("ImageUserStatPrint12", QStringLiteral("A4"), a4Tip, [this] { printTotalsA4(); });
    printIcon("ImageUserStatPrint21", QStringLiteral("Bon"), bonTip,
              [this] { sayReportBonPrint(printCategoriesBon()); });
    printIcon("ImageUserStatPrint22", QStringLiteral("A4"), a4Tip, [this] { printCategoriesA4(); });

    // The slots have fixed meanings in both forms of the page: 0 is the staff chart, 1 the five
    // days, 2 paid against open.
    m_charts[0] = named(makeChartView(stat1, "MSChart1"), "MSChart1");
    m_charts[1] = named(makeChartView(stat2, "MSChart2"), "MSChart2");
    keepAxisClearOfLeftEdge(m_charts[0]);
    keepAxisClearOfLeftEdge(m_charts[1]);
    named(makeLabel(stat3, QStringLiteral("Im Moment sind folgende Bestellungen noch offen."), false), "Label2");
    m_lvOpenOrder = named(new ReportListView(stat3), "lvOpenOrder");
    m_charts[2] = named(makeChartView(stat3, "MSChart3"), "MSChart3");

    // Each panel key names the panel it brings to the front under its arrow.
    const std::pair<const char*, const char*> panelKeys[] = {
        {"cmdStat1", "Umsatz"}, {"cmdStat2", "Bediener"}, {"cmdStat3", "Tage"}, {"cmdStat5", "offen"}};
    for (const auto& key : panelKeys) {
        const char* b = key.first;
        auto* button =
            named(new QPushButton(QStringLiteral(">\n") + QString::fromLatin1(key.second), this), b);
        button->setFont(QFont(QStringLiteral("Verdana"), 8));
        // The captured b points to a string literal, so it stays valid after the local table is
        // gone.
        connect(button, &QPushButton::clicked, this, [this, b] { choosePanel(QString::fromLatin1(b)); });
    }
}

// Unlike on the start page, the list and the charts are direct children here and partly share the
// same area; chooseView decides which of them are visible.
void of_frm_Start::buildAdminPanel() {
    named(makeLabel(this, QStringLiteral("Heute ist der"), true), "lblStartDate");
    m_dateTime = named(makeLabel(this, QString(), true), "lblDateTime");
    m_dateTime->setAlignment(Qt::AlignRight | Qt::AlignTop);
    m_dateTime->setContentsMargins(0, 0, 8, 0); // the label is flush with the screen's edge
    // The cast holds because lblStartDate was created as a QLabel at the top of this method.
    for (QLabel* l : {m_dateTime, static_cast<QLabel*>(control(QStringLiteral("lblStartDate")))})
        l->setStyleSheet(QStringLiteral("color: white;"));
    QLabel* openHeading =
        named(makeLabel(this, QStringLiteral("Im Moment sind folgende Bestellungen noch offen."), false),
              "lblStartText1");
    openHeading->setStyleSheet(QStringLiteral("color: white;"));
    openHeading->setWordWrap(true);
    m_lvOpenOrder = named(new ReportListView(this), "lvOpenOrder");
    // The filter refits the column widths whenever the list is resized.
    m_lvOpenOrder->installEventFilter(this);
    m_charts[0] = named(makeChartView(this, "MSChart1"), "MSChart1");
    m_charts[1] = named(makeChartView(this, "MSChart2"), "MSChart2");
    keepAxisClearOfLeftEdge(m_charts[0]);
    keepAxisClearOfLeftEdge(m_charts[1]);
    m_charts[2] = named(makeChartView(this, "MSChart3"), "MSChart3");
    struct Def {
        const char* name;
        const char* caption;
        QRectF place;
    };
    // Design places; the area scales them to its screen.
    const Def defs[] = {{"cmdStart1", "Bestellungen", QRectF(120, 120, 1815, 615)},
                        {"cmdStart3", "Umsätze", QRectF(1920, 120, 1815, 615)},
                        {"cmdStart2", "Bediener", QRectF(3720, 120, 1815, 615)}};
    for (const Def& d : defs) {
        auto* b = named(new QPushButton(QString::fromUtf8(d.caption), this), d.name);
        b->setGeometry(twipsToPixels(d.place));
        // d is captured by value, since the table ends with this method; the name inside it points
        // to a string literal.
        connect(b, &QPushButton::clicked, this, [this, d] { chooseView(QString::fromLatin1(d.name)); });
    }
    control(QStringLiteral("lblStartDate"))->setGeometry(twipsToPixels(QRectF(7000, 120, 1500, 300)));
    m_dateTime->setGeometry(twipsToPixels(QRectF(8500, 120, 2400, 1200)));
    control(QStringLiteral("lblStartText1"))->setGeometry(twipsToPixels(QRectF(240, 1440, 6975, 375)));
    m_lvOpenOrder->setGeometry(twipsToPixels(QRectF(240, 1920, 6975, 6660)));
    // The left edge at -300 twips puts this chart and the next partly outside the panel, which is
    // why both were given the wider left margin above.
    m_charts[0]->setGeometry(twipsToPixels(QRectF(-300, 1200, 11295, 8535)));
    m_charts[1]->setGeometry(twipsToPixels(QRectF(-300, 1200, 10815, 8295)));
    m_charts[2]->setGeometry(twipsToPixels(QRectF(6855, 1350, 4215, 7815)));
    // Has to come last, because it sets visibility and colours on controls that must already
    // exist.
    chooseView(QStringLiteral("cmdStart1"));
}

QChartView* of_frm_Start::chart(int number) const {
    // Numbers follow the object names, so 1 returns MSChart1 from slot 0. A number outside 1 to 3
    // gives nullptr.
    return number >= 1 && number <= 3 ? m_charts[number - 1] : nullptr;
}

QString of_frm_Start::headerText() const {
    return m_dateTime ? m_dateTime->text() : QString();
}

// Reads everything anew and returns to the first view. The turnover and m_tischFunktion must be
// set before setUpOpenOrderList, because the open-orders part uses both.
void of_frm_Start::loadStartPage() {
    // Set before the reads, so a load with failed reads also counts as loaded: showPanel does not
    // repeat it, and resizes are laid out from now on.
    m_loaded = true;
    m_unread.clear();
    // A connection lost since the last page (a server restarted) is opened
    // again before the page is read.
    regainConnection(objConn());
    // One time stamp serves the turnover and the heading, so the two cannot differ.
    const QDateTime now = QDateTime::currentDateTime();
    if (!m_options.adminPanel) translateForm(this, QStringLiteral("of_frm_Start"));
    // The area hands its own copy of the setting to its panels.
    const QVariant areaTableMode = property("tableMode");
    // The property is valid only if the area has set it. Otherwise, and on the start page in every
    // case, the value comes from the GLOBAL settings, with 0 when the entry is missing.
    m_tischFunktion = m_options.adminPanel && areaTableMode.isValid()
                          ? areaTableMode.toInt()
                          : readSettingInt(QStringLiteral("GLOBAL"), QStringLiteral("TischFunktion"), 0);

    // The running turnover (the area shows its total as the paid amount too).
    const RunningTurnoverView turnover = setUmsatzView(objConn(), now);
    // The error is kept and loading goes on, so one failed read does not stop the charts and the
    // order list.
    if (!turnover.ok()) {
        qWarning() << "Start page: running turnover not read:" << turnover.error;
        m_unread = turnover.error;
    }
    // Becomes the paid bar of the open-orders chart in setOffeneTischeView.
    m_gesamtUmsatz = turnover.dblGesamtUmsatz;
    if (!m_options.adminPanel) {
        m_lvStat1->reportModel()->setRows(turnover.totals);
        m_lvStat2->reportModel()->setRows(turnover.categories);
        m_dateTime->setText(startPageHeaderText(now));
    } else {
        m_dateTime->setText(dashboardDateTimeText(now));
    }

    setBedienerChart();
    setTageChart();
    setUpOpenOrderList();

    if (m_options.adminPanel) {
        chooseView(QStringLiteral("cmdStart1"));
        sayUnreadParts();
        return;
    }
    choosePanel(QStringLiteral("cmdStat1"));
    // choosePanel returns without a layout when its key is not accepted; this call makes sure the
    // controls are placed in that case too.
    layoutStartPage();
    // The status bar names the page, as the menu does.
    if (m_host) m_host->setStatusPanels(QStringLiteral("Start-Statistik"), QStringLiteral(" "));
    sayUnreadParts();
}

// Figures that could not be read are said, never shown as nothing open or
// nothing sold.
void of_frm_Start::sayUnreadParts() {
    if (m_unread.isEmpty()) return;
    // m_unread holds one text, so with several failed reads the last one is shown. A lost
    // connection takes precedence: if the stored text says so, or the connection is lost by now,
    // that message replaces the single error.
    reportDatabaseFailure(QStringLiteral("Die Statistik der Startseite konnte nicht gelesen werden."),
                          sql::connectionLostText() == m_unread || databaseConnectionLost()
                              ? sql::connectionLostText()
                              : m_unread,
                          this);
}

void of_frm_Start::showPanel() {
    // Later calls change nothing; fresh figures need a direct call of loadStartPage.
    if (!m_loaded) loadStartPage();
}

void of_frm_Start::setBedienerChart() {
    // Covers the time from getLastZAbschlagDate() up to now.
    const StaffTurnover staff =
        staffTurnover(objConn(), getLastZAbschlagDate(), QDateTime::currentDateTime());
    pumpMessages();
    // A failed read leaves the chart as it was.
    if (!staff.ok()) {
        qWarning() << "Start page: staff chart not read:" << staff.error;
        m_unread = staff.error;
        return;
    }
    QStringList names;
    // This label is not seen, since the chart is drawn without a legend.
    BarSet values{getLangText(QStringLiteral("0069")), {}};
    for (const StaffTurnoverRow& row : staff.rows) {
        // Staff without a login appear under their number. Name and turnover are added in the same
        // pass, which keeps labels and bars in step.
        names << (row.login.isEmpty() ? QString::number(row.personalId) : row.login);
        values.values << row.turnover;
    }
    const QString title =
        m_options.adminPanel ? QStringLiteral("Bediener Statistik") : getLangText(QStringLiteral("0137"));
    fillBarChart(m_charts[0], title, names, {values}, false);
}

void of_frm_Start::setTageChart() {
    // Taken once, so the figures and the day labels refer to the same day even if midnight passes
    // during the read.
    const QDate today = QDate::currentDate();
    const FiveDayTurnover days = fiveDayTurnover(objConn(), today);
    pumpMessages();
    // As with the staff chart, a failed read keeps the earlier bars and only notes the error.
    if (!days.ok()) {
        qWarning() << "Start page: five-day chart not read:" << days.error;
        m_unread = days.error;
        return;
    }
    QStringList rowLabels;
    // The order total, food, drinks must match the columns of days.grid, which are copied by index
    // below.
    QList<BarSet> columns = {
        {m_options.adminPanel ? QStringLiteral("Gesamt") : getLangText(QStringLiteral("0134")), {}},
        {m_options.adminPanel ? QStringLiteral("Speise") : getLangText(QStringLiteral("0135")), {}},
        {m_options.adminPanel ? QStringLiteral("Getränke") : getLangText(QStringLiteral("0136")), {}}};
    for (int i = 0; i < 5; ++i) {
        // Row 0 is four days ago and row 4 is today: on the 10th the labels run from the 6th to
        // the 10th. The grid has to be ordered the same way, oldest day first.
        rowLabels << formatDateText(today.addDays(i - 4));
        for (int c = 0; c < 3; ++c)
            columns[c].values << days.grid[i][c];
    }
    const QString since = formatDateText(today.addDays(-4));
    const QString title = m_options.adminPanel ? QStringLiteral("Tagesumsätze seit  ") + since
                                               : getLangText(QStringLiteral("0133")) + QLatin1Char(' ') + since;
    fillBarChart(m_charts[1], title, rowLabels, columns, true, -90);
}

void of_frm_Start::setUpOpenOrderList() {
    const bool admin = m_options.adminPanel;
    m_lvOpenOrder->reportModel()->clearRows();
    // Eleven columns in the order of the rows from dashboardOpenOrders; those with width 0 carry
    // values without showing them. The administration widths 400 + 1800 + 1800 + 1200 + 1350 make
    // 6550, the sum held in kAdminOpenOrderColumns, so a changed width has to be changed there as
    // well.
    m_lvOpenOrder->setColumns({{QString(), 0, Qt::AlignLeft},
                               {QString(), 400, Qt::AlignLeft},
                               {getLangText(QStringLiteral("0066")), admin ? 1800 : 1700, Qt::AlignLeft},
                               {getLangText(QStringLiteral("0067")), admin ? 1800 : 1700, Qt::AlignLeft},
                               {getLangText(QStringLiteral("0068")), admin ? 1200 : 1100, Qt::AlignRight},
                               {getLangText(QStringLiteral("0069")), admin ? 1350 : 1250, Qt::AlignHCenter},
                               {QString(), 0, Qt::AlignHCenter},
                               {QString(), 0, Qt::AlignHCenter},
                               {QString(), 0, Qt::AlignHCenter},
                               {QString(), 0, Qt::AlignHCenter},
                               {QString(), 0, Qt::AlignHCenter}});
    setOffeneTischeView();
}

void of_frm_Start::setOffeneTischeView() {
    m_offenSumme = 0;
    DashboardOpenOrderOptions options;
    options.adminArea = m_options.adminPanel;
    options.kassenId = intKassenID;
    // Any value other than 0 switches the floor mode on.
    options.floorMode = m_tischFunktion != 0;
    const DashboardOpenOrders open = dashboardOpenOrders(objConn(), options);
    // Unlike in the two chart methods there is no return here: the rows and the sum that came with
    // the error are still shown, and sayUnreadParts reports it.
    if (!open.error.isEmpty()) {
        qWarning() << "Start page: open orders not read:" << open.error;
        m_unread = open.error;
    }
    m_lvOpenOrder->reportModel()->setRows(open.rows);
    m_offenSumme = open.dblOffenSumme;
    pumpMessages();
    const QString rowLabel = m_options.adminPanel ? QStringLiteral(" bezahlt | offen  ")
                                                  : QStringLiteral(" bezahlt     |       offen  ");
    // The row label names the two bars (" bezahlt | offen "): a narrow chart
    // cuts a label under the bars to a few letters, so each part names its
    // bar in the legend instead.
    QStringList names;
    // Splitting " bezahlt | offen  " at the bar and trimming gives "bezahlt" and "offen".
    for (const QString& part : rowLabel.split(QLatin1Char('|')))
        names << part.trimmed();
    // One category with an empty name and two sets of one value each, so the two bars stand side
    // by side in different colours and each gets its own legend entry.
    fillBarChart(m_charts[2], QString(), {QString()},
                 {{names.value(0), {m_gesamtUmsatz}}, {names.value(1), {m_offenSumme}}}, true);
    // Has to follow fillBarChart, which creates new axes at each call with their labels visible.
    for (QAbstractAxis* axis : m_charts[2]->chart()->axes(Qt::Horizontal))
        axis->setLabelsVisible(false);
}

void of_frm_Start::choosePanel(const QString& button) {
    if (m_options.adminPanel) return;
    // An empty answer means the key chose no panel; colours and places then stay as they are.
    if (chooseStartPanel(m_controls, button).isEmpty()) return;
    colourPanelButtons(button);
    layoutStartPage();
}

void of_frm_Start::colourPanelButtons(const QString& chosen) {
    for (const char* name : {"cmdStat1", "cmdStat2", "cmdStat3", "cmdStat5"}) {
        QWidget* b = control(QString::fromLatin1(name));
        // A key that is not found is skipped, so the rest are still coloured.
        if (!b) continue;
        const QString back = css(chosen == QLatin1String(name) ? kPanelButtonChosen : kPanelButtonOther);
        // The hover rule repeats the same colour, so the pointer does not hide which key is
        // chosen. The single argument replaces both %1.
        b->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; border: 1px solid #808080; }"
                                        "QPushButton:hover { background-color: %1; }")
                             .arg(back));
    }
}

void of_frm_Start::chooseView(const QString& button) {
    if (!m_options.adminPanel) return;
    const bool orders = button == QLatin1String("cmdStart1");
    const bool staff = button == QLatin1String("cmdStart2");
    const bool days = button == QLatin1String("cmdStart3");
    // An unknown name must stop here; otherwise the lines below would hide all three views.
    if (!orders && !staff && !days) return;
    // The orders view consists of the list, its heading and the third chart; the staff and day
    // views are one chart each.
    m_lvOpenOrder->setVisible(orders);
    control(QStringLiteral("lblStartText1"))->setVisible(orders);
    m_charts[2]->setVisible(orders);
    m_charts[0]->setVisible(staff);
    m_charts[1]->setVisible(days);
    for (const char* name : {"cmdStart1", "cmdStart2", "cmdStart3"}) {
        // The chosen key keeps its white caption under the pointer: red on
        // its orange does not read.
        const bool chosen = button == QLatin1String(name);
        const QString back = css(chosen ? kViewButtonChosen : kViewButtonOther);
        control(QString::fromLatin1(name))
            ->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: white; }"
                                           "QPushButton:hover { background-color: %1; color: %2; }")
                                .arg(back, chosen ? QStringLiteral("white") : QStringLiteral("#ff0000")));
    }
}

void of_frm_Start::layoutStartPage() {
    if (m_options.adminPanel) return;
    // The layout rules work in twips, so the pixel sizes are converted first. Only the test for a
    // narrow page takes the width in pixels.
    const double twips = poslayout::kTwipsPerPixel;
    const QSizeF page(width() * twips, height() * twips);
    QWidget* main = m_host ? m_host->hostWindow() : nullptr;
    // Without a host window the page's own size stands in for the main window.
    const QSizeF mainWindow = main ? QSizeF(main->width() * twips, main->height() * twips) : page;
    ::layoutStartPage(m_controls, page, mainWindow, startPageIsNarrow(width()));
    // The layout call above only fills m_controls; this step moves the widgets.
    applyPlaces();
}

void of_frm_Start::applyPlaces() {
    // Entries of m_controls without a widget on this page are skipped, here and for the visibility
    // below.
    for (auto it = m_controls.place.constBegin(); it != m_controls.place.constEnd(); ++it)
        if (QWidget* w = control(it.key())) w->setGeometry(twipsToPixels(it.value()));
    for (auto it = m_controls.visible.constBegin(); it != m_controls.visible.constEnd(); ++it)
        if (QWidget* w = control(it.key())) w->setVisible(it.value());
    // The chosen panel is raised before the keys. In the reverse order it could cover them.
    if (QWidget* front = control(m_controls.front)) front->raise();
    // The buttons stay above the panels they choose.
    for (const char* b : {"cmdStat1", "cmdStat2", "cmdStat3", "cmdStat5"})
        if (QWidget* w = control(QString::fromLatin1(b))) w->raise();
}

bool of_frm_Start::eventFilter(QObject* watched, QEvent* event) {
    if (isClosing(this)) return QWidget::eventFilter(watched, event);
    // The columns share the list's width: on a small screen they shrink so
    // that every one stays in view, on a large one they use the room.
    if (watched == m_lvOpenOrder && event->type() == QEvent::Resize) {
        // The room is the list's width less both frame edges and 20 pixels, converted to twips.
        // Against the 6550 twips of the columns, 3275 gives a factor of 0.5 and 13100 a factor of
        // 2.
        const double available = (m_lvOpenOrder->width() - 2 * m_lvOpenOrder->frameWidth() - 20) *
                                 poslayout::kTwipsPerPixel;
        m_lvOpenOrder->setWidthFactor(available / kAdminOpenOrderColumns);
    }
    return QWidget::eventFilter(watched, event);
}

void of_frm_Start::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Resizes that arrive before the first load are ignored; loadStartPage does the layout itself.
    if (m_loaded) layoutStartPage();
}

PrintResult of_frm_Start::printTotalsBon() {
    // Prints the rows now in the list without a new query, so the receipt matches the figures on
    // screen, which date from the last load.
    return printListViewBon(getLangText(QStringLiteral("0131")), m_lvStat1->reportModel()->rows(), 0, 1);
}

PrintResult of_frm_Start::printCategoriesBon() {
    // Takes its rows from the category list in the same way, but with a column layout of its own
    // for three fields.
    return printListViewBonLayout(getLangText(QStringLiteral("0132")), m_lvStat2->reportModel()->rows(),
                                  QStringLiteral("BerichtPrint"), QStringLiteral("3l|24l|12r"), 1);
}

bool of_frm_Start::printA4(ReportListView* list, const QString& titleKey) {
    // With a host its window is passed on as the main window, otherwise the top-level window this
    // page sits in.
    QWidget* main = m_host ? m_host->hostWindow() : window();
    const ReportListModel* model = list->reportModel();
    return printReportListA4(this, main, model->headers(), model->rows(), getLangText(titleKey), QString(), 1400);
}

bool of_frm_Start::printTotalsA4() {
    // The title key is the one printTotalsBon uses, so both printouts of the totals carry the same
    // heading; the categories share theirs in the same way.
    return printA4(m_lvStat1, QStringLiteral("0131"));
}

bool of_frm_Start::printCategoriesA4() {
    return printA4(m_lvStat2, QStringLiteral("0132"));
}
