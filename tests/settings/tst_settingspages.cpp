/*
 * Checks the settings rules at two levels: the functions and models are called directly, and the
 * pages are driven as widgets. Results are read back from where they end up, that is the tables,
 * the settings, the journal or an output file, and not only from return values. Values to be
 * written are flattened into one "key=value;..." string, so a single comparison covers keys,
 * values and order. The wiring is installed once, while init() gives each test function and data
 * row its own database and settings, so no case may rely on what another one stored.
 */
#include "backoffice/officehost.h"
#include "backoffice/officepages.h"
#include "billing/paymentsession.h"
#include "core/database.h"
#include "core/defaults.h"
#include "core/language.h"
#include "core/lookups_master.h"
#include "core/msgbox.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "dbfixture.h"
#include "fakeofficehost.h"
#include "settings/functionsettings.h"
#include "settings/hardwaresettings.h"
#include "settings/of_frmSettFunktion.h"
#include "settings/of_frmSettTax.h"
#include "settings/settingsinstall.h"
#include "settings/settingspages.h"
#include "settings/taxpayments.h"
#include "settings/testreceipt.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTreeWidget>
#include <QtTest>

// Lets addColumn and QFETCH carry the enum, since QTest keeps its table cells by meta type.
Q_DECLARE_METATYPE(TestReceiptVariant)

// The rules of the tax and payment page, the function settings page, the
// hardware page and the test receipt, on a fresh shipped database.
class TestSettingsPages : public QObject {
    Q_OBJECT
private slots:
    // The program as main() wires it.
    void initTestCase() { installSettings(); }
    void init();
    void cleanup() { m_db.reset(); }

    void taxRateSave_data();
    void taxRateSave();
    void taxRateDelete();
    void paymentMethods();

    void functionSettingsSave_data();
    void functionSettingsSave();
    void functionSettingsLoad();

    void hardwareSave_data();
    void hardwareSave();
    void drawerTests();
    void typedPortsOpenOnlyDevices_data();
    void typedPortsOpenOnlyDevices();

    void previewFields_data();
    void previewFields();
    void testReceipt_data();
    void testReceipt();

    void pagesOpenFromTheBackOffice_data();
    void pagesOpenFromTheBackOffice();
    void taxPageSwitchesAMethod();
    void functionPageSavesTheShownTab();

private:
    // Rebuilt by init() and dropped by cleanup() around each data row; objConn() and the relative
    // data/ paths used below depend on it being alive.
    std::unique_ptr<TestDatabase> m_db;
};

namespace {

// Gives the first column of the first row. A failed statement or an empty result yields an invalid
// QVariant, for which isNull() is true, toInt() is 0 and toString() is empty.
QVariant scalarOf(const QString& statement, const QVariantList& values = {}) {
    QSqlQuery q(objConn());
    q.prepare(statement);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec() || !q.next()) return QVariant();
    return q.value(0);
}

// What the payment dialog offers: its own lookup of the methods.
QStringList offeredMethods() {
    // Asked anew on each call and kept in the lookup's order, so a list taken before a change can
    // be compared whole with one taken after it.
    QStringList names;
    for (const PaymentMethod& m : loadPaymentMethods(objConn()))
        names << m.name;
    return names;
}

// Keeps the order and any repeated key, so a comparison also notices a pair written twice or
// moved. Two pairs become "KS=1;KSOUT=out".
QString settingsTable(const QList<std::pair<QString, QString>>& pairs) {
    QStringList out;
    for (const auto& [k, v] : pairs)
        out << k + "=" + v;
    return out.join(';');
}

} // namespace

void TestSettingsPages::init() {
    m_db = std::make_unique<TestDatabase>(TestBackend::SQLite);
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    // Comes after the database fixture, because the settings file is the data/config.ini in the
    // fixture's folder.
    QVERIFY(ensureConfigFile());
    // Locale and language are fixed so that number formats and the German texts compared below do
    // not depend on the machine.
    setMachineLocale("C");
    strLanguage = QStringLiteral("german");
}

// --- Tax rates and payment methods ---------------------------------------------

void TestSettingsPages::taxRateSave_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("tax");
    QTest::addColumn<QString>("bez");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("listed"); // "tax|bez" of the row afterwards ("" none)
    // An empty ID asks for a new row; a filled one updates the row with that ID.
    QTest::newRow("new rate with comma") << ""
                                         << "7,7"
                                         << "C" << true << "7,7|C";
    QTest::newRow("rate with letters refused") << ""
                                               << "7a"
                                               << "C" << false << "";
    QTest::newRow("missing designation refused") << ""
                                                 << "8"
                                                 << "" << false << "";
    // Two blanks count as a designation, unlike the empty text in the row above. They are trimmed
    // away and the column becomes NULL, which the listing shows as "3,8|".
    QTest::newRow("blank designation stored as null") << ""
                                                      << "3,8"
                                                      << "  " << true << "3,8|";
    // Typed with a point, listed with a comma: 2.6 comes back as 2,6.
    QTest::newRow("update of rate 2") << "2"
                                      << "2.6"
                                      << "B" << true << "2,6|B";
}

