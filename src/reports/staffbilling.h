#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The staff settlement ("Bedienerabrechnung") and the X report of the POS
// screen: every bill booked in a period, for one staff member or for all,
// summed in one pass over its lines.  The results are the rows of the list
// views that show them (cell 0 the first column, cell n sub-item n), so the
// forms only copy them into their lists and the printers print them as they
// are.  Nothing is written to the database.

using SettlementRow = QStringList;
using SettlementRows = QList<SettlementRow>;

// Which form runs the staff settlement: the back-office window shows "Alle"
// for all staff, the administration area shows the staff text unchanged.
enum class StaffBillingPlace { BackOffice, AdminArea };

struct StaffBillingView {
    // Caption, value.
    SettlementRows summary;
    // Hidden first column (always empty), category number, caption, amount.
    SettlementRows categories;
    // Why a query failed; the lists are then empty rather than showing zeros
    // that would read as "nothing sold".
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// from/to: "dd.mm.yyyy hh:nn:ss", blank = no bound (to is exclusive);
// staffId "0" = all staff, else a PersonalID.
StaffBillingView buildStaffBillingView(const QSqlDatabase& db, const QString& from, const QString& to,
                                       const QString& staffId, const QString& staffText,
                                       StaffBillingPlace place = StaffBillingPlace::BackOffice);
StaffBillingView buildStaffBillingView(const QString& from, const QString& to, const QString& staffId,
                                       const QString& staffText,
                                       StaffBillingPlace place = StaffBillingPlace::BackOffice);

// The X report (mode 1: the bills not yet taken by a Z closing, Datum in
// [from, to)) and the month report (mode 2: Datum in [from, to], closed or
// not) of one staff member.
struct XReportView {
    SettlementRows rows; // caption, value
    QString error;
    bool ok() const { return error.isEmpty(); }
};
enum XReportMode { XReportOpenPeriod = 1, XReportMonth = 2 };

XReportView buildXReportView(const QSqlDatabase& db, const QDateTime& from, const QDateTime& to, int mode,
                             qint64 personalId, const QString& operatorName);
// For the logged-in operator (strKellnerID): its PersonalID without the
// terminal prefix and its user name.
XReportView buildXReportView(const QDateTime& from, const QDateTime& to, int mode);

// Start of the X report: the start of the period not yet closed (the
// daily closing's own answer when it is there, else the end of the newest
// stored closing; before the first closing the first sale).
QDateTime xReportOpenPeriodStart();

// The month report's period: the first day of the month of `day` at 00:00:00
// to its last day at 23:59:59.
QDateTime monthReportStart(const QDate& day);
QDateTime monthReportEnd(const QDate& day);

// Print titles of the two reports (language texts 0506 and 0489).
QString xReportTitle(int mode);

// The monthly turnover of a calendar month (every terminal and staff member,
// closed or not): head rows, the category blocks and their closing blocks
// when `withCategories`, then the summary.  Rows of three cells: the
// category number on a block's first row, the caption, the value.  A failed
// query gives no rows and the error.
struct MonthTurnoverView {
    SettlementRows rows;
    QString error;
    bool ok() const { return error.isEmpty(); }
};
MonthTurnoverView buildMonthTurnoverView(const QSqlDatabase& db, const QDate& monthStart, bool withCategories);
MonthTurnoverView buildMonthTurnoverView(const QDate& monthStart, bool withCategories);

// The months since the installation (GLOBAL/InstallDatum), newest first:
// "01.MM.YYYY", month name, year.  Empty for an installation date after
// today or one that is no date.
SettlementRows monthListRows(const QString& installDatum, const QDate& today);
