// How the back office joins the program: the POS screen and the login open
// the administration area and the back-office window through the window
// registry of the POS, and the back office leaves through the navigation of
// officenavigation.h.  The program links every library whole, so these
// registrations run before main().

#include "backoffice/frmAdminOffice.h"
#include "backoffice/of_mdiMain.h"
#include "backoffice/officenavigation.h"
#include "core/lookups_orders.h"
#include "pos/poswindows.h"

#include <QCoreApplication>

namespace {

void installNavigation() {
    OfficeNavigation& nav = officeNavigation();
    if (!nav.showPosScreen)
        nav.showPosScreen = [] {
            if (QWidget* pos = createPosWindow(QStringLiteral("frmMain"))) pos->show();
        };
    if (!nav.countOpenTables) nav.countOpenTables = [] { return countOpenTables(); };
    if (!nav.quitProgram) nav.quitProgram = [] { QCoreApplication::quit(); };
    if (!nav.endProgramWithBackupOffer) nav.endProgramWithBackupOffer = [] { QCoreApplication::quit(); };
}

// Both windows outlive the screen that opens them (the POS screen closes
// behind them), so they are made without a parent.
const bool kBackOfficeRegistered = [] {
    registerPosWindow(poswindows::AdminOffice, [](QWidget*) -> QWidget* { return new frmAdminOffice(); });
    registerPosWindow(poswindows::BackOffice, [](QWidget*) -> QWidget* { return new of_mdiMain(); });
    installNavigation();
    return true;
}();

} // namespace
