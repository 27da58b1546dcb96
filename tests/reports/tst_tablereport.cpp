#include "../billing/billingfixture.h"
#include "core/database.h"
#include "core/msgbox.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "core/sqldialect.h"
#include "reports/of_frmEbeneStatistik.h"
#include "reports/of_frmTischebericht.h"
#include "reports/reportexport.h"
#include "reports/tablereport.h"
#include "testsupport.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>

#include <QtTest>

// The turnover per table and per floor level, on SQLite and PostgreSQL.

namespace {

const QDateTime kDay(QDate(2026, 3, 5), QTime(12, 0, 0));

// A bill; a mode of -1 is stored as no value (cash slips and storno bills
// are booked without one).
qint64 addBill(BillingFixture& fx, int staff, int mode, int level, int table, const QDateTime& at = kDay,
               int eingabe = 0) {
    fx.exec("INSERT INTO tbl_bestellungen (Rechnungsnr, PersonalID, Datum, Artikel, Summe, Cashmode, Zabschlag, "
            "Eingabe, Ausgabe, EbeneID, TischID, TischMode) VALUES ('00001', ?, ?, '', 0, 'Bar', '0', ?, 0, ?, ?, ?)",
            {staff, sql::dateValue(objConn(), at), eingabe, level, table,
             mode < 0 ? QVariant(QMetaType(QMetaType::Int)) : QVariant(mode)});
    return fx.scalar("SELECT MAX(ID) FROM tbl_bestellungen").toLongLong();
}

void addLine(BillingFixture& fx, qint64 bill, const QString& plu, double price, double qty, int lineMode) {
    fx.exec("INSERT INTO tbl_vwaren (BonNr, PLU, ProdName, ProdPrice, ProdTax, ProdVol, Date, mode) "
            "VALUES (?, ?, 'Zeile', ?, 19, ?, ?, ?)",
            {bill, plu, price, qty, sql::dateValue(objConn(), kDay), lineMode});
}

// Level 10 "Terrasse" with its placed table 5 "T5 Fenster"; numbered table 5
// is "Fenster"; level 11 and table 7 have no name rows.
//   A  table order, level 10, table 5: kitchen 12,50 x 2, counter 4,00 x 4
//      and a customer discount of -1,50
//   B  counter order 5 on level 10: counter 3,00
//   C  table order 7, no level: kitchen 8,00 x 2
//   D  storno bill without order mode: kitchen -12,50
//   E  cash deposit without order mode: 50,00
//   F  takeaway order 9 on level 10 by staff member 2: kitchen 6,00
//   G  level 11, table 1: counter 2,00
//   H  a staff id without a tbl_personal row: never counts
void arrange(BillingFixture& fx) {
    fx.exec("INSERT INTO TBL_TISCH_EBENE (E_OID, E_NAME) VALUES (10, 'Terrasse')");
    fx.exec("INSERT INTO TBL_EBENE_DETAILS (ED_OID, E_ID, ED_NAME) VALUES (5, 1, 'T5 Fenster')");
    fx.exec("INSERT INTO tbl_tisch_settings (t_Nr, t_name) VALUES (5, 'Fenster')");
    const qint64 a = addBill(fx, 1, 1, 10, 5);
    addLine(fx, a, "0101", 12.5, 2, 1);
    addLine(fx, a, "0201", 4, 4, 2);
    addLine(fx, a, "KRT", -1.5, 1, 0);
    addLine(fx, addBill(fx, 1, 2, 10, 5), "0202", 3, 1, 2);
    addLine(fx, addBill(fx, 1, 1, 0, 7), "0102", 8, 2, 1);
    addLine(fx, addBill(fx, 1, -1, 0, 0), "0101", -12.5, 1, 1);
    addLine(fx, addBill(fx, 1, -1, 0, 0, kDay, 1), "", 50, 1, 0);
    addLine(fx, addBill(fx, 2, 3, 10, 9), "0103", 6, 1, 1);
    addLine(fx, addBill(fx, 1, 1, 11, 1), "0203", 2, 1, 2);
    addLine(fx, addBill(fx, 99, 1, 10, 5), "0101", 100, 1, 1);
}

using Rows = QList<QStringList>;

} // namespace

class TestTableReport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { strLanguage = QStringLiteral("german"); }
    void groups_data();
    void groups();
    void wholeQuantities();
    void page_data() { backendRows(); }
    void page();
    void failures_data() { backendRows(); }
    void failures();
};

