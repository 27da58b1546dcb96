#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// The cash summary of the closing panel (showKassenbestand): what the drawer
// should hold for the bills of all terminals not yet closed in [von, bis),
// and how that compares with the counted cash.
struct KassenbestandSummary {
    double cashSales = 0;   // cash bills without deposits and withdrawals
    double deposits = 0;    // sum of the deposits
    double withdrawals = 0; // sum of the withdrawals (negative)
    double cashLines = 0;   // every line of cash bills, deposits and withdrawals included
    double expected = 0;    // cashLines + the opening float
    double counted = 0;     // the cash count (dblBarZAb)
    // The expected cash (cash lines to two decimals + float) differs from
    // the counted cash: with GLOBAL/ZProtokol 1 the closing waits.
    bool kassenDifferenz = false;
    // The six rows of lvZabschlag: label, amount with the currency text.
    QList<QStringList> rows;
};

KassenbestandSummary computeKassenbestand(const QDateTime& von, const QDateTime& bis, double startGeld,
                                          double counted);
