/*
 * Turns report periods into text, back into date-times, and into SQL conditions. Defaults and the
 * pop-up's choices become field texts, readReportPeriod parses and checks those, and the resulting
 * bounds go to the condition builders, where an invalid date-time means an open bound.
 */
#include "reports/reportperiod.h"

#include "core/convert.h"
#include "core/database.h"
#include "core/sqldialect.h"

QStringList periodTimeEntries() {
    QStringList entries;
    for (int half = 0; half < 48; ++half)
        entries << QStringLiteral("%1:%2")
                       .arg(half / 2, 2, 10, QLatin1Char('0'))
                       .arg(half % 2 ? 30 : 0, 2, 10, QLatin1Char('0'));
    return entries;
}

bool periodDatesValid(const QDate& first, const QDate& last) {
    return first <= last;
}

QString periodFieldText(const QDate& date, const QString& time) {
    return formatDateText(date) + QLatin1Char(' ') + time + QStringLiteral(":00");
}

QString defaultPeriodStartText(const QDateTime& now) {
    return formatDateText(now.date().addDays(-1)) + QStringLiteral(" 00:00:00");
}

QString defaultPeriodEndText(const QDateTime& now) {
    return formatDateTimeText(now);
}

ReportPeriod readReportPeriod(const QString& fromText, const QString& toText) {
    ReportPeriod p;
    auto read = [&p](const QString& text, QDateTime& into) {
        const QString t = text.trimmed();
        // Leaves the bound invalid and the status Ok, so blank means open and not wrong.
        if (t.isEmpty()) return;
        into = parseDateTimeText(t);
        if (!into.isValid()) p.status = ReportPeriod::NotADate;
    };
    read(fromText, p.from);
    read(toText, p.to);
    // Order is checked when both bounds were read, so NotADate is never overwritten. Equal bounds
    // are accepted.
    if (p.status == ReportPeriod::Ok && p.from.isValid() && p.to.isValid() && p.to < p.from)
        p.status = ReportPeriod::Inverted;
    return p;
}

QString getZabDate(const QString& closingNumber, int which) {
    if (closingNumber.isEmpty()) return QString();
    const QSqlDatabase db = objConn();
    // A column name cannot be bound, so it is chosen from two fixed texts; the closing number is
    // bound.
    const QString column = which == 0 ? QStringLiteral("DatumVon") : QStringLiteral("DatumBis");
    const QVariant v = sql::scalar(db, QStringLiteral("SELECT %1 FROM tbl_zabschlag WHERE Nr = ? ORDER BY ID")
                                           .arg(column),
                                   {closingNumber});
    const QDateTime t = sql::readDate(v);
    return t.isValid() ? formatDateTimeText(t) : QString();
}

BillConditions billPeriodConditions(const QSqlDatabase& db, const QDateTime& from, const QDateTime& to,
                                    qint64 staffId) {
    // 0 becomes an invalid variant, since a valid 0 would search for staff number 0.
    return periodStaffConditions(db, QStringLiteral("b.Datum"), QStringLiteral("b.PersonalID"), from, to,
                                 staffId != 0 ? QVariant(staffId) : QVariant());
}

BillConditions periodStaffConditions(const QSqlDatabase& db, const QString& dateColumn, const QString& staffColumn,
                                     const QDateTime& from, const QDateTime& to, const QVariant& staff) {
    // Clause and values must grow in step, as the placeholders are filled by position. With a
    // start and staff 7 but no end: " AND b.Datum >= ? AND b.PersonalID = ?" with the start, then
    // 7. The column names go into the SQL as they are, so callers pass fixed names.
    BillConditions w;
    if (from.isValid()) {
        w.clause += QStringLiteral(" AND %1 >= ?").arg(dateColumn);
        w.values << sql::dateValue(db, from);
    }
    if (to.isValid()) {
        w.clause += QStringLiteral(" AND %1 <= ?").arg(dateColumn);
        w.values << sql::dateValue(db, to);
    }
    if (staff.isValid()) {
        w.clause += QStringLiteral(" AND %1 = ?").arg(staffColumn);
        w.values << staff;
    }
    return w;
}
