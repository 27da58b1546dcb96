/*
 * Stores bill lines directly in the tables, without the booking code, and checks what the loaders
 * make of them. The data functions pair stored lines with the expected rows, storeBill writes the
 * lines and returns the bill's ID, and shown reduces the loaded rows to comparable text. The plain
 * loader is checked for its load modes and owners, the combining loader for grouping and rebuilt
 * ingredient rows. Settings and ingredient names live in the fixture and must be in place before a
 * loader is called.
 */
#include "billing/billloader.h"
#include "billingfixture.h"
#include "core/settings.h"
#include "testsupport.h"

#include <QtTest>

// Stored lines are written "PLU|name|price|rate|quantity|ingredients|side dish|cancelled|mode"
// ("<null>" for a missing value); list rows are compared as
// "column 1|3|4|5|6|7".
namespace {

// Writes one bill with a fixed number and sum, then its lines in the given order, and returns the
// ID that ties them together through tbl_vwaren.BonNr. Column nine of the text form, the mode,
// ends up in Mode; CatID is the same for all lines.
qint64 storeBill(BillingFixture& fx, const QStringList& lines) {
    fx.exec("INSERT INTO tbl_bestellungen (Rechnungsnr, Summe) VALUES ('00001', 0)");
    // The highest ID is the bill just inserted as long as nothing else writes to this database
    // between the two statements.
    const qint64 id = fx.scalar("SELECT MAX(ID) FROM tbl_bestellungen").toLongLong();
    for (const QString& line : lines) {
        const QStringList f = line.split('|');
        // PLU, name, ingredients and side dish go through v and can therefore be NULL; the number
        // fields are converted directly, so "<null>" there would become 0.
        auto v = [&](int i) { return f.value(i) == "<null>" ? QVariant() : QVariant(f.value(i)); };
        fx.exec(
            "INSERT INTO tbl_vwaren (BonNr, PLU, ProdName, ProdPrice, ProdTax, ProdVol, vZutaten, vBeilage, "
            "Storno, CatID, Mode) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 21, ?)",
            {id, v(0), v(1), f.value(2).toDouble(), f.value(3).toDouble(), f.value(4).toInt(), v(5), v(6),
             f.value(7).toInt(), f.value(8).toInt()});
    }
    return id;
}

// Cells 0, 2 and 8 to 11 are not compared here. A row of the wrong size replaces the whole result
// with one message, which both prevents an index out of range and shows up in the failed
// comparison.
QStringList shown(const LineList& rows) {
    QStringList out;
    for (const LineRow& r : rows) {
        if (r.size() != 12) return {"row without twelve cells"};
        out << QStringList{r[1], r[3], r[4], r[5], r[6], r[7]}.join('|');
    }
    return out;
}

} // namespace

class TestBillLoader : public QObject {
    Q_OBJECT
private slots:
    void plain_data();
    void plain();
    void combined_data();
    void combined();
    void ingredients_data();
    void ingredients();
    void emptyId_data() { backendRows(); }
    void emptyId();
};

void TestBillLoader::plain_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("rows");
    for (TestBackend b : testBackends()) {
        const QStringList units = {"2302|Espresso|3.5|7.7|1|||0|2", "2302|Espresso|3.5|7.7|1|||0|2",
                                   "2302|Espresso|3.5|7.7|1|||0|2"};
        KASSE_BACKEND_ROW(b, "one row per stored unit")
            << units << 1
            << QStringList{"2302|Espresso|1|3,50|7,7|3,5", "2302|Espresso|1|3,50|7,7|3,5",
                           "2302|Espresso|1|3,50|7,7|3,5"};
        // The sign goes to the price and the total, not to the quantity: 2 units at 3.5 become
        // quantity 2, total -7,00 and unit price -3,5.
        KASSE_BACKEND_ROW(b, "storno mode negates") << QStringList{"2302|Espresso|3.5|7.7|2|||0|2"} << 2
                                                    << QStringList{"2302|Espresso|2|-7,00|7,7|-3,5"};
        // Three lines are stored and one comes back: the Espresso with Storno 1 and the one whose
        // name is NULL both drop out.
        KASSE_BACKEND_ROW(b, "cancelled and nameless lines are left out")
            << QStringList{"2302|Espresso|3.5|7.7|1|||1|2", "2302|<null>|3.5|7.7|1|||0|2",
                           "2303|Tee|4.5|7.7|1|||0|2"}
            << 1 << QStringList{"2303|Tee|1|4,50|7,7|4,5"};
        // The two kinds of text line differ: ZT loses its quantity and its total, while FRTEXT
        // keeps quantity 1 and shows an empty total for the price 0. The rate and the unit price
        // stay in both.
        KASSE_BACKEND_ROW(b, "ingredient line without quantity, text without price")
            << QStringList{"ZT|ohne Zucker|0|0|1|||0|2", "FRTEXT|bitte rasch|0|7.7|1|||0|2"} << 1
            << QStringList{"ZT|ohne Zucker|||0|0", "FRTEXT|bitte rasch|1||7,7|0"};
        // A discount is stored with a negative price already, so mode 1 must pass -1.3 through
        // unchanged.
        KASSE_BACKEND_ROW(b, "discount rows as stored")
            << QStringList{"KRT|K-Rabatt 10%|-1.3|7.7|1|||0|0"} << 1
            << QStringList{"KRT|K-Rabatt 10%|1|-1,30|7,7|-1,3"};
    }
}

