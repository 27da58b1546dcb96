#pragma once

#include "printing/reportlists.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// The journal of stored Z closings (tbl_zabschlag): the list of closings
// whose period ended within a range, and their semicolon export.  Only
// reads.

struct StoredClosing {
    QString nr; // as stored
    QDateTime datumBis;
    double totalSum = 0;
};

// The closings whose DatumBis lies within [from, to] (an invalid bound is not
// applied), by ID newest first or oldest first.  `ok` false when the read
// failed (the list then shows its no-data row).
QList<StoredClosing> listStoredClosings(const QDateTime& from, const QDateTime& to, bool newestFirst,
                                        bool* ok = nullptr);

// The rows of the list: number, end "dd.mm.yyyy hh:nn:ss", total in the
// amount format.  No closing gives the no-data row: in the back-office window
// ("", "", text 0464), in the administration area an entirely empty one.
ReportRows storedClosingRows(const QList<StoredClosing>& closings, bool adminPanel);

// The 21 titles of the export: language texts 0439..0459 in the window, the
// fixed German titles in the administration area.
QStringList storedClosingExportTitles(bool adminPanel);

// The export file: the title line, then one line per closing number (list
// order), each closing read by its Nr; every value followed by ";", every
// line ended by CR LF; Windows-1252.  A number without a closing gives no
// line.
QByteArray storedClosingExportBytes(const QStringList& titles, const QStringList& numbers,
                                    QStringList* changedLines = nullptr);

// The widths of the list columns in twips (window; the panel's are scaled).
inline constexpr int kStoredClosingWidths[3] = {800, 2000, 1500};
inline constexpr int kStoredClosingPanelWidths[3] = {470, 1900, 1200};
inline constexpr int kStoredClosingPanelReportWidths[3] = {400, 3000, 1550};
