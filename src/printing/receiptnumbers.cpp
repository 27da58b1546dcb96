#include "printing/receiptnumbers.h"

#include "core/convert.h"

#include <cmath>

QString listNumberText(double value) {
    if (value == 0.0 || !std::isfinite(value)) return QStringLiteral("0");
    QString s = QString::number(value, 'g', 15);
    if (s.contains(QLatin1Char('e'))) s = QString::number(value, 'f', 10);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    }
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

bool rateTextsMatch(const QString& a, const QString& b) {
    if (a == b) return true;
    const auto x = parseNumber(a), y = parseNumber(b);
    return x && y && std::fabs(*x - *y) < 1e-9;
}
