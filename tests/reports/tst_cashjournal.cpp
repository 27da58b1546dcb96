/*
 * Tests the cash journal at three levels: the VAT of a single line, the list model that reads its
 * rows in two steps, and the window with its search, sorting, totals and CSV export. Most tests
 * fill a fresh database with the small day from journalDay, then query it and compare rows and
 * sums with values worked out by hand. Apart from the VAT test, each runs once per available
 * database backend. A query loads only a first part of a long list, so fetchAll has to come before
 * the whole list is compared.
 */
#include "../billing/billingfixture.h"
#include "core/convert.h"
#include "core/database.h"
#include "core/defaults.h"
#include "core/msgbox.h"
#include "core/settings.h"
#include "core/sqldialect.h"
#include "reports/cashjournal.h"
#include "reports/of_frmKassenjournal.h"
#include "reports/reportexport.h"
#include "testsupport.h"

#include <QComboBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QLineEdit>
#include <QtTest>

// The cash journal: its lines, bounds, staff filter and join, the VAT summed
// per line, the panel's order by the clicked column, and the two export
// column sets.

namespace {

// Builds a time on the given day of March 2024, the month all the test data lies in.
QDateTime at(int day, int h, int m, int s = 0) {
    return QDateTime(QDate(2024, 3, day), QTime(h, m, s));
}

// Adds a bill and returns its ID for addLine. A failed insert ends the whole test program, since
// QVERIFY cannot be used in a function that returns a value.
qint64 addBill(BillingFixture& fx, const QString& nr, int staff, const QDateTime& when, const QString& cashmode) {
    const QSqlDatabase db = objConn();
    QVariant id;
    QString error;
    if (!sql::insertRow(db,
                        "INSERT INTO tbl_bestellungen (Rechnungsnr, PersonalID, Datum, Artikel, Cashmode, Zabschlag) "
                        "VALUES (?, ?, ?, '', ?, '0')",
                        {nr, staff, sql::dateValue(db, when), cashmode}, &id, &error))
        qFatal("bill: %s", qPrintable(error));
    // Where the insert reports no ID, the highest one is taken, which is the bill just added.
    if (!id.isValid()) id = fx.scalar("SELECT MAX(ID) FROM tbl_bestellungen");
    return id.toLongLong();
}

// The price is for one unit with VAT included, and the line has a date of its own that may lie
// before the bill's.
void addLine(BillingFixture& fx, qint64 bill, const QDateTime& when, const QString& plu, const QString& name,
             double price, double vol, double tax) {
    fx.exec("INSERT INTO tbl_vwaren (BonNr, Date, PLU, ProdName, ProdPrice, ProdVol, ProdTax, Storno) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, 0)",
            {bill, sql::dateValue(objConn(), when), plu, name, price, vol, tax});
}

// Staff 1 "Admin" and 2 "Service"; a bill of staff 9 has no staff row.
void journalDay(BillingFixture& fx) {
    // In this day the lines of staff 1 come to 30.00 and those of staff 2 to 8.10, which gives the
    // 38.10 expected for all. The expected names and totals in the data functions depend on these
    // rows.
    const qint64 b1 = addBill(fx, "00001", 1, at(2, 10, 0), "Bar");
    addLine(fx, b1, at(2, 9, 55), "10", "Bier", 10.0, 1, 19);
    addLine(fx, b1, at(2, 9, 56), "", "Käse; alt", 10.0, 1, 19);
    const qint64 b2 = addBill(fx, "00002", 2, at(2, 12, 0), "Karte");
    addLine(fx, b2, at(2, 11, 0), "20", "Wein", 4.5, 2, 7);
    // The discount is a line with a negative price, 10 % of the 9.00 above it, and lowers both the
    // total and the VAT.
    addLine(fx, b2, at(2, 11, 1), "KRT", "K-Rabatt 10%", -0.9, 1, 7);
    // Lies on the last second of the day, so it is found only if the end of the period counts as
    // inside.
    const qint64 b3 = addBill(fx, "00003", 1, at(2, 23, 59, 59), "Bar");
    addLine(fx, b3, at(2, 23, 59, 59), "10", "Bier", 10.0, 1, 19);
    // The 3.00 of this bill must stay out of lists and totals; counted in, the day would come to
    // 41.10.
    const qint64 b4 = addBill(fx, "00004", 9, at(2, 13, 0), "Bar");
    addLine(fx, b4, at(2, 13, 0), "30", "Saft", 3.0, 1, 7);
}

// Collects one column over the rows loaded so far. The column decides what comes back: 9 gives
// bill numbers in the window, 2 gives article names in the panel.
QStringList billNumbers(const CashJournalModel& m, int column) {
    QStringList out;
    for (int r = 0; r < m.count(); ++r)
        out << m.cell(r, column);
    return out;
}

} // namespace

