// How the back office joins the program: the POS screen and the login open
// the administration area and the back-office window through the window
// registry of the POS, the back office leaves through the navigation of
// officenavigation.h, and the report windows join its page table and the
// administration area's panels.

#include "backoffice/backofficeinstall.h"

#include "backoffice/frmAdminOffice.h"
#include "backoffice/of_mdiMain.h"
#include "backoffice/officenavigation.h"
#include "backoffice/reportpages.h"
#include "billing/frmopenorder.h"
#include "core/frmendmessage.h"
#include "core/frmsetup.h"
#include "core/lookups_orders.h"
#include "core/programend.h"
#include "core/startup.h"
#include "pos/poswindows.h"
#include "reports/reportsinstall.h"

void installOfficeNavigation() {
    OfficeNavigation& nav = officeNavigation();
    if (!nav.showPosScreen)
        nav.showPosScreen = [] {
            if (QWidget* pos = createPosWindow(QStringLiteral("frmMain"))) pos->show();
        };
    if (!nav.showSplash) nav.showSplash = [] { frmSetup::showSplash(); };
    if (!nav.closeSplash) nav.closeSplash = [] { frmSetup::closeSplash(); };
    if (!nav.countOpenTables) nav.countOpenTables = [] { return countOpenTables(); };
    // The program end of core: every window closes and the event loop ends.
    if (!nav.quitProgram) nav.quitProgram = [] { endProgram(0); };
    // The backup dialog when the settings ask for it, else the end.
    if (!nav.endProgramWithBackupOffer) nav.endProgramWithBackupOffer = [] { leaveBackOffice(); };
    // intBackupOnly is 1: the dialog only makes the copy and the program goes on.
    if (!nav.backupOnly) nav.backupOnly = [] { (new frmEndMessage)->show(); };
    if (!nav.showDatabaseSettings) nav.showDatabaseSettings = [] { showDatabaseSettingsWindow(); };
    if (!nav.showOpenOrders)
        nav.showOpenOrders = [](QWidget* mainWindow, std::function<void()> openPage) {
            auto* dialog = new of_frmOpenOrder(mainWindow, std::move(openPage));
            dialog->show();
            dialog->raise();
        };
    if (!nav.sendLeaveMessage)
        nav.sendLeaveMessage = [] {
            if (programEndServices().sendLeaveMessage) programEndServices().sendLeaveMessage();
        };
}

void installBackOffice() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    installReports();

    // Both windows outlive the screen that opens them (the POS screen closes
    // behind them), so they are made without a parent.
    registerPosWindow(poswindows::AdminOffice, [](QWidget*) -> QWidget* { return new frmAdminOffice(); });
    registerPosWindow(poswindows::BackOffice, [](QWidget*) -> QWidget* { return new of_mdiMain(); });
    installOfficeNavigation();
    registerReportPages();
}
