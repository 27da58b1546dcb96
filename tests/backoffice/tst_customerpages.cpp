/*
 * Runs the customer editor and the customer list in both of their settings: as back-office pages
 * that report to a RecordingHost, and as panels inside frmAdminOffice. The tests click the real
 * buttons and then read the database, the journal and the files back through the small helpers.
 * Saving on a page writes a stamp and a journal line, saving in a panel writes neither, and
 * several expectations rest on that difference. A MsgBoxAnswerer has to exist before the click
 * that raises a message box; it supplies the answers and keeps the prompts for comparison.
 */
#include "backoffice/backofficeinstall.h"
#include "backoffice/customerlist.h"
#include "backoffice/frmAdminOffice.h"
#include "backoffice/of_frmKundenliste.h"
#include "backoffice/of_frmNewKunden.h"
#include "backoffice/officehost.h"
#include "backoffice/officepages.h"
#include "billing/customers.h"
#include "core/convert.h"
#include "core/database.h"
#include "core/msgbox.h"
#include "core/programstate.h"
#include "core/scrambler.h"
#include "core/settings.h"
#include "core/sqldialect.h"
#include "dbfixture.h"
#include "printing/a4listprint.h"
#include "printing/printerslots.h"
#include "printing/reportlists.h"
#include "reports/reportexport.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <QtTest>

// The customer editor and list as back-office pages and as the
// administration area's panels.
class TestCustomerPages : public QObject {
    Q_OBJECT
private slots:
    // The program as main() wires it.
    void initTestCase() { installBackOffice(); }
    // Runs before each test and each data row.
    void init();
    void pageSavesStampsAndJournals();
    void refusedNumberAndCardAreMarked_data();
    void refusedNumberAndCardAreMarked();
    void failedSaveSaysSoWithoutConfirmation_data();
    void failedSaveSaysSoWithoutConfirmation();
    void impossibleBirthdayIsNotStored();
    void deleteAsksAndPassesItOnFromAnOrderTerminal_data();
    void deleteAsksAndPassesItOnFromAnOrderTerminal();
    void listOpensEditorAndBillsOfThePeriod();
    void panelsListSaveAndReturn();
    void saveAndBackWithoutNumberReturnsWithoutStoring();
    void printsTheBillsOfThePeriod_data();
    void printsTheBillsOfThePeriod();
};

namespace {

// The back-office window as a page sees it.
struct RecordingHost : OfficeHost {
    // Last text set for each panel; earlier texts are overwritten.
    QString panel1, panel2;
    // Page codes in the order they were asked for; nothing is really opened.
    QList<int> opened;
    void setStatusPanels(const QString& a, const QString& t) override {
        panel1 = a;
        panel2 = t;
    }
    // The conditional picks the string to assign to: panel 1 goes to panel1, and each other number
    // to panel2.
    void setStatusPanel(int panel, const QString& text) override { (panel == 1 ? panel1 : panel2) = text; }
    int statusBarHeight() const override { return 20; }
    // There is no real window behind this host, so the pages have to get by with null here.
    QWidget* hostWindow() override { return nullptr; }
    int officePage() const override { return 0; }
    void openOfficePage(int code) override { opened << code; }
};

QStringList customerJournal() {
    QStringList lines;
    // The journal is read over a connection of its own, not the one that holds the customers. The
    // filter keeps only lines starting with "Kunden ", and SID gives them in the order written.
    QSqlQuery q(objConnProtokol());
    q.exec("SELECT Aktion FROM TBL_AUSWERTUNG WHERE Aktion LIKE 'Kunden %' ORDER BY SID");
    while (q.next())
        lines << q.value(0).toString();
    return lines;
}

QVariant stored(const QString& column, const QString& number) {
    // A column name cannot be bound as a parameter, so it is put into the text; the number is
    // bound.
    return sql::scalar(objConn(), QStringLiteral("SELECT %1 FROM TBL_KUNDEN WHERE KNummer = ?").arg(column),
                       {number});
}

int customerCount() {
    return sql::scalar(objConn(), "SELECT COUNT(*) FROM TBL_KUNDEN").toInt();
}

// Sets only these fields. Card, remark and birthday stay as the page had them, and the discount is
// typed with a decimal comma.
void fill(of_frmNewKunden& e, const QString& number) {
    e.numberField()->setText(number);
    e.salutationField()->setCurrentText("Frau");
    e.nameField()->setText("Kaya");
    e.streetField()->setText("Ringstr. 4");
    e.discountField()->setText("7,5");
}

qint64 addCustomer(const QString& number, const QString& name) {
    customers::CustomerFields f;
    f.number = number;
    f.salutation = "Herr";
    f.name = name;
    // Saved with both options off, so no journal line is written and tests can expect an empty
    // journal afterwards. An insert with the default options does write one.
    customers::SaveOptions quiet{false, false};
    return customers::insertCustomer(f, quiet).oKID;
}

void addBill(qint64 customer, const QString& number, const QDateTime& when, double sum) {
    // Inside a helper a failed QVERIFY marks the test as failed but returns only from the helper.
    QVERIFY(sql::exec(
        objConn(),
        "INSERT INTO tbl_bestellungen (Rechnungsnr, Datum, Summe, KundenID, Zabschlag) VALUES (?, ?, ?, "
        "?, '0')",
        {number, sql::dateValue(objConn(), when), sum, customer}));
}

// A field that was never refused has no such property, which reads as false.
bool marked(QLineEdit* field) {
    return field->property("refused").toBool();
}

} // namespace

