/*
 * Lets the user pick a period, runs the fiscal check over it and lists the rows it returns. The
 * two read-only date fields hold the period as text: the popup writes them, and both the popup
 * handler and cmdSuchen_Click parse them again and put them to fiskalPeriodAllowed. The check runs
 * inside the click handler, with the page and the host's window disabled until it returns. The CSV
 * button works apart from this and hands on a folder, not the period.
 */
#include "settings/of_frmFiskalCheck.h"

#include "backoffice/officehost.h"
#include "core/childevents.h"
#include "core/convert.h"
#include "core/journal.h"
#include "core/msgbox.h"
#include "settings/fiskalcheck.h"
#include "settings/pagewidgets.h"
#include "reports/reportperiodpopup.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Shared by the popup handler and cmdSuchen_Click, so that both refuse a period with the same
// words.
void periodTooLong() {
    MsgCstm(QStringLiteral("Der Zeitraum ist mehr als 31 Tage."), QStringLiteral("Zeitraum..."), 2, 1, false,
            {QStringLiteral("Ok")});
}
} // namespace

of_frmFiskalCheck::of_frmFiskalCheck(OfficeHost* host, QWidget* parent) : QWidget(parent), m_host(host) {
    setObjectName(QStringLiteral("of_frmFiskalCheck"));
    chooseFolder = [this] { return browseForFolder(this); };
    auto* layout = new QVBoxLayout(this);
    QWidget* bar = nullptr;
    QHBoxLayout* barLayout = pageHeaderBar(this, &bar);
    auto* label2 = new QLabel(QStringLiteral("Zeitraum (max. 31 Tage):"), bar);
    label2->setObjectName(QStringLiteral("Label2"));
    barLayout->addWidget(label2);
    txtUserDatumVon1 = new QLineEdit(bar);
    txtUserDatumVon1->setObjectName(QStringLiteral("txtUserDatumVon1"));
    txtUserDatumBis1 = new QLineEdit(bar);
    txtUserDatumBis1->setObjectName(QStringLiteral("txtUserDatumBis1"));
    // Read-only, because the texts are parsed later: they come from the popup or the defaults
    // below, not from typing. The event filter turns a click into opening the popup.
    for (QLineEdit* e : {txtUserDatumVon1, txtUserDatumBis1}) {
        e->setReadOnly(true);
        e->setStyleSheet(QStringLiteral("background-color: #C0C0C0;"));
        e->setCursor(Qt::PointingHandCursor);
        e->setMinimumWidth(150);
        e->installEventFilter(this);
        barLayout->addWidget(e);
    }
    auto* check = new QPushButton(QStringLiteral("prüfen"), bar);
    check->setObjectName(QStringLiteral("cmdSuchen"));
    auto* report = new QPushButton(QStringLiteral("detallierter Bericht als CSV"), bar);
    report->setObjectName(QStringLiteral("cmdDetailsBericht"));
    barLayout->addWidget(check);
    barLayout->addWidget(report);
    barLayout->addStretch();
    layout->addWidget(bar);

    LvTB = new QTreeWidget(this);
    LvTB->setObjectName(QStringLiteral("LvTB"));
    LvTB->setRootIsDecorated(false);
    LvTB->setColumnCount(5);
    LvTB->setHeaderLabels({QString(), QStringLiteral("Datum"), QStringLiteral("Auswertung"),
                           QStringLiteral("Bereich"), QStringLiteral("Ergebniss")});
    // Divided by 15 as whole numbers, so 2000 becomes 133 pixels and 2400 becomes 160.
    const int widths[] = {0, 2000, 5000, 1500, 2400};
    for (int c = 0; c < 5; ++c)
        LvTB->setColumnWidth(c, widths[c] / 15);
    LvTB->setColumnHidden(0, true);
    layout->addWidget(LvTB, 1);

    pbCalendUser2 = new ReportPeriodPopup(auditPeriodPopupDesign(true), this);
    pbCalendUser2->setHideWhenTaking(false); // a period too long keeps it open
    // The texts are set first and then parsed back, so the test sees exactly what the fields show.
    // A refused period stays in the fields, which is why cmdSuchen_Click has to test again.
    connect(pbCalendUser2, &ReportPeriodPopup::periodTaken, this, [this](const QString& from, const QString& to) {
        txtUserDatumVon1->setText(from);
        txtUserDatumBis1->setText(to);
        pumpMessages();
        if (fiskalPeriodAllowed(parseDateTimeText(txtUserDatumVon1->text()),
                                parseDateTimeText(txtUserDatumBis1->text())))
            pbCalendUser2->hide();
        else
            periodTooLong();
    });
    connect(check, &QPushButton::clicked, this, &of_frmFiskalCheck::cmdSuchen_Click);
    connect(report, &QPushButton::clicked, this, &of_frmFiskalCheck::cmdDetailsBericht_Click);

    // Read once, so both ends come from the same moment. Opened on 15 March at 14:30, the page
    // offers 5 March 00:00:00 to 15 March 14:30.
    const QDateTime now = QDateTime::currentDateTime();
    txtUserDatumVon1->setText(formatDateText(now.date().addDays(-10)) + QStringLiteral(" 00:00:00"));
    txtUserDatumBis1->setText(formatDateTimeText(now));
    if (host) host->setStatusPanels(QStringLiteral("Fiskal Prüfung"), QStringLiteral(" "));
}

