#pragma once

#include "printing/printerslots.h"
#include "printing/rawprint.h"
#include "reports/staffbilling.h"

#include <QByteArray>
#include <QString>

// The X report and the month report on the receipt printer that
// DRUCKER/BerichtPrint selects: the slot's initialisation, its front logo,
// the header of all documents (data\allbeleg_header.ini), the title in the
// title font, then one line per row in the normal font: the caption in 28
// characters (cut when longer than 27), each further non-empty cell
// right-aligned in 13 (a longer one whole); the cutter at the end.

// One printed row, without the line feed.
QString xReportRowText(const SettlementRow& row);
// The bytes of the job on `slot` (built, not sent).
QByteArray xReportBonBytes(const QString& title, const SettlementRows& rows, const PrinterSlotSettings& slot);
// Prints the rows with the title of `mode` (1 X report, 2 month report);
// any other mode prints nothing (no report was opened).
PrintResult printXReport(int mode, const SettlementRows& rows);
