/*
 * Lists the staff on the left and, for the member clicked there, the journal entries of the kind
 * chosen in the combo on the right. A staff click and a combo choice both lead to
 * populateMonitoring, which needs the staff id kept in m_selected and the kind from chosenKind.
 * The export writes the entries currently listed and runs no query of its own.
 */
#include "reports/of_frmPersonalMonitoring.h"

#include "core/database.h"
#include "core/journal.h"
#include "core/language.h"
#include "reports/reportexport.h"
#include "reports/staffmonitoring.h"

#include <QComboBox>
#include <QPushButton>

of_frmPersonalMonitoring::of_frmPersonalMonitoring(ReportHost host, QWidget* parent)
    : ReportWindowFrame(plainDesign(), std::move(host), parent) {
    setObjectName(QStringLiteral("of_frmPersonalMonitoring"));
    m_kind = new QComboBox(topBar());
    m_kind->setObjectName(QStringLiteral("ComboAktion"));
    m_kind->setGeometry(reportTwipsRect(QRect(4080, 200, 3975, 315)));
    m_export = new QPushButton(QStringLiteral("Bericht als CSV"), topBar());
    m_export->setObjectName(QStringLiteral("cmdDetailsBericht"));
    m_export->setGeometry(reportTwipsRect(QRect(8280, 90, 2895, 435)));
    m_export->setStyleSheet(QStringLiteral("background-color: #8080FF;"));
    m_staff = new ReportListView(this);
    m_staff->setObjectName(QStringLiteral("lvPersonal"));
    m_staff->setColumns({{QString(), 350}, {QStringLiteral("Name"), 1500}, {QStringLiteral("Login"), 1900}});
    m_entries = new ReportListView(this);
    m_entries->setObjectName(QStringLiteral("lvPersonalDetails"));
    m_entries->setColumns({{QString(), 0},
                           {QStringLiteral("Datum"), 1700},
                           {QStringLiteral("Aktion"), 2300},
                           {QStringLiteral("Details"), 3400}});

    m_selected = 0;
    const QStringList kinds = monitoringKindTexts();
    // The position in monitoringKindTexts is stored as item data and is the kind number handed to
    // the query and to the export name, so the order of those texts matters.
    for (int i = 0; i < kinds.size(); ++i)
        m_kind->addItem(kinds[i], i);
    m_kind->setCurrentIndex(0);
    populateMonitoringPersonal();
    pumpMessages();

    connect(m_staff, &ReportListView::rowClicked, this, &of_frmPersonalMonitoring::lvPersonal_ItemClick);
    // activated fires only on a choice by the user, also when the same entry is picked again,
    // which then simply queries anew. Setting the index from code does not trigger it.
    connect(m_kind, qOverload<int>(&QComboBox::activated), this, [this] { ComboAktion_Click(); });
    connect(m_export, &QPushButton::clicked, this, [this] { cmdDetailsBericht_Click(); });
    this->host().status(QStringLiteral("Personalüberwachung"), QString());
}

int of_frmPersonalMonitoring::chosenKind() const {
    return m_kind->currentData().toInt();
}

void of_frmPersonalMonitoring::populateMonitoringPersonal() {
    m_staff->reportModel()->setRows(monitoringStaffRows(objConn()));
}

void of_frmPersonalMonitoring::populateMonitoring(qint64 staffId, int kind) {
    // 0 means that no staff member has been clicked yet; a combo choice made before that leaves
    // the entry list untouched.
    if (staffId == 0) return;
    m_entries->reportModel()->setRows(monitoringRows(objConn(), staffId, kind));
    pumpMessages();
}

void of_frmPersonalMonitoring::lvPersonal_ItemClick(int row) {
    const QStringList cells = m_staff->rowAt(row);
    // A row without cells keeps the earlier selection and its entries.
    if (cells.isEmpty()) return;
    // The first cell carries the staff id as text. Text that is no number gives 0, which
    // populateMonitoring ignores.
    m_selected = cells.first().toLongLong();
    pumpMessages();
    populateMonitoring(m_selected, chosenKind());
}

void of_frmPersonalMonitoring::ComboAktion_Click() {
    populateMonitoring(m_selected, chosenKind());
}

bool of_frmPersonalMonitoring::cmdDetailsBericht_Click() {
    // A copy, captured by value below, so the file gets the rows as they were at the click even if
    // the list is refilled meanwhile.
    const ReportRows rows = m_entries->reportModel()->rows();
    return runListExport(
        this, monitoringExportName(chosenKind()),
        [rows](const QString& path, QString* error, QStringList* changedLines) {
            return writeExportFile(path, monitoringCsvBytes(rows, changedLines), error);
        },
        [](const QString& path) {
            return getLangText(QStringLiteral("0229")) + QStringLiteral(" '") + path + QStringLiteral("' ") +
                   getLangText(QStringLiteral("0230"));
        });
}

void of_frmPersonalMonitoring::resizeEvent(QResizeEvent* e) {
    ReportWindowFrame::resizeEvent(e);
    const int bar = barHeight();
    const int listHeight = qMax(0, height() - bar - host().statusHeight() - reportTwipsToPixels(900));
    const int staffWidth = reportTwipsToPixels(4065);
    m_staff->setGeometry(0, bar + reportTwipsToPixels(15), staffWidth, listHeight);
    // The entries start 15 twips right of the staff list (4065 + 15 = 4080). Taking off 210 in all
    // leaves about 195 free at the right edge; a window too narrow for that gives width 0.
    m_entries->setGeometry(staffWidth + reportTwipsToPixels(15), bar + reportTwipsToPixels(15),
                           qMax(0, width() - staffWidth - reportTwipsToPixels(210)), listHeight);
}
