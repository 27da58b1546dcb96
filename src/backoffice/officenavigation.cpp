/*
 * Keeps the one shared OfficeNavigation, created on first use, and opens the two office windows,
 * the main one only if loaded.
 */
#include "backoffice/officenavigation.h"

#include "backoffice/frmAdminOffice.h"
#include "backoffice/of_mdiMain.h"

OfficeNavigation& officeNavigation() {
    static OfficeNavigation navigation;
    return navigation;
}

void showBackOffice() {
    auto* window = new of_mdiMain();
    if (window->loaded()) window->show();
}

void showAdministrationArea() {
    auto* area = new frmAdminOffice();
    area->show();
}
