/*
 * Runs the save action of one settings page or dialog per data row against a config.ini that a
 * ReadOnlyFile guard holds unwritable, then checks the prompts, the recorded exits and the file's
 * bytes. The row name joins the data table to the branch that builds the page, so the two must be
 * changed together. Order matters: the settings a row needs are stored and the file is read before
 * the lock, the lock precedes the page, and the closing checks run once the page is gone.
 */
#include "core/database.h"
#include "core/frmtip.h"
#include "core/language.h"
#include "core/msgbox.h"
#include "core/programend.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "dbfixture.h"
#include "fakeofficehost.h"
#include "readonlyfile.h"
#include "settings/frmsetting.h"
#include "settings/of_frmBonSettings.h"
#include "settings/of_frmHardware.h"
#include "settings/of_frmKommunikation.h"
#include "settings/of_frmSettBon.h"
#include "settings/of_frmSettFirmendaten.h"
#include "settings/of_frmSettFunktion.h"
#include "settings/of_frmSettSondernzeichen.h"
#include "settings/of_frmSettTax.h"
#include "settings/of_frmSettings.h"
#include "settings/settingsinstall.h"
#include "settings/settingspages.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QtTest>

// Every settings page that writes data/config.ini, saved while the file
// cannot be written: each says in words what was not saved, never that it
// was, the file stays as it was, and the running program keeps its state.
class TestSettingsNotSaved : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void pageSaysNotSaved_data();
    void pageSaysNotSaved();

private:
    std::unique_ptr<TestDatabase> m_db;
    // Exit codes handed to the exitProgram hook, in call order; empty means the program was not
    // asked to end.
    QList<int> m_exits;
};

void TestSettingsNotSaved::init() {
    m_exits.clear();
    // Starting from default services drops hooks left by an earlier row. The hook set next records
    // an exit instead of ending the test process.
    programEndServices() = ProgramEndServices{};
    programEndServices().exitProgram = [this](int code) { m_exits << code; };
    // The expected texts in the table are German, so the language must be set before a page is
    // built.
    strLanguage = QStringLiteral("german");
    registerSettingsPages();
    m_db = std::make_unique<TestDatabase>(TestBackend::SQLite);
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
}

void TestSettingsNotSaved::cleanup() {
    m_db.reset();
    // The exit hook captures this object, so it must not stay installed beyond the row that set
    // it.
    programEndServices() = ProgramEndServices{};
}

void TestSettingsNotSaved::pageSaysNotSaved_data() {
    QTest::addColumn<QString>("said"); // what the message says was not stored
    // The expected text need only occur somewhere in the prompts, so a fragment is enough, but it
    // must match in upper and lower case.
    QTest::newRow("communication") << "Kommunikations-Einstellungen wurden nicht gespeichert";
    QTest::newRow("function settings") << "Funktionseinstellungen wurden nicht gespeichert";
    QTest::newRow("hardware printers") << "Einstellungen wurden nicht gespeichert";
    QTest::newRow("hardware display texts") << "Texte der Kundenanzeige wurden nicht gespeichert";
    QTest::newRow("backup settings") << "Sicherungs-Einstellungen wurden nicht gespeichert";
    QTest::newRow("database file (page)") << "Datenbank-Einstellungen wurden nicht gespeichert";
    QTest::newRow("database server (page)") << "Datenbank-Einstellungen wurden nicht gespeichert";
    QTest::newRow("connection type") << "[GLOBAL] DBConn konnte nicht gespeichert werden";
    QTest::newRow("database file (till dialog)") << "Datenbank-Einstellungen wurden nicht gespeichert";
    QTest::newRow("database server (till dialog)") << "Datenbank-Einstellungen wurden nicht gespeichert";
    QTest::newRow("first operation: bill number") << "nicht auf 00000 zurückgesetzt";
    QTest::newRow("standard tax") << "Standard-Steuersatz wurde nicht gespeichert";
    QTest::newRow("special character") << "Sonderzeichen wurde nicht gespeichert";
    QTest::newRow("receipt layout") << "aber nicht als aktive Einstellungen";
    QTest::newRow("tips box") << "[GLOBAL] Status konnte nicht gespeichert werden";
    QTest::newRow("company data") << "konnte nicht gespeichert werden";
    QTest::newRow("receipt texts") << "konnte nicht gespeichert werden";
}

