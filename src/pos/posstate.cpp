/*
 * Gives the shared login and POS values what they hold until a login or a screen load sets them.
 */
#include "pos/posstate.h"

RememberedSecret strPass;
int intKellnerSchloss = 2;
int intMainHidden = 0;
bool blnReloadForm = false;
int intTischFree = 0;
int intTischCols = 5;
int intTischRows = 6;
int intTischMenge = 30;
int intLinevolume = 19;
int intTischFunktion = 0;
double dblScaleX = 1;
QString strEbeneID = QStringLiteral("0");
