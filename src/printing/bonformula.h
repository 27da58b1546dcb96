#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// One item line of a bill, storno receipt or talon as the lists hand it on:
// text in every column, column n at index n - 1.  Builders add columns of
// their own after column 12.
using BonLineRow = QStringList;

enum BonColumn {
    BonColPLU = 1, // PLU or a marker: "ZT" ingredient, "BL" side dish, "KRT" customer discount,
                   // "FREE" free article, "FRTEXT" free text
    BonColSeat = 2,
    BonColName = 3,
    BonColQuantity = 4,
    BonColAmount5 = 5, // line value in the bill lists, unit price in the Saldo list
    BonColTax = 6,
    BonColAmount7 = 7, // unit price in the bill lists, line value in the Saldo list
    BonColCategory = 8,
    BonColHappyHour = 9,
    BonColMode = 10, // 1 kitchen, 2 counter
    BonColSent = 11,
    BonColTalonPrinted = 12,
};

// The text of a column (1-based); "" when the row is shorter.
QString bonCell(const BonLineRow& row, int column);

// The field words of a formula, each replaced by a value of the line.  They
// are language texts (0553..0558), so a formula reads in the language of the
// till.  An empty word replaces nothing.
struct BonFieldWords {
    QString plu;      // 0553: the PLU, empty for the markers ZT, FREE and KRT
    QString name;     // 0554: the article name
    QString amount7;  // 0555: column 7 as an amount
    QString tax;      // 0556: the tax rate (the document's override when given); 0 prints empty
    QString quantity; // 0557: the quantity as it stands
    QString amount5;  // 0558: column 5 as an amount

    // The words as the language texts give them (getLangText of the current
    // language file, or the lookup given).
    static BonFieldWords fromLanguage();
    static BonFieldWords fromLanguage(const std::function<QString(const QString&)>& langText);
};

// The one-line (15 tokens, 5 columns) and two-line (30 tokens, 10 columns)
// formulas, such as "(Menge)(3)(x)(Artikel)(23)()(Preis)(7)()(Summe)(7)()()()()".
struct BonFormulas {
    QString one;
    QString many;
    // Read afresh from section BON (BonFormulaOne/BonFormulaMany unless the
    // document names other keys, such as BBelegFormulaOne/BBelegFormulaMany).
    static BonFormulas fromSettings(const QString& oneKey = QStringLiteral("BonFormulaOne"),
                                    const QString& manyKey = QStringLiteral("BonFormulaMany"));
};

// A token with every "(" removed and trimmed; an empty width ("int") is "0".
QString readFormulaToken(const QString& token, const QString& kind);

// One column: the field (and its suffix when not blank) with the field words
// replaced by the line's values, fitted to the width: right-aligned, except
// the field "Artikel", which is left-aligned after one blank.  A value longer
// than the width keeps its first characters.  nullopt when the width is not a
// whole number.
std::optional<QString> formatBonColumn(const QString& field, const QString& width, const QString& suffix,
                                       const BonLineRow& row, const QString& taxOverride,
                                       const BonFieldWords& words);

// One item line: a quantity below 2 (rounded, halves to even) uses the
// one-line formula; otherwise the two-line formula gives two lines joined by
// CR LF (one line when the second is blank).  nullopt when the formula has too
// few tokens, a width is not a number or the quantity is not a number: the
// document leaves the line out.
std::optional<QString> formatBonLine(const BonLineRow& row, const QString& taxOverride,
                                     const BonFormulas& formulas, const BonFieldWords& words);

// data/bonsettings.ini: one section per layout profile with the keys Onefield
// and Manyfield.  Every access reads the file afresh; a write rewrites it whole.
QString readBonSetting(const QString& profile, const QString& key);
[[nodiscard]] bool writeBonSetting(const QString& profile, const QString& key, const QString& value);
