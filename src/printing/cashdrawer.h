#pragma once

#include "printing/printerslots.h"
#include "printing/rawprint.h"

#include <QByteArray>
#include <QString>

// Opens the drawer of the bill route (DRUCKER/RechnungPrint, slots 1..3):
// drawer flag "1" sends the slot's init codes, ESC "=" 1 and its drawer code
// as one job to the slot's printer; flag "2" opens the drawer on its own port
// (openKassenladePort); no flag, or a route outside 1..3, opens nothing.
PrintResult openKassenlade();

// Opens the drawer wired to its own port (DRUCKER/CashDrawComp, a trailing
// ":" allowed): DRUCKER/Initializes, ESC "=" 1 and DRUCKER/CashDraw.  A blank
// port opens nothing.
PrintResult openKassenladePort();
// The same on the port given (the hardware page tries a port before it is saved).
PrintResult openKassenladePort(const QString& port);
// The kick handed to the drawer's port without waiting for it.
PendingPrint queueKassenladePort();

// The bytes of the drawer kick through a printer slot.
QByteArray kassenladeBytes(const PrinterSlotSettings& slot);

// What the printer settings dialog hands to the test print (its fields, not
// yet saved).
struct PrinterTestSettings {
    QString printerName;
    QString init;
    QString lineFeed;
    QString cutter;
    QString drawer;
    QString font;
    QString titleFont;
    QString paper;
    QString logoTop;
    QString logoTopMode;
    QString logoBottom;
    QString logoBottomMode;
};

// The sections of the test print.
enum PrinterTest {
    TestAll = 1,
    TestLineFeed = 2,
    TestCutter = 3,
    TestDrawer = 4,
    TestFonts = 5,
    TestSeparator = 6,
    TestLogoTop = 7,
    TestLogoBottom = 8,
};

// The test page's bytes: init codes ("(27)(64)" when empty) and ESC "=" 1,
// then the chosen sections (all for TestAll).
QByteArray printerTestBytes(const PrinterTestSettings& settings, int testNumber);

// Prints the test page; a missing printer name fails with
// "Es wurde keinen Bondrucker ausgewählt." for the dialog to show.
PrintResult printerTestPrint(const PrinterTestSettings& settings, int testNumber);