void TestSettingsPages::taxRateSave() {
    QFETCH(QString, id);
    QFETCH(QString, tax);
    QFETCH(QString, bez);
    QFETCH(bool, saved);
    QFETCH(QString, listed);
    // Counted before the call so that a refused save can be shown to have added no row.
    const int before = int(readTaxRates(objConn()).size());
    const TaxSaveResult r = saveTaxRate(objConn(), id, tax, bez, "");
    QCOMPARE(r.saved, saved);
    const QList<TaxRateRow> rates = readTaxRates(objConn());
    if (!saved) {
        QCOMPARE(r.message, getLangText("0390"));
        QCOMPARE(int(rates.size()), before);
        return;
    }
    // A new rate is expected at the end of the listing. The update case uses ID 2, which is the
    // second of the shipped rates and therefore index 1.
    const TaxRateRow row = id.isEmpty() ? rates.last() : rates[1];
    QCOMPARE(row.tax + "|" + row.bez, listed);
    // The listing shows an empty text for NULL, so only a direct query can tell NULL from a stored
    // empty string.
    if (bez.trimmed().isEmpty()) QVERIFY(scalarOf("SELECT bez FROM tbl_Tax WHERE ID = ?", {row.id}).isNull());
    // The journal carries the rate as typed, so the update of rate 2 is logged with "2.6" although
    // the listing says "2,6".
    QVERIFY(journalActions().contains("Steuersatz " + tax + " gespeichert"));
}

void TestSettingsPages::taxRateDelete() {
    // The rate with ID 1 must stay: the check says so, the delete refuses, and the count proves
    // that the row is still there.
    QVERIFY(!taxRateDeletable("1"));
    QVERIFY(!deleteTaxRate(objConn(), "1", "7,7"));
    QCOMPARE(scalarOf("SELECT COUNT(*) FROM tbl_Tax WHERE ID = 1").toInt(), 1);
    // The rate text is handed over along with the ID and turns up in the journal line, here as
    // "2,5".
    QVERIFY(deleteTaxRate(objConn(), "2", "2,5"));
    QCOMPARE(scalarOf("SELECT COUNT(*) FROM tbl_Tax WHERE ID = 2").toInt(), 0);
    QVERIFY(journalActions().contains("Einstellungen - MwSt.-Satz 2,5 löschen"));
    // An empty optional means success; on failure it would hold a value. The read-back shows that
    // the text is stored with its comma.
    QCOMPARE(writeStandardTax("8,1"), std::nullopt);
    QCOMPARE(readSetting("GLOBAL", "StandardTax"), QString("8,1"));
}

void TestSettingsPages::paymentMethods() {
    // The stamp is the one the shipped rows carry.
    QCOMPARE(paymentMethodStamp("Bar"),
             scalarOf("SELECT Checkprotocol FROM TBL_ZAHLUNG WHERE ZMNAME = 'Bar'").toString());
    // Taken before the new method is saved, as the baseline for showing that an inactive method
    // leaves the offer unchanged.
    const QStringList shipped = offeredMethods();
    QVERIFY(shipped.contains("EC-Karte"));

    // A new method saved with the status released is not offered.
    PaymentMethodInput twint;
    // 33 characters long; the stored name ends after 24, giving "TWINT mit einem sehr lan". Later
    // lookups by name must use the shortened form.
    twint.name = "TWINT mit einem sehr langen Namen";
    twint.text = "Mobile Zahlung";
    twint.activeIfNew = false;
    // Message and drawer get opposite values so that a mix-up of the two flags shows in the checks
    // on getZahlungFlag below.
    twint.message = true;
    twint.drawer = false;
    const qint64 id = savePaymentMethod(objConn(), twint);
    QVERIFY(id > 0);
    QCOMPARE(scalarOf("SELECT ZMNAME FROM TBL_ZAHLUNG WHERE ZMID = ?", {id}).toString(),
             QString("TWINT mit einem sehr lan"));
    QCOMPARE(offeredMethods(), shipped);
    QCOMPARE(getZahlungFlag(QString::number(id), 0, 1), 0); // ZMDRAWER
    QCOMPARE(getZahlungFlag(QString::number(id), 0, 2), 1); // ZMMESSAGE

    // The status button switches at once, without a journal line.
    const int journalBefore = int(journalActions().size());
    // The return value is the new status, 1 for active and 0 for inactive. An ID without a row,
    // such as 999 below, gives -1.
    QCOMPARE(togglePaymentMethodActive(objConn(), id), 1);
    QVERIFY(offeredMethods().contains("TWINT mit einem sehr lan"));
    // Looked up by name, because the test does not assume which ID the shipped row has.
    const qint64 ec = scalarOf("SELECT ZMID FROM TBL_ZAHLUNG WHERE ZMNAME = 'EC-Karte'").toLongLong();
    QCOMPARE(togglePaymentMethodActive(objConn(), ec), 0);
    QVERIFY(!offeredMethods().contains("EC-Karte"));
    QCOMPARE(togglePaymentMethodActive(objConn(), ec), 1);
    QVERIFY(offeredMethods().contains("EC-Karte"));
    QCOMPARE(int(journalActions().size()), journalBefore);
    QCOMPARE(togglePaymentMethodActive(objConn(), 999), -1);

    // A rename keeps the status and renews the stamp.
    PaymentMethodInput rename;
    // A set zmid makes this an update. activeIfNew is false here, yet ZMAKTIV must stay at the 1
    // the switch above gave it, since the field counts only for new rows.
    rename.zmid = id;
    rename.name = "Twint";
    rename.activeIfNew = false;
    QCOMPARE(savePaymentMethod(objConn(), rename), id);
    QCOMPARE(scalarOf("SELECT ZMAKTIV FROM TBL_ZAHLUNG WHERE ZMID = ?", {id}).toInt(), 1);
    // The stamp is worked out from the name alone, so after the rename it must equal the stamp of
    // "Twint".
    QCOMPARE(scalarOf("SELECT Checkprotocol FROM TBL_ZAHLUNG WHERE ZMID = ?", {id}).toString(),
             paymentMethodStamp("Twint"));
    QVERIFY(journalActions().contains("Einstellungen - Zahlungsmethode 'Twint' speichern"));
}

