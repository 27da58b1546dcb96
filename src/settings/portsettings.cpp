/*
 * Moves printer and customer display settings between the dialogs' field structs, the stored
 * settings and the two profile files. A printer slot is read and saved through the key names that
 * printerSlotKeys() gives for it, while a profile is a section of an INI file under fixed key
 * names. Loading a profile only fills a struct; the slot or display settings change when the
 * matching save function runs. Printer strings are stored as typed, display strings are encoded on
 * writing and decoded on reading.
 */
#include "settings/portsettings.h"

#include "core/convert.h"
#include "core/language.h"
#include "core/settings.h"
#include "printing/cashdrawer.h"
#include "printing/customerdisplay.h"
#include "printing/printercodes.h"
#include "printing/printerslots.h"

namespace {

const QString kDrucker = QStringLiteral("DRUCKER");
const QString kKundenLcd = QStringLiteral("KundenLCD");

QStringList sectionsOf(IniFileModule& file) {
    file.load();
    QStringList names;
    for (int i = 1; i <= file.ini().SectionsCount(); ++i) // numbered from 1
        names << file.ini().SectionName(i);
    return names;
}

bool hasSection(IniFileModule& file, const QString& name) {
    file.load();
    return file.ini().SectionExists(name); // letter case does not count
}

// The printer profile keys in the order the dialog writes them.
QList<std::pair<QString, QString>> profileValues(const PortSettingsFields& f) {
    // Logo values and the profile name are not part of a profile. loadPrinterProfile() spells the
    // same key names out again, so a renamed key has to change in both places.
    return {{QStringLiteral("Cutter"), f.cutter},    {QStringLiteral("CashDraw"), f.drawer},
            {QStringLiteral("Font"), f.font},        {QStringLiteral("TitleFont"), f.titleFont},
            {QStringLiteral("Initializes"), f.init}, {QStringLiteral("Linefeed"), f.lineFeed},
            {QStringLiteral("Paper"), f.paper}};
}

// Display field and key, in the order the dialog writes them.
QList<std::pair<QString, QString>> displayValues(const DisplaySettingsFields& f) {
    // The one list behind all display writes, both to the profile file and to the settings;
    // loadDisplayProfile() reads the same keys by name.
    return {{QStringLiteral("Initializes1"), f.init1},
            {QStringLiteral("Initializes2"), f.init2},
            {QStringLiteral("Linefeed"), f.lineFeed},
            {QStringLiteral("DisplayClear"), f.clear},
            {QStringLiteral("CarriageReturn"), f.carriageReturn}};
}

// Text that cannot be decoded becomes empty, so a bad entry shows as a blank field instead of
// stopping the load.
QString decoded(const QString& stored) {
    return decodeCharCodes(stored).value_or(QString());
}

} // namespace

int logoListValue(const QString& stored, int highest) {
    // The optional is tested before it is read. With highest = 3, "2" gives 2, while "4", "-1" and
    // text that does not convert give 0.
    const auto v = vbCInt(stored);
    return v && *v >= 0 && *v <= highest ? int(*v) : 0;
}

PortSettingsFields readPortSettings(int slot) {
    const PrinterSlotKeys k = printerSlotKeys(slot);
    // A slot may lack some keys; an empty key name yields an empty value without asking the
    // settings.
    auto read = [](const QString& key) { return key.isEmpty() ? QString() : readSetting(kDrucker, key); };
    PortSettingsFields f;
    f.init = read(k.init);
    f.lineFeed = read(k.lineFeed);
    f.cutter = read(k.cutter);
    f.drawer = read(k.drawerCode);
    f.font = read(k.font);
    f.titleFont = read(k.titleFont);
    f.paper = read(k.paper);
    f.profile = read(k.profileName);
    // The default goes only into the returned struct; it is stored when the slot is next saved.
    if (f.profile.isEmpty()) f.profile = QStringLiteral("Epson TM88");
    f.logoTop = logoListValue(read(k.logoTop), 255);
    f.logoTopMode = logoListValue(read(k.logoTopMode), 3);
    f.logoBottom = logoListValue(read(k.logoBottom), 255);
    f.logoBottomMode = logoListValue(read(k.logoBottomMode), 3);
    return f;
}

QStringList printerProfiles() {
    return sectionsOf(printersIni());
}

int printerProfileIndex(const QStringList& profiles, const QString& name) {
    if (profiles.isEmpty()) return -1;
    // The comparison is exact, including letter case: in A, B, A the name A gives 2, and a
    // lower-case a gives the fallback 0.
    const qsizetype i = profiles.lastIndexOf(name);
    return i < 0 ? 0 : int(i);
}

PortSettingsFields loadPrinterProfile(const QString& profile, const PortSettingsFields& current) {
    // Starting from the current fields is what carries the logo modes over, since nothing below
    // sets them.
    PortSettingsFields f = current;
    auto read = [&profile](const char* key) { return printersIniRead(profile, QString::fromLatin1(key)); };
    f.profile = profile;
    f.init = read("Initializes");
    f.lineFeed = read("Linefeed");
    f.cutter = read("Cutter");
    f.drawer = read("CashDraw");
    f.font = read("Font");
    f.titleFont = read("TitleFont");
    f.paper = read("Paper");
    f.logoTop = 0;
    f.logoBottom = 0;
    return f;
}

