#pragma once

// Reservations of numbered tables: a tbl_tische row with order number 0 and
// a start time, entered, listed and deleted on the reservation panel (pbF1)
// of the function screen.  A reservation does not block its table.  The
// panel calls these; tests call them directly on a database of their own.

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The 48 entries of the start and end lists: "00:00", "00:30", … "23:30".
QStringList reservationTimes();

// The entry of reservationTimes() a time list opens at: the first time
// from `now` on (the last entry late in the evening), so that an evening's
// time is reached without scrolling through the night.
int reservationTimeIndexFrom(const QTime& now);

// The date field as the reservation reads it: empty means today; a date as
// the POS writes it ("dd.mm.yyyy", also "d.m.yyyy"), or as the calendar
// writes it (the system's short date).  Invalid when it is none.
QDate reservationDate(const QString& text, const QDate& today);

struct ReservationEntry {
    qint64 tischNr = 0;
    QString dateText; // txtReservierungDate
    QString von;      // start entry "hh:nn"; empty when none is chosen
    QString bis;      // end entry; empty for none
    QString name;     // txtReservName
    QString kundenId; // txtResKundenNr: oKID of a customer picked in the box
};

struct ReservationSave {
    enum Status { Saved, NoStartTime, BadDate, Failed };
    Status status = Failed;
    qint64 id = 0;
    QString error; // the database's text when it refused
};

// saveReservation: one tbl_tische row (table, operator, start from date and
// start time, end only when chosen, entry time, name and customer only when
// given, terminal); BonNr keeps its default 0.  Nothing is written without
// a start time or with a date that cannot be read.
ReservationSave saveReservation(const QSqlDatabase& db, const ReservationEntry& entry,
                                const QString& kellnerID, int kassenID,
                                const QDateTime& now = QDateTime::currentDateTime());

struct ReservationRow {
    qint64 id = 0;
    qint64 tischNr = 0;
    QDateTime von;
    QString name;
    QDateTime bis; // invalid when no end was chosen
};
// Every reservation (a row with a start), newest start first.
QList<ReservationRow> listReservations(const QSqlDatabase& db, bool* ok = nullptr);
// The list view's texts of one row: ID, "Tisch n", "dd.mm.yyyy hh:nn", name,
// and after them the end as "hh:nn" (empty without one).
QStringList reservationListTexts(const ReservationRow& row);

// Deletes the reservation with that ID; order rows are never touched.
bool deleteReservation(const QSqlDatabase& db, qint64 id, QString* error = nullptr);

// Where the pop-up of a reservation icon goes inside the plan (all in one
// unit): below the icon when it fits there, else above; right of it when it
// fits, else left.
QPoint reservationPopupPos(const QRect& icon, const QSize& popup, const QSize& plan);
// Its height in twips for a text with `lineBreaks` CR LF.
int reservationPopupHeight(int lineBreaks);