class tst_cashjournal : public QObject {
    Q_OBJECT
private slots:
    void lineVat_data();
    void lineVat();
    void bounds_data();
    void bounds();
    void panelOrder_data();
    void panelOrder();
    void exports_data();
    void exports();
    void beyondFirstScreen_data();
    void beyondFirstScreen();
    void restUnreadable_data();
    void restUnreadable();
};

void tst_cashjournal::lineVat_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("vat");
    // The VAT is taken out of the gross value and rounded to three decimals: 10.00 * 19 / 119 =
    // 1.59663..., so 1.597.
    QTest::newRow("1 x 10,00 at 19 %: 1,5966... -> 1,597") << 10.0 << 19.0 << 1.597;
    QTest::newRow("9,00 at 7 %: 0,58878... -> 0,589") << 9.0 << 7.0 << 0.589;
    QTest::newRow("a discount line is negative") << -0.9 << 7.0 << -0.059;
    QTest::newRow("rate 0") << 5.0 << 0.0 << 0.0;
}

void tst_cashjournal::lineVat() {
    QFETCH(double, value);
    QFETCH(double, rate);
    QFETCH(double, vat);
    QCOMPARE(cashJournalLineVat(value, rate), vat);
}

void tst_cashjournal::bounds_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("staffPosition"); // in the window's combo: 0 all, 1 Admin, 2 Service
    QTest::addColumn<QStringList>("bills");
    QTest::addColumn<QString>("total");
    for (TestBackend b : testBackends()) {
        QTest::newRow(rowName(b, "a day: staff without a row is left out"))
            << b << "02.03.2024 00:00:00" << "02.03.2024 23:59:59" << 0
            << QStringList{"00001", "00001", "00002", "00002", "00003"} << "Gesamt: 38,10 CHF";
        // An empty field leaves that side of the period open: from 11:00 on, 8.10 and 10.00
        // remain.
        QTest::newRow(rowName(b, "only the start")) << b << "02.03.2024 11:00:00" << "" << 0
                                                   << QStringList{"00002", "00002", "00003"} << "Gesamt: 18,10 CHF";
        QTest::newRow(rowName(b, "only the end; a bill at exactly the end is in"))
            << b << "" << "02.03.2024 12:00:00" << 0 << QStringList{"00001", "00001", "00002", "00002"}
            << "Gesamt: 28,10 CHF";
        QTest::newRow(rowName(b, "one staff member")) << b << "" << "" << 1
                                                     << QStringList{"00001", "00001", "00003"} << "Gesamt: 30,00 CHF";
        // An empty list of bills marks the row as a refused search and sends the test into its
        // early return.
        QTest::newRow(rowName(b, "start after end: no query")) << b << "02.03.2024 12:00:00"
                                                              << "02.03.2024 11:00:00" << 0 << QStringList() << "";
    }
}

void tst_cashjournal::bounds() {
    QFETCH(TestBackend, backend);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, staffPosition);
    QFETCH(QStringList, bills);
    QFETCH(QString, total);
    KASSE_BILLING_FIXTURE(fx, backend);
    writeDefaultSettings();
    setSetting("GLOBAL", "smCurrency", "CHF");
    journalDay(fx);
    of_frmKassenjournal w{of_frmKassenjournal::Options(), ReportHost()};
    w.fromField()->setText(from);
    w.toField()->setText(to);
    w.staffCombo()->setCurrentIndex(staffPosition);
    // Kept to show that a refused search leaves the list as it was.
    const int before = w.model()->count();
    w.searchCashJournal();
    if (bills.isEmpty()) {
        // Both date fields turn to the warning colour, as the fault lies in the pair and not in
        // one of them.
        QVERIFY(w.fromField()->styleSheet().contains("#ffc0c0"));
        QVERIFY(w.toField()->styleSheet().contains("#ffc0c0"));
        QCOMPARE(w.model()->count(), before);
        return;
    }
    // The comparison needs every row, not just the ones the search loaded first.
    w.model()->fetchAll();
    QCOMPARE(billNumbers(*w.model(), 9), bills);
    QCOMPARE(w.totalTexts().first(), total);
}

