/*
 * Turns the tbl_temp rows of one order into list items of text, adds up the total and decides
 * which line keys an item allows. readOrderList drives the reading: for a row it appends the line
 * itself, then the sub-lines made from the row's ingredient codes and side dish, and at the end
 * the customer discount. The codes pass through ingredientIds, readIngredients and
 * ingredientLineNames, in that order. The key and count functions work on finished items and touch
 * no database. Nothing is kept between calls.
 */
#include "pos/orderlist.h"

#include "core/convert.h"
#include "core/sqlread.h"
#include "pos/orderentry.h"

#include <QSqlQuery>
#include <QVariant>

namespace {

QString textOf(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}

// A number column as plain number text; "" for Null.
QString numberText(const QVariant& v) {
    return v.isNull() ? QString() : plainNumberText(v.toDouble());
}

// Seat and course: empty when empty or 0.
QString seatText(const QVariant& v) {
    const QString t = textOf(v).trimmed();
    return t == QLatin1String("0") ? QString() : t;
}

bool isCode(const QString& plu) {
    return plu == QLatin1String("BL") || plu == QLatin1String("ZT") || plu == QLatin1String("KRT") ||
           plu == QLatin1String("FRTEXT");
}

// Compares as a number, not as text. Blank text is ruled out separately, whatever parseNumber
// makes of it, so an empty HHRabatt column does not count as 1.
bool isOne(const QString& text) {
    const std::optional<double> n = parseNumber(text);
    return !text.trimmed().isEmpty() && n && *n == 1;
}

// A sub-line takes over mode and print flags of its line but no ID, quantity, amount or price, so
// it cannot be traced to a tbl_temp row by its own columns. `printed` stays false: the printer
// picture belongs to the main line only.
OrderListItem subItem(const OrderListItem& line, const QString& code, const QString& name) {
    OrderListItem item;
    item.cols[wareCol::PLU] = code;
    item.cols[wareCol::Name] = name;
    item.cols[wareCol::Mode] = line.cols[wareCol::Mode];
    item.cols[wareCol::BestellPrint] = line.cols[wareCol::BestellPrint];
    item.cols[wareCol::TalonPrint] = line.cols[wareCol::TalonPrint];
    return item;
}

} // namespace

QList<std::pair<qint64, QString>> readIngredients(const QSqlDatabase& db, const QList<qint64>& ids) {
    QList<std::pair<qint64, QString>> rows;
    // Without ids the query would end in "IN ()", which is not valid standard SQL.
    if (ids.isEmpty()) return rows;
    QStringList marks;
    // One placeholder per id: three ids give "IN (?, ?, ?)". The ids are bound below, so both
    // loops must run over the same list.
    for (int i = 0; i < ids.size(); ++i)
        marks << QStringLiteral("?");
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("SELECT ID, Zutaten FROM tbl_zutaten WHERE ID IN (%1) ORDER BY ID")
                       .arg(marks.join(QStringLiteral(", ")))))
        return rows;
    for (qint64 id : ids)
        q.addBindValue(id);
    // A failed query returns the same empty list as ids that have no row; the caller then shows
    // the line without ingredient names.
    if (!q.exec()) return rows;
    while (q.next())
        rows.append({q.value(0).toLongLong(), textOf(q.value(1))});
    return rows;
}

bool OrderListItem::isSubLine() const {
    return isCode(cols.value(wareCol::PLU));
}

// Example: "12a, 15b,12c" loses its blanks, splits into 12a, 15b and 12c, and gives 12 and 15; the
// second 12 is dropped. A part that is no number once a, b and c are removed, such as "12d", is
// skipped.
QList<qint64> ingredientIds(const QString& codes) {
    QString t = codes;
    t.remove(QLatin1Char(' '));
    QList<qint64> ids;
    for (QString part : t.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        part.remove(QLatin1Char('a'));
        part.remove(QLatin1Char('b'));
        part.remove(QLatin1Char('c'));
        bool ok = false;
        const qint64 id = part.toLongLong(&ok);
        if (ok && !ids.contains(id)) ids.append(id);
    }
    return ids;
}

// Walks the ingredient rows, not the codes, so a code without a row yields no name and a repeated
// id yields one. With 12 = "Zwiebel", "12a" gives "ohne Zwiebel" and "12a,12b" gives "extra
// Zwiebel". A bare "12" matches no branch and keeps the plain name.
QStringList ingredientLineNames(const QString& codes, const QList<std::pair<qint64, QString>>& ingredients) {
    QString t = codes;
    t.remove(QLatin1Char(' '));
    const QStringList list = t.split(QLatin1Char(','), Qt::SkipEmptyParts);
    QStringList names;
    for (const auto& [id, name] : ingredients) {
        const QString key = QString::number(id);
        QString shown = name;
        for (const QString& code : list) {
            // The whole code is compared, so id 1 does not react to "11a".
            if (code == key + QLatin1Char('a'))
                shown = QStringLiteral("ohne ") + name;
            else if (code == key + QLatin1Char('b'))
                shown = QStringLiteral("extra ") + name;
            else if (code == key + QLatin1Char('c'))
                shown = name;
        }
        names << shown;
    }
    return names;
}

