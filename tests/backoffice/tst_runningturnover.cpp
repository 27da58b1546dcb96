#include "backoffice/runningturnover.h"
#include "core/database.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "core/sqldialect.h"
#include "dbfixture.h"
#include "startpagefixture.h"
#include "testsupport.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

// The fixture day, 10.03.2026; the page is opened at 14:00:00.  Rates 19 %
// and 7 %.  Line VAT t = g - 100 g / (100 + rate), 3 decimals:
//
// bill time  kind      pay      guests tip   line (cat, PLU, price x qty, rate, mode)   g       t
// 1    10:00 bill      Bar      2      1.50  L1 cat2 100   20.00 x  1 19% m1          20.00   3.193
//                                            L2 cat1 101    5.00 x  2  7% m1          10.00   0.654
//                                            L7 cat0 ART    3.00 x  1 19% m0           3.00   0.479
// 2    11:00 bill      EC-Karte null   0     L3 cat3 102    4.00 x  1  7% m2           4.00   0.262
//                                            L4 cat0 KRT   -0.40 x  1  7% m0          -0.40  -0.026
// 3    12:00 Storno    Bar      -      0.50  L5 cat1 101    5.00 x -2  7% m1         -10.00  -0.654
// 4    13:00 deposit   Bar      -      0.25  L6 cat0 ""    50.00 x  2  0% m0         100.00   0
// 5    09:00 closed    Bar                   L8 cat2 100   99.00 x  1 19% m1          (not in the period)
// 6    14:00 bill      Bar      1            L9 cat2 100    7.00 x  1 19% m1          (at the period's end)
//
// Categories: 1 "Suppen", 2 a name of 30 characters, row 3 missing (category
// 3 has no name: row 3 holds ID 4).
namespace {

struct Bill {
    int id;
    const char* time;
    const char* artikel;
    int eingabe;
    const char* cashmode;
    QVariant guests, tip;
    const char* zabschlag;
};
struct Line {
    int id, bill, cat;
    const char* plu;
    double price;
    int qty;
    double rate;
    int mode;
};

const QList<Bill> kBills = {
    {1, "10:00:00", "", 0, "Bar", 2, 1.5, "0"},
    {2, "11:00:00", "", 0, "EC-Karte", QVariant(), 0.0, "0"},
    {3, "12:00:00", "Storno", 0, "Bar", QVariant(), 0.5, "0"},
    {4, "13:00:00", "Einlage", 1, "Bar", QVariant(), 0.25, "0"},
    {5, "09:00:00", "", 0, "Bar", 1, 0.0, "7"},
    {6, "14:00:00", "", 0, "Bar", 1, 0.0, "0"},
};
const QList<Line> kLines = {
    {1, 1, 2, "100", 20.0, 1, 19, 1}, {2, 1, 1, "101", 5.0, 2, 7, 1},   {7, 1, 0, "ART", 3.0, 1, 19, 0},
    {3, 2, 3, "102", 4.0, 1, 7, 2},   {4, 2, 0, "KRT", -0.4, 1, 7, 0},  {5, 3, 1, "101", 5.0, -2, 7, 1},
    {6, 4, 0, "", 50.0, 2, 0, 0},     {8, 5, 2, "100", 99.0, 1, 19, 1}, {9, 6, 2, "100", 7.0, 1, 19, 1},
};

QDateTime at(const char* time) {
    return QDateTime(QDate(2026, 3, 10), QTime::fromString(QString::fromLatin1(time), "HH:mm:ss"));
}

bool insertFixtureDay() {
    const QSqlDatabase db = objConn();
    bool ok = execOnMain("DELETE FROM tbl_Tax") &&
              execOnMain("INSERT INTO tbl_Tax (Tax, bez) VALUES (19, 'A')") &&
              execOnMain("INSERT INTO tbl_Tax (Tax, bez) VALUES (7, 'B')") &&
              execOnMain("UPDATE tbl_kategorien SET Catname = ? WHERE ID = 1", {QStringLiteral("Suppen")}) &&
              execOnMain("UPDATE tbl_kategorien SET Catname = ? WHERE ID = 2",
                         {QStringLiteral("Hauptgerichte mit Beilage und")}) &&
              execOnMain("DELETE FROM tbl_kategorien WHERE ID = 3");
    for (const Bill& b : kBills)
        ok = ok &&
             execOnMain(
                 "INSERT INTO tbl_bestellungen (ID, Rechnungsnr, PersonalID, Datum, Artikel, Eingabe, "
                 "Ausgabe, Cashmode, GastMenge, Trinkgeld, Zabschlag) VALUES (?, ?, 1, ?, ?, ?, 0, ?, ?, "
                 "?, ?)",
                 {b.id, QString::number(b.id), sql::dateValue(db, at(b.time)), QString::fromLatin1(b.artikel),
                  b.eingabe, QString::fromLatin1(b.cashmode),
                  b.guests.isValid() ? b.guests : QVariant(QMetaType::fromType<int>()), b.tip,
                  QString::fromLatin1(b.zabschlag)});
    for (const Line& l : kLines)
        ok =
            ok && execOnMain(
                      "INSERT INTO tbl_vwaren (ID, BonNr, CatID, PLU, ProdName, ProdPrice, ProdVol, ProdTax, "
                      "Mode, Storno, KellnerID) VALUES (?, ?, ?, ?, 'x', ?, ?, ?, ?, 0, '1')",
                      {l.id, l.bill, l.cat, QString::fromLatin1(l.plu), l.price, l.qty, l.rate, l.mode});
    // A line without a name is no sale line of the period.
    ok = ok && execOnMain("INSERT INTO tbl_vwaren (ID, BonNr, CatID, PLU, ProdPrice, ProdVol, ProdTax, Mode) "
                          "VALUES (10, 1, 2, '100', 500, 1, 19, 1)");
    return ok;
}

QStringList joined(const QList<QStringList>& rows) {
    QStringList out;
    for (const QStringList& r : rows)
        out.append(r.join('|'));
    return out;
}

void compareLists(const QStringList& actual, const QStringList& expected) {
    for (qsizetype i = 0; i < qMin(actual.size(), expected.size()); ++i)
        QCOMPARE(actual.at(i), expected.at(i));
    QCOMPARE(actual.size(), expected.size());
}

} // namespace