void TestBillLoader::plain() {
    QFETCH(QStringList, stored);
    QFETCH(int, mode);
    QFETCH(QStringList, rows);
    QFETCH(TestBackend, backend);
    KASSE_BILLING_FIXTURE(fx, backend);
    const QString id = QString::number(storeBill(fx, stored));
    QString error;
    const LineList list = loadRechnungLines(id, BillLoadMode(mode), LoaderOwner::PaymentDialog, &error);
    QVERIFY(error.isEmpty());
    QCOMPARE(shown(list), rows);
    for (const LineRow& r : list)
        QCOMPARE(r[10], QString());
    // The POS screen's copy also carries the line's print mode.
    QStringList modes;
    for (const LineRow& r : loadRechnungLines(id, BillLoadMode(mode), LoaderOwner::PosScreen))
        modes << r[10];
    // The expected modes follow from how plain_data stores its lines: KRT with mode 0, the rest
    // with 2. A new data row with another mode needs this rule extended.
    QStringList storedModes;
    for (const QString& row : rows)
        storedModes << (row.startsWith("KRT") ? "0" : "2");
    QCOMPARE(modes, storedModes);
}

void TestBillLoader::combined_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("zutatenPrint");
    QTest::addColumn<QStringList>("rows");
    for (TestBackend b : testBackends()) {
        // Quantities are added and the total follows: 3 x 3.5 gives 10,50, while the last column
        // keeps the unit price.
        KASSE_BACKEND_ROW(b, "equal units merge")
            << QStringList{"2302|Espresso|3.5|7.7|1|||0|2", "2302|Espresso|3.5|7.7|1|||0|2",
                           "2302|Espresso|3.5|7.7|1|||0|2"}
            << "1" << QStringList{"2302|Espresso|3|10,50|7,7|3,5"};
        // Unlike the plain loader, this one counts the line with Storno 1: two units at 3.5 make
        // 7,00. The unit at 4 keeps its own row because the price is part of what must agree.
        KASSE_BACKEND_ROW(b, "cancelled lines included, other price apart")
            << QStringList{"2302|Espresso|3.5|7.7|1|||1|2", "2302|Espresso|3.5|7.7|1|||0|2",
                           "2302|Espresso|4|7.7|1|||0|2"}
            << "1" << QStringList{"2302|Espresso|2|7,00|7,7|3,5", "2302|Espresso|1|4,00|7,7|4"};
        // The rate does not separate these rows, so -1 at 7.7 and -1 at 2.5 become one row of
        // -2,00 that shows 7,7.
        KASSE_BACKEND_ROW(b, "discount rows of two rates merge with the first rate")
            << QStringList{"KRT|K-Rabatt 10%|-1|7.7|1|||0|0", "KRT|K-Rabatt 10%|-1|2.5|1|||0|0"} << "1"
            << QStringList{"KRT|K-Rabatt 10%|2|-2,00|7,7|-1"};
        // The ingredient codes keep the plain Schnitzel apart from the two with "1a,2b", which
        // merge to 64,00. The texts for the codes and the side dish follow their own group once,
        // not once per unit, with the number cells empty.
        KASSE_BACKEND_ROW(b, "ingredients and side dish rebuilt")
            << QStringList{"0201|Schnitzel|32|7.7|1|1a,2b|Pommes|0|1",
                           "0201|Schnitzel|32|7.7|1|1a,2b|Pommes|0|1", "0201|Schnitzel|32|7.7|1|||0|1"}
            << "1"
            << QStringList{"0201|Schnitzel|1|32,00|7,7|32", "0201|Schnitzel|2|64,00|7,7|32",
                           "ZT|ohne Zwiebeln||||", "ZT|extra Käse||||", "BL|BL: Pommes||||"};
        // The ingredient names are looked up before the later lines are read.
        KASSE_BACKEND_ROW(b, "lines after a line with ingredients")
            << QStringList{"0201|Schnitzel|32|7.7|1|1a, 2b|Pommes|0|1", "0301|Salat|9.5|7.7|1|||0|1",
                           "KRT|K-Rabatt 10%|-4.15|7.7|1|||0|0"}
            << "1"
            << QStringList{"0201|Schnitzel|1|32,00|7,7|32",
                           "ZT|ohne Zwiebeln||||",
                           "ZT|extra Käse||||",
                           "BL|BL: Pommes||||",
                           "0301|Salat|1|9,50|7,7|9,5",
                           "KRT|K-Rabatt 10%|1|-4,15|7,7|-4,15"};
        KASSE_BACKEND_ROW(b, "ZutatenPrint 0 rebuilds nothing")
            << QStringList{"0201|Schnitzel|32|7.7|1|1a,2b|Pommes|0|1"} << "0"
            << QStringList{"0201|Schnitzel|1|32,00|7,7|32"};
        // The result is ordered by PLU and not by insertion: 0101 comes before 2302, and the
        // letters of ZT sort after the digits. A stored ZT line therefore does not stay beneath
        // its article.
        KASSE_BACKEND_ROW(b, "stored ingredient lines form their own group by PLU")
            << QStringList{"2302|Espresso|3.5|7.7|1|||0|2", "ZT|ohne Zucker|0|0|1|||0|2",
                           "0101|Suppe|8.5|2.5|1|||0|1"}
            << "1"
            << QStringList{"0101|Suppe|1|8,50|2,5|8,5", "2302|Espresso|1|3,50|7,7|3,5",
                           "ZT|ohne Zucker|1||0|0"};
        // In SQL, NULL compared with NULL is not true, so two otherwise equal units stay two rows
        // of quantity 1 instead of one row of 2.
        KASSE_BACKEND_ROW(b, "a missing ingredient value agrees with nothing")
            << QStringList{"2302|Espresso|3.5|7.7|1|<null>||0|2", "2302|Espresso|3.5|7.7|1|<null>||0|2"}
            << "1" << QStringList{"2302|Espresso|1|3,50|7,7|3,5", "2302|Espresso|1|3,50|7,7|3,5"};
    }
}

