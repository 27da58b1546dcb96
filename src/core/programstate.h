#pragma once

#include <QString>

// The shared program state: values the start-up copies from the settings file
// because the screens read them all the time, plus the few flags that screens
// hand each other.  Everything else is read from the settings file at each use.
// Colours are stored colour numbers (red in the low byte); the "str" colours
// hold the number as decimal text.

extern QString strLanguage; // GLOBAL/Language: names language/<strLanguage>.lng

extern int intKassenBtnFont;  // PROGRAMM/KassenBtnFont
extern int intKassenTextFont; // PROGRAMM/KassenTextFont
extern int intKassenFormFont; // PROGRAMM/KassenFormFont
extern bool blnHauptkasseOnline;
extern QString strKassenID; // GLOBAL/KassenID as read
extern int intKassenID;     // GLOBAL/KassenID as a whole number
extern double dblStartGeld; // GLOBAL/StartGeld
extern QString strTerminalIP;
extern int intKassenStatus; // 0 single till, 1 main till, 2 order terminal
extern int intArtikelPosition;
extern QString varBackground; // GLOBAL/Background, colour number as text
extern QString strCustomerDisplayPort;

// Colour scheme (GLOBAL/Farbschema: 0 dark, anything else light).
extern qint64 varBtnBackColor;
extern qint64 varBtnForeColor;
extern QString strListBackColor;
extern QString strListForeColor;
extern qint64 varPanelBackColor;
extern QString strPanelForeColor;

// Operator id of the logged-in staff member (terminal number, "8", staff id);
// set by the login.
extern QString strKellnerID;
// 1 while the backup dialog was opened by the back office's backup command
// (it then leaves the program running); the POS screen's exit sets 0.
extern int intBackupOnly;
// Refresh counter of the login and POS screens; the restart screen resets it.
extern int intReloadCount;
// Number of the back-office child window shown (0 none; see unloadOfficeChild).
extern int intOfficePage;

// Sets the six colour-scheme values for a GLOBAL/Farbschema number.
void applyColorScheme(int farbschema);
