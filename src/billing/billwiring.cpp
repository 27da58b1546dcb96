// Makes the bill panel and the cancellations known to the POS screen, which
// cannot call this library directly: pbF5 of the function screen with its
// "Suche" and "Storno" keys, the reprint of the last bill, the reactivation
// once an administrator's password allowed it.

#include "billing/billlist.h"
#include "billing/billpanel.h"
#include "core/msgbox.h"
#include "pos/frmmain.h"
#include "pos/functionpanel.h"
#include "pos/posservices.h"
#include "pos/poswindows.h"

namespace {

BillPanel* billPanelOf(frmMain& screen) {
    return qobject_cast<BillPanel*>(screen.functionPanel()->panel(poswindows::BillsPanel));
}

const bool billsRegistered = [] {
    registerPosWindow(poswindows::BillsPanel, [](QWidget* parent) -> QWidget* { return new BillPanel(parent); });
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
    return true;
}();

} // namespace
