/*
 * Maps the slot numbers 1 to 5 to their keys in section DRUCKER and reads the settings behind
 * them. A routing key holds a slot number: readRoutedSlot reads it first and then that slot, so an
 * empty or unreadable route ends as slot 0, which has no printer. Nothing is kept between calls.
 * The separator line of a document is worked out here too, from the paper width.
 */
#include "printing/printerslots.h"

#include "core/convert.h"
#include "core/settings.h"

namespace {
const QString kDrucker = QStringLiteral("DRUCKER");
} // namespace

PrinterSlotKeys printerSlotKeys(int slot) {
    struct Names {
        const char *printer, *prefix, *suffix, *drawerFlag, *profile;
    };
    // The kitchen printer's drawer flag is CashDrawPort3 and the counter
    // printer's CashDrawPort2: the hardware page pairs them that way.
    static const Names names[] = {
        {"BonPrinter", "BP", "", "CashDrawPort", "BonPrinterSettings"},
        {"KuechenPrinter", "KP", "", "CashDrawPort3", "KuechenPrinterSettings"},
        {"ThekePrinter", "TP", "", "CashDrawPort2", "ThekePrinterSettings"},
        {"KuechenPrinter2", "KP", "2", "CashDrawPort4", "KuechenPrinterSettings2"},
        {"KuechenPrinter3", "KP", "3", "CashDrawPort5", "KuechenPrinterSettings3"},
    };
    // Guards the index below, where slot 1 is entry 0; other slots get empty keys.
    if (slot < 1 || slot > 5) return {};
    const Names& n = names[slot - 1];
    const QString pre = QString::fromLatin1(n.prefix);
    const QString suf = QString::fromLatin1(n.suffix);
    PrinterSlotKeys k;
    k.printerName = QString::fromLatin1(n.printer);
    // Prefix and suffix enclose the common part: slot 2 reads "KPInitializes", slot 4
    // "KPInitializes2" and slot 5 "KPInitializes3". The three kitchen printers differ here by the
    // suffix alone.
    k.init = pre + "Initializes" + suf;
    k.cutter = pre + "Cutter" + suf;
    k.drawerCode = pre + "CashDraw" + suf;
    k.font = pre + "Font" + suf;
    k.titleFont = pre + "TitleFont" + suf;
    k.lineFeed = pre + "Linefeed" + suf;
    k.paper = pre + "Paper" + suf;
    k.logoTop = pre + "LogoVorne" + suf;
    k.logoTopMode = pre + "LogoModusVorne" + suf;
    k.logoBottom = pre + "LogoUnten" + suf;
    k.logoBottomMode = pre + "LogoModusUnten" + suf;
    // The drawer flag and the profile name follow no prefix pattern, so the table holds their full
    // keys.
    k.drawerFlag = QString::fromLatin1(n.drawerFlag);
    k.profileName = QString::fromLatin1(n.profile);
    return k;
}

int readRoutingSlot(const QString& routingKey) {
    return readSettingInt(kDrucker, routingKey).value_or(0);
}

PrinterSlotSettings readPrinterSlot(int slot) {
    PrinterSlotSettings s;
    s.slot = slot;
    // Returns before any read, because the keys of such a slot are empty. The number stays in
    // s.slot, so the caller still sees which slot was asked for.
    if (slot < 1 || slot > 5) return s;
    const PrinterSlotKeys k = printerSlotKeys(slot);
    auto read = [](const QString& key) { return readSetting(kDrucker, key); };
    s.printerName = read(k.printerName);
    s.init = read(k.init);
    s.cutter = read(k.cutter);
    s.drawerCode = read(k.drawerCode);
    s.font = read(k.font);
    s.titleFont = read(k.titleFont);
    s.lineFeed = read(k.lineFeed);
    s.paper = read(k.paper);
    s.logoTop = read(k.logoTop);
    s.logoTopMode = read(k.logoTopMode);
    s.logoBottom = read(k.logoBottom);
    s.logoBottomMode = read(k.logoBottomMode);
    s.drawerFlag = read(k.drawerFlag);
    s.profileName = read(k.profileName);
    return s;
}

PrinterSlotSettings readRoutedSlot(const QString& routingKey) {
    return readPrinterSlot(readRoutingSlot(routingKey));
}

int separatorWidth(const QString& paper) {
    const auto p = parseNumber(paper);
    if (!p) return 0;
    // "58" gives 29 + 4 = 33, and "57" gives 32.5, which goes to the even 32.
    const double w = vbRound(*p / 2.0 + 4.0, 0);
    // Widths outside 1 to 999 count as no width: "2000" would give 1004 and becomes 0, as does a
    // negative result.
    return w > 0 && w < 1000 ? int(w) : 0;
}

QString separatorLine(const QString& paper) {
    // A width of 0 gives an empty line.
    return QString(separatorWidth(paper), QLatin1Char('-'));
}

QString PrinterSlotSettings::separator() const {
    return separatorLine(paper);
}

QString printersIniRead(const QString& profile, const QString& key) {
    return printersIni().read(profile, key);
}

bool printersIniWrite(const QString& profile, const QString& key, const QString& value) {
    return printersIni().write(profile, key, value);
}
