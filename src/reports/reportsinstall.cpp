/*
 * Hooks the X report panel into the POS screen: it registers how the panel is created and puts a
 * handler in front of the shared runFunction service that keeps two function names for the panel
 * and passes on the rest.
 */
#include "reports/reportsinstall.h"

#include "closing/closinginstall.h"
#include "pos/frmmain.h"
#include "pos/functionpanel.h"
#include "pos/posservices.h"
#include "pos/poswindows.h"
#include "reports/xreportpanel.h"

void installReports() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    installClosing();

    // The X report and month report buttons of the POS screen open pbF2 with
    // their report; other functions go to whoever handled them before.
    registerPosWindow(poswindows::XReportPanel,
                      [](QWidget* parent) -> QWidget* { return new XReportPanel(parent); });
    PosServices& services = posServices();
    // Copied before the assignment below and captured by value; reading services.runFunction
    // inside the new handler would make it call itself.
    auto previous = services.runFunction;
    services.runFunction = [previous](frmMain& screen, const QString& function, const QString& panelName,
                                      int actionCode) {
        const bool x = function == QLatin1String("cmdXAb");
        if (x || function == QLatin1String("cmdMUmsatz")) {
            if (auto* panel = qobject_cast<XReportPanel*>(screen.functionPanel()->panel(panelName))) {
                if (x)
                    panel->showXReport();
                else
                    panel->showMonthReport();
            }
            // Left even when no such panel exists, so the earlier handler does not get these two
            // functions.
            return;
        }
        if (previous) previous(screen, function, panelName, actionCode);
    };
}
