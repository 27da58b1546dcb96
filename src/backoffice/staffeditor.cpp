/*
 * Reads and writes staff rows and holds the rules that apply on the way. Column lists and row
 * readers are built from the same right count and order, so a member's rights array maps straight
 * onto the UserSetting columns. Saving goes through fixed steps: required fields or id, password
 * clash, the administrator's stored values, the office rule, then one INSERT or UPDATE and the
 * journal line. Deleting only clears the active flag. Errors travel back in the result or through
 * an optional string, and the journal is written only after the statement succeeded.
 */
#include "backoffice/staffeditor.h"

#include "core/database.h"
#include "core/journal.h"
#include "core/language.h"
#include "core/passwords.h"
#include "core/scrambler.h"
#include "core/sqldialect.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// Ordered like the StaffRight indices, so position 6 is the Office right. A text too many does not
// compile; one too few would leave a null pointer at the end.
const char* const kRightLabels[kStaffRightCount] = {
    "Rechnung-Storno:",   "Z-Abschlag:", "Happy-Hour:",       "Artikelverwaltung:", "Einstellungen:",
    "Einlage/Entnahme:",  "Office:",     "Kundenverwaltung:", "+/- Funktion:",      "sofort Storno:",
    "Storno nach Saldo:",
};

struct DefaultText {
    const char* code;
    const char* text;
};
// German fallbacks by language code, stored as UTF-8 and therefore to be read with fromUtf8
// because of the umlauts.
const DefaultText kDefaultTexts[] = {
    {"0320", "nein"},
    {"0321", "ja"},
    {"0322", "Personalverwaltung"},
    {"0323", "Name"},
    {"0324", "Login"},
    {"0325", "Storno"},
    {"0326", "Z-Abschl."},
    {"0327", "Happy-H."},
    {"0328", "Artikel"},
    {"0329", "Einst."},
    {"0330", "Ein/Aus"},
    {"0331", "Kunden"},
    {"0332", "Office"},
    {"0333", "+/-"},
    {"0334", "Wollen Sie diesen Mitarbeiter wirklich löschen?"},
    {"0335", "Personalverwaltung"},
    {"0336", "Personal-ID"},
    {"0337", "wurde deaktiviert."},
    {"0338", "Der Administrator (Personal-ID 1) kann nicht gelöscht werden."},
    {"0339", "wurde gespeichert."},
    {"0340", "Die Personaldaten wurden gespeichert."},
    {"0341", "Neuer Mitarbeiter angelegt."},
    {"0539", "Beim Administrator werden nur Name und Passwort geändert; Login und Rechte bleiben erhalten."},
    {"0579", "sof. Storno"},
    {"0580", "St. n. Saldo"},
};

// Columns count from 1 and the array from 0: index 0 is UserSetting1, index 10 is UserSetting11.
QString rightColumn(int index) {
    return QStringLiteral("UserSetting%1").arg(index + 1);
}

// The SELECT and the INSERT both use this order, and the rights are read and bound in array order
// to match it.
QString rightColumnList() {
    QStringList columns;
    for (int i = 0; i < kStaffRightCount; ++i)
        columns << rightColumn(i);
    return columns.join(QStringLiteral(", "));
}

// Reads by position and so depends on the order in selectColumns: 0 to 2 are id, name and login, 3
// to 13 the rights, 14 the colour, 15 tischFree and 16 Status. Change both functions together.
StaffMember memberFromQuery(const QSqlQuery& q) {
    StaffMember m;
    m.id = q.value(0).toInt();
    m.name = q.value(1).toString();
    m.login = q.value(2).toString();
    for (int i = 0; i < kStaffRightCount; ++i)
        m.rights[size_t(i)] = q.value(3 + i).toInt();
    // NULL and blank text both load as kEmptyTableColor, which differs from the light grey a new
    // StaffMember starts with.
    const QVariant colour = q.value(3 + kStaffRightCount);
    m.tableColor =
        colour.isNull() || colour.toString().trimmed().isEmpty() ? kEmptyTableColor : colour.toLongLong();
    m.allTables = q.value(4 + kStaffRightCount).toInt() != 0;
    m.officeStart = q.value(5 + kStaffRightCount).toInt() != 0;
    return m;
}

