/*
 * Shows one of two reports in a two-column list and prints the one shown. Each show function sets
 * the title and m_mode, then hands a freshly built view to fill, which keeps the rows in m_rows.
 * printReport works from m_mode and m_rows alone, so these two have to be set together; the list
 * widget is never read back.
 */
#include "reports/xreportpanel.h"

#include "core/convert.h"
#include "core/language.h"
#include "core/msgbox.h"
#include "pos/frmmain.h"
#include "pos/functionpanel.h"
#include "pos/posservices.h"
#include "pos/poswindows.h"
#include "reports/xreportprint.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// The child widgets get the panel as parent, which deletes them with it.
XReportPanel::XReportPanel(QWidget* parent)
    : QWidget(parent), m_title(new QLabel(this)), m_list(new QTreeWidget(this)),
      m_print(new QPushButton(QStringLiteral("drucken"), this)) {
    setObjectName(poswindows::XReportPanel);
    m_title->setObjectName(QStringLiteral("Label5"));
    m_list->setObjectName(QStringLiteral("lvStat1"));
    m_print->setObjectName(QStringLiteral("cmdPrintAbschlag"));
    m_list->setColumnCount(2);
    m_list->setHeaderHidden(true);
    m_list->setRootIsDecorated(false);
    m_list->setColumnWidth(0, 2800 / 15);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_print);
    connect(m_print, &QPushButton::clicked, this, [this] {
        (void)printReport(); // says a failed print itself
    });
}

// List and m_rows are replaced before the error is looked at, so the rows of an earlier report do
// not remain under the new title.
void XReportPanel::fill(const XReportView& view) {
    m_list->clear();
    m_rows = view.rows;
    if (!view.ok()) {
        Msg(view.error, 0, QStringLiteral("Datenbank"), 16, 0, false);
        return;
    }
    // as_const keeps the loop from detaching the shared list. value() gives an empty text where a
    // row has fewer than two cells.
    for (const SettlementRow& row : std::as_const(m_rows)) {
        auto* item = new QTreeWidgetItem(m_list, QStringList{row.value(0), row.value(1)});
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    }
}

void XReportPanel::showXReport() {
    m_title->setText(getLangText(QStringLiteral("0506")));
    m_mode = QStringLiteral("1");
    // Whole seconds: the texts the report shows are the bounds it uses.
    const QDateTime from = parseDateTimeText(formatDateTimeText(xReportOpenPeriodStart()));
    const QDateTime to = parseDateTimeText(formatDateTimeText(QDateTime::currentDateTime()));
    fill(buildXReportView(from, to, XReportOpenPeriod));
}

// Title and both bounds come from the same date, so they name the same month even if midnight
// passes meanwhile.
void XReportPanel::showMonthReport(const QDate& today) {
    m_title->setText(getLangText(QStringLiteral("0489")) + QLatin1Char('\n') +
                     getLangText(QStringLiteral("0490")) + QLatin1Char(' ') + systemMonthName(today.month()));
    m_mode = QStringLiteral("2");
    fill(buildXReportView(monthReportStart(today), monthReportEnd(today), XReportMonth));
}

bool XReportPanel::printReport() {
    // Before a report is opened m_mode is empty and reads as 0, which is neither mode: the call
    // returns false without a message.
    const int mode = m_mode.toInt();
    if (mode != XReportOpenPeriod && mode != XReportMonth) return false;
    const PrintResult result = printXReport(mode, m_rows);
    if (result.failed()) Msg(result.error, 0, xReportTitle(mode), 48, 0, false);
    return result.ok();
}
