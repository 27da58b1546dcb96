/*
 * Copies, moves and deletes rows of tbl_artikel and words the journal line for it. Copying takes
 * several dependent steps, from counting the target category to giving the new row its public id,
 * and runs them in one transaction; moving and deleting are single statements. Nothing here writes
 * the journal: the caller gets the text from articleJournalText.
 */
#include "backoffice/articlecopy.h"

#include "backoffice/articleeditor.h"
#include "core/sqldialect.h"

namespace articles {

namespace {
// An invalid result means the query failed, which the callers tell apart from an empty category's
// 0.
QVariant countIn(const QSqlDatabase& db, int catId, QString* error) {
    return sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM tbl_artikel WHERE CatID = ?"), {catId},
                       error);
}
} // namespace

bool copyArticle(const QSqlDatabase& db, const QString& sourceOID, int targetCat, const QString& stampName,
                 double stampPrice, QString* newOID, QString* error) {
    // The PLU and the public id are drawn while no other terminal inserts.
    sql::NumberTransaction tx(db, {QStringLiteral("tbl_artikel")});
    if (!tx.isActive()) {
        if (error) *error = tx.error();
        return false;
    }
    // The count becomes the sort place: a category with 4 articles gives the copy SortID 5.
    const QVariant count = countIn(db, targetCat, error);
    if (!count.isValid()) return false;
    const QString plu = getFreePLU(db, targetCat);
    // The row is copied inside the database with oID 0, because its public id comes from an ID
    // that exists only after the insert.
    const QString statement = QStringLiteral(
        "INSERT INTO tbl_artikel (oID, PLU, CatID, SortID, PriceHH, ProdName, Price, ProdTaxID, ProdTax, "
        "ProdColor, Beilage, bestand, TaxMode, ProdTax2, aktiv_update, Checkprotocol) "
        "SELECT 0, ?, ?, ?, PriceHH, ProdName, Price, ProdTaxID, ProdTax, ProdColor, Beilage, bestand, "
        "TaxMode, "
        "ProdTax2, 0, ? FROM tbl_artikel WHERE oID = ?");
    int rows = 0;
    if (!sql::exec(db, statement,
                   {plu, targetCat, count.toLongLong() + 1, articleStamp(stampName, stampPrice),
                    sourceOID.toLongLong()},
                   error, &rows))
        return false;
    // An INSERT from a SELECT that finds no source succeeds with no rows, so the count has to be
    // tested.
    if (rows < 1) {
        if (error) *error = QStringLiteral("Artikel %1 nicht gefunden").arg(sourceOID);
        return false;
    }
    // The new row is found as the newest one still holding oID 0, so this must run before the
    // public id is set.
    const QVariant id =
        sql::scalar(db, QStringLiteral("SELECT MAX(ID) FROM tbl_artikel WHERE oID = 0"), {}, error);
    if (!id.isValid() || id.isNull()) return false;
    if (!sql::exec(
            db,
            sql::publicIdUpdate(QStringLiteral("tbl_artikel"), QStringLiteral("oID"), QStringLiteral("ID")),
            {}, error))
        return false;
    if (!tx.commit()) {
        if (error) *error = tx.error();
        return false;
    }
    // Handed out only after the commit, so the caller never holds the id of a copy that was not
    // kept.
    if (newOID) *newOID = QString::number(id.toLongLong());
    return true;
}

bool moveArticle(const QSqlDatabase& db, const QString& oID, int targetCat, QString* error) {
    // Counted before the update, while the article is not yet in the target: 4 articles there give
    // SortID 5.
    const QVariant count = countIn(db, targetCat, error);
    if (!count.isValid()) return false;
    return sql::exec(db, QStringLiteral("UPDATE tbl_artikel SET CatID = ?, SortID = ? WHERE oID = ?"),
                     {targetCat, count.toLongLong() + 1, oID.toLongLong()}, error);
}

bool deleteArticle(const QSqlDatabase& db, const QString& oID, QString* error) {
    return sql::exec(db, QStringLiteral("DELETE FROM tbl_artikel WHERE oID = ?"), {oID.toLongLong()}, error);
}

QString articleJournalText(const QString& action, const QString& name, const QString& pluLabel,
                           const QString& plu, const QString& price) {
    // For example "Kopie: Cola | PLU: 0705 | Preis: 2,50"; the price arrives as finished text.
    return action + QStringLiteral(": ") + name + QStringLiteral(" | ") + pluLabel + QStringLiteral(": ") +
           plu + QStringLiteral(" | Preis: ") + price;
}

} // namespace articles