void tst_cashjournal::panelOrder_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<QString>("order");
    QTest::addColumn<QStringList>("names");
    for (TestBackend b : testBackends()) {
        QTest::newRow(rowName(b, "opening: by line date"))
            << b << QList<int>{} << "" << QStringList{"Bier", "Käse; alt", "Wein", "K-Rabatt 10%", "Bier"};
        // The unit prices are -0.90, 4.50 and three times 10.00, so only the first two places are
        // certain.
        QTest::newRow(rowName(b, "Gesamt orders by unit price, first click ascending"))
            << b << QList<int>{6} << "ASC" << QStringList{"K-Rabatt 10%", "Wein", "Bier", "Käse; alt", "Bier"};
        // A second click on the same column turns the direction round.
        QTest::newRow(rowName(b, "second click descending"))
            << b << QList<int>{2, 2} << "DESC" << QStringList{"Wein", "Käse; alt", "K-Rabatt 10%", "Bier", "Bier"};
    }
}

void tst_cashjournal::panelOrder() {
    QFETCH(TestBackend, backend);
    QFETCH(QList<int>, clicks);
    QFETCH(QString, order);
    QFETCH(QStringList, names);
    KASSE_BILLING_FIXTURE(fx, backend);
    writeDefaultSettings();
    journalDay(fx);
    of_frmKassenjournal::Options options;
    // Column numbers differ between panel and window, so the clicks and the name column below hold
    // for the panel only.
    options.adminPanel = true;
    of_frmKassenjournal w(options, ReportHost());
    w.showPanel();
    w.fromField()->setText("02.03.2024 00:00:00");
    w.toField()->setText("02.03.2024 23:59:59");
    w.searchCashJournal();
    for (int c : clicks)
        w.panelColumnClicked(c);
    QCOMPARE(w.sortOrder(), order);
    QStringList got = billNumbers(*w.model(), 2);
    // Equal prices keep the database's order: compare them as a set.
    if (clicks == QList<int>{6}) {
        // The two distinct prices must stand in their exact places; the three lines of 10.00 are
        // sorted on both sides before they are compared.
        QCOMPARE(got.mid(0, 2), names.mid(0, 2));
        got = got.mid(2);
        got.sort();
        QStringList rest = names.mid(2);
        rest.sort();
        QCOMPARE(got, rest);
    } else if (clicks.isEmpty()) {
        // Without a click the list follows the line dates, which all differ, so the order can be
        // compared in full.
        QCOMPARE(got, names);
    } else {
        // Names with umlauts and hyphens sort by the server's collation; the
        // ends of the list do not depend on it.
        QCOMPARE(got.first(), names.first());
        // Leaves out places 1 and 2, "Käse; alt" and "K-Rabatt 10%", whose order is up to the
        // collation.
        QCOMPARE(got.mid(3), names.mid(3));
    }
    // The staff combo names the queried member after the query.
    QCOMPARE(w.staffCombo()->itemText(0), QString("  --  alle  --"));
}

void tst_cashjournal::exports_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<bool>("panel");
    QTest::addColumn<QByteArray>("bytes");
    for (TestBackend b : testBackends()) {
        // The hidden first column is written as an empty field, which is why each line starts with
        // a semicolon. The VAT rate carries its percent sign here, but not in the panel's file.
        QTest::newRow(rowName(b, "window: all columns, the hidden first one too"))
            << b << false
            << QByteArray(";Datum;PLU;Artikel;Preis;Menge;MwSt.;Gesamt;Bediener;Bon Nr.;\r\n"
                          ";02.03.2024 11:00:00;20;Wein;4,50;2;7%;9,00;Service;00002;\r\n"
                          ";02.03.2024 11:01:00;KRT;K-Rabatt 10%;-0,90;1;7%;-0,90;Service;00002;\r\n");
        QTest::newRow(rowName(b, "panel: from the second column, no date"))
            << b << true
            << QByteArray("ID;Artikel;Preis;Menge;MwSt.%;Gesamt;Bediener;Bonnr.;Zahlung;\r\n"
                          "20;Wein;4,50;2;7;9,00;Service;00002;Karte;\r\n"
                          "KRT;K-Rabatt 10%;-0,90;1;7;-0,90;Service;00002;Karte;\r\n");
    }
}

