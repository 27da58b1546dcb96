#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantList>

class QSqlDatabase;

// The period of a report as its two fields hold it: each bound is a date, a
// blank and a time ("dd.mm.yyyy hh:nn:ss").  The fields also take typed
// text, so a search reads them through readReportPeriod before any query.

// The 48 half hours "00:00" .. "23:30" of the pop-up's two time lists.
QStringList periodTimeEntries();
// The first date must not lie after the last (times are not compared).
bool periodDatesValid(const QDate& first, const QDate& last);
// A period field as the pop-up writes it: date, blank, time, ":00".
QString periodFieldText(const QDate& date, const QString& time);

// The default period of a report window: yesterday 00:00:00 to now.
QString defaultPeriodStartText(const QDateTime& now = QDateTime::currentDateTime());
QString defaultPeriodEndText(const QDateTime& now = QDateTime::currentDateTime());

// A period read from its fields.  A blank field is no bound (invalid
// date-time); a field whose text is no date-time makes the period unusable,
// as does an end before the start: the search then marks both fields and
// runs no query.
struct ReportPeriod {
    enum Status { Ok, Inverted, NotADate };
    Status status = Ok;
    QDateTime from; // invalid = no bound
    QDateTime to;
    bool ok() const { return status == Ok; }
};
ReportPeriod readReportPeriod(const QString& fromText, const QString& toText);

// The light red of period fields that cannot be searched.
inline constexpr qint64 kPeriodFieldError = 0xC0C0FF;

// getZabDate: the start (which 0) or the end (any other which) of the stored
// closing whose Nr equals the number as text, "dd.mm.yyyy hh:nn:ss"; "" for
// an empty number or one no closing has.
QString getZabDate(const QString& closingNumber, int which);

// The conditions of a report on its bills (alias "b"): the period on the
// bill's date with both bounds included (an invalid bound is open) and one
// staff member (0: all).  Each condition begins with " AND ", its values
// are bound in order.
struct BillConditions {
    QString clause;
    QVariantList values;
};
BillConditions billPeriodConditions(const QSqlDatabase& db, const QDateTime& from, const QDateTime& to,
                                    qint64 staffId);
// The same on any date and staff column (the sold lines' "v.Date" and
// "v.KellnerID"); `staff` is bound as given, an invalid value means all.
BillConditions periodStaffConditions(const QSqlDatabase& db, const QString& dateColumn, const QString& staffColumn,
                                     const QDateTime& from, const QDateTime& to, const QVariant& staff);
