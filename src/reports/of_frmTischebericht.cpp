/*
 * Fills a window with the turnover per table, or per floor level when the options say so, and lets
 * the user print or export it. The constructor builds the bar, presets the period and runs a first
 * report straight away. Later searches, from the button or the period popup, meet in
 * cmdTBSearch_Click, which turns the fields into a filter for build. Only build replaces the rows
 * of the list model. Printing and exporting read that model and start no query, so they give out
 * what the list holds.
 */
#include "reports/of_frmTischebericht.h"

#include "core/database.h"
#include "core/journal.h"
#include "core/language.h"
#include "core/listsort.h"
#include "core/lookups_staff.h"
#include "core/msgbox.h"
#include "core/settings.h"
#include "reports/reportexport.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>

namespace {

// The from field runs from 4400 to 6500 and leaves 80 before the to field, which ends at 8680,
// ahead of the search button at 8800.
ReportWindowFrame::Design tableReportDesign() {
    ReportWindowFrame::Design d;
    d.fromLeft = 4400;
    d.toLeft = 6580;
    d.fieldTop = 180;
    d.fieldWidth = 2100;
    d.popupPlace = QPoint(2640, 600);
    return d;
}

// The table list has nine columns and the level list eight, since a level has one name column
// fewer. The header lists must supply at least that many titles, because they are read by index.
QList<ReportColumnDef> tableReportColumns(bool levels) {
    const QStringList titles = levels ? levelReportHeaders() : tableReportHeaders();
    QList<ReportColumnDef> c{{titles[0], 0, Qt::AlignLeft}, {titles[1], 1700, Qt::AlignLeft}};
    int k = 2;
    if (!levels) c.append({titles[k++], 1700, Qt::AlignLeft});
    for (int i = 0; i < 3; ++i)
        c.append({titles[k++], 1300, Qt::AlignRight});
    // k runs on from the loop above: the titles read here are 5 to 7 for levels and 6 to 8 for
    // tables.
    for (int width : {1000, 1400, 1400})
        c.append({titles[k++], width, Qt::AlignHCenter});
    return c;
}

// Names sort as text, values and quantities as numbers; the hidden first
// column does not sort.
QHash<int, int> tableReportSortTypes(bool levels) {
    QHash<int, int> types;
    // Counts the text columns after the hidden one. For tables the texts are columns 1 and 2 and
    // the numbers 3 to 8; for levels the text is column 1 and the numbers 2 to 7. This has to keep
    // step with tableReportColumns.
    const int names = levels ? 1 : 2;
    for (int c = 1; c <= names; ++c)
        types.insert(c, CompareNatural);
    for (int c = names + 1; c <= names + 6; ++c)
        types.insert(c, CompareAmount);
    return types;
}

} // namespace

of_frmTischebericht::of_frmTischebericht(const Options& options, ReportHost host, QWidget* parent)
    : ReportWindowFrame(tableReportDesign(), std::move(host), parent), m_options(options),
      m_list(new ReportListView(this)), m_sort(QString(), tableReportSortTypes(options.levels)) {
    const QString formName = options.levels ? QStringLiteral("of_frmEbeneStatistik")
                                            : QStringLiteral("of_frmTischebericht");
    setObjectName(formName);
    m_list->setObjectName(QStringLiteral("LvTB"));
    m_list->setColumnSort(&m_sort);

    addBarLabel(QStringLiteral("Bediener:"), 120, 220, 860);
    m_staff = new QComboBox(topBar());
    m_staff->setObjectName(QStringLiteral("cmbPersonal"));
    m_staff->setGeometry(reportTwipsRect(QRect(1000, 150, 2300, 330)));
    QToolButton* search = addImageButton(QStringLiteral("cmdTBSearch"), QStringLiteral("suchen"),
                                         QString::fromUtf8("nächster Monat"), 8800, 850);
    QToolButton* print = addImageButton(QStringLiteral("cmdKJPrint"), QStringLiteral("A4"),
                                        QStringLiteral("A4 drucken"), 9700, 600);
    QToolButton* exportButton = addImageButton(QStringLiteral("cmdKJExportXLS"), QStringLiteral("Export"),
                                               QStringLiteral("Export"), 10350, 850);
    connect(search, &QToolButton::clicked, this, &of_frmTischebericht::cmdTBSearch_Click);
    connect(print, &QToolButton::clicked, this, &of_frmTischebericht::printA4);
    connect(exportButton, &QToolButton::clicked, this, &of_frmTischebericht::exportCsv);

    translateForm(this, formName);
    periodPopup()->hide();
    // The level list always names levels; the table list follows the plan mode.
    if (!options.levels)
        m_floorLevels = readSettingInt(QStringLiteral("GLOBAL"), QStringLiteral("TischFunktion"), 0) == 1;
    periodFrom()->setText(defaultPeriodStartText());
    periodTo()->setText(defaultPeriodEndText());
    fillComboPersonal(*m_staff, 0, 1, getLangText(QStringLiteral("0410")));
    m_list->setColumns(tableReportColumns(options.levels));
    TableReportFilter all;
    const ReportPeriod period = readReportPeriod(periodFrom()->text(), periodTo()->text());
    all.from = period.from;
    all.to = period.to;
    build(all);
    // The parameter host hides the method of the same name and has been moved from, so this-> is
    // needed.
    this->host().status(getLangText(QStringLiteral("0411")), QStringLiteral(" "));
}

