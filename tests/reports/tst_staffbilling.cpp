/*
 * Checks the settlement of a staff member, the category list and the X report on one fixed day of
 * six bills and nine lines whose sums can be followed by hand. insertFixtureDay writes the day,
 * buildStaffBillingView and buildXReportView turn it into rows of caption and amount, and the
 * tests compare either the whole list or single captions through valueOf. The two reports count
 * cancellations and articles differently, so their expected lists must not be copied from one
 * another. The last test follows an X report from the panel to the bytes of the receipt printer,
 * which go to a file.
 */
#include "core/database.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "core/sqldialect.h"
#include "dbfixture.h"
#include "printing/printerslots.h"
#include "reports/staffbilling.h"
#include "reports/xreportpanel.h"
#include "reports/xreportprint.h"
#include "testsupport.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTreeWidget>
#include <QtTest>

// The fixture day, 10.03.2026 (rates 19 % and 7 %; Bar and EC-Karte active,
// Kreditkarte not).  Line VAT t = v - 100 v / (100 + rate), 3 decimals:
//
// bill staff kind     pay  guests tip  line (cat, PLU, price x qty, rate, mode, flag)     v       t
// 101  1    bill      Bar  2      1.50 L1 cat2 100  20.00 x  1 19% m1                      20.00   3.193
//                                      L2 cat1 101   5.00 x  2  7% m1 Storno=yes          10.00   0.654
// 102  1    bill      EC   -      0    L3 cat3 102   4.00 x  1  7% m2                       4.00   0.262
//                                      L4 cat0 KRT  -0.40 x  1  7% m0                      -0.40  -0.026
// 103  1    storno    Bar  -      0.50 L5 cat1 101   5.00 x -2  7% m1                     -10.00  -0.654
// 104  2    bill      Bar  3      2.00 L6 cat2 200  30.00 x  1 19% m1                      30.00   4.790
//                                      L7 cat3 300   3.50 x  2  7% m2                       7.00   0.458
// 105  2    deposit   Bar  -      -    L8 cat0 ""   50.00 x  1  0% m0                      50.00   0
// 106  1    withdraw. Bar  -      0    L9 cat0 ""  -10.00 x  1  0% m0                     -10.00   0
namespace {

// A row of tbl_bestellungen. Guests and tip are QVariant because an empty value differs from 0 in
// the table: bill 102 has no guest number and still counts as one guest.
struct Bill {
    int id, staff;
    const char* time;
    const char* artikel;
    int eingabe, ausgabe;
    const char* cashmode;
    QVariant guests, tip;
};
// A row of tbl_vwaren. Date and staff are missing here, as insertFixtureDay takes them from the
// bill. Mode 1 is summed under Speisen, mode 2 under Theke, and mode 0 under neither.
struct Line {
    int id, bill, cat;
    const char* plu;
    const char* name;
    double price;
    int qty;
    double rate;
    int mode, storno;
};

// The expected figures refer to these IDs. Bill 103 is a bill of its own that takes back the two
// soups, while the soup line of bill 101 is only flagged: two forms of cancelling that the reports
// treat separately.
const QList<Bill> kBills = {
    {101, 1, "10:00:00", "", 0, 0, "Bar", 2, 1.5},
    {102, 1, "11:00:00", "", 0, 0, "EC-Karte", QVariant(), 0.0},
    {103, 1, "12:00:00", "Storno", 0, 0, "Bar", QVariant(), 0.5},
    {104, 2, "13:00:00", "", 0, 0, "Bar", 3, 2.0},
    {105, 2, "14:00:00", "Einlage", 1, 0, "Bar", QVariant(), QVariant()},
    {106, 1, "15:00:00", "Entnahme", 0, 1, "Bar", QVariant(), 0.0},
};
// Numbered as L1 to L9 in the table above and in the notes beside the expected amounts. A changed
// price or quantity here has to be followed through those lists by hand.
const QList<Line> kLines = {
    {1, 101, 2, "100", "Schnitzel", 20.0, 1, 19, 1, 0}, {2, 101, 1, "101", "Suppe", 5.0, 2, 7, 1, 1},
    {3, 102, 3, "102", "Eis", 4.0, 1, 7, 2, 0},         {4, 102, 0, "KRT", "K-Rabatt 10%", -0.4, 1, 7, 0, 0},
    {5, 103, 1, "101", "Suppe", 5.0, -2, 7, 1, 0},      {6, 104, 2, "200", "Steak", 30.0, 1, 19, 1, 0},
    {7, 104, 3, "300", "Kaffee", 3.5, 2, 7, 2, 0},      {8, 105, 0, "", "Einlage", 50.0, 1, 0, 0, 0},
    {9, 106, 0, "", "Entnahme", -10.0, 1, 0, 0, 0},
};

// A moment on the given day of March 2026. The time must have the form HH:mm:ss; day 11 with
// 00:00:00 serves as the end of the fixture day.
QDateTime at(const char* time, int day = 10) {
    return QDateTime(QDate(2026, 3, day), QTime::fromString(QString::fromLatin1(time), "HH:mm:ss"));
}

// Runs one statement on the program's connection, with the values bound in the order of the
// question marks. In a helper, QFAIL marks the test as failed but leaves only this function, so
// the calling test carries on after it.
void exec(const QString& sql, const QVariantList& values = {}) {
    QSqlQuery q(objConn());
    bool ok = false;
    if (values.isEmpty()) {
        ok = q.exec(sql);
    } else {
        q.prepare(sql);
        for (const QVariant& v : values)
            q.addBindValue(v);
        ok = q.exec();
    }
    if (!ok) QFAIL(qPrintable(sql + ": " + q.lastError().text()));
}

// Needs the schema and base data of the test database, and is called once after it is opened. The
// bills use fixed IDs, so a second call on the same database would collide with them.
void insertFixtureDay() {
    const QSqlDatabase db = objConn();
    // The rate table is emptied first, so that the reports show exactly the two rates of the
    // fixture and no others in their rate rows.
    exec("DELETE FROM tbl_Tax");
    exec("INSERT INTO tbl_Tax (Tax, bez) VALUES (19, 'A')");
    exec("INSERT INTO tbl_Tax (Tax, bez) VALUES (7, 'B')");
    // Switched off to show that an inactive payment method gets no block: the expected lists have
    // blocks for Bar and EC-Karte alone.
    exec("UPDATE TBL_ZAHLUNG SET ZMAKTIV = 0 WHERE ZMNAME = 'Kreditkarte'");
    for (const Bill& b : kBills) {
        // An empty guest number or tip is bound as a null value of its number type and arrives as
        // NULL. Binding 0 would change the guest count, since a bill without a number counts as
        // one guest.
        exec("INSERT INTO tbl_bestellungen (ID, Rechnungsnr, PersonalID, Datum, Artikel, Eingabe, Ausgabe, "
             "Cashmode, GastMenge, Trinkgeld, Zabschlag) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '0')",
             {b.id, QString::number(b.id), b.staff, sql::dateValue(db, at(b.time)),
              QString::fromLatin1(b.artikel), b.eingabe, b.ausgabe, QString::fromLatin1(b.cashmode),
              b.guests.isValid() ? b.guests : QVariant(QMetaType::fromType<int>()),
              b.tip.isValid() ? b.tip : QVariant(QMetaType::fromType<double>())});
    }
    for (const Line& l : kLines) {
        // Looks up the bill of the line for its time and staff number. The bill number in kLines
        // has to exist in kBills; otherwise the line would take the date and staff of the first
        // bill.
        const Bill& b = kBills.at([&] {
            for (int i = 0; i < kBills.size(); ++i)
                if (kBills.at(i).id == l.bill) return i;
            return 0;
        }());
        exec("INSERT INTO tbl_vwaren (ID, BonNr, CatID, PLU, ProdName, ProdPrice, ProdVol, ProdTax, Mode, "
             "Storno, "
             "Date, KellnerID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
             {l.id, l.bill, l.cat, QString::fromLatin1(l.plu), QString::fromLatin1(l.name), l.price, l.qty,
              l.rate, l.mode, l.storno, sql::dateValue(db, at(b.time)), QString::number(b.staff)});
    }
}

// Makes one text per row with the cells divided by |, so that a failed comparison shows the row in
// readable form. An empty amount leaves the divider at the end, as in "Bediener: Anna|".
QStringList joined(const SettlementRows& rows) {
    QStringList out;
    for (const SettlementRow& r : rows)
        out.append(r.join('|'));
    return out;
}

// The value of the first row with that caption.
QString valueOf(const SettlementRows& rows, const QString& caption) {
    for (const SettlementRow& r : rows)
        if (r.value(0) == caption) return r.value(1);
    // A text of its own for a row that is not there, as a row with an empty amount gives "". The
    // tests use it to demand that a row is absent.
    return QStringLiteral("<missing>");
}

// The summary of staff member 1 in full (totals: gross 20+10+4-0.4-10 =
// 23.60; VAT 3.193+0.654+0.262-0.026-0.654 = 3.429 -> 3.43; net 20.17).
const QStringList kSummaryStaff1 = {
    "Von: 10.03.2026 00:00:00|",
    "Bis: 11.03.2026 00:00:00|",
    "Bediener: Anna|",
    "|",
    "Gesamtumsatz:|23,60 CHF",
    "Netto:|20,17 CHF",
    "MwSt. gesamt:|3,43 CHF",
    "davon MwSt. 19%: |3,19 CHF", // L1
    "davon MwSt. 7%: |0,24 CHF",  // .654+.262-.026-.654 = .236
    "|",
    "Bar:|20,00 CHF",              // L1+L2+L5 = 20+10-10
    "davon ohne MwSt.:|16,81 CHF", // 20.00-3.19
    "davon MwSt.:|3,19 CHF",       // 3.193+.654-.654
    "davon mit MwSt.19%: |20,00 CHF",
    "davon ohne MwSt.19%: |16,81 CHF",
    "davon MwSt.19%: |3,19 CHF",
    "davon mit MwSt.7%: |0,00 CHF",
    "davon ohne MwSt.7%: |0,00 CHF",
    "davon MwSt.7%: |0,00 CHF",
    "|",
    "EC-Karte:|3,60 CHF",         // L3+L4 = 4-0.4
    "davon ohne MwSt.:|3,36 CHF", // 3.60-0.24
    "davon MwSt.:|0,24 CHF",      // .262-.026
    "davon mit MwSt.19%: |0,00 CHF",
    "davon ohne MwSt.19%: |0,00 CHF",
    "davon MwSt.19%: |0,00 CHF",
    "davon mit MwSt.7%: |3,60 CHF",
    "davon ohne MwSt.7%: |3,36 CHF",
    "davon MwSt.7%: |0,24 CHF",
    "|",
    "Storno:|-10,00 CHF", // L2 (flagged), not the storno bill
    "Storno MwSt.:|-0,65 CHF",
    "Storno Anzahl:|2",
    "Anzahl Rechnungen:|2",   // 101, 102
    "Anzahl Artikel:|1",      // L1+L3+L4+L5 = 1+1+1-2 (L2 flagged)
    "Kundenrabatt:|0,40 CHF", // -(-0.40)
    "|",
    "Speisen:|1", // L1+L2+L5 = 1+2-2
    "Gesamt Speisen:|20,00 CHF",
    "davon MwSt.:|3,19 CHF",
    "davon ohne MwSt.:|16,81 CHF",
    "|",
    "Theke:|1",
    "Gesamt Theke:|4,00 CHF",
    "davon MwSt.:|0,26 CHF",
    "davon ohne MwSt.:|3,74 CHF", // 4-0.262
    "|",
    "Anzahl Einlagen:|0",
    "Einlagen:|0,00 CHF",
    "Anzahl Entnahmen:|1",
    "Entnahmen:|10,00 CHF",
    "Kundenanzahl:|3", // 2 + 1 (bill 102 without a guest number)
    "|",
    "Bargeld in der Kasse:|10,00 CHF", // L1+L2+L5+L9 = 20+10-10-10
};

// The category list for all staff in full: category 0 (L4, L8, L9) gives
// way to category 1; category 1 = L2+L5 = 10-10, cancelled L2; category 2 =
// L1+L6 = 50, VAT 3.193+4.790; category 3 = L3+L7 = 11, VAT .262+.458.
const QStringList kCategoriesAll = {
    "||Von: 10.03.2026 00:00:00|",
    "||Bis: 11.03.2026 00:00:00|",
    "||Bediener: Alle|",
    "|||",
    "|1|Vorspeisen|0,00 CHF",
    "||davon MwSt. |0,00 CHF",
    "||Storno:|-10,00 CHF",
    "||Storno MwSt.:|-0,65 CHF",
    "|2|Hauptgerichte|50,00 CHF",
    "||davon MwSt. |7,98 CHF",
    "|3|Desserts|11,00 CHF",
    "||davon MwSt. |0,72 CHF",
    "||Rabatt:|-0,40 CHF",
    "||davon MwSt. |-0,03 CHF",
    "||--------------------------------------------|--------------------",
    "||Gesamt:|60,60 CHF", // 23.60 + 37.00
    "||Netto:|51,92 CHF",  // 60.60 - 8.68
    "||MwSt.:|8,68 CHF",   // 3.429 + 5.248 = 8.677
};

} // namespace

