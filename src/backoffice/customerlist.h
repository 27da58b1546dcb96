#pragma once

#include "printing/reportlists.h"
#include "reports/reportlist.h"
#include "reports/reportperiod.h"

#include <QList>
#include <QString>

// The customer list with each customer's turnover and number of bills, and
// the bills of one customer in a period with their total: the rules of the
// back office's customer list and editor pages and of the administration
// area's customer panels.

// A text of the customer pages by its language code (0231-0238, 0310-0319,
// 0430, 0559-0561): the language file's text, else the German one built in.
QString customerText(const QString& code);

// The six columns of the customer list (widths in twips, headers from the
// language file; `factor` scales the widths, the administration area's
// list width / 9000).
QList<ReportColumnDef> customerListColumns(double factor = 1.0);

// One row per customer whose number, salutation, name, street, town, card or
// remark contains `search` (regardless of case) or whose postcode equals it;
// every customer for an empty text.  Ordered by public id.  Cells: public
// id, number, name ("Firma,Name" or the name alone), discount and turnover
// in the amount format, number of bills.  Turnover and count cover all of a
// customer's bills.  `error` gets the database's message when it fails.
ReportRows customerListRows(const QString& search, QString* error = nullptr);

// The status-bar text of a list of `count` customers: the count, a blank and
// "Kunde" for exactly one, "Kunden" otherwise.
QString customerCountText(int count);

// The bill list: the page's four columns (the first hidden) or the
// administration area's wider ones.
QList<ReportColumnDef> customerBillColumns(bool adminPanel);

// The bills of a customer in a period, oldest first.
struct CustomerBills {
    ReportPeriod::Status period = ReportPeriod::Ok; // not Ok: nothing listed, the fields are marked
    ReportRows rows;  // "", date "dd.mm.yyyy", bill number, sum in the amount format
    double total = 0; // sum of the listed bills
    QString error;    // the database's message when the query failed
    bool listed() const { return period == ReportPeriod::Ok && error.isEmpty(); }
};
// The period texts as the fields hold them ("dd.mm.yyyy hh:nn:ss"; an empty
// text is an open bound).  A start after the end, or a text that is no date
// and time, lists nothing.  The texts are read and bound as dates.
CustomerBills customerBills(qint64 oKID, const QString& fromText, const QString& toText);

// The total row of the bill list (text 0319 and a blank in the bill-number
// column, the total in the sum column) and the page's total label (text
// 0319, the total and the currency).
ReportRow customerBillTotalRow(double total);
QString customerBillTotalLabel(double total, const QString& currency);

// Print titles.  `customer` is "number, salutation name".
QString customerA4Title(const QString& from, const QString& to, const QString& customer);
QString customerBonTitle(bool adminPanel, const QString& from, const QString& to, const QString& customer);
// The receipt print's column layout: date, bill number, sum.
inline constexpr char kCustomerBonLayout[] = "15l|15l|12r";
