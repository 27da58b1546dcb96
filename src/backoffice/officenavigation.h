#pragma once

#include <functional>

class QWidget;

// The ways into and out of the back office.  The back-office window and the
// administration area leave through these, so they need not know how the POS
// screen or the program end are built; installBackOffice installs the real
// ones (installOfficeNavigation) and tests may replace single members.
struct OfficeNavigation {
    // Shows the POS screen loaded afresh (every other window is closed first
    // by the caller).
    std::function<void()> showPosScreen;
    // Shows the wait splash before the POS screen loads.
    std::function<void()> showSplash;
    std::function<void()> closeSplash;
    // The back office's "beenden": the program end with the backup offer
    // where the settings ask for it.
    std::function<void()> endProgramWithBackupOffer;
    // The back office's backup entry: the end dialog that only makes the copy.
    std::function<void()> backupOnly;
    // Ends the program at once (close box of the back office, "beenden" of
    // the administration area).
    std::function<void()> quitProgram;
    // The database settings dialog (after a failed connection at load).
    std::function<void()> showDatabaseSettings;
    // Sends the leave message of a networked terminal over the POS screen's
    // link socket when it is open.
    std::function<void()> sendLeaveMessage;
    // The open-orders dialog of the back office for a guarded entry; it opens
    // `openPage` itself once no open order of this terminal is left and
    // enables `mainWindow` again when it closes.
    std::function<void(QWidget* mainWindow, std::function<void()> openPage)> showOpenOrders;
    // The number of open orders of this terminal.
    std::function<int()> countOpenTables;
};

OfficeNavigation& officeNavigation();
// Fills every member that is still empty with the program's own part: the
// POS screen of the window registry, the wait splash, the program end and
// backup dialog of core, the database settings dialog.  Runs at start-up.
void installOfficeNavigation();

// The two windows of the back office, for the POS screen and the login.
// Each closes nothing itself: the caller closes what it leaves.
void showBackOffice();
void showAdministrationArea();