void TestTableReport::groups_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<int>("kind"); // 0 numbered tables, 1 floor levels, 2 level report
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<QDateTime>("to");
    QTest::addColumn<int>("staff");
    QTest::addColumn<Rows>("expected");
    const Rows numbered{
        {"", "Tische", "0", "37,50", "-12,50", "0,00", "2", "1", "0"},
        {"", "Tische", "7", "16,00", "16,00", "0,00", "2", "2", "0"},
        {"", "Tische", "Fenster", "39,50", "25,00", "16,00", "7", "2", "4"},
        {"", "Tische", "1", "2,00", "0,00", "2,00", "1", "0", "1"},
        {"", "Tische", "Fenster", "3,00", "0,00", "3,00", "1", "0", "1"},
        {"", "Tische", "9", "6,00", "6,00", "0,00", "1", "1", "0"},
    };
    const Rows floor{
        {"", "", "0", "37,50", "-12,50", "0,00", "2", "1", "0"},
        {"", "", "7", "16,00", "16,00", "0,00", "2", "2", "0"},
        {"", "Terrasse", "T5 Fenster", "39,50", "25,00", "16,00", "7", "2", "4"},
        {"", "", "1", "2,00", "0,00", "2,00", "1", "0", "1"},
        {"", "Terrasse", "Theke", "3,00", "0,00", "3,00", "1", "0", "1"},
        {"", "Terrasse", QString::fromUtf8("Außer Haus"), "6,00", "6,00", "0,00", "1", "1", "0"},
    };
    const Rows levels{
        {"", "Terrasse", "48,50", "31,00", "19,00", "9", "3", "5"},
        {"", "", "2,00", "0,00", "2,00", "1", "0", "1"},
    };
    const QDateTime open;
    for (TestBackend b : testBackends()) {
        KASSE_BACKEND_ROW(b, "numbered tables") << 0 << open << open << 0 << numbered;
        KASSE_BACKEND_ROW(b, "floor levels") << 1 << open << open << 0 << floor;
        KASSE_BACKEND_ROW(b, "level report") << 2 << open << open << 0 << levels;
        KASSE_BACKEND_ROW(b, "bounds at the booking time") << 0 << kDay << kDay << 0 << numbered;
        KASSE_BACKEND_ROW(b, "start after the bookings") << 0 << kDay.addSecs(1) << open << 0 << Rows();
        KASSE_BACKEND_ROW(b, "end before the bookings") << 2 << open << kDay.addSecs(-1) << 0 << Rows();
        KASSE_BACKEND_ROW(b, "one staff member")
            << 0 << open << open << 2 << Rows{{"", "Tische", "9", "6,00", "6,00", "0,00", "1", "1", "0"}};
        KASSE_BACKEND_ROW(b, "levels of one staff member")
            << 2 << open << open << 2 << Rows{{"", "Terrasse", "6,00", "6,00", "0,00", "1", "1", "0"}};
    }
}

// Groups by order mode, level and table (bills without an order mode first,
// as 0), or by level alone; discount lines count in the totals only;
// quantities are rounded half to even; no totals row.
void TestTableReport::groups() {
    QFETCH(TestBackend, backend);
    QFETCH(int, kind);
    QFETCH(QDateTime, from);
    QFETCH(QDateTime, to);
    QFETCH(int, staff);
    QFETCH(Rows, expected);
    KASSE_BILLING_FIXTURE(fx, backend);
    arrange(fx);
    TableReportFilter f;
    f.from = from;
    f.to = to;
    f.staffId = staff;
    const TableReport r = kind == 2 ? buildLevelReport(objConn(), f) : buildTableReport(objConn(), f, kind == 1);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.rows, expected);
}

// A quantity that is no whole number (the embedded file keeps one as
// stored) adds its value whole and its quantity rounded half to even.
void TestTableReport::wholeQuantities() {
    KASSE_BILLING_FIXTURE(fx, TestBackend::SQLite);
    addLine(fx, addBill(fx, 1, 1, 0, 1), "0101", 2, 2.5, 1);
    addLine(fx, addBill(fx, 1, 1, 0, 2), "0201", 2, 3.5, 2);
    const TableReport r = buildTableReport(objConn(), TableReportFilter(), false);
    QCOMPARE(r.rows, (Rows{{"", "Tische", "1", "5,00", "5,00", "0,00", "2", "2", "0"},
                           {"", "Tische", "2", "7,00", "0,00", "7,00", "4", "0", "4"}}));
}

