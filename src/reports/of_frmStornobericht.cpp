/*
 * Builds the cancellation report for a period, a staff member and a reason, and shows its rows
 * above a one-row totals list. The constructor runs it once for the default period; later runs
 * start at the search button, which turns the fields and combos into a filter for build. build
 * keeps the result in m_report and fills both lists from it. Print and export take the rows from
 * the list as shown, so they follow what is on screen and do not query again.
 */
#include "reports/of_frmStornobericht.h"

#include "core/convert.h"
#include "core/database.h"
#include "core/journal.h"
#include "core/listsort.h"
#include "core/lookups_master.h"
#include "core/lookups_staff.h"
#include "core/msgbox.h"
#include "reports/reportexport.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QToolButton>

namespace {

ReportWindowFrame::Design stornoDesign() {
    ReportWindowFrame::Design d;
    d.fromLeft = 5900;
    d.toLeft = 8000;
    d.fieldWidth = 2050;
    d.popupPlace = QPoint(4800, 600);
    // Cancellations of the whole end day count: the end time opens at 23:59
    // and takes the last second of that minute.
    d.popup.endTimePreset = QStringLiteral("23:59");
    d.popup.endSeconds = QStringLiteral(":59");
    return d;
}

QList<ReportColumnDef> stornoColumns(bool totals) {
    const QStringList t = stornoReportHeaders();
    // Widths and alignments have 12 entries each and are indexed by header position, so
    // stornoReportHeaders must not return more than 12 texts. A new column also shifts the
    // positions used by the sort table in the constructor and by mid(1, 10) in printA4.
    const QList<int> widths{0, 1700, 1400, 2340, 850, 700, 850, 850, 1080, 780, 850, 0};
    const QList<Qt::Alignment> align{Qt::AlignLeft,  Qt::AlignLeft,  totals ? Qt::AlignHCenter : Qt::AlignLeft,
                                     Qt::AlignLeft,  Qt::AlignRight, Qt::AlignHCenter,
                                     Qt::AlignHCenter, Qt::AlignRight, Qt::AlignRight,
                                     Qt::AlignRight, Qt::AlignRight, Qt::AlignLeft};
    QList<ReportColumnDef> c;
    for (int i = 0; i < t.size(); ++i)
        c.append({t[i], widths[i], align[i]});
    return c;
}

} // namespace

of_frmStornobericht::of_frmStornobericht(ReportHost host, QWidget* parent)
    : ReportWindowFrame(stornoDesign(), std::move(host), parent), m_list(new ReportListView(this)),
      m_total(new ReportListView(this)),
      m_sort(QStringLiteral("ASC"), {{1, CompareDate},
                                     {2, CompareNatural},
                                     {3, CompareNatural},
                                     {4, CompareAmount},
                                     {5, CompareAmount},
                                     {6, CompareAmount},
                                     {7, CompareAmount},
                                     {8, CompareNatural},
                                     {9, CompareNatural},
                                     {10, CompareNatural}}) {
    setObjectName(QStringLiteral("of_frmStornobericht"));
    m_list->setObjectName(QStringLiteral("lvStorno"));
    m_list->setColumns(stornoColumns(false));
    // The list gets the address of the member, so the sort state belongs to this window and not to
    // the list.
    m_list->setColumnSort(&m_sort);
    m_total->setObjectName(QStringLiteral("lvStornoTotal"));
    // Same widths as the main list, so each total stands under its column; only column 2 is
    // aligned differently.
    m_total->setColumns(stornoColumns(true));
    m_total->header()->hide();
    m_list->setTotalsList(m_total, 3);

    addBarLabel(QStringLiteral("Bediener:"), 120, 200, 860);
    m_staff = new QComboBox(topBar());
    m_staff->setObjectName(QStringLiteral("ComboBediener2"));
    m_staff->setGeometry(reportTwipsRect(QRect(1000, 150, 1400, 330)));
    addBarLabel(QStringLiteral("Stornogrund:"), 2480, 200, 1350);
    m_reason = new QComboBox(topBar());
    m_reason->setObjectName(QStringLiteral("ComboStornogrund"));
    m_reason->setGeometry(reportTwipsRect(QRect(3850, 150, 1000, 330)));
    QToolButton* search = addImageButton(QStringLiteral("imgBBerichtSuche"), QStringLiteral("suchen"),
                                         QStringLiteral("suchen"), 10100, 700);
    QToolButton* exportButton = addImageButton(QStringLiteral("cmdZAExportXLS"), QStringLiteral("Export"),
                                               QStringLiteral("Export"), 10820, 700);
    QToolButton* print = addImageButton(QStringLiteral("cmdKJPrint"), QStringLiteral("A4"),
                                        QStringLiteral("A4 drucken"), 11540, 440);
    connect(search, &QToolButton::clicked, this, &of_frmStornobericht::imgBBerichtSuche_Click);
    connect(exportButton, &QToolButton::clicked, this, &of_frmStornobericht::exportCsv);
    connect(print, &QToolButton::clicked, this, &of_frmStornobericht::printA4);

    fillComboStornoGrund(*m_reason, QString(), QStringLiteral("Alle Stornogründe"));
    fillComboPersonal(*m_staff, 0, 1, QStringLiteral("  --  alle  --"));
    const StornoReportFilter period = defaultStornoPeriod();
    // The fields show the same period that the first build uses, so the screen and the rows agree
    // from the start.
    periodFrom()->setText(formatDateTimeText(period.from));
    periodTo()->setText(formatDateTimeText(period.to));
    build(period);
    this->host().status(QStringLiteral("Stornobericht"), QStringLiteral(" "));
}