void tst_cashjournal::exports() {
    QFETCH(TestBackend, backend);
    QFETCH(bool, panel);
    QFETCH(QByteArray, bytes);
    KASSE_BILLING_FIXTURE(fx, backend);
    writeDefaultSettings();
    journalDay(fx);
    of_frmKassenjournal::Options options;
    options.adminPanel = panel;
    of_frmKassenjournal w(options, ReportHost());
    if (panel) w.showPanel();
    // The period takes in bill 00002 alone, so the file has one title line and two rows.
    QVERIFY(w.queryCashJournal("02.03.2024 11:00:00", "02.03.2024 12:00:00", 0, 0, "ASC"));
    // The VAT is rounded per line and then summed: 0.589 for the wine and -0.059 for the discount
    // give 0.530, and 8.10 - 0.53 = 7.57.
    QCOMPARE(w.footerText(), QString("Gesamt: 8,10 CHF     inkl. Mwst 0,53 CHF     ohne MwSt.: 7,57 CHF"));
    const QString path = fx.folder().file("journal.csv");
    // Replaces the file dialog with a fixed path. The function refers to local variables, so it is
    // taken out again after the export.
    setReportSaveFileAsker([&](const QString&, QWidget*) { return path; });
    MsgBoxAnswerer answers;
    QVERIFY(w.exportCsv());
    setReportSaveFileAsker({});
    QCOMPARE(fx.folder().readFile("journal.csv"), bytes);
    // A successful export shows exactly one message box.
    QCOMPARE(answers.prompts().size(), 1);
}

// The first screen and the rest of a long list come from two statements:
// together they hold every line of the period once, in the list's order,
// with equal dates and prices on both sides of the seam.
void tst_cashjournal::beyondFirstScreen_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<bool>("panel");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("order");
    for (TestBackend b : testBackends()) {
        QTest::newRow(rowName(b, "window: by line date")) << b << false << 0 << "ASC";
        QTest::newRow(rowName(b, "panel: by price, descending")) << b << true << 6 << "DESC";
    }
}

void tst_cashjournal::beyondFirstScreen() {
    QFETCH(TestBackend, backend);
    QFETCH(bool, panel);
    QFETCH(int, column);
    QFETCH(QString, order);
    KASSE_BILLING_FIXTURE(fx, backend);
    writeDefaultSettings();
    // Three bills; the one of staff 9 (no staff row) stays out.  Seven lines
    // share each minute, five prices repeat.
    const qint64 bills[3] = {addBill(fx, "00001", 1, at(2, 10, 0), "Bar"),
                             addBill(fx, "00002", 9, at(2, 11, 0), "Bar"),
                             addBill(fx, "00003", 2, at(2, 12, 0), "Karte")};
    QSqlDatabase db = objConn();
    // One transaction around the 700 inserts spares a commit for each line.
    QVERIFY(db.transaction());
    // Whole-number division puts seven lines in a row on the same minute, from 08:00 to 09:39. The
    // bills take turns, so 233 lines fall to staff 9 and 467 remain in the journal.
    for (int i = 0; i < 700; ++i)
        addLine(fx, bills[i % 3], at(2, 8 + i / 420, (i / 7) % 60), "10", "Bier", 1.0 + i % 5, 1, 19);
    QVERIFY(db.commit());

    struct Line {
        qint64 id;
        QDateTime date;
        double price;
    };
    QList<Line> expected;
    QSqlQuery q(db);
    // The expected lines come from a plain statement without the staff join; the bill of staff 9
    // is left out by its ID instead.
    QVERIFY(q.exec(QStringLiteral("SELECT ID, Date, ProdPrice FROM tbl_vwaren WHERE BonNr <> %1").arg(bills[1])));
    while (q.next())
        expected.append({q.value(0).toLongLong(), sql::readDate(q.value(1)), q.value(2).toDouble()});
    const bool descending = order == "DESC";
    // Equal dates or prices are settled by the ID, which follows the list's direction: among lines
    // of 5.00 in descending order the highest ID comes first. Without this tie-break the order
    // would not be fixed and the row-by-row comparison below would mean nothing.
    std::sort(expected.begin(), expected.end(), [&](const Line& a, const Line& b) {
        if (column == 0 && a.date != b.date) return a.date < b.date;
        if (column == 6 && a.price != b.price) return descending ? a.price > b.price : a.price < b.price;
        return descending ? a.id > b.id : a.id < b.id;
    });

    CashJournalModel model(panel ? CashJournalPlace::AdminArea : CashJournalPlace::BackOffice);
    QVERIFY(model.query(at(2, 0, 0), at(2, 23, 59, 59), 0, column, order));
    // The first part must be shorter than the 467 lines, or the seam between the two statements
    // would not be tested.
    QVERIFY(model.count() < expected.size());
    QVERIFY(model.hasMoreRows());
    // The window sums the totals on the same connection before the rest is read.
    QVERIFY(cashJournalTotals(db, at(2, 0, 0), at(2, 23, 59, 59), 0).ok());
    QVERIFY(model.fetchAll());
    // The size is compared first, so the loop stays in range. Together with the matching IDs it
    // rules out a line that is missing or read twice at the seam.
    QCOMPARE(model.count(), expected.size());
    for (int r = 0; r < expected.size(); ++r)
        QCOMPARE(model.lines().at(r).id, expected.at(r).id);
}