// 'ZT' rows are left out of the query because the ingredient sub-lines are made here from
// tpZutaten. The separate test for NULL is needed: in SQL, NULL <> 'ZT' is not true, and a line
// without a PLU would drop out of list and total.
std::optional<OrderList> readOrderList(const QSqlDatabase& db, const OrderListQuery& query) {
    if (query.bonNr == 0 || query.kellnerID.isEmpty()) return std::nullopt;
    OrderList list;
    // Grouped by course, within a course by seat, else in booking order (ID
    // keeps the order of lines booked in the same second).  Read whole: the
    // ingredient names of each line are looked up on the way.
    QList<QSqlRecord> lines;
    // A failed read is no empty order.
    const bool read = sql::select(
        db,
        QStringLiteral(
            "SELECT ID, tpPLU, tpSitzplatz, tpGang, tpProdName, tpProdVol, tpProdPrice, tpProdTax, tpCatID, "
            "tpHHRabatt, tpMode, tpBestellPrint, tpBestellTalonPrint, tpZutaten, tpBeilage FROM tbl_temp "
            "WHERE tpBonID = ? AND (tpPLU IS NULL OR tpPLU <> 'ZT') "
            "ORDER BY COALESCE(tpGang, ''), COALESCE(tpSitzplatz, ''), tpDate, ID"),
        {query.bonNr}, &lines);
    if (!read) return std::nullopt;
    for (const QSqlRecord& q : std::as_const(lines)) {
        OrderListItem line;
        line.cols[wareCol::ID] = textOf(q.value(0));
        line.cols[wareCol::PLU] = textOf(q.value(1));
        line.cols[wareCol::Sitz] = seatText(q.value(2));
        line.cols[wareCol::Gang] = seatText(q.value(3));
        line.cols[wareCol::Name] = textOf(q.value(4));
        // Null reads as 0 here, so a line without volume or price adds nothing to the total, while
        // its text columns stay blank through numberText.
        const double vol = q.value(5).toDouble();
        const double price = q.value(6).toDouble();
        line.cols[wareCol::Menge] = numberText(q.value(5));
        // Volume 2 at price 3.5 shows 7; a line priced 0 shows a blank amount.
        line.cols[wareCol::Betrag] = price == 0 ? QString() : formatAmount(price * vol);
        line.cols[wareCol::Tax] = numberText(q.value(7));
        line.cols[wareCol::Preis] = numberText(q.value(6));
        line.cols[wareCol::CatID] = numberText(q.value(8));
        line.cols[wareCol::HHRabatt] = numberText(q.value(9));
        line.cols[wareCol::Mode] = numberText(q.value(10));
        line.cols[wareCol::BestellPrint] = numberText(q.value(11));
        // Unlike the other number columns, a Null here becomes "0" and not blank.
        line.cols[wareCol::TalonPrint] = q.value(12).isNull() ? QStringLiteral("0") : numberText(q.value(12));
        line.printed = q.value(11).toInt() == 1;
        list.items.append(line);
        list.total += price * vol;

        const QString codes = textOf(q.value(13));
        if (!codes.isEmpty()) {
            // Sub-lines go in directly behind their line, ingredients before the side dish; their
            // place in the list is all that ties them to it.
            const QStringList names = ingredientLineNames(codes, readIngredients(db, ingredientIds(codes)));
            for (const QString& name : names)
                list.items.append(subItem(line, QStringLiteral("ZT"), name));
        }
        const QString beilage = textOf(q.value(14));
        if (!beilage.isEmpty())
            list.items.append(subItem(line, QStringLiteral("BL"), QStringLiteral("BL: ") + beilage));
    }

    // Must follow the loop, as the percentage applies to the finished total: 50 with 10 percent
    // gives a line of -5 and a total of 45. A linked customer with 0 percent still gets the line.
    if (query.kundenID != 0) {
        const double discount = list.total / 100.0 * query.kundenRabatt;
        OrderListItem item;
        item.cols[wareCol::PLU] = QStringLiteral("KRT");
        item.cols[wareCol::Name] =
            query.discountText + QLatin1Char(' ') + plainNumberText(query.kundenRabatt) + QLatin1Char('%');
        item.cols[wareCol::Menge] = QStringLiteral("1");
        item.cols[wareCol::Betrag] = formatAmount(-discount);
        item.cols[wareCol::CatID] = QStringLiteral("1");
        item.cols[wareCol::BestellPrint] = QStringLiteral("1");
        item.cols[wareCol::TalonPrint] = QStringLiteral("1");
        list.items.append(item);
        list.total -= discount;
    }
    return list;
}

// Of the sub-lines only free text can be deleted; seat and ingredients stay off for them. The
// happy-hour key follows the item's own HHRabatt, which subItem leaves blank.
LineKeyState keysForSelection(const OrderListItem& item, bool sitzVisible, bool gangVisible) {
    LineKeyState k;
    const QString plu = item.col(wareCol::PLU);
    if (!item.isSubLine()) {
        k.artDelete = true;
        k.artikelEdit = true;
        k.sitz = sitzVisible;
        k.gang = gangVisible;
    } else {
        k.artDelete = plu == QLatin1String("FRTEXT");
        k.gang = false;
    }
    k.hh = isOne(item.col(wareCol::HHRabatt));
    return k;
}

// Differs from keysForSelection in two points: `gang` is left unset, so a refresh does not switch
// the course key, and the happy-hour key is considered for full lines only.
LineKeyState keysAfterRefresh(const OrderListItem& item, bool sitzVisible) {
    LineKeyState k;
    if (!item.isSubLine()) {
        k.artDelete = true;
        k.artikelEdit = true;
        k.sitz = sitzVisible;
        k.hh = isOne(item.col(wareCol::HHRabatt));
    } else {
        k.artDelete = item.col(wareCol::PLU) == QLatin1String("FRTEXT");
    }
    return k;
}

// Side-dish, free-text and discount items do count. One article with two ingredients and a side
// dish, plus a customer discount, makes five items and a count of 3.
int countOrderLines(const QList<OrderListItem>& items) {
    int n = 0;
    for (const OrderListItem& item : items)
        if (item.col(wareCol::PLU) != QLatin1String("ZT")) ++n;
    return n;
}
