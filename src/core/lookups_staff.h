#pragma once

#include "core/dropdown.h"

#include <QString>
#include <optional>

class QComboBox;

// Who a staff member is and what the person may do, for any screen.
//
// Staff id: tbl_personal.PersonalID.  Operator id: the terminal number, "8"
// and the staff id as one number (terminal 1, staff member 12: 1812).
//
// Rights, two numberings (kept as the callers use them):
//   getUserRight          1..9 = UserSetting1..9, 10 = tischFree,
//                         11 = UserSetting10, 12 = UserSetting11
//   checkRightByPassword  n = UserSetting<n>, 1..11

// The staff-id part of an operator id of this terminal: the id without the
// terminal prefix (terminal number and "8") it begins with; any other id as
// it is.  Terminal 1: 1812 -> "12", 181 -> "1", 2812 -> "2812".
QString stripKassenPrefix(qint64 operatorId);
// The same for an operator id of terminal `kassenId` (a main till books the
// bills of its order terminals' operators).  Terminal 2: 282 -> "2".
QString stripKassenPrefix(qint64 operatorId, int kassenId);

// The stored right (1 allowed, 0 not) of the staff member behind the operator
// id; 0 for a right number outside 1..12 and for an unknown person.
int getUserRight(qint64 operatorId, int right);
// The same where a failed read must not count as "not allowed": nullopt when
// the right could not be read (the database unreachable).
std::optional<int> readUserRight(qint64 operatorId, int right);
inline const QString kRightsUnreadable = QStringLiteral("Die Rechte konnten nicht geprüft werden.");

// True when the active staff member whose password is the typed one has the
// password right (1..11) set to 1.  The typed password is checked against the
// stored hash of each active staff member in ascending staff id; the first
// one it matches decides.
bool checkRightByPassword(const QString& password, int right);
// The same check giving the staff id of the person who allowed it (for the
// audit line of the administrator-password prompt); 0 when not allowed,
// kStaffUnreadable when the staff could not be read (nobody was refused).
inline constexpr int kStaffUnreadable = -1;
int staffIdWithPasswordRight(const QString& password, int right);

// Login (kind 1) or Username (any other kind) of a staff member; with a
// non-zero operator flag the id is an operator id.  Empty when unknown.
QString getPersonalName(qint64 id, int kind, int operatorFlag);
QString getPersonalLogin(qint64 operatorId);
// tischColor as decimal text; empty when NULL or unknown.
QString getTischColor(qint64 operatorId);

// The active staff: the first text (item data 0), then one entry per person
// in ascending staff id whose text by display kind is 1 "id - Username",
// 2 "Username", else "id".  Each person's id is the item data of the entry
// BEFORE the person's own (callers read position - 1); the last entry keeps 0.
DropDownList personalEntries(int selectedId, int kind, const QString& firstText);
void fillComboPersonal(QComboBox& list, int selectedId, int kind, const QString& firstText);
