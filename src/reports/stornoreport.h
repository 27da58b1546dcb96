#pragma once

#include "printing/reportlists.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The cancellation report: every sold line that carries a cancellation
// reason (the lines of the storno bills), with its bill, staff member and
// reason, and a totals row of gross, VAT and net.

// Columns of a row: 0 tbl_vwaren.BonNr, 1 "Datum" (line time "dd.mm.yyyy
// hh:nn:ss"), 2 "Stornogrund", 3 "Artikel" (deposit and withdrawal lines
// with ": " and the bill's customer text), 4 "Preis", 5 "Menge", 6 "MwSt.%",
// 7 "Gesamt", 8 "Bediener" (login), 9 "Bonnr.", 10 "Zahlung", 11 kind ("1"
// deposit, "2" withdrawal, "0" other).
QStringList stornoReportHeaders();

struct StornoReportFilter {
    QDateTime from, to;  // on the bill's date; invalid: that bound is open
    qint64 staffId = 0;  // 0: all staff
    qint64 reasonId = 0; // 0: every reason but 0
};

struct StornoReport {
    bool ok = false;
    QString error;       // why the build stopped (no totals then)
    ReportRows rows;     // newest line first
    QStringList totals;  // 12 cells: "Gesamt:", gross, VAT, net
    double gross = 0;
    double vat = 0;      // the per-line VAT, each rounded to 2 decimals (halves to even)
};
StornoReport buildStornoReport(const QSqlDatabase& db, const StornoReportFilter& filter);

// The default period: the same day of the previous month (its last day when
// shorter) 00:00:00 to now.
StornoReportFilter defaultStornoPeriod(const QDateTime& now = QDateTime::currentDateTime());

// The export from the "Datum" column on, the totals line last.
QByteArray stornoReportCsvBytes(const StornoReport& report, QStringList* changedLines = nullptr);
// The A4 list: columns 1..10 of each row as shown, an empty row, the totals.
ReportRows stornoReportPrintRows(const ReportRows& shown, const QStringList& totals);
