#pragma once

#include <QString>

// Rates as the lists and receipts write them (numbers as text: plainNumberText).

// Whether two rate texts name the same VAT rate: equal texts, or texts that
// read as the same number ("7,7" and "7.7").
bool rateTextsMatch(const QString& a, const QString& b);
