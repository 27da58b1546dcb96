#pragma once

// The rules of the printer settings dialog (frmPortSettings) and of the
// customer display settings dialog (frmCDisplaySetting): what they read,
// load from the profile files, write and test-print.  The forms only show.

#include "printing/rawprint.h"

#include <QString>
#include <QStringList>

// --- Printer settings of one slot ------------------------------------------------

// The fields of the dialog: the seven command fields as typed, the profile
// list's text and the values of the four logo lists.
struct PortSettingsFields {
    QString init, lineFeed, cutter, drawer, font, titleFont, paper;
    QString profile;
    int logoTop = 0, logoTopMode = 0, logoBottom = 0, logoBottomMode = 0;
};

// A stored logo number or mode as a list value: a whole number within
// 0..`highest`, else 0 (the first entry).
int logoListValue(const QString& stored, int highest);

// The slot's fields as the dialog opens with them; the profile is
// DRUCKER/<profile key of the slot>, "Epson TM88" when empty.
PortSettingsFields readPortSettings(int slot);

// The profiles of data/printers.ini in file order, and the entry the list
// selects for a name: the last exact match, else the first entry; -1 for an
// empty list.
QStringList printerProfiles();
int printerProfileIndex(const QStringList& profiles, const QString& name);

// "OK" beside the profile list: the seven command fields from the profile
// (empty where it has no such key), both logo numbers back to "no logo", the
// logo modes kept.
PortSettingsFields loadPrinterProfile(const QString& profile, const PortSettingsFields& current);

enum class NewProfileResult { BlankName, Exists, Saved, NotWritten };
// "neue Einstellungen speichern": the seven fields as a new section of
// data/printers.ini (keys Cutter, CashDraw, Font, TitleFont, Initializes,
// Linefeed, Paper).  A name that exists in any letter case saves nothing.
NewProfileResult savePrinterProfile(const QString& name, const PortSettingsFields& fields);

// "speichern": every DRUCKER key of the slot, changed or not.  False when the
// settings file could not be written.
bool savePortSettings(int slot, const PortSettingsFields& fields);

// A test button: the fields as shown go to the printer of the hardware page.
PrintResult testPortSettings(const QString& printerName, const PortSettingsFields& fields, int testNumber);

// --- Customer display settings ---------------------------------------------------

// The five command strings as the fields show them (decoded).
struct DisplaySettingsFields {
    QString init1, init2, lineFeed, carriageReturn, clear;
};

// The profiles of data/CDisplay.ini in file order; the entry equal to the
// name (exact), -1 when none.
QStringList displayProfiles();
int displayProfileIndex(const QStringList& profiles, const QString& name);
// The profile's strings, decoded; empty where missing or not decodable.
DisplaySettingsFields loadDisplayProfile(const QString& profile);
// "neue Einstellungen speichern" of the display dialog (the same results).
NewProfileResult saveDisplayProfile(const QString& name, const DisplaySettingsFields& fields);
// "speichern": the strings, encoded, into the profile and into section
// KundenLCD with KundenLCD/CDisplaySettings = the profile's name.  False when
// a file could not be written.
bool saveDisplaySettings(const QString& profile, const DisplaySettingsFields& fields);