// The database tests open a new database for each data row and fill it themselves, so they may
// rename payment methods or drop a table without touching their neighbours.
class TestStaffBilling : public QObject {
    Q_OBJECT
private slots:
    // The global language decides the captions, and the expected lists hold the German ones.
    void initTestCase() { strLanguage = QStringLiteral("german"); }
    void staffSettlement_data();
    void staffSettlement();
    void staffSettlementFull_data();
    void staffSettlementFull();
    void xReport_data();
    void xReport();
    void ratesWithCommaAndNamesWithoutCase_data();
    void ratesWithCommaAndNamesWithoutCase();
    void monthPeriod();
    void rowText_data();
    void rowText();
    void printedReport();
};

// The expected entries have the form caption=amount. The caption must match to the last character,
// including the blank behind the colon in "davon MwSt. 19%: ". An entry that ends in = asks for a
// row with an empty amount.
void TestStaffBilling::staffSettlement_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<QString>("staffId");
    QTest::addColumn<QStringList>("expected"); // caption=value of the first row with that caption
    for (TestBackend b : testBackends()) {
        // Staff 2: L6+L7 = 37.00, VAT 4.790+0.458 = 5.248; deposit L8 in cash.
        QTest::newRow(rowName(b, "staff 2")) << b << "2"
                                             << QStringList{"Bediener: Ben=",
                                                            "Gesamtumsatz:=37,00 CHF",
                                                            "Netto:=31,75 CHF",
                                                            "MwSt. gesamt:=5,25 CHF",
                                                            "davon MwSt. 19%: =4,79 CHF",
                                                            "davon MwSt. 7%: =0,46 CHF",
                                                            "Bar:=37,00 CHF",
                                                            "EC-Karte:=0,00 CHF",
                                                            "Storno:=0,00 CHF",
                                                            "Storno Anzahl:=0",
                                                            "Anzahl Rechnungen:=1",
                                                            "Anzahl Artikel:=3",
                                                            "Kundenrabatt:=<missing>",
                                                            "Speisen:=1",
                                                            "Gesamt Theke:=7,00 CHF",
                                                            "Anzahl Einlagen:=1",
                                                            "Einlagen:=50,00 CHF",
                                                            "Anzahl Entnahmen:=0",
                                                            "Kundenanzahl:=3",
                                                            "Bargeld in der Kasse:=87,00 CHF"}; // 30+7+50
        // All: staff 1 + staff 2.
        QTest::newRow(rowName(b, "all")) << b << "0"
                                         << QStringList{"Bediener: Alle=",
                                                        "Gesamtumsatz:=60,60 CHF",
                                                        "Netto:=51,92 CHF",
                                                        "MwSt. gesamt:=8,68 CHF",
                                                        "davon MwSt. 19%: =7,98 CHF", // 3.193+4.790
                                                        "davon MwSt. 7%: =0,69 CHF",  // .236+.458
                                                        "Bar:=57,00 CHF",             // 20+37
                                                        "EC-Karte:=3,60 CHF",
                                                        "Storno:=-10,00 CHF",
                                                        "Storno Anzahl:=2",
                                                        "Anzahl Rechnungen:=3",
                                                        "Anzahl Artikel:=4",
                                                        "Kundenrabatt:=0,40 CHF",
                                                        "Speisen:=2", // 1+2-2+1
                                                        "Gesamt Speisen:=50,00 CHF",
                                                        "Gesamt Theke:=11,00 CHF",
                                                        "Anzahl Einlagen:=1",
                                                        "Anzahl Entnahmen:=1",
                                                        "Entnahmen:=10,00 CHF",
                                                        "Kundenanzahl:=6",
                                                        "Bargeld in der Kasse:=97,00 CHF"};
        // An empty period: zero totals, none of the conditional rows.
        QTest::newRow(rowName(b, "empty period"))
            << b << "0"
            << QStringList{"Gesamtumsatz:=0,00 CHF",        "Anzahl Rechnungen:=0", "Anzahl Artikel:=0",
                           "Kundenrabatt:=<missing>",       "Speisen:=<missing>",   "Theke:=<missing>",
                           "Bargeld in der Kasse:=0,00 CHF"};
    }
}

