/*
 * Lists the orders that are still open and lets staff book the marked one or the whole list, in
 * two dialogs that share one base class. The base builds the list and the two closing buttons; a
 * derived constructor adds its own buttons and then calls setUpOpenOrders, which reads the orders
 * into m_orders and the tree. Both closing slots follow the same path: book, report failures
 * against the old list, read the list again, then call afterClosing. frmOpenOrder comes up when
 * the till program is about to end and leads back to the till or on to the end. of_frmOpenOrder
 * sits over a main window and opens a further page once no order is left.
 */
#include "billing/frmopenorder.h"

#include "core/convert.h"
#include "core/database.h"
#include "core/journal.h"
#include "core/language.h"
#include "core/lookups_orders.h"
#include "core/msgbox.h"
#include "core/numbertext.h"
#include "core/programend.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "core/windowhold.h"
#include "core/windowregistry.h"
#include "pos/frmmain.h"
#include "pos/orderdialogs.h"
#include "pos/poswindows.h"
#include "pos/touchbutton.h"
#include "printing/receiptnumbers.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Twips to pixels at 96 dpi.
int px(int twips) {
    // Integer division drops the remainder: 735 twips give 49 pixels, 500 give 33.
    return twips / 15;
}

// The parent owns the button. The object name is set here because the form's widgets carry fixed
// names apart from their captions.
QPushButton* button(const QString& name, const QString& caption, QWidget* parent) {
    auto* b = new TouchButton(caption, parent);
    b->setObjectName(name);
    b->setMinimumHeight(px(735));
    return b;
}

} // namespace

// Builds the widgets only and leaves the list empty. The derived constructor has to call
// setUpOpenOrders itself, after it has added its buttons.
OpenOrdersDialog::OpenOrdersDialog(const Options& options, QWidget* parent)
    : QDialog(parent), m_options(options) {
    setWindowTitle(QStringLiteral(" Belamir Rivesk"));
    auto* layout = new QVBoxLayout(this);
    auto* warning = new QLabel(QStringLiteral("WARNUNG!"), this);
    warning->setObjectName(QStringLiteral("Label1"));
    QFont big = warning->font();
    big.setPointSize(24);
    big.setBold(true);
    warning->setFont(big);
    warning->setStyleSheet(QStringLiteral("color: red;"));
    auto* text = new QLabel(QStringLiteral("Im Moment sind die folgende Bestellungen noch offen."), this);
    text->setObjectName(QStringLiteral("Label2"));
    QFont mid = text->font();
    mid.setPointSize(12);
    text->setFont(mid);
    text->setWordWrap(true);
    layout->addWidget(warning);
    layout->addWidget(text);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("lvOpenOrder"));
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(m_list, 1);
    // The row index is the only link between a clicked item and its order, so the tree must keep
    // the order of m_orders. Turning on sorting in the tree would make a click select the wrong
    // order.
    connect(m_list, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { lvOpenOrder_ItemClick(m_list->indexOfTopLevelItem(item)); });

    auto* closeRow = new QHBoxLayout;
    m_bonSave = button(QStringLiteral("cmdBonSave"), QStringLiteral("markierte abschließen"), this);
    m_allBonSave = button(QStringLiteral("cmdAllBonSave"), QStringLiteral("Alle offene abschließen"), this);
    closeRow->addWidget(m_bonSave);
    closeRow->addWidget(m_allBonSave);
    layout->addLayout(closeRow);
    connect(m_bonSave, &QPushButton::clicked, this, &OpenOrdersDialog::cmdBonSave_Click);
    connect(m_allBonSave, &QPushButton::clicked, this, &OpenOrdersDialog::cmdAllBonSave_Click);
    // An empty row at the bottom; the derived dialogs put their own buttons into its layout.
    m_buttons = new QWidget(this);
    m_buttons->setLayout(new QHBoxLayout);
    m_buttons->layout()->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_buttons);
}

