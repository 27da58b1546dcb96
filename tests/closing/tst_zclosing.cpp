/*
 * Books small, known amounts of sales into a fixture database, runs the Z closing at chosen times
 * and compares the stored row, the stamped bills, the journal and the report with expected
 * figures. A typical test sets up fx, books bills, closes through closeAt, then reads the tables
 * back or builds the report from the closing number and looks values up by caption with
 * reportValue. The order matters: a pending cash count and the float in dblStartGeld must be in
 * place before the closing, because it adopts the one and stores the other.
 */
#include "closing/cashcount.h"
#include "closing/cashsummary.h"
#include "closing/closingperiod.h"
#include "closing/zclosing.h"
#include "closing/zreport.h"
#include "closingfixture.h"
#include "core/convert.h"
#include "core/database.h"
#include "core/programstate.h"
#include "core/scrambler.h"
#include "core/settings.h"
#include "core/sqldialect.h"
#include "pgserver.h"
#include "testsupport.h"
#include <QScopeGuard>

#include <QtTest>

// The Z closing over a fixture day of two terminals (closingfixture.cpp):
// the stored row, the stamping, the report and its print are compared with
// figures computed by hand.  Line values v = quantity × price; line VAT
// t = v − 100·v/(100 + rate) to three decimals (halves to even):
//   deposit      +100,00  (cash slip)                     t      –
//   Lagerbier 2× 6,50 = 13,00  7,7 %  cat 22 counter, Bar   0,929
//   Tagessuppe      8,50      2,5 %  cat 1  kitchen, Bar   0,207
//   Schnitzel      24,00      2,5 %  cat 2  kitchen, card  0,585
//   Wein            9,00      7,7 %  cat 22 counter, card  0,643
//   KRT 10 % of 9   −0,90     7,7 %  cat 0, card          −0,064
//   KRT 10 % of 24  −2,40     2,5 %  cat 0, card          −0,059
//   storno −1× 6,50 = −6,50   7,7 %  cat 22 counter, Bar  −0,465
//   withdrawal    −50,00  (cash slip)
//   tip 2,00 on the first bill.

namespace {

// The closing's end is handed in instead of read from the clock, so period bounds and report texts
// can be compared exactly. The print time lies five seconds later, so a report that mixed up the
// two would show 23:00:00 where 23:00:05 is expected.
const QDateTime kClosedAt = fixtureTime(23, 0);
const QDateTime kPrintedAt = fixtureTime(23, 0, 5);

// Takes an amount already written with a decimal comma, so "8,50" becomes "8,50 CHF", the form of
// the report's value column.
QString money(const QString& amount) {
    return amount + QStringLiteral(" CHF");
}

// The value of the n-th report row (from 0) whose caption is `caption`.
QString reportValue(const ReportRows& rows, const QString& caption, int occurrence = 0) {
    // The caption must match exactly, trailing spaces included. The && counts occurrence down only
    // on rows whose caption matches: with 2 the first two matches are passed over and the third is
    // returned.
    for (const ReportRow& r : rows)
        if (r.value(1) == caption && occurrence-- == 0) return r.value(2);
    // A missing row gives a text that no real value equals, so a comparison fails and names the
    // caption. Tests for an absent row look for its first three characters, "<no".
    return QStringLiteral("<no row \"%1\">").arg(caption);
}

// Closes at the given moment over the fixture's connection. The terminal is left at the request's
// default, which fixtureDayRow finds stored as KassenID 1. The result is returned unchecked, so
// callers test ok themselves, also where a failure is what they expect.
ZClosingResult closeAt(const QDateTime& now, const QString& op = QStringLiteral("181")) {
    ZClosingRequest request;
    request.operatorId = op;
    QSqlDatabase db = objConn();
    return createZAbschlagOn(db, request, now);
}

} // namespace

// Qt Test runs the private slots in the order declared here and calls a slot named x_data before x
// to fill its table of rows. A test without such a slot runs once; those here name their backend
// in the body.
class tst_zclosing : public QObject {
    Q_OBJECT
private slots:
    // backendRows fills the column "backend" that the test fetches, so the same body runs once for
    // each backend row.
    void fixtureDayRow_data() { backendRows(); }
    void fixtureDayRow();
    void fixtureDayReport_data() { backendRows(); }
    void fixtureDayReport();
    void closingWritesJournalResetsTicketsAndPrints();
    void numbering_data();
    void numbering();
    void periodStart_data();
    void periodStart();
    void periodBounds_data() { backendRows(); }
    void periodBounds();
    void refusedWhenAnotherClosingWasStored_data() { backendRows(); }
    void refusedWhenAnotherClosingWasStored();
    void failedClosingLeavesNothing();
    void closingAcrossAServerRestart_data();
    void closingAcrossAServerRestart();
    void cashCountKeys_data();
    void cashCountKeys();
    void cashCountStorage_data() { backendRows(); }
    void cashCountStorage();
    void reportSwitchesAndVariants_data();
    void reportSwitchesAndVariants();
    void cashTargetIncludesTheOpeningFloat_data();
    void cashTargetIncludesTheOpeningFloat();
    void storedNamesWithoutRegardToCase_data() { backendRows(); }
    void storedNamesWithoutRegardToCase();
};

