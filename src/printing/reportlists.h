#pragma once

#include "printing/printerslots.h"
#include "printing/rawprint.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Report lists on a receipt printer: the rows of a report as the screens show
// them (cell 0 the first column, cell n sub-item n), printed as plain text
// lines below the header of all documents (data/allbeleg_header.ini), as one
// raw job.
using ReportRow = QStringList;
using ReportRows = QList<ReportRow>;

// One entry of a column layout such as "28l|14r": a width and whether the
// cell is left-aligned ("l") or right-aligned (any other letter).  A width
// that is no number counts as 0 (the cell writes nothing).
struct ReportColumn {
    int width = 0;
    bool left = true;
};
QList<ReportColumn> parseReportLayout(const QString& layout);

// One printed row of the layout print: sub-items 1..n laid out by the
// layout (cell 0 is never printed), without the line feed.
QString layoutRowText(const ReportRow& row, const QList<ReportColumn>& layout);
// One printed row of the plain list print: cell 0 in 28 characters, every
// other non-empty cell right-aligned in 13 (longer ones whole).
QString bonRowText(const ReportRow& row);

// The bytes of printListViewBonLayout on `slot` (built; not sent).  An empty
// font string of the slot selects the normal print mode (ESC "!" 0) rather
// than leaving ESC "!" without its byte.
QByteArray listViewBonLayoutBytes(const QString& title, const ReportRows& rows,
                                  const PrinterSlotSettings& slot, const QString& layout, int withLogo);
// The bytes of printListViewBon on `slot`.
QByteArray listViewBonBytes(const QString& title, const ReportRows& rows, const PrinterSlotSettings& slot,
                            int rowFont, int withLogo);

// Prints the rows on the slot that DRUCKER/<routingKey> names (1, 2 or 3; any
// other value prints nothing and reports NotConfigured).
PrintResult printListViewBonLayout(const QString& title, const ReportRows& rows, const QString& routingKey,
                                   const QString& layout, int withLogo);
// Prints the rows on the slot of DRUCKER/BerichtPrint.
PrintResult printListViewBon(const QString& title, const ReportRows& rows, int rowFont, int withLogo);
