#pragma once

#include "billing/billbooking.h"
#include "printing/rawprint.h"

#include <QDate>
#include <QDateTime>
#include <QString>

// The bill list of the POS function screen: the day's bills, a bill's lines
// and its detail text, the searches and the reprints.  The panel (BillPanel)
// shows what these give.

// Columns of a bill-list row: 0 tbl_bestellungen.ID, 1 Rechnungsnr, 2 date
// "dd.mm.yyyy", 3 Summe "#,##0.00;", 4 Cashmode, 5 storno state ("1" for a
// cancelled bill or a storno bill, else "0").
namespace billListCol {
constexpr int Id = 0, Nr = 1, Datum = 2, Summe = 3, Cashmode = 4, StornoState = 5;
}
// Columns of a bill-line row, as the bill printer reads them: 0 and 12
// tbl_vwaren.ID, 1 PLU, 2 "", 3 name, 4 quantity, 5 line value, 6 rate,
// 7 unit price, 8 category, 9 "True"/"False" (cancelled), 10 mode,
// 11 the bill's Cashmode.
namespace billLineCol {
constexpr int Id = 0, Plu = 1, Name = 3, Menge = 4, Wert = 5, Tax = 6, Preis = 7, Cat = 8, Storno = 9,
              Mode = 10, Cashmode = 11, LineId = 12;
}

// The bills of a day range (either bound may be empty: open), no deposits or
// withdrawals, oldest first.  `staffId` other than 1 limits the list to that
// staff member's bills.  No bill: one placeholder row ("", "Keine ", "Daten", "").
LineList billListRows(const QDate& from, const QDate& to, qint64 staffId);
bool isPlaceholderRow(const LineRow& row);

// One bill with its lines.
struct BillDetail {
    bool found = false;
    QString id; // tbl_bestellungen.ID
    QString rechnungsnr;
    QDateTime datum;
    double summe = 0;
    QString cashmode;
    QString tischText;
    LineList lines; // bill-line rows, cancelled lines included
    // The six-line detail text (lblB1), or the "not found" text.
    QString label;
    // No line that is not cancelled is left.
    bool allLinesCancelled() const;
};
// By number (the highest ID with that number) or by ID.  `operatorId` is
// who is logged in (line 3 of the text).
BillDetail loadBillDetail(const QString& key, bool byNumber, const QString& operatorId);
// The text for a number that no bill has (texts 0534, 0535).
QString billNotFoundText(const QString& typedNumber);

// The date search: empty fields mean today; a field that is no date, or a
// range whose end lies before its start, is refused and marks both fields.
struct BillSearchRange {
    bool ok = false;
    QDate from, to;
};
BillSearchRange billSearchRange(const QString& fromText, const QString& toText,
                                const QDate& today = QDate::currentDate());
// A date as the fields take it ("dd.mm.yyyy"); invalid for anything else.
QDate parseFieldDate(const QString& text);

// Gross total of an open order (quantity × price of its tbl_temp lines).
double getOrderSum(qint64 orderNumber);
// Rechnungsnr of the bill with that ID, "" when none.
QString getRechnungsnrById(const QString& billId);
// True when the bill carries a closing number.
bool isBonClosed(const QString& billId);

// Reprint of the bill on screen (variant 1 bill, 2 hospitality receipt):
// combined from the stored lines when GLOBAL/CombineRechnung is 1, else the
// lines as listed; the drawer opens.
PrintResult reprintShownBill(const QString& billId, const LineList& shownLines, int variant);
// Reprint of the operator's last bill: its lines without the cancelled ones,
// no drawer.  NotConfigured without a bill.
PrintResult reprintLastBill();
