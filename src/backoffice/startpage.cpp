#include "backoffice/startpage.h"

#include "core/convert.h"
#include "core/language.h"
#include "core/sqldialect.h"

#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

QString failure(const QSqlQuery& q) {
    return QStringLiteral("%1 : %2").arg(q.lastError().nativeErrorCode(), q.lastError().text());
}

} // namespace

int startPageWeekNumber(const QDate& day) {
    const QDate first(day.year(), 1, 1);
    const int firstWeekday = first.dayOfWeek() % 7; // Sunday 0 ... Saturday 6
    return (day.dayOfYear() - 1 + firstWeekday) / 7 + 1;
}

QString startPageHeaderText(const QDateTime& now) {
    QLocale locale = QLocale::system();
    if (locale.language() == QLocale::C) locale = QLocale(QLocale::German, QLocale::Germany);
    return now.toString(QStringLiteral("dd.MM.yyyy  HH:mm:ss")) + QStringLiteral(", ") +
           locale.dayName(now.date().dayOfWeek(), QLocale::LongFormat) + QStringLiteral(", ") +
           QString::number(startPageWeekNumber(now.date())) + QStringLiteral(". ") +
           getLangText(QStringLiteral("0130"));
}

bool startPageIsNarrow(int pagePixelWidth) {
    return pagePixelWidth <= 1024;
}

FiveDayTurnover fiveDayTurnover(const QSqlDatabase& db, const QDate& today) {
    FiveDayTurnover result;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(
        QStringLiteral("SELECT Date, ProdPrice, ProdVol, Mode FROM tbl_vwaren WHERE PLU IS NOT NULL AND "
                       "PLU <> '' AND PLU NOT IN ('ART', 'KRT', 'ZWRT', 'STO', 'STR') AND Storno = 0 AND "
                       "Date >= ? ORDER BY Date"));
    q.addBindValue(sql::dateValue(db, QDateTime(today.addDays(-5), QTime(0, 0))));
    if (!q.exec()) {
        result.error = failure(q);
        return result;
    }
    while (q.next()) {
        const QDate day = sql::readDate(q.value(0)).date();
        const qint64 back = day.daysTo(today); // 0 today ... 4; 5 and beyond match no row
        if (back < 0 || back > 4) continue;
        std::array<double, 3>& row = result.grid[4 - back];
        const double value = q.value(1).toDouble() * q.value(2).toDouble();
        row[0] += value;
        const int mode = q.value(3).toInt();
        if (mode == 1) row[1] += value;
        if (mode == 2) row[2] += value;
    }
    return result;
}

StaffTurnover staffTurnover(const QSqlDatabase& db, const QDateTime& from, const QDateTime& to) {
    StaffTurnover result;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral(
            "SELECT PersonalID, Login FROM tbl_personal WHERE aktiv = 1 ORDER BY PersonalID"))) {
        result.error = failure(q);
        return result;
    }
    while (q.next())
        result.rows.append({q.value(0).toLongLong(), q.value(1).toString(), 0});
    q.prepare(
        QStringLiteral("SELECT PersonalID, Summe FROM tbl_bestellungen WHERE Eingabe = 0 AND Ausgabe = 0 AND "
                       "Artikel <> 'Storno' AND Zabschlag = '0' AND Datum >= ? AND Datum < ? "
                       "ORDER BY PersonalID"));
    q.addBindValue(sql::dateValue(db, from));
    q.addBindValue(sql::dateValue(db, to));
    if (!q.exec()) {
        result.error = failure(q);
        return result;
    }
    while (q.next()) {
        bool numeric = false;
        const double sum = q.value(1).toString().toDouble(&numeric);
        if (!numeric) continue; // a bill without a readable sum is skipped
        const qint64 id = q.value(0).toLongLong();
        for (StaffTurnoverRow& r : result.rows)
            if (r.personalId == id) r.turnover += sum; // staff no longer active count nowhere
    }
    return result;
}