QString selectColumns() {
    return QStringLiteral("PersonalID, Username, Login, %1, tischColor, tischFree, Status")
        .arg(rightColumnList());
}

// In the program's words (a lost connection, a lock held too long), never
// the driver's alone where the program has its own.
QString dbError(const QSqlQuery& q) {
    return sql::errorText(q.lastError());
}

} // namespace

// An index outside 0 to 10 gives an empty string instead of reading past the table.
QString staffRightLabel(int index) {
    return index >= 0 && index < kStaffRightCount ? QString::fromUtf8(kRightLabels[index]) : QString();
}

// The language file wins; the built-in table is searched only when it has no text. A code known to
// neither gives an empty string.
QString staffText(const QString& code) {
    const QString text = getLangText(code);
    if (!text.isEmpty()) return text;
    for (const DefaultText& d : kDefaultTexts)
        if (code == QLatin1String(d.code)) return QString::fromUtf8(d.text);
    return QString();
}

// Works in one direction: a missing Office right takes the dependent values away, but having it
// grants nothing. The member is changed in place, so call this before its values are bound to a
// statement.
void applyOfficeRule(StaffMember& member) {
    if (member.rights[StaffRight::Office] != 0) return;
    member.rights[StaffRight::Articles] = 0;
    member.rights[StaffRight::Settings] = 0;
    member.officeStart = false;
}

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid. Header and cells both follow this order.
const QList<StaffListColumn>& staffListColumns() {
    static const QList<StaffListColumn> columns = {
        {QString(), 350, false, -1},
        {QStringLiteral("0323"), 1700, false, -1},
        {QStringLiteral("0324"), 1350, false, -1},
        {QStringLiteral("0325"), 900, true, StaffRight::BillStorno},
        {QStringLiteral("0326"), 900, true, StaffRight::ZClosing},
        {QStringLiteral("0327"), 900, true, StaffRight::HappyHour},
        {QStringLiteral("0328"), 900, true, StaffRight::Articles},
        {QStringLiteral("0329"), 900, true, StaffRight::Settings},
        {QStringLiteral("0330"), 900, true, StaffRight::CashInOut},
        {QStringLiteral("0331"), 900, true, StaffRight::Customers},
        {QStringLiteral("0332"), 900, true, StaffRight::Office},
        {QStringLiteral("0333"), 800, true, StaffRight::PlusMinus},
        {QStringLiteral("0579"), 800, true, StaffRight::StornoAtOnce},
        {QStringLiteral("0580"), 800, true, StaffRight::StornoAfterSaldo},
    };
    return columns;
}

// One cell per column, in column order. Any right other than 0 shows as "X". The id is the
// fallback for a column with neither a right nor the name or login code, so a new text column
// needs its own branch here.
QStringList staffListRow(const StaffMember& member) {
    QStringList row;
    for (const StaffListColumn& column : staffListColumns()) {
        if (column.right >= 0)
            row << (member.rights[size_t(column.right)] == 0 ? QStringLiteral("-") : QStringLiteral("X"));
        else if (column.langCode == QLatin1String("0323"))
            row << member.name;
        else if (column.langCode == QLatin1String("0324"))
            row << member.login;
        else
            row << QString::number(member.id);
    }
    return row;
}

StaffEditor::StaffEditor(QSqlDatabase db, bool writeStamp) : m_db(std::move(db)), m_writeStamp(writeStamp) {}

// A failed query gives an empty list too; pass `error` to tell it from a table without active
// members.
QList<StaffMember> StaffEditor::listStaff(QString* error) const {
    QList<StaffMember> members;
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("SELECT %1 FROM tbl_personal WHERE aktiv <> 0 ORDER BY PersonalID")
                    .arg(selectColumns()))) {
        if (error) *error = dbError(q);
        return members;
    }
    while (q.next())
        members.append(memberFromQuery(q));
    return members;
}

// A failed query also ends in nullopt, the same as a missing row.
std::optional<StaffMember> StaffEditor::load(int id) const {
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT %1 FROM tbl_personal WHERE PersonalID = ?").arg(selectColumns()));
    q.addBindValue(id);
    if (!q.exec() || !q.next()) return std::nullopt;
    return memberFromQuery(q);
}

