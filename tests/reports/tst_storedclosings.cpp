/*
 * Drives the window over the stored closings in its two forms, the back-office window and the
 * administration panel that an option plus showPanel switch on. Except for the empty-journal test,
 * journal rows are first inserted directly or made by a real closing, and a window is then built
 * over them. The list is the centre: a search narrows it, the export writes what it holds, and
 * showClosing has to pick a row before a receipt can be reprinted. Hooks stand in for the file
 * dialog and the message boxes, so the texts meant for the user can be compared.
 */
#include "../closing/closingfixture.h"
#include "closing/storedclosings.h"
#include "closing/zclosing.h"
#include "closing/zreport.h"
#include "core/convert.h"
#include "core/database.h"
#include "core/language.h"
#include "core/msgbox.h"
#include "core/settings.h"
#include "core/sqldialect.h"
#include "hangingprinter.h"
#include "printing/printerslots.h"
#include "reports/of_frmZAbschlag.h"
#include "reports/reportexport.h"

#include <QLineEdit>
#include <QtTest>

// The journal of stored closings: the list, its range, the export file of
// the window and of the administration area, and the reprint of a closing.

namespace {

// Two closings whose numbers differ from their ids, stored out of order.
void storeFixtureClosings(ClosingFixture& fx) {
    const QSqlDatabase db = objConn();
    // The 21 placeholders follow the column list, and KassenID is fixed at 1. The two expected
    // export lines below repeat these 21 values in the same order, so a value changed here has to
    // change there too.
    const QString insert = QStringLiteral(
        "INSERT INTO tbl_zabschlag (Nr, DatumVon, DatumBis, PersonalID, PersonalName, MengeRechnung, MengeWare, "
        "Eingabe, EingabeSum, Ausgabe, AusgabeSum, StornoWare, StornoSum, StornoMwSt, TotalSum, TotalMwSt, "
        "TotalSumBar, TotalMwStBar, TotalSumEC, TotalMwStEC, TotalKundenRabatt, KassenID) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1)");
    // The sums fit together: 1000.00 in TotalSumBar and 234.50 in TotalSumEC give the 1234.50 of
    // TotalSum, and the taxes 138.00 and 32.25 give 170.25.
    fx.exec(insert, {"40001", sql::dateValue(db, QDateTime(QDate(2026, 3, 1), QTime(6, 0))),
                     sql::dateValue(db, QDateTime(QDate(2026, 3, 2), QTime(2, 15, 30))), 181, "Admin", 12, 30, 1,
                     100.0, 2, -45.5, 1, -4.5, -0.72, 1234.5, 170.25, 1000.0, 138.0, 234.5, 32.25, -5.0});
    // This closing starts at the very second the other one ends. The range rows rely on that
    // shared instant to show which of the two times a bound is compared with.
    fx.exec(insert, {"7", sql::dateValue(db, QDateTime(QDate(2026, 3, 2), QTime(2, 15, 30))),
                     sql::dateValue(db, QDateTime(QDate(2026, 3, 3), QTime(1, 0, 0))), 182, "Service", 1, 1, 0, 0.0,
                     0, 0.0, 0, 0.0, 0.0, 4.5, 0.72, 4.5, 0.72, 0.0, 0.0, 0.0});
}

// One export line: dates as day.month.year with seconds, amounts with a decimal comma and a point
// for thousands, counts as plain integers. A semicolon also follows the last field, and the line
// ends in CR LF. KassenID is not exported.
const QByteArray kLine40001 = "40001;01.03.2026 06:00:00;02.03.2026 02:15:30;181;Admin;12;30;1;100,00;2;-45,50;1;"
                              "-4,50;-0,72;1.234,50;170,25;1.000,00;138,00;234,50;32,25;-5,00;\r\n";
const QByteArray kLine7 = "7;02.03.2026 02:15:30;03.03.2026 01:00:00;182;Service;1;1;0;0,00;0;0,00;0;0,00;0,00;4,50;"
                          "0,72;4,50;0,72;0,00;0,00;0,00;\r\n";

// Uses value() rather than an index, so a row with too few cells gives an empty string and a
// failed comparison instead of an assertion inside the list.
QStringList column(const ReportRows& rows, int c) {
    QStringList out;
    for (const ReportRow& r : rows)
        out << r.value(c);
    return out;
}

} // namespace

// Qt Test runs the private slots in the order declared. A slot with a partner ending in _data runs
// once per row that the partner adds; reprintOnReceiptPrinter has none and runs once.
class tst_storedclosings : public QObject {
    Q_OBJECT
private slots:
    void listRange_data();
    void listRange();
    void exportFiles_data();
    void exportFiles();
    void searchRefusesBadRange_data();
    void searchRefusesBadRange();
    void emptyJournal_data();
    void emptyJournal();
    void reprintOnReceiptPrinter();
    void reprintOnFailingPrinter_data();
    void reprintOnFailingPrinter();
};

