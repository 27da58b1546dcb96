/*
 * Reads, saves and deletes the cancellation reasons. Saving and deleting run their own check first
 * and leave the table alone when it refuses, so a caller need not check beforehand. A save refused
 * for its text comes back with an empty error, which tells it from a save that failed in the
 * database.
 */
#include "settings/stornoreasons.h"

#include "core/journal.h"
#include "core/sqldialect.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

QList<StornoReasonRow> readStornoReasons(const QSqlDatabase& db, bool* ok) {
    QList<StornoReasonRow> rows;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    const bool read = q.exec(QStringLiteral("SELECT ID, Bezeichnung FROM TBL_STORNOGROUND ORDER BY ID"));
    while (read && q.next())
        rows.append({q.value(0).toLongLong(), q.value(1).isNull() ? QString() : q.value(1).toString()});
    // An empty list can mean an empty table or a failed read; only this flag tells them apart.
    if (ok) *ok = read;
    return rows;
}

bool stornoReasonTextValid(const QString& text) {
    return !text.trimmed().isEmpty();
}

StornoReasonSave saveStornoReason(const QSqlDatabase& db, qint64 openId, const QString& text) {
    StornoReasonSave r;
    if (!stornoReasonTextValid(text)) return r;
    // An id of 0 or below takes the INSERT, which leaves the ID to the database.
    const bool ok = openId > 0
                        ? sql::exec(db, QStringLiteral("UPDATE TBL_STORNOGROUND SET Bezeichnung = ? WHERE ID = ?"),
                                   {text, openId}, &r.error)
                        : sql::exec(db, QStringLiteral("INSERT INTO TBL_STORNOGROUND (Bezeichnung) VALUES (?)"),
                                   {text}, &r.error);
    if (!ok) return r;
    r.saved = true;
    writeJournal(QStringLiteral("Speichern Stornogrund: '") + text + QLatin1Char('\''));
    return r;
}

bool stornoReasonDeletable(qint64 id) {
    return id > 0 && id != 1;
}

bool deleteStornoReason(const QSqlDatabase& db, qint64 id, const QString& text, QString* error) {
    if (!stornoReasonDeletable(id)) return false;
    writeJournal(QStringLiteral("Löschen Stornogrund: '") + text + QLatin1Char('\''));
    return sql::exec(db, QStringLiteral("DELETE FROM TBL_STORNOGROUND WHERE ID = ?"), {id}, error);
}
