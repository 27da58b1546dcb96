#include "pos/loginrules.h"

#include "core/database.h"
#include "core/passwords.h"
#include "core/programstate.h"
#include "core/settings.h"

#include <QSqlQuery>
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

std::optional<StaffLoginRow> findLoginStaff(const QString& typed, bool singleOperator) {
    QSqlQuery q(objConn());
    q.setForwardOnly(true);
    // Passwords are stored hashed, so the look-up checks the typed text
    // against each candidate in turn instead of comparing in SQL.
    const QString sql =
        singleOperator ? QStringLiteral("SELECT PersonalID, Status, Password, UserSetting7 FROM tbl_personal "
                                        "WHERE PersonalID = 1")
                       : QStringLiteral("SELECT PersonalID, Status, Password, UserSetting7 FROM tbl_personal "
                                        "WHERE aktiv = 1 ORDER BY PersonalID");
    if (!q.exec(sql)) return std::nullopt;
    while (q.next()) {
        if (!verifyPassword(typed, q.value(2).toString())) continue;
        StaffLoginRow row;
        const QVariant id = q.value(0);
        row.personalId = id.isNull() ? QString() : id.toString().trimmed();
        row.status = q.value(1).toInt();
        row.officeRight = q.value(3).toInt();
        return row;
    }
    return std::nullopt;
}

LoginDecision decideLogin(const QString& typed, const LoginContext& context, const StaffFinder& findStaff) {
    LoginDecision d;
    if (typed.trimmed().isEmpty()) return d;
    const std::optional<StaffLoginRow> row =
        findStaff ? findStaff(typed, context.singleOperator()) : std::nullopt;
    d.clearPasswordBox = true;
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
