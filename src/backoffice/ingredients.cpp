/*
 * Reads, saves, orders and deletes the rows of tbl_zutaten and tbl_beilage, and writes journal
 * lines for saves and deletions. Both save functions check the name, open a transaction and pass
 * it to insertWithPublicId or updateWithPublicId, which run the statement, set the public id and
 * commit. The journal line of a save follows that commit, so a failed save leaves none, while a
 * deletion writes its line first. An id of 0 stands for a row not yet stored: saving inserts it,
 * deleting does nothing. Side dishes also carry a place in SortID, which adding, moving and
 * deleting keep up.
 */
#include "backoffice/ingredients.h"

#include "backoffice/articleeditor.h"
#include "core/convert.h"
#include "core/journal.h"
#include "core/scrambler.h"
#include "core/sqldialect.h"

#include <QSqlQuery>
#include <QVariant>

namespace ingredients {

namespace {

// Shares its index with the price texts and with Ingredient::prices: index 0 is Preis1.
const QString kPriceColumns[4] = {QStringLiteral("Preis1"), QStringLiteral("Preis2"), QStringLiteral("Preis3"),
                                  QStringLiteral("Preis4")};

std::optional<double> priceOf(const QVariant& v) {
    if (v.isNull()) return std::nullopt;
    return v.toDouble();
}

// Reads by position, so the query must stand on a row and select kIngredientColumns in exactly
// that order.
Ingredient ingredientFrom(const QSqlQuery& q) {
    Ingredient z;
    z.id = q.value(0).toLongLong();
    z.name = q.value(1).isNull() ? QString() : q.value(1).toString();
    for (int i = 0; i < 4; ++i)
        z.prices[size_t(i)] = priceOf(q.value(2 + i));
    z.mode = q.value(6).toInt();
    return z;
}

// ingredientFrom depends on this order: 0 is ID, 1 the name, 2 to 5 the prices, 6 ArtikelMode. A
// new column belongs at the end.
const QString kIngredientColumns = QStringLiteral("ID, Zutaten, Preis1, Preis2, Preis3, Preis4, ArtikelMode");

// Inserts a row, gives it its public id and returns its ID, all in one
// transaction: a failed step stores nothing.
std::optional<qint64> insertWithPublicId(const QSqlDatabase& db, const QString& table, const QString& publicId,
                                         const QString& statement, const QVariantList& values,
                                         sql::NumberTransaction& tx, QString* error) {
    QVariant id;
    if (!sql::insertRow(db, statement, values, &id, error)) return std::nullopt;
    // When the insert reports no ID, the new row is found as the highest ID whose public id is
    // still 0. This needs a statement that stores 0 there, and it must happen before the public id
    // is set below.
    if (!id.isValid()) {
        id = sql::scalar(db, QStringLiteral("SELECT MAX(ID) FROM %1 WHERE %2 = 0").arg(table, publicId), {},
                         error);
        // MAX over no rows yields a row holding NULL, not an empty result, so both tests are
        // needed.
        if (!id.isValid() || id.isNull()) return std::nullopt;
    }
    if (!sql::exec(db, sql::publicIdUpdate(table, publicId, QStringLiteral("ID")), {}, error))
        return std::nullopt;
    // This ends the caller's transaction; statements that belong to the same save must run before
    // this call.
    if (!tx.commit()) {
        if (error) *error = tx.error();
        return std::nullopt;
    }
    return id.toLongLong();
}

// Updates a row, keeps the public ids in step and commits.
bool updateWithPublicId(const QSqlDatabase& db, const QString& table, const QString& publicId,
                        const QString& statement, const QVariantList& values, sql::NumberTransaction& tx,
                        QString* error) {
    if (!sql::exec(db, statement, values, error) ||
        !sql::exec(db, sql::publicIdUpdate(table, publicId, QStringLiteral("ID")), {}, error))
        return false;
    if (!tx.commit()) {
        if (error) *error = tx.error();
        return false;
    }
    return true;
}

} // namespace

// --- Ingredients ----------------------------------------------------------------

std::optional<QList<Ingredient>> readIngredientList(const QSqlDatabase& db, int mode, QString* error) {
    QSqlQuery q(db);
    if (!sql::run(q,
                  QStringLiteral("SELECT %1 FROM tbl_zutaten WHERE ArtikelMode = ? ORDER BY ID")
                      .arg(kIngredientColumns),
                  {mode}, error))
        return std::nullopt;
    QList<Ingredient> list;
    while (q.next())
        list.append(ingredientFrom(q));
    return list;
}

std::optional<Ingredient> readIngredient(const QSqlDatabase& db, qint64 id) {
    QSqlQuery q(db);
    if (!sql::run(q, QStringLiteral("SELECT %1 FROM tbl_zutaten WHERE ID = ?").arg(kIngredientColumns), {id}) ||
        !q.next())
        return std::nullopt;
    return ingredientFrom(q);
}

qint64 ingredientNameMark(const QString& name) {
    // The order matters: an empty name also trims to nothing and would get the blank mark if it
    // were tested second.
    if (name.isEmpty()) return kMarkEmptyName;
    if (name.trimmed().isEmpty()) return kMarkBlankName;
    return 0;
}

std::optional<double> countedPrice(const QString& text) {
    // An empty field is no price of 0. saveIngredient leaves its column out, so clearing a field
    // keeps the price stored before.
    if (text.trimmed().isEmpty()) return std::nullopt;
    return articles::readPriceField(text);
}

QString ingredientPriceText(const std::optional<double>& price) {
    return price ? formatAmount(*price) : QString();
}

QString ingredientJournalLine(bool isNew, const QString& name, const std::array<QString, 4>& priceTexts) {
    QString line = (isNew ? QStringLiteral("Zutat speichern: ") : QString::fromUtf8("Zutat ändern: ")) + name;
    // Name "Salz" with the texts "1,50", "", "", "" gives "Zutat speichern: Salz| Preis 1 1,50|
    // Preis 2 | Preis 3 | Preis 4 ". Texts that do not count as prices appear as well.
    for (int i = 0; i < 4; ++i)
        line += QStringLiteral("| Preis %1 ").arg(i + 1) + priceTexts[size_t(i)];
    return line;
}

IngredientSaveResult saveIngredient(const QSqlDatabase& db, qint64 id, int mode, const QString& name,
                                    const std::array<QString, 4>& priceTexts) {
    IngredientSaveResult r;
    r.nameMark = ingredientNameMark(name);
    // A refused name returns before the database is touched, with databaseError empty; the caller
    // has to look at nameMark.
    if (r.nameMark != 0) return r;

    // Both lists grow together, so the placeholders meet their values. A field that does not count
    // is missing from both: an insert leaves that column to its default.
    QStringList columns;
    QVariantList values;
    for (int i = 0; i < 4; ++i) {
        if (const std::optional<double> price = countedPrice(priceTexts[size_t(i)])) {
            columns << kPriceColumns[i];
            values << *price;
        }
    }
    // The stamp is made from the name, so both branches write the two together; a new name stored
    // alone would keep the stamp of the old one.
    const QString stamp = ingredientStamp(name);
    sql::WriteTransaction tx(db);
    if (!tx.isActive()) {
        r.databaseError = tx.error();
        return r;
    }
    QString error;
    if (id == 0) {
        QStringList marks;
        // The four extra marks are for Zutaten, ArtikelMode, Checkprotocol and zOrID. With two
        // counted prices the statement has six.
        for (int i = 0; i < columns.size() + 4; ++i)
            marks << QStringLiteral("?");
        // The comma after the prices is part of the inserted text, so without a counted price the
        // columns read "Zutaten, ArtikelMode" with no stray comma.
        const QString statement =
            QStringLiteral("INSERT INTO tbl_zutaten (Zutaten, %1ArtikelMode, Checkprotocol, zOrID) VALUES (%2)")
                .arg(columns.isEmpty() ? QString() : columns.join(QStringLiteral(", ")) + QStringLiteral(", "),
                     marks.join(QStringLiteral(", ")));
        // The values repeat the column order: name, prices, mode, stamp, and the 0 in zOrID by
        // which insertWithPublicId can find the row.
        const std::optional<qint64> newId =
            insertWithPublicId(db, QStringLiteral("tbl_zutaten"), QStringLiteral("zOrID"), statement,
                               QVariantList{name} + values + QVariantList{mode, stamp, 0}, tx, &error);
        if (!newId) {
            r.databaseError = error;
            return r;
        }
        r.id = *newId;
    } else {
        QString sets;
        for (const QString& c : columns)
            sets += c + QStringLiteral(" = ?, ");
        // Here the prices come before the name, unlike in the insert, and the values below follow
        // that order. With only Preis2 counted it reads "SET Preis2 = ?, Zutaten = ?,
        // Checkprotocol = ?".
        const QString statement =
            QStringLiteral("UPDATE tbl_zutaten SET %1Zutaten = ?, Checkprotocol = ? WHERE ID = ?").arg(sets);
        if (!updateWithPublicId(db, QStringLiteral("tbl_zutaten"), QStringLiteral("zOrID"), statement,
                                values + QVariantList{name, stamp, id}, tx, &error)) {
            r.databaseError = error;
            return r;
        }
        r.id = id;
    }
    pumpMessages();
    r.saved = true;
    // Tests the parameter id, not r.id, which by now holds the new row's ID.
    r.journalLine = ingredientJournalLine(id == 0, name, priceTexts);
    writeJournal(r.journalLine);
    return r;
}

bool deleteIngredient(const QSqlDatabase& db, qint64 id, const QString& name, QString* error) {
    // A row never stored counts as deleted, and no journal line is written.
    if (id == 0) return true;
    // The audit line names the row as stored (the field may hold an unsaved edit).
    const QVariant stored = sql::scalar(db, QStringLiteral("SELECT Zutaten FROM tbl_zutaten WHERE ID = ?"), {id});
    writeJournal(QString::fromUtf8("Zutat löschen: ") + (stored.isValid() ? stored.toString() : name));
    return sql::exec(db, QStringLiteral("DELETE FROM tbl_zutaten WHERE ID = ?"), {id}, error);
}

// --- Side dishes -------------------------------------------------------------------

std::optional<QList<SideDish>> readSideDishList(const QSqlDatabase& db, QString* error) {
    QSqlQuery q(db);
    // Databases differ in where they sort NULL, hence the helper. The ID settles the order of rows
    // that share a place.
    if (!sql::run(q,
                  QStringLiteral("SELECT ID, Beilage, SortID FROM tbl_beilage ORDER BY ") +
                      sql::nullsSmallest(QStringLiteral("SortID")) + QStringLiteral(", ID"),
                  {}, error))
        return std::nullopt;
    QList<SideDish> list;
    while (q.next())
        list.append(SideDish{q.value(0).toLongLong(), q.value(1).isNull() ? QString() : q.value(1).toString(),
                             q.value(2).toInt()});
    return list;
}

int getMaxBeilageSortID(const QSqlDatabase& db) {
    const QVariant v = sql::scalar(db, QStringLiteral("SELECT MAX(SortID) AS MaxSortID FROM tbl_beilage"));
    // MAX is NULL for an empty table; the 0 returned then gives the first side dish place 1.
    return v.isValid() && !v.isNull() ? v.toInt() : 0;
}

SideDishSaveResult saveSideDish(const QSqlDatabase& db, qint64 id, const QString& name) {
    SideDishSaveResult r;
    // Only an empty name is refused here; one of blanks passes, unlike in saveIngredient.
    if (name.isEmpty()) {
        r.nameMissing = true;
        return r;
    }
    const QString stamp = ingredientStamp(name);
    QString error;
    if (id == 0) {
        // Two terminals adding at once must not draw the same place.
        sql::NumberTransaction tx(db, {QStringLiteral("tbl_beilage")});
        if (!tx.isActive()) {
            r.databaseError = tx.error();
            return r;
        }
        // The highest place is read while tx is open, so reading and inserting belong together:
        // with 4 as the highest, the new row gets 5. The 0 for bOrID serves the lookup in
        // insertWithPublicId.
        const std::optional<qint64> newId = insertWithPublicId(
            db, QStringLiteral("tbl_beilage"), QStringLiteral("bOrID"),
            QStringLiteral("INSERT INTO tbl_beilage (Beilage, SortID, Checkprotocol, bOrID) VALUES (?, ?, ?, 0)"),
            {name, getMaxBeilageSortID(db) + 1, stamp}, tx, &error);
        if (!newId) {
            r.databaseError = error;
            return r;
        }
        r.id = *newId;
    } else {
        // A rename draws no new place, so the table is not named to a NumberTransaction as it is
        // above.
        sql::WriteTransaction tx(db);
        if (!tx.isActive()) {
            r.databaseError = tx.error();
            return r;
        }
        if (!updateWithPublicId(db, QStringLiteral("tbl_beilage"), QStringLiteral("bOrID"),
                                QStringLiteral("UPDATE tbl_beilage SET Beilage = ?, Checkprotocol = ? WHERE ID = ?"),
                                {name, stamp, id}, tx, &error)) {
            r.databaseError = error;
            return r;
        }
        r.id = id;
    }
    pumpMessages();
    r.saved = true;
    writeJournal((id == 0 ? QStringLiteral("Beilage speichern: ") : QString::fromUtf8("Beilage ändern: ")) + name);
    return r;
}

bool moveSideDish(const QSqlDatabase& db, qint64 id, int sortId, int step, QString* error) {
    // The place comes from the caller and is not read again, so it must be the one the row holds
    // now. The ends are the caller's concern too: place 1 with step -1 gives 0.
    const int target = sortId + step;
    sql::WriteTransaction tx(db);
    if (!tx.isActive()) {
        if (error) *error = tx.error();
        return false;
    }
    // For id 7 at place 3 with step -1, the row at place 2 gets 3, then row 7 gets 2. The ID test
    // keeps the moved row out of the first update.
    if (!sql::exec(db, QStringLiteral("UPDATE tbl_beilage SET SortID = ? WHERE SortID = ? AND ID <> ?"),
                   {sortId, target, id}, error) ||
        !sql::exec(db, QStringLiteral("UPDATE tbl_beilage SET SortID = ? WHERE ID = ?"), {target, id}, error))
        return false;
    if (!tx.commit()) {
        if (error) *error = tx.error();
        return false;
    }
    return true;
}

bool deleteSideDish(const QSqlDatabase& db, qint64 id, const QString& name, QString* error) {
    if (id == 0) return true;
    // Has to be read before the delete; the name passed in serves when no row is found.
    const QVariant stored = sql::scalar(db, QStringLiteral("SELECT Beilage FROM tbl_beilage WHERE ID = ?"), {id});
    writeJournal(QString::fromUtf8("Beilage löschen: ") + (stored.isValid() ? stored.toString() : name));
    sql::WriteTransaction tx(db);
    if (!tx.isActive()) {
        if (error) *error = tx.error();
        return false;
    }
    // The freed place is needed for the renumbering and is gone once the row is deleted.
    const QVariant held =
        sql::scalar(db, QStringLiteral("SELECT SortID FROM tbl_beilage WHERE ID = ?"), {id}, error);
    if (!sql::exec(db, QStringLiteral("DELETE FROM tbl_beilage WHERE ID = ?"), {id}, error)) return false;
    // A row whose SortID was NULL held no place, so there is no gap to close.
    if (held.isValid() && !held.isNull()) {
        QSqlQuery q(db);
        if (!sql::run(q, QStringLiteral("SELECT ID FROM tbl_beilage WHERE SortID > ? ORDER BY SortID, ID"),
                      {held.toInt()}, error))
            return false;
        // The IDs are collected first because the updates change SortID, the column this query
        // filters and sorts by.
        QList<qint64> behind;
        while (q.next())
            behind << q.value(0).toLongLong();
        // Counting starts at the freed place and closes later gaps too: after deleting place 3,
        // rows at 4, 5 and 8 get 3, 4 and 5.
        int next = held.toInt();
        for (qint64 other : behind)
            if (!sql::exec(db, QStringLiteral("UPDATE tbl_beilage SET SortID = ? WHERE ID = ?"), {next++, other},
                           error))
                return false;
    }
    // Deletion and renumbering take effect together; the returns above leave without a commit.
    if (!tx.commit()) {
        if (error) *error = tx.error();
        return false;
    }
    return true;
}

} // namespace ingredients
