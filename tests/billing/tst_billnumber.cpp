/*
 * Checks how a bill number is counted up and where the next one comes from. The increment rows
 * test the text arithmetic alone, without a database. The draw rows fill tbl_BonNr and
 * tbl_bestellungen, call nextRechnungsnr once and compare both its result and the counter rows it
 * leaves behind, since drawing a number also writes the counter.
 */
#include "billing/billingdb.h"
#include "billing/billnumber.h"
#include "billingfixture.h"

#include <QtTest>

class TestBillNumber : public QObject {
    Q_OBJECT
private slots:
    void increment_data();
    void increment();
    void draw_data();
    void draw();
};

void TestBillNumber::increment_data() {
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("next");
    QTest::newRow("before the first bill") << "00000"
                                           << "00001";
    // The leading zeros are part of the number: 00099 plus 1 must stay five characters wide.
    QTest::newRow("carry keeps the width") << "00099"
                                           << "00100";
    QTest::newRow("all nines widen") << "99999"
                                     << "100000";
    QTest::newRow("short number") << "009"
                                  << "010";
    QTest::newRow("one digit") << "7"
                               << "8";
    QTest::newRow("nine") << "9"
                          << "10";
    // 99999999999 is above 2147483647, the largest signed 32-bit value, so the count must not pass
    // through an int.
    QTest::newRow("beyond 32 bits") << "99999999999"
                                    << "100000000000";
}

void TestBillNumber::increment() {
    QFETCH(QString, last);
    QFETCH(QString, next);
    QCOMPARE(incrementBonNumber(last), next);
}

// tbl_BonNr rows ("<null>" for a NULL value) and booked bill numbers decide
// the next number and what tbl_BonNr holds afterwards.
void TestBillNumber::draw_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<QStringList>("counterRows");
    QTest::addColumn<QStringList>("bills");
    QTest::addColumn<QString>("next");
    QTest::addColumn<QStringList>("counterAfter");
    for (TestBackend b : testBackends()) {
        KASSE_BACKEND_ROW(b, "empty database")
            << QStringList() << QStringList() << "00001" << QStringList{"00001"};
        KASSE_BACKEND_ROW(b, "counter row")
            << QStringList{"00099"} << QStringList{"00001"} << "00100" << QStringList{"00100"};
        KASSE_BACKEND_ROW(b, "widening")
            << QStringList{"99999"} << QStringList() << "100000" << QStringList{"100000"};
        // A usable counter is not checked against the bills: 00010 leads to 00011 although 00500
        // is already booked.
        KASSE_BACKEND_ROW(b, "counter wins over bills")
            << QStringList{"00010"} << QStringList{"00500"} << "00011" << QStringList{"00011"};
        // With an emptied counter the highest booked number decides, whatever the order of the
        // bills: 41 plus 1 gives 00042.
        KASSE_BACKEND_ROW(b, "reset counter continues after the bills")
            << QStringList{""} << QStringList{"00041", "00007"} << "00042" << QStringList{"00042"};
        KASSE_BACKEND_ROW(b, "reset counter, no bills")
            << QStringList{""} << QStringList() << "00001" << QStringList{"00001"};
        // As text, "99999" sorts above "100000" and would lead to 100000 a second time; compared
        // as numbers the next is 100001.
        KASSE_BACKEND_ROW(b, "bills compared as numbers")
            << QStringList() << QStringList{"99999", "100000"} << "100001" << QStringList{"100001"};
        // The NULL row is neither filled nor removed; the new number goes into a second row.
        KASSE_BACKEND_ROW(b, "NULL counter gets a row beside it")
            << QStringList{"<null>"} << QStringList{"00003"} << "00004" << QStringList{"<null>", "00004"};
        // 00005 and 00006 give 00007, and both rows then hold it.
        KASSE_BACKEND_ROW(b, "several counter rows all updated")
            << QStringList{"00005", "00006"} << QStringList() << "00007" << QStringList{"00007", "00007"};
    }
}

void TestBillNumber::draw() {
    QFETCH(QStringList, counterRows);
    QFETCH(QStringList, bills);
    QFETCH(QString, next);
    QFETCH(QStringList, counterAfter);

    QFETCH(TestBackend, backend);
    KASSE_BILLING_FIXTURE(fx, backend);
    fx.exec("DELETE FROM tbl_BonNr");
    for (const QString& v : counterRows)
        fx.exec("INSERT INTO tbl_BonNr (BonNr) VALUES (?)", {v == "<null>" ? QVariant() : QVariant(v)});
    for (const QString& nr : bills)
        fx.exec("INSERT INTO tbl_bestellungen (Rechnungsnr, Summe) VALUES (?, 1)", {nr});

    QCOMPARE(nextRechnungsnr(), next);
    QStringList after;
    for (const QVariant& v : fx.column("SELECT BonNr FROM tbl_BonNr"))
        after << (v.isNull() ? QStringLiteral("<null>") : v.toString());
    // The SELECT has no ORDER BY, so both lists are sorted before comparing; "<null>" sorts after
    // the digits in both.
    after.sort();
    counterAfter.sort();
    QCOMPARE(after, counterAfter);
}

QTEST_MAIN(TestBillNumber)
#include "tst_billnumber.moc"