// Closes the fixture day on an otherwise empty closing table and compares the stored row column by
// column, then the period and the stamping.
void tst_zclosing::fixtureDayRow() {
    QFETCH(TestBackend, backend);
    KASSE_CLOSING_FIXTURE(fx, backend);
    fx.bookFixtureDay();
    // Both settings must be written before the closing, which copies them into RNummer and BNummer
    // of its row.
    setSetting("GLOBAL", "StartBonNummer", "00005");
    setSetting("GLOBAL", "Bonnummer", "17");

    const ZClosingResult r = closeAt(kClosedAt);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.nr, QString("1"));

    // The type of value chooses the comparison further down: a double is compared as a number, the
    // rest as text. The arithmetic is there for the failure message.
    struct Expect {
        const char* column;
        QVariant value;
        const char* arithmetic;
    };
    // Each VAT total is rounded from its own unrounded sum, so the parts need not add up: cash
    // 0,67 and card 1,10 make 1,77, while the day's 1,776 is stored as 1,78. The gross sums do add
    // up, 15,00 + 29,70 = 44,70. Deposit and withdrawal stay out of both.
    const QList<Expect> expected = {
        {"Nr", "1", "first closing"},
        {"MengeRechnung", 2, "two bills; storno and cash slips not counted"},
        {"MengeWare", 7, "2 + 1 + 1 + 1 + 1 (KRT) + 1 (KRT)"},
        {"Eingabe", 1, "one deposit"},
        {"EingabeSum", 100.0, "+100"},
        {"Ausgabe", 1, "one withdrawal"},
        {"AusgabeSum", -50.0, "−50"},
        {"StornoWare", -1, "−1"},
        {"StornoSum", -6.5, "−1 × 6,50"},
        {"StornoMwSt", -0.465, "−0,465"},
        {"TotalSum", 44.70, "13 + 8,5 + 24 + 9 − 0,9 − 2,4 − 6,5"},
        {"TotalMwSt", 1.78, ",929+,207+,585+,643−,064−,059−,465 = 1,776"},
        {"TotalSumBar", 15.00, "13 + 8,5 − 6,5"},
        {"TotalMwStBar", 0.67, ",929 + ,207 − ,465 = 0,671"},
        {"TotalSumEC", 29.70, "24 + 9 − 0,9 − 2,4"},
        {"TotalMwStEC", 1.10, ",585+,643−,064−,059 = 1,105, half to even"},
        {"TotalKundenRabatt", -3.30, "−0,9 − 2,4"},
        {"KassenID", 1, "closed on terminal 1"},
        {"PersonalID", 181, "operator id"},
        {"PersonalName", "Administrator", "staff 1"},
        {"RNummer", "00005", "GLOBAL/StartBonNummer"},
        {"BNummer", "17", "GLOBAL/Bonnummer"},
    };
    for (const Expect& e : expected) {
        // The column name goes into the statement as text because SQL cannot bind an identifier;
        // the names come from the table above.
        const QVariant actual =
            fx.scalar(QStringLiteral("SELECT %1 FROM tbl_zabschlag WHERE Nr = '1'").arg(e.column));
        const QString what = QStringLiteral("%1 (%2)").arg(e.column, e.arithmetic);
        // Amounts get a tolerance of 1e-9, since a value like 44.70 has no exact binary form.
        // Comparing the rest as text lets the number 2 match whether the driver returns an integer
        // or a string.
        if (e.value.typeId() == QMetaType::Double)
            QVERIFY2(qAbs(actual.toDouble() - e.value.toDouble()) < 1e-9,
                     qPrintable(what + ": " + actual.toString()));
        else
            QVERIFY2(actual.toString() == e.value.toString(), qPrintable(what + ": " + actual.toString()));
    }
    // With no earlier closing the period begins at the earliest open booking, here 09:00, as
    // periodStart checks on its own.
    QCOMPARE(sql::readDate(fx.scalar("SELECT DatumVon FROM tbl_zabschlag")), fixtureTime(9, 0));
    QCOMPARE(sql::readDate(fx.scalar("SELECT DatumBis FROM tbl_zabschlag")), kClosedAt);
    QCOMPARE(fx.scalar("SELECT Checkprotocol FROM tbl_zabschlag").toString(), closingStamp(kClosedAt, 1));
    // Every bill of the day is stamped with the closing, none is left open.
    QCOMPARE(fx.count("tbl_bestellungen", "Zabschlag = '1'"), 5);
    // The five stamped rows are the two bills, the storno and the two cash slips. Slips and storno
    // are stamped too, although MengeRechnung counts just the two bills.
    QCOMPARE(fx.count("tbl_bestellungen", "Zabschlag = '0'"), 0);
}

