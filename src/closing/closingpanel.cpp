/*
 * Runs the daily closing from one panel: it shows the cash summary of the open period, books a
 * withdrawal beforehand, takes the result of a cash count and then creates the closing. The
 * handlers share m_summary, which showKassenbestand recomputes and from which the difference check
 * and the count dialog read. The counted cash lives in the host when it supplies the functions for
 * it, with a copy kept here. openPanel has to run before a closing, because it records the last
 * closing number that the request carries along.
 */
#include "closing/closingpanel.h"

#include "billing/billbooking.h"
#include "closing/closingperiod.h"
#include "closing/frmzaehlprotokoll.h"
#include "core/convert.h"
#include "core/database.h"
#include "core/dbfailure.h"
#include "core/journal.h"
#include "core/language.h"
#include "core/lookups_orders.h"
#include "core/lookups_staff.h"
#include "core/msgbox.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "core/sqldialect.h"
#include "core/windowhold.h"
#include "pos/touchbutton.h"
#include "printing/cashdrawer.h"
#include "printing/templatereceipts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// There are 1440 twips to the inch, so 15 make a pixel at 96 dpi: a column of 3450 becomes 230
// pixels wide.
constexpr int kTwipsPerPixel = 15;

// The milliseconds are dropped, so a time taken here agrees with its text, which is shown to the
// second.
QDateTime nowToSecond() {
    QDateTime t = QDateTime::currentDateTime();
    t.setTime(QTime(t.time().hour(), t.time().minute(), t.time().second()));
    return t;
}

// The exclusive end of "until now" for the cash summary: the current second
// included, so a withdrawal booked a moment ago shows at once.
QDateTime summaryEnd() {
    // At 14:30:05.7 the end is 14:30:06, and a bill dated 14:30:05 still lies before it.
    return nowToSecond().addSecs(1);
}

TouchButton* makeButton(const QString& name, const QString& text, QWidget* parent) {
    auto* b = new TouchButton(text, parent);
    b->setObjectName(name);
    b->setMinimumHeight(60);
    return b;
}

QTreeWidget* makeList(const QString& name, QWidget* parent) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setRootIsDecorated(false);
    list->setHeaderHidden(true);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    return list;
}

} // namespace

// The widest row sets the number of columns, so rows of different length fit in one list and
// shorter ones leave their last cells empty.
void showReportRows(QTreeWidget* list, const ReportRows& rows) {
    list->clear();
    int columns = 0;
    for (const ReportRow& r : rows)
        columns = std::max(columns, int(r.size()));
    // Without rows one column remains.
    list->setColumnCount(std::max(columns, 1));
    QList<QTreeWidgetItem*> items;
    for (const ReportRow& r : rows)
        items << new QTreeWidgetItem(QStringList(r));
    // The items are built without a parent and handed over in one call; from then on the list owns
    // them, and its next clear() deletes them.
    list->addTopLevelItems(items);
}

