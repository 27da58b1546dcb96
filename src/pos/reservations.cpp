/*
 * Turns the text typed for a table reservation into a row of tbl_tische, reads such rows back as
 * display text, deletes them, and computes where and how tall a pop-up is drawn. An entry's date
 * and times arrive as strings, are parsed here and joined into date-times before the insert. The
 * functions keep no state between calls: the database, the current time and all sizes come in as
 * arguments.
 */
#include "pos/reservations.h"

#include "core/convert.h"
#include "core/programstate.h"
#include "core/sqldialect.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QSqlQuery>

#include <algorithm>

// The position carries the time: i / 2 is the hour and an odd i adds 30 minutes, so entry 37 is
// "18:30". reservationTimeIndexFrom computes the same positions, so the two must change together.
QStringList reservationTimes() {
    QStringList times;
    for (int i = 0; i < 48; ++i)
        times << QStringLiteral("%1:%2")
                     .arg(i / 2, 2, 10, QLatin1Char('0'))
                     .arg(i % 2 ? 30 : 0, 2, 10, QLatin1Char('0'));
    return times;
}

int reservationTimeIndexFrom(const QTime& now) {
    if (!now.isValid()) return 0;
    // Adding 29 before the integer division rounds up to the next half hour but leaves an exact
    // one alone: 18:00 gives 1109 / 30 = 36 ("18:00"), 18:01 gives 1110 / 30 = 37 ("18:30").
    const int halfHours = (now.hour() * 60 + now.minute() + 29) / 30;
    // From 23:31 on the division yields 48, one past the last entry.
    return std::min(halfHours, 47);
}

QDate reservationDate(const QString& text, const QDate& today) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return today;
    for (const char* format : {"dd.MM.yyyy", "d.M.yyyy"}) {
        const QDate d = QDate::fromString(t, QString::fromLatin1(format));
        if (d.isValid()) return d;
    }
    // The calendar writes the system's short date.
    const QLocale l = dateLocaleFor(qEnvironmentVariable("LC_ALL"), qEnvironmentVariable("LC_TIME"),
                                    qEnvironmentVariable("LANG"), strLanguage);
    // Text that does not fit this format either gives an invalid date, which saveReservation
    // reports as BadDate.
    return l.toDate(t, shortDateFormatOf(l));
}

ReservationSave saveReservation(const QSqlDatabase& db, const ReservationEntry& entry,
                                const QString& kellnerID, int kassenID, const QDateTime& now) {
    ReservationSave out;
    const QTime von = QTime::fromString(entry.von, QStringLiteral("HH:mm"));
    if (entry.von.isEmpty() || !von.isValid()) {
        out.status = ReservationSave::NoStartTime;
        return out;
    }
    const QDate date = reservationDate(entry.dateText, now.date());
    if (!date.isValid()) {
        out.status = ReservationSave::BadDate;
        return out;
    }
    QStringList columns = {QStringLiteral("TischNr"), QStringLiteral("PersonalID"),
                           QStringLiteral("ReservVon"), QStringLiteral("Datum"), QStringLiteral("KassenID")};
    // Values are bound by position, so every append to columns needs its value appended at the
    // same place here.
    QVariantList values = {entry.tischNr, kellnerID.trimmed().toLongLong(),
                           sql::dateValue(db, QDateTime(date, von)), sql::dateValue(db, now), kassenID};
    const QTime bis = QTime::fromString(entry.bis, QStringLiteral("HH:mm"));
    // An empty or unreadable end does not stop the save; the column is just left out of the
    // insert.
    if (bis.isValid()) {
        columns << QStringLiteral("ReservBis");
        values << sql::dateValue(db, QDateTime(date, bis));
    }
    if (!entry.name.isEmpty()) {
        columns << QStringLiteral("ReservName");
        values << entry.name;
    }
    if (!entry.kundenId.trimmed().isEmpty()) {
        columns << QStringLiteral("ReservKID");
        values << entry.kundenId.trimmed().toLongLong();
    }
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    QVariant id;
    // A refused insert returns with the status still at its initial Failed and the database's text
    // in out.error.
    if (!sql::insertRow(db,
                        QStringLiteral("INSERT INTO tbl_tische (%1) VALUES (%2)")
                            .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                        values, &id, &out.error))
        return out;
    out.status = ReservationSave::Saved;
    out.id = id.toLongLong();
    return out;
}

QList<ReservationRow> listReservations(const QSqlDatabase& db, bool* ok) {
    QList<ReservationRow> rows;
    QSqlQuery q(db);
    const bool read =
        sql::run(q,
                 QStringLiteral("SELECT ID, TischNr, ReservVon, ReservName, ReservBis FROM tbl_tische "
                                "WHERE ReservVon IS NOT NULL ORDER BY ReservVon DESC, ID DESC"),
                 {});
    // An empty list can mean no reservations or a failed query; only this flag tells them apart.
    if (ok) *ok = read;
    while (read && q.next())
        rows.append({q.value(0).toLongLong(), q.value(1).toLongLong(), sql::readDate(q.value(2)),
                     q.value(3).isNull() ? QString() : q.value(3).toString(),
                     q.value(4).isNull() ? QDateTime() : sql::readDate(q.value(4))});
    return rows;
}

QStringList reservationListTexts(const ReservationRow& row) {
    return {QString::number(row.id), QStringLiteral("Tisch ") + QString::number(row.tischNr),
            row.von.toString(QStringLiteral("dd.MM.yyyy HH:mm")), row.name,
            row.bis.isValid() ? row.bis.toString(QStringLiteral("HH:mm")) : QString()};
}

bool deleteReservation(const QSqlDatabase& db, qint64 id, QString* error) {
    // Only a reservation: an ID that meanwhile names an order row stays.
    return sql::exec(db, QStringLiteral("DELETE FROM tbl_tische WHERE ID = ? AND BonNr = 0"), {id}, error);
}

QPoint reservationPopupPos(const QRect& icon, const QSize& popup, const QSize& plan) {
    // Top plus height is the first row under the icon; QRect::bottom() would be one less. With an
    // icon at top 500, height 40, a popup of 250 and a plan of 700, only 160 remain below, so the
    // popup starts at 500 - 250 = 250.
    const int below = icon.top() + icon.height();
    const int top = plan.height() - below >= popup.height() ? below : icon.top() - popup.height();
    const int right = icon.left() + icon.width();
    const int left = plan.width() - right >= popup.width() ? right : icon.left() - popup.width();
    return {left, top};
}

int reservationPopupHeight(int lineBreaks) {
    // Text without a break gets 250, and two breaks give 650.
    return lineBreaks * 200 + 250;
}