// --- Function settings ---------------------------------------------------------

void TestSettingsPages::functionSettingsSave_data() {
    QTest::addColumn<QStringList>("stored"); // section/key=value before loading
    QTest::addColumn<QStringList>(
        "actions"); // "tab:n", "check:control:0|1", "combo:control:index", "text:control:t"
    // The pairs in the order save() reports them. They are split at ';' later, so no value in this
    // column may contain one.
    QTest::addColumn<QString>("written");

    // The start mode is stored as the list index plus one: index 2 becomes ProgramStart=3. An
    // emptied text is written as an empty value and not left out, as DiverseText1 shows.
    QTest::newRow("programm tab")
        << QStringList()
        << QStringList{"combo:comboStartProgram:2", "check:chbEinzenbetrieb:1", "check:chblogin:0",
                       "text:txtCurrency:EUR", "text:txtDiverse1:"}
        << "GLOBAL/ProgramStart=3;GLOBAL/Operationstatus=1;GLOBAL/Operationlogin=0;"
           "GLOBAL/MonatsUmsatzKellner=0;GLOBAL/XUmsatzKellner=0;GLOBAL/AktImHaus=1;GLOBAL/TalonVisible=1;"
           "GLOBAL/GangVisible=1;GLOBAL/SitzVisible=1;GLOBAL/Gastprotokoll=0;GLOBAL/DiverseText1=;"
           "GLOBAL/DiverseText2=Diverse Getränke;GLOBAL/Currency=EUR;GLOBAL/smCurrency=CHF";
    // The box is ticked on tab 2 but the save happens on tab 3, so only DRUCKER keys are written
    // and SaldoPreis does not appear.
    QTest::newRow("another tab's box is not stored")
        << QStringList()
        << QStringList{"tab:2", "check:CheckSaldoPreis:1", "tab:3", "combo:CopyKuechenPrint:4"}
        << "DRUCKER/RechnungPrint=1;DRUCKER/KuechenPrint=1;DRUCKER/ThekePrint=1;DRUCKER/BerichtPrint=1;"
           "DRUCKER/CopyRechnungPrint=0;DRUCKER/CopyKuechenPrint=0;DRUCKER/CopyKuechenPrint2=0;"
           "DRUCKER/CopyThekePrint=0;DRUCKER/CopyBerichtPrint=0";
    // Printer lists store index plus one, so index 1 becomes KuechenPrint=2, while copy lists
    // store the index itself. The number in a control name is not its place in the output:
    // CopyComboDrucker(4) belongs to CopyKuechenPrint2, the third copy key.
    QTest::newRow("printer slots and copies")
        << QStringList() << QStringList{"tab:3", "combo:ComboDrucker(1):1", "combo:CopyComboDrucker(4):5"}
        << "DRUCKER/RechnungPrint=1;DRUCKER/KuechenPrint=2;DRUCKER/ThekePrint=1;DRUCKER/BerichtPrint=1;"
           "DRUCKER/CopyRechnungPrint=0;DRUCKER/CopyKuechenPrint=0;DRUCKER/CopyKuechenPrint2=5;"
           "DRUCKER/CopyThekePrint=0;DRUCKER/CopyBerichtPrint=0";
    // chbBestellungZF is ticked after CheckSitzClose, and still the three Combine keys are written
    // as 0 beside PrintSitznr=1.
    QTest::newRow("seat numbers clear the combine boxes")
        << QStringList() << QStringList{"tab:2", "check:CheckSitzClose:1", "check:chbBestellungZF:1"}
        << "GLOBAL/SaldoPreis=0;GLOBAL/LogoffAfterOrder=0;GLOBAL/LogoffAfterVorbon=0;GLOBAL/LogoffAfterBon=0;"
           "GLOBAL/ZutatenPrint=1;GLOBAL/CombineRechnung=0;GLOBAL/CombineZwischenrechnung=0;"
           "GLOBAL/CombineOrder=0;GLOBAL/BedienerName=1;GLOBAL/PrintSitznr=1;GLOBAL/SaldoBon=1;"
           "GLOBAL/SaldoTalon=0";
    // Unticking chbEinzenbetrieb brings the login back to 1 and locks its box, so the following
    // attempt to clear chblogin has no effect and Operationlogin=1 is written.
    QTest::newRow("clearing single-operator mode keeps the password login")
        << QStringList{"GLOBAL/Operationstatus=1", "GLOBAL/Operationlogin=0"}
        << QStringList{"check:chbEinzenbetrieb:0", "check:chblogin:0"}
        << "GLOBAL/ProgramStart=1;GLOBAL/Operationstatus=0;GLOBAL/Operationlogin=1;"
           "GLOBAL/MonatsUmsatzKellner=0;GLOBAL/XUmsatzKellner=0;GLOBAL/AktImHaus=1;GLOBAL/TalonVisible=1;"
           "GLOBAL/GangVisible=1;GLOBAL/SitzVisible=1;GLOBAL/Gastprotokoll=0;GLOBAL/DiverseText1=Diverse "
           "Speisen;"
           "GLOBAL/DiverseText2=Diverse Getränke;GLOBAL/Currency=CHF;GLOBAL/smCurrency=CHF";
    // Index 0 would be stored as 1, but with TischFunktion=1 the choice is ignored and the stored
    // ProgramStart=2 is written again.
    QTest::newRow("floor-level mode keeps the start mode")
        << QStringList{"GLOBAL/TischFunktion=1", "GLOBAL/ProgramStart=2"}
        << QStringList{"combo:comboStartProgram:0"}
        << "GLOBAL/ProgramStart=2;GLOBAL/Operationstatus=0;GLOBAL/Operationlogin=1;"
           "GLOBAL/MonatsUmsatzKellner=0;GLOBAL/XUmsatzKellner=0;GLOBAL/AktImHaus=1;GLOBAL/TalonVisible=1;"
           "GLOBAL/GangVisible=1;GLOBAL/SitzVisible=1;GLOBAL/Gastprotokoll=0;GLOBAL/DiverseText1=Diverse "
           "Speisen;"
           "GLOBAL/DiverseText2=Diverse Getränke;GLOBAL/Currency=CHF;GLOBAL/smCurrency=CHF";
    // The control CheckBonnr writes the key CheckSaldoBonnr, while CheckOTische has the same name
    // in both places. The untouched sections stay at 1.
    QTest::newRow("closing report sections")
        << QStringList() << QStringList{"tab:4", "check:CheckOTische:0", "check:CheckBonnr:0"}
        << "ZABSCHLAG/CheckWG=1;ZABSCHLAG/CheckZahlungen=1;ZABSCHLAG/CheckOTische=0;"
           "ZABSCHLAG/CheckStornoProtokol0=1;ZABSCHLAG/CheckStornoProtokol1=1;ZABSCHLAG/"
           "CheckStornoProtokol2=1;"
           "ZABSCHLAG/CheckSpeiseTheke=1;ZABSCHLAG/CheckZprot=1;ZABSCHLAG/CheckSaldoBonnr=0";
}

