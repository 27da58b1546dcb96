/*
 * Shows sales per article for a period or a month and, for a clicked article, a chart by hour or
 * by day. A search stores its period as text in m_von and m_bis and fills the list from m_stats. A
 * row click stores the article in m_plu; drawing a chart or switching its kind then reads data for
 * m_plu and the stored period, but for the staff member chosen at that moment. The two chart
 * panels lie on the same spot and paint from their own SalesChartDrawing, so a change to it needs
 * a repaint to show.
 */
#include "reports/of_frmVerkaufsstatistik.h"

#include "core/convert.h"
#include "core/database.h"
#include "core/journal.h"
#include "core/language.h"
#include "core/listsort.h"
#include "core/lookups_master.h"
#include "core/lookups_staff.h"
#include "core/msgbox.h"
#include "core/settings.h"
#include "printing/a4listprint.h"
#include "reports/reportexport.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QScrollBar>
#include <QToolButton>

namespace {

constexpr int kListLeft = 45;
// The least width of the list in twips; placeListAndCharts widens it up to 60 percent of the
// window.
constexpr int kListWidth = 5415;
constexpr qint64 kBackground = 0xE0E0E0;

ReportWindowFrame::Design salesDesign() {
    ReportWindowFrame::Design d;
    d.fromLeft = 4620;
    d.toLeft = 6225;
    d.periodCaption = QString(); // the kind-of-period list stands there
    d.popupPlace = QPoint(3240, 600);
    d.popup = reportPeriodPopupDesign(false, true);
    return d;
}

// A PLU the charts can be drawn for: a number as the list shows it.
bool isNumericPlu(const QString& text) {
    // Only whether the text parses counts, the value is dropped. German notation is tried first,
    // so 1,5 passes at once; what it rejects gets a second try with the point as decimal sign.
    const QString t = text.trimmed();
    if (t.isEmpty()) return false;
    bool ok = false;
    QLocale(QLocale::German).toDouble(t, &ok);
    if (!ok) QLocale::c().toDouble(t, &ok);
    return ok;
}

QFont chartLabelFont() {
    QFont f;
    // The size is in twips, since the painter is scaled to them: 165 twips are 11 pixels at 15
    // twips each. Text widths measured with this font thus add up with the chart geometry.
    f.setPixelSize(165);
    return f;
}

} // namespace

SalesChartPanel::SalesChartPanel(SalesChartKind kind, QWidget* parent) : QWidget(parent) {
    setObjectName(kind == SalesChartKind::Hour ? QStringLiteral("picArtStat") : QStringLiteral("picArtStat2"));
    m_drawing.kind = kind;
    // A layout from fresh slots lets the panel be measured and painted before an article has been
    // clicked.
    m_drawing.layout = layoutSalesChart(kind, SalesChartSlots(kind));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, colorFromRgbNumber(kBackground));
    setPalette(p);
}

double SalesChartPanel::fitScale() const {
    const double areaTop = m_drawing.kind == SalesChartKind::Hour ? 700 : 840;
    const double neededHeight = areaTop + salesChartAreaHeight(m_drawing.kind);
    // The value texts stand right of their bars: the widest reach decides.
    const QFontMetricsF fm(chartLabelFont());
    // 5400 twips is the width asked for even without long texts. A label starting at 5000 with a
    // text 800 wide raises it to 5860, the last 60 being a margin.
    double neededWidth = 5400;
    for (const SalesChartRow& row : m_drawing.layout.rows)
        if (row.valueShown)
            neededWidth = qMax(neededWidth, row.valueLabel.left() + fm.horizontalAdvance(row.valueText) + 60);
    const double w = width() * 15.0;
    const double h = height() * 15.0;
    // 1 instead of 0 for a panel without size, because paintEvent divides by this factor.
    if (w <= 0 || h <= 0) return 1;
    // The tighter direction wins: a panel 300 pixels wide has 4500 twips, and 4500 of 5400 gives
    // about 0.83 if the height allows more. A roomy panel stays at 1.
    return qMin(1.0, qMin(h / neededHeight, w / neededWidth));
}

void SalesChartPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    // The back office paints its page area over palettes: fill here.
    p.fillRect(rect(), colorFromRgbNumber(kBackground));
    const double s = fitScale();
    // From here on the painter counts in twips, so the fill above, which uses pixels, has to come
    // first. Dividing the width by s keeps the drawing as wide as the panel: 400 pixels are 6000
    // twips at full size and 7500 at 0.8.
    p.scale(s / 15.0, s / 15.0);
    paintSalesChartPanel(p, m_drawing, width() * 15.0 / s);
}

of_frmVerkaufsstatistik::of_frmVerkaufsstatistik(ReportHost host, QWidget* parent)
    : ReportWindowFrame(salesDesign(), std::move(host), parent), m_list(new ReportListView(this)),
      m_sort(QStringLiteral("ASC"),
             {{0, CompareAmount}, {1, CompareNatural}, {2, CompareAmount}, {3, CompareAmount}, {4, CompareAmount}}) {
    setObjectName(QStringLiteral("of_frmVerkaufsstatistik"));
    m_list->setObjectName(QStringLiteral("lvArtikelName"));
    m_list->setColumnSort(&m_sort);
    connect(m_list, &ReportListView::rowClicked, this, &of_frmVerkaufsstatistik::lvArtikelName_ItemClick);

    m_staffLabel = addBarLabel(QStringLiteral("Bediener:"), 120, 200, 735);
    m_staffLabel->setObjectName(QStringLiteral("Label1"));
    m_staffLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto combo = [this](const char* name, int left, int width) {
        auto* c = new QComboBox(topBar());
        c->setObjectName(QString::fromLatin1(name));
        c->setGeometry(reportTwipsRect(QRect(left, 150, width, 330)));
        return c;
    };
    m_staff = combo("ComboBediener2", 880, 1575);
    m_periodKind = combo("ComboZeit", 2580, 1935);
    m_month = combo("ComboMonat", 4620, 2055);
    m_year = combo("ComboJahr", 6720, 1095);
    m_search = addImageButton(QStringLiteral("imgBBerichtSuche"), QStringLiteral("suchen"),
                              QString::fromUtf8("nächster Monat"), 7860, 700);
    m_printList = addImageButton(QStringLiteral("imgPrint2"), QStringLiteral("A4"), QStringLiteral("Liste drucken"),
                                 8400, 435);
    m_show = combo("ComboShow", 9120, 1935);
    m_printChart = addImageButton(QStringLiteral("imgPrint"), QStringLiteral("A4"),
                                  QStringLiteral("Grafik drucken"), 11160, 435);
    connect(m_search, &QToolButton::clicked, this, &of_frmVerkaufsstatistik::imgBBerichtSuche_Click);
    connect(m_printList, &QToolButton::clicked, this, &of_frmVerkaufsstatistik::printList);
    connect(m_printChart, &QToolButton::clicked, this, &of_frmVerkaufsstatistik::printChart);
    // Keeps the popup open while a period is taken; periodTaken hides it after the search.
    periodPopup()->setHideBeforeTaking(false);

    m_hourPanel = new SalesChartPanel(SalesChartKind::Hour, this);
    m_dayPanel = new SalesChartPanel(SalesChartKind::Day, this);
    m_hourPanel->hide();
    m_dayPanel->hide();
    periodPopup()->raise();

    // 1. Opening.
    translateForm(this);
    QWidget* main = this->host().hostWindow();
    if (main) main->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_currency = readSetting(QStringLiteral("GLOBAL"), QStringLiteral("smCurrency"));
    // One moment serves both fields and the last year of the list, so they cannot disagree around
    // midnight.
    const QDateTime now = QDateTime::currentDateTime();
    periodFrom()->setText(defaultPeriodStartText(now));
    periodTo()->setText(defaultPeriodEndText(now));
    fillComboPersonal(*m_staff, 0, 1, getLangText(QStringLiteral("0427")));
    for (int m = 1; m <= 12; ++m)
        m_month->addItem(systemMonthName(m), m);
    m_month->setCurrentIndex(0);
    for (int y : salesStatsYears(getFirstSaleDateOrNow(), now.date().year()))
        m_year->addItem(QString::number(y), y);
    m_year->setCurrentIndex(m_year->count() - 1);
    const QStringList titles = salesStatsHeaders();
    // One width per title; a sixth title would read past this list.
    const QList<int> widths{600, 2000, 800, 900, 800};
    QList<ReportColumnDef> columns;
    for (int i = 0; i < titles.size(); ++i)
        columns.append({titles[i], widths[i], i < 2 ? Qt::AlignLeft : Qt::AlignRight});
    m_list->setColumns(columns);
    m_periodKind->addItem(QStringLiteral("Zeitraum (von-bis)"), 0);
    m_periodKind->addItem(QStringLiteral("monatlich"), 1);
    m_show->addItem(QStringLiteral("Stundenstatistik"), 0);
    m_show->addItem(QStringLiteral("Tagesstatistik"), 1);
    connect(m_periodKind, &QComboBox::activated, this, &of_frmVerkaufsstatistik::ComboZeit_Click);
    connect(m_show, &QComboBox::activated, this, &of_frmVerkaufsstatistik::ComboShow_Click);
    // activated fires only on a choice by the user, not on setCurrentIndex, so both handlers are
    // called by hand to set the first state.
    m_periodKind->setCurrentIndex(0);
    ComboZeit_Click();
    m_show->setCurrentIndex(0);
    ComboShow_Click();
    // ComboShow_Click has just shown the hour panel. It is hidden again so the window opens
    // without a chart; drawChart shows a panel once an article is clicked.
    m_hourPanel->hide();
    m_hourPanel->drawing().areaShown = false;
    QApplication::restoreOverrideCursor();
    if (main) main->setEnabled(true);
    this->host().status(getLangText(QStringLiteral("0433")), QStringLiteral(" "));
}

