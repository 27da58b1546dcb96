/*
 * Lists the stored closings and, for the row clicked, shows its report in a second list that can
 * go to A4 or the receipt printer. One class serves two places: the back office window fills its
 * list in the constructor, while the administration panel has its own fields and buttons and is
 * filled by showPanel. Each fill runs through fillZabList, with empty texts standing for no limit.
 * The prints use the rows of the report shown and do nothing before a closing was chosen; the
 * export takes the closing numbers from the list instead.
 */
#include "reports/of_frmZAbschlag.h"

#include "closing/zreport.h"
#include "core/convert.h"
#include "core/journal.h"
#include "core/language.h"
#include "core/listsort.h"
#include "reports/reportexport.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

ReportWindowFrame::Design zabDesign(bool adminPanel) {
    ReportWindowFrame::Design d = ReportWindowFrame::periodDesign(adminPanel, 1380, 3540, QPoint(600, 600));
    d.captionLeft = 120;
    d.periodCaption = QStringLiteral("Z-Abschläge:");
    return d;
}

QString confirmationOf(bool adminPanel, const QString& path) {
    if (adminPanel)
        return QStringLiteral("Ihre Daten wurden erfolgreich in der '") + path +
               QStringLiteral("' exportiert.");
    return getLangText(QStringLiteral("0437")) + QStringLiteral(" '") + path + QStringLiteral("' ") +
           getLangText(QStringLiteral("0438"));
}

} // namespace

of_frmZAbschlag::of_frmZAbschlag(const Options& options, ReportHost host, QWidget* parent)
    : ReportWindowFrame(zabDesign(options.adminPanel), std::move(host), parent), m_options(options),
      m_list(new ReportListView(this)), m_details(new ReportListView(this)),
      m_sort(QStringLiteral("ASC"), {{0, CompareNatural}, {1, CompareDate}, {2, CompareAmount}}) {
    setObjectName(options.adminPanel ? QStringLiteral("pbZAb") : QStringLiteral("of_frmZAbschlag"));
    m_list->setObjectName(QStringLiteral("lvZab"));
    m_details->setObjectName(QStringLiteral("lvZabDetals"));
    // Only the closings get a column sort. m_details has none and keeps its lines in the order of
    // the report.
    m_list->setColumnSort(&m_sort);
    connect(m_list, &ReportListView::rowClicked, this, &of_frmZAbschlag::showClosing);

    if (options.adminPanel) {
        auto* label = new QLabel(QStringLiteral("Z-Abschläge:"), this);
        label->setObjectName(QStringLiteral("Labe22"));
        label->setStyleSheet(QStringLiteral("color: white;"));
        label->setGeometry(reportTwipsRect(QRect(360, 240, 1500, 300)));
        addPanelPeriodFields("txtUserDatumVon2", 1920, "txtUserDatumBis2", 4140, 200);
        // Each button is 1500 wide and starts 1620 after the one before, which leaves a gap of
        // 120: 6420, 8040, 9660, 11280.
        auto button = [this](const char* name, const QString& caption, int left) {
            return makePanelButton(this, name, caption, QRect(left, 120, 1500, 540));
        };
        m_search = button("cmdZSearch", QStringLiteral("suchen"), 6420);
        QPushButton* a4 = button("cmdZPrint", QStringLiteral("A4 drucken"), 8040);
        QPushButton* exportButton = button("cmdZAExportXLS", QStringLiteral("Export"), 9660);
        QPushButton* bon = button("cmdZBonPrint", QStringLiteral("Bon drucken"), 11280);
        // m_search is a QPushButton here and a tool button in the window, so the signal is taken
        // from their common base class.
        connect(m_search, &QAbstractButton::clicked, this, &of_frmZAbschlag::search);
        connect(a4, &QPushButton::clicked, this, &of_frmZAbschlag::printA4);
        connect(exportButton, &QPushButton::clicked, this, &of_frmZAbschlag::exportZabCsv);
        connect(bon, &QPushButton::clicked, this, &of_frmZAbschlag::printBon);
        buildColumns();
        // The panel is neither filled here nor given the bar's buttons; showPanel presets the
        // fields and reads the closings.
        return;
    }

    m_search = addImageButton(QStringLiteral("imgBBerichtSuche"), QStringLiteral("suchen"),
                              QStringLiteral("suchen"), 5760, 1000);
    QToolButton* exportButton = addImageButton(QStringLiteral("cmdZAExportXLS"), QStringLiteral("Export"),
                                               QStringLiteral("Export"), 6840, 1000);
    QToolButton* bon = addImageButton(QStringLiteral("ImageUserStatPrint21"), QStringLiteral("Bon drucken"),
                                      QStringLiteral("Bon drucken"), 7920, 1500);
    QToolButton* a4 = addImageButton(QStringLiteral("cmdWBestandDruck"), QStringLiteral("A4 drucken"),
                                     QStringLiteral("A4 drucken"), 9500, 1500);
    connect(m_search, &QAbstractButton::clicked, this, &of_frmZAbschlag::search);
    connect(exportButton, &QToolButton::clicked, this, &of_frmZAbschlag::exportZabCsv);
    connect(bon, &QToolButton::clicked, this, &of_frmZAbschlag::printBon);
    connect(a4, &QToolButton::clicked, this, &of_frmZAbschlag::printA4);
    buildColumns();
    // Opening: every stored closing, newest first.
    fillZabList(QString(), QString());
    this->host().status(getLangText(QStringLiteral("0460")), QString());
}

