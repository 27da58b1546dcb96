// Makes billing known to the POS screen, which cannot call this library
// directly: the payment, customer and open-orders windows, the interim bill
// key, the cancellation of a sent line, the bill panel pbF5 with its "Suche"
// and "Storno" keys, the reprint of the last bill, the reactivation once an
// administrator's password allowed it, and both ends of the hand-off between
// an order terminal and its main till.

#include "billing/billinginstall.h"

#include "billing/billlist.h"
#include "billing/billpanel.h"
#include "billing/frmkunden.h"
#include "billing/frmopenorder.h"
#include "billing/frmordersplitt2.h"
#include "billing/handedbill.h"
#include "billing/interimbill.h"
#include "billing/maintillhandoff.h"
#include "billing/maintillinbox.h"
#include "billing/sentlinestorno.h"
#include "billing/stornoreasonpanel.h"
#include "core/msgbox.h"
#include "core/programend.h"
#include "core/serverclock.h"
#include "pos/frmmain.h"
#include "pos/functionpanel.h"
#include "pos/orderdialogs.h"
#include "pos/orderentrypanel.h"
#include "pos/posinstall.h"
#include "pos/posservices.h"
#include "pos/poswindows.h"
#include "pos/terminallinkscreen.h"

#include <QPointer>

namespace {

BillPanel* billPanelOf(frmMain& screen) {
    return qobject_cast<BillPanel*>(screen.functionPanel()->panel(poswindows::BillsPanel));
}

void installBillPanel() {
    registerPosWindow(poswindows::BillsPanel,
                      [](QWidget* parent) -> QWidget* { return new BillPanel(parent); });
    PosServices& services = posServices();
    auto previous = services.runFunction;
    services.runFunction = [previous](frmMain& screen, const QString& function, const QString& panelName,
                                      int actionCode) {
        if (function == QLatin1String("cmdRechnungSuche") || function == QLatin1String("cmdFBonStorno")) {
            // No order line stays selected behind the bill panel: the digit
            // keys typed into its fields must not reach an order line.
            screen.strHiddenTempProd.clear();
            if (BillPanel* panel = billPanelOf(screen))
                panel->openMode(function == QLatin1String("cmdFBonStorno") ? 2 : 1);
            return;
        }
        if (function == QLatin1String("cmdLastBon2")) {
            const PrintResult p = reprintLastBill();
            if (p.failed())
                MsgCstm(QStringLiteral("Die letzte Rechnung wurde nicht gedruckt:\n%1").arg(p.error),
                        QStringLiteral("Hinweis"), 1, 1, false, {QStringLiteral("Ok")});
            return;
        }
        if (previous) previous(screen, function, panelName, actionCode);
    };
    auto previousGuarded = services.runGuardedAction;
    services.runGuardedAction = [previousGuarded](frmMain& screen, int actionCode) {
        if (actionCode == 11) {
            screen.functionPanel()->showPanel(poswindows::BillsPanel);
            if (BillPanel* panel = billPanelOf(screen)) panel->openReactivation();
            return;
        }
        if (previousGuarded) previousGuarded(screen, actionCode);
    };
}

// The order screen's delete key hands a sent line to the reason panel.
void installSentLineStorno() {
    orderEntryServices().openStornoReason = [](QWidget* screenWidget, const OrderEntryState&) {
        auto* screen = qobject_cast<frmMain*>(screenWidget);
        if (!screen) return;
        QPointer<OrderEntryPanel> entry = screen->orderEntry();
        StornoReasonPanel::of(screen)->ask(3, [entry](const StornoReason& reason) {
            if (!entry) return;
            entry->runLineCancellation([reason](const OrderContext& ctx, OrderEntryState& state,
                                                int lineCount, const CancelServices& cancel) {
                return stornoSentOrderLine(ctx, state, reason, lineCount, cancel);
            });
            entry->state.intStornoMode = 0;
        });
    };
}

// An order terminal's bills (message "6"), talons ("56") and interim bills
// ("8") go over the terminal link.
class LinkHandoff : public MainTillHandoff {
public:
    bool send(const QStringList& fields) override { return sendOnTerminalLink(fields); }
    bool sendBill(const QStringList& fields, const HandedBill& bill) override {
        // The bill's deadline starts now, on the clock of the database server
        // that every till shares.
        const std::optional<qint64> now = sql::serverClockMs(bill.db);
        return sendBillOnTerminalLink(
            fields,
            [bill](quint64 request, bool withdraw) { return readBackHandedBill(bill, request, withdraw); },
            [bill](quint64 request) { forgetHandedBill(bill, request); },
            now ? std::optional<qint64>(*now + termmsg::mainTillBillDeadlineMs(billWaitMs())) : std::nullopt);
    }
};

} // namespace

void installBilling() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    installPos();

    // The POS screen opens the payment dialog on the order it shows, in the
    // place of its order panel.
    registerPosWindow(poswindows::PaymentDialog, [](QWidget* parent) -> QWidget* {
        frmMain* screen = frmMain::instance();
        return new frmOrderSplitt2(screen ? paymentContextOf(*screen) : PaymentContext(), orderDialogArea(),
                                   parent);
    });
    registerPosWindow(poswindows::CustomerBox,
                      [](QWidget* parent) -> QWidget* { return new frmKunden(parent); });
    registerPosWindow(poswindows::OpenOrders, [](QWidget*) -> QWidget* { return new frmOpenOrder(nullptr); });
    programEndServices().openOrdersAtEnd = [](QWidget* pos) { return showOpenOrdersAtEnd(pos); };

    registerPosAction(posactions::Zwischenrechnung, [](frmMain& screen) { printZwischenrechnung(screen); });
    installSentLineStorno();
    installBillPanel();

    // A test may have put its own hand-off in place.
    static LinkHandoff linkHandoff;
    if (!mainTillHandoff()) setMainTillHandoff(&linkHandoff);
    installMainTillInbox();
}