void TestCustomerPages::init() {
    // The role is a global, and the tests of order terminals set it to 2.
    intKassenStatus = 0;
    intKassenID = 1;
}

void TestCustomerPages::pageSavesStampsAndJournals() {
    KASSE_TEST_DATABASE(db, TestBackend::SQLite);
    RecordingHost host;
    // The page names itself in the status bar while it is being built, so the host must exist
    // first.
    of_frmNewKunden page(of_frmNewKunden::Options(), &host);
    QCOMPARE(host.panel1, QString("Kundenverwaltung"));
    QVERIFY(!page.billControlsShown());
    QVERIFY(!page.deleteButton()->isHidden());
    // Birthday selectors: 31 days, 12 months, 101 years with the one 30 years back chosen.
    QCOMPARE(page.daySelector()->count(), 31);
    QCOMPARE(page.monthSelector()->itemText(2), QString("März"));
    QCOMPARE(page.yearSelector()->count(), 101);
    QCOMPARE(page.yearSelector()->currentData().toInt(), QDate::currentDate().year() - 30);
    // Day, month and year can be chosen only after the birthday box is ticked.
    QVERIFY(!page.daySelector()->isEnabled());

    // Proposes 10002 on a table without customers and uses it for the card as well. With 10002
    // taken the next one is 10003, as panelsListSaveAndReturn() shows.
    page.generatorButton()->click();
    QCOMPARE(page.numberField()->text(), QString("10002"));
    QCOMPARE(page.cardField()->text(), QString("10002"));
    fill(page, "10002");
    // Two answers for the two saves that succeed; the refused save between them opens no box.
    MsgBoxAnswerer answers({1, 1});
    page.saveButton()->click();
    QCOMPARE(answers.prompts(), QStringList{"Die Kundendaten wurden gespeichert."});
    QCOMPARE(stored("KName", "10002").toString(), QString("Kaya"));
    QCOMPARE(stored("KFirma", "10002").toString(), QString("Frau"));
    QCOMPARE(stored("KRabatt", "10002").toDouble(), 7.5);
    QCOMPARE(stored("Checkprotocol", "10002").toString(), customerStamp("10002"));
    QCOMPARE(customerJournal(), QStringList{"Kunden speichern: 10002"});

    // Still a new customer: saving again is refused with 0310 in the field.
    page.saveButton()->click();
    // Still a single message: the refusal is written into the number field, not into a box.
    QCOMPARE(answers.calls().size(), 1);
    QCOMPARE(page.numberField()->text(), QString("Kunden-Nr. bereits vergeben!"));
    QVERIFY(marked(page.numberField()));
    QCOMPARE(customerCount(), 1);

    // Loaded as an existing customer: emptied street kept, emptied remark cleared.
    const qint64 oKID = stored("oKID", "10002").toLongLong();
    // Loading by oKID turns the editor to an existing customer, whose own number is then no longer
    // refused as taken. It also removes the mark.
    page.showCustomer(oKID);
    QVERIFY(!marked(page.numberField()));
    QCOMPARE(page.numberField()->text(), QString("10002"));
    QCOMPARE(page.discountField()->text(), QString("7,5"));
    QVERIFY(page.billControlsShown());
    QVERIFY(!page.backButton()->isHidden());
    page.streetField()->clear();
    page.nameField()->setText("Kaya-Berg");
    page.saveButton()->click();
    QCOMPARE(answers.prompts().size(), 2);
    QCOMPARE(stored("KName", "10002").toString(), QString("Kaya-Berg"));
    QCOMPARE(stored("KStrasse", "10002").toString(), QString("Ringstr. 4"));
    // The journal tells the two apart: "speichern" for the first save, "ändern" for a later
    // change.
    QCOMPARE(customerJournal(), (QStringList{"Kunden speichern: 10002", "Kunden ändern: 10002"}));

    // "neuer Kunde" empties everything and hides the bills.
    page.newButton()->click();
    // An empty strOKID stands for a customer that is not stored yet, so the next save would add
    // one instead of changing 10002.
    QVERIFY(page.strOKID.isEmpty());
    QVERIFY(page.numberField()->text().isEmpty());
    QVERIFY(!page.billControlsShown());
    QVERIFY(page.backButton()->isHidden());
}

