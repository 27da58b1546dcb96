#pragma once

#include "printing/reportlists.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The article report: per article the sold and the cancelled lines of a
// closing or a period, valued at the article's current price.

struct ArticleReportFilter {
    // A closing number: only the lines of that closing's bills (the period
    // is then not used).  Empty: the period.
    QString closing;
    QDateTime from, to; // on the line's booking time; invalid: that bound is open
    qint64 staffId = 0; // 0: all staff
};

// Columns: PLU, name, price, sold, sold value, cancelled, cancelled value
// (language texts 0190..0196).
QStringList articleReportHeaders();

struct ArticleReport {
    bool ok = false;
    QString error;   // why the build stopped (no rows then)
    ReportRows rows; // by category, then article number; the 0197 row when nothing was found
    bool found = false;
};
// buildArticleReport: only lines whose PLU is an article and whose bill
// exists.  A line with Storno 0 is sold, any other (NULL included) is
// cancelled; each line counts once whatever its quantity, and both counts
// are valued at today's price of the article.
ArticleReport buildArticleReport(const QSqlDatabase& db, const ArticleReportFilter& filter);

// The print title: a closing "<0198> <nr> <0199> <its start> <0200> <its
// end>" with the closing's own dates, else "<0201> <from> <0202> <to>".
QString articleReportPrintTitle(const QString& closing, const QString& fromText, const QString& toText);
