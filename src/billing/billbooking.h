#pragma once

#include "core/filehelpers.h"

#include "core/programstate.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

// Booking of bills, storno bills and cash slips into tbl_bestellungen and
// tbl_vwaren.  Each booking runs in one transaction that also draws its
// receipt number: two terminals booking at the same moment get two
// consecutive numbers, and a booking that fails leaves nothing behind (the
// open order stays as it was and can be paid again).  The booking is
// committed before anything is printed; the audit-log lines and
// GLOBAL/StartBonNummer follow the commit.

// One row of a line list as the list views hold it: cell 0 is the row text,
// cell n is sub-item n.  Missing cells read as "".
using LineRow = QStringList;
using LineList = QList<LineRow>;
QString lineCell(const LineRow& row, int column);

// Tax mode of a bill: which of the line's two rates counts.
enum class TaxMode { Takeaway = 1, InHouse = 2 };

struct BillBooking {
    // The bill's lines, one row per line (column layout of the payment
    // dialog: 1 PLU or marker, 3 text, 4 quantity, 5 line value, 6 rate
    // "außer Haus", 7 unit price, 8 category, 10 print mode, 14 side dish,
    // 15 ingredient codes, 16 ingredient texts, 17 rate "im Haus"; the row
    // text is the tbl_temp id of the open-order line).
    LineList lines;
    QString operatorId;      // terminal number, "8", staff id
    bool bezahlt = true;     // paid flag
    QString cashmode;        // payment method name ("Bar" for cash)
    QString given;           // cash given as typed; may be empty
    int taxMode = 2;         // 1 takeaway, 2 in house
    double kundenRabatt = 0; // customer discount in percent
    QString kundenText;      // the customer's address block
    double trinkgeld = 0;    // tip
    QString tischText;       // table text
    qint64 ebeneId = 0;      // floor level
    qint64 tischId = 0;      // table number
    int tischMode = 1;       // order mode: 1 table, 2 counter, 3 takeaway
    QString artikelText;     // delivery address; " " when empty
    int gastMenge = 1;       // guests
    // Program state of the open order the lines come from.
    qint64 kundenId = 0;        // linked customer (lngKundenID); 0 = none
    qint64 orderNumber = 0;     // lngBonNr: the order whose tbl_temp lines are paid
    int kassenId = intKassenID; // this terminal (intKassenID)
    // The terminal the operator is logged in at when it is another one (an
    // order terminal's bill booked by its main till): its prefix is taken
    // off the operator id, so the bill holds the bare staff id as every bill
    // does.  0: this terminal.
    int operatorKassenId = 0;
    // The bill counts for the order's waiter: the operator is read from the
    // order's table row once the booking holds it (PersonalID, whose prefix is
    // the row's terminal), whoever books it and wherever; `operatorId` stands
    // only when the order has no row.
    bool waiterOfOrder = false;
    // The order's table row goes in the same transaction when the bill took
    // its last line (see removeOrderTableWhenEmpty); the result says whether
    // it went.
    bool removeEmptyOrderTable = false;
    // Further writes that stand or fall with the bill; run inside its
    // transaction after the paid units were taken, they throw BookingError
    // to undo all of it.
    std::function<void(QSqlDatabase& db)> alsoBook;
    // An order terminal's bill is booked only before its deadline: the
    // booking waits for no lock past it (on a server) and is checked once
    // more right before COMMIT.  After it the terminal reads the order back
    // and takes what it finds.
    QDeadlineTimer commitBefore{QDeadlineTimer::Forever};
    // An order terminal's bill: the key of its record in TBL_CONFIG
    // (handedBillRecord).  Right before COMMIT, with the bill's units locked,
    // a record there means the terminal has withdrawn the bill (nothing is
    // booked); otherwise the record is written with the new bill's ID, so
    // that the terminal finds exactly its own bill.
    QString handedRecord;
};