void TestCustomerPages::refusedNumberAndCardAreMarked_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("shown");
    // Blanks alone count as no number. The field keeps them, as there is no text to put in their
    // place.
    QTest::newRow("no number") << "   "
                               << ""
                               << "number"
                               << "   ";
    QTest::newRow("number in use") << "20001"
                                   << ""
                                   << "number"
                                   << "Kunden-Nr. bereits vergeben!";
    // The number 20002 is free, so the check gets past it and refuses the card.
    QTest::newRow("card in use") << "20002"
                                 << "20001"
                                 << "card"
                                 << "Kartennummer bereits vergeben!";
}

void TestCustomerPages::refusedNumberAndCardAreMarked() {
    QFETCH(QString, number);
    QFETCH(QString, card);
    QFETCH(QString, field);
    QFETCH(QString, shown);
    KASSE_TEST_DATABASE(db, TestBackend::SQLite);
    customers::CustomerFields existing;
    existing.number = "20001";
    existing.card = "20001";
    // Saved with the default options, which write one journal line; the later count of 1 therefore
    // means that the refused save added none.
    QVERIFY(customers::insertCustomer(existing).saved());
    RecordingHost host;
    of_frmNewKunden page(of_frmNewKunden::Options(), &host);
    // Shown because the simulated mouse click further down needs a visible field.
    page.show();
    page.numberField()->setText(number);
    page.cardField()->setText(card);
    MsgBoxAnswerer answers({1});
    page.saveButton()->click();
    QVERIFY(answers.calls().isEmpty()); // no message box, only the mark
    // The field column selects which of the two must carry the mark.
    QLineEdit* refused = field == "number" ? page.numberField() : page.cardField();
    QVERIFY(marked(refused));
    QCOMPARE(refused->text(), shown);
    QCOMPARE(customerCount(), 1);
    QCOMPARE(customerJournal().size(), 1);
    // Clicking into the field takes the mark and the text away.
    QTest::mouseClick(refused, Qt::LeftButton);
    // The refusal text sits in the field itself, so one click has to clear it together with the
    // mark, or it could be saved as a number.
    QVERIFY(!marked(refused));
    QVERIFY(refused->text().isEmpty());
}

void TestCustomerPages::failedSaveSaysSoWithoutConfirmation_data() {
    QTest::addColumn<bool>("existing");
    QTest::newRow("new customer") << false;
    QTest::newRow("changed customer") << true;
}