// Closes the same day with a cash count, an open table and a reservation added, then checks the
// report's rows and finally the bytes sent to the printer.
void tst_zclosing::fixtureDayReport() {
    QFETCH(TestBackend, backend);
    KASSE_CLOSING_FIXTURE(fx, backend);
    fx.bookFixtureDay();
    // An open order on table 5 (2 × 3,50) and a reservation (no order).
    fx.exec(
        "INSERT INTO tbl_tische (BonNr, TischNr, EbeneID, PersonalID, KassenID) VALUES (5, 5, 0, 281, 2)");
    fx.exec(
        "INSERT INTO tbl_tische (BonNr, TischNr, EbeneID, PersonalID, KassenID) VALUES (0, 7, 0, 181, 1)");
    // The open order is worth 2 × 3,50 = 7,00. It must show up in the list of open tables but not
    // in the turnover, which stays at 44,70.
    fx.addOrderLine(5, "2101", "Mineral", 3.5, 2, 2.5, 7.7);
    // A cash count of 65,00: 1 × 50, 1 × 10, 2 × 2, 1 × 1.
    std::array<qint64, kCashDenominationCount> counts{};
    // The index picks the denomination: 3 is the 50 note, 5 the 10 note, 7 the 2 coin and 8 the 1
    // coin.
    counts[3] = 1, counts[5] = 1, counts[7] = 2, counts[8] = 1;
    // The count has to be saved as pending before the closing runs, since the closing adopts what
    // is pending at that moment.
    QVERIFY(savePendingCashCount(counts));

    ZClosingRequest request;
    request.operatorId = "181";
    QSqlDatabase db = objConn();
    const ZClosingResult r = createZAbschlagOn(db, request, kClosedAt);
    QVERIFY2(r.ok, qPrintable(r.error));
    // Just the table with ticket 5 counts as an open order; the reservation carries BonNr 0 and is
    // passed over.
    QCOMPARE(r.openOrders, 1);
    QVERIFY(r.adoptedCashCount);

    // The flag goes in as 1 and comes back unchanged because this closing has a stored count. For
    // a closing without one it comes back as 0, see cashCountStorage.
    int flag = 1;
    // The fourth argument is the counted cash. The report sets it against the target of 65,00,
    // which gives the difference of 0,00.
    const ReportRows rows = buildZReportView("1", ZReportVariant::Pos, &flag, 65.0, kPrintedAt);
    QCOMPARE(flag, 1);

    struct Line {
        const char* caption;
        int occurrence;
        QString value;
        const char* arithmetic;
    };
    // Captions repeat, so the occurrence selects the block. "davon MwSt. " number 2 belongs to the
    // third category, beer and wine, and number 3 to the discount; "Storno:" number 0 is inside
    // the beer and wine block and number 1 among the totals. In the payment part number 0 is cash
    // and number 1 card. A new block placed earlier in the report shifts these numbers.
    const QList<Line> lines = {
        {"Vorspeisen", 0, money("8,50"), "Tagessuppe"},
        {"Hauptgerichte", 0, money("24,00"), "Schnitzel"},
        {"Bier und Wein", 0, money("15,50"), "13 + 9 − 6,5"},
        {"davon MwSt. ", 2, money("1,11"), ",929 + ,643 − ,465 = 1,107"},
        {"Storno:", 0, money("6,50"), "0 − (−6,50) in the beer and wine block"},
        {"Storno MwSt.:", 0, money("0,47"), "0 − (−0,465), shown half away"},
        {"Rabatt:", 0, money("-3,30"), "discount lines"},
        {"davon MwSt. ", 3, money("-0,12"), "−,064 − ,059 = −0,123"},
        {"Gesamtumsatz:", 0, money("44,70"), "total"},
        {"Umsatz 7,7%: ", 0, money("14,60"), "13 + 9 − 0,9 − 6,5"},
        {"Umsatz 2,5%: ", 0, money("30,10"), "8,5 + 24 − 2,4"},
        {"Netto:", 0, money("42,92"), "44,70 − 1,78"},
        {"MwSt. gesamt:", 0, money("1,78"), "1,776"},
        {"davon MwSt. 7,7%: ", 0, money("1,04"), ",929 + ,643 − ,064 − ,465 = 1,043"},
        {"davon MwSt. 2,5%: ", 0, money("0,73"), ",207 + ,585 − ,059 = 0,733"},
        {"Storno:", 1, money("6,50"), "0 − storno gross"},
        {"Storno Anzahl:", 0, "-1", "storno quantity"},
        {"Anzahl Rechnungen:", 0, "2", "MengeRechnung"},
        {"Anzahl Artikel:", 0, "7", "MengeWare"},
        {"Trinkgeld:", 0, money("2,00"), "tip"},
        {"Kundenrabatt:", 0, money("3,30"), "0 − discount gross"},
        {"Anzahl Einlagen:", 0, "1", ""},
        {"Einlagen:", 0, money("100,00"), ""},
        {"Anzahl Entnahmen:", 0, "1", ""},
        {"Entnahmen:", 0, money("50,00"), "0 − (−50)"},
        {"letzter Rechnungsnummer:", 0, "00000", "GLOBAL/StartBonNummer"},
        {"Kassenendbestand (Soll):", 0, money("65,00"), "21,5 − 6,5 + 100 − 50 (cash bills and slips)"},
        {"Kassenbestand (Ist):", 0, money("65,00"), "counted"},
        {"Bargeld-Differenz:", 0, money("0,00"), "65 − 65"},
        {"Bar:", 0, money("15,00"), "13 + 8,5 − 6,5"},
        {"davon MwSt.:", 0, money("0,67"), "R(0,671)"},
        {"davon mit MwSt.7,7%:", 0, money("6,50"), "13 − 6,5"},
        {"davon ohne MwSt.7,7%:", 0, money("6,04"), "6,50 − R(0,464)"},
        {"EC-Karte:", 0, money("29,70"), "24 + 9 − 0,9 − 2,4"},
        {"davon MwSt.:", 1, money("1,10"), "R(1,105), half to even"},
        {"davon mit MwSt.2,5%:", 1, money("21,60"), "24 − 2,4"},
        {"davon MwSt.2,5%:", 1, money("0,53"), "R(,585 − ,059)"},
        {"Kreditkarte:", 0, money("0,00"), "no sales"},
        {"Falsch gebucht:", 0, "-1", "storno line with reason 1"},
        {"   Gesamt:", 0, money("-6,50"), "R(−6,50)"},
        {"Speisen:", 0, "2", "soup, schnitzel"},
        {"Gesamt Speisen:", 0, money("32,50"), "8,5 + 24"},
        {"Theke:", 0, "2", "2 + 1 − 1"},
        {"Gesamt Theke:", 0, money("15,50"), "13 + 9 − 6,5"},
        {"  Tisch: 5", 0, money("7,00"), "2 × 3,50 open"},
        {"         1 x   50,00 CHF =", 0, " " + money("50,00"), "count"},
        {"         2 x    2,00 CHF =", 0, " " + money("4,00"), "count"},
        {"                  Gesamt =", 0, money("65,00"), "50 + 10 + 4 + 1"},
        {"Administrator", 0, "", "staff name"},
        {"Datum: 02.03.2026", 0, "", "closing date"},
        {"Uhrzeit: 23:00:00", 0, "", "closing time"},
        {"02.03.2026 23:00:05", 0, "", "printed at"},
    };
    // The lookup is repeated in the message so that a failure prints the value found, or the "<no
    // row" text, beside the expected arithmetic.
    for (const Line& l : lines)
        QVERIFY2(reportValue(rows, l.caption, l.occurrence) == l.value,
                 qPrintable(QStringLiteral("%1 #%2 (%3): %4")
                                .arg(l.caption)
                                .arg(l.occurrence)
                                .arg(l.arithmetic, reportValue(rows, l.caption, l.occurrence))));
    // The header lines and the first category block carry its number.
    QCOMPARE(rows.at(0), (ReportRow{"", "Z-Abschlag Nr. 1", ""}));
    // These checks go by position, so they also fix the order of the header lines; reportValue
    // would find the captions wherever they stood.
    QCOMPARE(rows.at(2).value(1), QString("Von: 02.03.2026 09:00:00"));
    QCOMPARE(rows.at(3).value(1), QString("Bis:  02.03.2026 23:00:00"));
    QCOMPARE(rows.at(5).value(1), QString("     Warengruppen"));
    QCOMPARE(rows.at(7), (ReportRow{"1", "Vorspeisen", money("8,50")}));
    QCOMPARE(rows.last(), (ReportRow{"", "", ""}));
    // Sections the day has nothing for are left out.
    QCOMPARE(reportValue(rows, "Anzahl der storn. Waren:").left(3), QString("<no"));

    // The receipt print: cells 1 and 2 in 28 + 14 characters.
    QVERIFY(printListViewBonLayout(QString(), rows, "BerichtPrint", "28l|14r", 1).ok());
    // The print is compared as raw bytes because umlauts go out in the printer's own table. In the
    // literal "Z\x84hl" further down the hex escape ends at h, which is no hex digit.
    const QByteArray printed = fx.takePrinted();
    QVERIFY(printed.contains("Restaurant Test\r\nKassenweg 1\n"));
    // Rebuilds one printed line from the layout "28l|14r": the caption padded on the right to 28
    // characters, the value on the left to 14, both cut if longer. The widths here must follow
    // that layout string.
    auto printedLine = [](const QByteArray& c1, const QByteArray& c2) {
        return c1.leftJustified(28, ' ', true) + c2.rightJustified(14, ' ', true) + '\n';
    };
    const QList<QByteArray> printedLines = {
        printedLine("Gesamtumsatz:", "44,70 CHF"),
        printedLine("Umsatz 7,7%: ", "14,60 CHF"),
        printedLine("Kassenendbestand (Soll):", "65,00 CHF"),
        printedLine("Vorspeisen", "8,50 CHF"),
        printedLine("Z-Abschlag Nr. 1", ""),
        "\n" + QByteArray(42, '-') + "\n", // dashes cut to the widths
    };
    for (const QByteArray& l : printedLines)
        QVERIFY2(printed.contains(l), l.constData());
    // "Zählprotokoll" with the ä of the special-character table (132).
    QVERIFY(printed.contains("Z\x84hlprotokoll"));
    // Each report row must come out as exactly one line. A cell that wrapped instead of being cut
    // would raise the count of line feeds.
    QCOMPARE(printed.count('\n'), int(rows.size()) + 2); // the header's two lines
}

