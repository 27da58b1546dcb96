/*
 * Derives the start of the open period and the next closing number from the closings already
 * stored. The functions taking a db let the caller pick the connection, so a closing reads through
 * the one holding its transaction; the others pass objConn().
 */
#include "closing/closingperiod.h"

#include "core/convert.h"
#include "core/database.h"
#include "core/settings.h"
#include "core/sqldialect.h"

QDateTime openPeriodStartOn(const QSqlDatabase& db) {
    const QDateTime lastEnd =
        sql::readDate(sql::scalar(db, QStringLiteral("SELECT MAX(DatumBis) FROM tbl_zabschlag")));
    if (lastEnd.isValid()) return lastEnd;
    const QDateTime firstOpen = sql::readDate(
        sql::scalar(db, QStringLiteral("SELECT MIN(Datum) FROM tbl_bestellungen WHERE Zabschlag = '0'")));
    if (firstOpen.isValid()) return firstOpen;
    const QDateTime installed =
        parseDateTimeText(readSetting(QStringLiteral("GLOBAL"), QStringLiteral("InstallDatum")).trimmed() +
                          QStringLiteral(":00"));
    if (installed.isValid()) return installed;
    // Last resort, cut to whole seconds: 08:15:30.400 becomes 08:15:30.
    QDateTime now = QDateTime::currentDateTime();
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    return now;
}

QDateTime getOpenPeriodStart() {
    return openPeriodStartOn(objConn());
}

qint64 lastZNummerOn(const QSqlDatabase& db, bool* ok) {
    QString error;
    const QVariant v = sql::scalar(db,
                                   QStringLiteral("SELECT %1 AS MaxNr FROM tbl_zabschlag")
                                       .arg(sql::maxTextAsNumber(db, QStringLiteral("Nr"))),
                                   {}, &error);
    // Zero also stands for an empty table, so a caller that must not start again at 1 after a
    // failed read has to pass ok and check it.
    if (ok) *ok = error.isEmpty();
    return v.isNull() ? 0 : v.toLongLong();
}

QString nextZNummerOn(const QSqlDatabase& db) {
    return QString::number(lastZNummerOn(db) + 1);
}

QString getNextZNummer() {
    return nextZNummerOn(objConn());
}