void TestSettingsPages::functionSettingsSave() {
    QFETCH(QStringList, stored);
    QFETCH(QStringList, actions);
    QFETCH(QString, written);
    for (const QString& s : stored) {
        // Cuts at the first '/' and the first '='. In "GLOBAL/Operationstatus=1" these are
        // positions 6 and 22, giving GLOBAL, Operationstatus and 1.
        const qsizetype slash = s.indexOf('/'), eq = s.indexOf('=');
        setSetting(s.left(slash), s.mid(slash + 1, eq - slash - 1), s.mid(eq + 1));
    }
    FunctionSettingsModel model;
    // Must follow the stored settings above, because the model takes its start values and its
    // locked boxes from them.
    model.load();
    for (const QString& a : actions) {
        // An action is split at ':', and the text case joins the rest again so that a text may
        // contain colons. "text:txtDiverse1:" keeps an empty last part and so sets an empty text.
        const QStringList p = a.split(':');
        if (p[0] == "tab")
            model.setTab(p[1].toInt());
        else if (p[0] == "check")
            model.setChecked(p[1], p[2] == "1");
        else if (p[0] == "combo")
            model.setComboIndex(p[1], p[2].toInt());
        else
            model.setText(p[1], p.mid(2).join(':'));
    }
    QList<std::pair<QString, QString>> saved;
    QCOMPARE(model.save(&saved), std::nullopt);
    QCOMPARE(settingsTable(saved), written);
    // Reads each pair back from the settings, because the list filled by save() only tells what it
    // meant to write.
    for (const QString& pair : written.split(';')) {
        const qsizetype slash = pair.indexOf('/'), eq = pair.indexOf('=');
        QCOMPARE(readSetting(pair.left(slash), pair.mid(slash + 1, eq - slash - 1)), pair.mid(eq + 1));
    }
    QVERIFY(journalActions().contains("Einstellungen - Funktionseinstellungen speichern"));
}

