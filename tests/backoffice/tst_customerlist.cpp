/*
 * Checks the customer list, the bills of one customer and the texts built from them, without a
 * window. The data functions combine each case with each backend from testBackends(), and the test
 * then opens a database of that kind and fills it through the helpers below. Customers come before
 * their bills, because a bill refers to the oKID that addCustomer() returns. Results arrive as
 * rows of display text, so amounts are compared in German notation such as "1.220,00".
 */
#include "backoffice/customerlist.h"
#include "core/database.h"
#include "core/sqldialect.h"
#include "dbfixture.h"

#include <QSqlQuery>
#include <QtTest>

// The customer list and a customer's bills on the shipped database (SQLite
// and PostgreSQL): the search over its columns, turnover and bill count, the
// bills of a period with their total, and the texts of status bar and prints.
class TestCustomerList : public QObject {
    Q_OBJECT
private slots:
    void search_data();
    void search();
    void turnoverAndCountCoverAllBills_data();
    void turnoverAndCountCoverAllBills();
    void billsOfAPeriod_data();
    void billsOfAPeriod();
    void texts();
};

namespace {

// Ends the whole run with qFatal when a statement fails: a QVERIFY here would only leave the
// helper, and the test would go on with incomplete rows.
void run(const QString& statement, const QVariantList& values = {}) {
    QString error;
    if (!sql::exec(objConn(), statement, values, &error)) qFatal("fixture: %s", qPrintable(error));
}

// A null value that still has the type QString, so that it is bound as a typed NULL.
QVariant null() {
    return QVariant(QMetaType(QMetaType::QString));
}

// number, salutation, name, street, postcode, town, card, remark, discount
qint64 addCustomer(const QStringList& f, double discount = 0) {
    // Expects eight texts in the order above; together with the discount they fill the nine
    // placeholders. Empty texts are stored as NULL, so the searches also meet columns without a
    // value.
    QVariantList values;
    for (const QString& text : f)
        values << (text.isEmpty() ? null() : QVariant(text));
    values << discount;
    run("INSERT INTO TBL_KUNDEN (KNummer, KFirma, KName, KStrasse, KPLZ, KOrt, KKarte, KComment, KRabatt, "
        "oKID) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0)",
        values);
    // oKID goes in as 0 and is filled from the generated ID only here. Without this step bills
    // could not be tied to their customer.
    run(sql::publicIdUpdate("TBL_KUNDEN", "oKID", "ID"));
    // Relies on the row just added having the highest oKID.
    return sql::scalar(objConn(), "SELECT MAX(oKID) FROM TBL_KUNDEN").toLongLong();
}

void addBill(qint64 customer, const QString& number, const QDateTime& when, double sum) {
    // dateValue() turns the time into the form the connected backend expects, so the same helper
    // serves SQLite and PostgreSQL.
    run("INSERT INTO tbl_bestellungen (Rechnungsnr, Datum, Summe, KundenID, Zabschlag) VALUES (?, ?, ?, ?, "
        "'0')",
        {number, sql::dateValue(objConn(), when), sum, customer});
}

// Has to be called before other columns are added, because each data row begins with the backend.
void addRows() {
    QTest::addColumn<TestBackend>("backend");
}

// The four customers of the search cases, in this order.
void addSearchCustomers() {
    // The only customer with a salutation and a discount among the first two, which lets search()
    // check the joined name and the amount format against a plain second row.
    addCustomer({"10002", "Herr", "Meier", "Hauptstr. 1", "12345", "Köln", "", ""}, 7.5);
    addCustomer({"20000", "", "Schulz", "", "1", "Berlin", "", ""});
    addCustomer({"30000", "", "Weber", "", "", "", "K-9", "mag 1 Pils"});
    addCustomer({"40000", "Frau", "Lang", "", "10115", "", "", ""});
}

} // namespace

void TestCustomerList::search_data() {
    addRows();
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("numbers"); // in list order
    for (TestBackend b : testBackends()) {
        QTest::newRow(rowName(b, "empty text lists all"))
            << b << "" << QStringList{"10002", "20000", "30000", "40000"};
        // "1" finds 10002 by its number, 20000 by the postcode that is exactly "1", and 30000 by
        // its remark "mag 1 Pils". 40000 has a 1 only inside the postcode "10115", and a part of a
        // postcode does not count.
        QTest::newRow(rowName(b, "contains, postcode only exactly"))
            << b << "1" << QStringList{"10002", "20000", "30000"};
        QTest::newRow(rowName(b, "name regardless of case")) << b << "meier" << QStringList{"10002"};
        QTest::newRow(rowName(b, "salutation")) << b << "Frau" << QStringList{"40000"};
        QTest::newRow(rowName(b, "town with umlaut")) << b << "Köln" << QStringList{"10002"};
        QTest::newRow(rowName(b, "card")) << b << "K-9" << QStringList{"30000"};
        QTest::newRow(rowName(b, "postcode exactly")) << b << "10115" << QStringList{"40000"};
        // Taken literally the text matches no customer. Were the quotes to end the string in the
        // statement, the condition would hold for all four.
        QTest::newRow(rowName(b, "quote stays text")) << b << "x' OR '1'='1" << QStringList();
        // Letters beyond ASCII fold alike on every backend.
        QTest::newRow(rowName(b, "umlaut in capitals")) << b << "KÖLN" << QStringList{"10002"};
        // As a LIKE wildcard the sign would match all customers; as plain text it occurs in none.
        QTest::newRow(rowName(b, "percent is no wildcard")) << b << "%" << QStringList();
    }
}

