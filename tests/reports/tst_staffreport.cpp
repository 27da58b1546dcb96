/*
 * Drives the settlement form in its two shapes, window and admin panel, chosen by the adminPanel
 * option, and checks where they differ. Each test is driven by data rows and follows the same
 * order: fixture and default settings first, then the table rows or printer settings the case
 * needs, and only then the form. The search test compares the derived inputs before running the
 * search and looking for the staff row in the category list. The print tests look at which buttons
 * are offered and at the message after a failed print. All of them run on SQLite.
 */
#include "../billing/billingfixture.h"
#include "core/defaults.h"
#include "core/settings.h"
#include "core/sqldialect.h"
#include "reports/of_frmBedienerbericht.h"
#include "testsupport.h"

#include "core/database.h"
#include "core/msgbox.h"
#include "hangingprinter.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QPushButton>
#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

// The staff settlement window and panel: what a search settles for the
// chosen staff member and closing, and which prints are offered.

class tst_staffreport : public QObject {
    Q_OBJECT
private slots:
    void searchInputs_data();
    void searchInputs();
    void a4PrintsNeedAFormPrinter_data();
    void a4PrintsNeedAFormPrinter();
    void bonPrintFails_data();
    void bonPrintFails();
};

void tst_staffreport::searchInputs_data() {
    QTest::addColumn<bool>("panel");
    QTest::addColumn<int>("staffPosition");
    QTest::addColumn<bool>("closing");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("staffId");
    QTest::addColumn<QString>("header"); // the staff row of the category list
    // The first pair must match the closing that searchInputs() inserts, the second the period it
    // enters. A row expecting the first pair therefore shows that a chosen closing replaces the
    // entered period.
    const QString zFrom = "01.03.2026 06:00:00", zTo = "02.03.2026 02:15:30";
    const QString pFrom = "01.03.2026 00:00:00", pTo = "03.03.2026 00:00:00";
    // The same choice, position 1 with a closing, gives staff 0 in the window but staff 1 in the
    // panel.
    QTest::newRow("window: a closing settles all staff, whoever is chosen")
        << false << 1 << true << zFrom << zTo << "0" << "Alle";
    QTest::newRow("panel: a closing settles the chosen member")
        << true << 1 << true << zFrom << zTo << "1" << "1 - Administrator";
    QTest::newRow("window: a member and no closing: the period and the member")
        << false << 2 << false << pFrom << pTo << "2" << "Servicepersonal";
    // The blanks around the text are part of the expectation, since the header is compared without
    // trimming.
    QTest::newRow("panel: first entry with a closing: all staff, the text unchanged")
        << true << 0 << true << zFrom << zTo << "0" << "  -- Alle --  ";
}

void tst_staffreport::searchInputs() {
    QFETCH(bool, panel);
    QFETCH(int, staffPosition);
    QFETCH(bool, closing);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, staffId);
    QFETCH(QString, header);
    KASSE_BILLING_FIXTURE(fx, TestBackend::SQLite);
    writeDefaultSettings();
    const QSqlDatabase db = objConn();
    // The number 12 is also the entry the panel branch puts into its closing list, so choosing it
    // leads to this row's times.
    fx.exec("INSERT INTO tbl_zabschlag (Nr, DatumVon, DatumBis, KassenID) VALUES ('12', ?, ?, 1)",
            {sql::dateValue(db, QDateTime(QDate(2026, 3, 1), QTime(6, 0))),
             sql::dateValue(db, QDateTime(QDate(2026, 3, 2), QTime(2, 15, 30)))});
    of_frmBedienerbericht::Options options;
    options.adminPanel = panel;
    of_frmBedienerbericht w{options, ReportHost()};
    if (panel) w.showPanel();
    w.fromField()->setText("01.03.2026 00:00:00");
    w.toField()->setText("03.03.2026 00:00:00");
    if (panel) {
        // The panel's closing list is that of the period it opened with.
        w.closingCombo()->clear();
        // Same layout as the window's list, index 0 for no closing and index 1 for closing 12, so
        // the selection further down serves both shapes.
        w.closingCombo()->addItems({"Alle", "12"});
    } else {
        w.periodPopup()->open();
        // Setting a date on a QCalendarWidget from code does not emit clicked, so the signal is
        // emitted here as a user's click would.
        emit w.periodPopup()->fromCalendar()->clicked(QDate(2026, 3, 1));
        emit w.periodPopup()->toCalendar()->clicked(QDate(2026, 3, 3));
        w.periodPopup()->fromTime()->setCurrentIndex(0);
        // Midnight on 3 March ends the period after the closing's end on 2 March at 02:15:30, so
        // that closing falls inside it.
        w.periodPopup()->toTime()->setEditText("00:00");
        w.periodPopup()->takeOverButton()->click();
        // "übernehmen" offered the closings that ended in the new period.
        QCOMPARE(w.closingCombo()->count(), 2);
    }
    w.staffCombo()->setCurrentIndex(staffPosition);
    w.closingCombo()->setCurrentIndex(closing ? 1 : 0);
    // Read before the search runs, so a wrong period or staff number shows up here and not as a
    // missing row later.
    const auto in = w.searchInputs();
    QCOMPARE(in.from, from);
    QCOMPARE(in.to, to);
    QCOMPARE(in.staffId, staffId);
    QVERIFY(w.searchStaffBilling());
    bool found = false;
    // The header must end the third column after a blank, so "Alle" does not match a row ending in
    // "-- Alle --  ". A row with fewer columns yields an empty string and is passed over.
    for (const auto& row : w.categoryList()->reportModel()->rows())
        if (row.value(2).endsWith(" " + header)) found = true;
    QVERIFY2(found, qPrintable(header));
}