void TestStaffBilling::staffSettlement() {
    QFETCH(TestBackend, backend);
    QFETCH(QString, staffId);
    QFETCH(QStringList, expected);
    KASSE_TEST_DATABASE(db, backend);
    // The expected lists contain the row Kundenanzahl, so the guest setting is switched on before
    // the view is built.
    setSetting("GLOBAL", "Gastprotokoll", "1");
    insertFixtureDay();
    // The period has no column of its own but is taken from the name of the data row. Renaming
    // "empty period" would run that row on the fixture day and fail it.
    const bool empty = QByteArray(QTest::currentDataTag()).endsWith("empty period");
    const QString from = empty ? "11.03.2026 00:00:00" : "10.03.2026 00:00:00";
    const QString to = empty ? "12.03.2026 00:00:00" : "11.03.2026 00:00:00";
    // For staff ID 0 the text "x" is passed on purpose: the header must read "Bediener: Alle",
    // whatever the caller hands over. For staff member 2 the passed name is shown.
    const StaffBillingView view = buildStaffBillingView(from, to, staffId, staffId == "2" ? "Ben" : "x");
    QVERIFY2(view.ok(), qPrintable(view.error));
    for (const QString& e : expected) {
        // Splits at the first =, looks the caption up and puts the entry together again, so a
        // failure shows caption and amount and not just two amounts.
        const QString caption = e.section('=', 0, 0);
        QCOMPARE(caption + "=" + valueOf(view.summary, caption), e);
    }
    if (empty) {
        // Header rows, no block, the rule and zero totals.
        QCOMPARE(view.categories.size(), 8);
        QCOMPARE(view.categories.at(5).join('|'), QString("||Gesamt:|0,00 CHF"));
    }
}