ClosingPanel::ClosingPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pbF4"));
    auto* root = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("Z-Abschlag / Tagesabschluss"), this);
    heading->setObjectName(QStringLiteral("Label8"));
    QFont hf = heading->font();
    hf.setPointSize(16);
    hf.setBold(true);
    heading->setFont(hf);
    root->addWidget(heading);
    m_lblZAbDatum = new QLabel(QStringLiteral("für"), this);
    m_lblZAbDatum->setObjectName(QStringLiteral("lblZAbDatum"));
    root->addWidget(m_lblZAbDatum);

    m_lvZabschlag = makeList(QStringLiteral("lvZabschlag"), this);
    m_lvZabschlag->setColumnCount(2);
    m_lvZabschlag->header()->resizeSection(0, 3450 / kTwipsPerPixel);
    m_lvZabschlag->header()->resizeSection(1, 2580 / kTwipsPerPixel);
    root->addWidget(m_lvZabschlag, 1);

    auto* withdrawal = new QHBoxLayout;
    auto* question =
        new QLabel(QStringLiteral("Soll vor dem Tagesabschluss eine Geld-Entnahme erstellt werden?"), this);
    question->setObjectName(QStringLiteral("lblZEntnahme"));
    question->setWordWrap(true);
    m_txtZEntnahme = new QLineEdit(QStringLiteral("0"), this);
    m_txtZEntnahme->setObjectName(QStringLiteral("txtZEntnahme"));
    m_txtZEntnahme->setAlignment(Qt::AlignRight);
    m_cmdZEntnahme = makeButton(QStringLiteral("cmdZEntnahme"), QStringLiteral("Entnahme"), this);
    withdrawal->addWidget(question, 1);
    withdrawal->addWidget(m_txtZEntnahme);
    withdrawal->addWidget(m_cmdZEntnahme);
    root->addLayout(withdrawal);

    auto* actions = new QHBoxLayout;
    m_cmdZprotokoll = makeButton(QStringLiteral("cmdZprotokoll"), QStringLiteral("Zählprotokoll"), this);
    m_cmdStart = makeButton(QStringLiteral("cmdStart"), QStringLiteral("ausführen"), this);
    actions->addWidget(m_cmdZprotokoll);
    actions->addWidget(m_cmdStart);
    root->addLayout(actions);

    // The report of each closing lands here before it is printed.
    m_lvTemp = makeList(QStringLiteral("lvTemp"), this);
    m_lvTemp->setColumnCount(3);
    for (int i = 0; i < 3; ++i)
        m_lvTemp->header()->resizeSection(i, kZReportColumnWidths[i] / kTwipsPerPixel);
    m_lvTemp->hide();

    // The difference panel, in front of the panel while it is shown.
    m_pbZEntnahme = new QWidget(this);
    // This widget is in no layout, so showing it does not shift the others, and cmdStart_Click
    // must give it its place each time.
    m_pbZEntnahme->setObjectName(QStringLiteral("pbZEntnahme"));
    m_pbZEntnahme->setAutoFillBackground(true);
    auto* diff = new QVBoxLayout(m_pbZEntnahme);
    m_lblZConform1 = new QLabel(m_pbZEntnahme);
    m_lblZConform1->setObjectName(QStringLiteral("lblZConform1"));
    m_lblZConform2 = new QLabel(m_pbZEntnahme);
    m_lblZConform2->setObjectName(QStringLiteral("lblZConform2"));
    m_lblZConform2->setWordWrap(true);
    auto* diffButtons = new QHBoxLayout;
    auto* done =
        makeButton(QStringLiteral("cmdZabDone"), QStringLiteral("trotzdem ausführen"), m_pbZEntnahme);
    auto* correct =
        makeButton(QStringLiteral("cmdZabKorrektur"), QStringLiteral("korrigieren"), m_pbZEntnahme);
    diffButtons->addWidget(done);
    diffButtons->addWidget(correct);
    diff->addWidget(m_lblZConform1);
    diff->addWidget(m_lblZConform2);
    diff->addLayout(diffButtons);
    m_pbZEntnahme->hide();

    connect(m_cmdStart, &QPushButton::clicked, this, &ClosingPanel::cmdStart_Click);
    connect(done, &QPushButton::clicked, this, &ClosingPanel::cmdZabDone_Click);
    connect(correct, &QPushButton::clicked, this, &ClosingPanel::cmdZabKorrektur_Click);
    connect(m_cmdZEntnahme, &QPushButton::clicked, this, &ClosingPanel::cmdZEntnahme_Click);
    connect(m_cmdZprotokoll, &QPushButton::clicked, this, &ClosingPanel::cmdZprotokoll_Click);
}

void ClosingPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, for example after minimising, and must not
    // reset what is typed. While a closing runs, a show must not start the panel afresh either.
    if (m_openOnShow && !m_running && !event->spontaneous()) openPanel();
}

// The host's value wins over the panel's own copy, so whoever changes the count has to write both.
double ClosingPanel::counted() const {
    return m_host.countedCash ? m_host.countedCash() : m_ownCounted;
}

void ClosingPanel::wait(int ms) {
    // A pause of 0 still lets waiting events through once, so callers must expect other handlers
    // to run here.
    if (ms <= 0)
        pumpMessages();
    else
        pauseKeepingScreenAlive(ms);
}

// The empty style sheet takes the colour off again and gives the field its inherited look back.
void ClosingPanel::markAmountInvalid(bool invalid) {
    m_txtZEntnahme->setStyleSheet(invalid ? QStringLiteral("background-color: #FFC0C0;") : QString());
}

void ClosingPanel::openPanel() {
    cleanupTische();
    const QDateTime start = getOpenPeriodStart();
    const QDateTime now = nowToSecond();
    // Remembered as the state the operator saw; runClosingSequence passes it on as the expected
    // last number.
    m_lastNrSeen = QString::number(lastZNummerOn(objConn()));
    m_lblZAbDatum->setText(QStringLiteral("vom ") + formatDateTimeText(start) + QStringLiteral(" bis ") +
                           formatDateTimeText(now));
    m_txtZEntnahme->setText(QStringLiteral("0"));
    markAmountInvalid(false);
    showKassenbestand(start, summaryEnd());
    m_pbZEntnahme->hide();
    // This also ends the lock that a shown difference or a finished closing leaves on the button.
    m_cmdStart->setEnabled(true);
}

