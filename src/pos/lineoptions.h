#pragma once

// The side dish and the ingredient options of an order line: the rules
// behind the side-dish dialog (frmBeilage) and the line dialog
// (frmArtikelDetails).  Both store into the line's tbl_temp row and, on an
// order terminal, tell the main till (messages 37 and 32).

#include "pos/orderentry.h"

#include <QDate>
#include <QList>
#include <QRect>
#include <QSize>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// What an update of an order line came to.
struct LineUpdateResult {
    bool stored = false;
    bool lineMissing = false; // no row of that ID in that order (another terminal removed it)
    QString error;            // the statement failed: the line is as it was
};

// --- Side dishes ----------------------------------------------------------------

// Where the buttons of the side-dish dialog go (twips inside the dialog) and
// their font size.  Two per row, left then right; `count` 0 keeps the first
// button in its design place.
struct BeilageLayout {
    QList<QRect> buttons;
    int fontSize = 10;
};
// `pbMainWidth` and `screenWidth` are the POS screen's main panel and
// window widths in twips: beyond 18000 everything grows with the screen.
BeilageLayout layoutBeilageButtons(int count, QSize dialog, int pbMainWidth, int screenWidth);

// The side-dish names in SortID order (empty on a database error).
QStringList readBeilageNames(const QSqlDatabase& db);

// Stores the side dish with the line `lineId` of the order on screen and, on
// an order terminal, sends message 37 with the line's local ID.
LineUpdateResult storeBeilage(const OrderContext& ctx, const QString& lineId, const QString& name);

// --- Ingredient options ------------------------------------------------------------

// One row of the option list: what it shows, its price text and its code
// (ingredient ID and "a" without, "b" extra, "c" plain).
struct ZutatOption {
    QString text;
    QString priceText;
    QString code;
    qint64 ingredientId() const;
};

// The code letter of a prefix word: "a" for "ohne", "b" for "extra", "c"
// for none or any other word.
QChar optionLetter(const QString& prefixWord);
// A new row: the prefix word and the name, the price in the amount format.
ZutatOption makeZutatOption(const QString& prefixWord, const QString& name, qint64 id, double price);
// Gives a row another prefix word: its text and its code follow it.
void setOptionPrefix(ZutatOption& option, const QString& prefixWord, const QString& name);
// Adds a row; a row of the same ingredient is replaced in its place, so
// that each ingredient is on a line once (the lists and tickets show each
// once).  Returns the row's index.
int addZutatOption(QList<ZutatOption>& list, const ZutatOption& option);

// The rows of a line's stored codes ("15b, 12a") and prices ("1,00#0,00"):
// one per ingredient that exists, in ingredient order, each with the first
// code naming it and that code's price.  `ingredients`: (ID, name) in ID order.
QList<ZutatOption> optionsOfLine(const QString& codes, const QString& prices,
                                 const QList<std::pair<qint64, QString>>& ingredients);

// What a save writes: the base price plus the option prices (summed in
// cents), the codes joined by ", " and the price texts by "#".  No options:
// the base price and two empty texts.
struct LineOptionsSave {
    double price = 0;
    QString codes;
    QString prices;
};
LineOptionsSave optionsForSave(double basePrice, const QList<ZutatOption>& options);

// Writes the options into the line (ID and order) and, on an order terminal,
// sends message 32 with the line id.
LineUpdateResult saveLineZutaten(const OrderContext& ctx, const QString& lineId, qint64 lineOrder,
                                 const LineOptionsSave& save);

// What the dialog shows of a line.
struct LineDetails {
    QString name;
    double tax = 0;
    double basePrice = 0; // tpProdAltPrice
    qint64 bonNr = 0;
    int hhFlag = 0; // tpHHRabatt
    int catId = 0;
    int mode = 1;
    int quantity = 1;
    QString codes, prices;
    QString priceText;    // base price times quantity ("#,##0.00;")
    QString hhPriceText;  // "kein" unless the list shows the line in happy hour
    QString quantityText;
    QString taxText;
};
// Reads the line; `shownHH` is the happy-hour flag the order list shows for
// it, `today` gives the weekday of the category's discount.
std::optional<LineDetails> readLineDetails(const QSqlDatabase& db, const QString& lineId, int shownHH,
                                           const QDate& today);

// The ingredients a line of that mode may take: (ID, name) in ID order.
QList<std::pair<qint64, QString>> readZutatButtons(const QSqlDatabase& db, int mode);
// The four prices of an ingredient (nullopt: Null); all nullopt when missing.
std::array<std::optional<double>, 4> readZutatPrices(const QSqlDatabase& db, qint64 id);
// Which price buttons show: the first always, the others when their price is
// neither 0 nor empty.
std::array<bool, 4> shownPriceButtons(const std::array<std::optional<double>, 4>& prices);

// The columns of the ingredient buttons (PROGRAMM/ZutatTasteSpalten): the
// default 3 when the text is no number, at least 1.
int zutatButtonColumns(const QString& setting);
// Button i at 35 + w * (i mod c), 35 + h * (i div c), (w - 45) x (h - 45),
// with w and h the area's size less 60 shared among the columns and rows.
QList<QRect> layoutZutatButtons(int count, int columns, QSize area);
