/*
 * Compares two rate texts, first as strings, then as numbers within 1e-9.
 */
#include "printing/receiptnumbers.h"

#include "core/convert.h"

#include <cmath>

bool rateTextsMatch(const QString& a, const QString& b) {
    if (a == b) return true;
    const auto x = parseNumber(a), y = parseNumber(b);
    return x && y && std::fabs(*x - *y) < 1e-9;
}