// The window: plan mode from the settings, the default period, the staff
// filter, an inverted or unreadable period that marks the fields and keeps
// the list, the sort, and the export of every column.
void TestTableReport::page() {
    QFETCH(TestBackend, backend);
    KASSE_BILLING_FIXTURE(fx, backend);
    const QDateTime now = QDateTime::currentDateTime().addSecs(-60);
    addLine(fx, addBill(fx, 1, 1, 10, 5, now), "0101", 12.5, 2, 1);
    addLine(fx, addBill(fx, 2, 1, 10, 3, now), "0101", 4, 1, 1);
    addLine(fx, addBill(fx, 1, 1, 10, 4, now.addDays(-3)), "0101", 1, 1, 1);
    setSetting(QStringLiteral("GLOBAL"), QStringLiteral("TischFunktion"), QStringLiteral("1"));

    of_frmTischebericht page{ReportHost()};
    QVERIFY(page.floorLevels());
    ReportListModel& model = *page.LvTB()->reportModel();
    QCOMPARE(model.count(), 2);
    QCOMPARE(model.cell(0, 2), QString("3"));
    QCOMPARE(page.cmbPersonal()->itemText(0), QString("-- alle Bediener --"));

    page.cmbPersonal()->setCurrentIndex(2); // staff member 2
    QVERIFY(page.cmdTBSearch_Click());
    QCOMPARE(model.count(), 1);
    QCOMPARE(model.cell(0, 3), QString("4,00"));

    for (const QString& bad : {QStringLiteral("inverted"), QStringLiteral("not a date")}) {
        const QString from = page.periodFrom()->text();
        const QString to = page.periodTo()->text();
        if (bad == QLatin1String("inverted")) {
            page.periodFrom()->setText(to);
            page.periodTo()->setText(from);
        } else {
            page.periodFrom()->setText(QStringLiteral("gestern"));
        }
        page.cmbPersonal()->setCurrentIndex(0);
        QVERIFY(!page.cmdTBSearch_Click());
        QCOMPARE(model.count(), 1);
        QVERIFY(page.periodFrom()->styleSheet().contains(QStringLiteral("#ffc0c0")));
        page.periodFrom()->setText(from);
        page.periodTo()->setText(to);
    }

    QVERIFY(page.cmdTBSearch_Click());
    QCOMPARE(model.count(), 2);
    // Values sort as numbers: the first click ascending, the next descending.
    emit page.LvTB()->header()->sectionClicked(3);
    QCOMPARE(model.cell(0, 3), QString("4,00"));
    emit page.LvTB()->header()->sectionClicked(3);
    QCOMPARE(model.cell(0, 3), QString("25,00"));

    // Every column, the hidden first one included, in the order shown.
    const QString path = fx.folder().file("Tisch-Bericht.csv");
    setReportSaveFileAsker([&](const QString& name, QWidget*) {
        return name == QLatin1String("Tisch-Bericht") ? path : QString();
    });
    {
        MsgBoxAnswerer answers;
        QVERIFY(page.exportCsv());
        QCOMPARE(answers.prompts(), QStringList{"Die Daten wurden erfolgreich in '" + path + "' exportiert."});
    }
    setReportSaveFileAsker({});
    QCOMPARE(fx.folder().readFile("Tisch-Bericht.csv"),
             QByteArray(";Ebene;Tisch;Gesamt;K\xfc" "che;Theke;Menge;Menge K\xfc" "che;Menge Theke;\r\n"
                        ";;5;25,00;25,00;0,00;2;2;0;\r\n"
                        ";;3;4,00;4,00;0,00;1;1;0;\r\n"));

    of_frmEbeneStatistik levels{ReportHost()};
    QCOMPARE(levels.objectName(), QString("of_frmEbeneStatistik"));
    QCOMPARE(levels.LvTB()->reportModel()->rows(),
             (Rows{{"", "", "29,00", "29,00", "0,00", "3", "3", "0"}}));
}

// A query that fails empties the list, says so and enables the main window
// again; an export that cannot be written shows the error, no success.
void TestTableReport::failures() {
    QFETCH(TestBackend, backend);
    KASSE_BILLING_FIXTURE(fx, backend);
    addLine(fx, addBill(fx, 1, 1, 0, 5, QDateTime::currentDateTime().addSecs(-60)), "0101", 2, 1, 1);
    QWidget mainWindow;
    ReportHost host;
    host.window = [&mainWindow] { return &mainWindow; };
    of_frmTischebericht page{host};
    QCOMPARE(page.LvTB()->reportModel()->count(), 1);

    setReportSaveFileAsker([&](const QString&, QWidget*) { return fx.folder().file("missing/Tisch-Bericht.csv"); });
    {
        MsgBoxAnswerer answers;
        QVERIFY(!page.exportCsv());
        QCOMPARE(answers.prompts().size(), 1);
        QVERIFY(answers.prompts()[0].startsWith("Die Datei '"));
    }
    setReportSaveFileAsker({});

    fx.exec("ALTER TABLE tbl_vwaren RENAME TO tbl_vwaren_weg");
    {
        MsgBoxAnswerer answers;
        QVERIFY(!page.cmdTBSearch_Click());
        QCOMPARE(answers.prompts().size(), 1);
        QVERIFY(answers.prompts()[0].startsWith("Tisch-Bericht konnte nicht erstellt werden"));
    }
    QCOMPARE(page.LvTB()->reportModel()->count(), 0);
    QVERIFY(mainWindow.isEnabled());
    QVERIFY(!QApplication::overrideCursor());
    fx.exec("ALTER TABLE tbl_vwaren_weg RENAME TO tbl_vwaren");
}

QTEST_MAIN(TestTableReport)
#include "tst_tablereport.moc"
