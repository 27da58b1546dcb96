#pragma once

#include "closing/closinglines.h"
#include "core/programstate.h"
#include "printing/rawprint.h"
#include "printing/reportlists.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The Z closing ("Z-Abschlag"): ends the open period of the whole business.
// It sums every bill, storno bill and cash slip of all terminals not yet
// closed, stores one tbl_zabschlag row under the next number, stamps those
// bills with it, records the open orders and adopts the pending cash count.
//
// All of that happens in one transaction that holds the bill and closing
// tables, at one instant read once: the bills summed are exactly the bills
// stamped, and a bill that another terminal books meanwhile either commits
// before the closing takes the tables (and is in it) or after (and keeps
// closing number '0' for the next closing, whatever its booking time).  Two
// terminals closing at the same moment run one after the other; the second
// one is refused when the first stored a closing it had not seen.

// The sums of one closing (the tbl_zabschlag columns).
struct ZSums {
    qint64 mengeRechnung = 0;
    qint64 mengeWare = 0;
    qint64 eingabe = 0;
    double eingabeSum = 0;
    qint64 ausgabe = 0;
    double ausgabeSum = 0;
    qint64 stornoWare = 0;
    double stornoSum = 0;
    double stornoMwSt = 0;
    double totalSum = 0;
    double totalMwSt = 0;
    double totalSumBar = 0;
    double totalMwStBar = 0;
    double totalSumEC = 0;
    double totalMwStEC = 0;
    double totalKundenRabatt = 0;
};

// The line sums of a closing over the grouped lines (the bill count is
// counted apart); totals, cash and card sums rounded to two decimals, the
// storno, deposit, withdrawal and discount sums as summed.
ZSums sumZAbschlagLines(const QList<LineGroup>& groups);

struct ZClosingRequest {
    QString operatorId;         // the logged-in operator (strKellnerID)
    int zaehlFlag = 1;          // 1: the pending cash count belongs to this closing
    int kassenId = intKassenID; // the terminal that runs it
    // The number of the newest closing the operator's screen knew when it
    // showed the period ("" or "0" when none).  When another terminal has
    // stored a closing since, this one is refused.  Unset: not checked.
    QString expectedLastNr;
    bool checkExpectedLastNr = false;
    // The cash the cash count entered (dblBarZAb), for the report.
    double countedCash = 0;
    // The opening float in force (GLOBAL/StartGeld), part of the expected
    // cash.  Stored with the closing in tbl_zabschlag.Kassenbestand (the cash
    // that stays in the drawer for the next period), so that the report and
    // any reprint of it expect the cash the closing panel expected.
    double startGeld = dblStartGeld;
};

struct ZClosingResult {
    bool ok = false;
    // Not run because another terminal closed first or holds the tables; the
    // message says so and nothing was written.
    bool refused = false;
    QString error; // why it did not run (nothing was written)
    QString nr;
    QDateTime von; // start of the period
    QDateTime bis; // the one instant: end of the period, DatumBis
    ZSums sums;
    QList<LineGroup> lines; // the grouped lines summed (and stamped)
    int openOrders = 0;
    bool adoptedCashCount = false;
    QStringList journal; // audit lines written after the commit
    ReportRows report;   // the Z report built right after storing
    PrintResult printed; // its print on the report printer
};

// The store step and everything before it, on `db`, at `now`; no audit
// lines, settings, report or print (what concurrent tests run).
ZClosingResult createZAbschlagOn(QSqlDatabase& db, const ZClosingRequest& request, const QDateTime& now);

// createZAbschlag: the whole closing on the main connection at the current
// time: the store step, the audit lines, GLOBAL/Bonnummer reset when
// ZABSCHLAG/CheckSaldoBonnr is "1", the Z report and its print on the report
// printer (DRUCKER/BerichtPrint, layout "28l|14r").
ZClosingResult createZAbschlag(const ZClosingRequest& request);

// The closing number as tbl_zabschlag.Nr and tbl_bestellungen.Zabschlag hold it.
inline constexpr qint64 kPendingClosing = 9999999;