void TestSettingsPages::functionSettingsLoad() {
    // The values cover a printer in the list, a copy entry, slot 0 and a number beyond the list;
    // the last two must give index -1.
    setSetting("DRUCKER", "RechnungPrint", "2");
    setSetting("DRUCKER", "CopyRechnungPrint", "4");
    setSetting("DRUCKER", "KuechenPrint", "0");
    setSetting("DRUCKER", "ThekePrint", "5");
    setSetting("GLOBAL", "Operationstatus", "0");
    FunctionSettingsModel model;
    model.load();
    const FunctionSettingEntry* rechnung = functionSettingEntry("ComboDrucker(0)");
    // Compares the caption behind the index, so the check concerns the entry the user sees and not
    // its position.
    QCOMPARE(rechnung->entries[model.comboIndex("ComboDrucker(0)")].caption, QString("Küchen Bondrucker"));
    const FunctionSettingEntry* copy = functionSettingEntry("CopyComboDrucker(0)");
    QCOMPARE(copy->entries[model.comboIndex("CopyComboDrucker(0)")].caption, QString("Küchen Bondrucker2"));
    QCOMPARE(model.comboIndex("ComboDrucker(1)"), -1); // slot 0: no entry
    QCOMPARE(model.comboIndex("ComboDrucker(2)"), -1); // beyond the list
    // With Operationstatus 0 the login box is locked, which is the rule the save case for
    // single-operator mode relies on.
    QVERIFY(!model.enabled("chblogin"));
}

// --- Hardware page ---------------------------------------------------------------

void TestSettingsPages::hardwareSave_data() {
    QTest::addColumn<int>("tab");
    // Names the one deviation from the state built in hardwareSave(); a word not tested for there,
    // or an empty one, leaves that state unchanged.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("written");
    const QString printersOn =
        "ThekePrinter=theke;KuechenPrinter=kueche;KuechenPrinter2=k2;KuechenPrinter3=k3";
    // With a port of its own CashDrawComp holds the port name, and each row with a ticked drawer
    // box gets 2. Only the receipt and kitchen rows are ticked, so CashDrawPort and CashDrawPort3
    // are filled.
    QTest::newRow("drawer on its own port, two rows")
        << 1 << "port"
        << "BonPrinter=bon;CashDrawComp=COM2;CashDrawPort=2;CashDrawPort2=;CashDrawPort3=2;CashDrawPort4=;"
           "CashDrawPort5=;" +
               printersOn;
    // Without a port of its own CashDrawComp is 1 and the ticked rows get 1 instead of 2.
    QTest::newRow("drawer through the printers")
        << 1 << "printer"
        << "BonPrinter=bon;CashDrawComp=1;CashDrawPort=1;CashDrawPort2=;CashDrawPort3=1;CashDrawPort4=;"
           "CashDrawPort5=;" +
               printersOn;
    // Switching the counter row off empties ThekePrinter and writes CashDrawPort2 a second time,
    // right after it. The repeated key is part of the expected output.
    QTest::newRow("counter printer switched off")
        << 1 << "counterOff"
        << "BonPrinter=bon;CashDrawComp=1;CashDrawPort=1;CashDrawPort2=;CashDrawPort3=1;CashDrawPort4=;"
           "CashDrawPort5=;ThekePrinter=;CashDrawPort2=;KuechenPrinter=kueche;KuechenPrinter2=k2;"
           "KuechenPrinter3=k3";
    // The row boxes are still ticked here, but with the drawer off the five port keys and
    // CashDrawComp are all written empty.
    QTest::newRow("no drawer")
        << 1 << "noDrawer"
        << "BonPrinter=bon;CashDrawComp=;CashDrawPort=;CashDrawPort2=;CashDrawPort3=;CashDrawPort4=;"
           "CashDrawPort5=;" +
               printersOn;
    QTest::newRow("display port") << 2 << ""
                                  << "CustomerDisplayPort=/dev/ttyUSB0";
    QTest::newRow("A4 printer") << 3 << ""
                                << "FormularPrinter=a4;FormularPrinterStandard=1";
    // The password choice wins over the text field: the state holds the text "out", yet KSOUT
    // becomes the word "pass".
    QTest::newRow("waiter lock by password") << 4 << "pass"
                                             << "KELLNERSCHLOSS/KS=1;KELLNERSCHLOSS/KSOUT=pass";
    QTest::newRow("waiter lock with an empty text") << 4 << "emptyText"
                                                    << "KELLNERSCHLOSS/KS=1;KELLNERSCHLOSS/KSOUT=";
    // Switching the lock off changes only KS; the text stays stored in KSOUT.
    QTest::newRow("waiter lock off") << 4 << "lockOff"
                                     << "KELLNERSCHLOSS/KS=0;KELLNERSCHLOSS/KSOUT=out";
}