bool of_frmStornobericht::build(const StornoReportFilter& filter) {
    QWidget* disable = host().hostWindow();
    // A disabled widget and its children take no mouse or keyboard input, so the host window
    // cannot start a second run while this one is busy. It stays disabled until after
    // pumpMessages. Without a host window the step is skipped.
    if (disable) disable->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_report = buildStornoReport(objConn(), filter);
    pumpMessages();
    // Override cursors are stacked in Qt, so each set needs exactly one restore. Cursor and window
    // are put back before the result is checked, so the failure message does not appear under a
    // wait cursor.
    QApplication::restoreOverrideCursor();
    if (disable) disable->setEnabled(true);
    if (!m_report.ok) {
        // Never a part of the list that reads as the whole report.
        m_list->reportModel()->clearRows();
        m_total->reportModel()->clearRows();
        systemMessage(QStringLiteral("Der Stornobericht konnte nicht erstellt werden: ") + m_report.error, QString(),
                      3, this);
        return false;
    }
    m_list->reportModel()->setRows(m_report.rows);
    // The list takes a set of rows, so the single totals row is wrapped in braces.
    m_total->reportModel()->setRows({m_report.totals});
    return true;
}

bool of_frmStornobericht::imgBBerichtSuche_Click() {
    const ReportPeriod period = readReportPeriod(periodFrom()->text(), periodTo()->text());
    host().status(QStringLiteral("Stornobericht"),
                  QStringLiteral(" von ") + periodFrom()->text() + QStringLiteral(" bis ") + periodTo()->text());
    // An unusable period stops here: the fields are marked, and the rows and m_report of the last
    // run stay. The status line above has already taken the new field texts.
    if (!period.ok()) {
        markPeriodFields(true);
        return false;
    }
    markPeriodFields(false);
    StornoReportFilter f;
    f.from = period.from;
    f.to = period.to;
    // The first entry stands for all, and an empty combo reports -1; both give id 0, as does the
    // staff combo below.
    const int reasonPos = m_reason->currentIndex();
    f.reasonId = reasonPos <= 0 ? 0 : m_reason->itemData(reasonPos - 1).toLongLong();
    const int staffPos = m_staff->currentIndex();
    f.staffId = staffPos <= 0 ? 0 : m_staff->itemData(staffPos - 1).toLongLong();
    return build(f);
}

bool of_frmStornobericht::printA4() {
    // value(0) yields an empty row instead of failing when the totals list is empty, as it is
    // after a failed build.
    const ReportRows rows = stornoReportPrintRows(m_list->reportModel()->rows(), m_total->reportModel()->rows().value(0));
    // Leaves out the two zero-width columns: of positions 0 to 11 it keeps 1 to 10.
    const QStringList headers = stornoReportHeaders().mid(1, 10);
    const QString title = QStringLiteral("Stornobericht von ") + periodFrom()->text() + QStringLiteral(" bis ") +
                          periodTo()->text();
    const QString footer = QStringLiteral("gedruckt am ") + formatDateTimeText(QDateTime::currentDateTime());
    return printReportListA4(this, host().hostWindow(), headers, rows, title, footer, 900);
}

bool of_frmStornobericht::exportCsv() {
    // The copy keeps the other report data, such as the totals, but takes its rows from the list,
    // so the file follows a column sort made on screen. The lambda holds this copy and does not
    // touch m_report.
    StornoReport shown = m_report;
    shown.rows = m_list->reportModel()->rows();
    return runListExport(
        this, QStringLiteral("Stornobericht"),
        [shown](const QString& path, QString* error, QStringList* changedLines) {
            return writeExportFile(path, stornoReportCsvBytes(shown, changedLines), error);
        },
        [](const QString& path) {
            return QStringLiteral("Ihre Daten wurden erfolgreich in '") + path + QStringLiteral("' exportiert.");
        });
}

void of_frmStornobericht::resizeEvent(QResizeEvent* e) {
    ReportWindowFrame::resizeEvent(e);
    const int bar = barHeight();
    const int totalHeight = reportTwipsToPixels(420);
    // The totals height is taken off first, so the totals list fits directly below. In a very low
    // window the list height stops at 0.
    const int listHeight = qMax(0, height() - bar - totalHeight - host().statusHeight() - reportTwipsToPixels(300));
    m_list->setGeometry(0, bar, width(), listHeight);
    // The same left edge and width as the list above keep the columns of both in line.
    m_total->setGeometry(0, bar + listHeight, width(), totalHeight);
}