void tst_staffreport::a4PrintsNeedAFormPrinter_data() {
    QTest::addColumn<bool>("panel");
    QTest::addColumn<QString>("formPrinter");
    QTest::addColumn<bool>("a4Shown");
    QTest::newRow("window without a form printer") << false << "" << false;
    QTest::newRow("window with a form printer") << false << "HP" << true;
    // The printer name is empty as in the first row, so only the panel option can account for the
    // A4 buttons being shown.
    QTest::newRow("panel: always all four") << true << "" << true;
}

void tst_staffreport::a4PrintsNeedAFormPrinter() {
    QFETCH(bool, panel);
    QFETCH(QString, formPrinter);
    QFETCH(bool, a4Shown);
    KASSE_BILLING_FIXTURE(fx, TestBackend::SQLite);
    writeDefaultSettings();
    // Set after the defaults and before the form is built, so the form finds this row's printer
    // name.
    setSetting("DRUCKER", "FormularPrinter", formPrinter);
    of_frmBedienerbericht::Options options;
    options.adminPanel = panel;
    of_frmBedienerbericht w{options, ReportHost()};
    for (int list = 1; list <= 2; ++list) {
        // The form is never shown here, so isVisible() would be false for every button. isHidden()
        // tells whether a button itself was hidden.
        QVERIFY(!w.printButton(list, false)->isHidden());
        QCOMPARE(!w.printButton(list, true)->isHidden(), a4Shown);
    }
}

void tst_staffreport::bonPrintFails_data() {
    QTest::addColumn<bool>("panel");
    QTest::addColumn<int>("list");
    QTest::addColumn<QString>("fault");
    // Two shapes, two lists and two faults make eight rows. addRow() is used because it formats
    // the row name, as in "panel, list 2, missing folder".
    for (bool panel : {false, true})
        for (int list : {1, 2})
            for (const char* fault : {"missing folder", "connection never completes"})
                QTest::addRow("%s, list %d, %s", panel ? "panel" : "window", list, fault)
                    << panel << list << QString(fault);
}

// The "Bon" print of either list on a printer that fails: said, with the
// printer's reason.
void tst_staffreport::bonPrintFails() {
    QFETCH(bool, panel);
    QFETCH(int, list);
    QFETCH(QString, fault);
    KASSE_BILLING_FIXTURE(fx, TestBackend::SQLite);
    writeDefaultSettings();
    QVERIFY(writeSetting("DRUCKER", "BerichtPrint", "1"));
    // Declared before the form, so it is destroyed after it and is still there while the click
    // prints.
    HangingPrinter hanging;
    QVERIFY(hanging.pointBonPrinterAtFault(fault));
    of_frmBedienerbericht::Options options;
    options.adminPanel = panel;
    of_frmBedienerbericht w{options, ReportHost()};
    // Has to exist before the click, because the message is raised while click() is still running.
    MsgBoxAnswerer answers;
    w.printButton(list, false)->click();
    QCOMPARE(answers.prompts().size(), 1);
    // Only the opening of the message is compared, so one check serves both faults whatever reason
    // follows.
    QVERIFY2(answers.prompts().first().startsWith("Der Bericht wurde nicht gedruckt:\r\n"),
             qPrintable(answers.prompts().first()));
}

QTEST_MAIN(tst_staffreport)
#include "tst_staffreport.moc"
