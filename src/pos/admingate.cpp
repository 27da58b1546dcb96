/*
 * Holds a single pending action until a password releases it. Opening stores the action code;
 * confirming turns the code into a password right, lets the caller's authoriser find the staff
 * member, and closes the gate again on success, so one password releases one action. Opening again
 * before that replaces the waiting action.
 */
#include "pos/admingate.h"

#include "core/lookups_staff.h"

int adminActionPasswordRight(int actionCode) {
    switch (actionCode) {
    case 1:
        return 1;
    case 2:
        return 2;
    case 4:
        return 3;
    case 5:
    case 6:
        return 6;
    case 9:
        return 10;
    case 10:
        return 11;
    case 11:
        return 1;
    default:
        return 0;
    }
}

void AdminGate::open(int actionCode) {
    m_open = true;
    m_action = actionCode;
}

void AdminGate::reset() {
    m_open = false;
    m_action = 0;
}

AdminGate::Result AdminGate::confirm(const QString& password, const Authoriser& authorise,
                                     int* acceptedAction, int* authorisedBy) {
    if (!m_open) return Result::NoAction;
    if (password.isEmpty()) return Result::Refused;
    const int right = adminActionPasswordRight(m_action);
    if (right == 0) return Result::NoAction;
    const int staffId = authorise ? authorise(password, right) : 0;
    // Tested before the general refusal, so a failed read is not reported as a wrong password.
    if (staffId == kStaffUnreadable) return Result::Unreadable;
    if (staffId <= 0) return Result::Refused;
    // Handed out before reset(), which sets m_action to 0.
    if (acceptedAction) *acceptedAction = m_action;
    if (authorisedBy) *authorisedBy = staffId;
    reset();
    return Result::Accepted;
}

QString adminGateJournalText(int actionCode, int authorisedByStaffId, const QString& operatorId) {
    return QStringLiteral("Freigabe durch Administrator-Passwort: Funktion %1, freigegeben von Personal %2 "
                          "für Bediener %3")
        .arg(actionCode)
        .arg(authorisedByStaffId)
        .arg(operatorId);
}