// Can be called again at any time: it drops the old rows, reads the open orders afresh and resets
// the selection and both closing buttons.
void OpenOrdersDialog::setUpOpenOrders() {
    m_list->clear();
    const bool wide = m_options.pos;
    m_list->setColumnCount(11);
    m_list->setHeaderLabels({QString(), QString(), getLangText(QStringLiteral("0066")),
                             getLangText(QStringLiteral("0067")), getLangText(QStringLiteral("0068")),
                             getLangText(QStringLiteral("0069"))});
    // Widths in twips for the first six columns, wider for the till: column 2 gets 2600 / 15 = 173
    // pixels there and 126 otherwise. A width of 0 hides the column, so the order number in column
    // 0 is not seen.
    const int widths[] = {0, 500, wide ? 2600 : 1900, wide ? 2600 : 1900, wide ? 2000 : 1200, wide ? 2000 : 1200};
    for (int c = 0; c < 11; ++c) {
        // The test c < 6 must come first, as widths has only six entries. Columns 6 to 10 take the
        // hiding branch and merely carry values of the order.
        if (c < 6 && widths[c] > 0)
            m_list->setColumnWidth(c, px(widths[c]));
        else
            m_list->setColumnHidden(c, true);
    }
    m_list->headerItem()->setTextAlignment(4, Qt::AlignRight);
    m_list->headerItem()->setTextAlignment(5, Qt::AlignHCenter);

    // An empty setting counts as off, just like "0"; any other text turns the floor mode on.
    const bool floorMode = readSetting(QStringLiteral("GLOBAL"), QStringLiteral("TischFunktion")).trimmed() !=
                               QLatin1String("0") &&
                           !readSetting(QStringLiteral("GLOBAL"), QStringLiteral("TischFunktion")).trimmed().isEmpty();
    // The till passes its own kassenId, the other dialog passes 0.
    m_orders = listOpenOrders(objConn(), m_options.pos ? m_options.kassenId : 0, floorMode);
    for (const OpenOrderRow& o : std::as_const(m_orders)) {
        auto* item = new QTreeWidgetItem(m_list);
        item->setText(0, QString::number(o.bonNr));
        item->setText(1, QString::number(o.running));
        item->setText(2, o.area);
        item->setText(3, o.table);
        item->setText(4, formatAmount(o.amount));
        item->setTextAlignment(4, Qt::AlignRight | Qt::AlignVCenter);
        item->setText(5, o.personalId);
        item->setTextAlignment(5, Qt::AlignCenter);
        item->setText(6, QString::number(o.kundenNr));
        item->setText(7, plainNumberText(o.kundenRabatt));
        item->setText(8, QString::number(o.settMode));
        item->setText(9, QString::number(o.ebeneId));
        item->setText(10, QString::number(o.tischNr));
    }
    pumpMessages();
    // A row number from the previous list may now mean another order, so nothing stays selected
    // and the button for the marked order waits for a new click.
    m_selected = -1;
    m_bonSave->setEnabled(false);
    // The right to close orders is asked only at the till; the other dialog enables the button
    // without it. An empty list does not disable it, but the click handler then returns at once.
    m_allBonSave->setEnabled(!m_options.pos || mayCloseOpenOrders(m_options.operatorId, m_options.kassenId));
}

void OpenOrdersDialog::lvOpenOrder_ItemClick(int row) {
    // indexOfTopLevelItem gives -1 for an item it does not find, which ends here.
    if (row < 0 || row >= m_orders.size()) return;
    m_selected = row;
    m_list->setCurrentItem(m_list->topLevelItem(row));
    m_bonSave->setEnabled(!m_options.pos || mayCloseOpenOrders(m_options.operatorId, m_options.kassenId));
}

