/*
 * Writes dated rows to the audit and upgrade tables, keeps and compares the identity token held in
 * the settings and the main database, and rotates the program log. Functions ending in At take the
 * time as an argument, and their short forms pass the current time to them. The database functions
 * check for an open connection before they run a statement. Two helpers let waiting events run
 * inside a caller.
 */
#include "core/journal.h"

#include "core/database.h"
#include "core/filehelpers.h"
#include "core/programfolder.h"
#include "core/scrambler.h"
#include "core/settings.h"
#include "core/sqldialect.h"
#include "core/version.h"
#include "core/windowhold.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>

bool writeJournalAt(const QString& aktion, const QDateTime& now) {
    QSqlDatabase db = objConnProtokol();
    if (!db.isOpen()) return false;
    // The stamp is made from the same time and text that the row stores, so the three columns
    // belong together.
    const QString stamp = journalStamp(now, aktion);
    return sql::exec(
        db, QStringLiteral("INSERT INTO TBL_AUSWERTUNG (Datum, Aktion, Checkprotocol) VALUES (?, ?, ?)"),
        {sql::dateValue(db, now), aktion, stamp});
}

void writeJournal(const QString& aktion) {
    writeJournalAt(aktion, QDateTime::currentDateTime());
}

void pumpMessages() {
    if (!QCoreApplication::instance()) return;
    // The caller's window goes on after the pump: no window leaves meanwhile.
    const ScreenWait wait;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void pauseKeepingScreenAlive(int ms) {
    if (ms <= 0) return;
    // Screen events belong to the application's own thread: there a local event loop runs until
    // the timer ends it. Another thread has no screen to keep alive and just sleeps.
    if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread()) {
        const ScreenWait wait;
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    } else {
        QThread::msleep(static_cast<unsigned long>(ms));
    }
}

bool checkDatabaseIdentity() {
    const QString stored = readSetting(QStringLiteral("GLOBAL"), QStringLiteral("DBCheckSum"));
    QSqlDatabase db = objConn();
    if (!db.isOpen()) return false;
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("SELECT Value FROM TBL_CONFIG WHERE ") +
                   sql::textEquals(db, "Setting", "?")))
        return false;
    q.addBindValue(QStringLiteral("DB_CHECKSUM"));
    if (!q.exec() || !q.next()) return false;
    const QVariant v = q.value(0);
    // NULL is accepted before the comparison, because toString() would turn it into an empty text
    // that differs from a stored token.
    if (v.isNull()) return true;
    return v.toString() == stored;
}

std::optional<QString> renewDatabaseIdentityAt(const QDateTime& now) {
    // The time goes in as 14 digits down to the second, so two renewals within one second scramble
    // the same text.
    const QString token = scrambleText(now.toString(QStringLiteral("ddMMyyyyHHmmss")),
                                       scrambleKey(ScrambleKey::Identity), kScramble);
    // The database keeps the old token when the setting cannot take the new
    // one: both must stay equal.
    if (auto error = writeSettingOrSay(QStringLiteral("GLOBAL"), QStringLiteral("DBCheckSum"), token))
        return error;
    QSqlDatabase db = objConn();
    if (!db.isOpen()) return std::nullopt;
    sql::exec(db,
              QStringLiteral("UPDATE TBL_CONFIG SET Value = ? WHERE ") + sql::textEquals(db, "Setting", "?"),
              {token, QStringLiteral("DB_CHECKSUM")});
    return std::nullopt;
}

std::optional<QString> renewDatabaseIdentity() {
    return renewDatabaseIdentityAt(QDateTime::currentDateTime());
}

bool writeUpgradeLogAt(const QString& text, const QDateTime& now) {
    if (text.isEmpty()) return false;
    QSqlDatabase db = objConn();
    if (!db.isOpen()) return false;
    return sql::exec(db, QStringLiteral("INSERT INTO TBL_UPGRADE (U_DATUM, U_DESCR) VALUES (?, ?)"),
                     {sql::dateValue(db, now), text});
}

bool writeUpgradeLog(const QString& text) {
    return writeUpgradeLogAt(text, QDateTime::currentDateTime());
}

QString programLogPath() {
    return QStringLiteral("logs/%1_file.log").arg(QString::fromLatin1(kasse::versionText));
}

FileWriteResult rotateProgramLogAt(const QDateTime& now) {
    const QString log = programLogPath();
    if (!pathExists(log)) return createFileWithFolder(log);
    // A log of exactly 4,999,999 bytes stays as it is; one byte more starts the rotation.
    if (getFileLength(log) <= 4999999) return FileWriteResult::done();
    // The name goes down to the minute: a rotation at 14:05 ends in "_14.05.log".
    const QString kept = QStringLiteral("logs/%1_%2_%3.log")
                             .arg(QString::fromLatin1(kasse::versionText),
                                  now.toString(QStringLiteral("dd.MM.yyyy")), now.toString(QStringLiteral("HH.mm")));
    // The copy must succeed before the reset, or the old lines would be lost.
    if (FileWriteResult copied = copyFileBinary(log, kept); !copied) return copied;
    return resetFileWithHeader(log);
}

FileWriteResult rotateProgramLog() {
    return rotateProgramLogAt(QDateTime::currentDateTime());
}
