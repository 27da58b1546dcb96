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

bool saveSettingsFile() { return settingsModule().save(); }

bool fileExists(const QString& path) {
    if (path.isEmpty()) return false;
    const QFileInfo fi(appPath(path));
    return fi.exists() && fi.isFile() && !fi.isHidden();
}

std::optional<int> readSettingInt(const QString& section, const QString& key) {
    return vbCInt(readSetting(section, key));
}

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

void resetSettingsCache() {
    settingsModule().invalidate();
    printersIni().invalidate();
    displayIni().invalidate();
    bonSettingsIni().invalidate();
    taxIni().invalidate();
}