void TestCustomerPages::failedSaveSaysSoWithoutConfirmation() {
    QFETCH(bool, existing);
    KASSE_TEST_DATABASE(db, TestBackend::SQLite);
    // Added before the trigger exists, since the trigger of the first row would refuse this insert
    // too.
    const qint64 oKID = addCustomer("30001", "Alt");
    // RAISE(ABORT) makes SQLite fail the statement with the given text, which stands in for a
    // database error at the moment of saving.
    QVERIFY(sql::exec(objConn(), QStringLiteral("CREATE TRIGGER refuse BEFORE %1 ON TBL_KUNDEN "
                                                "BEGIN SELECT RAISE(ABORT, 'disk on fire'); END")
                                     .arg(existing ? "UPDATE" : "INSERT")));
    RecordingHost host;
    of_frmNewKunden page(of_frmNewKunden::Options(), &host);
    if (existing) page.showCustomer(oKID);
    // A new customer gets a free number, so that the save reaches the database instead of stopping
    // at the number check.
    fill(page, existing ? "30001" : "30002");
    MsgBoxAnswerer answers({1});
    page.saveButton()->click();
    QCOMPARE(answers.calls().size(), 1);
    QVERIFY2(answers.prompts()[0].startsWith("Die Kundendaten wurden nicht gespeichert"),
             qPrintable(answers.prompts()[0]));
    // The reason given by the database has to reach the user, not just the fact that the save
    // failed.
    QVERIFY(answers.prompts()[0].contains("disk on fire"));
    // The failed save must not leave a journal line, and the stored name must still be the old
    // one.
    QVERIFY(customerJournal().isEmpty());
    QCOMPARE(stored("KName", "30001").toString(), QString("Alt"));
}

void TestCustomerPages::impossibleBirthdayIsNotStored() {
    KASSE_TEST_DATABASE(db, TestBackend::SQLite);
    RecordingHost host;
    of_frmNewKunden page(of_frmNewKunden::Options(), &host);
    fill(page, "40001");
    page.birthdayBox()->setChecked(true);
    QVERIFY(page.daySelector()->isEnabled());
    // The selectors count from 0: index 30 is the 31st and index 1 is February, a date no year
    // has.
    page.daySelector()->setCurrentIndex(30);
    page.monthSelector()->setCurrentIndex(1);
    QVERIFY(!page.birthdayValid());
    MsgBoxAnswerer answers({1, 1});
    page.saveButton()->click();
    // The customer is saved without the birthday, and one box reports both: the confirmation and
    // the date that was left out.
    QCOMPARE(answers.calls().size(), 1);
    QVERIFY(answers.prompts()[0].startsWith("Die Kundendaten wurden gespeichert."));
    QVERIFY(answers.prompts()[0].contains("31. Februar"));
    // NULL rather than a date moved into March.
    QVERIFY(stored("KGeburtstag", "40001").isNull());
    QCOMPARE(stored("KName", "40001").toString(), QString("Kaya"));

    // A real date is stored and shown again when the customer is opened.
    page.showCustomer(stored("oKID", "40001").toLongLong());
    QVERIFY(!page.birthdayBox()->isChecked());
    page.birthdayBox()->setChecked(true);
    // Index 28 is the 29th. It is valid only with a leap year such as 2000, so day, month and year
    // must be checked together.
    page.daySelector()->setCurrentIndex(28);
    page.monthSelector()->setCurrentIndex(1);
    // Found by the year stored with the entry, because the position of 2000 in the list shifts
    // with the current year.
    page.yearSelector()->setCurrentIndex(page.yearSelector()->findData(2000));
    page.saveButton()->click();
    QCOMPARE(sql::readDate(stored("KGeburtstag", "40001")).date(), QDate(2000, 2, 29));
    page.showCustomer(stored("oKID", "40001").toLongLong());
    QVERIFY(page.birthdayBox()->isChecked());
    QCOMPARE(page.daySelector()->currentText(), QString("29"));
    QCOMPARE(page.monthSelector()->currentText(), QString("Februar"));
    QCOMPARE(page.yearSelector()->currentText(), QString("2000"));
    // Unticking keeps the stored birthday.
    page.birthdayBox()->setChecked(false);
    QVERIFY(!page.monthSelector()->isEnabled());
    page.saveButton()->click();
    // The box therefore cannot be used to remove a birthday; it only decides whether the selectors
    // are taken over.
    QCOMPARE(sql::readDate(stored("KGeburtstag", "40001")).date(), QDate(2000, 2, 29));
}

void TestCustomerPages::deleteAsksAndPassesItOnFromAnOrderTerminal_data() {
    QTest::addColumn<int>("kassenStatus");
    // Reply to the question: 1 is OK, 2 is cancel.
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("refused"); // the database refuses the delete
    QTest::newRow("single till, OK") << 0 << 1 << false;
    QTest::newRow("order terminal, OK") << 2 << 1 << false;
    QTest::newRow("order terminal, cancel") << 2 << 2 << false;
    QTest::newRow("order terminal, delete refused") << 2 << 1 << true;
}