// The factor comes from a dynamic property of the widget and is read at each call, so a new value
// takes effect with the next buildColumns. Without the property, or with zero, a negative number
// or a text that is no number, it is 1.
double of_frmZAbschlag::widthFactor() const {
    if (!m_options.adminPanel) return 1;
    const QVariant f = property("closingColumnFactor");
    return f.isValid() && f.toDouble() > 0 ? f.toDouble() : 1;
}

void of_frmZAbschlag::buildColumns() {
    const bool panel = m_options.adminPanel;
    const int* listWidths = panel ? kStoredClosingPanelWidths : kStoredClosingWidths;
    QList<ReportColumnDef> list;
    if (panel)
        list = {{QStringLiteral("Nr."), listWidths[0], Qt::AlignLeft},
                {QStringLiteral("Datum"), listWidths[1], Qt::AlignHCenter},
                {QStringLiteral("Umsatz"), listWidths[2], Qt::AlignRight}};
    else
        list = {{getLangText(QStringLiteral("0461")), listWidths[0], Qt::AlignLeft},
                {getLangText(QStringLiteral("0462")), listWidths[1], Qt::AlignHCenter},
                {getLangText(QStringLiteral("0463")), listWidths[2], Qt::AlignRight}};
    const int* detailWidths = panel ? kStoredClosingPanelReportWidths : kZReportColumnWidths;
    const QList<ReportColumnDef> details = {{QString(), detailWidths[0], Qt::AlignLeft},
                                            {QString(), detailWidths[1], Qt::AlignLeft},
                                            {QString(), detailWidths[2], Qt::AlignRight}};
    // The report shown keeps its rows when the columns are built anew.
    const ReportRows shown = m_details->reportModel()->rows();
    m_list->setColumns(list);
    m_details->setColumns(details);
    // m_list needs no such rescue, because showPanel and the window's constructor fill it right
    // after. Keeping the report also keeps m_shownNr true, which the prints test.
    m_details->reportModel()->setRows(shown);
    m_list->setWidthFactor(widthFactor());
    m_details->setWidthFactor(widthFactor());
}

void of_frmZAbschlag::showPanel() {
    const QDateTime now = QDateTime::currentDateTime();
    // The fields offer the last month up to now; addMonths falls back to the last valid day, so 31
    // March becomes 28 or 29 February. The list itself opens with every closing, as the fill below
    // gets empty texts.
    fromField()->setText(formatDateText(now.date().addMonths(-1)) + QStringLiteral(" 00:00:00"));
    toField()->setText(formatDateTimeText(now));
    buildColumns();
    m_sort.setDirection(QStringLiteral("ASC"));
    fillZabList(QString(), QString());
}

void of_frmZAbschlag::fillZabList(const QString& from, const QString& to) {
    const ReportPeriod period = readReportPeriod(from, to);
    // An unreadable period skips the query and leaves closings empty, so the old rows go in either
    // case.
    bool ok = period.ok();
    QList<StoredClosing> closings;
    if (ok) closings = listStoredClosings(period.from, period.to, !m_options.adminPanel, &ok);
    m_list->reportModel()->setRows(storedClosingRows(closings, m_options.adminPanel));
    // "Keine Z-Abschläge gefunden" reads whole across the list.
    if (closings.isEmpty() && !m_options.adminPanel) m_list->showMessageRow(0);
    pumpMessages();
}

