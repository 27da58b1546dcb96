#pragma once

#include "pos/secrettext.h"

#include <QString>

// Shared values of the login and the POS screen (set at login and when the POS
// screen loads; other screens read them).

// The password of the last login, kept only as a digest for the waiter lock;
// empty after a log-off and after a login without password.
extern RememberedSecret strPass;
// Waiter-lock mode read at login: 0 own password, 1 fixed code, 2 off.
extern int intKellnerSchloss;
// 1 while the POS screen was hidden at a log-off and waits for its re-entry load.
extern int intMainHidden;
// True once the restart screen has been triggered: a first load of the POS
// screen then closes it again.
extern bool blnReloadForm;
// Right 10 of the operator (serve tables held by other staff).
extern int intTischFree;
extern int intTischCols;     // PROGRAMM/TischCols
extern int intTischRows;     // PROGRAMM/TischRows
extern int intTischMenge;    // GLOBAL/TischMenge
extern int intLinevolume;    // KundenLCD/Linevolume
extern int intTischFunktion; // GLOBAL/TischFunktion: 0 numbered tables, else floor levels
extern double dblScaleX;     // horizontal scale of the POS screen
extern QString strEbeneID;   // current floor level, "0" in numbered mode

// The refresh count at which the login and the POS screen show the restart
// screen instead.
constexpr int kReloadLimit = 700;
