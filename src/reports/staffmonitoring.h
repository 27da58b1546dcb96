#pragma once

#include "printing/reportlists.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The staff monitoring page: who cancelled which order lines, from the storno
// journal TBL_MONITORING (written by the POS cancellations).

// The kind filter: " --  Alle Aktionen  -- " (0), "Storno nach Saldo" (1),
// "sofort Storno" (2); each entry's number is its item data.
QStringList monitoringKindTexts();
// "Storno nach Saldo" for 1, "sofort Storno" for 2, "" for any other kind.
QString monitoringKindText(int kind);

// The active staff in staff-id order: cell 0 the staff id, 1 Username, 2 Login.
ReportRows monitoringStaffRows(const QSqlDatabase& db);

// A member's entries, oldest first, all kinds (kind 0) or one kind: cell 0
// empty, 1 the time "dd.mm.yyyy hh:nn:ss", 2 the kind's text, 3 M_DESCR.
// Staff id 0: no rows.
ReportRows monitoringRows(const QSqlDatabase& db, qint64 staffId, int kind);

// The column titles of the entries list ("", "Datum", "Aktion", "Details").
QStringList monitoringHeaders();
// The export: the header line, then one line per entry, every field followed
// by ";", CR LF line ends, Windows-1252.  An empty list gives the header line alone.
QByteArray monitoringCsvBytes(const ReportRows& rows, QStringList* changedLines = nullptr);
// The file name the save dialog offers for a filter entry.
QString monitoringExportName(int kind);