// Stops at the first match. Without one, every hash fetched is checked, so the time grows with the
// number of active members.
bool StaffEditor::passwordInUse(const QString& password, int exceptId) const {
    // The hashes are salted, so each active member's hash is checked in turn
    // (as the login does).
    QSqlQuery q(m_db);
    q.prepare(
        QStringLiteral("SELECT PersonalID, Password FROM tbl_personal WHERE aktiv = 1 AND PersonalID <> ?"));
    q.addBindValue(exceptId);
    if (!q.exec()) return false;
    while (q.next())
        if (verifyPassword(password, q.value(1).toString())) return true;
    return false;
}

// An empty id leads to an INSERT, any other to an UPDATE. The result starts as Failed, so the
// error paths need to set only the message.
StaffSaveResult StaffEditor::save(const QString& idText, const StaffMember& fields, const QString& password) {
    StaffSaveResult result;
    // A connection lost since the page was read (a server restarted) is
    // opened again before the step.
    regainConnection(m_db);
    const QString id = idText.trimmed();
    StaffMember member = fields;
    // Trimming decides only whether a password was typed: blanks alone count as none, but a real
    // password is hashed with its blanks.
    const bool newPassword = !password.trimmed().isEmpty();

    if (id.isEmpty()) {
        // A new member needs login, name and password, checked in that order.
        const StaffField missing = member.login.trimmed().isEmpty()  ? StaffField::Login
                                   : member.name.trimmed().isEmpty() ? StaffField::Name
                                   : !newPassword                    ? StaffField::Password
                                                                     : StaffField::None;
        if (missing != StaffField::None) {
            result.outcome = StaffSaveResult::MissingField;
            result.field = missing;
            return result;
        }
        // No stored member is being edited, so 0, the id of a member not yet stored, stands in for
        // the one to leave out.
        if (passwordInUse(password, 0)) {
            result.outcome = StaffSaveResult::PasswordInUse;
            result.field = StaffField::Password;
            return result;
        }
        applyOfficeRule(member);
        QSqlQuery q(m_db);
        // There are 18 placeholders: login, name and password, the 11 rights, then colour, Status,
        // tischFree and the stamp; aktiv is fixed at 1. The values below must be bound in exactly
        // this order, in which Status comes before tischFree, the reverse of the SELECT.
        q.prepare(
            QStringLiteral("INSERT INTO tbl_personal (Login, Username, Password, %1, tischColor, Status, "
                           "tischFree, aktiv, Checkprotocol) VALUES (?, ?, ?, %2?, ?, ?, 1, ?)")
                .arg(rightColumnList(), QStringLiteral("?, ").repeated(kStaffRightCount)));
        q.addBindValue(member.login);
        q.addBindValue(member.name);
        q.addBindValue(hashPassword(password));
        for (int right : member.rights)
            q.addBindValue(right);
        q.addBindValue(member.tableColor);
        q.addBindValue(member.officeStart ? 1 : 0);
        q.addBindValue(member.allTables ? 1 : 0);
        // The placeholder is there in both modes, so without a stamp a NULL string has to be bound
        // in its place.
        q.addBindValue(m_writeStamp ? QVariant(staffStamp(member.login))
                                    : QVariant(QMetaType(QMetaType::QString)));
        if (!q.exec()) {
            result.error = dbError(q);
            return result;
        }
        result.outcome = StaffSaveResult::Inserted;
        result.id = q.lastInsertId().toInt();
        writeJournal(staffText(QStringLiteral("0341")));
        return result;
    }

    // Text that is not a whole number, such as "12a", is refused before the database is asked.
    bool ok = false;
    const int memberId = id.toInt(&ok);
    if (!ok) {
        result.error = QStringLiteral("Ungültige Personal-ID: %1").arg(id);
        return result;
    }
    // The member's own row is left out, so typing the current password again is accepted.
    if (newPassword && passwordInUse(password, memberId)) {
        result.outcome = StaffSaveResult::PasswordInUse;
        result.field = StaffField::Password;
        return result;
    }

    const bool administrator = memberId == kAdministratorId;
    if (administrator) {
        // Member 1 keeps its login name and rights; the office rule reads the
        // stored Office right.
        const std::optional<StaffMember> stored = load(memberId);
        if (!stored) {
            result.error = QStringLiteral("Personal %1 nicht gefunden").arg(memberId);
            return result;
        }
        // Neither value is written for the administrator, but both are still needed: the login for
        // the stamp and the rights for the office rule.
        member.login = stored->login;
        member.rights = stored->rights;
    }
    // Must follow the exchange above, otherwise the administrator's back-office start would be
    // judged by the rights in the form.
    applyOfficeRule(member);

    // The SET list depends on the case: the administrator's login and rights, an untyped password
    // and an unwanted stamp are left out, so those columns keep their values. Each condition here
    // has its twin at the binds below, in the same order; a change to one side alone would shift
    // values into wrong columns.
    QStringList assignments;
    if (!administrator) {
        assignments << QStringLiteral("Login = ?");
    }
    assignments << QStringLiteral("Username = ?");
    if (newPassword) assignments << QStringLiteral("Password = ?");
    if (!administrator)
        for (int i = 0; i < kStaffRightCount; ++i)
            assignments << rightColumn(i) + QStringLiteral(" = ?");
    assignments << QStringLiteral("tischColor = ?") << QStringLiteral("Status = ?")
                << QStringLiteral("tischFree = ?");
    if (m_writeStamp) assignments << QStringLiteral("Checkprotocol = ?");
    // Saving makes the member active again if it had been deleted. The value is a literal and
    // needs no bind.
    assignments << QStringLiteral("aktiv = 1");

    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("UPDATE tbl_personal SET %1 WHERE PersonalID = ?").arg(assignments.join(", ")));
    if (!administrator) q.addBindValue(member.login);
    q.addBindValue(member.name);
    if (newPassword) q.addBindValue(hashPassword(password));
    if (!administrator)
        for (int right : member.rights)
            q.addBindValue(right);
    q.addBindValue(member.tableColor);
    q.addBindValue(member.officeStart ? 1 : 0);
    q.addBindValue(member.allTables ? 1 : 0);
    if (m_writeStamp) q.addBindValue(staffStamp(member.login));
    // Bound last because the WHERE placeholder follows the whole SET list.
    q.addBindValue(memberId);
    if (!q.exec()) {
        result.error = dbError(q);
        return result;
    }
    result.outcome = administrator ? StaffSaveResult::AdministratorUpdated : StaffSaveResult::Updated;
    result.id = memberId;
    // With the built-in texts and id 5 the line reads "Personal-ID 5 wurde gespeichert."
    writeJournal(staffText(QStringLiteral("0336")) + QLatin1Char(' ') + id + QLatin1Char(' ') +
                 staffText(QStringLiteral("0339")));
    return result;
}

// An empty or non-numeric id counts as nothing selected, and the administrator is refused; both
// are settled before the connection is touched. `error` is filled only when the statement fails.
StaffDeleteOutcome StaffEditor::remove(const QString& idText, QString* error) {
    const QString id = idText.trimmed();
    if (id.isEmpty()) return StaffDeleteOutcome::NothingSelected;
    bool ok = false;
    const int memberId = id.toInt(&ok);
    if (!ok) return StaffDeleteOutcome::NothingSelected;
    if (memberId == kAdministratorId) return StaffDeleteOutcome::Administrator;
    regainConnection(m_db);
    QSqlQuery q(m_db);
    // The row stays, so load still finds the member, while listStaff and the password check pass
    // over it.
    q.prepare(QStringLiteral("UPDATE tbl_personal SET aktiv = 0 WHERE PersonalID = ?"));
    q.addBindValue(memberId);
    if (!q.exec()) {
        if (error) *error = dbError(q);
        return StaffDeleteOutcome::Failed;
    }
    writeJournal(staffText(QStringLiteral("0336")) + QLatin1Char(' ') + id + QLatin1Char(' ') +
                 staffText(QStringLiteral("0337")));
    return StaffDeleteOutcome::Deleted;
}