void TestBillLoader::combined() {
    QFETCH(QStringList, stored);
    QFETCH(QString, zutatenPrint);
    QFETCH(QStringList, rows);
    QFETCH(TestBackend, backend);
    KASSE_BILLING_FIXTURE(fx, backend);
    // The table is emptied so that IDs 1 and 2 are free and the codes 1a and 2b resolve to exactly
    // these names.
    fx.exec("DELETE FROM tbl_zutaten");
    fx.exec("INSERT INTO tbl_zutaten (ID, zOrID, Zutaten) VALUES (1, 1, 'Zwiebeln'), (2, 2, 'Käse')");
    setSetting("GLOBAL", "ZutatenPrint", zutatenPrint);
    const qint64 id = storeBill(fx, stored);
    QCOMPARE(shown(loadCombinedRechnung(QString::number(id))), rows);
}

void TestBillLoader::ingredients_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<QString>("codes");
    QTest::addColumn<QStringList>("texts");
    for (TestBackend b : testBackends()) {
        // The letter chooses the wording, a for "ohne", b for "extra", and c here gives the bare
        // name. The order comes from the IDs, so 3c is listed last although it is written first.
        KASSE_BACKEND_ROW(b, "without, extra, plain in id order")
            << "3c,1a,2b" << QStringList{"ohne Zwiebeln", "extra Käse", "Speck"};
        // Blanks may stand before an item and between its number and letter; " 1 a" reads like
        // "1a".
        KASSE_BACKEND_ROW(b, "blanks inside items")
            << " 1 a, 2b" << QStringList{"ohne Zwiebeln", "extra Käse"};
        // Two items for the same ID give one text, not two: 1b replaces 1a.
        KASSE_BACKEND_ROW(b, "the last matching item decides") << "1a,1b" << QStringList{"extra Zwiebeln"};
        KASSE_BACKEND_ROW(b, "unknown id") << "9a" << QStringList();
        KASSE_BACKEND_ROW(b, "empty") << "" << QStringList();
    }
}

void TestBillLoader::ingredients() {
    QFETCH(QString, codes);
    QFETCH(QStringList, texts);
    QFETCH(TestBackend, backend);
    KASSE_BILLING_FIXTURE(fx, backend);
    fx.exec("DELETE FROM tbl_zutaten");
    fx.exec("INSERT INTO tbl_zutaten (ID, zOrID, Zutaten) VALUES (1, 1, 'Zwiebeln'), (2, 2, 'Käse'), (3, 3, "
            "'Speck')");
    QCOMPARE(ingredientTexts(codes), texts);
}

void TestBillLoader::emptyId() {
    QFETCH(TestBackend, backend);
    KASSE_BILLING_FIXTURE(fx, backend);
    // An empty ID must give an empty list from both loaders. The column definitions are checked
    // along with it; the twelve titles match the twelve cells that shown insists on.
    QVERIFY(loadRechnungLines("", BillLoadMode::AsStored).isEmpty());
    QVERIFY(loadCombinedRechnung("").isEmpty());
    QCOMPARE(plainLoaderColumns(LoaderOwner::PaymentDialog).titles.size(), 12);
    QCOMPARE(plainLoaderColumns(LoaderOwner::PaymentDialog).titles[4], QString("Anz."));
    QCOMPARE(combinedLoaderColumns().widths[3], 4350);
}

QTEST_MAIN(TestBillLoader)
#include "tst_billloader.moc"