// Must run before setUpOpenOrders, because it finds the order for each failed closing by bonNr in
// m_orders, and the new reading replaces that list. Orders with nothing to bill are gathered into
// one message. Of the other failures the last one is kept: if the second and the fourth closing
// fail, the text of the fourth is shown.
void OpenOrdersDialog::showFailures(const QList<OpenOrderClosing>& closings) {
    m_lastFailure.clear();
    QStringList empty;
    for (const OpenOrderClosing& c : closings) {
        if (c.booking.ok) continue;
        for (const OpenOrderRow& o : std::as_const(m_orders)) {
            if (o.bonNr != c.bonNr) continue;
            if (c.nothingToBill)
                empty << openOrderEmptyText(o);
            else
                m_lastFailure = openOrderFailedText(o, c.booking.error);
        }
    }
    // Orders paid at another terminal since the list was read: said, not
    // booked a second time.
    if (!empty.isEmpty())
        MsgCstm(empty.join(QLatin1Char('\n')), QStringLiteral("Offene Bestellungen"), 2, 1, false,
                {QStringLiteral("Ok")});
    if (!m_lastFailure.isEmpty())
        MsgCstm(m_lastFailure, QStringLiteral("Offene Bestellungen"), 3, 1, false, {QStringLiteral("Ok")});
}

void OpenOrdersDialog::cmdBonSave_Click() {
    // The button's state is checked before the dialog is disabled below, since a disabled dialog
    // makes its buttons report disabled too.
    if (m_selected < 0 || m_selected >= m_orders.size() || !m_bonSave->isEnabled()) return;
    // Blocks further clicks while the booking runs and messages are pumped, so the same order
    // cannot be started twice from here.
    setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const OpenOrderClosing c = closeOpenOrder(objConn(), m_orders.at(m_selected), m_book);
    pumpMessages();
    showFailures({c});
    // Sets the button states while the dialog is still disabled. Qt remembers them and they take
    // effect with setEnabled(true) below.
    setUpOpenOrders();
    QApplication::restoreOverrideCursor();
    setEnabled(true);
    // The till screen may still hold the customer, discount and order number of the order just
    // handled, so they are set back to 0. Without a till screen there is nothing to reset.
    if (frmMain* screen = frmMain::instance()) {
        screen->lngKundenID = 0;
        screen->dblKRabatt = 0;
        screen->lngBonNr = 0;
    }
    // Stays last, because it may close the dialog; by then the cursor and the enabled state are
    // restored.
    afterClosing();
}

void OpenOrdersDialog::cmdAllBonSave_Click() {
    if (m_orders.isEmpty() || !m_allBonSave->isEnabled()) return;
    setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Works on the list as last read, not on a fresh one, so an order may have been settled
    // elsewhere in the meantime.
    const QList<OpenOrderClosing> closings = closeAllOpenOrders(objConn(), m_orders, m_book);
    showFailures(closings);
    setUpOpenOrders();
    QApplication::restoreOverrideCursor();
    setEnabled(true);
    if (frmMain* screen = frmMain::instance()) screen->lngKundenID = 0;
    afterClosing();
}

// --- frmOpenOrder ----------------------------------------------------------------

