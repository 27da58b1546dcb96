/*
 * Checks the keypad's text functions, and the deposit and withdrawal panel from its fields to the
 * booked rows and the printed slip. The keypad test folds keys into a text and needs no database.
 * The two saving tests build a billing fixture, send the slips to a file in its folder, fill the
 * panel's fields and call its save handler directly. The result is read from several sides:
 * lastSave(), the message prompts, the booking tables, the journal and the slip's bytes. The
 * fixture has to exist before the printer is set, because the printer path lies in its folder.
 */
#include "billing/cashinout.h"
#include "billing/cashinoutpanel.h"
#include "billingfixture.h"
#include "core/defaults.h"
#include "core/msgbox.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "testsupport.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

// Cash deposits and withdrawals of the function screen: keypad, amounts,
// rates, and what saving books and prints.

class tst_cashinout : public QObject {
    Q_OBJECT
private slots:
    void keypad_data();
    void keypad();
    void saving_data();
    void saving();
    void subjectRefused_data();
    void subjectRefused();
};

namespace {
// Staff member 181 at the till, its slips going to data/slip.bin.
void slipsToFile(BillingFixture& fx) {
    writeDefaultSettings();
    strLanguage = "german";
    strKellnerID = "181";
    setSetting("DRUCKER", "RechnungPrint", "1");
    // The tests read the slip back from this same path, so both places change together.
    setSetting("DRUCKER", "BonPrinter", "file:" + fx.folder().file("data/slip.bin"));
}
} // namespace

void tst_cashinout::keypad_data() {
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isNumber");
    QTest::newRow("digits and 00") << QStringList{"1", "2", "00"} << "1200" << true;
    // The comma supplies its own leading zero on an empty field, so the field never starts with a
    // bare comma.
    QTest::newRow("comma on an empty field gives 0,") << QStringList{",", "5"} << "0,5" << true;
    // The key function lets the second comma through; it is the conversion to an amount that
    // rejects the finished text.
    QTest::newRow("several commas are no number") << QStringList{"1", ",", "2", ","} << "1,2," << false;
    QTest::newRow("back removes the last character") << QStringList{"4", "5", "<<"} << "4" << true;
    QTest::newRow("back on an empty field") << QStringList{"<<"} << "" << false;
}

void tst_cashinout::keypad() {
    QFETCH(QStringList, keys);
    QFETCH(QString, text);
    QFETCH(bool, isNumber);
    QString field;
    // Each call gets the text left by the one before: 1, 2 and 00 pass through "1" and "12" to
    // "1200".
    for (const QString& k : keys)
        field = k == "<<" ? einAusBackText(field) : einAusKeyText(field, k);
    QCOMPARE(field, text);
    QCOMPARE(einAusAmount(field).has_value(), isNumber);
}

void tst_cashinout::saving_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<double>("stored"); // Summe and ProdPrice; NAN: nothing booked
    QTest::addColumn<int>("storedRate");
    QTest::addColumn<QString>("journal"); // audit line of the slip
    // The sign and journal rows run on each backend of testBackends(); the rounding and
    // nothing-booked rows further down run on SQLite alone.
    for (TestBackend b : testBackends()) {
        KASSE_BACKEND_ROW(b, "deposit of 12,50")
            << "BAR-Geld Einlage"
            << "12,50"
            << "0" << 12.5 << 0 << "Einlage-Bon 00001 erstellen | Betrag: 12,5";
        // A withdrawal turns the sign for the tables, while the journal keeps the amount as typed.
        // The rate is stored as a whole number, so 7,7 becomes 8.
        KASSE_BACKEND_ROW(b, "withdrawal of 12,50 stored negated")
            << "Entnahme"
            << "12,50"
            << "7,7" << -12.5 << 8 << "Entnahme-Bon 00001 erstellen | Betrag: 12,5";
        // The sign is turned, not forced to minus: -3 typed is stored as 3.
        KASSE_BACKEND_ROW(b, "negative withdrawal stored positive")
            << "Entnahme"
            << "-3"
            << "0" << 3.0 << 0 << "Entnahme-Bon 00001 erstellen | Betrag: -3";
    }
    // Needs the 6,5 row beside it. Rounding halves up would also give 6 here, but 7 there, so the
    // pair together pins the rule.
    KASSE_BACKEND_ROW(TestBackend::SQLite, "rate 5,5 booked as 6 (halves to even)")
        << "BAR-Geld Einlage"
        << "1"
        << "5,5" << 1.0 << 6 << "Einlage-Bon 00001 erstellen | Betrag: 1";
    KASSE_BACKEND_ROW(TestBackend::SQLite, "rate 6,5 booked as 6 (halves to even)")
        << "BAR-Geld Einlage"
        << "1"
        << "6,5" << 1.0 << 6 << "Einlage-Bon 00001 erstellen | Betrag: 1";
    KASSE_BACKEND_ROW(TestBackend::SQLite, "no amount: nothing booked") << "Entnahme"
                                                                        << ""
                                                                        << "0" << double(NAN) << 0 << "";
    KASSE_BACKEND_ROW(TestBackend::SQLite, "unknown caption: nothing booked")
        << "Einlage"
        << "5"
        << "0" << double(NAN) << 0 << "";
}

