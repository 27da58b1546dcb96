#include "core/dbfailure.h"

#include "core/database.h"
#include "core/language.h"
#include "core/msgbox.h"

#include <QSqlQuery>

namespace {
bool g_boxOpen = false;
// The lost connection was reported by a step nobody started (the table
// plan's refresh): its next failures add no box until a connection is had
// again.  Steps a person starts check the connection first and always say.
bool g_lossReported = false;

QString noConnectionText(const QString& reason) {
    return getLangText(QStringLiteral("0044")) + QLatin1Char('\n') + getLangText(QStringLiteral("0045")) +
           QLatin1Char('\n') + reason;
}

void showOnce(const QString& text, const QString& title, QWidget* parent) {
    if (g_boxOpen) return;
    g_boxOpen = true;
    systemMessage(text, title, 3, parent);
    g_boxOpen = false;
}
} // namespace

bool databaseConnectionLost() {
    QSqlDatabase db = objConn();
    if (!db.isOpen()) return true;
    if (!databaseFileProblem(db).isEmpty()) return true;
    QSqlQuery q(db);
    return !q.exec(QStringLiteral("SELECT 1"));
}

QString databaseFailureText(const QString& what, const QString& reason) {
    // A commit refused because the file vanished fails with SQLite's bare
    // "constraint failed": the file's own reason says more.
    if (const QString file = databaseFileProblem(objConn()); !file.isEmpty()) return noConnectionText(file);
    if (databaseConnectionLost()) return noConnectionText(reason);
    return what.isEmpty() ? reason : what + QLatin1Char('\n') + reason;
}

bool ensureDatabaseConnection(QWidget* parent) {
    QString error;
    if (connectDatabase(&error) || reopenDatabase(&error)) {
        g_lossReported = false;
        return true;
    }
    showOnce(noConnectionText(error), getLangText(QStringLiteral("0046")), parent);
    return false;
}

bool reconnectDatabaseQuietly() {
    QString error;
    if (!connectDatabase(&error) && !reopenDatabase(&error)) return false;
    g_lossReported = false;
    return true;
}

void reportDatabaseFailure(const QString& what, const QString& reason, QWidget* parent) {
    const QString text = databaseFailureText(what, reason);
    const bool lost = text.startsWith(getLangText(QStringLiteral("0044")));
    if (lost && g_lossReported) return;
    g_lossReported = lost;
    showOnce(text, lost ? getLangText(QStringLiteral("0046")) : QStringLiteral("Fehler"), parent);
}