bool of_frmVerkaufsstatistik::monthly() const {
    return m_periodKind->currentData().toInt() == 1;
}

// Changes only what is visible. The list and the stored period stay as they are until the next
// search.
void of_frmVerkaufsstatistik::ComboZeit_Click() {
    const bool byMonth = monthly();
    m_month->setVisible(byMonth);
    m_year->setVisible(byMonth);
    periodFrom()->setVisible(!byMonth);
    periodTo()->setVisible(!byMonth);
}

qint64 of_frmVerkaufsstatistik::chosenStaff() const {
    // fillComboPersonal keeps a member's id one entry before its own.
    const int pos = m_staff->currentIndex();
    return pos <= 0 ? 0 : m_staff->itemData(pos - 1).toLongLong();
}

// Works on the stored period, not on the fields, so a chart covers the same period as the list
// even after the fields were edited. Only an unreadable date clears ok; an inverted period passes
// here. The staff id is left to the caller.
SalesStatsFilter of_frmVerkaufsstatistik::searchFilter(bool* ok) const {
    const ReportPeriod period = readReportPeriod(m_von, m_bis);
    *ok = period.status != ReportPeriod::NotADate;
    SalesStatsFilter f;
    f.from = period.from;
    f.to = period.to;
    return f;
}

void of_frmVerkaufsstatistik::clearCharts() {
    for (SalesChartPanel* panel : {m_hourPanel, m_dayPanel}) {
        panel->drawing().areaShown = false;
        panel->drawing().title.clear();
        panel->drawing().article.clear();
        panel->update();
    }
}

