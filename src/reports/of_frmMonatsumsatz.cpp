/*
 * Shows a list of months beside the turnover rows of one chosen month, and prints those rows on A4
 * or as a Bon. Opening the window, clicking a month and switching the category toggle all end in
 * showMonth, which remembers the month in m_month and builds the rows with the toggle's current
 * state. Both prints take whatever rows the right-hand list holds at that moment. In panel mode
 * the constructor leaves both lists empty, so showPanel must be called before there is anything to
 * see.
 */
#include "reports/of_frmMonatsumsatz.h"

#include "core/convert.h"
#include "core/language.h"
#include "core/msgbox.h"
#include "core/settings.h"
#include "reports/reportexport.h"
#include "reports/staffbilling.h"

#include <QHeaderView>
#include <QPushButton>

of_frmMonatsumsatz::of_frmMonatsumsatz(const Options& options, ReportHost host, QWidget* parent)
    : ReportWindowFrame(plainDesign(options.adminPanel), std::move(host), parent), m_options(options),
      m_months(new ReportListView(this)), m_turnover(new ReportListView(this)) {
    const bool panel = options.adminPanel;
    setObjectName(panel ? QStringLiteral("pbMonatUmz") : QStringLiteral("of_frmMonatsumsatz"));
    m_months->setObjectName(QStringLiteral("lvMonate"));
    m_turnover->setObjectName(QStringLiteral("lvMonatsumsatz"));
    m_months->header()->hide();
    m_turnover->header()->hide();
    // The "=" rule rows end at their column's edge instead of in "...":
    // every other text widens its column to show whole.
    m_turnover->setTextElideMode(Qt::ElideNone);
    // Column 0 has width 0 but is not spare: monthClicked reads the date of the clicked month from
    // it. Moving or dropping it breaks the choice of a month.
    m_months->setColumns({{QString(), 0, Qt::AlignLeft},
                          {QString(), panel ? 2400 : 1900, Qt::AlignRight},
                          {QString(), panel ? 1200 : 1000, Qt::AlignLeft}});
    m_turnover->setColumns({{QString(), 400, Qt::AlignLeft},
                            {QString(), panel ? 4000 : 3150, Qt::AlignLeft},
                            {QString(), panel ? 2200 : 1650, Qt::AlignRight}});
    connect(m_months, &ReportListView::rowClicked, this, &of_frmMonatsumsatz::monthClicked);

    const QString caption = QStringLiteral("ohne Warengruppenabrechnung");
    QPushButton* a4;
    QPushButton* bon;
    if (panel) {
        m_toggle = makePanelButton(this, "chbWGAbrechnung", caption, QRect(360, 120, 3975, 615));
        bon = makePanelButton(this, "cmdMonatUmsPrint", QStringLiteral("Bon drucken"), QRect(5280, 120, 1815, 615));
        a4 = makePanelButton(this, "cmdMonatUmsPrintA4", QStringLiteral("A4 drucken"), QRect(7440, 120, 1935, 615));
    } else {
        m_toggle = new QPushButton(caption, topBar());
        m_toggle->setObjectName(QStringLiteral("chbWGAbrechnung"));
        m_toggle->setGeometry(reportTwipsRect(QRect(960, 120, 3615, 375)));
        bon = new QPushButton(QStringLiteral("Bon"), topBar());
        bon->setObjectName(QStringLiteral("cmdMonatUmsPrintBon"));
        bon->setGeometry(reportTwipsRect(QRect(8040, 90, 900, 420)));
        a4 = new QPushButton(QStringLiteral("A4"), topBar());
        // In the panel this same object name belongs to the Bon button, so a lookup by name must
        // know which mode the widget was built in.
        a4->setObjectName(QStringLiteral("cmdMonatUmsPrint"));
        a4->setGeometry(reportTwipsRect(QRect(9060, 90, 900, 420)));
        for (QPushButton* b : {bon, a4})
            b->setCursor(Qt::PointingHandCursor);
    }
    m_toggle->setCheckable(true);
    // QPushButton emits clicked after the checked state has changed, so toggleCategories already
    // sees the new state. A setChecked from code emits no clicked and would leave the rows as they
    // were.
    connect(m_toggle, &QPushButton::clicked, this, &of_frmMonatsumsatz::toggleCategories);
    connect(bon, &QPushButton::clicked, this, &of_frmMonatsumsatz::printBon);
    connect(a4, &QPushButton::clicked, this, &of_frmMonatsumsatz::printA4);

    // Has to come after the buttons are made, because showMonth reads m_toggle.
    if (!panel) {
        fillMonthList();
        const QDate today = QDate::currentDate();
        showMonth(QDate(today.year(), today.month(), 1));
        // The parameter host hides the accessor of the same name and was already passed on with
        // std::move, hence the explicit this.
        this->host().status(getLangText(QStringLiteral("0303")), QStringLiteral(" "));
    }
}