struct BookingResult {
    // LinesChanged: a line of the bill is no longer open with the units it
    // bills (paid, moved or cancelled at another terminal meanwhile);
    // Failed: the database refused a step.  Either way nothing was stored.
    enum Status { Booked, LinesChanged, Failed };
    Status status = Failed;
    bool ok = false;     // status == Booked
    QString rechnungsnr; // the number the document was booked under
    qint64 billId = 0;   // tbl_bestellungen.ID
    double summe = 0;    // the stored total
    QString error;       // why the booking failed (nothing was written)
    QStringList journal; // the audit-log lines written after the commit
    bool orderTableRemoved = false; // removeEmptyOrderTable: the order's table row went
    // Booked, but GLOBAL/StartBonNummer could not be stored afterwards: the
    // message that says so (also written to the audit log).
    QString settingFailure;
};

// Books a settled bill with a newly drawn number.  Each billed unit must
// still be open in tbl_temp when the booking runs (checked inside its
// transaction, the order locked first: see lockOrders); otherwise the result
// is LinesChanged with the line named in `error`.  On failure nothing of it
// is stored and tbl_temp is unchanged.  A transaction that lost a lock
// conflict is run again a few times.
BookingResult bookRechnung(const BillBooking& bill);

// The same on a given connection, without the steps that follow the commit
// (audit log, GLOBAL/StartBonNummer): what several terminals run at once.
// An invalid `bookedAt` stamps the bill with the time at which the booking
// holds the receipt-number lock (bookingTime()), as bookRechnung does: a Z
// closing, which takes the same lock, then counts exactly the bills stamped
// before its end.
BookingResult bookRechnungOn(QSqlDatabase& db, const BillBooking& bill, const QDateTime& bookedAt = {});

struct StornoBooking {
    // The cancelled lines, already negated (column layout of the stored-bill
    // loader: row text = tbl_vwaren.ID of the cancelled line, 1 PLU, 3 name,
    // 4 quantity, 5 line value, 6 rate, 7 unit price, 8 category, 10 mode).
    LineList lines;
    QString operatorId;
    bool bezahlt = true;
    QString cashmode;    // payment method of the cancelled bill
    QString given;       // all callers: empty
    int taxSource = 1;   // 1: the line's rate; else GLOBAL/StandardTax
    qint64 reasonId = 0; // TBL_STORNOGROUND.ID, 0 = none
    // The bill cancelled as a whole (its BStorno is set in the same
    // transaction); 0 when single lines are cancelled.
    qint64 cancelledBillId = 0;
    int kassenId = intKassenID;
    // Further writes that stand or fall with the storno bill (a reactivation
    // copies the reversed lines onto a table); run inside its transaction,
    // they throw BookingError to undo all of it.
    std::function<void(QSqlDatabase& db)> alsoBook;
    // The open orders `alsoBook` writes to: locked (lockOrders) before the
    // receipt numbers, as every booking locks them.
    QList<qint64> orderNumbers;
};

// Books a storno bill under a newly drawn number and flags the cancelled
// lines (and the cancelled bill).  A line or bill that is already flagged
// (another terminal cancelled it meanwhile) fails the whole booking, so
// nothing is ever reversed twice.
BookingResult bookStornoBon(const StornoBooking& storno);
BookingResult bookStornoBonOn(QSqlDatabase& db, const StornoBooking& storno, const QDateTime& bookedAt = {});

struct CashSlipBooking {
    bool withdrawal = false; // false: deposit ("Einlage"), true: withdrawal ("Entnahme")
    double amount = 0;       // as typed; a withdrawal is stored negated
    int taxRate = 0;         // whole-number VAT rate
    QString operatorId;
    int kassenId = intKassenID;
};

// Books a cash deposit or withdrawal under a newly drawn number.
BookingResult bookEinAusBon(const CashSlipBooking& slip);
BookingResult bookEinAusBonOn(QSqlDatabase& db, const CashSlipBooking& slip, const QDateTime& bookedAt = {});

// True when the bill has been cancelled as a whole (BStorno set); false for an
// empty id.
bool setStornoBon(const QString& billId);

// Sets BStorno on a bill that is not flagged yet, inside the caller's
// transaction; throws BookingError when the bill is missing or flagged.
void flagBillCancelled(QSqlDatabase& db, qint64 billId);

// Appends a line to backupdata/update.log below the program folder.
// The file holds statements with bills and customers: its owner's alone.
FileWriteResult appendUpdateLog(const QString& text);
