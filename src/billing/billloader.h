#pragma once

#include "billing/billbooking.h"

#include <QString>
#include <QStringList>

// Reading a booked bill back from tbl_vwaren for its receipt.  The rows have
// twelve cells: the row text and sub-items 1..11 (1 PLU or marker, 3 text,
// 4 quantity, 5 line value "#,##0.00;", 6 rate, 7 unit price as a plain
// number, 8 category, 10 print mode).

enum class BillLoadMode {
    AsStored = 1, // prices as stored
    Negated = 2,  // every price negated: the lines of a storno bill
};

// Which screen's copy of the plain loader: the POS screen's also fills the
// line's print mode into column 10.
enum class LoaderOwner { PaymentDialog, PosScreen };

// Every stored line of the bill on a row of its own, in booking order,
// without the lines cancelled from it.  A database failure ends the list
// where it happened and is reported through `error`.
LineList loadRechnungLines(const QString& bonId, BillLoadMode mode,
                           LoaderOwner owner = LoaderOwner::PaymentDialog, QString* error = nullptr);

// Equal lines merged into one row with the summed quantity (cancelled lines
// included), followed by their ingredient and side-dish rows when
// GLOBAL/ZutatenPrint is 1.  Failing steps are left out.
LineList loadCombinedRechnung(const QString& bonId);

// The ingredient texts of an ingredient list such as "3a,5b,7c": one text per
// ingredient named, in ingredient-id order, with "ohne " (a), "extra " (b) or
// nothing (c) in front.
QStringList ingredientTexts(const QString& zutaten);

// The column titles and widths (twips) of the loaders' lists: only columns
// 3, 4 and 5 are visible.
struct LoaderColumns {
    QStringList titles; // 12 entries
    QList<int> widths;  // 12 entries
};
LoaderColumns plainLoaderColumns(LoaderOwner owner);
LoaderColumns combinedLoaderColumns();
