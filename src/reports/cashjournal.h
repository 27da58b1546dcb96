#pragma once

#include "reports/reportlist.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

// The cash journal ("Kassenjournal"): every sold line of the bills booked in
// a period (storno bills, cash slips and discount lines included), for all
// staff or one, with the gross total, the VAT in it (the sum of each line's
// VAT rounded to three places, halves to even) and the net.  Only reads.

enum class CashJournalPlace { BackOffice, AdminArea };

struct CashJournalLine {
    qint64 id = 0;
    QDateTime date;
    QString name;
    QString plu;
    double price = 0;
    double tax = 0;
    QString taxText; // as stored
    QString volText; // as stored
    double vol = 0;
    QString login;
    QString billNumber;
    QString cashmode;
    double value() const { return vol * price; }
};

// The VAT in a line value: value - 100 * value / (100 + rate), rounded to
// three places with halves to even.
double cashJournalLineVat(double value, double rate);

// The ORDER BY of the administration area's journal for a clicked column
// (0 "Datum" .. 9 "Zahlung"; any other: the line date) and a direction
// ("DESC" descending, anything else ascending), then the line id the same
// way, so that equal values keep one order.  Only these texts reach SQL.
QString cashJournalOrderBy(int sortColumn, const QString& sortOrder);

// The statement and its bound values.  `from`/`to` invalid: no bound (both
// inclusive, on the bill's date); staffId 0: all staff.
QString cashJournalSql(const QSqlDatabase& db, const QDateTime& from, const QDateTime& to, qint64 staffId,
                       CashJournalPlace place, int sortColumn, const QString& sortOrder, QVariantList* values);

struct CashJournalTotals {
    double gross = 0;
    double vat = 0;
    double net() const { return gross - vat; }
    QString error;
    bool ok() const { return error.isEmpty(); }
};
// The totals of the same lines, summed in the database over groups of equal
// line value and rate (the rounding is per line, so each group's VAT is its
// count times the VAT of one line).
CashJournalTotals cashJournalTotals(const QSqlDatabase& db, const QDateTime& from, const QDateTime& to,
                                    qint64 staffId);

// "Gesamt: G C     inkl. Mwst T C     ohne MwSt.: N C" (the A4 footer).
QString cashJournalFooter(const CashJournalTotals& t, const QString& currency);

// The journal list: the first screenful of rows comes from a statement of
// its own, so a year of lines shows at once; the rest is read as the list
// is scrolled to its end, and the export, the prints and a column sort
// read it first.
class CashJournalModel : public ReportListModel {
    Q_OBJECT
public:
    explicit CashJournalModel(CashJournalPlace place, QObject* parent = nullptr);
    static QList<ReportColumnDef> columnsOf(CashJournalPlace place);

    // Runs the query; false with `error` when it failed (the list is then
    // empty, never a part of it).
    bool query(const QDateTime& from, const QDateTime& to, qint64 staffId, int sortColumn,
               const QString& sortOrder, QString* error = nullptr);
    void clear();
    // Reads every row still in the database; false with `error` when that
    // failed (the list then holds only a part).
    bool fetchAll(QString* error = nullptr);
    const QList<CashJournalLine>& lines() const { return m_lines; }

    ReportRows rows() const override;
    int count() const override;
    QString cell(int row, int column) const override;
    void sortRows(int column, Qt::SortOrder order, int compareType) override;
    // Rows beyond those read.  The list asks for them as it is scrolled to
    // its end (a tree view would otherwise fetch every row, one batch at
    // each layout, right after the first screen).
    bool hasMoreRows() const;
    void readMoreRows();

signals:
    // Reading the rest of the list for the view or a column sort failed.
    void readFailed(const QString& error);

private:
    // Up to n rows of the statement being read; *end when it has no more.
    bool readStatement(int n, bool* end, QString* error);
    // Up to n rows beyond those shown (the rest's statement opened first).
    bool readRows(int n, QString* error);
    bool readMore(int n, QString* error);
    CashJournalPlace m_place;
    QList<CashJournalLine> m_lines;
    struct Cursor;
    std::shared_ptr<Cursor> m_cursor;
};