// Lines of older or imported data may have no category at all (CatID
// NULL): they count as category 0, whatever order the backend gives NULL.
void TestStaffBilling::staffSettlementFull_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<bool>("withoutCategory");
    for (TestBackend b : testBackends()) {
        QTest::newRow(rowName(b, "fixture day")) << b << false;
        QTest::newRow(rowName(b, "category 0 stored as NULL")) << b << true;
    }
}

// Compares the complete lists, so an extra, missing or moved row fails as well as a wrong amount.
// Both data rows expect the same result.
void TestStaffBilling::staffSettlementFull() {
    QFETCH(TestBackend, backend);
    QFETCH(bool, withoutCategory);
    KASSE_TEST_DATABASE(db, backend);
    setSetting("GLOBAL", "Gastprotokoll", "1");
    insertFixtureDay();
    // Turns the discount, the deposit and the withdrawal into lines without a category. If NULL
    // were sorted or grouped apart from 0, the category list would gain or lose a block.
    if (withoutCategory) exec("UPDATE tbl_vwaren SET CatID = NULL WHERE CatID = 0");
    const QString from = "10.03.2026 00:00:00", to = "11.03.2026 00:00:00";
    // The administration area shows the staff text as passed.
    const StaffBillingView one = buildStaffBillingView(from, to, "1", "Anna", StaffBillingPlace::AdminArea);
    QVERIFY2(one.ok(), qPrintable(one.error));
    QCOMPARE(joined(one.summary), kSummaryStaff1);
    const StaffBillingView all = buildStaffBillingView(from, to, "0", "Alle Bediener");
    QVERIFY2(all.ok(), qPrintable(all.error));
    QCOMPARE(joined(all.categories), kCategoriesAll);
    // Staff 1's category list: category 0 (L4, L9) gives way to category 1.
    const QStringList cats = joined(one.categories);
    // The four header rows come first, so index 4 is the first category. Its 0,00 is the soup of
    // 10.00 and its return of -10.00.
    QCOMPARE(cats.at(4), QString("|1|Vorspeisen|0,00 CHF"));
    QVERIFY(cats.contains("||Rabatt:|-0,40 CHF"));
    QVERIFY(!cats.contains("||Sonstige:|-10,00 CHF")); // the withdrawal is no sale
    QCOMPARE(cats.last(), QString("||MwSt.:|3,43 CHF"));

    // A failing query is an error, not an empty day.
    exec("DROP TABLE tbl_vwaren");
    const StaffBillingView failed = buildStaffBillingView(from, to, "0", "");
    QVERIFY(!failed.ok());
    // On failure the rows stay empty, so that a broken query cannot be taken for a day with little
    // turnover.
    QVERIFY(failed.summary.isEmpty());
}

