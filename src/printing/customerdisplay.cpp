/*
 * Builds the bytes of one customer display screen and hands them to the display's port without
 * waiting for an answer. The free show functions go through the installed display, which is the
 * serial one unless another was set. Its methods settle the port first, return NotConfigured when
 * that is blank, then read the control strings and let one of the byte builders compose the
 * screen. The builders share one opening sequence and touch neither settings nor port, so the same
 * arguments give the same bytes.
 */
#include "printing/customerdisplay.h"

#include "core/convert.h"
#include "core/settings.h"
#include "printing/rawdocument.h"

namespace {

const QByteArray kCrLf("\r\n");

// A stored control string: decoded, parsed and followed by CR LF; nothing
// when empty, left out when broken.
void controlStep(RawDocument& doc, const QString& stored) {
    // Only a blank or a broken string sends nothing. One that parses to zero bytes still sends its
    // CR LF.
    if (stored.trimmed().isEmpty()) return;
    const auto command = decodeCharCodes(stored);
    // A failed decoding is carried on as nullopt, so both kinds of failure end in the one skip
    // below and the rest of the screen is still built.
    const auto bytes = command ? parsePrinterCode(*command) : std::nullopt;
    if (!bytes) {
        doc.skip(QStringLiteral("ungültige Steuerzeichen der Kundenanzeige „%1“").arg(stored));
        return;
    }
    doc.bytes(*bytes).bytes(kCrLf);
}

// The order matters: init1 goes out before the display is selected, init2 and the clear string
// after it. The form feed follows even when no clear string is stored.
RawDocument screenStart(const DisplayControls& c, const SpecialChars& lists) {
    RawDocument doc(lists);
    controlStep(doc, c.init1);
    doc.bytes(printseq::selectDisplay());
    controlStep(doc, c.init2);
    controlStep(doc, c.clear);
    doc.bytes(QByteArray(1, '\x0c'));
    return doc;
}

QString displayPort() {
    return readSetting(QStringLiteral("DRUCKER"), QStringLiteral("CustomerDisplayPort"));
}

PrintResult noDisplay() {
    return PrintResult::notConfigured(QStringLiteral("Keine Kundenanzeige eingestellt."));
}

// A screen goes to the display's lane and nobody waits for it: a display
// that does not answer never holds up the booking it shows.  The newest
// screen replaces one still waiting for the port.
PrintResult showScreen(const QString& port, const QByteArray& bytes) {
    // Only a finished job may be asked for its result here, because result() on a running one
    // would wait for the device.
    const PendingPrint pending = queueToPort(port, bytes, true);
    return pending.isFinished() ? pending.result() : PrintResult::queued();
}

class SerialCustomerDisplay : public CustomerDisplay {
public:
    PrintResult showText(const QString& text, const QString& port) override {
        // A port of blanks counts as none given and falls back to the setting.
        const QString target = port.trimmed().isEmpty() ? displayPort() : port;
        if (target.trimmed().isEmpty()) return noDisplay();
        return showScreen(
            target, displayTextBytes(text, DisplayControls::fromSettings(), SpecialChars::fromSettings()));
    }
    PrintResult showLines(const QString& line1, const QString& line2) override {
        const QString target = displayPort();
        if (target.trimmed().isEmpty()) return noDisplay();
        return showScreen(target, displayLinesBytes(line1, line2, DisplayControls::fromSettings(),
                                                    SpecialChars::fromSettings()));
    }
    PrintResult showArtikel(const QString& name, double price) override {
        const QString target = displayPort();
        if (target.trimmed().isEmpty()) return noDisplay();
        const QString currency = readSetting(QStringLiteral("GLOBAL"), QStringLiteral("smCurrency"));
        return showScreen(target, displayArtikelBytes(name, price, currency, DisplayControls::fromSettings(),
                                                      SpecialChars::fromSettings()));
    }
};

SerialCustomerDisplay& serialDisplay() {
    static SerialCustomerDisplay display;
    return display;
}

// Not owned: whoever installs a display keeps it alive until another one or nullptr is set.
CustomerDisplay* g_display = nullptr;

} // namespace

