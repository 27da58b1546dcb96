/*
 * Shows the stock list in a six-column report view and offers its rows for A4 printing and export.
 * The constructor builds the list and two buttons and fills the list once; after that a header
 * click reads the rows again with another sort field and direction. Printing and export take their
 * rows from the report model, not from a new query, so they carry the order last shown.
 */
#include "backoffice/of_frmWarenbestand.h"

#include "backoffice/officehost.h"
#include "backoffice/officewindowrules.h"
#include "backoffice/stocklist.h"
#include "core/database.h"
#include "core/lookups_sql.h"
#include "reports/reportexport.h"
#include "reports/reportlist.h"

#include <QDate>
#include <QHeaderView>
#include <QStyle>
#include <QToolButton>

of_frmWarenbestand::of_frmWarenbestand(OfficeHost* host, QWidget* parent) : QWidget(parent), m_host(host) {
    setObjectName(QStringLiteral("of_frmWarenbestand"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xE0, 0xE0, 0xE0));
    setPalette(p);

    lvWarenBestand = new ReportListView(this);
    lvWarenBestand->setObjectName(QStringLiteral("lvWarenBestand"));
    const QStringList titles = stockColumnTitles();
    const int widths[6] = {850, 3800, 950, 950, 800, 2600};
    // Titles, widths and alignments are matched by index, so stockColumnTitles() must supply at
    // least six entries in this column order.
    const Qt::Alignment aligns[6] = {Qt::AlignLeft,    Qt::AlignLeft,    Qt::AlignRight,
                                     Qt::AlignHCenter, Qt::AlignHCenter, Qt::AlignLeft};
    QList<ReportColumnDef> columns;
    for (int i = 0; i < 6; ++i)
        columns.append({titles[i], widths[i], aligns[i]});
    lvWarenBestand->setColumns(columns);
    lvWarenBestand->header()->setSectionsClickable(true);
    connect(lvWarenBestand->header(), &QHeaderView::sectionClicked, this,
            &of_frmWarenbestand::lvWarenBestand_ColumnClick);

    auto iconButton = [this](const char* name, QStyle::StandardPixmap icon, const QString& tip, int top) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setIcon(style()->standardIcon(icon));
        b->setToolTip(tip);
        b->setCursor(Qt::PointingHandCursor);
        // The buttons start at 10560 twips, just right of the list, which resizeEvent ends at 45 +
        // 10335 = 10380. A wider list needs this value moved too.
        b->setGeometry(twipsToPixels(10560), twipsToPixels(top), twipsToPixels(435), twipsToPixels(405));
        return b;
    };
    cmdWBestandDruck =
        iconButton("cmdWBestandDruck", QStyle::SP_FileDialogDetailedView, QStringLiteral("Drucken"), 240);
    cmdWBExportXLS = iconButton("cmdWBExportXLS", QStyle::SP_DialogSaveButton, QStringLiteral("Export"), 840);
    connect(cmdWBestandDruck, &QToolButton::clicked, this, [this] { cmdWBestandDruck_Click(); });
    connect(cmdWBExportXLS, &QToolButton::clicked, this, [this] { cmdWBExportXLS_Click(); });

    if (m_host) m_host->setStatusPanels(QStringLiteral("Berichte"), QStringLiteral("Warenbestand"));
    populateWarenbestand(QString::fromLatin1(kStockLoadSortField), QStringLiteral("ASC"));
    cmdWBestandDruck->setEnabled(lvWarenBestand->reportModel()->count() > 0);
}

void of_frmWarenbestand::populateWarenbestand(const QString& sortField, const QString& direction) {
    // A database error ends the filling; what was read stays shown.
    lvWarenBestand->reportModel()->setRows(readStockRows(objConn(), sortField, direction));
    lookupsql::pump();
    if (m_host && m_host->hostWindow()) m_host->hostWindow()->setEnabled(true);
    unsetCursor();
}

void of_frmWarenbestand::lvWarenBestand_ColumnClick(int column) {
    // The direction advances before the field is looked up, so a click on a column without a sort
    // field advances it as well. At the first click m_direction is still empty, because the
    // constructor passes ASC without storing it.
    m_direction = nextStockDirection(m_direction);
    const QString field = stockSortField(column);
    if (!field.isEmpty()) populateWarenbestand(field, m_direction);
}

bool of_frmWarenbestand::cmdWBestandDruck_Click() {
    const ReportListModel* model = lvWarenBestand->reportModel();
    return printReportListA4(this, m_host ? m_host->hostWindow() : nullptr, model->headers(), model->rows(),
                             stockPrintTitle(QDate::currentDate()), QString(), 1400);
}

bool of_frmWarenbestand::cmdWBExportXLS_Click() {
    // This copy is captured by the writing callback, so the export works on the rows as they were
    // at the click.
    const ReportRows rows = lvWarenBestand->reportModel()->rows();
    return runListExport(
        this, QStringLiteral("Warenbestand"),
        [rows](const QString& path, QString* error, QStringList* changedLines) {
            return writeExportFile(path, stockCsvBytes(rows, changedLines), error);
        },
        [](const QString& path) {
            return QStringLiteral("Ihre Daten wurden erfolgreich in der '") + path +
                   QStringLiteral("' exportiert.");
        });
}

void of_frmWarenbestand::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Only the height follows the page; qMax stops it at 0 when the page is lower than 1240 twips.
    lvWarenBestand->setGeometry(twipsToPixels(45), twipsToPixels(45), twipsToPixels(10335),
                                qMax(0, height() - twipsToPixels(1240)));
}
