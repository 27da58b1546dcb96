#pragma once

#include "core/ini.h"

#include <QString>
#include <optional>

// The terminal's settings file data/config.ini.  Every read sees the file as it
// is on disk now (a change by another screen or by hand shows at the next read);
// every write rewrites the whole file at once.
void loadSettingsFile();
QString readSetting(const QString& section, const QString& key);
bool writeSetting(const QString& section, const QString& key, const QString& value);
// Why the last writeSetting gave false (a name the file cannot hold, a file
// that could not be read whole or written).
QString settingsWriteError();
bool saveSettingsFile();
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
bool taxIniWrite(const QString& section, const QString& key, const QString& value);
bool taxIniSave();

// Forgets every remembered parse (tests switch program folders between cases).
void resetSettingsCache();