void TestCustomerPages::deleteAsksAndPassesItOnFromAnOrderTerminal() {
    QFETCH(int, kassenStatus);
    QFETCH(int, answer);
    QFETCH(bool, refused);
    KASSE_TEST_DATABASE(db, TestBackend::SQLite);
    intKassenStatus = kassenStatus;
    // This setting names the file the order terminal writes, here "4-import". The global
    // intKassenID is 1 at this point and is not the one used.
    setSetting("GLOBAL", "KassenID", "4");
    const qint64 oKID = addCustomer("50001", "Weg");
    RecordingHost host;
    of_frmNewKunden page(of_frmNewKunden::Options(), &host);
    page.showCustomer(oKID);
    if (refused)
        QVERIFY(sql::exec(objConn(), "CREATE TRIGGER refuse BEFORE DELETE ON TBL_KUNDEN "
                                     "BEGIN SELECT RAISE(ABORT, 'locked by the main till'); END"));
    // The second answer is used only when the delete is refused and a message follows the
    // question.
    MsgBoxAnswerer answers({answer, 1});
    page.deleteButton()->click();
    QCOMPARE(answers.prompts().value(0), QString("Wollen Sie diesen Kunden wirklich löschen?"));
    QCOMPARE(answers.calls()[0].title, QString("Kunde löschen"));
    // Changes made on an order terminal are passed on through this file; it must exist only after
    // a delete that succeeded there.
    const QString file = db.folder().path() + "/backupdata/4-import";
    if (refused) {
        // Said so; the customer stays in the editor and nothing goes to the main till.
        QCOMPARE(answers.calls().size(), 2);
        QVERIFY(answers.prompts()[1].startsWith("Der Kunde wurde nicht gelöscht"));
        QVERIFY(answers.prompts()[1].contains("locked by the main till"));
        QCOMPARE(customerCount(), 1);
        QCOMPARE(page.numberField()->text(), QString("50001"));
        QVERIFY(!QFile::exists(file));
        return;
    }
    QCOMPARE(answers.calls().size(), 1);
    if (answer != 1) {
        // After cancel the customer is still stored and still open in the editor.
        QCOMPARE(customerCount(), 1);
        QCOMPARE(page.strOKID, QString::number(oKID));
        QVERIFY(!QFile::exists(file));
        return;
    }
    QCOMPARE(customerCount(), 0);
    QVERIFY(page.strOKID.isEmpty());
    QVERIFY(page.numberField()->text().isEmpty());
    // Unlike saving, deleting leaves no "Kunden" line in the journal.
    QVERIFY(customerJournal().isEmpty());
    QFile f(file);
    // On a single till there is nobody to pass the delete on to, so no file may appear.
    if (kassenStatus != 2) {
        QVERIFY(!f.exists());
        return;
    }
    QVERIFY(f.open(QIODevice::ReadOnly));
    // One statement ended by CR LF. It names the customer by oKID, the value that bills also refer
    // to, and not by the customer number.
    QCOMPARE(f.readAll(), QStringLiteral("DELETE FROM TBL_KUNDEN WHERE oKID = %1\r\n").arg(oKID).toLatin1());
}

