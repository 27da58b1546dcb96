#pragma once

#include <QString>

// Stored names (a bill's Cashmode, a payment method's ZMNAME, "Storno") are
// compared as the database compares them (sql::textEquals): without regard
// to case, so a payment method named "BAR" is cash.  For texts the program
// compares after reading them.
inline bool sameStoredText(const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}