void of_frmZAbschlag::search() {
    QLineEdit* from = fromField();
    QLineEdit* to = toField();
    const ReportPeriod period = readReportPeriod(from->text(), to->text());
    // Both fields are marked or cleared together, and a bad period returns before the fill, so the
    // list keeps its rows.
    const bool bad = !period.ok();
    setPeriodFieldMarked(from, bad);
    setPeriodFieldMarked(to, bad);
    if (bad) return;
    fillZabList(from->text(), to->text());
}

void of_frmZAbschlag::periodTaken() {
    pumpMessages();
    pumpMessages();
    search();
}

void of_frmZAbschlag::showClosing(int row) {
    // A click on a row without a number, such as a message row, keeps the report shown before.
    const QString nr = m_list->reportModel()->cell(row, 0).trimmed();
    if (nr.isEmpty()) return;
    // Closing numbers run past 32767 in a long-lived installation.
    if (!vbCLng(nr)) return;
    m_details->reportModel()->setRows(buildZReportView(nr, ZReportVariant::BackOffice));
    // Set together with the rows, so a filled number means that m_details holds a report. The
    // prints ask only whether it is empty.
    m_shownNr = nr;
}

bool of_frmZAbschlag::printBon() {
    if (m_shownNr.isEmpty()) return false;
    return sayReportBonPrint(printListViewBonLayout(QString(), m_details->reportModel()->rows(),
                                                    QStringLiteral("BerichtPrint"), QStringLiteral("28l|14r"),
                                                    1));
}

bool of_frmZAbschlag::printA4() {
    if (m_shownNr.isEmpty()) return false;
    // In the panel the top-level window around it is handed over for disabling, in the back office
    // the one the host names.
    QWidget* disable = m_options.adminPanel ? window() : host().hostWindow();
    return printReportListA4(this, disable, m_details->reportModel()->headers(),
                             m_details->reportModel()->rows(), QString(), QString(), 2000);
}

bool of_frmZAbschlag::exportZabCsv() {
    const ReportRows& rows = m_list->reportModel()->rows();
    // A single row without a number is the message of an empty result, not a closing.
    if (rows.size() == 1 && rows.first().value(0).isEmpty()) return false;
    QStringList numbers;
    for (const ReportRow& r : rows)
        numbers << r.value(0);
    const bool panel = m_options.adminPanel;
    const QString defaultName = panel ? QStringLiteral("ZAbschlag") : getLangText(QStringLiteral("0436"));
    return runListExport(
        this, defaultName,
        [&](const QString& path, QString* error, QStringList* changedLines) {
            // The bytes are complete before the file is written. The lambda holds numbers and
            // panel by reference, so it has to run before this method returns.
            return writeExportFile(
                path, storedClosingExportBytes(storedClosingExportTitles(panel), numbers, changedLines),
                error);
        },
        [panel](const QString& path) { return confirmationOf(panel, path); });
}

void of_frmZAbschlag::resizeEvent(QResizeEvent* e) {
    ReportWindowFrame::resizeEvent(e);
    // The print and export buttons are found by the names given in the constructor; a name changed
    // only there gives null here.
    if (m_options.adminPanel) {
        // The lists are placed by the administration area; the buttons share
        // the width right of the period fields.
        layoutPanelRow(this, {findChild<QWidget*>(QStringLiteral("Labe22")), fromField(), toField(), m_search,
                              findChild<QWidget*>(QStringLiteral("cmdZPrint")),
                              findChild<QWidget*>(QStringLiteral("cmdZAExportXLS")),
                              findChild<QWidget*>(QStringLiteral("cmdZBonPrint"))});
        return;
    }
    const int bar = barHeight();
    const int h = qMax(0, height() - bar - host().statusHeight() - reportTwipsToPixels(900));
    m_list->setGeometry(reportTwipsToPixels(120), bar + reportTwipsToPixels(120), reportTwipsToPixels(4800),
                        h);
    // 5040 is a margin of 120, the list with 4800 and another gap of 120. The report gets the
    // remaining width less 8 pixels, but at least 5200 twips.
    const int left = reportTwipsToPixels(5040);
    m_details->setGeometry(left, bar + reportTwipsToPixels(120),
                           qMax(reportTwipsToPixels(5200), width() - left - 8), h);
}