NewProfileResult savePrinterProfile(const QString& name, const PortSettingsFields& fields) {
    const QString section = name.trimmed();
    if (section.isEmpty()) return NewProfileResult::BlankName;
    // Checked before the first write, so an existing section is never overwritten from here.
    if (hasSection(printersIni(), section)) return NewProfileResult::Exists;
    bool written = true;
    // The write stands left of && so that it runs even after an earlier one failed; swapped round,
    // the first failure would skip the remaining keys.
    for (const auto& [key, value] : profileValues(fields))
        written = printersIniWrite(section, key, value) && written;
    return written ? NewProfileResult::Saved : NewProfileResult::NotWritten;
}

bool savePortSettings(int slot, const PortSettingsFields& f) {
    const PrinterSlotKeys k = printerSlotKeys(slot);
    // An empty init key marks a slot without settings. Returning here keeps values from being
    // written under empty key names, and the caller gets the same false as for a failed write.
    if (k.init.isEmpty()) return false;
    // Logo numbers and modes are stored as decimal text, which logoListValue() turns back into
    // numbers on reading.
    const QList<std::pair<QString, QString>> values{
        {k.cutter, f.cutter},
        {k.drawerCode, f.drawer},
        {k.font, f.font},
        {k.titleFont, f.titleFont},
        {k.init, f.init},
        {k.lineFeed, f.lineFeed},
        {k.paper, f.paper},
        {k.profileName, f.profile},
        {k.logoTop, QString::number(f.logoTop)},
        {k.logoTopMode, QString::number(f.logoTopMode)},
        {k.logoBottom, QString::number(f.logoBottom)},
        {k.logoBottomMode, QString::number(f.logoBottomMode)},
    };
    // False means that at least one write failed; others may have gone through, since each key is
    // tried.
    bool written = true;
    for (const auto& [key, value] : values)
        written = writeSetting(kDrucker, key, value) && written;
    return written;
}

// Prints from the fields handed in and stores nothing, so settings can be tried before they are
// saved.
PrintResult testPortSettings(const QString& printerName, const PortSettingsFields& f, int testNumber) {
    // The logo lists hand over their entry's text: the number, or the
    // "no logo" text of the first entry.
    auto logoText = [](int v) { return v > 0 ? QString::number(v) : getLangText(QStringLiteral("0071")); };
    PrinterTestSettings s;
    s.printerName = printerName;
    s.init = f.init;
    s.lineFeed = f.lineFeed;
    s.cutter = f.cutter;
    s.drawer = f.drawer;
    s.font = f.font;
    s.titleFont = f.titleFont;
    s.paper = f.paper;
    // Only the logo numbers go through logoText: 12 becomes "12" and 0 the language text. The
    // modes below stay digits, even for 0.
    s.logoTop = logoText(f.logoTop);
    s.logoTopMode = QString::number(f.logoTopMode);
    s.logoBottom = logoText(f.logoBottom);
    s.logoBottomMode = QString::number(f.logoBottomMode);
    return printerTestPrint(s, testNumber);
}

QStringList displayProfiles() {
    return sectionsOf(displayIni());
}

int displayProfileIndex(const QStringList& profiles, const QString& name) {
    // Unlike printerProfileIndex(), this takes the first match and does not fall back to the first
    // entry, so an unknown name selects nothing.
    return int(profiles.indexOf(name));
}

DisplaySettingsFields loadDisplayProfile(const QString& profile) {
    auto read = [&profile](const char* key) {
        return decoded(cdisplayIniRead(profile, QString::fromLatin1(key)));
    };
    DisplaySettingsFields f;
    f.init1 = read("Initializes1");
    f.init2 = read("Initializes2");
    f.lineFeed = read("Linefeed");
    f.clear = read("DisplayClear");
    f.carriageReturn = read("CarriageReturn");
    return f;
}

// Follows the same steps as savePrinterProfile(): trim, refuse a blank or existing name, then try
// each key. The values are encoded because loadDisplayProfile() decodes what it reads.
NewProfileResult saveDisplayProfile(const QString& name, const DisplaySettingsFields& fields) {
    const QString section = name.trimmed();
    if (section.isEmpty()) return NewProfileResult::BlankName;
    if (hasSection(displayIni(), section)) return NewProfileResult::Exists;
    bool written = true;
    for (const auto& [key, value] : displayValues(fields))
        written = cdisplayIniWrite(section, key, encodeCharCodes(value)) && written;
    return written ? NewProfileResult::Saved : NewProfileResult::NotWritten;
}

// Overwrites the chosen profile without asking whether it exists, unlike saveDisplayProfile(). The
// strings are also copied into the settings, which therefore hold a full set of their own beside
// the profile's name.
bool saveDisplaySettings(const QString& profile, const DisplaySettingsFields& fields) {
    bool written = true;
    // Without a model chosen only the settings take the strings.
    if (!profile.trimmed().isEmpty())
        for (const auto& [key, value] : displayValues(fields))
            written = cdisplayIniWrite(profile, key, encodeCharCodes(value)) && written;
    // Written even when the name is empty, so that an earlier choice does not stay behind.
    written = writeSetting(kKundenLcd, QStringLiteral("CDisplaySettings"), profile) && written;
    for (const auto& [key, value] : displayValues(fields))
        written = writeSetting(kKundenLcd, key, encodeCharCodes(value)) && written;
    return written;
}
