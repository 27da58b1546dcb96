#pragma once

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The running turnover of the start page: every bill no daily closing has
// taken yet, from the oldest of them up to now, summed into the two lists
// the page shows ("Gesamt - Abrechnung" and "Warengruppen - Abrechnung").
// It reads only.  Its period and its storno counting are its own (a storno
// line is a line of a storno bill) and differ on purpose from the daily
// closing's and the X report's.
struct RunningTurnoverView {
    QDateTime from; // oldest open bill, or now when there is none
    QDateTime to;   // now (exclusive)
    // lvStat1: label, value.
    QList<QStringList> totals;
    // lvStat2: empty, category number, label, value.
    QList<QStringList> categories;
    // Total gross, rounded to the cent (what the paid/open chart shows).
    double dblGesamtUmsatz = 0;
    // Why a query failed; the lists are then empty.
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// `now` is the end of the period and the "Bis" row.
RunningTurnoverView setUmsatzView(const QSqlDatabase& db, const QDateTime& now);
// On the main connection, up to the current time.
RunningTurnoverView setUmsatzView();