void TestStaffBilling::ratesWithCommaAndNamesWithoutCase_data() {
    QTest::addColumn<TestBackend>("backend");
    for (TestBackend b : testBackends())
        QTest::newRow(rowName(b, "7,7 %, BAR, STORNO")) << b;
}

// Two things that are easily lost in a query: a rate with decimals must be found as a number and
// shown with a comma, and "BAR" and "STORNO" must be treated like the "Bar" and "Storno" the
// reports look for.
void TestStaffBilling::ratesWithCommaAndNamesWithoutCase() {
    QFETCH(TestBackend, backend);
    KASSE_TEST_DATABASE(db, backend);
    setSetting("GLOBAL", "Gastprotokoll", "1");
    insertFixtureDay();
    // The 7 % rate becomes 7,7 % (stored as a number), the cash method and
    // its bills "BAR", the storno bill "STORNO".
    exec("UPDATE tbl_Tax SET Tax = 7.7 WHERE Tax = 7");
    exec("UPDATE tbl_vwaren SET ProdTax = 7.7 WHERE ProdTax = 7");
    // Method table and bills both get the new spelling, so the block finds its bills by name. The
    // cash in the drawer is the harder case, since it is compared with the fixed word "Bar".
    exec("UPDATE TBL_ZAHLUNG SET ZMNAME = 'BAR' WHERE ZMNAME = 'Bar'");
    exec("UPDATE tbl_bestellungen SET Cashmode = 'BAR' WHERE Cashmode = 'Bar'");
    exec("UPDATE tbl_bestellungen SET Artikel = 'STORNO' WHERE Artikel = 'Storno'");
    const QString from = "10.03.2026 00:00:00", to = "11.03.2026 00:00:00";
    const StaffBillingView view = buildStaffBillingView(from, to, "1", "Anna");
    QVERIFY2(view.ok(), qPrintable(view.error));
    const XReportView x = buildXReportView(objConn(), at("00:00:00"), at("00:00:00", 11), XReportOpenPeriod, 1, "Anna");
    QVERIFY2(x.ok(), qPrintable(x.error));

    // Gross figures as on the fixture day; captions with the decimal comma.
    auto present = [](const SettlementRows& rows, const QString& caption) {
        return QString(valueOf(rows, caption) == "<missing>" ? "missing" : "present");
    };
    struct Place {
        const char* where;
        QString actual;
        QString expected;
    };
    // The gross amounts do not depend on the rate, so they must be those of the fixture day: 10 +
    // 4 - 0.40 - 10 = 3.60 at the lower rate, and 20.00 in cash.
    const QList<Place> places = {
        {"settlement: rate caption", present(view.summary, "davon MwSt. 7,7%: "), "present"},
        {"settlement: method BAR (ZMNAME against Cashmode)", valueOf(view.summary, "BAR:"), "20,00 CHF"},
        {"settlement: method rate caption", valueOf(view.summary, "davon mit MwSt.7,7%: "), "0,00 CHF"},
        {"settlement: cash in the drawer (Cashmode against \"Bar\")",
         valueOf(view.summary, "Bargeld in der Kasse:"), "10,00 CHF"},
        {"settlement: bills (Artikel against \"Storno\")", valueOf(view.summary, "Anzahl Rechnungen:"), "2"},
        {"settlement: guests (Artikel)", valueOf(view.summary, "Kundenanzahl:"), "3"},
        {"X report: rate caption", valueOf(x.rows, "Umsatz 7,7%: "), "3,60 CHF"},
        {"X report: method BAR", valueOf(x.rows, "BAR:"), "20,00 CHF"},
        {"X report: cash in the drawer", valueOf(x.rows, "Bargeld in der Kasse:"), "10,00 CHF"},
    };
    // One loop for both reports; the message names the place, since a bare difference would not
    // tell which of the comparisons failed.
    for (const Place& p : places)
        QVERIFY2(p.actual == p.expected, qPrintable(QStringLiteral("%1: %2").arg(p.where, p.actual)));
    for (const QStringList& rows : {joined(view.summary), joined(x.rows)})
        for (const QString& r : rows)
            QVERIFY2(!r.contains("7.7"), qPrintable(r));
}

