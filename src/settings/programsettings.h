#pragma once

// The program settings page ("Programm - Darstellung"): the look of the POS
// screen.  The values as the page shows them, loaded from and saved to the
// settings file, with the page's two refusals; a save also copies the
// colours, fonts and key placement into the running program.

#include <QList>
#include <QString>
#include <utility>

struct ProgramDisplaySettings {
    qint64 background = 12632256; // colour number of "Farbenauswahl"
    int farbschema = 1;           // 0 " dunkel", 1 " hell"
    int screenResolution = 0;     // 0 automatic, 1 800 x 600, 2 1024 x 768
    QString fontTaste, fontListe, fontForm;
    bool artikelPosition = false;
    QString wgCols, wgRows, artCols, artRows;
    int tischFunktion = 0; // the hidden table-mode choice, 0 or 1
};

// The entries of "Programm - Größe:" in list order.
QStringList screenResolutionEntries();

// What the page shows for the settings file as it is.  A background that is
// no colour number shows the default colour; a screen size outside the list
// shows "automatisch".
ProgramDisplaySettings loadProgramDisplaySettings();

enum class ProgramDisplayRefusal {
    None,
    KeyCounts,    // "Korrigieren Sie Ihre Daten!"
    CategoryKeys, // the two category boxes light red, "Korrigieren Sie die Anzahl von Warengruppen!"
    FontSizes,    // a font size that is no whole number from 1 up: "Korrigieren Sie Ihre Daten!"
};

struct ProgramDisplaySaveResult {
    ProgramDisplayRefusal refusal = ProgramDisplayRefusal::None;
    QString message;                              // the refusal's text; empty when saved
    QList<std::pair<QString, QString>> written;   // "SECTION/Key", value in the order written
    QStringList badFontBoxes;                     // "txtFontTaste" ... of a FontSizes refusal
    bool writeFailed = false;                     // the settings file could not be written (message says so)
    bool saved() const { return refusal == ProgramDisplayRefusal::None; }
};

// The checks of "speichern" alone (nothing written).
ProgramDisplaySaveResult checkProgramDisplaySettings(const ProgramDisplaySettings& s);

// "speichern": checks, then writes the keys in the page's order, copies the
// values into the running program (background, fonts, terminal number and
// role, key placement, colour scheme) and writes the journal line.  The menu
// entries of the table mode are the caller's (the back-office window).
ProgramDisplaySaveResult saveProgramDisplaySettings(const ProgramDisplaySettings& s);

// A font size as the program reads it back: a whole number from 1 to 32767
// (blanks around it allowed).  -1 for anything else.
int wholeFontSize(const QString& text);

inline QString keyCountsRefusedText() {
    return QStringLiteral("Korrigieren Sie Ihre Daten!");
}
inline QString categoryKeysRefusedText() {
    return QStringLiteral("Korrigieren Sie die Anzahl von Warengruppen!");
}
