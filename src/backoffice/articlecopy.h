#pragma once

// The rules behind copying, moving and deleting articles of "Artikelverwaltung".

#include <QSqlDatabase>
#include <QString>

namespace articles {

// Appends a copy of the article `sourceOID` to category `targetCat`: the
// target's next automatic PLU ("" when it has none), SortID = its count + 1,
// prices, rates, colour, side-dish flag and stock of the source, oID set from
// the new row's ID, the stamp made from `stampName` and `stampPrice`.  One
// transaction; the new oID in `newOID`.
bool copyArticle(const QSqlDatabase& db, const QString& sourceOID, int targetCat, const QString& stampName,
                 double stampPrice, QString* newOID = nullptr, QString* error = nullptr);
// Moves the article to `targetCat` at its end; the PLU stays.
bool moveArticle(const QSqlDatabase& db, const QString& oID, int targetCat, QString* error = nullptr);
bool deleteArticle(const QSqlDatabase& db, const QString& oID, QString* error = nullptr);

// Journal lines: "<action>: name | PLU: plu | Preis: price" ("EAN" for the
// copy within the category and the deletion from the article list).
QString articleJournalText(const QString& action, const QString& name, const QString& pluLabel,
                           const QString& plu, const QString& price);

} // namespace articles