void TestSettingsPages::hardwareSave() {
    QFETCH(int, tab);
    QFETCH(QString, change);
    QFETCH(QString, written);
    HardwareState s;
    const QStringList names{"bon", "theke", "kueche", "k2", "k3"};
    for (int i = 0; i < 5; ++i)
        s.rows.append({names[i], true, i == 0 || i == 2}); // drawer boxes of the receipt and the kitchen row
    s.drawerOn = change != "noDrawer";
    s.drawerOwnPort = change == "port";
    s.drawerPort = "COM2";
    if (change == "counterOff") s.rows[1] = {"theke", false, false};
    s.displayOn = true;
    s.displayPort = "/dev/ttyUSB0";
    s.a4On = true;
    s.a4Printer = "a4";
    s.waiterLockOn = change != "lockOff";
    s.waiterLockPassword = change == "pass";
    s.waiterLockText = change == "emptyText" ? "" : "out";
    // The values are compared before anything is stored, so a wrong table is told apart from a
    // failed write.
    QCOMPARE(settingsTable(hardwareTabValues(s, tab)), written);
    QCOMPARE(saveHardwareTab(s, tab), std::nullopt);
    const auto last = hardwareTabValues(s, tab).last();
    // Keys of the waiter lock tab bring their section along, as in KELLNERSCHLOSS/KSOUT; a key
    // without '/' belongs to DRUCKER. section('/', -1) returns the bare key in both cases.
    const QString section = last.first.contains('/') ? last.first.section('/', 0, 0) : "DRUCKER";
    QCOMPARE(readSetting(section, last.first.section('/', -1)), last.second);
    // The kitchen row keeps its drawer in CashDrawPort3, the counter row in CashDrawPort2.
    if (tab == 1) {
        QCOMPARE(hardwareSlotRows()[1].drawerKey, QString("CashDrawPort2"));
        // Row position and slot number differ: the counter is row 1 with slot 3, the kitchen row 2
        // with slot 2. Code that uses one for the other would address the wrong printer.
        QCOMPARE(hardwareSlotRows()[1].slot, 3);
        QCOMPARE(hardwareSlotRows()[2].drawerKey, QString("CashDrawPort3"));
        QCOMPARE(hardwareSlotRows()[2].slot, 2);
    }
}

void TestSettingsPages::drawerTests() {
    setSetting("DRUCKER", "BPInitializes", "(27)(64)");
    setSetting("DRUCKER", "BPCashDraw", "(&H1B)(&H70)(&H0)(60)(120)");
    setSetting("DRUCKER", "TPInitializes", "(27)(116)");
    setSetting("DRUCKER", "TPCashDraw", "(27)(112)(1)");
    // The initialising bytes come first, then 1B 3D 01, then the drawer command: 2 + 3 + 5 = 10
    // bytes. Decimal and &H notation may be mixed. The length is given explicitly because the data
    // contains a zero byte, which would otherwise end the literal.
    QCOMPARE(drawerTestBytes("1"), QByteArray("\x1b@\x1b=\x01\x1bp\x00\x3c\x78", 10));
    QCOMPARE(drawerTestBytes("3"), QByteArray("\x1bt\x1b=\x01\x1bp\x01", 8));
    // Number 4 has no command set here, so only the three fixed bytes remain.
    QCOMPARE(drawerTestBytes("4"), QByteArray("\x1b=\x01", 3));
    // The counter row tries its drawer with the command set that KuechenPrint picks.
    setSetting("DRUCKER", "KuechenPrint", "3");
    // The file: target sends the output to a file in the test folder, where the bytes can be
    // compared with those of command set 3 above.
    QVERIFY(testDrawerViaPrinter("file:data/lade.bin", "KuechenPrint").ok());
    QCOMPARE(m_db->folder().readFile("data/lade.bin"), QByteArray("\x1bt\x1b=\x01\x1bp\x01", 8));
    QCOMPARE(testDrawerViaPrinter("", "KuechenPrint").error, getLangText("0210"));
    QCOMPARE(testDrawerStandard("").error, QString("Wählen Sie einen Drucker aus der Druckerliste aus!"));
}

void TestSettingsPages::typedPortsOpenOnlyDevices_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("device");
    // COM numbers start at 1 and the device names at 0, so COM2 becomes /dev/ttyS1; the trailing
    // colon is ignored.
    QTest::newRow("COM2 with colon") << "COM2:" << true << "/dev/ttyS1";
    // The same kind of target is accepted as a printer name elsewhere in these tests, but not as a
    // typed port.
    QTest::newRow("a file") << "file:data/x.bin" << false << "";
    QTest::newRow("a path to a plain file") << "/etc/passwd" << false << "";
    QTest::newRow("a network printer") << "socket://127.0.0.1:9100" << false << "";
    QTest::newRow("a folder") << "/tmp" << false << "";
}

void TestSettingsPages::typedPortsOpenOnlyDevices() {
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QFETCH(QString, device);
    const OutputTarget t = hardwarePortTarget(typed);
    QCOMPARE(t.kind != OutputTarget::Invalid, accepted);
    if (accepted) QCOMPARE(t.name, device);
    // Only refused entries go on to the functions that open a port, so the test does not touch a
    // real serial device. The missing x.bin shows that the refusal comes before anything is
    // created.
    if (!accepted) {
        QVERIFY(openDrawTestPort(typed).failed());
        QVERIFY(testCustomerDisplay(typed).failed());
        QVERIFY(!QFile::exists(m_db->folder().file("data/x.bin")));
    }
}

// --- Receipt samples and the test receipt ------------------------------------------

void TestSettingsPages::previewFields_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("expected");
    // The result has 24 characters: one blank, the 7 letters and 16 blanks, that is the width of
    // 23 plus the leading blank.
    QTest::newRow("Artikel left after a blank") << "Artikel"
                                                << "23"
                                                << "" << 1 << " Artikel" + QString(16, ' ');
    QTest::newRow("Menge with suffix") << "Menge"
                                       << "3"
                                       << "x" << 1 << " 1x";
    // 8,80 has four characters and the width is 3; an amount is printed in full and may push the
    // line wider.
    QTest::newRow("Summe not cut") << "Summe"
                                   << "3"
                                   << "" << 2 << "8,80";
    // The suffix counts towards the width: 19% takes three of the five places, leaving two blanks
    // in front.
    QTest::newRow("PLU and percent") << "MwSt."
                                     << "5"
                                     << "%" << 2 << "  19%";
    QTest::newRow("empty group") << ""
                                 << "0"
                                 << "" << 2 << "";
}