void tst_storedclosings::listRange_data() {
    // The column types and their order must match the values streamed into the rows below, and the
    // names must match the QFETCH calls in the test.
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<bool>("panel");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QStringList>("numbers");
    for (TestBackend b : testBackends()) {
        QTest::newRow(rowName(b, "window: all, newest first")) << b << false << "" << "" << QStringList{"7", "40001"};
        QTest::newRow(rowName(b, "panel: all, oldest first")) << b << true << "" << "" << QStringList{"40001", "7"};
        // The bound is compared with the end of a closing: 7 ends exactly at 01:00:00 on 3 March
        // and stays, although it started a day earlier, while 40001 had ended on 2 March.
        QTest::newRow(rowName(b, "only the start; a closing ending on the bound is in"))
            << b << false << "03.03.2026 01:00:00" << "" << QStringList{"7"};
        // Closing 40001 ends exactly on this bound and is listed. Closing 7 starts at the same
        // second but ends a day later, so it is left out.
        QTest::newRow(rowName(b, "only the end, inclusive"))
            << b << false << "" << "02.03.2026 02:15:30" << QStringList{"40001"};
        // The list then still holds one row with an empty number, which is why one empty string is
        // expected and not an empty list.
        QTest::newRow(rowName(b, "a range holding none: the no-data row"))
            << b << false << "01.01.2026 00:00:00" << "02.01.2026 00:00:00" << QStringList{""};
    }
}

void tst_storedclosings::listRange() {
    QFETCH(TestBackend, backend);
    QFETCH(bool, panel);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QStringList, numbers);
    KASSE_CLOSING_FIXTURE(fx, backend);
    storeFixtureClosings(fx);
    of_frmZAbschlag::Options options;
    options.adminPanel = panel;
    of_frmZAbschlag w(options, ReportHost());
    if (panel) w.showPanel();
    w.fillZabList(from, to);
    const ReportRows rows = w.lvZab()->reportModel()->rows();
    QCOMPARE(column(rows, 0), numbers);
    // Checked for the unfiltered window row alone, where 40001 stands last. It fixes the three
    // list columns: number, end time and total.
    if (numbers == QStringList{"7", "40001"})
        QCOMPARE(rows.last(), (ReportRow{"40001", "02.03.2026 02:15:30", "1.234,50"}));
}

void tst_storedclosings::exportFiles_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<bool>("panel");
    QTest::addColumn<QByteArray>("bytes");
    for (TestBackend b : testBackends()) {
        // Empty bytes mark the row whose expected file the test builds itself, because its titles
        // come from the language texts.
        QTest::newRow(rowName(b, "window: language titles, newest first")) << b << false << QByteArray();
        QTest::newRow(rowName(b, "panel: fixed titles, oldest first"))
            << b << true
            << QByteArray("Belegnummer;Datumvon;Datumbis;PersonalID;PersonalName;MengeRechnung;MengeWare;Einlage;"
                          "EinlageSum;Entnahme;EntnahmeSum;StornoWare;StornoSum;StornoMwSt;TotalSum;TotalMwSt;"
                          "TotalSumBar;TotalMwStBar;TotalSumEC;TotalMwStEC;TotalKundenRabatt;\r\n") +
                   kLine40001 + kLine7;
    }
}

void tst_storedclosings::exportFiles() {
    QFETCH(TestBackend, backend);
    QFETCH(bool, panel);
    QFETCH(QByteArray, bytes);
    KASSE_CLOSING_FIXTURE(fx, backend);
    storeFixtureClosings(fx);
    if (bytes.isEmpty()) {
        // The window's titles are the language texts 0439..0459.
        QString titles;
        // Codes 439 to 459 give 21 titles, one for each exported field. The number is padded to
        // four digits, so 439 is looked up as "0439".
        for (int code = 439; code <= 459; ++code)
            titles += getLangText(QString("%1").arg(code, 4, 10, QLatin1Char('0'))) + ";";
        bytes = toWindows1252(titles + "\r\n") + kLine7 + kLine40001;
    }
    of_frmZAbschlag::Options options;
    options.adminPanel = panel;
    of_frmZAbschlag w(options, ReportHost());
    if (panel) w.showPanel();
    const QString path = fx.folder().file("export.csv");
    QString askedName;
    // Takes the place of the save dialog: it records the suggested file name and hands back the
    // path in the fixture's folder. The lambda refers to local variables, so it is taken out again
    // after the export.
    setReportSaveFileAsker([&](const QString& name, QWidget*) {
        askedName = name;
        return path;
    });
    // Has to exist before the export, which ends with a confirmation box. The recorded prompts are
    // compared below, before the second export.
    MsgBoxAnswerer answers;
    QVERIFY(w.exportZabCsv());
    setReportSaveFileAsker({});
    QCOMPARE(askedName, panel ? QString("ZAbschlag") : getLangText("0436"));
    QCOMPARE(fx.folder().readFile("export.csv"), bytes);
    const QString confirmation = panel ? "Ihre Daten wurden erfolgreich in der '" + path + "' exportiert."
                                       : getLangText("0437") + " '" + path + "' " + getLangText("0438");
    QCOMPARE(answers.prompts(), QStringList{confirmation});

    // After a search the file holds exactly the closings listed.
    w.fromField()->setText("03.03.2026 00:00:00");
    // An empty end field leaves the range open. Starting at midnight of 3 March, closing 7 with
    // its end at 01:00:00 remains and 40001 drops out.
    w.toField()->setText("");
    w.search();
    setReportSaveFileAsker([&](const QString&, QWidget*) { return path; });
    QVERIFY(w.exportZabCsv());
    setReportSaveFileAsker({});
    QVERIFY(fx.folder().readFile("export.csv").endsWith("\r\n" + kLine7));
    // Two line ends mean the title line and one closing, so a left-over line of 40001 cannot go
    // unnoticed.
    QCOMPARE(fx.folder().readFile("export.csv").count("\r\n"), 2);
}

