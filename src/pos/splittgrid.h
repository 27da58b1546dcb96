#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The open order listed one row per unit (a line of quantity 3 gives three
// rows), with the ingredient ("ZT") and side-dish ("BL") rows of each unit
// and the customer-discount row ("KRT") at the end.  Only unit rows carry a
// mark.  The move dialog and the payment dialog both show it; it is a view
// of tbl_temp: nothing here writes to the database.
namespace splitgrid {
enum Column {
    Id = 0,     // tbl_temp.ID of the order line
    Mark = 1,   // mark glyph
    Plu = 2,    // PLU, or the row kind "ZT", "BL", "KRT"
    Sitz = 3,   // seat
    Gang = 4,   // course
    Name = 5,   // article name or the text of the row
    Anzahl = 6, // "1" (empty for free text)
    Preis = 7,  // unit price "#,##0.00;" (empty for free text)
    TaxOut = 8, // VAT rate "außer Haus"
    Value = 9,  // value of the row "#,##0.00;"
    CatId = 10, // category
    HHRabatt = 11,
    Mode = 12,      // 1 kitchen, 2 counter
    Sent = 13,      // sent with "Saldo"
    TalonSent = 14, // talon printed
    LineVol = 15,   // quantity of the whole order line
    Beilage = 16,   // side dish
    Zutaten = 17,   // ingredient codes
    ZutatenText = 18,
    TaxIn = 19,      // VAT rate "im Haus"
    TerminalId = 20, // line id of the terminal messages
    Count = 21
};
} // namespace splitgrid

// Mark glyphs as the grid stores them (the font Wingdings shows "þ" as a
// ticked box, "q" as an empty one).
inline const QString kMarkedGlyph = QStringLiteral("\u00fe");
inline const QString kUnmarkedGlyph = QStringLiteral("q");

using GridRow = QStringList; // splitgrid::Count cells

class SplittGrid {
public:
    SplittGrid();

    // The header texts (with the sort marker "> " or "< " in front of the
    // column sorted last).
    QStringList headers;
    QList<GridRow> rows;
    // The total as the last fill computed it: the unit prices less the
    // customer discount (dblSumGesamt).
    double sumGesamt = 0;
    int sortCol = 0;   // intSortCol
    int sortOrder = 0; // intSortOrder: 1 ascending, 2 descending

    static QStringList defaultHeaders();

    // Fills the grid from the open order `bonNr` (loadSplittGrid): one row per
    // unit, ordered by course, seat and booking time; `preMark` marks every
    // unit row.  `kRabatt` (dblKRabatt) adds the discount row.  The header
    // stays.  false with the database's error text when the lines cannot be
    // read (the grid is then empty).
    bool load(const QSqlDatabase& db, qint64 bonNr, bool preMark, double kRabatt, QString* error = nullptr);

    int rowCount() const { return int(rows.size()); }
    QString cell(int row, int col) const;
    void setCell(int row, int col, const QString& text);
    bool isItemRow(int row) const;
    bool isMarked(int row) const;
    int itemRowCount() const;
    int markedCount() const;

    // Flips the mark of a unit row; false (nothing changed) for other rows.
    bool toggleLineMark(int row);
    void setAllMarked(bool marked);

    // Sorts every row on its own by the text of `col` (numbers as numbers);
    // the same column twice turns the direction.
    void sortSplittGrid(int col);
};

// The item texts of ingredient codes as lines store them ("12a, 15b, 7c"):
// the ids, and the text of each ("ohne Name", "extra Name", "Name") once the
// names are known.  Anything else in the text is no code and is skipped.
struct IngredientCode {
    QChar letter; // a without, b extra, c plain
    qint64 id = 0;
};
QList<IngredientCode> parseIngredientCodes(const QString& codes);
QString ingredientRowText(QChar letter, const QString& name);
