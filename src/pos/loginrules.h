#pragma once

#include <QString>
#include <functional>
#include <optional>

// The rules of the staff login, apart from the window: who may log in, the
// operator id a login gives, and where it leads.

struct LoginContext {
    int kassenId = 1;        // intKassenID
    int kassenStatus = 0;    // intKassenStatus: 0 single till, 1 main till, 2 order terminal
    int operationStatus = 0; // GLOBAL/Operationstatus: 1 = single-operator mode
    int operationLogin = 1;  // GLOBAL/Operationlogin: 0 = no password login in single-operator mode

    bool singleOperator() const { return operationStatus == 1; }
    // Single-operator mode without password: the POS opens at once.
    bool autoLogin() const { return operationStatus == 1 && operationLogin == 0; }
};
// The context of this terminal now (program state and settings file).
LoginContext currentLoginContext();

// strKellnerID: terminal number, "8", staff id (terminal 2, staff 15: "2815").
QString operatorIdFor(int kassenId, const QString& personalId);
// The pseudo operator of a terminal without password login: terminal and "81".
QString pseudoOperatorId(int kassenId);

// The staff member a typed password belongs to.
struct StaffLoginRow {
    QString personalId;  // empty when the row has none
    int status = 0;      // tbl_personal.Status: 1 = starts in the back office
    int officeRight = 0; // UserSetting7 "Office": without it Status 1 does not open the back office
};
// What the look-up found: the member, nobody, or nothing known because the
// staff could not be read (the database unreachable even after opening the
// connection again): then nobody is refused.
struct StaffLookup {
    std::optional<StaffLoginRow> row;
    bool unreadable = false;
};
// Finds the first staff member (ascending staff id) whose stored password the
// typed text is: among the active staff, or in single-operator mode only
// staff member 1, active or not.
using StaffFinder = std::function<StaffLookup(const QString& typed, bool singleOperator)>;
StaffLookup findLoginStaff(const QString& typed, bool singleOperator);

enum class LoginRoute {
    Refused,              // the error mark "falsches Passwort"
    PosScreen,            // frmMain
    PosScreenAfterSplash, // the wait splash, then frmMain
    BackOffice,           // of_mdiMain
    Unreachable           // the staff could not be read: said in words, nobody refused
};
// What the login says when the staff could not be read.
inline const QString kLoginUnreachableText =
    QStringLiteral("Die Datenbank ist nicht erreichbar; das Passwort konnte nicht geprüft werden.\r\n"
                   "Bitte in einem Moment noch einmal versuchen.");

struct LoginDecision {
    LoginRoute route = LoginRoute::Refused;
    QString operatorId;            // strKellnerID when logged in
    QString journalText;           // the audit line to write; empty for none
    bool clearPasswordBox = false; // a refused password that was looked up is emptied
};

// checkLogin without the window.  The typed text is passed on untrimmed; a
// text of blanks is refused without a look-up.  Nothing of the password goes
// into the decision.
LoginDecision decideLogin(const QString& typed, const LoginContext& context, const StaffFinder& findStaff);