void tst_storedclosings::searchRefusesBadRange_data() {
    QTest::addColumn<bool>("panel");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("refused");
    // Both bounds lie on the same day, so the refusal has to come from comparing the times, 18:00
    // against 12:00, and not just the dates.
    QTest::newRow("window: end before start on one day") << false << "02.03.2026 18:00:00" << "02.03.2026 12:00:00"
                                                         << true;
    QTest::newRow("panel: end before start") << true << "03.03.2026 00:00:00" << "01.03.2026 00:00:00" << true;
    QTest::newRow("window: typed text that is no date") << false << "heute" << "" << true;
    // 40001 ends at 02:15:30 on 2 March, before the noon bound, and is listed. Closing 7 ends on 3
    // March and is not.
    QTest::newRow("window: a valid range lists and clears the marking")
        << false << "01.03.2026 00:00:00" << "02.03.2026 12:00:00" << false;
}

void tst_storedclosings::searchRefusesBadRange() {
    QFETCH(bool, panel);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, refused);
    KASSE_CLOSING_FIXTURE(fx, TestBackend::SQLite);
    storeFixtureClosings(fx);
    of_frmZAbschlag::Options options;
    options.adminPanel = panel;
    of_frmZAbschlag w(options, ReportHost());
    if (panel) w.showPanel();
    // Taken before the fields change: a refused search has to leave these rows as they are.
    const ReportRows before = w.lvZab()->reportModel()->rows();
    w.fromField()->setText(from);
    w.toField()->setText(to);
    w.search();
    // Both fields must carry the colour, even where just one of them is wrong, as with "heute" in
    // the start field.
    const bool red = w.fromField()->styleSheet().contains("#ffc0c0") && w.toField()->styleSheet().contains("#ffc0c0");
    QCOMPARE(red, refused);
    if (refused)
        QCOMPARE(w.lvZab()->reportModel()->rows(), before);
    else
        QCOMPARE(column(w.lvZab()->reportModel()->rows(), 0), QStringList{"40001"});
}

void tst_storedclosings::emptyJournal_data() {
    QTest::addColumn<bool>("panel");
    QTest::addColumn<ReportRow>("noData");
    QTest::newRow("window") << false << ReportRow{"", "", "Keine Z-Abschläge gefunden"};
    QTest::newRow("panel") << true << ReportRow{"", "", ""};
}

void tst_storedclosings::emptyJournal() {
    QFETCH(bool, panel);
    QFETCH(ReportRow, noData);
    KASSE_CLOSING_FIXTURE(fx, TestBackend::SQLite);
    of_frmZAbschlag::Options options;
    options.adminPanel = panel;
    of_frmZAbschlag w(options, ReportHost());
    if (panel) w.showPanel();
    // Without closings the list is not empty but holds one placeholder row, so the calls below
    // meet a row 0 that stands for no closing.
    QCOMPARE(w.lvZab()->reportModel()->rows(), ReportRows{noData});
    // A click on it, the export and both prints do nothing.
    w.showClosing(0);
    QVERIFY(w.txtHiddenZID().isEmpty());
    // Counts the calls for a file name. Zero shows that the export gives up before it would ask
    // the user, not after a cancelled dialog.
    int asked = 0;
    setReportSaveFileAsker([&](const QString&, QWidget*) {
        ++asked;
        return QString();
    });
    QVERIFY(!w.exportZabCsv());
    setReportSaveFileAsker({});
    QCOMPARE(asked, 0);
    QVERIFY(!w.printBon());
    QVERIFY(!w.printA4());
    QVERIFY(fx.takePrinted().isEmpty());
}