bool of_frmVerkaufsstatistik::imgBBerichtSuche_Click() {
    QWidget* main = host().hostWindow();
    if (main) main->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    clearCharts();
    if (monthly()) {
        const SalesStatsFilter month =
            salesMonthPeriod(m_year->currentData().toInt(), m_month->currentData().toInt());
        // The month is written as text like the fields, so searchFilter, the charts and the titles
        // need only one source for both kinds of period.
        m_von = formatDateTimeText(month.from);
        m_bis = formatDateTimeText(month.to);
    } else {
        m_von = periodFrom()->text();
        m_bis = periodTo()->text();
    }
    bool periodOk = false;
    SalesStatsFilter f = searchFilter(&periodOk);
    f.staffId = chosenStaff();
    if (!monthly()) markPeriodFields(!periodOk);
    // With an unreadable period m_stats keeps its last content, so m_stats.ok alone would not tell
    // below whether this search worked.
    if (periodOk) m_stats = fillArticleStats(objConn(), f);
    pumpMessages();
    QApplication::restoreOverrideCursor();
    if (main) main->setEnabled(true);
    if (!periodOk || !m_stats.ok) {
        // Never a part of the list that reads as the whole statistics.
        m_list->reportModel()->clearRows();
        if (periodOk)
            systemMessage(QStringLiteral("Die Verkaufsstatistik konnte nicht erstellt werden: ") + m_stats.error,
                          QString(), 3, this);
        return false;
    }
    m_list->reportModel()->setRows(m_stats.rows);
    m_sort.setDirection(QStringLiteral("ASC"));
    // New rows can change the column widths, and the list and the charts share the window by them.
    placeListAndCharts();
    return true;
}

void of_frmVerkaufsstatistik::periodTaken() {
    m_von = periodFrom()->text();
    m_bis = periodTo()->text();
    pumpMessages();
    imgBBerichtSuche_Click();
    periodPopup()->hide();
}

void of_frmVerkaufsstatistik::lvArtikelName_ItemClick(int row) {
    const QStringList cells = m_list->rowAt(row);
    // value(0) gives an empty text for a row without cells, which ends here like any text that is
    // no number.
    if (!isNumericPlu(cells.value(0))) return;
    m_plu = cells.value(0);
    const QString article = salesChartArticleLine(cells, m_currency);
    // Both panels get the article line, but only the chart chosen is read now; the other one is
    // read when ComboShow_Click switches to it.
    m_hourPanel->drawing().article = article;
    m_dayPanel->drawing().article = article;
    drawChart();
    setTitles();
}

void of_frmVerkaufsstatistik::drawChart() {
    const bool day = m_show->currentData().toInt() == 1;
    SalesChartPanel* panel = day ? m_dayPanel : m_hourPanel;
    bool periodOk = false;
    SalesStatsFilter f = searchFilter(&periodOk);
    // The chart follows the staff list as it is now.
    f.staffId = chosenStaff();
    const SalesChartData data = readSalesChart(objConn(), panel->drawing().kind, m_plu, f);
    pumpMessages();
    // An unreadable period ends without a message, a failed query shows its text. Either way the
    // chart area is switched off first.
    if (!periodOk || !data.ok) {
        panel->drawing().areaShown = false;
        panel->update();
        if (periodOk)
            systemMessage(QStringLiteral("Die Grafik konnte nicht erstellt werden: ") + data.error, QString(), 3,
                          this);
        return;
    }
    panel->drawing().layout = layoutSalesChart(panel->drawing().kind, data.sums);
    panel->drawing().currency = m_currency;
    panel->drawing().areaShown = true;
    panel->setVisible(true);
    panel->update();
    pumpMessages();
}

void of_frmVerkaufsstatistik::setTitles() {
    for (SalesChartPanel* panel : {m_hourPanel, m_dayPanel}) {
        panel->drawing().title = salesChartTitle(panel->drawing().kind, monthly(), m_month->currentText(),
                                                 m_year->currentText(), m_von, m_bis);
        panel->update();
    }
}