bool of_frmFiskalCheck::eventFilter(QObject* watched, QEvent* event) {
    if (isClosing(this)) return QWidget::eventFilter(watched, event);
    // The press is not swallowed: after the popup is opened it still goes on to the base class.
    if ((watched == txtUserDatumVon1 || watched == txtUserDatumBis1) &&
        event->type() == QEvent::MouseButtonPress)
        pbCalendUser2->open();
    return QWidget::eventFilter(watched, event);
}

void of_frmFiskalCheck::cmdSuchen_Click() {
    const QDateTime from = parseDateTimeText(txtUserDatumVon1->text());
    const QDateTime to = parseDateTimeText(txtUserDatumBis1->text());
    if (!fiskalPeriodAllowed(from, to)) {
        periodTooLong();
        return;
    }
    QWidget* window = m_host ? m_host->hostWindow() : nullptr;
    // The page is disabled as well as the window, since without a host there is no window to lock.
    if (window) window->setEnabled(false);
    setEnabled(false);
    setCursor(Qt::WaitCursor);
    LvTB->clear();
    const FiskalCheckResult result = runFiskalCheck(from, to);
    // The tree owns the items. The first text belongs to the hidden column 0, so the four visible
    // values start at column 1.
    for (const FiskalRow& r : result.rows)
        new QTreeWidgetItem(LvTB, {QString(), r.time, r.auswertung, r.area, r.result});
    // Unlocked before any message appears, whether or not the check was complete.
    unsetCursor();
    setEnabled(true);
    if (window) window->setEnabled(true);
    // An aborted check takes precedence: its rows stay listed, and the note on changed lines is
    // then not shown.
    if (!result.complete())
        systemMessage(
            result.error +
                QStringLiteral("\r\n\r\nDie Prüfung wurde abgebrochen; die Liste ist unvollständig."),
            QString(), 3, this);
    else if (!result.changedLines.isEmpty())
        systemMessage(changedLinesNote(QStringLiteral("Checksum.csv"), result.changedLines), QString(), 0,
                      this);
}

void of_frmFiskalCheck::cmdDetailsBericht_Click() {
    // An unset chooseFolder counts as cancelled, because calling an empty std::function would
    // throw.
    const QString folder = chooseFolder ? chooseFolder() : QString();
    if (folder.isEmpty()) return;
    pumpMessages();
    const FileWriteResult copied = copyFiskalReport(folder);
    systemMessage(copied ? QStringLiteral("Der Vorgang wurde erfolgreich abgeschlossen!")
                         : QStringLiteral("Beim Export ist ein Fehler aufgetreten; der Bericht wurde nicht "
                                          "gespeichert.\r\n") +
                               copied.error(),
                  QString(), copied ? 0 : 3, this);
}