void TestSettingsPages::previewFields() {
    QFETCH(QString, field);
    QFETCH(QString, width);
    QFETCH(QString, suffix);
    QFETCH(int, kind);
    QFETCH(QString, expected);
    QCOMPARE(formatPreviewField(field, width, suffix, kind), expected);
}

void TestSettingsPages::testReceipt_data() {
    QTest::addColumn<TestReceiptVariant>("variant");
    // Goes into RechnungPrint: 1 picks the receipt printer's command set, 4 leaves the output
    // without one.
    QTest::addColumn<QString>("routing");
    QTest::addColumn<QString>("golden");
    QTest::newRow("hardware, receipt printer set") << TestReceiptVariant::Hardware << "1"
                                                   << "test_receipt.bin";
    QTest::newRow("receipt texts, no command set") << TestReceiptVariant::ReceiptTexts << "4"
                                                   << "test_receipt_texts.bin";
}

void TestSettingsPages::testReceipt() {
    QFETCH(TestReceiptVariant, variant);
    QFETCH(QString, routing);
    QFETCH(QString, golden);
    setSetting("DRUCKER", "RechnungPrint", routing);
    setSetting("DRUCKER", "BPInitializes", "(27)(64)");
    setSetting("DRUCKER", "BPLinefeed", "(13)(10)");
    setSetting("DRUCKER", "BPCutter", "(29)(86)(1)");
    setSetting("DRUCKER", "BPTitleFont", "(16)");
    setSetting("DRUCKER", "BPLogoVorne", "2");
    setSetting("DRUCKER", "BPLogoModusVorne", "0");
    setSetting("GLOBAL", "smCurrency", "€");
    setSetting("BON", "BonHeaderPosition", "1");
    setSetting("BON", "BonFooterPosition", "5");
    // The leading blanks, the CRLF and the trailing blanks are part of the input whose printed
    // form the golden file pins down.
    m_db->folder().writeFile("data/bon_header.ini", "  Gasthaus Linde\r\nDorfstrasse 1");
    m_db->folder().writeFile("data/bon_footer.ini", "Auf Wiedersehen!   ");
    TestReceiptInput in = readTestReceiptInput(variant, 1, SpecialChars());
    // A fixed time keeps the bytes equal from run to run; with the clock's time the golden
    // comparison could not hold.
    in.now = QDateTime(QDate(2024, 1, 2), QTime(12, 34, 56));
    in.bodyText =
        bonPreviewText("(Menge)(3)(x)(Artikel)(23)()(Preis)(7)()(Summe)(7)()()()()",
                       "(Menge)(3)(x)(Artikel)(30)()()()()()()()()()()()()()(Preis)(12)()(Summe)(8)()()()()"
                       "()()()");
    const QByteArray bytes = testReceiptBytes(in);
    // The sample line of the default one-line layout.
    QCOMPARE(previewLineOne("(Menge)(3)(x)(Artikel)(23)()(Preis)(7)()(Summe)(7)()()()()"),
             QString(" 1x Artikel                   2,20   2,20"));
    const QString path = sourceFolder() + "/tests/settings/golden/" + golden;
    QFile f(path);
    // With the variable set the golden file is rewritten from the current output and the test ends
    // here, so neither the comparison nor the printing checks run. Look through the changed file
    // before keeping it.
    if (qEnvironmentVariableIsSet("KASSE_UPDATE_GOLDEN")) {
        QDir().mkpath(QFileInfo(path).path());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return;
    }
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(golden));
    QCOMPARE(bytes, f.readAll());
    // Printing it: a blank name is refused with the page's text, a file printer gets the bytes.
    QCOMPARE(printTestBon(variant, 1, "", SpecialChars()).error,
             variant == TestReceiptVariant::Hardware ? QString("Wählen Sie einen Drucker aus der Liste aus!")
                                                     : getLangText("0345"));
    // printTestBon() is given no time, so its output is searched for the header text and not
    // compared with the golden file.
    QVERIFY(printTestBon(variant, 1, "file:data/test.bin", SpecialChars()).ok());
    QVERIFY(m_db->folder().readFile("data/test.bin").contains("Gasthaus Linde"));
}

// --- The pages ---------------------------------------------------------------------

void TestSettingsPages::pagesOpenFromTheBackOffice_data() {
    // Kept as int because createOfficePage() takes the page code as a number.
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("area");
    QTest::newRow("hardware") << int(OfficePage::Hardware) << "of_frmHardware"
                              << "Hardware-Einstellungen";
    QTest::newRow("functions") << int(OfficePage::FunctionSettings) << "of_frmSettFunktion"
                               << "Funktion - Einstellungen";
    QTest::newRow("tax and payments") << int(OfficePage::TaxAndPayments) << "of_frmSettTax"
                                      << "Einstellungen";
    QTest::newRow("receipt texts") << int(OfficePage::ReceiptTexts) << "of_frmSettBon"
                                   << "Bon-Texte";
    QTest::newRow("company data") << int(OfficePage::CompanyData) << "of_frmSettFirmendaten"
                                  << "Firmendaten";
    QTest::newRow("special characters") << int(OfficePage::SpecialCharacters) << "of_frmSettSondernzeichen"
                                        << "Sonderzeichen";
    QTest::newRow("tax-audit export") << int(OfficePage::TaxAuditExport) << "of_frmGDPdU"
                                      << "GDPdU - Tools";
    QTest::newRow("journal check") << int(OfficePage::JournalCheck) << "of_frmFiskalCheck"
                                   << "Fiskal Prüfung";
}