void TestCustomerPages::listOpensEditorAndBillsOfThePeriod() {
    KASSE_TEST_DATABASE(db, TestBackend::SQLite);
    // The currency appears behind the total in the label checked below.
    setSetting("GLOBAL", "smCurrency", "EUR");
    const qint64 meier = addCustomer("10002", "Meier");
    addCustomer("10003", "Schulz");
    const QDateTime now = QDateTime::currentDateTime();
    addBill(meier, "7", now.addSecs(-60), 12.5);
    // Works out to yesterday at 00:01:00, just inside the default period. At 10:00:00, for
    // example, 36000 seconds have passed today, so 60 - 36000 moves yesterday 10:00:00 back to
    // 00:01:00.
    addBill(meier, "6", now.addDays(-1).addSecs(60 - now.time().msecsSinceStartOfDay() / 1000), 20);
    // Outside the default period but part of the turnover in the list: 12.50 + 20 + 100 = 132.50.
    addBill(meier, "5", now.addDays(-3), 100);

    RecordingHost host;
    of_frmKundenliste list(of_frmKundenliste::Options(), &host);
    list.resize(800, 540);
    list.show();
    QCOMPARE(list.customerList()->reportModel()->count(), 2);
    QCOMPARE(host.panel1, QString("Kundenliste")); // the load names the page after listing
    QCOMPARE(list.customerList()->reportModel()->cell(0, 2), QString("Herr,Meier"));
    QCOMPARE(list.customerList()->reportModel()->cell(0, 4), QString("132,50"));

    // Searching narrows the list; an empty field does nothing.
    list.searchField()->setText("schulz");
    list.searchButton()->click();
    QCOMPARE(list.customerList()->reportModel()->count(), 1);
    // A search replaces the page name in the status bar by the number of customers found.
    QCOMPARE(host.panel1, QString("1 Kunde"));
    list.searchField()->setText("meier");
    list.searchButton()->click();
    QCOMPARE(host.panel1, QString("1 Kunde"));
    list.searchField()->clear();
    list.searchButton()->click(); // an empty field does nothing
    QCOMPARE(list.customerList()->reportModel()->count(), 1);
    // Filled in again because the way back from the editor repeats the search with this text.
    list.searchField()->setText("meier");

    // Row 0 is Meier, the only row left by the search. The editor takes the place of the list,
    // which is hidden until the way back.
    list.openCustomer(0);
    of_frmNewKunden* editor = list.editor();
    QVERIFY(editor);
    QVERIFY(editor->isVisible());
    QVERIFY(!list.customerList()->isVisible());
    QCOMPARE(editor->strOKID, QString::number(meier));
    QCOMPARE(editor->nameField()->text(), QString("Meier"));
    QVERIFY(editor->billControlsShown());
    // The page waits for "suchen"; the period is yesterday 00:00:00 to now.
    QCOMPARE(editor->billList()->reportModel()->count(), 0);
    QCOMPARE(editor->fromField()->text(), now.date().addDays(-1).toString("dd.MM.yyyy") + " 00:00:00");
    editor->searchButton()->click();
    QCOMPARE(editor->billList()->reportModel()->count(), 4); // two bills, empty row, total row
    // The older bill comes first, although it was added second.
    QCOMPARE(editor->billList()->reportModel()->cell(0, 2), QString("6"));
    QCOMPARE(editor->billList()->reportModel()->cell(3, 2), QString("Gesamt: "));
    // 20 + 12.50; the bill of three days ago is left out.
    QCOMPARE(editor->billList()->reportModel()->cell(3, 3), QString("32,50"));
    QCOMPARE(editor->totalLabel()->text(), QString("Gesamt: 32,50 EUR"));
    QVERIFY(editor->a4Button()->isEnabled());

    // A start after the end marks both fields and lists nothing.
    editor->fromField()->setText("01.01.2030 00:00:00");
    editor->searchButton()->click();
    QVERIFY(editor->fromField()->styleSheet().contains("#ffc0c0"));
    QVERIFY(editor->toField()->styleSheet().contains("#ffc0c0"));
    // Still the four rows of the search before: a refused period does not touch the list.
    QCOMPARE(editor->billList()->reportModel()->count(), 4);
    // A period without bills: total 0, prints off.
    editor->fromField()->setText("01.01.2020 00:00:00");
    editor->toField()->setText("02.01.2020 00:00:00");
    editor->searchButton()->click();
    QVERIFY(!editor->fromField()->styleSheet().contains("#ffc0c0"));
    // The empty row and the total row are there even without bills, so the print buttons cannot go
    // by the row count alone.
    QCOMPARE(editor->billList()->reportModel()->count(), 2);
    QVERIFY(!editor->a4Button()->isEnabled());
    QVERIFY(!editor->bonButton()->isEnabled());

    // "zurück": the list shows again with its search re-run.
    addCustomer("10004", "Meierhof");
    // The search still reads "meier", so Meier and the new Meierhof are found, while Schulz stays
    // out.
    editor->backButton()->click();
    // The editor is removed by a deferred delete. Sending those events now makes it happen before
    // the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!list.editor());
    QVERIFY(list.customerList()->isVisible());
    QCOMPARE(list.customerList()->reportModel()->count(), 2);
    QCOMPARE(list.refreshField()->text(), QString());

    // "neuer Kunde" opens an empty editor without bills and without "zurück".
    list.newButton()->click();
    QVERIFY(list.editor());
    QVERIFY(list.editor()->strOKID.isEmpty());
    QVERIFY(!list.editor()->billControlsShown());
    QVERIFY(!list.editor()->backButton()->isVisible());
}