// Goes through createZAbschlag, the entry that takes neither a connection nor a time. It journals,
// resets the ticket number and prints in addition to storing the closing, so those effects are
// checked here.
void tst_zclosing::closingWritesJournalResetsTicketsAndPrints() {
    KASSE_CLOSING_FIXTURE(fx, TestBackend::SQLite);
    fx.bookFixtureDay();
    setSetting("GLOBAL", "Bonnummer", "17");
    ZClosingRequest request;
    request.operatorId = "181";
    // No time is handed in, so the test cannot know the period's end; the journal pattern below
    // leaves it open with %.
    const ZClosingResult r = createZAbschlag(request);
    QVERIFY2(r.ok, qPrintable(r.error));
    QVERIFY(r.printed.ok());
    QCOMPARE(readSetting("GLOBAL", "Bonnummer"), QString("0"));
    QCOMPARE(fx.journalLines("ZAbschlag erstellen 1").size(), 1);
    QCOMPARE(fx.journalLines("erstellt Z-Abschlag 1: von 02.03.2026 09:00:00 bis %").size(), 1);
    QVERIFY(!r.report.isEmpty());
    QVERIFY(fx.takePrinted().contains("Gesamtumsatz:"));

    // With CheckSaldoBonnr other than "1" the ticket number stays.
    setSetting("ZABSCHLAG", "CheckSaldoBonnr", "0");
    // The first closing has already set the number to 0. A fresh 9 is needed to tell a number left
    // alone from one that was reset again.
    setSetting("GLOBAL", "Bonnummer", "9");
    QVERIFY(createZAbschlag(request).ok);
    QCOMPARE(readSetting("GLOBAL", "Bonnummer"), QString("9"));
}

// The highest stored number plus one comes next, compared as numbers: as texts "9" would rank
// above "10" and the next number would be a second 10. "x7" contributes nothing, so beside "3" the
// next is 4.
void tst_zclosing::numbering_data() {
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("next");
    QTest::newRow("first closing") << QStringList{} << "1";
    QTest::newRow("9, 10 -> 11 (numbers, not texts)") << QStringList{"9", "10"} << "11";
    QTest::newRow("order of storing does not matter") << QStringList{"2", "10", "9"} << "11";
    QTest::newRow("a text that is no number counts as nothing") << QStringList{"x7", "3"} << "4";
}

void tst_zclosing::numbering() {
    QFETCH(QStringList, stored);
    QFETCH(QString, next);
    KASSE_CLOSING_FIXTURE(fx, TestBackend::SQLite);
    // The stored closings end at 01:00, 01:01 and so on, before the bill at 10:00, so that bill
    // falls into the new period whichever row runs.
    for (int i = 0; i < stored.size(); ++i)
        fx.storedClosing(stored[i], fixtureTime(1, i));
    // The number announced beforehand must be the one the closing then takes and stamps on the
    // bill; both are compared with next.
    QCOMPARE(getNextZNummer(), next);
    fx.bill({saleLine("0101", "Tagessuppe", 1, 8.5, "2,5", 1, 1)}, fixtureTime(10, 0), 1, "Bar");
    const ZClosingResult r = closeAt(kClosedAt);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.nr, next);
    QCOMPARE(fx.count("tbl_bestellungen", "Zabschlag = ?", {next}), 1);
}

// The rows go up in priority: the installation date if nothing else is there, the earliest open
// bill before that, and the end of the last closing before both.
void tst_zclosing::periodStart_data() {
    QTest::addColumn<bool>("withClosing");
    QTest::addColumn<bool>("withBill");
    QTest::addColumn<QDateTime>("start");
    QTest::newRow("nothing: the installation date with :00")
        << false << false << QDateTime(QDate(2026, 1, 15), QTime(8, 30, 0));
    QTest::newRow("first closing: the earliest open bill") << false << true << fixtureTime(10, 0);
    QTest::newRow("after a closing: its end") << true << true << fixtureTime(6, 0);
}

