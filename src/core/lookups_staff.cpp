/*
 * Finds the staff row behind an operator id and answers what the person is called and may do. An
 * operator id first loses this terminal's prefix and the rest is read as a staff id; staffColumn
 * then fetches a single column for rights, names and the table colour. The password check instead
 * walks the active staff, and the drop-down list is built from the same active rows.
 */
#include "core/lookups_staff.h"

#include "core/lookups_sql.h"
#include "core/passwords.h"
#include "core/programstate.h"

#include <QComboBox>
#include <optional>

namespace {

// The staff id behind an operator id, when it is a number at all.
std::optional<qint64> staffIdOf(qint64 operatorId) {
    // On terminal 1 the id 1812 gives 12. The bare prefix 18 leaves an empty text, which is no
    // number and gives nullopt rather than staff id 0.
    bool ok = false;
    const qint64 id = stripKassenPrefix(operatorId).toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

QVariant staffColumn(qint64 staffId, const QString& column, bool* ok = nullptr) {
    // A column name cannot be a bound value, so it goes into the SQL text and callers must pass
    // fixed names.
    return lookupsql::scalar(QStringLiteral("SELECT %1 FROM tbl_personal WHERE PersonalID = ?").arg(column),
                             {staffId}, ok);
}

// The column of a right (getUserRight's numbering); empty for another number.
QString rightColumn(int right) {
    if (right >= 1 && right <= 9) return QStringLiteral("UserSetting%1").arg(right);
    if (right == 10) return QStringLiteral("tischFree");
    if (right == 11 || right == 12) return QStringLiteral("UserSetting%1").arg(right - 1);
    return {};
}

QString staffText(std::optional<qint64> staffId, const QString& column) {
    if (!staffId) return {};
    const QVariant v = staffColumn(*staffId, column);
    return v.isNull() ? QString() : v.toString();
}

} // namespace

QString stripKassenPrefix(qint64 operatorId) {
    return stripKassenPrefix(operatorId, intKassenID);
}

QString stripKassenPrefix(qint64 operatorId, int kassenId) {
    const QString id = QString::number(operatorId);
    const QString prefix = QString::number(kassenId) + QLatin1Char('8');
    // Only an id that begins with this terminal's prefix is ours; an id of
    // another terminal that happens to hold the prefix further in stays whole.
    return id.startsWith(prefix) ? id.mid(prefix.size()) : id;
}

int getUserRight(qint64 operatorId, int right) {
    return readUserRight(operatorId, right).value_or(0);
}

std::optional<int> readUserRight(qint64 operatorId, int right) {
    const QString column = rightColumn(right);
    if (column.isEmpty()) return 0;
    const std::optional<qint64> staffId = staffIdOf(operatorId);
    if (!staffId) return 0;
    bool ok = false;
    const QVariant v = staffColumn(*staffId, column, &ok);
    // A missing row keeps ok true with a null value and reads as 0 below; a failed statement
    // leaves here, and getUserRight turns it into 0 as well.
    if (!ok) return std::nullopt;
    return v.isNull() ? 0 : v.toInt();
}

int staffIdWithPasswordRight(const QString& password, int right) {
    // The number goes straight into UserSetting<n>, so 10 means UserSetting10 here and not
    // tischFree as in rightColumn.
    if (right < 1 || right > 11 || password.isEmpty()) return 0;
    // Passwords are stored hashed: the typed one is checked against each
    // active member's hash; the first member it belongs to decides.
    lookupsql::Run run(
        QStringLiteral("SELECT PersonalID, Password, UserSetting%1 FROM tbl_personal WHERE aktiv = 1 "
                       "ORDER BY PersonalID")
            .arg(right));
    if (!run.ok()) return kStaffUnreadable;
    while (run.next()) {
        if (!verifyPassword(password, run.value(1).toString())) continue;
        // A match without the right ends the search with 0, even when a later member with the same
        // password has it.
        return run.value(2).toInt() == 1 ? run.value(0).toInt() : 0;
    }
    return 0;
}

bool checkRightByPassword(const QString& password, int right) {
    // kStaffUnreadable is -1, so an unreadable staff table counts as refused here.
    return staffIdWithPasswordRight(password, right) > 0;
}

QString getPersonalName(qint64 id, int kind, int operatorFlag) {
    const std::optional<qint64> staffId = operatorFlag != 0 ? staffIdOf(id) : std::optional<qint64>(id);
    return staffText(staffId, kind == 1 ? QStringLiteral("Login") : QStringLiteral("Username"));
}

QString getPersonalLogin(qint64 operatorId) {
    return staffText(staffIdOf(operatorId), QStringLiteral("Login"));
}

QString getTischColor(qint64 operatorId) {
    const std::optional<qint64> staffId = staffIdOf(operatorId);
    if (!staffId) return {};
    const QVariant v = staffColumn(*staffId, QStringLiteral("tischColor"));
    return v.isNull() ? QString() : QString::number(v.toLongLong());
}

DropDownList personalEntries(int selectedId, int kind, const QString& firstText) {
    DropDownList list;
    list.add(firstText);
    int found = 0;
    lookupsql::Run run(
        QStringLiteral("SELECT PersonalID, Username FROM tbl_personal WHERE aktiv = 1 ORDER BY PersonalID"));
    while (run.next()) {
        const int id = run.value(0).toInt();
        const QString name = run.value(1).toString();
        // Must come before add(), so that the id lands on the entry before the person's own. Staff
        // 3 and 7 put 3 on the first text, 7 on person 3 and leave 0 on person 7.
        list.setLastData(id);
        if (kind == 1)
            list.add(QString::number(id) + QStringLiteral(" - ") + name);
        else if (kind == 2)
            list.add(name);
        else
            list.add(QString::number(id));
        // The position of the person's own entry, one after the entry that holds the id. An id not
        // in the list leaves the first text selected.
        if (id == selectedId) found = list.count() - 1;
    }
    list.selected = selectedId != 0 ? found : 0;
    return list;
}

void fillComboPersonal(QComboBox& list, int selectedId, int kind, const QString& firstText) {
    showDropDown(list, personalEntries(selectedId, kind, firstText));
}