class tst_RunningTurnover : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { strLanguage = QStringLiteral("german"); }
    void totals_data();
    void totals();
    void categories_data();
    void categories();
    void emptyPeriod_data() { backends(); }
    void emptyPeriod();

private:
    void backends();
};

void tst_RunningTurnover::backends() {
    QTest::addColumn<TestBackend>("backend");
    for (TestBackend b : testBackends())
        QTest::newRow(backendLabel(b).toUtf8().constData()) << b;
}

void tst_RunningTurnover::totals_data() {
    backends();
}

// lvStat1 of the fixture day, row by row.
void tst_RunningTurnover::totals() {
    QFETCH(TestBackend, backend);
    KASSE_TEST_DATABASE(db, backend);
    QVERIFY(insertFixtureDay());
    setSetting("GLOBAL", "smCurrency", "EUR");
    setSetting("GLOBAL", "Gastprotokoll", "1");

    const RunningTurnoverView v = setUmsatzView(objConn(), at("14:00:00"));
    QVERIFY2(v.ok(), qPrintable(v.error));
    // G = 20 + 10 + 3 + 4 - 0.4 - 10; T = 3.193 + .654 + .479 + .262 - .026 - .654 = 3.908
    QCOMPARE(v.dblGesamtUmsatz, 26.6);
    compareLists(joined(v.totals),
                 {
                     "Von: 10.03.2026 10:00:00|", // the oldest open bill, not the closed one
                     "Bis: 10.03.2026 14:00:00|",
                     "|",
                     "Gesamtumsatz:|26,60 EUR",
                     "Umsatz 19%: |23,00 EUR", // L1 + L7
                     "Umsatz 7%: |3,60 EUR",   // L2 + L3 + L4 + L5
                     "Netto:|22,69 EUR",       // 26.60 - 3.91
                     "MwSt. gesamt:|3,91 EUR",
                     "davon MwSt.:19%: |3,67 EUR", // 3.193 + .479
                     "davon MwSt.:7%: |0,24 EUR",  // .236
                     "|",
                     "Barumsatz:|23,00 EUR", // L1 + L2 + L7 + L5 (the deposit is no sale)
                     "Umsatz 19%: |23,00 EUR",
                     "Umsatz 7%: |0,00 EUR",
                     "MwSt. gesamt:|3,67 EUR",
                     "davon MwSt. 19%: |3,67 EUR",
                     "davon MwSt. 7%: |0,00 EUR",
                     "|",
                     "Unbar:|3,60 EUR", // L3 + L4
                     "Umsatz 19%: |0,00 EUR",
                     "Umsatz 7%: |3,60 EUR",
                     "MwSt. gesamt:|0,24 EUR",
                     "davon MwSt. 19%: |0,00 EUR",
                     "davon MwSt. 7%: |0,24 EUR",
                     "|",
                     "Storno:|10,00 EUR",      // -(-10)
                     "Storno MwSt.:|0,65 EUR", // -(-0.654)
                     "Storno Anzahl:|-2",      // as summed
                     "Anzahl Rechnungen:|2",   // bills 1 and 2
                     "Anzahl Artikel:|6",      // L1, L2, L7, L3, L4
                     "Trinkgeld:|2,25 EUR",    // 1.50 + 0.50 + 0.25 (the deposit's tip counts too)
                     "Rabatt:|0,40 EUR",
                     "|",
                     "Speisen:|1", // 1 + 2 - 2
                     "Gesamt Speisen:|20,00 EUR",
                     "davon MwSt.:|3,19 EUR",
                     "davon ohne MwSt.:|16,81 EUR",
                     "|",
                     "Theke:|1",
                     "Gesamt Theke:|4,00 EUR",
                     "davon MwSt.:|0,26 EUR",
                     "davon ohne MwSt.:|3,74 EUR",
                     "|",
                     "Anzahl Einlagen:|1",
                     "Einlagen:|50,00 EUR", // the price, not price x quantity
                     "Anzahl Entnahmen:|0",
                     "Entnahmen:|0,00 EUR",
                     "Kundenanzahl:|3", // 2 + 1 for the bill without a guest count
                     "|",
                     "Bargeld in der Kasse:|123,00 EUR", // 20 + 10 + 3 - 10 + 2 x 50
                 });
}