void TestSettingsNotSaved::pageSaysNotSaved() {
    QFETCH(QString, said);
    // A name that matches no branch below opens no page, so no prompt appears and the row fails at
    // the contains check.
    const QString row = QString::fromLatin1(QTest::currentDataTag());
    const QString config = m_db->folder().file("data/config.ini");
    // Known start values: the communication row types 7, so a number taken over despite the failed
    // save would show up against the 1.
    intKassenID = 1;
    intKassenStatus = 0;
    // Has to come before the snapshot and the lock; later it would either be refused or count as a
    // change to the file.
    if (row == "hardware display texts") setSetting("DRUCKER", "CustomerDisplay", "1"); // the tab works
    const QByteArray before = m_db->folder().readFile("data/config.ini");
    // With an empty snapshot the closing comparison would also hold for a file that could not be
    // read.
    QVERIFY(!before.isEmpty());
    ReadOnlyFile locked(config);
    // If the lock does not take hold, the saves succeed and the rows fail for the wrong reason, so
    // they are skipped.
    if (!locked.ok()) QSKIP("config.ini cannot be made unwritable here");
    resetSettingsCache();

    FakeHost host;
    MsgBoxAnswerer answers({1, 1, 1, 1});
    if (row == "communication") {
        of_frmKommunikation page(&host);
        page.OptionKasse_Click(1);
        page.txtKassenID->setText("7");
        page.txtKassePort->setText("1040");
        page.cmdSave_Click();
        QCOMPARE(intKassenID, 1); // the running program keeps its number
        QCOMPARE(intKassenStatus, 0);
    } else if (row == "function settings") {
        of_frmSettFunktion page(&host);
        page.cmdAllSettingsSave_Click();
    } else if (row == "hardware printers") {
        of_frmHardware page(&host);
        page.cmdPrintSettingsSave_Click();
    } else if (row == "hardware display texts") {
        of_frmHardware page(&host);
        auto* save = page.findChild<QPushButton*>("cmdKATextSave");
        QVERIFY(save);
        // click() does nothing on a disabled button, so without this check the failure would
        // appear only as a missing prompt.
        QVERIFY2(save->isEnabled(), "display texts button disabled");
        save->click();
    } else if (row == "backup settings") {
        of_frmSettings page(&host);
        page.chbDBsave->setChecked(true);
        page.txtSavepath->setText(m_db->folder().file("sicherung"));
        page.cmdSicherungSave2_Click();
    } else if (row == "database file (page)") {
        of_frmSettings page(&host);
        page.txtDB->setText(m_db->folder().file("data/andere.mdb"));
        page.cmdSicherungSave_Click();
    } else if (row == "database server (page)") {
        of_frmSettings page(&host);
        page.txtODBCName->setText("kasse-dsn");
        page.cmdSicherungODBCSave_Click();
    } else if (row == "connection type") {
        of_frmSettings page(&host);
        // Picking option 1 tries to store it at once; after the refusal the page must be back on
        // option 0.
        page.ConnOption_Click(1);
        QVERIFY(page.ConnOption[0]->isChecked()); // the page shows what is stored
    } else if (row == "database file (till dialog)") {
        frmSetting dialog;
        dialog.txtDB()->setText(m_db->folder().file("data/andere.mdb"));
        dialog.cmdSicherungSave_Click();
    } else if (row == "database server (till dialog)") {
        frmSetting dialog;
        dialog.txtODBCName()->setText("kasse-dsn");
        dialog.cmdSicherungODBCSave_Click();
    } else if (row == "first operation: bill number") {
        of_frmSettings page(&host);
        page.cmdDBErstbetrieb_Click();
    } else if (row == "standard tax") {
        of_frmSettTax page(&host);
        // Read before 9,9 is typed, because the page must put this value back once the save has
        // failed.
        const QString stored = page.txtStandardTax->text();
        page.txtStandardTax->setText("9,9");
        page.cmdStTaxSave_Click();
        QCOMPARE(page.txtStandardTax->text(), stored);
    } else if (row == "special character") {
        of_frmSettSondernzeichen page(&host);
        page.cmdZNew_Click();
        page.txtNewZ->setText("é");
        page.txtNewZC->setText("130");
        page.cmdZSave_Click();
    } else if (row == "receipt layout") {
        of_frmBonSettings page;
        page.cmdNewBonSettings_Click();
        page.txtNewBonSettingsName->setText("Schmal");
        page.cmdBonFormul_Click();
    } else if (row == "tips box") {
        // The QPointer turns null if the OK click already destroyed the box, and deleting null is
        // harmless, so the box is never freed twice.
        QPointer<frmTip> tip = new frmTip;
        tip->cmdOK_Click();
        delete tip.data();
    } else if (row == "company data") {
        of_frmSettFirmendaten page(&host);
        page.cmdAddressSave_Click();
    } else if (row == "receipt texts") {
        of_frmSettBon page(&host);
        page.saveDocument(1);
    }
    const QStringList prompts = answers.prompts();
    QVERIFY2(prompts.join('|').contains(said), qPrintable(prompts.join(" | ")));
    // Checks the prompts one by one against the success texts. A text added here must not be
    // empty, since contains() is true for an empty string and would fail each row.
    for (const QString& p : prompts) {
        QVERIFY2(!p.contains("erfolgreich") && !p.contains(getLangText("0203")) &&
                     !p.contains(getLangText("0353")),
                 qPrintable(p));
    }
    QVERIFY(m_exits.isEmpty()); // no restart on settings that were not stored
    // Compares raw bytes, so a truncated file or one rewritten with the same values in another
    // order fails too.
    QCOMPARE(m_db->folder().readFile("data/config.ini"), before);
}

// Supplies main() with the QApplication the widgets need. The .moc include below it is required
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestSettingsNotSaved)
#include "tst_settingsnotsaved.moc"