void TestCustomerList::search() {
    QFETCH(TestBackend, backend);
    QFETCH(QString, search);
    QFETCH(QStringList, numbers);
    KASSE_TEST_DATABASE(db, backend);
    addSearchCustomers();
    QString error;
    const ReportRows rows = customerListRows(search, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QStringList found;
    // Column 1 holds the customer number. Comparing the lists checks the order too.
    for (const ReportRow& row : rows)
        found << row.value(1);
    QCOMPARE(found, numbers);
    // The remaining columns are checked only for the empty search, where the first two rows are
    // known to be 10002 and 20000.
    if (search.isEmpty()) {
        // Name: salutation and name joined by a comma, or the name alone.
        QCOMPARE(rows[0].value(2), QString("Herr,Meier"));
        QCOMPARE(rows[1].value(2), QString("Schulz"));
        QCOMPARE(rows[0].value(3), QString("7,50"));
        QCOMPARE(rows[1].value(3), QString("0,00"));
        // Without bills the turnover and the count read "0,00" and "0"; they are not left empty.
        QCOMPARE(rows[0].value(4), QString("0,00"));
        QCOMPARE(rows[0].value(5), QString("0"));
        // Column 0 rises with the order in which the customers were added.
        QVERIFY(rows[0].value(0).toLongLong() < rows[1].value(0).toLongLong());
    }
}

void TestCustomerList::turnoverAndCountCoverAllBills_data() {
    addRows();
    for (TestBackend b : testBackends())
        QTest::newRow(rowName(b, "bills of several years")) << b;
}

void TestCustomerList::turnoverAndCountCoverAllBills() {
    QFETCH(TestBackend, backend);
    KASSE_TEST_DATABASE(db, backend);
    const qint64 a = addCustomer({"10002", "", "Meier", "", "", "", "", ""});
    const qint64 b = addCustomer({"10003", "", "Schulz", "", "", "", "", ""});
    const QDateTime now = QDateTime::currentDateTime();
    // Two years back, to show that neither sum nor count is limited to the current year: 1200.50 +
    // 12.25 + 7.25 = 1220.00 from three bills.
    addBill(a, "1", now.addYears(-2), 1200.5);
    addBill(a, "2", now.addDays(-1), 12.25);
    addBill(a, "3", now, 7.25);
    addBill(b, "4", now, 3);
    const ReportRows rows = customerListRows(QString());
    QCOMPARE(rows.size(), 2);
    // mid(4) takes everything from column 4 on, so the row must end after turnover and count.
    QCOMPARE(rows[0].mid(4), (QStringList{"1.220,00", "3"}));
    QCOMPARE(rows[1].mid(4), (QStringList{"3,00", "1"}));
}

// from and to are texts as typed into the fields, and an empty one leaves that side open. The
// status is stored as int and compared with the period result.
void TestCustomerList::billsOfAPeriod_data() {
    addRows();
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<double>("total");
    for (TestBackend b : testBackends()) {
        // Bills 11, 12 and 13 give 10.10 + 10.10 + 40.10 = 60.30. Bill 10 is from the end of
        // February and bill 99 belongs to the other customer.
        QTest::newRow(rowName(b, "March"))
            << b << "01.03.2026 00:00:00"
            << "31.03.2026 23:59:00" << int(ReportPeriod::Ok) << QStringList{"11", "12", "13"} << 60.3;
        // Both bounds are the exact times of bills 12 and 13, so an exclusive comparison at either
        // end would lose one.
        QTest::newRow(rowName(b, "bounds included"))
            << b << "10.03.2026 12:00:00"
            << "20.03.2026 18:30:00" << int(ReportPeriod::Ok) << QStringList{"12", "13"} << 50.2;
        QTest::newRow(rowName(b, "open start"))
            << b << ""
            << "10.03.2026 12:00:00" << int(ReportPeriod::Ok) << QStringList{"10", "11", "12"} << 50.2;
        // A period without bills is still valid: the status is Ok and the total 0.
        QTest::newRow(rowName(b, "no bills: total 0"))
            << b << "01.01.2025 00:00:00"
            << "31.01.2025 00:00:00" << int(ReportPeriod::Ok) << QStringList() << 0.0;
        QTest::newRow(rowName(b, "start after end"))
            << b << "31.03.2026 00:00:00"
            << "01.03.2026 00:00:00" << int(ReportPeriod::Inverted) << QStringList() << 0.0;
        // The dates are equal, so only a comparison that includes the time finds the period
        // inverted.
        QTest::newRow(rowName(b, "same day, start time after end time"))
            << b << "10.03.2026 18:00:00"
            << "10.03.2026 08:00:00" << int(ReportPeriod::Inverted) << QStringList() << 0.0;
        // The text starts like a date but must be refused as a whole; the row count at the end of
        // the test shows that no bill was deleted.
        QTest::newRow(rowName(b, "typed text that is no date"))
            << b << "01.03.2026'); DELETE FROM tbl_bestellungen; --"
            << "" << int(ReportPeriod::NotADate) << QStringList() << 0.0;
    }
}

void TestCustomerList::billsOfAPeriod() {
    QFETCH(TestBackend, backend);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, status);
    QFETCH(QStringList, numbers);
    QFETCH(double, total);
    KASSE_TEST_DATABASE(db, backend);
    const qint64 a = addCustomer({"10002", "", "Meier", "", "", "", "", ""});
    const qint64 other = addCustomer({"10003", "", "Schulz", "", "", "", "", ""});
    // Added out of date order, so the ascending result cannot simply be the order of insertion.
    addBill(a, "13", QDateTime(QDate(2026, 3, 20), QTime(18, 30)), 40.1);
    addBill(a, "10", QDateTime(QDate(2026, 2, 28), QTime(23, 0)), 30);
    addBill(a, "11", QDateTime(QDate(2026, 3, 1), QTime(9, 15)), 10.1);
    addBill(a, "12", QDateTime(QDate(2026, 3, 10), QTime(12, 0)), 10.1);
    // Lies inside the March period; its 500 would show in the total if the bills were not limited
    // to one customer.
    addBill(other, "99", QDateTime(QDate(2026, 3, 10), QTime(13, 0)), 500);

    const CustomerBills bills = customerBills(a, from, to);
    QCOMPARE(int(bills.period), status);
    // A refused period is reported through the status alone, so the error text stays empty in
    // those rows as well.
    QVERIFY2(bills.error.isEmpty(), qPrintable(bills.error));
    QStringList found;
    for (const ReportRow& row : bills.rows)
        found << row.value(2);
    QCOMPARE(found, numbers);
    // QCOMPARE allows doubles a small relative difference, which sums such as 10.1 + 10.1 + 40.1
    // need.
    QCOMPARE(bills.total, total);
    // Only the March rows begin with bill 11. The row has an empty first column, the date without
    // its time, the number and the amount.
    if (!numbers.isEmpty() && numbers.first() == "11") {
        QCOMPARE(bills.rows.first(), (ReportRow{"", "01.03.2026", "11", "10,10"}));
    }
    QCOMPARE(sql::scalar(objConn(), "SELECT COUNT(*) FROM tbl_bestellungen").toInt(), 5);
}