// Lines of older or imported data may have no category at all (CatID
// NULL): they count as category 0, whatever order the backend gives NULL.
void tst_RunningTurnover::categories_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<bool>("withoutCategory");
    for (TestBackend b : testBackends()) {
        QTest::newRow(rowName(b, "fixture day")) << b << false;
        QTest::newRow(rowName(b, "category 0 stored as NULL")) << b << true;
    }
}

// lvStat2 of the fixture day: blocks in category order, names by row position.
void tst_RunningTurnover::categories() {
    QFETCH(TestBackend, backend);
    QFETCH(bool, withoutCategory);
    KASSE_TEST_DATABASE(db, backend);
    QVERIFY(insertFixtureDay());
    if (withoutCategory) QVERIFY(execOnMain("UPDATE tbl_vwaren SET CatID = NULL WHERE CatID = 0"));
    setSetting("GLOBAL", "smCurrency", "EUR");

    const RunningTurnoverView v = setUmsatzView(objConn(), at("14:00:00"));
    QVERIFY2(v.ok(), qPrintable(v.error));
    compareLists(joined(v.categories),
                 {
                     "|1|Suppen|0,00 EUR", // 10 - 10
                     "||davon MwSt.:|0,00 EUR",
                     "||Storno:|10,00 EUR",
                     "||Storno MwSt.:|0,65 EUR",
                     "|2|Hauptgerichte mit Beilag|20,00 EUR", // cut at 24 characters
                     "||davon MwSt.:|3,19 EUR",
                     "|3| |4,00 EUR", // row 3 holds another category
                     "||davon MwSt.:|0,26 EUR",
                     "||Sonstige:|3,00 EUR",
                     "||davon MwSt.:|0,48 EUR",
                     "||Trinkgeld:|2,25 EUR",
                     "||Rabatt:|-0,40 EUR",
                     "||davon MwSt.:|-0,03 EUR",
                     "||--------------------------------------------|--------------------",
                     "||Gesamt:|26,60 EUR",
                     "||Netto:|22,69 EUR",
                     "||MwSt.:|3,91 EUR",
                 });
}

// No open bill: the period starts and ends now, the fixed rows show zeros.
void tst_RunningTurnover::emptyPeriod() {
    QFETCH(TestBackend, backend);
    KASSE_TEST_DATABASE(db, backend);
    QVERIFY(execOnMain("DELETE FROM tbl_Tax") &&
            execOnMain("INSERT INTO tbl_Tax (Tax, bez) VALUES (19, 'A')"));
    setSetting("GLOBAL", "smCurrency", "EUR");
    setSetting("GLOBAL", "Gastprotokoll", "0");

    const RunningTurnoverView v = setUmsatzView(objConn(), at("14:00:00"));
    QVERIFY2(v.ok(), qPrintable(v.error));
    QCOMPARE(v.dblGesamtUmsatz, 0.0);
    compareLists(joined(v.categories),
                 {
                     "||--------------------------------------------|--------------------",
                     "||Gesamt:|0,00 EUR",
                     "||Netto:|0,00 EUR",
                     "||MwSt.:|0,00 EUR",
                 });
    compareLists(joined(v.totals), {"Von: 10.03.2026 14:00:00|",
                                    "Bis: 10.03.2026 14:00:00|",
                                    "|",
                                    "Gesamtumsatz:|0,00 EUR",
                                    "Umsatz 19%: |0,00 EUR",
                                    "Netto:|0,00 EUR",
                                    "MwSt. gesamt:|0,00 EUR",
                                    "davon MwSt.:19%: |0,00 EUR",
                                    "|",
                                    "Barumsatz:|0,00 EUR",
                                    "Umsatz 19%: |0,00 EUR",
                                    "MwSt. gesamt:|0,00 EUR",
                                    "davon MwSt. 19%: |0,00 EUR",
                                    "|",
                                    "Unbar:|0,00 EUR",
                                    "Umsatz 19%: |0,00 EUR",
                                    "MwSt. gesamt:|0,00 EUR",
                                    "davon MwSt. 19%: |0,00 EUR",
                                    "|",
                                    "Storno:|0,00 EUR",
                                    "Storno MwSt.:|0,00 EUR",
                                    "Storno Anzahl:|0",
                                    "Anzahl Rechnungen:|0",
                                    "Anzahl Artikel:|0",
                                    "|",
                                    "Anzahl Einlagen:|0",
                                    "Einlagen:|0,00 EUR",
                                    "Anzahl Entnahmen:|0",
                                    "Entnahmen:|0,00 EUR",
                                    "|",
                                    "Bargeld in der Kasse:|0,00 EUR"});
}

QTEST_MAIN(tst_RunningTurnover)
#include "tst_runningturnover.moc"
