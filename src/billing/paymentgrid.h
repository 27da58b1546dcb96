#pragma once

#include "billing/billbooking.h"
#include "pos/splittgrid.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The payment grid of the payment dialog: the unit grid of the open order
// with the sums and bill lines of its marked units.
namespace paygrid = splitgrid;

class PaymentGrid : public SplittGrid {
public:
    // Marks exactly the unit rows whose seat is `seat`.
    void markBySeat(const QString& seat);
    // The value of the marked unit rows less the customer discount `kRabatt`.
    double sumMarkedLines(double kRabatt) const;

    // The marked unit rows as bill lines (19 cells), in grid order; with
    // `kRabatt2` > 0 the discount line follows, its text `discountLabel`
    // followed by the percent and "%".
    LineList collectMarkedLines(double kRabatt2, const QString& discountLabel) const;
    // The marked rows without a talon yet, as bill lines (no discount line).
    LineList collectTalonLines() const;

    // One grid row as a bill line.
    static LineRow billLineOf(const GridRow& row);

private:
    double markedValueSum() const;
};
