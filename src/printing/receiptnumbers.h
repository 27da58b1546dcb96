#pragma once

#include <QString>

// Numbers as the lists and receipts write them.

// A number in its shortest form with a decimal comma ("7,7", "10", "-3,5"):
// how rates, quantities and unit prices stand in the line lists.
QString listNumberText(double value);

// Whether two rate texts name the same VAT rate: equal texts, or texts that
// read as the same number ("7,7" and "7.7").
bool rateTextsMatch(const QString& a, const QString& b);
