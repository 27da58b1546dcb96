#pragma once

#include "closing/closinglines.h"
#include "printing/reportlists.h"

#include <QDateTime>
#include <QString>

// The Z report of one stored closing, built line by line from the database
// (buildZReportView): the period, the categories, the totals per VAT rate,
// cancellations, discounts, tips, cash deposits and withdrawals, the cash
// balance and the detail sections that the ZABSCHLAG settings switch on.
// Each row has three cells: the category number on the first line of a
// category block (else empty), the caption, the value.  The rows are the
// report: the screens show them, the receipt printer prints cells 1 and 2
// with the layout "28l|14r".  Nothing is stored.

// The two hosts differ in a few lines: the back office (stored closings
// window, administration area) and the POS screen right after a closing.
enum class ZReportVariant { BackOffice, Pos };

// The columns of a Z report list in twips (left, left, right aligned).
inline constexpr int kZReportColumnWidths[3] = {400, 2650, 1300};

// `cashCountFlag` (POS variant): on entry 1 asks for the closing's cash count
// to be read; on return 1 when the closing has one, 0 when not.  Another value
// is left as it is and the cash count is not read.  The back office always
// reads it.  `posCountedCash` is the POS screen's counted cash (dblBarZAb).
// A number without a stored closing gives no rows.  `lines`: the grouped
// lines of the closing when the caller has them already (the closing that
// just stamped them), else they are read.
ReportRows buildZReportView(const QString& closingNumber, ZReportVariant variant,
                            int* cashCountFlag = nullptr, double posCountedCash = 0,
                            const QDateTime& printedAt = QDateTime::currentDateTime(),
                            const QList<LineGroup>* lines = nullptr);

// The 15 denominations of the cash count, largest first.
inline constexpr double kCashDenominations[15] = {500, 200, 100, 50,  20,   10,   5,   2,
                                                  1,   0.5, 0.2, 0.1, 0.05, 0.02, 0.01};
