// Makes the daily closing and the cash deposits and withdrawals known to the
// POS screen, which cannot call these libraries directly: the panels pbF3
// and pbF4 of the function screen, the start of the open period and the cash
// summary that the screen's command word "zabrechnung" runs.

#include "closing/closinginstall.h"

#include "billing/billinginstall.h"
#include "billing/cashinoutpanel.h"
#include "closing/closingpanel.h"
#include "closing/closingperiod.h"
#include "core/convert.h"
#include "pos/frmmain.h"
#include "pos/functionpanel.h"
#include "pos/posservices.h"
#include "pos/poswindows.h"

namespace {

// The closing panel works on the POS screen's counted cash and gate.
void attachToScreen(ClosingPanel* panel) {
    ClosingPanelHost& host = panel->host();
    host.countedCash = [] {
        frmMain* screen = frmMain::instance();
        return screen ? screen->dblBarZAb : 0.0;
    };
    host.setCountedCash = [](double value) {
        if (frmMain* screen = frmMain::instance()) screen->dblBarZAb = value;
    };
    host.openAdminGate = [](int actionCode) {
        if (frmMain* screen = frmMain::instance()) screen->openAdminGate(actionCode);
    };
    host.showTischplan = [] {
        if (frmMain* screen = frmMain::instance()) screen->showTischplan();
    };
    host.postCommand = [](const QString& word) {
        if (frmMain* screen = frmMain::instance()) screen->postCommand(word);
    };
}

} // namespace

void installClosing() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    installBilling();

    registerPosWindow(poswindows::ClosingPanel, [](QWidget* parent) -> QWidget* {
        auto* panel = new ClosingPanel(parent);
        panel->setOpenOnShow(true);
        attachToScreen(panel);
        return panel;
    });
    registerPosWindow(poswindows::CashInOutPanel,
                      [](QWidget* parent) -> QWidget* { return new CashInOutPanel(parent); });
    PosServices& services = posServices();
    services.getOpenPeriodStart = [] { return getOpenPeriodStart(); };
    services.showKassenbestand = [](frmMain& screen, const QString& from, const QString& to) {
        auto* panel = qobject_cast<ClosingPanel*>(screen.functionPanel()->panel(poswindows::ClosingPanel));
        if (!panel) return;
        // "Until now" takes the current second in, so a count or withdrawal
        // of a moment ago shows.
        QDateTime end = parseDateTimeText(to);
        const QDateTime now = parseDateTimeText(formatDateTimeText(QDateTime::currentDateTime()));
        if (!end.isValid() || end >= now) end = now.addSecs(1);
        panel->showKassenbestand(parseDateTimeText(from), end);
    };
    // The deposit and withdrawal buttons (or the gate for them) open pbF3
    // with their kind; other functions go to whoever handled them before.
    auto previous = services.runFunction;
    services.runFunction = [previous](frmMain& screen, const QString& function, const QString& panelName,
                                      int actionCode) {
        if (function == QLatin1String("cmdEingabe") || function == QLatin1String("cmdAusgabe")) {
            if (auto* panel = qobject_cast<CashInOutPanel*>(screen.functionPanel()->panel(panelName)))
                panel->openKind(function == QLatin1String("cmdEingabe") ? EinAusKind::Deposit
                                                                        : EinAusKind::Withdrawal);
            return;
        }
        if (previous) previous(screen, function, panelName, actionCode);
    };
}