frmOpenOrder::frmOpenOrder(QWidget* parent)
    : OpenOrdersDialog(Options{true, intKassenID, strKellnerID}, parent) {
    setObjectName(QStringLiteral("frmOpenOrder"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // showOpenOrdersAtEnd creates the dialog without a parent and keeps no pointer, so closing is
    // what frees it.
    setAttribute(Qt::WA_DeleteOnClose);
    m_exit = new TouchButton(QStringLiteral("zurück zur Kasse"), buttonRow());
    m_exit->setObjectName(QStringLiteral("cmdExit"));
    m_next = new TouchButton(QStringLiteral("Programm beenden"), buttonRow());
    m_next->setObjectName(QStringLiteral("cmdNext"));
    for (QPushButton* b : {m_exit, m_next}) {
        b->setMinimumHeight(px(735));
        buttonRow()->layout()->addWidget(b);
    }
    connect(m_exit, &QPushButton::clicked, this, &frmOpenOrder::cmdExit_Click);
    connect(m_next, &QPushButton::clicked, this, &frmOpenOrder::cmdNext_Click);
    translateForm(this, QStringLiteral("frmOpenOrder"));
    setUpOpenOrders();

    // 10800 x 9915 twips, never larger than the screen (or the POS panel).
    QSize size(px(10800), px(9915));
    if (const QScreen* screen = QApplication::primaryScreen()) {
        const QRect avail = screen->availableGeometry();
        // 10800 x 9915 twips are 720 x 661 pixels. With 1024 x 600 available, the height is cut to
        // 560, since 40 pixels are kept free.
        size = size.boundedTo(avail.size() - QSize(0, 40));
        setFixedSize(size);
        move(avail.center() - QPoint(size.width() / 2, size.height() / 2));
    } else {
        setFixedSize(size);
    }
}

void frmOpenOrder::cmdExit_Click() {
    reject();
}

// The command for the table plan is queued with a zero timer and runs from the event loop, after
// the dialog has closed. It hangs on qApp and captures nothing of the dialog, which may be deleted
// by then.
void frmOpenOrder::reject() {
    // "zurück zur Kasse", Escape and the window's close all go back to the
    // POS screen: the close gives it its input back (the hold of
    // showOpenOrdersAtEnd), then it shows its table plan.
    QDialog::reject();
    // The program's end closes it too: then there is no way back.
    if (!m_ending) QTimer::singleShot(0, qApp, [] { postPosCommand(QStringLiteral("tisch")); });
}

void frmOpenOrder::cmdNext_Click() {
    // Set before the call, because ending the program can close this dialog while the call is
    // still running, and reject must then not post the way back to the till.
    m_ending = true;
    // The orders stay open for the next start.
    if (leaveAfterOpenOrders() == LeaveResult::Ended) return;
    // The backup dialog ends the program; this dialog waits behind it.
}

// Returns false when no table is open and no dialog is needed. True means the dialog is up, not
// that staff have decided: show() does not wait, and the choice arrives later through its buttons.
bool showOpenOrdersAtEnd(QWidget* pos) {
    if (countOpenTables() <= 0) return false;
    auto* dialog = new frmOpenOrder(nullptr);
    // The screen stays disabled until the dialog ends, by whatever way.
    if (pos) holdWhileOpen(dialog, pos);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    return true;
}

// --- of_frmOpenOrder -------------------------------------------------------------

of_frmOpenOrder::of_frmOpenOrder(QWidget* mainWindow, std::function<void()> openPage)
    : OpenOrdersDialog(Options{false, intKassenID, strKellnerID}, mainWindow), m_main(mainWindow),
      m_openPage(std::move(openPage)) {
    setObjectName(QStringLiteral("of_frmOpenOrder"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setStyleSheet(QStringLiteral("of_frmOpenOrder { border: 1px solid #404040; }"));
    m_cancel = new TouchButton(QStringLiteral("X"), buttonRow());
    m_cancel->setObjectName(QStringLiteral("imgCancel"));
    m_cancel->setMinimumHeight(px(600));
    buttonRow()->layout()->addWidget(m_cancel);
    connect(m_cancel, &QPushButton::clicked, this, &QWidget::close);
    translateForm(this, QStringLiteral("of_frmOpenOrder"));
    setUpOpenOrders();
    const QSize size(px(7395), px(6960));
    setFixedSize(size);
    // Centred over the main window; without one, the position is left to the window system.
    if (mainWindow) {
        const QRect g = mainWindow->frameGeometry();
        move(g.center() - QPoint(size.width() / 2, size.height() / 2));
    }
}

// Closing deletes the dialog, so the main window gets its input and the front place back here,
// whether the X or afterClosing closed it.
of_frmOpenOrder::~of_frmOpenOrder() {
    if (m_main) {
        m_main->setEnabled(true);
        m_main->raise();
        m_main->activateWindow();
    }
}

// While orders are left, for example after a failed booking, the dialog stays open with the list
// just read. m_count, when set, replaces the count from countOpenTables.
void of_frmOpenOrder::afterClosing() {
    const int left = m_count ? m_count() : countOpenTables();
    if (left > 0) return;
    // The main window is enabled before the page opens, as the destructor that also does this runs
    // only after close().
    if (m_main) m_main->setEnabled(true);
    if (m_openPage) m_openPage();
    close();
}
