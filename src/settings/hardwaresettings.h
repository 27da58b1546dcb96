#pragma once

#include <optional>

// The hardware page: the printers of the five slots, the cash drawer, the
// customer display port, the A4 printer and the waiter lock, and their test
// prints.  The page shows the rows in the order receipt, counter, kitchen,
// kitchen 2, kitchen 3, and the drawer keys follow the rows, not the slots:
// the counter row keeps its drawer in CashDrawPort2 and the kitchen row in
// CashDrawPort3 (stored settings rely on it).

#include "printing/rawprint.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct HardwareSlotRow {
    QString caption;
    int slot = 0;
    QString printerKey; // DRUCKER/...
    QString listName;   // the page's printer list
    QString switchBox;  // "" for the receipt row (always on)
    QString drawerKey;  // DRUCKER/...
    QString drawerBox;  // the row's drawer box
    QString routingKey; // picks the command set of the row's drawer test
};
const QList<HardwareSlotRow>& hardwareSlotRows();

// What the four tabs show.
struct HardwareState {
    struct Row {
        QString printer;     // the list's text
        bool on = false;     // the switch box (always true for the receipt row)
        bool drawer = false; // the drawer box
    };
    QList<Row> rows;            // in the order of hardwareSlotRows()
    bool drawerOn = false;      // "Geld-Kassenlade"
    bool drawerOwnPort = false; // "anderen Anschluß" (else "Steuerung über Bondrucker")
    QString drawerPort;
    bool displayOn = false; // " Kundenanzeige "
    QString displayPort;
    bool a4On = false;
    QString a4Printer;
    bool waiterLockOn = false;
    bool waiterLockPassword = false; // "  Passwort" (else the text option)
    QString waiterLockText = QStringLiteral("out");
};

// The state as the page loads it.  A stored printer is shown as stored, an
// installed queue or not (socket://, file: and device targets are printers
// too); a slot without one shows the current printer when it is installed
// (`installed`).
HardwareState readHardwareState(const QStringList& installed, const QString& currentPrinter);

// The keys and values "speichern" writes for a tab (1 printers and drawer,
// 2 display, 3 A4 printer, 4 waiter lock), in the order written.
QList<std::pair<QString, QString>> hardwareTabValues(const HardwareState& state, int tab);
// Writes them (section DRUCKER, and KELLNERSCHLOSS for tab 4) in one write
// of the settings file: all or none.  nullopt when stored, else the message
// that says they were not saved and why.
[[nodiscard]] std::optional<QString> saveHardwareTab(const HardwareState& state, int tab);

// The bytes of a row's drawer test: the init string and the drawer string of
// the command set that the routing value picks (1 BP, 2 KP, 3 TP), with
// ESC "=" 1 between them; any other value gives ESC "=" 1 alone.
QByteArray drawerTestBytes(const QString& routingValue);
// The drawer test of a row, through its printer; fails with language text
// 0210 for an empty name and 0209 when the printer cannot be reached.
PrintResult testDrawerViaPrinter(const QString& printerName, const QString& routingKey);
// "testen..." with the drawer on the receipt printer: ESC "=" 1 and
// DRUCKER/CashDraw on the printer of the receipt row.
PrintResult testDrawerStandard(const QString& printerName);

// A port typed on the page, with every ":" removed, as a serial or printer
// device; any other name (a file, a folder, a network address) is refused.
OutputTarget hardwarePortTarget(const QString& typed);
// "testen..." with the drawer on its own port.
PrintResult openDrawTestPort(const QString& typed);
// "testen" of the display: the greeting DRUCKER/CDisplayTextBefore on the port.
PrintResult testCustomerDisplay(const QString& typed);

// The machine's ports as the page offers them: the printer devices
// (/dev/lp*, /dev/usb/lp* below `devRoot`), then the serial ports.
QStringList machinePorts(const QString& devRoot = QStringLiteral("/dev"));

// The first 500 characters of the A4 sample text file and " ...".
QString a4SampleText();