void TestCustomerList::texts() {
    QCOMPARE(customerCountText(0), QString("0 Kunden"));
    // Only 1 takes the singular; 0 is written with the plural.
    QCOMPARE(customerCountText(1), QString("1 Kunde"));
    QCOMPARE(customerCountText(2), QString("2 Kunden"));
    // Has the same four columns as a bill row, so that it can be appended to the bills.
    QCOMPARE(customerBillTotalRow(1234.5), (ReportRow{"", "", "Gesamt: ", "1.234,50"}));
    QCOMPARE(customerBillTotalLabel(60.3, "EUR"), QString("Gesamt: 60,30 EUR"));
    const QString from = "01.03.2026 00:00:00";
    const QString to = "31.03.2026 23:59:00";
    QCOMPARE(
        customerA4Title(from, to, "10002, Herr Meier"),
        QString(
            "Kundenabrechnung von 01.03.2026 00:00:00 bis 31.03.2026 23:59:00\r\nKunde: 10002, Herr Meier"));
    // With true, as for the administration panel, a blank line separates the period from the
    // customer; with false the title opens with its own heading line.
    QVERIFY(customerBonTitle(true, from, to, "10002, Herr Meier")
                .endsWith("bis 31.03.2026 23:59:00\r\n\r\nKunde: 10002, Herr Meier"));
    QVERIFY(
        customerBonTitle(false, from, to, "10002, Herr Meier").startsWith("Rechnungen des Kunden\r\nvom "));
    const QList<ReportColumnDef> page = customerListColumns();
    QCOMPARE(page.size(), 6);
    QCOMPARE(page[2].widthTwips, 3900);
    // The factor scales the widths: 3900 x 0.5 = 1950.
    QCOMPARE(customerListColumns(0.5)[2].widthTwips, 1950);
    // Width 0 hides the first column, which is empty in the bill rows.
    QCOMPARE(customerBillColumns(false)[0].widthTwips, 0);
    QCOMPARE(customerBillColumns(true)[2].widthTwips, 1960);
}

QTEST_MAIN(TestCustomerList)
#include "tst_customerlist.moc"