void tst_zclosing::periodStart() {
    QFETCH(bool, withClosing);
    QFETCH(bool, withBill);
    QFETCH(QDateTime, start);
    KASSE_CLOSING_FIXTURE(fx, TestBackend::SQLite);
    // The setting holds no seconds; the expected start fills them in as :00.
    setSetting("GLOBAL", "InstallDatum", "15.01.2026 08:30");
    if (withBill)
        fx.bill({saleLine("0101", "Tagessuppe", 1, 8.5, "2,5", 1, 1)}, fixtureTime(10, 0), 1, "Bar");
    // The bill at 10:00 is booked in this row as well, so the expected 06:00 shows that the last
    // closing's end wins over the earliest open bill.
    if (withClosing) fx.storedClosing("1", fixtureTime(6, 0));
    QCOMPARE(getOpenPeriodStart(), start);
}

// A closing takes the bills still marked '0' whose time lies before its end. The start does not
// filter: a late-committed bill with an earlier time is taken too, while one booked exactly at the
// end waits for the next closing.
void tst_zclosing::periodBounds() {
    QFETCH(TestBackend, backend);
    KASSE_CLOSING_FIXTURE(fx, backend);
    // A stored closing 4 that ends at 08:00 makes the next one number 5 and fixes the start of its
    // period.
    fx.storedClosing("4", fixtureTime(8, 0));
    const LineList soup{saleLine("0101", "Tagessuppe", 1, 8.5, "2,5", 1, 1)};
    fx.bill(soup, fixtureTime(8, 0), 1, "Bar");       // exactly at the start: in
    fx.bill(soup, fixtureTime(22, 59, 59), 2, "Bar"); // last second: in
    fx.bill(soup, kClosedAt, 1, "Bar");               // at the end: next closing
    // Booked by another terminal with a time before the last closing's end
    // but committed after it (it kept closing number '0'): not lost.
    fx.bill(soup, fixtureTime(7, 59, 59), 2, "Bar");

    const ZClosingResult r = closeAt(kClosedAt);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.nr, QString("5"));
    QCOMPARE(r.von, fixtureTime(8, 0));
    QCOMPARE(r.sums.mengeRechnung, 3);
    // Three soups of 8,50 give 25,50: those of 07:59:59, 08:00:00 and 22:59:59.
    QCOMPARE(r.sums.totalSum, 25.5);
    QCOMPARE(fx.count("tbl_bestellungen", "Zabschlag = '5'"), 3);
    // The one still open is the bill at exactly 23:00:00.
    QCOMPARE(fx.count("tbl_bestellungen", "Zabschlag = '0'"), 1);

    const ZClosingResult next = closeAt(kClosedAt.addSecs(60));
    QVERIFY2(next.ok, qPrintable(next.error));
    // The new period begins exactly where the last one ended, so no gap opens between two
    // closings.
    QCOMPARE(next.von, kClosedAt);
    QCOMPARE(next.sums.mengeRechnung, 1);
    QCOMPARE(fx.count("tbl_bestellungen", "Zabschlag = '0'"), 0);

    // A period without any bill still gives a full closing.
    const ZClosingResult empty = closeAt(kClosedAt.addSecs(120));
    // This is the third closing after the stored number 4, so it is 7: an empty period still uses
    // up a number and writes a row.
    QVERIFY(empty.ok);
    QCOMPARE(empty.sums.mengeRechnung, 0);
    QCOMPARE(empty.sums.totalSum, 0.0);
    QCOMPARE(fx.count("tbl_zabschlag", "Nr = '7'"), 1);
}

// Two terminals want to close the same period. The later one states the last closing it knew of,
// and the closing is refused if another has been stored since.
void tst_zclosing::refusedWhenAnotherClosingWasStored() {
    QFETCH(TestBackend, backend);
    KASSE_CLOSING_FIXTURE(fx, backend);
    fx.bookFixtureDay();
    fx.exec(
        "INSERT INTO tbl_tische (BonNr, TischNr, EbeneID, PersonalID, KassenID) VALUES (5, 5, 0, 281, 2)");
    // Terminal 1 showed the period while no closing existed; terminal 2
    // closed in the meantime.
    ZClosingRequest other;
    other.operatorId = "281";
    other.kassenId = 2;
    QSqlDatabase db = objConn();
    // Terminal 2 closes first and so takes number 1, both bills and the open order on table 5.
    QVERIFY(createZAbschlagOn(db, other, fixtureTime(22, 0)).ok);

    ZClosingRequest late;
    late.operatorId = "181";
    // The number "0" stands for no closing yet, which is what terminal 1 saw. By now the last one
    // is 1, so the two differ.
    late.checkExpectedLastNr = true;
    late.expectedLastNr = "0";
    const ZClosingResult r = createZAbschlagOn(db, late, kClosedAt);
    QVERIFY(!r.ok);
    // The refused flag sets this case apart from a technical failure, where ok is false as well
    // but refused stays false, see failedClosingLeavesNothing.
    QVERIFY(r.refused);
    QVERIFY2(r.error.contains("an Kasse 2") && r.error.contains("Nr. 1"), qPrintable(r.error));
    QCOMPARE(fx.count("tbl_zabschlag"), 1);
    // The single open-order row comes from terminal 2's closing; the refused attempt added none.
    QCOMPARE(fx.count("TBL_ZAB_OTISCHE"), 1);

    // Knowing closing 1, it runs as closing 2 over what came after.
    late.expectedLastNr = "1";
    const ZClosingResult ok = createZAbschlagOn(db, late, kClosedAt);
    QVERIFY2(ok.ok, qPrintable(ok.error));
    QCOMPARE(ok.nr, QString("2"));
    // Nothing was booked after the first closing, so the second finds no bills and still goes
    // through.
    QCOMPARE(ok.sums.mengeRechnung, 0);
}