void TestStaffBilling::xReport_data() {
    QTest::addColumn<TestBackend>("backend");
    for (TestBackend b : testBackends())
        QTest::newRow(rowName(b, "fixture day")) << b;
}

// First the full list for staff member 1, then the same day again after a closing, then as a
// month. The later parts change the data step by step and depend on that order.
void TestStaffBilling::xReport() {
    QFETCH(TestBackend, backend);
    KASSE_TEST_DATABASE(db, backend);
    setSetting("GLOBAL", "Gastprotokoll", "1");
    insertFixtureDay();
    const QDateTime from = at("00:00:00"), to = at("00:00:00", 11);
    const XReportView x = buildXReportView(objConn(), from, to, XReportOpenPeriod, 1, "Anna");
    QVERIFY2(x.ok(), qPrintable(x.error));
    // Staff 1 in the X report's own counting.
    const QStringList expected = {"Von: 10.03.2026 00:00:00|",
                                  "Bis: 11.03.2026 00:00:00|",
                                  "|",
                                  "Bediener:|Anna",
                                  "|",
                                  "Gesamtumsatz:|23,60 CHF",
                                  "Umsatz 19%: |20,00 CHF",
                                  "Umsatz 7%: |3,60 CHF", // 10+4-0.4-10
                                  "Netto:|20,17 CHF",
                                  "MwSt. gesamt:|3,43 CHF",
                                  "davon MwSt. 19%: |3,19 CHF",
                                  "davon MwSt. 7%: |0,24 CHF",
                                  "|",
                                  "Bar:|20,00 CHF",
                                  "davon ohne MwSt.:|16,81 CHF", // 20 - 3.193 (3 decimals)
                                  "davon MwSt.:|3,19 CHF",
                                  "davon mit MwSt.19%: |20,00 CHF",
                                  "davon ohne MwSt.19%: |16,81 CHF",
                                  "davon MwSt.19%: |3,19 CHF",
                                  "davon mit MwSt.7%: |0,00 CHF",
                                  "davon ohne MwSt.7%: |0,00 CHF",
                                  "davon MwSt.7%: |0,00 CHF",
                                  "|",
                                  "EC-Karte:|3,60 CHF",
                                  "davon ohne MwSt.:|3,36 CHF",
                                  "davon MwSt.:|0,24 CHF", // (4-3.738)+(-0.4+0.374)
                                  "davon mit MwSt.19%: |0,00 CHF",
                                  "davon ohne MwSt.19%: |0,00 CHF",
                                  "davon MwSt.19%: |0,00 CHF",
                                  "davon mit MwSt.7%: |3,60 CHF",
                                  "davon ohne MwSt.7%: |3,36 CHF",
                                  "davon MwSt.7%: |0,24 CHF",
                                  "|",
                                  "Trinkgeld:|2,00 CHF", // 1.50 + 0.50 of the storno bill
                                  "Kundenrabatt:|0,40 CHF",
                                  "Storno:|10,00 CHF", // -(L5 = -10): the storno bill's own lines
                                  "Storno MwSt.:|0,65 CHF",
                                  "Storno Anzahl:|-2",
                                  "Anzahl Rechnungen:|2",
                                  "Anzahl Artikel:|5", // L1+L2+L3+L4 = 1+2+1+1; not the storno bill
                                  "|",
                                  "Speisen:|1",
                                  "Gesamt Speisen:|20,00 CHF",
                                  "davon MwSt.:|3,19 CHF",
                                  "davon ohne MwSt.:|16,81 CHF",
                                  "|",
                                  "Theke:|1",
                                  "Gesamt Theke:|4,00 CHF",
                                  "davon MwSt.:|0,26 CHF",
                                  "davon ohne MwSt.:|3,74 CHF",
                                  "|",
                                  "Anzahl Einlagen:|0",
                                  "Einlagen:|0,00 CHF",
                                  "Anzahl Entnahmen:|1",
                                  "Entnahmen:|10,00 CHF",
                                  "Kundenanzahl:|3",
                                  "Bargeld in der Kasse:|10,00 CHF"};
    // Compared with kSummaryStaff1, turnover, VAT and cash agree, but the cancellation rows do
    // not. The settlement reports the flagged line L2 as -10.00 with count 2; the X report reports
    // the lines of the storno bill, L5, as 10.00 with count -2. It also adds the tips and the
    // turnover per rate.
    QCOMPARE(joined(x.rows), expected);

    // A Z closing at 11:30 took bills 101 and 102: the open period starts
    // where it ended and the X report holds the storno bill and the
    // withdrawal only; the month report of the same day still has them all.
    exec("INSERT INTO tbl_zabschlag (Nr, DatumVon, DatumBis) VALUES ('1', ?, ?)",
         {sql::dateValue(objConn(), from), sql::dateValue(objConn(), at("11:30:00"))});
    // A closing marks its bills with its number. Here that goes along with the closing's end at
    // 11:30, which lies between bill 102 at 11:00 and bill 103 at 12:00.
    exec("UPDATE tbl_bestellungen SET Zabschlag = '1' WHERE ID IN (101, 102)");
    // Reads the end of the closing just written, 11:30, from the database.
    const QDateTime start = xReportOpenPeriodStart();
    QCOMPARE(start, at("11:30:00"));
    const XReportView open = buildXReportView(objConn(), start, to, XReportOpenPeriod, 1, "Anna");
    // An empty result means that the header row is there, because it has no amount. A missing row
    // would give "<missing>".
    QCOMPARE(valueOf(open.rows, "Von: 10.03.2026 11:30:00"), QString());
    QCOMPARE(valueOf(open.rows, "Anzahl Rechnungen:"), QString("0"));
    // What is left is the returned soup, -10.00. The withdrawal of 10.00 is no turnover, but it
    // lowers the cash in the drawer to -20.00.
    QCOMPARE(valueOf(open.rows, "Gesamtumsatz:"), QString("-10,00 CHF"));
    QCOMPARE(valueOf(open.rows, "Bargeld in der Kasse:"), QString("-20,00 CHF")); // L5 + L9
    // Bills that are not yet closed but lie before the closing's end stay out too.
    exec("UPDATE tbl_bestellungen SET Zabschlag = '0' WHERE ID = 101");
    // Bill 101 is open again but dated 10:00, before the start of 11:30. The open period thus
    // needs both conditions: not closed, and not older than the start.
    QCOMPARE(valueOf(buildXReportView(objConn(), start, to, XReportOpenPeriod, 1, "Anna").rows,
                     "Anzahl Rechnungen:"),
             QString("0"));
    // Bill 102 still carries closing 1 and is counted all the same, so the month goes by date
    // alone and gives both bills of staff member 1.
    const XReportView month = buildXReportView(objConn(), monthReportStart(from.date()),
                                               monthReportEnd(from.date()), XReportMonth, 1, "Anna");
    QCOMPARE(valueOf(month.rows, "Anzahl Rechnungen:"), QString("2"));
    QCOMPARE(valueOf(month.rows, "Gesamtumsatz:"), QString("23,60 CHF"));
    QCOMPARE(valueOf(month.rows, "Bargeld in der Kasse:"), QString("<missing>")); // month: no cash row
    // The month's last second is in the month report.
    exec("UPDATE tbl_bestellungen SET Datum = ? WHERE ID = 104",
         {sql::dateValue(objConn(), QDateTime(QDate(2026, 3, 31), QTime(23, 59, 59)))});
    // The bill was moved to 23:59:59 on the 31st, exactly the end that monthReportEnd gives. It
    // counts only if that end is inclusive.
    QCOMPARE(valueOf(buildXReportView(objConn(), monthReportStart(from.date()), monthReportEnd(from.date()),
                                      XReportMonth, 2, "Ben")
                         .rows,
                     "Anzahl Rechnungen:"),
             QString("1"));
}