void TestSettingsPages::pagesOpenFromTheBackOffice() {
    QFETCH(int, code);
    QFETCH(QString, form);
    QFETCH(QString, area);
    // Pages are created by code through a registry, so the registration has to happen before
    // createOfficePage().
    registerSettingsPages();
    FakeHost host;
    // Created without a parent, so the test owns the page. The host is declared first and
    // therefore outlives it.
    std::unique_ptr<QWidget> page(createOfficePage(code, host, nullptr));
    QVERIFY(page);
    QCOMPARE(page->objectName(), form);
    // The page reports its area to the host while it is being created; nothing else here would set
    // it.
    QCOMPARE(host.area, area);
}

void TestSettingsPages::taxPageSwitchesAMethod() {
    FakeHost host;
    of_frmSettTax page(&host);
    QCOMPARE(host.title, QString("Steuer | Zahlungen"));
    QCOMPARE(page.lvTax->topLevelItemCount(), 2);
    // Nothing has been picked yet, so there is nothing to save.
    QVERIFY(!page.cmdTaxSave->isEnabled());
    // Picking the rate with ID 1 leaves "entfernen" disabled.
    page.loadTaxRow("1");
    QVERIFY(!page.cmdTaxDelete->isEnabled());
    QCOMPARE(page.txtNewTax->text(), QString("7,7"));

    // Picking EC-Karte and pressing the status button twice: inactive, then active again.
    int row = -1;
    // The list is searched by the name in column 1, since its order is not assumed; column 2 holds
    // the status text.
    for (int i = 0; i < page.lvZahlung->topLevelItemCount(); ++i)
        if (page.lvZahlung->topLevelItem(i)->text(1) == "EC-Karte") row = i;
    QVERIFY(row >= 0);
    page.lvZahlung_ItemClick(row);
    // For a stored method the button names what a click will do, so an active method shows
    // "deaktivieren".
    QCOMPARE(page.cmdZahlAktiv->text(), QString("deaktivieren"));
    page.cmdZahlAktiv->click();
    QCOMPARE(page.lvZahlung->topLevelItem(row)->text(2), QString("inaktiv"));
    QCOMPARE(page.cmdZahlAktiv->text(), QString("aktivieren"));
    // The lookup is asked as well, because a changed list text alone would not show that the
    // status reached the database.
    QVERIFY(!offeredMethods().contains("EC-Karte"));
    page.cmdZahlAktiv->click();
    QCOMPARE(page.lvZahlung->topLevelItem(row)->text(2), QString("aktiv"));
    QVERIFY(offeredMethods().contains("EC-Karte"));

    // A new method with the status released.
    page.cmdZahlClose_Click();
    page.cmdZahlNeu->click();
    page.txtHiddenZahlName->setText("Rechnung");
    page.cmdZahlAktiv->click();
    // While a new method is being entered the button shows the status itself, "inaktiv", and not
    // the action as it does for a stored one.
    QCOMPARE(page.cmdZahlAktiv->text(), QString("inaktiv"));
    page.cmdZahlSave->click();
    QCOMPARE(scalarOf("SELECT ZMAKTIV FROM TBL_ZAHLUNG WHERE ZMNAME = 'Rechnung'").toInt(), 0);
    QVERIFY(!offeredMethods().contains("Rechnung"));
    QVERIFY(page.CheckDrawer->isChecked());
}

void TestSettingsPages::functionPageSavesTheShownTab() {
    FakeHost host;
    of_frmSettFunktion page(&host);
    MsgBoxAnswerer answers({1});
    // control() finds the widget by its settings name; the cast gives null if it is no check box,
    // which the next check catches.
    auto* preis = qobject_cast<QCheckBox*>(page.control("CheckSaldoPreis"));
    QVERIFY(preis);
    page.showTab(2);
    // Ticked on tab 2 but saved while tab 3 is shown, so the stored value must still be 0.
    preis->click();
    page.showTab(3);
    page.cmdAllSettingsSave_Click();
    QCOMPARE(readSetting("GLOBAL", "SaldoPreis"), QString("0"));
    // The tick has survived the change of tabs, so saving with tab 2 shown now writes 1.
    page.showTab(2);
    page.cmdAllSettingsSave_Click();
    QCOMPARE(readSetting("GLOBAL", "SaldoPreis"), QString("1"));
    QVERIFY(answers.prompts().contains(functionSettingsSavedText()));
}

// Provides the QApplication needed by the page tests; the .moc include has to follow the class
// because it is declared in this .cpp.
QTEST_MAIN(TestSettingsPages)
#include "tst_settingspages.moc"
