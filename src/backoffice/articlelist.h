#pragma once

// The article list of a category and the search over all articles on
// "Artikelverwaltung", and the order of a category's articles (SortID, the
// order of the POS keys).

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace articles {

// One list row, already as text.
struct ArticleListRow {
    QString oID;
    QString category; // the category's name (search list only)
    QString plu;
    QString name;
    QString price;   // "#,##0.00;"
    QString tax;     // "7,7%"
    QString priceHH; // "#,##0.00;", empty when Null
    bool beilage = false;
    QString stock; // "0" when Null
};

// The articles of a category in SortID order.
QList<ArticleListRow> readCategoryArticles(const QSqlDatabase& db, int catId);

enum SearchMode { SearchNone = 0, SearchPLU = 1, SearchName = 2 };
// PLU search: the articles whose PLU equals the text; any other mode: whose
// name contains it.  Over all categories, in SortID order.
QList<ArticleListRow> searchArticles(const QSqlDatabase& db, const QString& text, int mode);

// Writes the list order into SortID: the article of oIDs[i] gets i + 1.  All
// rows in one transaction; false with the error when it failed (nothing
// changed then).
bool renumberSortID(const QSqlDatabase& db, const QStringList& oIDs, QString* error = nullptr);

// Moves the entry at `index` (0-based) of the list one place up (delta -1) or
// down (+1); false when there is no such entry or no place to go.
bool moveInOrder(QStringList& oIDs, int index, int delta);

// The compare type (core/listsort.h) of each column (0-based) of the article
// list and of the search list; columns without an entry are not sorted.
QHash<int, int> articleListCompareTypes();
QHash<int, int> searchListCompareTypes();

} // namespace articles