bool of_frmTischebericht::build(const TableReportFilter& filter) {
    QWidget* disable = host().hostWindow();
    // Between here and the matching lines below there is no return, so window and cursor are
    // restored before the error message can open.
    if (disable) disable->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_list->reportModel()->clearRows();
    const TableReport report = m_options.levels ? buildLevelReport(objConn(), filter)
                                                : buildTableReport(objConn(), filter, m_floorLevels);
    pumpMessages();
    m_list->reportModel()->setRows(report.rows);
    QApplication::restoreOverrideCursor();
    if (disable) disable->setEnabled(true);
    if (!report.ok) {
        systemMessage(getLangText(QStringLiteral("0411")) + QStringLiteral(" konnte nicht erstellt werden: ") +
                          report.error,
                      QString(), 3, this);
        return false;
    }
    return true;
}

bool of_frmTischebericht::cmdTBSearch_Click() {
    const int pos = m_staff->currentIndex();
    // The id of a member is stored one entry before its name: position 3 reads the data of entry
    // 2. Position 0, or -1 with nothing chosen, gives 0 for all staff.
    const qint64 staff = pos <= 0 ? 0 : m_staff->itemData(pos - 1).toLongLong();
    const ReportPeriod period = readPeriodFields();
    if (!period.ok()) return false;
    TableReportFilter f;
    f.from = period.from;
    f.to = period.to;
    f.staffId = staff;
    return build(f);
}

void of_frmTischebericht::periodTaken() {
    pumpMessages();
    periodPopup()->hide();
    pumpMessages();
    cmdTBSearch_Click();
}

bool of_frmTischebericht::printA4() {
    const QString title = QStringLiteral("Tisch-Bericht von ") + periodFrom()->text() + QStringLiteral(" bis ") +
                          periodTo()->text();
    const ReportListModel& model = *m_list->reportModel();
    return printReportListA4(this, host().hostWindow(), model.headers(), model.rows(), title, QString(), 1400);
}

bool of_frmTischebericht::exportCsv() {
    return runListExport(
        this, QStringLiteral("Tisch-Bericht"),
        [this](const QString& path, QString* error, QStringList* changedLines) {
            return exportListViewCsv(path, *m_list->reportModel(), 0, nullptr, error, changedLines);
        },
        [](const QString& path) {
            return getLangText(QStringLiteral("0412")) + QStringLiteral(" '") + path + QStringLiteral("' ") +
                   getLangText(QStringLiteral("0413"));
        });
}

void of_frmTischebericht::resizeEvent(QResizeEvent* e) {
    ReportWindowFrame::resizeEvent(e);
    const int bar = barHeight();
    // Of the 860 twips taken off, 120 are the gap above the list and 740 stay free below it. The
    // clamp keeps a very low window from giving a negative height.
    const int listHeight = qMax(0, height() - host().statusHeight() - reportTwipsToPixels(860) - bar);
    m_list->setGeometry(reportTwipsToPixels(120), bar + reportTwipsToPixels(120),
                        width() - reportTwipsToPixels(240), listHeight);
}