void of_frmVerkaufsstatistik::ComboShow_Click() {
    // Empty until the first row click; the call from the constructor thus runs no query.
    if (!m_plu.isEmpty()) {
        drawChart();
        setTitles();
    }
    const bool day = m_show->currentData().toInt() == 1;
    m_hourPanel->setVisible(!day);
    m_dayPanel->setVisible(day);
    (day ? m_dayPanel : m_hourPanel)->drawing().areaShown = true;
    (day ? m_hourPanel : m_dayPanel)->drawing().areaShown = false;
    periodPopup()->raise();
}

bool of_frmVerkaufsstatistik::printList() {
    const QString title = salesStatsPrintTitle(monthly(), m_month->currentText(), m_year->currentText(), m_von, m_bis);
    return printReportListA4(this, host().hostWindow(), m_list->reportModel()->headers(),
                             m_list->reportModel()->rows(), title, QString(), 1400);
}

bool of_frmVerkaufsstatistik::printChart() {
    // The chart shown is the one printed (the day chart when it is shown).
    const SalesChartPanel* panel = m_dayPanel->isVisibleTo(this) ? m_dayPanel : m_hourPanel;
    // A copy taken before printing starts, so the page does not change with the panel.
    const SalesChartDrawing drawing = panel->drawing();
    const QSizeF size(panel->width() * 15.0, panel->height() * 15.0);
    return runA4Print(this, host().hostWindow(), [&](A4Document& doc) {
        doc.painter().save();
        doc.painter().translate(1400, 800);
        paintSalesChartImage(doc.painter(), drawing, size);
        doc.painter().restore();
    });
}

void of_frmVerkaufsstatistik::resizeEvent(QResizeEvent* e) {
    ReportWindowFrame::resizeEvent(e);
    // Has to run before the month and year lists copy the places and fonts of the period fields.
    layOutBar({m_staffLabel, m_staff, m_periodKind, periodFrom(), periodTo(), m_search, m_printList,
                              m_show, m_printChart});
    // The month and year lists take the places of the period fields.
    m_month->setGeometry(periodFrom()->geometry());
    m_year->setGeometry(periodTo()->x(), periodTo()->y(), qMin(periodTo()->width(), reportTwipsToPixels(1300)),
                        m_year->height());
    m_month->setFont(periodFrom()->font());
    m_year->setFont(periodTo()->font());
    placeListAndCharts();
}

void of_frmVerkaufsstatistik::placeListAndCharts() {
    // The list is as wide as its columns need (they grow to their texts),
    // at most three fifths of the window; the charts take the rest and
    // scale themselves down when they must.
    int columns = 0;
    for (int c = 0; c < m_list->reportModel()->columnCount(); ++c)
        if (!m_list->isColumnHidden(c)) columns += m_list->columnWidth(c);
    const int needed = columns + m_list->verticalScrollBar()->sizeHint().width() + 2 * m_list->frameWidth() + 2;
    // In a window 1000 pixels wide the list gets at most 600: a need of 700 is cut to 600, a need
    // of 450 is met as it is if it exceeds the least width.
    const int listWidth = qBound(reportTwipsToPixels(kListWidth), needed, width() * 60 / 100);
    const int bar = barHeight();
    const int listHeight = qMax(0, height() - bar - host().statusHeight() - reportTwipsToPixels(900));
    m_list->setGeometry(reportTwipsToPixels(kListLeft), bar + reportTwipsToPixels(15), listWidth, listHeight);
    const int left = m_list->geometry().right() + reportTwipsToPixels(180);
    const int panelHeight = qMax(0, height() - bar - host().statusHeight());
    // Both get the same place, the hidden one too, so switching charts needs no new layout.
    for (SalesChartPanel* panel : {m_hourPanel, m_dayPanel})
        panel->setGeometry(left, bar, qMax(0, width() - left), panelHeight);
}
