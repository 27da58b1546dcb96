/*
 * Turns the marked units of an order into totals and bill lines. The marks live in the grid rows,
 * and each sum or line list is read from them anew, so nothing needs refreshing after a mark
 * changes. The customer discount becomes a line of its own and leaves the unit lines as they are.
 */
#include "billing/paymentgrid.h"

#include "core/convert.h"
#include "core/numbertext.h"
#include "core/printclaims.h"
#include "printing/receiptnumbers.h"

void PaymentGrid::markBySeat(const QString& seat) {
    for (int r = 0; r < rows.size(); ++r)
        if (isItemRow(r))
            rows[r][paygrid::Mark] = rows[r][paygrid::Sitz] == seat ? kMarkedGlyph : kUnmarkedGlyph;
}

// The value cells of the marked unit rows, summed in cents.
double PaymentGrid::markedValueSum() const {
    qint64 cents = 0;
    for (int r = 0; r < rows.size(); ++r) {
        if (!isMarked(r)) continue;
        // A value cell that is no number adds nothing; whole cents keep many small amounts from
        // drifting.
        if (const auto v = parseNumber(rows.at(r).at(paygrid::Value))) cents += amountCents(*v);
    }
    return centsAmount(cents);
}

double PaymentGrid::sumMarkedLines(double kRabatt) const {
    double sum = markedValueSum();
    if (kRabatt > 0) sum -= sum / 100.0 * kRabatt;
    return sum;
}

LineRow PaymentGrid::billLineOf(const GridRow& g) {
    LineRow l(19);
    l[0] = g.at(paygrid::Id);
    l[1] = g.at(paygrid::Plu);
    l[2] = g.at(paygrid::Sitz);
    // From cell 3 on the grid sits two places further right: bill cell 18 comes from grid cell 20.
    for (int k = 3; k <= 18; ++k)
        l[k] = g.at(k + 2);
    return l;
}

LineList PaymentGrid::collectMarkedLines(double kRabatt2, const QString& discountLabel) const {
    LineList out;
    for (int r = 0; r < rows.size(); ++r)
        if (isMarked(r)) out << billLineOf(rows.at(r));
    const double sum = markedValueSum();
    if (kRabatt2 > 0) {
        // A marked sum of 12.00 at 10 percent gives a line of -1.20.
        const double d = sum / 100.0 * kRabatt2;
        LineRow k(19);
        k[1] = QStringLiteral("KRT");
        k[3] = discountLabel + plainNumberText(kRabatt2) + QLatin1Char('%');
        k[5] = formatAmount(-d);
        k[7] = formatAmount(-d);
        for (int c = 10; c <= 15; ++c)
            k[c] = QStringLiteral("1");
        k[18] = QStringLiteral("0");
        out << k;
    }
    return out;
}

LineList PaymentGrid::collectTalonLines() const {
    LineList out;
    for (int r = 0; r < rows.size(); ++r)
        if (isMarked(r) && printflag::isToPrint(rows.at(r).at(paygrid::TalonSent)))
            out << billLineOf(rows.at(r));
    return out;
}