// All writes of a closing stand or fall together: if one of the last steps fails, the earlier ones
// must be undone and the closing must be repeatable.
void tst_zclosing::failedClosingLeavesNothing() {
    KASSE_CLOSING_FIXTURE(fx, TestBackend::SQLite);
    fx.bookFixtureDay();
    fx.exec(
        "INSERT INTO tbl_tische (BonNr, TischNr, EbeneID, PersonalID, KassenID) VALUES (5, 5, 0, 281, 2)");
    // Even a count with all quantities at zero is stored as a row, so there is something pending
    // that a failed closing could wrongly use up.
    QVERIFY(savePendingCashCount({}));
    // The stamping of the bills fails after the row and the open orders are written.
    fx.injectFault("tbl_bestellungen", "UPDATE", "NEW.Zabschlag <> '0'");
    const ZClosingResult r = closeAt(kClosedAt);
    QVERIFY(!r.ok);
    QVERIFY(!r.refused);
    QVERIFY2(r.error.contains("injected fault"), qPrintable(r.error));
    // After the failure each table must look as before: no closing row, no open orders, the count
    // still pending and all five bookings unstamped.
    QCOMPARE(fx.count("tbl_zabschlag"), 0);
    QCOMPARE(fx.count("TBL_ZAB_OTISCHE"), 0);
    QCOMPARE(fx.count("TBL_ZPROTOKOLL", "zZNr = ?", {kPendingClosing}), 1);
    QCOMPARE(fx.count("tbl_bestellungen", "Zabschlag = '0'"), 5);
    // The fault has to go before the second attempt, which would otherwise fail at the same step.
    fx.removeFault("tbl_bestellungen");
    const ZClosingResult again = closeAt(kClosedAt);
    QVERIFY2(again.ok, qPrintable(again.error));
    // The failed attempt used up no number, so the repeat is still closing 1.
    QCOMPARE(again.nr, QString("1"));
}

void tst_zclosing::closingAcrossAServerRestart_data() {
    QTest::addColumn<bool>("back"); // the server is back before the closing
    QTest::newRow("postgresql: restarted") << true;
    QTest::newRow("postgresql: away") << false;
}

// The server restarts (or stays away) between the day's bookings and the
// Z closing.  Restarted, the closing goes on by itself on a connection
// opened again.  Away, it says in the program's words that nothing was
// stored (no statement, no driver text), stores nothing, and the same
// closing works once the server is back.
void tst_zclosing::closingAcrossAServerRestart() {
    QFETCH(bool, back);
    // The skip comes before the fixture, which needs a running PostgreSQL server.
    KASSE_SKIP_WITHOUT_PG();
    KASSE_CLOSING_FIXTURE(fx, TestBackend::PostgreSQL);
    fx.bookFixtureDay();
    QVERIFY(PgServer::shared().pause());
    // A failing QVERIFY or QCOMPARE returns from the test at once. The guard then starts the
    // shared server again, so that later tests do not meet a stopped one; it is dismissed once the
    // server has been resumed by hand.
    auto resume = qScopeGuard([] { PgServer::shared().resume(); });
    if (back) {
        QVERIFY(PgServer::shared().resume());
        resume.dismiss();
    }
    const ZClosingResult r = closeAt(kClosedAt);
    QCOMPARE(r.ok, back);
    if (!back) {
        QCOMPARE(r.error,
                 QStringLiteral("Der Z-Abschlag konnte nicht beginnen: Keine Verbindung mit der Datenbank."));
        QVERIFY(PgServer::shared().resume());
        resume.dismiss();
        QTest::qWait(1100); // the next attempt to open the connection is due
        const ZClosingResult again = closeAt(kClosedAt);
        QVERIFY2(again.ok, qPrintable(again.error));
    }
    // Holds for both rows: exactly one closing is stored. In the row "away" this also shows that
    // the first attempt left nothing behind, since the repeat adds the one row.
    QCOMPARE(fx.count("tbl_zabschlag"), 1);
    QCOMPARE(fx.count("tbl_bestellungen", "Zabschlag = '0'"), 0);
}

void tst_zclosing::cashCountKeys_data() {
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("text");
    // Clear shows "0", the 1 replaces it, then 0 gives "10" and 00 gives "1000". A leading zero is
    // never kept.
    QTest::newRow("1, 0, 00 on a field showing 0") << QStringList{"C", "1", "0", "00"} << "1000";
    QTest::newRow("back turns 7 into 0") << QStringList{"7", "<<"} << "0";
    QTest::newRow("back turns 75 into 7") << QStringList{"7", "5", "<<"} << "7";
    QTest::newRow("a digit after clear replaces the 0") << QStringList{"4", "C", "3"} << "3";
}

// Types on the first field of a CashCount as the keypad would. No fixture is set up, since
// entering keys needs no database.
void tst_zclosing::cashCountKeys() {
    QFETCH(QStringList, keys);
    QFETCH(QString, text);
    CashCount c;
    c.open();
    QCOMPARE(c.text(0), QString()); // the first field opens emptied
    for (const QString& k : keys) {
        // "<<" and "C" are the two editing keys; anything else, "00" included, is handed on as one
        // entry of digits.
        if (k == "<<")
            c.back();
        else if (k == "C")
            c.clear();
        else
            c.enterDigit(k);
    }
    QCOMPARE(c.text(0), text);
}