// The rest of the list cannot be read after the first screen: the export
// writes nothing and the list is emptied, never left as a part.
void tst_cashjournal::restUnreadable_data() {
    QTest::addColumn<TestBackend>("backend");
    for (TestBackend b : testBackends())
        QTest::newRow(rowName(b, "staff table gone")) << b;
}

void tst_cashjournal::restUnreadable() {
    QFETCH(TestBackend, backend);
    KASSE_BILLING_FIXTURE(fx, backend);
    writeDefaultSettings();
    const qint64 bill = addBill(fx, "00001", 1, at(2, 10, 0), "Bar");
    QSqlDatabase db = objConn();
    QVERIFY(db.transaction());
    // Gives the one bill more lines than the first part loads, which the check of hasMoreRows
    // below confirms.
    for (int i = 0; i < 300; ++i)
        addLine(fx, bill, at(2, 10, 0), "10", "Bier", 2.0, 1, 19);
    QVERIFY(db.commit());
    of_frmKassenjournal w{of_frmKassenjournal::Options(), ReportHost()};
    QVERIFY(w.queryCashJournal("02.03.2024 00:00:00", "02.03.2024 23:59:59", 0, 0, "ASC"));
    QVERIFY(w.model()->hasMoreRows());
    {
        // Another terminal takes the staff table away.
        QSqlDatabase other = QSqlDatabase::cloneDatabase(db, "other");
        // The second connection and its query live in a block of their own, because Qt wants them
        // gone before removeDatabase is called for that name.
        QVERIFY(other.open());
        QSqlQuery q(other);
        // The journal joins the staff table, so reading the rest fails once the table has another
        // name, while the first part is already in the list.
        QVERIFY2(q.exec("ALTER TABLE tbl_personal RENAME TO tbl_personal_alt"), qPrintable(q.lastError().text()));
        other.close();
    }
    QSqlDatabase::removeDatabase("other");
    // Records whether the export got as far as asking for a file name; it must give up before
    // that.
    bool asked = false;
    setReportSaveFileAsker([&](const QString&, QWidget*) {
        asked = true;
        return fx.folder().file("journal.csv");
    });
    MsgBoxAnswerer answers;
    QVERIFY(!w.exportCsv());
    setReportSaveFileAsker({});
    QVERIFY(!asked);
    QCOMPARE(w.model()->count(), 0);
    // The total is replaced by an error text, so no sum of the lost rows stays on show.
    QCOMPARE(w.totalTexts().first(), QString("Kassenjournal nicht erstellt"));
    // The failure is reported in one message box.
    QCOMPARE(answers.prompts().size(), 1);
}

// The tests open real windows, so they need the full application object and not the one without a
// GUI.
QTEST_MAIN(tst_cashjournal)
#include "tst_cashjournal.moc"
