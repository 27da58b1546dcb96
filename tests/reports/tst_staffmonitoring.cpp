/*
 * Writes a handful of journal entries at fixed times and checks how they come back, first from the
 * query and export functions alone, then from the page that shows them. Each test builds its own
 * billing fixture for the backend named by its data row, so no entry carries over from one test to
 * the other. The page test drives the handlers directly and replaces the file dialog and message
 * boxes with scripted answers, so it runs unattended.
 */
#include "../billing/billingfixture.h"
#include "core/database.h"
#include "core/msgbox.h"
#include "core/sqldialect.h"
#include "reports/of_frmPersonalMonitoring.h"
#include "reports/reportexport.h"
#include "reports/staffmonitoring.h"

#include <QComboBox>
#include <QtTest>

// The staff monitoring page over the storno journal, on SQLite and PostgreSQL.

namespace {

void addEntry(BillingFixture& fx, const QString& user, const QDateTime& at, int mode, const QString& descr) {
    fx.exec("INSERT INTO TBL_MONITORING (M_USER, M_DATUM, M_MODE, M_DESCR, KassenID) VALUES (?, ?, ?, ?, 1)",
            {user, sql::dateValue(objConn(), at), mode, descr});
}

// Midnight, so an offset in seconds reads as a time of day: 3600 * 10 becomes 10:00:00 in the
// expected rows.
const QDateTime kDay(QDate(2026, 3, 5), QTime(0, 0, 0));

} // namespace

class TestStaffMonitoring : public QObject {
    Q_OBJECT
private slots:
    void entries_data() { backendRows(); }
    void entries();
    void page_data() { backendRows(); }
    void page();
};

// The active staff, a member's entries oldest first by kind, and the export.
void TestStaffMonitoring::entries() {
    QFETCH(TestBackend, backend);
    KASSE_BILLING_FIXTURE(fx, backend);
    // Inserted as 12, 10, 11 o'clock, so insertion order cannot pass for the expected time order.
    // The entry of member 2 must stay out of member 1's list.
    addEntry(fx, "1", kDay.addSecs(3600 * 12), 2, "Tagessuppe");
    addEntry(fx, "1", kDay.addSecs(3600 * 10), 1, "Lagerbier 5dl");
    addEntry(fx, "1", kDay.addSecs(3600 * 11), 7, "Altbestand");
    addEntry(fx, "2", kDay.addSecs(3600 * 9), 1, "Espresso");

    const ReportRows staff = monitoringStaffRows(objConn());
    QCOMPARE(staff.size(), 2);
    QCOMPARE(staff[0][0], QString("1"));
    // An inactive member drops out of the staff list, which goes from two rows to one.
    fx.exec("UPDATE tbl_personal SET aktiv = 0 WHERE PersonalID = 2");
    QCOMPARE(monitoringStaffRows(objConn()).size(), 1);

    const ReportRows all = monitoringRows(objConn(), 1, 0);
    QCOMPARE(all.size(), 3);
    QCOMPARE(all[0], (QStringList{"", "05.03.2026 10:00:00", "Storno nach Saldo", "Lagerbier 5dl"}));
    // Mode 7 has no action text. Its row still appears under filter 0, with an empty action
    // column, but neither filter 1 nor filter 2 counts it.
    QCOMPARE(all[1], (QStringList{"", "05.03.2026 11:00:00", "", "Altbestand"}));
    QCOMPARE(all[2], (QStringList{"", "05.03.2026 12:00:00", "sofort Storno", "Tagessuppe"}));
    QCOMPARE(monitoringRows(objConn(), 1, 1).size(), 1);
    QCOMPARE(monitoringRows(objConn(), 1, 2).size(), 1);
    // Staff number 0 and a number without entries both give an empty list.
    QCOMPARE(monitoringRows(objConn(), 0, 0).size(), 0);
    QCOMPARE(monitoringRows(objConn(), 3, 0).size(), 0);

    // The empty first column of each row is exported too, which is why every CSV line starts with
    // a semicolon.
    const ReportRows two{all[0], all[2]};
    QCOMPARE(monitoringCsvBytes(two), QByteArray(";Datum;Aktion;Details;\r\n"
                                                 ";05.03.2026 10:00:00;Storno nach Saldo;Lagerbier 5dl;\r\n"
                                                 ";05.03.2026 12:00:00;sofort Storno;Tagessuppe;\r\n"));
    // An empty list still gives the header line.
    QCOMPARE(monitoringCsvBytes({}), QByteArray(";Datum;Aktion;Details;\r\n"));
    QCOMPARE(monitoringExportName(0), QString("Storno"));
    QCOMPARE(monitoringExportName(2), QString("sofort Storno"));
}