// Follows a count from typing through the pending state into the closing that adopts it.
void tst_zclosing::cashCountStorage() {
    QFETCH(TestBackend, backend);
    KASSE_CLOSING_FIXTURE(fx, backend);
    // 3 notes of 50 and 7 coins of 0,20 give 151,40; "2,6" pieces of 1 or
    // "abc" notes of 500 are no count: refused by name, counted as none.
    CashCount c;
    c.open();
    // Digits go to the field chosen last, so choose must come before enterDigit. Field 3 is the 50
    // note and field 10 the 0,20 coin: 3 × 50 + 7 × 0,20 = 151,40.
    c.choose(3);
    c.enterDigit("3");
    c.choose(10);
    c.enterDigit("7");
    QCOMPARE(c.totalText(), QString("151,40"));
    QCOMPARE(c.totalAsShown(), 151.4);
    QCOMPARE(c.refusal(), QString());
    // Both texts are refused and add nothing, so the total stays at 151,40. One refusal is named
    // at a time: the 500 note while both stand, the 1 coin once that field is emptied. An emptied
    // field counts as none and is not refused.
    c.setText(8, "2,6");
    c.setText(0, "abc");
    QCOMPARE(c.totalText(), QString("151,40"));
    QCOMPARE(c.refusal(), QString("500,00: „abc“ ist keine Zahl."));
    c.setText(0, "");
    QCOMPARE(c.refusal(), QString("1,00: „2,6“ ist keine ganze Zahl."));
    c.setText(8, "3");
    QCOMPARE(c.refusal(), QString());
    // With 3 accepted in the field for 1,00 the total rises from 151,40 to 154,40.
    QCOMPARE(c.totalText(), QString("154,40"));
    QVERIFY(savePendingCashCount(c.storedCounts()));

    std::array<qint64, kCashDenominationCount> stored{};
    // The stored counts come back under the same index as the fields they were typed in; a field
    // without pieces reads as 0.
    QVERIFY(readCashCount(kPendingClosing, &stored));
    QCOMPARE(stored[3], 3);
    QCOMPARE(stored[10], 7);
    QCOMPARE(stored[8], 3);
    QCOMPARE(stored[0], 0);

    // Saving again replaces the pending count; reopening the count discards it.
    std::array<qint64, kCashDenominationCount> second{};
    // The second count has nothing at index 3, where the first had 3 pieces. Reading 0 there shows
    // that the old count was replaced, not merged.
    second[4] = 2;
    QVERIFY(savePendingCashCount(second));
    QCOMPARE(fx.count("TBL_ZPROTOKOLL", "zZNr = ?", {kPendingClosing}), 1);
    QVERIFY(readCashCount(kPendingClosing, &stored));
    QCOMPARE(stored[4], 2);
    QCOMPARE(stored[3], 0);
    QVERIFY(discardPendingCashCount());
    QCOMPARE(fx.count("TBL_ZPROTOKOLL"), 0);

    // The closing adopts the pending count; the next closing has none.
    QVERIFY(savePendingCashCount(second));
    // This closing gets number 1, and the pending count moves to that number, which is why it is
    // read back with 1 below.
    QVERIFY(closeAt(fixtureTime(20, 0)).adoptedCashCount);
    QVERIFY(readCashCount(1, &stored));
    QCOMPARE(stored[4], 2);
    // The first closing took the count, so nothing is pending for the second and none is stored
    // under number 2.
    QVERIFY(!closeAt(fixtureTime(21, 0)).adoptedCashCount);
    QVERIFY(!readCashCount(2, &stored));
    // Starts at 1 so that the 0 afterwards must come from buildZReportView, which found no count
    // for closing 2.
    int flag = 1;
    buildZReportView("2", ZReportVariant::Pos, &flag);
    QCOMPARE(flag, 0);
}

void tst_zclosing::reportSwitchesAndVariants_data() {
    QTest::addColumn<int>("variant");
    QTest::addColumn<QString>("switchedOff");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    const QStringList sections{"     Warengruppen", "               Zahlungen", "             Warenrückgabe",
                               "              Hauptsparten", "             Zählprotokoll"};
    // The two variants differ in the text of their captions: the back office has "Warengruppen"
    // without padding and "davon MwSt.7,7%: " with a trailing space, the POS the padded heading
    // and no trailing space.
    QTest::newRow("back office, all on")
        << int(ZReportVariant::BackOffice) << "" << QStringList{"Warengruppen", "Bar:", "davon MwSt.7,7%: "}
        << QStringList{"     Warengruppen", "davon MwSt.7,7%:"};
    QTest::newRow("pos, all on") << int(ZReportVariant::Pos) << ""
                                 << QStringList{"     Warengruppen", "davon MwSt.7,7%:"}
                                 << QStringList{"davon MwSt.7,7%: "};
    // The discount block belongs to the categories and goes with them, while the total turnover
    // stays.
    QTest::newRow("categories off") << int(ZReportVariant::Pos) << "CheckWG" << QStringList{"Gesamtumsatz:"}
                                    << QStringList{"     Warengruppen", "Vorspeisen", "Rabatt:"};
    QTest::newRow("payments off") << int(ZReportVariant::Pos) << "CheckZahlungen"
                                  << QStringList{"Gesamtumsatz:"}
                                  << QStringList{"               Zahlungen", "Bar:"};
    QTest::newRow("returns off") << int(ZReportVariant::Pos) << "CheckStornoProtokol2" << QStringList{}
                                 << QStringList{"             Warenrückgabe", "Falsch gebucht:"};
    QTest::newRow("kitchen and counter off") << int(ZReportVariant::Pos) << "CheckSpeiseTheke"
                                             << QStringList{} << QStringList{"Speisen:", "Gesamt Theke:"};
}

void tst_zclosing::reportSwitchesAndVariants() {
    QFETCH(int, variant);
    QFETCH(QString, switchedOff);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    KASSE_CLOSING_FIXTURE(fx, TestBackend::SQLite);
    fx.bookFixtureDay();
    QVERIFY(closeAt(kClosedAt).ok);
    // The switch is set after the closing, so the report has to read it when it is built; it hides
    // rows and changes nothing in the stored closing.
    if (!switchedOff.isEmpty()) setSetting("ZABSCHLAG", switchedOff, "0");
    int flag = 1;
    const ReportRows rows = buildZReportView("1", ZReportVariant(variant), &flag);
    // Captions are collected whole and contains compares entire strings, so a padded heading or a
    // trailing space makes a different caption.
    QStringList captions;
    for (const ReportRow& r : rows)
        captions << r.value(1);
    for (const QString& c : present)
        QVERIFY2(captions.contains(c), qPrintable(c));
    for (const QString& c : absent)
        QVERIFY2(!captions.contains(c), qPrintable(c));
    // The closing rule differs by host.
    const bool pos = ZReportVariant(variant) == ZReportVariant::Pos;
    QVERIFY(captions.contains(QString(pos ? 28 : 27, '=')));
}

void tst_zclosing::cashTargetIncludesTheOpeningFloat_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<double>("startGeld");
    // Each backend runs twice, without a float and with 100, and so expects 65,00 and 165,00 in
    // the drawer.
    for (TestBackend b : testBackends()) {
        QTest::addRow("%s, no float", qPrintable(backendLabel(b))) << b << 0.0;
        QTest::addRow("%s, float 100", qPrintable(backendLabel(b))) << b << 100.0;
    }
}

