#pragma once

#include "core/filehelpers.h"

// The journal integrity check: for a period of at most 31 days, the bills,
// the sold lines and the audit-log lines are checked for gaps in their
// running ids and for stamps that no longer match their rows.  The result
// is a list and the file postemp/Checksum.csv.  The page of_frmFiskalCheck
// only takes the period and shows the list.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// Calendar days from the from-day to the to-day; the check takes fewer than 32.
int fiskalDayBoundaries(const QDateTime& from, const QDateTime& to);
bool fiskalPeriodAllowed(const QDateTime& from, const QDateTime& to);

struct FiskalRow {
    QString time;       // "dd.mm.yyyy hh:nn:ss"
    QString auswertung; // bill number, article name or action text
    QString area;       // "Rechnung", "verkaufte Artikel", "Auswertung"
    QString result;     // "ok", "Prüfsumme nicht bestätigt", "Datensatz (n) fehlt"
};

struct FiskalCheckResult {
    QList<FiskalRow> rows;
    QString error; // why the check stopped part-way ("" when it ran through)
    // The lines of Checksum.csv whose stored texts held characters outside
    // Windows-1252 (written as "?"), as windows1252File names them.
    QStringList changedLines;
    bool complete() const { return error.isEmpty(); }
};

// Checks rows with from <= time < to and writes postemp/Checksum.csv
// (Windows-1252) anew.  A table that cannot be read stops the check with the
// message; what was listed and written so far stays.
FiskalCheckResult runFiskalCheck(const QDateTime& from, const QDateTime& to);

// Copies postemp/Checksum.csv into `folder` as Checksum.csv (an earlier copy
// there stays whole when that fails).
FileWriteResult copyFiskalReport(const QString& folder);
