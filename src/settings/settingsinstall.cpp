/*
 * Puts the settings windows and pages into the tables through which the program opens them by name
 * or page code. It stores factories only: a lambda builds its window when it is called, so nothing
 * is shown during installation. The back office goes in first, then the single windows, then its
 * settings pages.
 */
#include "settings/settingsinstall.h"

#include "backoffice/backofficeinstall.h"
#include "core/windowregistry.h"
#include "pos/poswindows.h"
#include "settings/frmcdisplaysetting.h"
#include "settings/frmportsettings.h"
#include "settings/frmsetting.h"
#include "settings/of_frmKommunikation.h"
#include "settings/settingspages.h"

void installSettings() {
    static bool installed = false;
    if (installed) return;
    // Set before the calls below, so a nested call would return at once.
    installed = true;
    installBackOffice();

    registerProgramWindow(programwindows::DatabaseSettings,
                          [](QWidget* parent) -> QWidget* { return new frmSetting(parent); });
    registerProgramWindow(QStringLiteral("frmPortSettings"),
                          [](QWidget* parent) -> QWidget* { return new frmPortSettings(parent); });
    registerProgramWindow(QStringLiteral("frmCDisplaySetting"),
                          [](QWidget* parent) -> QWidget* { return new frmCDisplaySetting(parent); });
    // On an order terminal the POS screen's office button opens this page as
    // a window of its own.
    registerPosWindow(poswindows::CommunicationSettings,
                      [](QWidget* parent) -> QWidget* { return new of_frmKommunikation(nullptr, parent); });
    registerSettingsPages();
}