void tst_storedclosings::reprintOnReceiptPrinter() {
    KASSE_CLOSING_FIXTURE(fx, TestBackend::SQLite);
    fx.bookFixtureDay();
    ZClosingRequest request;
    request.operatorId = "181";
    const ZClosingResult closing = createZAbschlag(request);
    QVERIFY2(closing.ok, qPrintable(closing.error));
    // Takes the closing's own print out of the fixture, so that the next call returns the reprint
    // by itself.
    const QByteArray atClosing = fx.takePrinted();
    QVERIFY(!atClosing.isEmpty());

    for (bool panel : {false, true}) {
        of_frmZAbschlag::Options options;
        options.adminPanel = panel;
        of_frmZAbschlag w(options, ReportHost());
        if (panel) w.showPanel();
        QVERIFY(!w.printBon()); // nothing shown yet
        w.showClosing(0);
        QCOMPARE(w.txtHiddenZID(), closing.nr);
        // The rows on screen are the input for the expected bytes, which ties the reprint to what
        // the user sees.
        const ReportRows shown = w.lvZabDetals()->reportModel()->rows();
        QVERIFY(!shown.isEmpty());
        QVERIFY(w.printBon());
        const QByteArray reprint = fx.takePrinted();
        // The same document as at the closing: the report printer's slot, no
        // title, the layout "28l|14r" and the logo; only the lines the
        // back-office report words differently differ.
        QCOMPARE(reprint, listViewBonLayoutBytes(QString(), shown, readPrinterSlot(1), "28l|14r", 1));
        // The position serves as an anchor in the receipt's head. Requiring more than 0 rules out
        // both a missing text, which gives -1, and a receipt with nothing in front of it.
        const int headerEnd = atClosing.indexOf("Kassenweg 1");
        QVERIFY(headerEnd > 0);
        // The comparison runs from the first byte to 40 bytes past the start of the 11-character
        // anchor, so 29 bytes behind it are covered as well.
        QCOMPARE(reprint.left(headerEnd + 40), atClosing.left(headerEnd + 40));
        QVERIFY(atClosing.endsWith(reprint.right(3)));
        // Every line of the report that is not tied to the moment of printing
        // or to the POS screen's wording stands in both.
        int shared = 0;
        // Lines of 12 bytes or less are not counted, since short pieces could turn up in the other
        // print by chance.
        for (const QByteArray& line : reprint.split('\n'))
            if (line.size() > 12 && atClosing.contains(line)) ++shared;
        // At least half as many lines as the list has rows must match, rounded down: 21 rows would
        // ask for 10.
        QVERIFY2(shared >= shown.size() / 2, qPrintable(QString::number(shared)));
    }
}

void tst_storedclosings::reprintOnFailingPrinter_data() {
    QTest::addColumn<bool>("panel");
    QTest::addColumn<QString>("fault");
    // Two forms of the window and two faults give four rows.
    for (bool panel : {false, true})
        for (const char* fault : {"missing folder", "connection never completes"})
            QTest::addRow("%s, %s", panel ? "administration area" : "back office", fault)
                << panel << QString(fault);
}

// The box after a failed closing print sends the user to this list: a
// reprint that fails again says so, with the printer's reason.
void tst_storedclosings::reprintOnFailingPrinter() {
    QFETCH(bool, panel);
    QFETCH(QString, fault);
    KASSE_CLOSING_FIXTURE(fx, TestBackend::SQLite);
    fx.bookFixtureDay();
    ZClosingRequest request;
    request.operatorId = "181";
    // The closing is made before the printer is pointed at the fault, so the reprint is the step
    // that meets it.
    QVERIFY(createZAbschlag(request).ok);
    HangingPrinter hanging;
    QVERIFY(hanging.pointBonPrinterAtFault(fault));
    of_frmZAbschlag::Options options;
    options.adminPanel = panel;
    of_frmZAbschlag w(options, ReportHost());
    if (panel) w.showPanel();
    w.showClosing(0);
    // Created just before the reprint, so the one prompt expected below belongs to printBon and
    // not to an earlier step.
    MsgBoxAnswerer answers;
    QVERIFY(!w.printBon());
    QCOMPARE(answers.prompts().size(), 1);
    QVERIFY2(answers.prompts().first().startsWith("Der Bericht wurde nicht gedruckt:\r\n"),
             qPrintable(answers.prompts().first()));
    // The fixed opening is 35 characters long including its line break, so more than 40 leaves at
    // least six for the reason.
    QVERIFY(answers.prompts().first().size() > 40); // with the printer's reason
}

// Supplies main() with the application object the widgets need. The moc file is included below
// because the class with Q_OBJECT is declared in this source file.
QTEST_MAIN(tst_storedclosings)
#include "tst_storedclosings.moc"
