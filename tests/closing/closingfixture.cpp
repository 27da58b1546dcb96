/*
 * Prepares a till with known settings and books test data through the program's booking functions,
 * so that closings work on rows written as in operation. The constructor makes the settings,
 * saleLine() builds lines, bill() books them, and bookFixtureDay() combines such bills with cash
 * slips and a cancellation. A booking that fails ends the process, since later figures would be
 * meaningless. Printed reports land in a file that takePrinted() reads and deletes.
 */
#include "closingfixture.h"
#include "testsupport.h"

#include "core/convert.h"
#include "core/database.h"
#include "core/defaults.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "core/sqldialect.h"
#include "printing/receiptnumbers.h"

#include <QFile>

ClosingFixture::ClosingFixture(TestBackend backend) : BillingFixture(backend) {
    // Without a usable database nothing is set up; KASSE_CLOSING_FIXTURE then skips or fails the
    // test.
    if (db().skipped() || !db().ok()) return;
    // The defaults are written first so that the values set below win.
    writeDefaultSettings();
    strLanguage = QStringLiteral("german");
    intKassenID = 1;
    strKellnerID = QStringLiteral("181");
    dblStartGeld = 0;
    setSetting("GLOBAL", "smCurrency", "CHF");
    setSetting("GLOBAL", "Currency", "CHF");
    setSetting("DRUCKER", "BerichtPrint", "1");
    setSetting("DRUCKER", "RechnungPrint", "1");
    setSetting("DRUCKER", "BonPrinter", "file:" + folder().file("data/report.bin"));
    folder().writeFile("data/allbeleg_header.ini", "Restaurant Test\r\nKassenweg 1");
}

LineRow saleLine(const QString& plu, const QString& name, int quantity, double price, const QString& rate,
                 int category, int mode) {
    // Fields 0 to 18. Those not set here stay empty, among them field 0, into which a cancellation
    // puts the ID of the sold line. Field 5 is the line total: 2 x 6,50 gives 13,00.
    LineRow r(19);
    r[1] = plu;
    r[3] = name;
    r[4] = QString::number(quantity);
    r[5] = formatAmount(quantity * price);
    r[6] = rate;
    r[7] = formatAmount(price);
    r[8] = QString::number(category);
    r[10] = QString::number(mode);
    r[17] = rate;
    return r;
}

BookingResult ClosingFixture::bill(const LineList& lines, const QDateTime& at, int kassenId,
                                   const QString& cashmode, double kundenRabatt, double trinkgeld) {
    BillBooking b;
    b.lines = lines;
    // The operator follows from the terminal: terminal 2 books as "281".
    b.operatorId = QString::number(kassenId) + QStringLiteral("81");
    b.cashmode = cashmode;
    b.kassenId = kassenId;
    b.kundenRabatt = kundenRabatt;
    b.trinkgeld = trinkgeld;
    QSqlDatabase c = objConn();
    BookingResult r = bookRechnungOn(c, b, at);
    if (!r.ok) qFatal("bill: %s", qPrintable(r.error));
    return r;
}

// Sales of 21,50 and 29,70 less the cancelled 6,50 give a closing total of 44,70; deposit and
// withdrawal do not enter it, only the cash in the drawer.
void ClosingFixture::bookFixtureDay() {
    QSqlDatabase c = objConn();
    // 09:00 terminal 1: deposit of 100,00.
    CashSlipBooking deposit;
    deposit.amount = 100;
    deposit.operatorId = QStringLiteral("181");
    deposit.kassenId = 1;
    if (!bookEinAusBonOn(c, deposit, fixtureTime(9, 0)).ok) qFatal("deposit");
    // 10:00 terminal 1, cash: 2 x Lagerbier 6,50 (7,7 %, counter) and a
    // Tagessuppe 8,50 (2,5 %, kitchen), tip 2,00.
    const BookingResult b1 = bill({saleLine("2201", "Lagerbier", 2, 6.5, "7,7", 22, 2),
                                   saleLine("0101", "Tagessuppe", 1, 8.5, "2,5", 1, 1)},
                                  fixtureTime(10, 0), 1, "Bar", 0, 2.0);
    // 11:00 terminal 2, card: Schnitzel 24,00 (2,5 %) and Wein 9,00 (7,7 %),
    // customer discount 10 % (one KRT line per rate: -2,40 and -0,90).
    bill({saleLine("0201", "Schnitzel", 1, 24, "2,5", 2, 1), saleLine("2210", "Wein", 1, 9, "7,7", 22, 2)},
         fixtureTime(11, 0), 2, "EC-Karte", 10);
    // 12:00 terminal 1: one Lagerbier of the first bill cancelled (reason 1).
    StornoBooking storno;
    LineRow cancelled = saleLine("2201", "Lagerbier", -1, 6.5, "7,7", 22, 2);
    cancelled[5] = formatAmount(-6.5);
    // The lowest line ID of the first bill is taken for its first line, the Lagerbier.
    const QVariant lineId = scalar("SELECT MIN(ID) FROM tbl_vwaren WHERE BonNr = ?", {b1.billId});
    cancelled[0] = lineId.toString();
    storno.lines << cancelled;
    storno.operatorId = QStringLiteral("181");
    storno.cashmode = QStringLiteral("Bar");
    storno.reasonId = 1;
    storno.kassenId = 1;
    if (!bookStornoBonOn(c, storno, fixtureTime(12, 0)).ok) qFatal("storno");
    // 13:00 terminal 2: withdrawal of 50,00.
    CashSlipBooking withdrawal;
    withdrawal.withdrawal = true;
    // The amount stays positive; the flag above is what makes it a withdrawal.
    withdrawal.amount = 50;
    withdrawal.operatorId = QStringLiteral("281");
    withdrawal.kassenId = 2;
    if (!bookEinAusBonOn(c, withdrawal, fixtureTime(13, 0)).ok) qFatal("withdrawal");
}

// Stores only the period, which begins one day before `bis`: no sums are written and no bill is
// stamped.
void ClosingFixture::storedClosing(const QString& nr, const QDateTime& bis) {
    exec("INSERT INTO tbl_zabschlag (Nr, DatumVon, DatumBis, KassenID) VALUES (?, ?, ?, 1)",
         {nr, sql::dateValue(objConn(), bis.addDays(-1)), sql::dateValue(objConn(), bis)});
}

// Empty when nothing was printed, as there is no file then. Deleting the file after reading lets
// the next call return only what was printed since.
QByteArray ClosingFixture::takePrinted() {
    QFile f(folder().file("data/report.bin"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = f.readAll();
    f.close();
    QFile::remove(f.fileName());
    return bytes;
}