// All five "0" defaults are overwritten with what the settings return, so they last only in a
// struct filled by hand.
DisplayControls DisplayControls::fromSettings() {
    const QString section = QStringLiteral("KundenLCD");
    DisplayControls c;
    c.init1 = readSetting(section, QStringLiteral("Initializes1"));
    c.init2 = readSetting(section, QStringLiteral("Initializes2"));
    c.clear = readSetting(section, QStringLiteral("DisplayClear"));
    c.lineFeed = readSetting(section, QStringLiteral("Linefeed"));
    c.carriageReturn = readSetting(section, QStringLiteral("CarriageReturn"));
    return c;
}

QByteArray displayTextBytes(const QString& text, const DisplayControls& controls, const SpecialChars& lists) {
    RawDocument doc = screenStart(controls, lists);
    doc.text(text);
    controlStep(doc, controls.lineFeed);
    controlStep(doc, controls.carriageReturn);
    return doc.data();
}

// The line feed string goes out once, between the two lines; the second line ends with the
// carriage return string alone.
QByteArray displayLinesBytes(const QString& line1, const QString& line2, const DisplayControls& controls,
                             const SpecialChars& lists) {
    RawDocument doc = screenStart(controls, lists);
    doc.text(line1);
    controlStep(doc, controls.lineFeed);
    controlStep(doc, controls.carriageReturn);
    doc.text(line2);
    controlStep(doc, controls.carriageReturn);
    return doc.data();
}

QByteArray displayArtikelBytes(const QString& name, double price, const QString& currency,
                               const DisplayControls& controls, const SpecialChars& lists) {
    RawDocument doc = screenStart(controls, lists);
    // The name ends with a fixed CR LF; the stored line feed string plays no part in this screen.
    doc.text(name.left(20)).bytes(kCrLf);
    controlStep(doc, controls.carriageReturn);
    const QString priceLine = formatAmount(price) + QLatin1Char(' ') + currency;
    // "12,50 CHF" has 9 characters and gets 10 blanks in front. A longer line is dropped whole, so
    // a cut-off amount never shows.
    if (priceLine.size() <= 19) doc.plainText(priceLine.rightJustified(19));
    controlStep(doc, controls.carriageReturn);
    return doc.data();
}

CustomerDisplay& customerDisplay() {
    return g_display ? *g_display : serialDisplay();
}
void setCustomerDisplay(CustomerDisplay* display) {
    g_display = display;
}

PrintResult showDisplayText(const QString& text, const QString& port) {
    return customerDisplay().showText(text, port);
}
PrintResult showDisplayLines(const QString& line1, const QString& line2) {
    return customerDisplay().showLines(line1, line2);
}
PrintResult showDisplayArtikel(const QString& name, double price) {
    return customerDisplay().showArtikel(name, price);
}

// Zero and negative widths also fall back to 19.
int displayLineWidth() {
    const auto w = readSettingInt(QStringLiteral("KundenLCD"), QStringLiteral("Linevolume"));
    return w && *w > 0 ? *w : 19;
}

QString displayAmountLine(const QString& label, const QString& amountText, int lineWidth) {
    // With width 19, "Gesamt: " (8) and "12,50" (5) leave 19 + 1 - 8 - 5 = 7 blanks. When the
    // texts are too long the count stops at 0: they then touch, nothing is cut and the line
    // exceeds the width.
    const qsizetype blanks = qMax<qsizetype>(0, lineWidth + 1 - label.size() - amountText.size());
    return label + QString(blanks, QLatin1Char(' ')) + amountText;
}

QString cdisplayIniRead(const QString& profile, const QString& key) {
    return displayIni().read(profile, key);
}

bool cdisplayIniWrite(const QString& profile, const QString& key, const QString& value) {
    return displayIni().write(profile, key, value);
}
