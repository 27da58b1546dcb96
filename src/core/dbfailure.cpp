#include "core/dbfailure.h"

#include "core/database.h"
#include "core/language.h"
#include "core/msgbox.h"
#include "core/sqldialect.h"

#include <QDebug>
#include <QSqlQuery>

namespace {
bool g_boxOpen = false;
// The lost connection was reported by a step nobody started (the table
// plan's refresh): its next failures add no box until a connection is had
// again.  Steps a person starts check the connection first and always say.
bool g_lossReported = false;
const QString kInterruptedText =
    QStringLiteral("Die Verbindung mit der Datenbank war unterbrochen und ist wieder hergestellt. Bitte noch "
                   "einmal versuchen.");

// The program's words: a server's reason is the driver's and goes to the
// log; an embedded file's is the program's own (which file, and what became
// of it) and is said.
QString noConnectionText(const QString& reason) {
    const QString text =
        getLangText(QStringLiteral("0044")) + QLatin1Char('\n') + getLangText(QStringLiteral("0045"));
    if (reason.isEmpty() || reason == sql::connectionLostText()) return text;
    if (objConn().driverName() == QLatin1String("QSQLITE")) return text + QLatin1Char('\n') + reason;
    qWarning().noquote() << "Datenbank: keine Verbindung:" << reason;
    return text;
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
    // The file's own reason is the program's words, and says more.
    if (const QString file = databaseFileProblem(objConn()); !file.isEmpty()) return noConnectionText(file);
    // A connection lost under the step is opened again at once: with the
    // database back, the step was only cut off and may simply be repeated.
    if (reason == sql::connectionLostText() || databaseConnectionLost()) {
        QString why;
        if (regainConnection(objConn(), &why) == Regain::Gone)
            return noConnectionText(why.isEmpty() || why == sql::connectionLostText() ? reason : why);
        return (what.isEmpty() ? QString() : what + QLatin1Char('\n')) + kInterruptedText;
    }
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

void sayDatabaseFailure(const QString& what, const QString& reason, QWidget* parent) {
    const QString text = databaseFailureText(what, reason);
    const bool lost = text.startsWith(getLangText(QStringLiteral("0044")));
    if (lost) g_lossReported = true;
    showOnce(text, lost ? getLangText(QStringLiteral("0046")) : QStringLiteral("Fehler"), parent);
}
