#pragma once

#include "printing/printercodes.h"
#include "printing/rawprint.h"

#include <QByteArray>
#include <QString>

// The control strings of the display model in use (section KundenLCD), stored
// in character-code form ("40##50##55##41##" for "(27)"); "0" and other texts
// without ")" give no bytes, an empty one is left out entirely.
struct DisplayControls {
    QString init1 = QStringLiteral("0");
    QString init2 = QStringLiteral("0");
    QString clear = QStringLiteral("0");
    QString lineFeed = QStringLiteral("0");
    QString carriageReturn = QStringLiteral("0");
    static DisplayControls fromSettings();
};

// One screen each, as bytes: the init strings, ESC "=" 2, the clear string and
// a form feed, then the content.
QByteArray displayTextBytes(const QString& text, const DisplayControls& controls, const SpecialChars& lists);
QByteArray displayLinesBytes(const QString& line1, const QString& line2, const DisplayControls& controls,
                             const SpecialChars& lists);
// The first 20 characters of the name (mapped), then the price and currency
// right-aligned in 19 characters (not mapped; left out when longer).
QByteArray displayArtikelBytes(const QString& name, double price, const QString& currency,
                               const DisplayControls& controls, const SpecialChars& lists);

// What the till calls: every call reads the settings afresh and hands one
// screen to the port (DRUCKER/CustomerDisplayPort; showText may name
// another), which opens, writes and closes it off the screen's thread.  The
// call does not wait: Queued, or at once NotConfigured without a port and
// Failed for an unusable port name.
class CustomerDisplay {
public:
    virtual ~CustomerDisplay() = default;
    virtual PrintResult showText(const QString& text, const QString& port) = 0;
    virtual PrintResult showLines(const QString& line1, const QString& line2) = 0;
    virtual PrintResult showArtikel(const QString& name, double price) = 0;
};

// The display the till uses: the one on the serial port unless a test or
// another screen installed its own (nullptr installs the serial one again).
CustomerDisplay& customerDisplay();
void setCustomerDisplay(CustomerDisplay* display);

PrintResult showDisplayText(const QString& text, const QString& port = QString());
PrintResult showDisplayLines(const QString& line1, const QString& line2);
PrintResult showDisplayArtikel(const QString& name, double price);

// The display's line width KundenLCD/Linevolume (19 when not a number).
int displayLineWidth();
// A label and an amount text with blanks between them, one character longer
// than the line width as the total, given and change lines are
// ("Gesamt: " + blanks + "12,50").
QString displayAmountLine(const QString& label, const QString& amountText, int lineWidth);

// data/CDisplay.ini: one section per display model with the control strings
// in character-code form.  Every access reads the file afresh.
QString cdisplayIniRead(const QString& profile, const QString& key);
[[nodiscard]] bool cdisplayIniWrite(const QString& profile, const QString& key, const QString& value);
