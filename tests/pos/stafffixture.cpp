/*
 * Writes a fixed set of seven staff records for tests and reads back the journal. Errors travel as
 * text: addStaff returns the database's message, writeTestStaff passes on the first one, and an
 * empty string means success. The staff go through objConn, the journal comes from
 * objConnProtokol, so both connections must be open.
 */
#include "stafffixture.h"

#include "core/database.h"
#include "core/passwords.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

QString addStaff(int id, const QString& login, const QString& password, int status, int aktiv,
                 const QList<int>& rights) {
    QSqlQuery q(objConn());
    // Removing the ID first lets the fixture run again, and replaces a record that already has
    // this ID.
    q.prepare(QStringLiteral("DELETE FROM tbl_personal WHERE PersonalID = ?"));
    q.addBindValue(id);
    if (!q.exec()) return q.lastError().text();
    QString columns = QStringLiteral("PersonalID, Login, Username, Password, Status, aktiv, tischFree");
    QString marks = QStringLiteral("?, ?, ?, ?, ?, ?, 0");
    // The column and placeholder lists grow together, to 17 bound values: six fixed ones and
    // eleven rights. The binds below must keep this order.
    for (int n = 1; n <= 11; ++n) {
        columns += QStringLiteral(", UserSetting%1").arg(n);
        marks += QStringLiteral(", ?");
    }
    q.prepare(QStringLiteral("INSERT INTO tbl_personal (%1) VALUES (%2)").arg(columns, marks));
    q.addBindValue(id);
    q.addBindValue(login);
    q.addBindValue(login);
    q.addBindValue(hashPassword(password));
    q.addBindValue(status);
    q.addBindValue(aktiv);
    // Rights {7} store 1 in UserSetting7 and 0 in the other ten.
    for (int n = 1; n <= 11; ++n)
        q.addBindValue(rights.contains(n) ? 1 : 0);
    return q.exec() ? QString() : q.lastError().text();
}

} // namespace

QString writeTestStaff() {
    const QList<int> all = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    // The list is built in full before the loop starts, so all seven inserts are tried even if an
    // early one fails.
    for (const QString& e : {addStaff(1, QStringLiteral("Chef"), QStringLiteral("chef1"), 1, 0, all),
                             addStaff(15, QStringLiteral("Anna"), QStringLiteral("anna"), 0, 1, {}),
                             addStaff(16, QStringLiteral("Dora"), QStringLiteral("anna"), 0, 1, {}),
                             addStaff(17, QStringLiteral("Bert"), QStringLiteral("bert"), 1, 1, {7}),
                             addStaff(18, QStringLiteral("Carl"), QStringLiteral("carl"), 0, 0, all),
                             addStaff(19, QStringLiteral("Kasse"), QStringLiteral("kasse"), 0, 1, {2, 6}),
                             addStaff(20, QStringLiteral("Emil"), QStringLiteral("emil"), 1, 1, {})}) {
        if (!e.isEmpty()) return e;
    }
    return QString();
}

QStringList journalLines() {
    QStringList lines;
    QSqlQuery q(objConnProtokol());
    if (q.exec(QStringLiteral("SELECT Aktion FROM TBL_AUSWERTUNG ORDER BY SID"))) {
        while (q.next())
            lines << q.value(0).toString();
    }
    return lines;
}