void tst_cashinout::saving() {
    QFETCH(TestBackend, backend);
    QFETCH(QString, caption);
    QFETCH(QString, amount);
    QFETCH(QString, rate);
    QFETCH(double, stored);
    QFETCH(int, storedRate);
    QFETCH(QString, journal);
    KASSE_BILLING_FIXTURE(fx, backend);
    slipsToFile(fx);

    CashInOutPanel panel;
    // The unknown caption "Einlage" also opens as a deposit; its label is replaced a few lines
    // down.
    panel.openKind(caption == "Entnahme" ? EinAusKind::Withdrawal : EinAusKind::Deposit);
    QCOMPARE(panel.comboTax()->itemText(0), QString("0"));
    QCOMPARE(panel.comboTax()->count(), 3);
    // The save goes by the label's text, so changing it after openKind() is enough to have nothing
    // booked.
    if (caption == "Einlage") panel.lblEinAusgabe()->setText(caption);
    // setEditText() works on an editable combo box only, and the test's rates need not be among
    // the three listed ones.
    panel.comboTax()->setEditable(true);
    panel.comboTax()->setEditText(rate);
    panel.txtEinAusSum()->setText(amount);
    panel.txtEinAusBetreff()->setText("Wechselgeld");
    MsgBoxAnswerer answers;
    panel.cmdEinAusSave_Click();
    QCOMPARE(answers.prompts(), QStringList{"Die " + caption + " wurde erfolgreich gebucht."});
    // NAN is unequal even to itself, so these rows are recognised with isnan() and leave before
    // anything is compared with stored.
    if (std::isnan(stored)) {
        QCOMPARE(fx.count("tbl_bestellungen"), 0);
        // The field is marked for a missing amount. The unknown caption comes with the amount 5,
        // so its field must stay unmarked although nothing is booked there either.
        QCOMPARE(panel.txtEinAusSum()->styleSheet().contains("#FFC0C0"), amount.isEmpty());
        return;
    }
    QVERIFY2(panel.lastSave().booked, qPrintable(panel.lastSave().booking.error));
    QCOMPARE(fx.scalar("SELECT Summe FROM tbl_bestellungen").toDouble(), stored);
    QCOMPARE(fx.scalar("SELECT ProdPrice FROM tbl_vwaren").toDouble(), stored);
    QCOMPARE(fx.scalar("SELECT ProdTax FROM tbl_vwaren").toInt(), storedRate);
    // The expected text contains slip number 00001, so each data row needs a database that has not
    // numbered a slip yet.
    QCOMPARE(fx.journalLines(journal).size(), 1);
    QCOMPARE(panel.txtEinAusSum()->text(), QString());
    QCOMPARE(panel.txtEinAusBetreff()->text(), QString());
    QFile slip(fx.folder().file("data/slip.bin"));
    QVERIFY(slip.open(QIODevice::ReadOnly));
    QVERIFY(slip.readAll().contains("Verwendungszweck: Wechselgeld"));
}

// The subject is kept only on the slip: one the printer cannot print as
// typed books nothing, names the characters and stays in the field; the
// corrected subject is booked and printed byte for byte.
void tst_cashinout::subjectRefused_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("named");
    for (TestBackend b : testBackends()) {
        // The characters are named in the order typed. The ó is missing from the list because it
        // counts as printable.
        KASSE_BACKEND_ROW(b, "Polish town and a sun")
            << QString("Wechselgeld Łódź ☀") << "„Ł“ (U+0141), „ź“ (U+017A), „☀“ (U+2600)";
        // The null character is appended separately because a QString made from a literal ends at
        // the first null. The p after \x1b is no hex digit, so it ends the escape and stays a
        // plain letter.
        KASSE_BACKEND_ROW(b, "drawer kick")
            << QString("Wechselgeld \x1bp") + QChar(0) << "Steuerzeichen (U+001B), Steuerzeichen (U+0000)";
    }
    KASSE_BACKEND_ROW(TestBackend::SQLite, "line break")
        << QString("Wechsel\ngeld") << "Zeilenumbruch (U+000A)";
}

void tst_cashinout::subjectRefused() {
    QFETCH(TestBackend, backend);
    QFETCH(QString, subject);
    QFETCH(QString, named);
    KASSE_BILLING_FIXTURE(fx, backend);
    slipsToFile(fx);
    CashInOutPanel panel;
    panel.openKind(EinAusKind::Withdrawal);
    panel.txtEinAusSum()->setText("20");
    panel.txtEinAusBetreff()->setText(subject);
    MsgBoxAnswerer answers;
    panel.cmdEinAusSave_Click();
    QCOMPARE(answers.prompts().size(), 1);
    const QString said = answers.prompts().first();
    // The ": " before and the ". " after the list pin it whole: one more character named at either
    // end would fail.
    QVERIFY2(said.startsWith("„Verwendungszweck“ enthält Zeichen,") && said.contains(": " + named + ". "),
             qPrintable(said));
    QVERIFY(panel.lastSave().refusedSubject && !panel.lastSave().booked);
    QCOMPARE(fx.count("tbl_bestellungen"), 0);
    // No slip may exist yet, which also proves that the file read at the end comes from the second
    // save.
    QVERIFY(!QFile::exists(fx.folder().file("data/slip.bin")));
    QCOMPARE(panel.txtEinAusBetreff()->text(), subject);
    QCOMPARE(panel.txtEinAusSum()->text(), QString("20"));

    // Only the subject is replaced. The second save books the 20 still in the field, so a refusal
    // must not clear the amount.
    panel.txtEinAusBetreff()->setText("Wechselgeld Bern 2");
    panel.cmdEinAusSave_Click();
    // The same answerer collects both prompts. value(1) gives an empty text if the second is
    // missing, so the test fails on the comparison instead of reading past the list.
    QCOMPARE(answers.prompts().value(1), QString("Die Entnahme wurde erfolgreich gebucht."));
    QCOMPARE(fx.count("tbl_bestellungen"), 1);
    QFile slip(fx.folder().file("data/slip.bin"));
    QVERIFY(slip.open(QIODevice::ReadOnly));
    QVERIFY(slip.readAll().contains("Verwendungszweck: Wechselgeld Bern 2"));
}

QTEST_MAIN(tst_cashinout)
#include "tst_cashinout.moc"