// Any day of the month leads to the same bounds. December must end in its own year, and February
// 2028 has 29 days.
void TestStaffBilling::monthPeriod() {
    QCOMPARE(monthReportStart(QDate(2026, 12, 17)), QDateTime(QDate(2026, 12, 1), QTime(0, 0)));
    QCOMPARE(monthReportEnd(QDate(2026, 12, 17)), QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)));
    QCOMPARE(monthReportEnd(QDate(2028, 2, 3)), QDateTime(QDate(2028, 2, 29), QTime(23, 59, 59)));
}

// A printed row has a caption column of 28 characters, followed by the amount set to the right in
// 13. "Gesamtumsatz:" has 13 characters and gets 15 blanks, "23,60 CHF" has 9 and gets 4 in front.
void TestStaffBilling::rowText_data() {
    QTest::addColumn<QStringList>("row");
    QTest::addColumn<QString>("text");
    // One character short of the column, so the two rows built on it test both sides of the limit:
    // one blank is added, or the first extra letter still fits and the rest is cut.
    const QString c27 = "davon ohne MwSt.19%: 123456"; // 27 characters
    QTest::newRow("caption and amount")
        << QStringList{"Gesamtumsatz:", "23,60 CHF"} << "Gesamtumsatz:" + QString(15, ' ') + "    23,60 CHF";
    QTest::newRow("27 characters are padded") << QStringList{c27, "1"} << c27 + " " + QString(12, ' ') + "1";
    QTest::newRow("longer captions are cut to 28") << QStringList{c27 + "ABC", ""} << c27 + "A";
    // The caption column is filled up even when empty, but an empty amount adds no blanks of its
    // own, so the row ends after 28 characters.
    QTest::newRow("empty cells print nothing") << QStringList{"", ""} << QString(28, ' ');
    // The amount has 16 characters and exceeds its 13. Only captions are cut; a shortened amount
    // would print a wrong figure.
    QTest::newRow("a long amount stays whole") << QStringList{"Gesamtumsatz:", "1.234.567,89 CHF"}
                                               << "Gesamtumsatz:" + QString(15, ' ') + "1.234.567,89 CHF";
}

