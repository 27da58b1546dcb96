#pragma once

// Makes the settings known to the program, after installBackOffice (and what
// that installs): the database settings dialog of the start-up, the port and
// customer display dialogs of the hardware page, the communication page that
// an order terminal opens as a window, and the settings pages of the back
// office.  A second call does nothing.
void installSettings();
