#pragma once

// Moving units of an open order to another table (the move dialog's rules):
// each marked unit becomes a line of quantity 1 on the target order, which is
// opened from the source order's row when it has none, and leaves the source
// line.  The whole move is one transaction: it either happens completely or
// not at all, so a unit never leaves the source without reaching the target;
// it locks both orders before their lines (see core/orderlocks.h) and removes
// the source's table row itself when its last line left.

#include "pos/splittgrid.h"
#include "pos/tableplan.h"

#include <QList>
#include <QString>

// One marked unit: its order line and the quantity that moves (1, or 0 for a
// free text, which has no quantity).
struct MovedUnit {
    qint64 lineId = 0;
    int quantity = 1;
    bool operator==(const MovedUnit&) const = default;
};
// The marked unit rows of the grid from the top (sub rows carry no line).
QList<MovedUnit> markedUnits(const SplittGrid& grid);

struct LineMoveRequest {
    qint64 sourceBonNr = 0;   // the order being split
    qint64 sourceTischNr = 0; // its table number (intTischNr)
    qint64 targetTischNr = 0; // the chosen table; its order number is the same
    int targetEbeneId = 0;    // the chosen level, 0 for numbered tables
    QList<MovedUnit> units;
};

struct LineMoveResult {
    enum Status { Moved, NoTarget, NothingMarked, Failed };
    Status status = Failed;
    // The source order has no line left: its table row went in the move's
    // transaction.
    bool sourceEmpty = false;
    // Why nothing moved (Failed): a database fault, or a line that no longer
    // holds the units the move takes (paid, moved or cancelled at another
    // till meanwhile; checked inside the move's transaction).
    QString error;
};

// moveLinesToTisch: writes the move in one transaction; once it is stored,
// the audit line "Bestellung umsetzen", message 9 with the source table and
// message 9 with the target table on a networked terminal, and the open-table
// script on a main till.  Nothing is written for NoTarget, NothingMarked and
// Failed.
LineMoveResult moveLinesToTisch(const TischContext& ctx, const LineMoveRequest& request);

// The order the move dialog shows, kept in tbl_BonNr_temp (every row).
void writeMoveDialogBonNr(const QSqlDatabase& db, qint64 bonNr);

// The state of the move dialog between presses: the grid of what is left of
// the order, the select-all key and the grid's current row.
class OrderSplittSession {
public:
    SplittGrid grid;
    bool allSelected = false; // the select-all key marked everything last
    int currentRow = -1;      // -1: the header row (after a sort)

    // loadSplittGrid: the units of the order, none marked.
    bool load(const QSqlDatabase& db, qint64 bonNr, double kRabatt, QString* error = nullptr);
    // A press on a row: on the mark column of a unit row it toggles the mark.
    void pressRow(int row, int col);
    // Enter or Space on the current row.
    void keyToggle(int row);
    // "alles auswählen": every unit row marked, on the next press unmarked.
    void selectAll();
    // A press on the header: sorted by that column, the header row current.
    void sortBy(int col);

    // Why "Tisch splitten" does nothing; Ready when it moves.
    enum class Check { Ready, NoTarget, HeaderRow, NothingMarked };
    Check check(qint64 targetTischNr) const;
};
