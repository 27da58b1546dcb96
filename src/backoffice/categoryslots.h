#pragma once

// The category slots of "Artikelverwaltung": the fixed rows of
// tbl_kategorien, named, coloured and blanked here, never inserted or
// deleted.  Mode 1 holds the kitchen slots ("Speisen"), mode 2 the counter
// slots ("Theke").

#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace categories {

struct CategorySlot {
    int id = 0;
    QString name;   // "" for a free slot (Null or blank)
    QString colour; // Catcolor as stored ("" = the default key colour)
};

// The slots of a mode in key order (Index).
QList<CategorySlot> readCategorySlots(const QSqlDatabase& db, int mode);
// The tree text of a slot: its name, or 42 dots for a free slot.
QString slotTreeText(const QString& name);
// The slot a mode opens with: its first slot in key order (1 and 24 in the
// original numbering); 0 when the mode has none.
int firstSlotOfMode(const QSqlDatabase& db, int mode);
// One slot by id; an empty slot (id 0) when there is none.
CategorySlot readCategorySlot(const QSqlDatabase& db, int id);

struct SlotSaveResult {
    bool saved = false;
    bool nameMissing = false; // blank name: the name field is marked 8421631
    bool noSlot = false;      // no working category (search results shown) or no such row
    QString databaseError;
    QString refusal; // the name holds characters the printers cannot print: the message naming them
};
// Names a slot: Catname as typed, Catcolor the colour number as text, the
// stamp of the name; then the audit line "Warengruppe speichern: <name>".
SlotSaveResult saveCategorySlot(const QSqlDatabase& db, int id, const QString& name, qint64 colour);

// Deletes every article of a category in its order, one audit line each
// ("Artikel löschen: <name> | PLU: <plu> | Preis: <price>"); the number of
// deleted articles, -1 when the list could not be read.
int deleteKategorieArtikel(const QSqlDatabase& db, int catId);
// Blanks a slot (Catname and Catcolor "", the stamp stays) after deleting
// its articles; the audit line "Warengruppe löschen: <shownName>".
bool clearCategorySlot(const QSqlDatabase& db, int id, const QString& shownName, QString* error = nullptr);

// Number of articles of all categories.
qint64 CountAllArtikel(const QSqlDatabase& db);

} // namespace categories