void ClosingPanel::showKassenbestand(const QDateTime& von, const QDateTime& bis) {
    // The whole summary is kept, not just its rows, since cmdStart_Click decides by its difference
    // flag. After a booking or a new count it must be computed again, or that decision rests on
    // old figures.
    m_summary = computeKassenbestand(von, bis, dblStartGeld, counted());
    m_lvZabschlag->clear();
    for (const QStringList& row : m_summary.rows)
        m_lvZabschlag->addTopLevelItem(new QTreeWidgetItem(row));
}

void ClosingPanel::cmdStart_Click() {
    // A missing or unreadable setting counts as 0, and the closing then starts without asking
    // about a difference.
    if (readSettingInt(QStringLiteral("GLOBAL"), QStringLiteral("ZProtokol")).value_or(0) == 1 &&
        m_summary.kassenDifferenz) {
        // A sixth of the width stays free on each side and a quarter of the height above and
        // below: a panel of 900 × 600 gets a box of 600 × 300.
        m_pbZEntnahme->setGeometry(rect().adjusted(width() / 6, height() / 4, -width() / 6, -height() / 4));
        m_pbZEntnahme->show();
        m_pbZEntnahme->raise();
        // Row 5 is the cash difference and column 1 its amount with currency; value() yields an
        // empty text should the row be absent.
        m_lblZConform1->setText(QStringLiteral("Bargeld-Differenz beträgt ") +
                                m_summary.rows.value(5).value(1));
        m_lblZConform2->setText(QStringLiteral("Der eingegebene Kassenbestand (Ist) stimmt nicht mit dem "
                                               "Kassenendbestand (Soll) überein.\r\n\r\nKorrigieren Sie Ihre "
                                               "Angaben im Zählprotokoll"));
        // Locked while the question stands, so the closing goes on through one of its two buttons.
        m_cmdStart->setEnabled(false);
        return;
    }
    runClosingSequence();
}

void ClosingPanel::cmdZabDone_Click() {
    m_pbZEntnahme->hide();
    runClosingSequence();
}

void ClosingPanel::cmdZabKorrektur_Click() {
    // Neither count nor summary changes here, so pressing start again without a new count brings
    // the same question back.
    m_cmdStart->setEnabled(true);
    m_pbZEntnahme->hide();
}

void ClosingPanel::runClosingSequence() {
    // One closing at a time from this panel: the closing lets events through.
    if (m_running) return;
    m_running = true;
    // The destructor clears m_running on every way out, the early return after a failed closing
    // included; otherwise the panel would accept no further closing.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_running};
    m_cmdStart->setEnabled(false);
    ZClosingRequest request;
    request.operatorId = strKellnerID;
    request.zaehlFlag = 1;
    request.countedCash = counted();
    request.expectedLastNr = m_lastNrSeen;
    // With no number seen there is nothing to compare, so the check is switched off instead of
    // expecting an empty one.
    request.checkExpectedLastNr = !m_lastNrSeen.isEmpty();
    m_lastClosing = createZAbschlag(request);
    // The count is used up whether the closing succeeded or not. This has to come after the
    // request has read it and before openPanel recomputes the summary, which then starts from a
    // count of 0.
    if (m_host.setCountedCash) m_host.setCountedCash(0);
    m_ownCounted = 0;

    if (!m_lastClosing.ok) {
        Msg(m_lastClosing.error, 0, QStringLiteral("Z-Abschlag..."), m_lastClosing.refused ? 1 : 3, 1, false);
        // The period shown may be another one now.
        openPanel();
        return;
    }
    showReportRows(m_lvTemp, m_lastClosing.report);
    m_lblZAbDatum->setText(getLangText(QStringLiteral("0496")) + QLatin1Char(' '));
    MsgCstm(getLangText(QStringLiteral("0496")), QStringLiteral("Z-Abschlag..."), 2, 1, false,
            {QStringLiteral("Ok")});
    // The closing is already stored at this point, so a failed print is reported and the sequence
    // carries on.
    if (m_lastClosing.printed.failed())
        Msg(QStringLiteral(
                "Der Z-Abschlag Nr. %1 ist gespeichert, aber der Bericht wurde nicht gedruckt: %2\n"
                "Er kann über das Z-Abschlag-Journal nachgedruckt werden.")
                .arg(m_lastClosing.nr, m_lastClosing.printed.error),
            0, QStringLiteral("Z-Abschlag..."), 1, 1, false);
    m_cmdStart->setEnabled(false);
    wait(m_pauseMs);
    // A further closing without reopening the panel then expects the number just given.
    m_lastNrSeen = m_lastClosing.nr;
    // The start is read anew because the closing has begun another period.
    showKassenbestand(getOpenPeriodStart(), summaryEnd());
    m_txtZEntnahme->setText(QStringLiteral("0"));
    update();
    if (m_host.showTischplan) m_host.showTischplan();
}

