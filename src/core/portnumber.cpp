/*
 * Checks length and digits before converting, so toInt() cannot overflow and a sign as in "+80" is
 * refused.
 */
#include "core/portnumber.h"

std::optional<int> parsePortNumber(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 5) return std::nullopt;
    for (const QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    const int n = t.toInt();
    if (n < 1 || n > 65535) return std::nullopt;
    return n;
}
