#pragma once

// The order list of the order on screen (LvWare): its items as rows of
// sub-item texts, built from tbl_temp, with the ingredient and side-dish
// sub-lines, the customer discount line and the total; and which line keys a
// selected item enables.  The screen copies the items into its list view.

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

// Sub-item positions of an item (0 is the item's text, the line's ID).
namespace wareCol {
constexpr int ID = 0;
constexpr int PLU = 1;
constexpr int Sitz = 2;
constexpr int Gang = 3;
constexpr int Name = 4;
constexpr int Menge = 5;
constexpr int Betrag = 6;
constexpr int Tax = 7;
constexpr int Preis = 8;
constexpr int CatID = 9;
constexpr int HHRabatt = 10;
constexpr int Mode = 11;
constexpr int BestellPrint = 12;
constexpr int TalonPrint = 13;
constexpr int Count = 14;
} // namespace wareCol

struct OrderListItem {
    QStringList cols = QStringList(QList<QString>(wareCol::Count));
    bool printed = false; // the printer picture: the line has been sent

    QString col(int i) const { return cols.value(i); }
    // "ZT", "BL", "KRT" or "FRTEXT": not a line that the edit keys act on.
    bool isSubLine() const;
};

struct OrderList {
    QList<OrderListItem> items;
    double total = 0;
    int wareCount() const { return int(items.size()); }
};

struct OrderListQuery {
    qint64 bonNr = 0;
    QString kellnerID;
    qint64 kundenID = 0;     // lngKundenID: a linked customer adds the discount line
    double kundenRabatt = 0; // dblKRabatt in percent
    QString discountText;    // language text 0513
};

// The items of the order (lines grouped by course, then seat, then booking
// order, each with its sub-lines) and the total.  nullopt when no order is
// open or nobody is logged in (the list then stays as it is), and when the
// lines could not be read: a failed read is never an empty order.
std::optional<OrderList> readOrderList(const QSqlDatabase& db, const OrderListQuery& query);

// The ingredient sub-line names of one line's codes ("12a,15b"): one per
// ingredient row, in ingredient order, "ohne "/"extra " by the last code that
// names it.  `ingredients`: the rows that exist, in ID order.
QStringList ingredientLineNames(const QString& codes, const QList<std::pair<qint64, QString>>& ingredients);
// The ingredient ids of a code list (the codes without their letters).
QList<qint64> ingredientIds(const QString& codes);
// The names of the ingredients `ids` (ID, name), in ID order.
QList<std::pair<qint64, QString>> readIngredients(const QSqlDatabase& db, const QList<qint64>& ids);

// The keys below the list after selecting an item.
struct LineKeyState {
    bool artDelete = false;
    bool hh = false;
    bool artikelEdit = false;
    bool sitz = false;
    std::optional<bool> gang; // nullopt: the course key keeps its state
};
// After a touch or an up/down move (selectOrderLine).
LineKeyState keysForSelection(const OrderListItem& item, bool sitzVisible, bool gangVisible);
// After a refresh, which selects the last item.
LineKeyState keysAfterRefresh(const OrderListItem& item, bool sitzVisible);

// The number of items whose PLU column is not "ZT" (countOrderLines).
int countOrderLines(const QList<OrderListItem>& items);