void of_frmMonatsumsatz::showPanel() {
    fillMonthList();
    const QDate today = QDate::currentDate();
    showMonth(QDate(today.year(), today.month(), 1));
}

void of_frmMonatsumsatz::fillMonthList(const QDate& today) {
    m_months->reportModel()->setRows(
        monthListRows(readSetting(QStringLiteral("GLOBAL"), QStringLiteral("InstallDatum")), today));
}

bool of_frmMonatsumsatz::showMonth(const QDate& first) {
    // Stored before the build, so after a failure the toggle tries the same month again.
    m_month = first;
    const MonthTurnoverView view = buildMonthTurnoverView(first, m_toggle->isChecked());
    if (!view.ok()) {
        // Without this the rows of the previous month would stay on screen and read as those of
        // the new one.
        m_turnover->reportModel()->clearRows();
        systemMessage(QStringLiteral("Monatsumsatz nicht erstellt: ") + view.error, QString(), 3, this);
        return false;
    }
    m_turnover->reportModel()->setRows(view.rows);
    return true;
}

void of_frmMonatsumsatz::monthClicked(int row) {
    // The hidden cell holds the date as text: "01.03.2024" becomes 1 March 2024 and goes to
    // showMonth. An empty or unreadable cell leaves the shown month alone.
    const QString text = m_months->reportModel()->cell(row, 0);
    if (text.isEmpty()) return;
    const QDate first = QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
    if (first.isValid()) showMonth(first);
}

void of_frmMonatsumsatz::toggleCategories() {
    showMonth(m_month);
    // Only the window changes its caption with the state; the panel keeps the one it was built
    // with.
    if (!m_options.adminPanel)
        m_toggle->setText(getLangText(m_toggle->isChecked() ? QStringLiteral("0578") : QStringLiteral("0577")));
}

bool of_frmMonatsumsatz::printA4() {
    QWidget* disable = m_options.adminPanel ? window() : host().hostWindow();
    ReportListModel* model = m_turnover->reportModel();
    return printReportListA4(this, disable, model->headers(), model->rows(), getLangText(QStringLiteral("0302")),
                             QString(), 2000);
}

bool of_frmMonatsumsatz::printBon() {
    return sayReportBonPrint(
        printListViewBonLayout(getLangText(QStringLiteral("0302")), m_turnover->reportModel()->rows(),
                               QStringLiteral("BerichtPrint"), QStringLiteral("28l|14r"), 1));
}

void of_frmMonatsumsatz::resizeEvent(QResizeEvent* e) {
    ReportWindowFrame::resizeEvent(e);
    if (m_options.adminPanel) {
        // The administration area sets tops and heights; the sides are the design's.
        m_months->setGeometry(reportTwipsToPixels(240), m_months->y(), reportTwipsToPixels(4095), m_months->height());
        // 4680 is the left edge of 4560 plus a margin of 120 on the right. The width never drops
        // below 4000 twips.
        m_turnover->setGeometry(reportTwipsToPixels(4560), m_turnover->y(),
                                qMax(reportTwipsToPixels(4000), width() - reportTwipsToPixels(4680)),
                                m_turnover->height());
        return;
    }
    const int bar = barHeight();
    // Clamped at 0, since a very low window would otherwise give a negative height.
    const int h = qMax(0, height() - bar - host().statusHeight() - reportTwipsToPixels(900));
    m_months->setGeometry(reportTwipsToPixels(240), bar + reportTwipsToPixels(120), reportTwipsToPixels(3735), h);
    // 4200 is the left edge of 4080 plus a right margin of 120. Below a window width of 9765 twips
    // (4200 + 5565) the list keeps its 5565 and runs past the margin instead of shrinking.
    m_turnover->setGeometry(reportTwipsToPixels(4080), bar + reportTwipsToPixels(120),
                            qMax(reportTwipsToPixels(5565), width() - reportTwipsToPixels(4200)), h);
}
