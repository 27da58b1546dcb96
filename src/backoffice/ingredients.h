#pragma once

// The rules of the ingredient and side-dish pages (tbl_zutaten, tbl_beilage):
// reading the lists, checking the name, which price fields count, saving,
// moving and deleting.  The pages (of_frmZutaten, of_frmBeilage) only move
// field contents in and out and show what a result says.

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <array>
#include <optional>

namespace ingredients {

// Field marks of a refused name (colour numbers, red in the low byte).
constexpr qint64 kMarkEmptyName = 12632319; // RGB 255, 192, 192
constexpr qint64 kMarkBlankName = 8421631;  // RGB 255, 128, 128

// --- Ingredients ----------------------------------------------------------------

struct Ingredient {
    qint64 id = 0;
    QString name;
    std::array<std::optional<double>, 4> prices; // Preis1..Preis4; nullopt for Null
    int mode = 1;                                // ArtikelMode: 1 kitchen, 2 counter
};

// The ingredients of a mode in ID order; nullopt on a database error.
std::optional<QList<Ingredient>> readIngredientList(const QSqlDatabase& db, int mode, QString* error = nullptr);
// One ingredient by its ID; nullopt when missing or unreadable.
std::optional<Ingredient> readIngredient(const QSqlDatabase& db, qint64 id);

// The mark a typed name gets: 0 when it may be saved, kMarkEmptyName for an
// empty one, kMarkBlankName for one of blanks only.
qint64 ingredientNameMark(const QString& name);
// A price field that counts: not empty and a number (a point is read as the
// decimal comma; "1.234,50", as the list shows it, is 1234.5 again).
std::optional<double> countedPrice(const QString& text);
// A price as the list and the fields show it ("#,##0.00;"); "" for Null.
QString ingredientPriceText(const std::optional<double>& price);

struct IngredientSaveResult {
    bool saved = false;
    qint64 nameMark = 0;   // not 0: the name was refused, nothing stored
    QString databaseError; // the statements failed: nothing was stored
    qint64 id = 0;         // the saved row
    QString journalLine;   // written to the audit log
};
// Saves the fields: a new row (id 0) of `mode` with the counted prices, or
// the counted prices and the name of an existing row (its mode and the
// prices whose field does not count stay).  zOrID follows ID; one audit line
// names all four fields as typed.
IngredientSaveResult saveIngredient(const QSqlDatabase& db, qint64 id, int mode, const QString& name,
                                    const std::array<QString, 4>& priceTexts);
// The audit line of a save ("Zutat speichern: " or "Zutat ändern: ").
QString ingredientJournalLine(bool isNew, const QString& name, const std::array<QString, 4>& priceTexts);
// Deletes the row and writes "Zutat löschen: " + name; id 0 deletes nothing.
bool deleteIngredient(const QSqlDatabase& db, qint64 id, const QString& name, QString* error = nullptr);

// --- Side dishes -------------------------------------------------------------------

struct SideDish {
    qint64 id = 0;
    QString name;
    int sortId = 0;
};

// tbl_beilage in SortID order; nullopt on a database error.
std::optional<QList<SideDish>> readSideDishList(const QSqlDatabase& db, QString* error = nullptr);
// The largest SortID, 0 for an empty table.
int getMaxBeilageSortID(const QSqlDatabase& db);

struct SideDishSaveResult {
    bool saved = false;
    bool nameMissing = false; // an empty name: field marked kMarkEmptyName
    QString databaseError;
    qint64 id = 0;
};
// A new side dish (id 0) goes to the end of the order; an existing one
// keeps its place and gets the new name.  bOrID follows ID; the audit line
// is "Beilage speichern: " or "Beilage ändern: " and the name.
SideDishSaveResult saveSideDish(const QSqlDatabase& db, qint64 id, const QString& name);
// Moves the side dish `id` at `sortId` one place up (-1) or down (+1): the
// one at the target place takes `sortId`.  With a gap at the target place
// only the moved one changes.
bool moveSideDish(const QSqlDatabase& db, qint64 id, int sortId, int step, QString* error = nullptr);
// Deletes the side dish and closes the gap: those behind it move up one
// place each.  Writes "Beilage löschen: " + name first; id 0 deletes nothing.
bool deleteSideDish(const QSqlDatabase& db, qint64 id, const QString& name, QString* error = nullptr);

} // namespace ingredients
