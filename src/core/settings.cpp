/*
 * Gives access to the INI files through one shared instance each, created at its first call. The
 * functions for config.ini all go through settingsModule, and the two OrSay functions turn a
 * failed write into a German message with the reason from settingsWriteError.
 */
#include "core/settings.h"

#include "core/convert.h"
#include "core/programfolder.h"

#include <QFileInfo>

IniFileModule& settingsModule() {
    static IniFileModule module(QStringLiteral("data/config.ini"), /*ownerOnly=*/true);
    return module;
}

QString settingsFilePath() { return settingsModule().path(); }

void loadSettingsFile() { settingsModule().load(); }

QString readSetting(const QString& section, const QString& key) { return settingsModule().read(section, key); }

bool writeSetting(const QString& section, const QString& key, const QString& value) {
    return settingsModule().write(section, key, value);
}

QString settingsWriteError() { return settingsModule().errorString(); }

std::optional<QString> writeSettingOrSay(const QString& section, const QString& key, const QString& value) {
    if (writeSetting(section, key, value)) return std::nullopt;
    // The reason is fetched before another write can replace it. The three-argument arg fills all
    // places in one pass, so a "%1" inside a key or the reason stays as it is.
    return QStringLiteral("Die Einstellung [%1] %2 konnte nicht gespeichert werden.\r\n%3")
        .arg(section, key, settingsWriteError());
}

std::optional<QString> writeSettingsOrSay(const QList<IniFileModule::Value>& values) {
    // An empty list counts as stored and leaves the file untouched.
    if (values.isEmpty() || settingsModule().writeAll(values)) return std::nullopt;
    if (values.size() == 1)
        return QStringLiteral("Die Einstellung [%1] %2 konnte nicht gespeichert werden.\r\n%3")
            .arg(values.first().section, values.first().key, settingsWriteError());
    // A setting that occurs twice in the list is named once.
    QStringList names;
    for (const IniFileModule::Value& v : values)
        if (!names.contains(QStringLiteral("[%1] %2").arg(v.section, v.key)))
            names << QStringLiteral("[%1] %2").arg(v.section, v.key);
    return QStringLiteral("Die Einstellungen %1 konnten nicht gespeichert werden; es wurde nichts davon "
                          "gespeichert.\r\n%2")
        .arg(names.join(QStringLiteral(", ")), settingsWriteError());
}

bool saveSettingsFile() { return settingsModule().save(); }

// True only for a visible regular file: a folder, a hidden file or an empty path gives false. A
// relative path is looked up below the program folder.
bool fileExists(const QString& path) {
    if (path.isEmpty()) return false;
    const QFileInfo fi(appPath(path));
    return fi.exists() && fi.isFile() && !fi.isHidden();
}

std::optional<int> readSettingInt(const QString& section, const QString& key) {
    return vbCInt(readSetting(section, key));
}

// Only a missing number takes the fallback: with fallback 5 a stored "0" stays 0, while an empty
// value gives 5.
int readSettingInt(const QString& section, const QString& key, int fallback) {
    return readSettingInt(section, key).value_or(fallback);
}

IniFileModule& printersIni() {
    static IniFileModule m(QStringLiteral("data/printers.ini"));
    return m;
}
IniFileModule& displayIni() {
    static IniFileModule m(QStringLiteral("data/CDisplay.ini"));
    return m;
}
IniFileModule& bonSettingsIni() {
    static IniFileModule m(QStringLiteral("data/bonsettings.ini"));
    return m;
}
IniFileModule& taxIni() {
    static IniFileModule m(QStringLiteral("data/tax.ini"));
    return m;
}
void taxIniLoad() { taxIni().load(); }
QString taxIniRead(const QString& section, const QString& key) { return taxIni().read(section, key); }
bool taxIniWrite(const QString& section, const QString& key, const QString& value) {
    return taxIni().write(section, key, value);
}
bool taxIniSave() { return taxIni().save(); }

// Each instance above needs its line here; one added without it would keep its remembered parse
// after a switch of the program folder.
void resetSettingsCache() {
    settingsModule().invalidate();
    printersIni().invalidate();
    displayIni().invalidate();
    bonSettingsIni().invalidate();
    taxIni().invalidate();
}
