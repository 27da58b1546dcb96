#pragma once

#include "core/ini.h"

#include <QString>
#include <optional>

// The terminal's settings file data/config.ini.  Every read sees the file as it
// is on disk now (a change by another screen or by hand shows at the next read);
// every write rewrites the whole file at once.
void loadSettingsFile();
QString readSetting(const QString& section, const QString& key);
[[nodiscard]] bool writeSetting(const QString& section, const QString& key, const QString& value);
// Why the last writeSetting gave false (a name the file cannot hold, a file
// that could not be read whole or written).
QString settingsWriteError();
[[nodiscard]] bool saveSettingsFile();
// nullopt when the value is stored; else the message that says which setting
// was not saved and why ("Die Einstellung [S] K konnte nicht gespeichert werden.").
[[nodiscard]] std::optional<QString> writeSettingOrSay(const QString& section, const QString& key,
                                                       const QString& value);
// Several settings stored in one write of the file: all or none.  nullopt
// when stored; else the message that names them and the reason.
[[nodiscard]] std::optional<QString> writeSettingsOrSay(const QList<IniFileModule::Value>& values);
bool fileExists(const QString& path);

// The shared instance (start-up and the default writer work on it directly).
IniFileModule& settingsModule();
QString settingsFilePath();

// A setting read as a whole number the way the program reads them everywhere
// (nearest integer, halves to even, -32768..32767).  nullopt for an empty or
// non-numeric value; `fallback` variant for callers that go on with a default.
std::optional<int> readSettingInt(const QString& section, const QString& key);
int readSettingInt(const QString& section, const QString& key, int fallback);

// The other INI files of the data folder, each with its own instance.
IniFileModule& printersIni();    // data/printers.ini
IniFileModule& displayIni();     // data/CDisplay.ini
IniFileModule& bonSettingsIni(); // data/bonsettings.ini
IniFileModule& taxIni();         // data/tax.ini
void taxIniLoad();
QString taxIniRead(const QString& section, const QString& key);
[[nodiscard]] bool taxIniWrite(const QString& section, const QString& key, const QString& value);
[[nodiscard]] bool taxIniSave();

// Forgets every remembered parse (tests switch program folders between cases).
void resetSettingsCache();
