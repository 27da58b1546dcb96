/*
 * Reads, names and blanks the fixed category rows and deletes the articles that belong to them. A
 * slot is freed by emptying its name and colour, so its row and id remain for the next use.
 * Changes go to the database first and reach the journal only once the statement has succeeded.
 * Clearing a slot runs the article deletion before it blanks the row.
 */
#include "backoffice/categoryslots.h"

#include "core/convert.h"
#include "core/journal.h"
#include "core/scrambler.h"
#include "core/sqldialect.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace categories {

namespace {
QString textOf(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}
} // namespace

// The name of the sort column comes from sql::indexColumn because it depends on the connection; ID
// settles ties. A failed query gives an empty list, which firstSlotOfMode turns into 0, an id that
// saveCategorySlot and clearCategorySlot turn down.
QList<CategorySlot> readCategorySlots(const QSqlDatabase& db, int mode) {
    QList<CategorySlot> found;
    QSqlQuery q(db);
    if (!q.prepare(
            QStringLiteral("SELECT ID, Catname, Catcolor FROM tbl_kategorien WHERE Mode = ? ORDER BY %1, ID")
                .arg(sql::indexColumn(db))))
        return found;
    q.addBindValue(mode);
    if (!q.exec()) return found;
    while (q.next())
        found.append(CategorySlot{q.value(0).toInt(), textOf(q.value(1)), textOf(q.value(2))});
    return found;
}

QString slotTreeText(const QString& name) {
    // Trimming serves the test alone: a name with outer blanks is returned unchanged.
    return name.trimmed().isEmpty() ? QString(42, QLatin1Char('.')) : name;
}

int firstSlotOfMode(const QSqlDatabase& db, int mode) {
    const QList<CategorySlot> found = readCategorySlots(db, mode);
    return found.isEmpty() ? 0 : found.first().id;
}

CategorySlot readCategorySlot(const QSqlDatabase& db, int id) {
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("SELECT ID, Catname, Catcolor FROM tbl_kategorien WHERE ID = ?")))
        return {};
    q.addBindValue(id);
    if (!q.exec() || !q.next()) return {};
    return CategorySlot{q.value(0).toInt(), textOf(q.value(1)), textOf(q.value(2))};
}

// The name is checked before the id, so a blank name is reported as such even when no slot is
// selected. Each refusal returns before the UPDATE and leaves `saved` false.
SlotSaveResult saveCategorySlot(const QSqlDatabase& db, int id, const QString& name, qint64 colour) {
    SlotSaveResult r;
    if (name.trimmed().isEmpty()) {
        r.nameMissing = true;
        return r;
    }
    // The name is printed in the reports of the receipt printer.
    if (auto refusal = windows1252Refusal(QStringLiteral("Warengruppe"), name)) {
        r.refusal = *refusal;
        return r;
    }
    if (id <= 0) {
        r.noSlot = true;
        return r;
    }
    int rows = 0;
    // The stamp is computed from the name, so both are written in one statement and cannot drift
    // apart. The colour is stored as decimal text, 255 as "255".
    if (!sql::exec(db,
                   QStringLiteral(
                       "UPDATE tbl_kategorien SET Catname = ?, Catcolor = ?, Checkprotocol = ? WHERE ID = ?"),
                   {name, QString::number(colour), categoryStamp(name), id}, &r.databaseError, &rows))
        return r;
    // The statement ran but reported no row, which counts as a missing slot; no audit line is
    // written.
    if (rows == 0) {
        r.noSlot = true;
        return r;
    }
    r.saved = true;
    writeJournal(QStringLiteral("Warengruppe speichern: ") + name);
    return r;
}

int deleteKategorieArtikel(const QSqlDatabase& db, int catId) {
    struct Row {
        qint64 id;
        QString name, plu;
        double price;
    };
    QList<Row> rows;
    {
        // The articles are copied into `rows` and the query ends with this block, so no read is
        // still open on the table when the deletes start. The copy also keeps name, PLU and price
        // for the audit line after the row is gone.
        QSqlQuery q(db);
        if (!q.prepare(
                QStringLiteral("SELECT ID, ProdName, PLU, Price FROM tbl_artikel WHERE CatID = ? ORDER BY ") +
                sql::nullsSmallest(QStringLiteral("SortID")) + QStringLiteral(", ID")))
            return -1;
        q.addBindValue(catId);
        if (!q.exec()) return -1;
        while (q.next())
            rows.append(
                Row{q.value(0).toLongLong(), textOf(q.value(1)), textOf(q.value(2)), q.value(3).toDouble()});
    }
    int deleted = 0;
    for (const Row& row : rows) {
        // Each delete stands alone, without a shared transaction: a failed one is skipped and
        // neither counted nor journalled, and earlier ones stay done.
        if (!sql::exec(db, QStringLiteral("DELETE FROM tbl_artikel WHERE ID = ?"), {row.id})) continue;
        ++deleted;
        writeJournal(QStringLiteral("Artikel löschen: ") + row.name + QStringLiteral(" | PLU: ") + row.plu +
                     QStringLiteral(" | Preis: ") + formatAmount(row.price));
        pumpMessages();
    }
    return deleted;
}

bool clearCategorySlot(const QSqlDatabase& db, int id, const QString& shownName, QString* error) {
    // This refusal leaves `error` untouched, so false can come without a message.
    if (id <= 0) return false;
    deleteKategorieArtikel(db, id);
    if (!sql::exec(db, QStringLiteral("UPDATE tbl_kategorien SET Catname = '', Catcolor = '' WHERE ID = ?"),
                   {id}, error))
        return false;
    pumpMessages();
    writeJournal(QStringLiteral("Warengruppe löschen: ") + shownName);
    return true;
}

qint64 CountAllArtikel(const QSqlDatabase& db) {
    // COUNT(oID) leaves out rows whose oID is Null.
    return sql::scalar(db, QStringLiteral("SELECT COUNT(oID) FROM tbl_artikel")).toLongLong();
}

} // namespace categories