void TestCustomerPages::panelsListSaveAndReturn() {
    KASSE_TEST_DATABASE(db, TestBackend::SQLite);
    const qint64 meier = addCustomer("10002", "Meier");
    addBill(meier, "8", QDateTime::currentDateTime().addSecs(-120), 9.5);
    // Builds the administration area without a parent; its customer panels are then fetched by
    // name.
    frmAdminOffice area(nullptr, QSize(1024, 768));
    area.show();
    area.button("cmdKunden")->click();
    QCOMPARE(area.visiblePanel(), QString("pbKunden"));
    auto* list = qobject_cast<of_frmKundenliste*>(area.panel("pbKunden"));
    auto* details = qobject_cast<of_frmNewKunden*>(area.panel("pbKundenDetails"));
    QVERIFY(list);
    QVERIFY(details);
    QCOMPARE(list->customerList()->reportModel()->count(), 1);
    // In the panel the button does not exist at all, so callers have to expect null; on the page
    // it is there.
    QVERIFY(!details->deleteButton());

    // A row opens the details with the bills since yesterday listed at once.
    list->openCustomer(0);
    QCOMPARE(area.visiblePanel(), QString("pbKundenDetails"));
    QCOMPARE(details->nameField()->text(), QString("Meier"));
    // Only the bill itself: the panel keeps its total in a separate list, where the page adds two
    // rows to the same one.
    QCOMPARE(details->billList()->reportModel()->count(), 1);
    QCOMPARE(details->billTotalList()->reportModel()->cell(0, 3), QString("9,50"));
    QCOMPARE(details->fromField()->objectName(), QString("txtUserDatumVon4"));

    // Changing and saving writes neither stamp nor audit line.
    details->nameField()->setText("Meier-Lutz");
    // One answer for each of the two saves in this test.
    MsgBoxAnswerer answers({1, 1});
    details->saveBackButton()->click();
    QCOMPARE(answers.prompts(), QStringList{"Die Kundendaten wurden gespeichert."});
    QCOMPARE(area.visiblePanel(), QString("pbKunden"));
    // The way back lists the customers again, otherwise the old name would still be shown.
    QCOMPARE(list->customerList()->reportModel()->cell(0, 2), QString("Herr,Meier-Lutz"));
    // The same save on a page would have written the stamp.
    QVERIFY(stored("Checkprotocol", "10002").isNull());

    // A new customer from the list: no stamp, no audit line, no bills.
    list->newButton()->click();
    QCOMPARE(area.visiblePanel(), QString("pbKundenDetails"));
    QVERIFY(!details->billControlsShown());
    QVERIFY(details->backButton()->isVisible());
    details->generatorButton()->click();
    details->nameField()->setText("Neu");
    details->saveButton()->click();
    QCOMPARE(stored("KName", "10003").toString(), QString("Neu"));
    QVERIFY(stored("Checkprotocol", "10003").isNull());
    // Covers both saves of this test, the changed customer and the new one.
    QVERIFY(customerJournal().isEmpty());
    details->backButton()->click();
    QCOMPARE(area.visiblePanel(), QString("pbKunden"));
    // The new customer shows up because returning to the list loads it again.
    QCOMPARE(list->customerList()->reportModel()->count(), 2);
}

void TestCustomerPages::printsTheBillsOfThePeriod_data() {
    QTest::addColumn<bool>("panel");
    QTest::newRow("back-office page: with the total rows") << false;
    QTest::newRow("administration panel: bill rows only") << true;
}