void TestStaffBilling::rowText() {
    QFETCH(QStringList, row);
    QFETCH(QString, text);
    QCOMPARE(xReportRowText(row), text);
}

// Runs on SQLite alone, as the rows themselves are tested on the other backends above. Here the
// path from the panel through the printer settings to the file is what counts.
void TestStaffBilling::printedReport() {
    KASSE_TEST_DATABASE(db, TestBackend::SQLite);
    insertFixtureDay();
    // The printer is a file in the folder of the test database. Numbers in brackets are byte
    // values in decimal: "(27)(64)" must arrive as 1B 40, the "\x1b@" at the start of the file,
    // and "(29)(86)(1)" as the three bytes at its end.
    for (const auto& [key, value] :
         QList<std::pair<const char*, const char*>>{{"BonPrinter", "file:xbericht.bin"},
                                                    {"BerichtPrint", "1"},
                                                    {"BPInitializes", "(27)(64)"},
                                                    {"BPLogoVorne", "0"},
                                                    {"BPTitleFont", "(16)"},
                                                    {"BPLinefeed", "(10)"},
                                                    {"BPCutter", "(29)(86)(1)"}})
        setSetting("DRUCKER", key, value);
    // The text of this file heads the printed slip, before the title.
    db.folder().writeFile("data/allbeleg_header.ini", "Gasthaus Zur Linde");
    // The panel is not told whose report to show but takes it from these globals, so they are set
    // before it is created. The expected 23,60 is the turnover of staff member 1.
    intKassenID = 1;
    strKellnerID = "181"; // terminal 1, staff member 1

    XReportPanel panel;
    // Before a report was opened the print button prints nothing.
    QVERIFY(!panel.printReport());
    QVERIFY(!QFile::exists(db.folder().path() + "/xbericht.bin"));

    // The 10th stands for its whole month: the printed header below starts at 01.03.2026.
    panel.showMonthReport(QDate(2026, 3, 10));
    QCOMPARE(panel.strXabMode(), QString("2"));
    QCOMPARE(valueOf(panel.rows(), "Gesamtumsatz:"), QString("23,60 CHF"));
    // The tree shows one entry per report row, so what is seen and what is printed come from the
    // same list.
    QCOMPARE(panel.list()->topLevelItemCount(), panel.rows().size());
    QVERIFY(panel.printReport());
    const QByteArray bytes = db.folder().readFile("xbericht.bin");
    // Compares the file with the bytes built directly from the same rows, which covers the way
    // through the slot. The checks that follow look at the content itself, since this one would
    // also pass if both sides were wrong alike.
    QCOMPARE(bytes, xReportBonBytes("Bedienerabrechnung", panel.rows(), readRoutedSlot("BerichtPrint")));
    QVERIFY(bytes.startsWith("\x1b@"));
    QVERIFY(bytes.contains("Gasthaus Zur Linde"));
    // The literal is split behind \x10 because a hex escape takes in every hex digit that follows,
    // and the B, e and d of the title would be read as part of it.
    QVERIFY(bytes.indexOf("Gasthaus Zur Linde") < bytes.indexOf("\x1b!\x10"
                                                                "Bedienerabrechnung\n"));
    // The font byte after the title is 0. A zero byte would end a plain C string, so the expected
    // bytes are put together from parts. The header text has 24 characters, filled up with 4
    // blanks to 28, and its empty amount adds nothing.
    QVERIFY(bytes.contains(QByteArray("\x1b!", 2) + '\0' + "Von: 01.03.2026 00:00:00" + QByteArray(4, ' ') +
                           "\n"));
    QVERIFY(bytes.contains("Gesamtumsatz:" + QByteArray(15, ' ') + "    23,60 CHF\n"));
    // "Trinkgeld:" has 10 characters and gets 18 blanks, "2,00 CHF" has 8 and gets 5, the same two
    // columns as in rowText_data.
    QVERIFY(bytes.contains("Trinkgeld:" + QByteArray(18, ' ') + "     2,00 CHF\n"));
    // The cut command has to be the last thing sent; anything printed after it would end up on the
    // next slip.
    QVERIFY(bytes.endsWith("\x1dV\x01"));
}

// The panel is a widget and needs the application object that QTEST_MAIN creates. The moc file has
// to be included after the class it belongs to.
QTEST_MAIN(TestStaffBilling)
#include "tst_staffbilling.moc"