void tst_zclosing::cashTargetIncludesTheOpeningFloat() {
    QFETCH(TestBackend, backend);
    QFETCH(double, startGeld);
    KASSE_CLOSING_FIXTURE(fx, backend);
    fx.bookFixtureDay();
    // dblStartGeld is a global shared by all tests. Resetting it in a destructor also covers the
    // early return of a failed check, which would otherwise leave the float to the tests that
    // follow.
    struct RestoreFloat {
        ~RestoreFloat() { dblStartGeld = 0; }
    } restore;
    // Must be set before the closing, which stores the float in the column Kassenbestand.
    dblStartGeld = startGeld;
    // The day's cash lines come to 65,00; the drawer holds them and the float.
    const double expected = 65 + startGeld;
    const QString expectedText = money(formatAmount(expected));

    // The closing panel expects the float in the drawer ...
    const KassenbestandSummary panel = computeKassenbestand(fixtureTime(0, 0), kClosedAt, dblStartGeld, expected);
    QCOMPARE(panel.expected, expected);
    QVERIFY(!panel.kassenDifferenz);

    // ... and so does the report printed right after the closing.
    QVERIFY(closeAt(kClosedAt).ok);
    QCOMPARE(fx.scalar("SELECT Kassenbestand FROM tbl_zabschlag WHERE Nr = '1'").toDouble(), startGeld);
    int flag = 1;
    ReportRows rows = buildZReportView("1", ZReportVariant::Pos, &flag, expected, kPrintedAt);
    QCOMPARE(reportValue(rows, "Kassenendbestand (Soll):"), expectedText);
    QCOMPARE(reportValue(rows, "Bargeld-Differenz:"), money("0,00"));

    // A reprint after the float setting changed shows the closing's figures.
    dblStartGeld = 30;
    setSetting("GLOBAL", "StartGeld", "30");
    rows = buildZReportView("1", ZReportVariant::BackOffice, nullptr, 0, kPrintedAt);
    QCOMPARE(reportValue(rows, "Kassenendbestand (Soll):"), expectedText);
    // The reprint is given 0 as counted cash, so the difference is the whole target with a minus
    // sign, −165,00 with the float of 100.
    QCOMPARE(reportValue(rows, "Bargeld-Differenz:"), money(formatAmount(0 - expected)));
}

void tst_zclosing::storedNamesWithoutRegardToCase() {
    QFETCH(TestBackend, backend);
    KASSE_CLOSING_FIXTURE(fx, backend);
    fx.bookFixtureDay();
    // The cash method renamed "BAR" (its bills with it) and the storno bill
    // marked "STORNO": every figure stays that of the fixture day.
    fx.exec("UPDATE TBL_ZAHLUNG SET ZMNAME = 'BAR' WHERE ZMNAME = 'Bar'");
    // The bills are renamed together with the payment method, because the report pairs ZMNAME with
    // Cashmode.
    fx.exec("UPDATE tbl_bestellungen SET Cashmode = 'BAR' WHERE Cashmode = 'Bar'");
    fx.exec("UPDATE tbl_bestellungen SET Artikel = 'STORNO' WHERE Artikel = 'Storno'");
    // The four cash rows are the deposit, the first bill, the storno and the withdrawal; the fifth
    // booking was paid by card.
    QCOMPARE(fx.count("tbl_bestellungen", "Cashmode = 'BAR'"), 4);
    QCOMPARE(fx.count("tbl_bestellungen", "Artikel = 'STORNO'"), 1);

    const KassenbestandSummary panel = computeKassenbestand(fixtureTime(0, 0), kClosedAt, 0, 65);
    QVERIFY(closeAt(kClosedAt).ok);
    int flag = 1;
    const ReportRows rows = buildZReportView("1", ZReportVariant::Pos, &flag, 65, kPrintedAt);
    // Reads the column as a double. Quantities survive this, since QString::number(2.0) gives "2".
    auto column = [&](const char* name) {
        return fx.scalar(QStringLiteral("SELECT %1 FROM tbl_zabschlag WHERE Nr = '1'").arg(name)).toDouble();
    };

    struct Place {
        const char* where;
        QString actual;
        QString expected;
    };
    // Each entry names a place that compares stored names, so a failure points to the comparison
    // at fault. Were "STORNO" not recognised, the storno bill would pass for a sale; were "BAR"
    // missed, the cash sales of 15,00 would drop out.
    const QList<Place> places = {
        {"cash summary: cash sales (Cashmode against \"Bar\")", formatAmount(panel.cashSales), "15,00"},
        {"cash summary: expected cash", formatAmount(panel.expected), "65,00"},
        {"closing row: TotalSumBar (Cashmode)", formatAmount(column("TotalSumBar")), "15,00"},
        {"closing row: TotalSumEC (Cashmode)", formatAmount(column("TotalSumEC")), "29,70"},
        {"closing row: StornoSum (Artikel against \"Storno\")", formatAmount(column("StornoSum")), "-6,50"},
        {"closing row: MengeRechnung (Artikel, in SQL)", QString::number(column("MengeRechnung")), "2"},
        {"report: cash target (Cashmode)", reportValue(rows, "Kassenendbestand (Soll):"), money("65,00")},
        {"report: payment method BAR (ZMNAME against Cashmode)", reportValue(rows, "BAR:"), money("15,00")},
        {"report: storno (Artikel)", reportValue(rows, "Storno:", 1), money("6,50")},
        {"report: sold quantity (Artikel)", reportValue(rows, "Anzahl Artikel:"), "7"},
    };
    for (const Place& p : places)
        QVERIFY2(p.actual == p.expected, qPrintable(QStringLiteral("%1: %2").arg(p.where, p.actual)));
}

// QTEST_MAIN supplies main and runs the class. The .moc file has to be included after the class
// because a Q_OBJECT class defined in a .cpp has its generated code compiled here.
QTEST_MAIN(tst_zclosing)
#include "tst_zclosing.moc"