void ClosingPanel::cmdZEntnahme_Click() {
    const std::optional<int> allowed = readUserRight(strKellnerID.toLongLong(), 6);
    // No value means the right could not be read, which is kept apart from a right of 0: the first
    // reports the database failure, the second leads to the admin gate.
    if (!allowed) {
        sayDatabaseFailure(kRightsUnreadable, sql::connectionLostText(), this);
        return;
    }
    if (*allowed == 0) {
        if (m_host.openAdminGate) m_host.openAdminGate(6);
        return;
    }
    const auto amount = parseTypedAmount(m_txtZEntnahme->text());
    // Text that is no amount, 0 and negative amounts stop here, before anything is booked; the
    // direction is told by the withdrawal flag and not by a sign.
    if (!amount || *amount <= 0) {
        markAmountInvalid(true);
        return;
    }
    markAmountInvalid(false);
    CashSlipBooking slip;
    slip.withdrawal = true;
    slip.amount = *amount;
    slip.taxRate = 0;
    slip.operatorId = strKellnerID;
    const BookingResult booked = bookEinAusBon(slip);
    // The typed amount stays in the field after a failure, and no receipt is printed for a slip
    // that was not booked.
    if (!booked.ok) {
        Msg(QStringLiteral("Die Entnahme wurde nicht gebucht: ") + booked.error, 0,
            QStringLiteral("Entnahme"), 3, 1, false);
        return;
    }
    EinAusBonValues receipt;
    receipt.belegNr = booked.rechnungsnr;
    receipt.withdrawal = 1;
    receipt.amount = *amount;
    receipt.taxRate = 0;
    receipt.subject = QStringLiteral("BAR-Geld Entnahme");
    receipt.operatorId = strKellnerID;
    // Printed after booking because the receipt carries the number the booking returned. A print
    // failure does not undo the booking; it is added to the closing message below.
    const PrintResult printed = printEinAusBon(receipt);
    wait(m_pauseMs);
    showKassenbestand(getOpenPeriodStart(), summaryEnd());
    m_txtZEntnahme->setText(QStringLiteral("0"));
    update();
    QString text = getLangText(QStringLiteral("0483")) + QStringLiteral(" BAR-Geld Entnahme ") +
                   getLangText(QStringLiteral("0484"));
    if (printed.failed()) text += QStringLiteral("\nDer Beleg wurde nicht gedruckt: ") + printed.error;
    systemMessage(text, QStringLiteral("Entnahme"), 0, this);
}

void ClosingPanel::cmdZprotokoll_Click() {
    // A drawer that does not open is seen at once; nothing is said.
    (void)openKassenlade();
    if (m_count) m_count->close();
    // The old count is void once a new one begins, so leaving the dialog without saving leaves 0
    // as counted cash.
    if (m_host.setCountedCash) m_host.setCountedCash(0);
    m_ownCounted = 0;
    auto* dialog = new frmZaehlprotokoll(window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_count = dialog;
    // Row 3 is the expected cash, passed as the text shown in the list, currency included.
    dialog->setBestand(m_summary.rows.value(3).value(1));
    connect(dialog, &frmZaehlprotokoll::saved, this, [this](double countedCash) {
        if (m_host.setCountedCash) m_host.setCountedCash(countedCash);
        m_ownCounted = countedCash;
        // With a host, the command word makes the POS screen refresh the summary through its own
        // service; a panel on its own does it directly.
        if (m_host.postCommand) {
            m_host.postCommand(QStringLiteral("zabrechnung"));
        } else {
            wait(m_pauseMs);
            showKassenbestand(getOpenPeriodStart(), summaryEnd());
        }
    });
    // The size must be settled before the move, which centres by it: in a window 1000 wide at x 0,
    // a dialog of 400 lands at 300.
    dialog->adjustSize();
    const QWidget* screen = window();
    dialog->move(screen->x() + screen->width() / 2 - dialog->width() / 2,
                 screen->y() + screen->height() / 2 - dialog->height() / 2);
    // Its keys stay on the screen under a window manager's title bar.
    keepWindowOnScreen(dialog);
    dialog->show();
}