void TestCustomerPages::printsTheBillsOfThePeriod() {
    QFETCH(bool, panel);
    KASSE_TEST_DATABASE(db, TestBackend::SQLite);
    // The receipt printer is set to a file, so the bytes that would be printed can be read back
    // and compared. These settings have to be stored before anything is printed.
    for (const auto& [key, value] :
         QList<std::pair<const char*, const char*>>{{"BonPrinter", "file:kunde.bin"},
                                                    {"BerichtPrint", "1"},
                                                    {"BPInitializes", "(27)(64)"},
                                                    {"BPLinefeed", "(10)"},
                                                    {"BPCutter", "(29)(86)(1)"}})
        setSetting("DRUCKER", key, value);
    const qint64 meier = addCustomer("10002", "Meier");
    addBill(meier, "7", QDateTime::currentDateTime().addSecs(-60), 12.5);
    addBill(meier, "8", QDateTime::currentDateTime().addSecs(-30), 30);

    of_frmNewKunden::Options options;
    options.adminPanel = panel;
    RecordingHost host;
    // A panel has no back-office window around it and is built with a null host.
    of_frmNewKunden editor(options, panel ? nullptr : &host);
    editor.showCustomer(meier);
    QVERIFY(editor.searchBills());
    const ReportRows rows = editor.billList()->reportModel()->rows();
    // Two bills, and on the page an empty row and the total row in addition.
    QCOMPARE(rows.size(), panel ? 2 : 4);
    // Taken from the fields, as the default period depends on the current time and the titles
    // repeat these texts.
    const QString from = editor.fromField()->text();
    const QString to = editor.toField()->text();

    QVERIFY(editor.printBon());
    const QByteArray bytes = db.folder().readFile("kunde.bin");
    // The receipt has to match what the layout function yields for the same title, rows, printer
    // slot and column widths, byte for byte.
    QCOMPARE(bytes, listViewBonLayoutBytes(customerBonTitle(panel, from, to, "10002, Herr Meier"), rows,
                                           readRoutedSlot("BerichtPrint"), "15l|15l|12r", 1));
    // Checks one line by hand against "15l|15l|12r": the date takes 10 characters plus 5 blanks,
    // "7" takes 1 plus 14, and "12,50" is moved right by 7 blanks to fill 12.
    QVERIFY(bytes.contains(toWindows1252(rows[0].value(1) + "     7              " + "       12,50\n")));
    // 12.50 + 30 = 42.50 is printed only where the total is one of the rows, which is on the page.
    QCOMPARE(bytes.contains("42,50"), !panel);

    const QString pdf = db.folder().file("kunde.pdf");
    // Takes the place of the print dialog: it directs the printer to a PDF file and returns true,
    // as if the user had confirmed.
    setReportPrintDialogRunner([&](QWidget*) {
        currentA4Printer().setOutputFormat(QPrinter::PdfFormat);
        currentA4Printer().setOutputFileName(pdf);
        return true;
    });
    QVERIFY(editor.printA4());
    // Taken out again before the test ends, because the lambda refers to the local file name.
    setReportPrintDialogRunner({});
    QProcess text;
    // Needs the program pdftotext on the machine. The option -layout keeps the columns in place
    // and "-" sends the text to standard output; if the program cannot be started, the wait below
    // fails the test.
    text.start("pdftotext", {"-layout", pdf, "-"});
    QVERIFY(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    QVERIFY2(printed.contains("Kundenabrechnung von " + from), qPrintable(printed));
    QVERIFY2(printed.contains("Kunde: 10002, Herr Meier"), qPrintable(printed));
    QVERIFY2(printed.contains("30,00"), qPrintable(printed));
    QCOMPARE(printed.contains("42,50"), !panel);
}

void TestCustomerPages::saveAndBackWithoutNumberReturnsWithoutStoring() {
    KASSE_TEST_DATABASE(db, TestBackend::SQLite);
    RecordingHost host;
    // The page opened by "neuer Kunde" of the menu: its way back opens the list page.
    of_frmNewKunden page(of_frmNewKunden::Options(), &host);
    // Only a name is entered, so there is input that gets lost on the way back.
    page.nameField()->setText("Ohne Nummer");
    MsgBoxAnswerer answers({1});
    page.saveBackButton()->click();
    // With "save and back" a missing number means leaving without saving. The plain save button
    // would stay on the page and mark the number field instead.
    QVERIFY(answers.calls().isEmpty());
    QCOMPARE(customerCount(), 0);
    // A page cannot show the list itself; it asks its host to open the list page.
    QCOMPARE(host.opened, QList<int>{OfficePage::CustomerList});
    // The fields are emptied as well, so the unsaved name does not turn up in the next new
    // customer.
    QVERIFY(page.nameField()->text().isEmpty());
}

QTEST_MAIN(TestCustomerPages)
#include "tst_customerpages.moc"
