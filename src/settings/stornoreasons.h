#pragma once

// The cancellation reasons (TBL_STORNOGROUND) that the POS offers when a bill,
// a bill line or a sent order line is cancelled.  Reason 1 always stays.

#include <QList>
#include <QSqlDatabase>
#include <QString>

struct StornoReasonRow {
    qint64 id = 0;
    QString text; // Bezeichnung, "" when NULL
};

// Every reason in ID order; `ok` false when the table cannot be read.
QList<StornoReasonRow> readStornoReasons(const QSqlDatabase& db, bool* ok = nullptr);

// A reason text may be saved unless it is blank after trimming; it is stored
// as typed (leading blanks included).
bool stornoReasonTextValid(const QString& text);

struct StornoReasonSave {
    bool saved = false;
    QString error;   // the database's text when it failed
};
// Updates reason `openId`, or adds a new one when it is 0, and writes the
// journal line "Speichern Stornogrund: '<text>'".  Nothing for a blank text.
StornoReasonSave saveStornoReason(const QSqlDatabase& db, qint64 openId, const QString& text);

// Reason 1 cannot be deleted.
bool stornoReasonDeletable(qint64 id);
// Deletes the reason and writes "Löschen Stornogrund: '<text>'"; false for
// reason 1, id 0 or a database error.  Booked cancellations keep their id.
bool deleteStornoReason(const QSqlDatabase& db, qint64 id, const QString& text, QString* error = nullptr);
