#pragma once

#include <QString>
#include <functional>

// The administrator-password gate of the POS screen: a function whose right
// the operator lacks waits here until a staff member who holds the right types
// the password; then it runs once.
//
// Action codes (strAdminAction) and the password right each needs
// (checkRightByPassword numbering, UserSetting n):
//   1 bill list (1)   2 Z closing (2)   4 happy-hour price (3)   5 deposit (6)
//   6 withdrawal (6)  9 immediate storno (10)   10 storno after Saldo (11)
//   11 bill reactivation (1)
int adminActionPasswordRight(int actionCode);

class AdminGate {
public:
    enum class Result {
        NoAction,  // no known action waits: the panel stays as it is
        Refused,   // empty or wrong password, or no right: the panel stays open
        Accepted,  // the action may run; the gate is reset
        Unreadable // the staff could not be read: nobody refused, the panel stays open
    };

    // Who may authorise: returns the staff id (PersonalID) of the active staff
    // member whose password it is when that member holds the password right,
    // else 0; kStaffUnreadable when the staff could not be read.
    using Authoriser = std::function<int(const QString& password, int passwordRight)>;

    void open(int actionCode);
    void reset();
    bool isOpen() const { return m_open; }
    int pendingAction() const { return m_action; }

    // doAdminAction's check.  On Accepted, `acceptedAction` and `authorisedBy`
    // name the action and the staff member who allowed it.
    Result confirm(const QString& password, const Authoriser& authorise, int* acceptedAction = nullptr,
                   int* authorisedBy = nullptr);

private:
    bool m_open = false;
    int m_action = 0;
};

// The audit line of an accepted gate: who allowed which function for whom.
QString adminGateJournalText(int actionCode, int authorisedByStaffId, const QString& operatorId);
