/*
 * Turns article rows into display text and keeps the order in which a category's articles stand.
 * The category list and the search each supply a WHERE condition to one shared query helper, so
 * both get the same fields, formats and sorting. Reordering takes two steps: moveInOrder changes a
 * list of ids in memory, and renumberSortID then stores the positions that the next read sorts by.
 */
#include "backoffice/articlelist.h"

#include "backoffice/articleeditor.h"
#include "core/listsort.h"
#include "core/sqldialect.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace articles {

namespace {

// readRows picks the values by position, so a column added or moved here needs the same change in
// its q.value() indexes. The LEFT JOIN keeps articles whose category row does not exist.
const QString kColumns = QStringLiteral(
    "SELECT a.oID, k.Catname, a.PLU, a.ProdName, a.Price, a.ProdTax, a.PriceHH, a.Beilage, a.bestand "
    "FROM tbl_artikel a LEFT JOIN tbl_kategorien k ON k.ID = a.CatID ");

// `where` becomes part of the statement as it stands and must hold exactly one placeholder, since
// one value is bound. A failed query gives an empty list, which looks the same to the caller as no
// match. Articles that share a SortID fall back to ID order.
QList<ArticleListRow> readRows(const QSqlDatabase& db, const QString& where, const QVariant& value) {
    QList<ArticleListRow> rows;
    QSqlQuery q(db);
    if (!q.prepare(kColumns + where + QStringLiteral(" ORDER BY ") +
                   sql::nullsSmallest(QStringLiteral("a.SortID")) + QStringLiteral(", a.ID")))
        return rows;
    q.addBindValue(value);
    if (!q.exec()) return rows;
    while (q.next()) {
        ArticleListRow r;
        r.oID = q.value(0).toString();
        r.category = q.value(1).isNull() ? QString() : q.value(1).toString();
        r.plu = q.value(2).toString();
        r.name = q.value(3).toString();
        r.price = showPrice(q.value(4).toDouble());
        r.tax = taxText(q.value(5).toDouble()) + QLatin1Char('%');
        r.priceHH = q.value(6).isNull() ? QString() : showPrice(q.value(6).toDouble());
        r.beilage = q.value(7).toInt() != 0;
        r.stock = q.value(8).isNull() ? QStringLiteral("0") : taxText(q.value(8).toDouble());
        rows.append(r);
    }
    return rows;
}

} // namespace

QList<ArticleListRow> readCategoryArticles(const QSqlDatabase& db, int catId) {
    return readRows(db, QStringLiteral("WHERE a.CatID = ?"), catId);
}

QList<ArticleListRow> searchArticles(const QSqlDatabase& db, const QString& text, int mode) {
    if (mode == SearchPLU) return readRows(db, QStringLiteral("WHERE a.PLU = ?"), text);
    // Jet compared without regard to case; so does the search, on every
    // backend alike.  The typed text is matched as it stands: % and _ in it
    // are no wildcards.
    return readRows(
        db, QStringLiteral("WHERE ") + sql::textLike(db, QStringLiteral("a.ProdName"), QStringLiteral("?")),
        sql::containsPattern(text));
}

bool renumberSortID(const QSqlDatabase& db, const QStringList& oIDs, QString* error) {
    sql::WriteTransaction tx(db);
    if (!tx.isActive()) {
        if (error) *error = tx.error();
        return false;
    }
    for (int i = 0; i < oIDs.size(); ++i) {
        bool ok = false;
        // Skipped entries still use up a position: for "12", "", "7" article 12 gets 1 and article
        // 7 gets 3. The gap leaves the relative order intact.
        const qint64 id = oIDs.at(i).trimmed().toLongLong(&ok);
        if (!ok) continue; // a row without an article (the placeholder) is skipped
        if (!sql::exec(db, QStringLiteral("UPDATE tbl_artikel SET SortID = ? WHERE ID = ?"), {i + 1, id},
                       error))
            return false; // rolled back by tx
    }
    if (!tx.commit()) {
        if (error) *error = tx.error();
        return false;
    }
    return true;
}

bool moveInOrder(QStringList& oIDs, int index, int delta) {
    // Both positions are checked before the move because QList::move needs valid ones. With A, B,
    // C, index 2 and delta -1 give target 1 and the order A, C, B.
    const int target = index + delta;
    if (index < 0 || index >= oIDs.size() || target < 0 || target >= oIDs.size() || delta == 0) return false;
    oIDs.move(index, target);
    return true;
}

QHash<int, int> articleListCompareTypes() {
    // Price (3) and happy-hour price (5) compare as amounts: in natural order
    // "1.250,00" would come before "9,50".
    return {{1, CompareNatural}, {2, CompareNatural}, {3, CompareAmount}, {4, CompareAmount},
            {5, CompareAmount},  {6, CompareNatural}, {7, CompareAmount}};
}

QHash<int, int> searchListCompareTypes() {
    return {{1, CompareNatural}, {2, CompareNatural}, {3, CompareNatural}, {4, CompareAmount},
            {5, CompareAmount},  {6, CompareNatural}, {7, CompareNatural}, {8, CompareAmount}};
}

} // namespace articles