// The page: a filter before any member is chosen shows nothing; a member's
// entries follow the filter; the export writes the list or names the error.
void TestStaffMonitoring::page() {
    QFETCH(TestBackend, backend);
    KASSE_BILLING_FIXTURE(fx, backend);
    addEntry(fx, "1", kDay.addSecs(3600 * 10), 1, "Lagerbier 5dl");
    addEntry(fx, "1", kDay.addSecs(3600 * 12), 2, "Tagessuppe");
    of_frmPersonalMonitoring page{ReportHost()};
    QCOMPARE(page.ComboAktion()->count(), 3);
    QCOMPARE(page.lvPersonal()->reportModel()->count(), 2);

    // The filter is set to 1 while no member is selected, and it stays in force for the click that
    // follows: member 1 has two entries, of which only the one with mode 1 is listed.
    page.ComboAktion()->setCurrentIndex(1);
    page.ComboAktion_Click();
    QCOMPARE(page.lvPersonalDetails()->reportModel()->count(), 0);
    page.lvPersonal_ItemClick(0);
    QCOMPARE(page.selectedStaff(), 1);
    QCOMPARE(page.lvPersonalDetails()->reportModel()->count(), 1);
    page.ComboAktion()->setCurrentIndex(0);
    page.ComboAktion_Click();
    QCOMPARE(page.lvPersonalDetails()->reportModel()->count(), 2);

    const QString path = fx.folder().file("Storno.csv");
    QString offered;
    // Stands in for the save dialog: it records the suggested name and returns a path in the
    // fixture's folder.
    setReportSaveFileAsker([&](const QString& name, QWidget*) {
        offered = name;
        return path;
    });
    {
        MsgBoxAnswerer answers;
        QVERIFY(page.cmdDetailsBericht_Click());
        QCOMPARE(answers.calls().size(), 1);
        QVERIFY(answers.prompts()[0].contains(path));
    }
    // The filter is back at 0 here, so the suggested name is the general one.
    QCOMPARE(offered, QString("Storno"));
    QCOMPARE(fx.folder().readFile("Storno.csv"),
             QByteArray(";Datum;Aktion;Details;\r\n;05.03.2026 10:00:00;Storno nach Saldo;Lagerbier 5dl;\r\n"
                        ";05.03.2026 12:00:00;sofort Storno;Tagessuppe;\r\n"));

    // A file that cannot be written: the error, never the success text.
    setReportSaveFileAsker([&](const QString&, QWidget*) { return fx.folder().file("kein/Ordner/x.csv"); });
    {
        MsgBoxAnswerer answers;
        QVERIFY(!page.cmdDetailsBericht_Click());
        QCOMPARE(answers.calls().size(), 1);
        QVERIFY(answers.prompts()[0].contains("konnte nicht geschrieben werden"));
    }
    // The installed lambda holds a reference to the local fixture, so it is replaced before the
    // fixture goes out of scope.
    setReportSaveFileAsker({});
}

QTEST_MAIN(TestStaffMonitoring)
#include "tst_staffmonitoring.moc"
