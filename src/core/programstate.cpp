/*
 * Defines the shared variables with the values they have before start-up fills them, and switches
 * the six colour values between two schemes. They are plain globals: a change notifies nobody and
 * shows when a reader next looks.
 */
#include "core/programstate.h"

QString strLanguage;

int intKassenBtnFont = 0;
int intKassenTextFont = 0;
int intKassenFormFont = 0;
bool blnHauptkasseOnline = false;
QString strKassenID;
int intKassenID = 0;
double dblStartGeld = 0;
QString strTerminalIP;
int intKassenStatus = 0;
int intArtikelPosition = 0;
QString varBackground;
QString strCustomerDisplayPort;

// The starting colours equal the light scheme below (12632256 is 0xC0C0C0, 14737632 is 0xE0E0E0),
// so light holds until applyColorScheme runs.
qint64 varBtnBackColor = 12632256;
qint64 varBtnForeColor = 0;
QString strListBackColor = QStringLiteral("12632256");
QString strListForeColor = QStringLiteral("0");
qint64 varPanelBackColor = 14737632;
QString strPanelForeColor = QStringLiteral("0");

QString strKellnerID;
int intBackupOnly = 0;
int intReloadCount = 0;
int intOfficePage = 0;

void applyColorScheme(int farbschema) {
    if (farbschema == 0) {
        varBtnBackColor = 0x303030;
        varBtnForeColor = 0xFFFFFF;
        // Decimal text of 0x404040; a new shade has to be converted by hand here.
        strListBackColor = QStringLiteral("4210752");
        strListForeColor = QStringLiteral("16777215");
        varPanelBackColor = 0x404040;
        strPanelForeColor = QStringLiteral("16777215");
    } else {
        varBtnBackColor = 0xC0C0C0;
        varBtnForeColor = 0;
        strListBackColor = QStringLiteral("12632256");
        strListForeColor = QStringLiteral("0");
        varPanelBackColor = 0xE0E0E0;
        strPanelForeColor = QStringLiteral("0");
    }
}
