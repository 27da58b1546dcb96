#include "pos/loginrules.h"

#include "core/database.h"
#include "core/passwords.h"
#include "core/programstate.h"
#include "core/settings.h"

#include "core/sqlread.h"

#include <QSqlRecord>
#include <QVariant>

LoginContext currentLoginContext() {
    LoginContext c;
    c.kassenId = intKassenID;
    c.kassenStatus = intKassenStatus;
    c.operationStatus = readSettingInt(QStringLiteral("GLOBAL"), QStringLiteral("Operationstatus"), 0);
    // An unreadable value keeps the password login: nobody gets in without one by accident.
    c.operationLogin = readSettingInt(QStringLiteral("GLOBAL"), QStringLiteral("Operationlogin"), 1);
    return c;
}

QString operatorIdFor(int kassenId, const QString& personalId) {
    return QString::number(kassenId) + QLatin1Char('8') + personalId;
}

QString pseudoOperatorId(int kassenId) {
    return QString::number(kassenId) + QStringLiteral("81");
}

StaffLookup findLoginStaff(const QString& typed, bool singleOperator) {
    // Passwords are stored hashed, so the look-up checks the typed text
    // against each candidate in turn instead of comparing in SQL.  The rows
    // are read whole first (a connection lost since the last login is
    // opened again there).
    const QString statement =
        singleOperator ? QStringLiteral("SELECT PersonalID, Status, Password, UserSetting7 FROM tbl_personal "
                                        "WHERE PersonalID = 1")
                       : QStringLiteral("SELECT PersonalID, Status, Password, UserSetting7 FROM tbl_personal "
                                        "WHERE aktiv = 1 ORDER BY PersonalID");
    StaffLookup found;
    QList<QSqlRecord> rows;
    if (!sql::select(objConn(), statement, {}, &rows)) {
        found.unreadable = true;
        return found;
    }
    for (const QSqlRecord& r : std::as_const(rows)) {
        if (!verifyPassword(typed, r.value(2).toString())) continue;
        StaffLoginRow row;
        const QVariant id = r.value(0);
        row.personalId = id.isNull() ? QString() : id.toString().trimmed();
        row.status = r.value(1).toInt();
        row.officeRight = r.value(3).toInt();
        found.row = row;
        break;
    }
    return found;
}

LoginDecision decideLogin(const QString& typed, const LoginContext& context, const StaffFinder& findStaff) {
    LoginDecision d;
    if (typed.trimmed().isEmpty()) return d;
    const StaffLookup found = findStaff ? findStaff(typed, context.singleOperator()) : StaffLookup();
    d.clearPasswordBox = true;
    if (found.unreadable) {
        d.route = LoginRoute::Unreachable;
        return d;
    }
    const std::optional<StaffLoginRow>& row = found.row;
    if (!row) return d;
    if (row->personalId.isEmpty()) {
        d.journalText = QStringLiteral("falsches Passwort");
        return d;
    }
    d.clearPasswordBox = false;
    d.operatorId = operatorIdFor(context.kassenId, row->personalId);
    d.journalText = QStringLiteral("anmelden Bediener ") + d.operatorId;
    // The back-office start needs the Office right as well: a flag left on a
    // member whose right was taken (or written by an import) opens nothing.
    if (row->status != 1 || row->officeRight != 1)
        d.route = LoginRoute::PosScreen;
    else if (context.singleOperator() || context.kassenStatus == 2)
        d.route = LoginRoute::PosScreenAfterSplash;
    else
        d.route = LoginRoute::BackOffice;
    return d;
}
