/*
 * Turns the weekly happy-hour rules of a category into list texts for an editor and back into rows
 * of tbl_happyhour. Loading starts from an empty week and maps the stored rows onto its days;
 * saving deletes the category's rows and inserts the ticked days anew. A week handed to saving
 * must therefore be complete, since an unticked day loses its row. The discount applies to the
 * whole category but is stored in the day rows, so a week without ticked days stores none.
 */
#include "backoffice/happyhour.h"

#include "core/convert.h"
#include "core/sqldialect.h"
#include "pos/orderentry.h"

#include <QSqlQuery>
#include <QTime>

QStringList happyHourTimeItems(bool withMidnight) {
    QStringList items;
    // The index counts half hours: 19 gives hour 19 / 2 = 9 with a remainder, so "09:30"; the last
    // one, 47, gives "23:30".
    for (int half = 0; half < 48; ++half)
        items << QStringLiteral("%1:%2")
                     .arg(half / 2, 2, 10, QLatin1Char('0'))
                     .arg(half % 2 ? 30 : 0, 2, 10, QLatin1Char('0'));
    if (withMidnight) items << QStringLiteral("24:00");
    return items;
}

// QTime has no hour 24, so the end of the day is kept as its last minute.
QString storedHappyHourTime(const QString& item) {
    return item == QLatin1String("24:00") ? QStringLiteral("23:59") : item;
}

QString happyHourItemForStored(const QString& stored, bool withMidnight) {
    const QTime t = happyHourTime(stored.trimmed());
    if (!t.isValid()) return {};
    if (withMidnight && t.hour() == 23 && t.minute() == 59) return QStringLiteral("24:00");
    return t.toString(QStringLiteral("HH:mm"));
}

std::optional<int> happyHourDiscount(bool ticked, const QString& text, QString* refusal) {
    // A missing discount and a refused one both return nullopt; the text in refusal tells them
    // apart.
    if (!ticked || text.trimmed().isEmpty()) return std::nullopt;
    const std::optional<double> value = parseTypedNumberIn(text, 0, 100, refusal);
    if (!value) return std::nullopt;
    return vbCInt(*value);
}

QList<QPair<int, QString>> happyHourCategories(const QSqlDatabase& db) {
    QList<QPair<int, QString>> list;
    QSqlQuery q(db);
    if (!sql::run(q,
                  QStringLiteral("SELECT ID, Catname FROM tbl_kategorien WHERE Catname IS NOT NULL AND "
                                 "Catname <> '' ORDER BY ID"),
                  {}))
        return list;
    while (q.next())
        list.append({q.value(0).toInt(), q.value(1).toString()});
    return list;
}

bool loadHappyHourWeek(const QSqlDatabase& db, int catId, bool withMidnight, HappyHourWeek* week) {
    *week = HappyHourWeek();
    QSqlQuery q(db);
    if (!sql::run(
            q,
            QStringLiteral("SELECT Wochentag, Zeitvon, Zeitbis, Rabatt FROM tbl_happyhour WHERE CatID = ? "
                           "ORDER BY Wochentag"),
            {catId}))
        return false;
    while (q.next()) {
        // Wochentag counts from 1, the array from 0: a stored 1 is days[0].
        const int d = q.value(0).toInt() - 1;
        // Taken before the weekday check, so a row with weekday 8 still supplies the discount. A
        // later non-zero value replaces an earlier one; NULL and 0 change nothing.
        if (!q.value(3).isNull() && q.value(3).toInt() != 0) {
            week->discountTicked = true;
            week->discountText = QString::number(q.value(3).toInt());
        }
        if (d < 0 || d > 6) continue;
        HappyHourDay& day = week->days[size_t(d)];
        day.ticked = true;
        // A time without an item leaves the list on its first item.
        day.from = happyHourItemForStored(q.value(1).toString(), withMidnight);
        day.to = happyHourItemForStored(q.value(2).toString(), withMidnight);
    }
    return true;
}

bool saveHappyHourWeek(const QSqlDatabase& db, int catId, const HappyHourWeek& week, QString* error) {
    // A discount typed that is none is said, never left out without a word.
    QString refusal;
    // Tested before the old rows are deleted. The refusal text has to be checked too, because an
    // unticked or empty discount is also nullopt and may be saved.
    if (!happyHourDiscount(week.discountTicked, week.discountText, &refusal) && !refusal.isEmpty()) {
        if (error)
            *error = QStringLiteral("Rabatt: %1\r\nDie Happy Hour wurde nicht gespeichert.").arg(refusal);
        return false;
    }
    sql::NumberTransaction tx(db, {QStringLiteral("tbl_happyhour")});
    if (!tx.isActive()) {
        if (error) *error = tx.error();
        return false;
    }
    if (!sql::exec(db, QStringLiteral("DELETE FROM tbl_happyhour WHERE CatID = ?"), {catId}, error))
        return false;
    const std::optional<int> discount = happyHourDiscount(week.discountTicked, week.discountText);
    for (int i = 0; i < 7; ++i) {
        const HappyHourDay& day = week.days[size_t(i)];
        if (!day.ticked) continue;
        QVariantList values = {catId, i + 1, storedHappyHourTime(day.from), storedHappyHourTime(day.to)};
        QString statement = QStringLiteral("INSERT INTO tbl_happyhour (CatID, Wochentag, Zeitvon, Zeitbis");
        // The number of placeholders must match values: five with a discount, four without.
        if (discount) {
            statement += QStringLiteral(", Rabatt) VALUES (?, ?, ?, ?, ?)");
            values << *discount;
        } else {
            statement += QStringLiteral(") VALUES (?, ?, ?, ?)");
        }
        if (!sql::exec(db, statement, values, error)) return false;
    }
    if (!tx.commit()) {
        if (error) *error = tx.error();
        return false;
    }
    return true;
}

// The discount goes too, as it is stored in these rows.
bool deleteHappyHourRules(const QSqlDatabase& db, int catId, QString* error) {
    return sql::exec(db, QStringLiteral("DELETE FROM tbl_happyhour WHERE CatID = ?"), {catId}, error);
}
