#pragma once

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// The rules of the happy-hour editor (table tbl_happyhour): per category one
// row for each ticked weekday with its start and end time and one discount
// for the whole category.  The back-office page and the administration-area
// panel both use them; the POS reads the rows when it books.

// One weekday row of the editor.  Times are the texts of the list items.
struct HappyHourDay {
    bool ticked = false;
    QString from = QStringLiteral("00:00");
    QString to = QStringLiteral("00:00");
};

// What the editor shows of one category.
struct HappyHourWeek {
    std::array<HappyHourDay, 7> days{}; // 0 = Monday .. 6 = Sunday
    bool discountTicked = false;
    QString discountText;
};

// The items of a time list: the half hours "00:00" .. "23:30", and on the
// back-office page also "24:00".
QStringList happyHourTimeItems(bool withMidnight);
// The text stored for a chosen item: "24:00" is kept as "23:59".
QString storedHappyHourTime(const QString& item);
// The item text a stored time is shown as ("hh:nn"); on the back-office page
// 23:59 is shown as "24:00".  Empty when the stored value is no time.
QString happyHourItemForStored(const QString& stored, bool withMidnight);
// The discount written: the typed percent (0..100 by parseTypedNumber's
// rule) as a whole number when the box is ticked and the text not empty,
// else none (the column's default applies).  A text that is no such number
// gives none with the reason in `refusal`; saveHappyHourWeek then saves
// nothing.
std::optional<int> happyHourDiscount(bool ticked, const QString& text, QString* refusal = nullptr);

// The categories of the tree: used slots in ID order.
QList<QPair<int, QString>> happyHourCategories(const QSqlDatabase& db);
// Reads the rows of a category into `week`; false on a database error
// (`week` then holds what was read).
bool loadHappyHourWeek(const QSqlDatabase& db, int catId, bool withMidnight, HappyHourWeek* week);
// Replaces the rows of a category by the ticked days, in one transaction: a
// failed step keeps the rules stored before.
bool saveHappyHourWeek(const QSqlDatabase& db, int catId, const HappyHourWeek& week,
                       QString* error = nullptr);
bool deleteHappyHourRules(const QSqlDatabase& db, int catId, QString* error = nullptr);
