/*
 * Clicks through the customer box as the order screen, the payment dialog and the reservation
 * panel open it, and checks that windows, the order state in memory and the database agree
 * afterwards. Four tests log Anna in, work on the real order screen and end with leavePos(),
 * because the login, the order screen and globals such as strKellnerID outlive a single test. The
 * box disappears once a customer is taken, so the tests hold it in a QPointer and wait for that to
 * become null. The quick creation tests build the box directly and set the staff number by hand.
 */
#include "billing/billinginstall.h"
#include "billing/frmkunden.h"
#include "billing/frmordersplitt2.h"
#include "billingfixture.h"
#include "core/defaults.h"
#include "core/language.h"
#include "core/msgbox.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "core/sqldialect.h"
#include "core/windowregistry.h"
#include "pos/frmmain.h"
#include "pos/functionpanel.h"
#include "pos/login.h"
#include "pos/orderpanel.h"
#include "pos/posstate.h"
#include "pos/poswindows.h"
#include "pos/reservationpanel.h"
#include "pos/touchbutton.h"
#include "stafffixture.h"
#include "testsupport.h"
#include "windowsystem.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <QtTest>

// The customer box on screen (offscreen): opened by the order screen's
// customer key, by the payment dialog and by the reservation panel; its
// quick creation.

namespace {

// Müller GmbH (oKID 30, number 1001, discount 10) and Albers (oKID 10,
// number 1002, card 777, no discount).
void addCustomers(BillingFixture& fx) {
    // Ids and numbers run in opposite order (1001 has id 30, 1002 has id 10), so a mix-up of the
    // two shows. Both numbers begin with 1, which gives the search a case with two hits.
    fx.exec("INSERT INTO TBL_KUNDEN (oKID, KNummer, KFirma, KName, KOrt, KKarte, KRabatt) "
            "VALUES (30, '1001', 'Müller GmbH', 'Hans', 'Berlin', '5012', 10)");
    fx.exec("INSERT INTO TBL_KUNDEN (oKID, KNummer, KName, KKarte, KRabatt) VALUES (10, '1002', 'Albers', "
            "'777', 0)");
}

// Puts settings, test staff, globals and the two customers in place; it needs the fixture and
// comes before any window is created. A failing QVERIFY in here returns from this helper only, and
// the calling test runs on.
void prepareTill(BillingFixture& fx) {
    writeDefaultSettings();
    QVERIFY(writeTestStaff().isEmpty());
    setSetting("GLOBAL", "Status", "0");
    strLanguage = "german";
    // The global keeps its value from test to test. 0 is the single till, the state in which the
    // customer right alone decides about "neuer Kunde".
    intKassenStatus = 0;
    applyColorScheme(1);
    addCustomers(fx);
}

// The password alone identifies Anna. The callers check the returned order screen with QVERIFY
// before they use it.
frmMain* loginAnna() {
    Login* login = Login::create();
    login->txtPass()->setText("anna");
    QTest::mouseClick(login->btnLogin(), Qt::LeftButton);
    return frmMain::instance();
}

// Accepts a null order screen. Objects waiting in deleteLater() are destroyed here by hand, so
// that no window of this test is still alive when the next one sets up its fixture.
void leavePos(frmMain* m) {
    if (m) m->close();
    delete Login::instance();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    strKellnerID.clear();
}

// Table 7 on screen with its order row and two beers (13,00).
void openTableSeven(BillingFixture& fx, frmMain* m) {
    m->selectTisch(7);
    // Written straight into the database, past the screen. Order row and line both carry BonNr 7,
    // the number by which the tests look the order up.
    fx.exec("INSERT INTO tbl_tische (BonNr, TischNr, EbeneID, PersonalID, settMode, aktive, KassenID) "
            "VALUES (7, 7, 0, 15, 1, 1, 1)");
    fx.addOrderLine(7, "2201", "Lagerbier 5dl", 6.5, 2, 7.7, 2.5);
}

// Gives null when no customer box is open, so the tests also use it to check that none was opened.
frmKunden* openBox() {
    return qobject_cast<frmKunden*>(findTopLevelWindow(poswindows::CustomerBox));
}

// cmdZ holds the keys by their digit value, so "7" clicks cmdZ.at(7). Pass digits only: any other
// character has the digit value -1, which is no valid index.
void typeOnKeypad(frmKunden* box, const QString& digits) {
    for (QChar c : digits)
        QTest::mouseClick(box->cmdZ.at(c.digitValue()), Qt::LeftButton);
}

} // namespace

class TestCustomerBox : public QObject {
    Q_OBJECT
private slots:
    // The program as main() wires it.
    void initTestCase() { installBilling(); }
    void linkFromOrderScreen_data();
    void linkFromOrderScreen();
    void linkFromPaymentDialog_data() { backendRows(); }
    void linkFromPaymentDialog();
    void paymentDialogClosedUnderItsBox();
    void reservationPick();
    void quickCreation_data() { backendRows(); }
    void quickCreation();
    void creationOffered_data();
    void creationOffered();
};

void TestCustomerBox::linkFromOrderScreen_data() {
    QTest::addColumn<TestBackend>("backend");
    QTest::addColumn<bool>("toggleOff");
    QTest::addColumn<double>("stored");
    for (TestBackend b : testBackends()) {
        // The customer is linked in both cases; the toggle decides whether his discount of 10 is
        // stored with him or 0.
        QTest::newRow(rowName(b, "toggle on")) << b << false << 10.0;
        QTest::newRow(rowName(b, "toggle off")) << b << true << 0.0;
    }
}

// The customer key on a table without an order row: the box searches as
// digits are typed, "übernehmen" opens the order and links customer and
// discount; the key then removes the link after asking.
void TestCustomerBox::linkFromOrderScreen() {
    QFETCH(TestBackend, backend);
    QFETCH(bool, toggleOff);
    QFETCH(double, stored);
    KASSE_BILLING_FIXTURE(fx, backend);
    prepareTill(fx);
    frmMain* m = loginAnna();
    QVERIFY(m);
    m->selectTisch(7);
    // Unlike openTableSeven() this adds no row to tbl_tische. Taking the customer has to create
    // it, or the KundenNr queries below would find nothing.
    fx.addOrderLine(7, "2201", "Lagerbier 5dl", 6.5, 2, 7.7, 2.5);

    QTest::mouseClick(m->orderPanel()->button("cmdNewKunde"), Qt::LeftButton);
    // The box is destroyed after its OK key. A QPointer turns null then, where a plain pointer
    // would dangle.
    QPointer<frmKunden> box = openBox();
    QVERIFY(box);
    // The mode tells the box who opened it: 1 is the order screen here, 3 the reservation panel in
    // reservationPick().
    QCOMPARE(box->intKundenMode, 1);
    QVERIFY(!m->isEnabled());
    QVERIFY(!box->cmdNeuKunde->isVisible()); // Anna has no customer right

    // 1 fits both 1001 and 1002, so the box shows its list with two rows.
    typeOnKeypad(box, "1");
    QVERIFY(box->lvKundenDetails->isVisible());
    QCOMPARE(box->lvKundenDetails->topLevelItemCount(), 2);
    QVERIFY(!box->FrameKDetails->isVisible());
    // The digits are added to the 1 already typed. 1001 leaves a single hit, and the box changes
    // from the list to the customer's details.
    typeOnKeypad(box, "001");
    QVERIFY(!box->lvKundenDetails->isVisible());
    QVERIFY(box->FrameKDetails->isVisible());
    QCOMPARE(box->lblKNr->text(), QString("Kunden-Nr.: 1001"));
    QCOMPARE(box->txtKARabatt->text(), QString("10"));
    QVERIFY(box->CheckRabatt->isVisible());
    QCOMPARE(box->CheckRabatt->text(), QString("ein"));
    if (toggleOff) {
        QTest::mouseClick(box->CheckRabatt, Qt::LeftButton);
        QCOMPARE(box->CheckRabatt->text(), QString("aus"));
    }
    QTest::mouseClick(box->cmdBarOK, Qt::LeftButton);
    QTRY_VERIFY(box.isNull());
    QVERIFY(m->isEnabled());
    // The link uses the id 30, not the number 1001. It has to arrive in the order screen's fields,
    // in the order row and in the order's lines.
    QCOMPARE(m->lngKundenID, qint64(30));
    QCOMPARE(m->dblKRabatt, stored);
    QVERIFY(m->strKundenText.startsWith("Kunden-Nr.: 1001\r\nMüller GmbH"));
    QCOMPARE(fx.scalar("SELECT KundenNr FROM tbl_tische WHERE BonNr = 7").toInt(), 30);
    QCOMPARE(fx.scalar("SELECT KundenRabatt FROM tbl_tische WHERE BonNr = 7").toDouble(), stored);
    QCOMPARE(fx.scalar("SELECT tpKundenNr FROM tbl_temp WHERE tpBonID = 7").toInt(), 30);
    // Comparing the filtered list as a whole also proves that the link was journaled just once.
    QCOMPARE(journalLines().filter("Kunde mit"),
             QStringList{QString("Kunde mit Kunden-Nr.: 1001 (Rabatt: %1%) zur Bestellung 7 verknüpft")
                             .arg(toggleOff ? "0" : "10")});

    {
        // With a customer linked, the same key asks for the removal instead of opening the box.
        // Answer 2 is no, so the link must remain in the database and in memory.
        MsgBoxAnswerer answers({2});
        QTest::mouseClick(m->orderPanel()->button("cmdNewKunde"), Qt::LeftButton);
        QCOMPARE(answers.prompts(), QStringList{getLangText("0487")});
        QCOMPARE(fx.scalar("SELECT KundenNr FROM tbl_tische WHERE BonNr = 7").toInt(), 30);
        QCOMPARE(m->lngKundenID, qint64(30));
    }
    {
        // Answer 1 is yes. The blocks keep the two answerers apart, each gone before the next one
        // is needed.
        MsgBoxAnswerer answers({1});
        QTest::mouseClick(m->orderPanel()->button("cmdNewKunde"), Qt::LeftButton);
        QCOMPARE(fx.scalar("SELECT KundenNr FROM tbl_tische WHERE BonNr = 7").toInt(), 0);
        QCOMPARE(fx.scalar("SELECT KundenRabatt FROM tbl_tische WHERE BonNr = 7").toDouble(), 0.0);
        // The lines keep their customer.
        QCOMPARE(fx.scalar("SELECT tpKundenNr FROM tbl_temp WHERE tpBonID = 7").toInt(), 30);
        QCOMPARE(m->lngKundenID, qint64(0));
        // The discount in memory goes together with the id; if it stayed, the order screen would
        // hold a discount without a customer.
        QCOMPARE(m->dblKRabatt, 0.0);
        QCOMPARE(journalLines().last(), QString("Kunde entfernt: BonNr = 7"));
    }
    // Neither of the two later presses may have opened the box.
    QVERIFY(!openBox());
    leavePos(m);
}

// The payment dialog's "Kunde": the bill gets the customer and its discount.
void TestCustomerBox::linkFromPaymentDialog() {
    QFETCH(TestBackend, backend);
    KASSE_BILLING_FIXTURE(fx, backend);
    prepareTill(fx);
    frmMain* m = loginAnna();
    QVERIFY(m);
    openTableSeven(fx, m);
    m->postCommand("start");
    m->btnPic6_Click();
    QPointer<frmOrderSplitt2> dlg =
        qobject_cast<frmOrderSplitt2*>(findTopLevelWindow(poswindows::PaymentDialog));
    QVERIFY(dlg);
    QCOMPARE(dlg->lblTotal->text(), QString("13,00"));

    QTest::mouseClick(dlg->cmdKunden, Qt::LeftButton);
    QPointer<frmKunden> box = openBox();
    QVERIFY(box);
    // The payment dialog is told apart by intZahlMode, not by the intKundenMode checked in the
    // other tests.
    QCOMPARE(box->intZahlMode, 2);
    // The dialog is locked while its box is open and must be released once the box has gone.
    QVERIFY(!dlg->isEnabled());
    typeOnKeypad(box, "1001");
    QTest::mouseClick(box->cmdBarOK, Qt::LeftButton);
    QTRY_VERIFY(box.isNull());
    QVERIFY(dlg->isEnabled());
    QVERIFY(!m->isEnabled()); // the whole bill keeps the order screen waiting
    QCOMPARE(m->orderPanel()->LvWare()->topLevelItemCount(), 2); // with the discount row
    // The dialog works with its own copy of the order data in its session, so the customer has to
    // reach that as well as the order screen and the database.
    QCOMPARE(dlg->session().ctx.order.kundenID, qint64(30));
    // 10 percent of 13,00 is 1,30, which leaves 11,70.
    QCOMPARE(dlg->lblTotal->text(), QString("11,70"));
    QCOMPARE(m->lngKundenID, qint64(30));
    QCOMPARE(m->dblKRabatt, 10.0);
    QCOMPARE(fx.scalar("SELECT KundenNr FROM tbl_tische WHERE BonNr = 7").toInt(), 30);
    QCOMPARE(fx.scalar("SELECT KundenRabatt FROM tbl_tische WHERE BonNr = 7").toDouble(), 10.0);
    QCOMPARE(fx.scalar("SELECT tpKundenNr FROM tbl_temp WHERE tpBonID = 7").toInt(), 30);
    dlg->close();
    leavePos(m);
}

// The payment dialog closed by the window system while its customer box is
// open: the box goes with it.  Another table's payment then opens without
// Müller's discount, and the first table's order stays without customer.
void TestCustomerBox::paymentDialogClosedUnderItsBox() {
    KASSE_BILLING_FIXTURE(fx, TestBackend::SQLite);
    prepareTill(fx);
    frmMain* m = loginAnna();
    QVERIFY(m);
    openTableSeven(fx, m);
    m->postCommand("start");
    m->btnPic6_Click();
    QPointer<frmOrderSplitt2> dlg =
        qobject_cast<frmOrderSplitt2*>(findTopLevelWindow(poswindows::PaymentDialog));
    QVERIFY(dlg);
    QTest::mouseClick(dlg->cmdKunden, Qt::LeftButton);
    QPointer<frmKunden> box = openBox();
    QVERIFY(box);
    QVERIFY(!dlg->isEnabled());
    // Müller is found but not yet taken: a click on OK would link him. This is the state in which
    // the dialog is closed.
    typeOnKeypad(box, "1001");

    // The dialog is disabled at this point, so a click on one of its own keys would have no
    // effect; the close comes from outside.
    closeByWindowSystem(dlg);
    QCoreApplication::processEvents();
    // processEvents() leaves objects waiting in deleteLater() alone, so their deletion is sent
    // separately.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTRY_VERIFY(dlg.isNull());
    // A box that still exists but is hidden passes here too, which is why the pointer is tested
    // again before table 8 is checked.
    QVERIFY2(!box || !box->isVisible(), "the customer box outlived its payment dialog");
    QTRY_VERIFY(m->isEnabled());

    // Table 8 and its payment; a box left over would link to it now.
    m->selectTisch(8);
    // The number is given when the table is selected and is not assumed to be 8. It must differ
    // from 7, or the two orders could not be told apart below.
    const qint64 bon8 = m->lngBonNr;
    QVERIFY(bon8 > 0 && bon8 != 7);
    fx.addOrderLine(bon8, "0101", "Tagessuppe", 22.0, 1, 7.7, 2.5);
    m->postCommand("start");
    m->btnPic6_Click();
    QPointer<frmOrderSplitt2> other =
        qobject_cast<frmOrderSplitt2*>(findTopLevelWindow(poswindows::PaymentDialog));
    QVERIFY(other);
    // If the box object still exists, its OK is clicked on purpose: nothing may reach table 8 even
    // then. The answerer takes any message that comes up.
    if (box) {
        MsgBoxAnswerer answers;
        QTest::mouseClick(box->cmdBarOK, Qt::LeftButton);
    }
    // With Müller's 10 percent the total would be 19,80.
    QCOMPARE(other->lblTotal->text(), QString("22,00"));
    QCOMPARE(other->session().ctx.order.kundenID, qint64(0));
    QCOMPARE(fx.scalar("SELECT KundenNr FROM tbl_tische WHERE BonNr = ?", {bon8}).toInt(), 0);
    QCOMPARE(fx.scalar("SELECT KundenNr FROM tbl_tische WHERE BonNr = 7").toInt(), 0);
    // Counts over the lines of both orders, so a link to either one would show.
    QCOMPARE(fx.count("tbl_temp", "tpKundenNr = 30"), 0);
    other->close();
    leavePos(m);
}

// A customer picked for a reservation gives the panel its name and id and
// changes nothing of the order on screen; the reservation row carries both.
void TestCustomerBox::reservationPick() {
    KASSE_BILLING_FIXTURE(fx, TestBackend::SQLite);
    prepareTill(fx);
    frmMain* m = loginAnna();
    QVERIFY(m);
    openTableSeven(fx, m);
    m->runFunctionButton("cmdTischReservieren");
    auto* panel = qobject_cast<ReservationPanel*>(m->functionPanel()->panel(poswindows::ReservationsPanel));
    QVERIFY(panel);
    QVERIFY(panel->isVisible());
    QCOMPARE(panel->ComboTischReserv->count(), 30);
    // An empty list still holds one blank row. The count is therefore 1 with no reservation and
    // with one, and the row's texts have to tell which.
    QCOMPARE(panel->LvTischReserve->topLevelItemCount(), 1); // the empty row

    QTest::mouseClick(panel->imgKunden, Qt::LeftButton);
    QPointer<frmKunden> box = openBox();
    QVERIFY(box);
    QCOMPARE(box->intKundenMode, 3);
    QVERIFY(!m->isEnabled());
    // 777 is the card of Albers, not his number 1002, so the keypad search has to look at cards as
    // well.
    typeOnKeypad(box, "777");
    QCOMPARE(box->lblKNr->text(), QString("Kunden-Nr.: 1002"));
    QVERIFY(!box->CheckRabatt->isVisible());
    QTest::mouseClick(box->cmdBarOK, Qt::LeftButton);
    QTRY_VERIFY(box.isNull());
    QVERIFY(m->isEnabled());
    QCOMPARE(panel->txtReservName->text(), QString("Albers"));
    // The field holds the id 10, not the number 1002; this is the value that later goes into
    // ReservKID.
    QCOMPARE(panel->txtResKundenNr->text(), QString("10"));
    QCOMPARE(fx.scalar("SELECT KundenNr FROM tbl_tische WHERE BonNr = 7").toInt(), 0);
    QCOMPARE(fx.scalar("SELECT tpKundenNr FROM tbl_temp WHERE tpBonID = 7").toInt(), 0);
    QVERIFY(journalLines().filter("Kunde mit").isEmpty());
    QCOMPARE(m->lngKundenID, qint64(0));

    // No start time: the list turns light red, nothing is stored.
    QTest::mouseClick(panel->cmdReservieren, Qt::LeftButton);
    QVERIFY(panel->ComboReservierenVon->styleSheet().contains("#ff8080"));
    // Reservations share tbl_tische with the open orders and are told apart by BonNr 0.
    QCOMPARE(fx.count("tbl_tische", "BonNr = 0"), 0);

    // Indexes count from 0, so index 3 is table 4. Index 38 gives 19:00, as half-hour steps from
    // midnight do (38 x 30 = 1140 minutes).
    panel->ComboTischReserv->setCurrentIndex(3);
    panel->ComboReservierenVon->setCurrentIndex(38);
    QTest::mouseClick(panel->cmdReservieren, Qt::LeftButton);
    QCOMPARE(fx.count("tbl_tische", "BonNr = 0 AND TischNr = 4 AND ReservKID = 10 AND ReservName = 'Albers' "
                                    "AND ReservBis IS NULL"),
             1);
    // After storing, the form is emptied and the start time goes back to no choice, so the next
    // reservation again has to name its own.
    QCOMPARE(panel->txtReservName->text(), QString());
    QCOMPARE(panel->txtResKundenNr->text(), QString());
    QCOMPARE(panel->ComboReservierenVon->currentIndex(), -1);
    // Still one row: the reservation has taken the place of the blank one.
    QCOMPARE(panel->LvTischReserve->topLevelItemCount(), 1);
    QTreeWidgetItem* row = panel->LvTischReserve->topLevelItem(0);
    QCOMPARE(row->text(1), QString("Tisch 4"));
    QCOMPARE(row->text(2), QDate::currentDate().toString("dd.MM.yyyy") + " 19:00");
    QCOMPARE(row->text(3), QString("Albers"));

    // Deleting asks; "nein" keeps the row, "ja" removes it.
    emit panel->LvTischReserve->itemClicked(row, 0);
    // The click on the row has to note which reservation is meant before the delete key is used.
    QVERIFY(panel->intReservID > 0);
    {
        MsgBoxAnswerer answers({2});
        QTest::mouseClick(panel->cmdReservDelete, Qt::LeftButton);
        QCOMPARE(answers.prompts(), QStringList{getLangText("0494")});
        QCOMPARE(fx.count("tbl_tische", "BonNr = 0"), 1);
    }
    {
        MsgBoxAnswerer answers({1});
        QTest::mouseClick(panel->cmdReservDelete, Qt::LeftButton);
        QCOMPARE(fx.count("tbl_tische", "BonNr = 0"), 0);
        QCOMPARE(panel->LvTischReserve->topLevelItemCount(), 1);
        // The blank row is back, recognised by its empty text.
        QCOMPARE(panel->LvTischReserve->topLevelItem(0)->text(0), QString());
    }
    leavePos(m);
}

// Quick creation: a number or card in use is refused in its field; 31
// February stores no birthday; the new customer becomes the chosen one.
void TestCustomerBox::quickCreation() {
    QFETCH(TestBackend, backend);
    KASSE_BILLING_FIXTURE(fx, backend);
    prepareTill(fx);
    // No one logs in here. The customer right is set on PersonalID 15, and strKellnerID 1815 is
    // the number under which the box finds it; both are set before the box is created.
    fx.exec("UPDATE tbl_personal SET UserSetting8 = 1 WHERE PersonalID = 15");
    strKellnerID = "1815";
    QPointer<frmKunden> box = new frmKunden;
    box->show();
    QVERIFY(box->cmdNeuKunde->isVisible());
    // A search that found no one comes first, as at the till.
    box->searchKunden("Niemand");
    QVERIFY(box->lblKundenMessage->isVisible());
    QTest::mouseClick(box->cmdNeuKunde, Qt::LeftButton);
    QVERIFY(box->pbNeueKunde->isVisible());
    QVERIFY(!box->pbKundenDetails->isVisible());
    // The birthday lists stay locked until CheckGD is ticked further down.
    QVERIFY(!box->ComboDay->isEnabled());
    QCOMPARE(box->ComboYear->currentText(), QString::number(QDate::currentDate().year() - 30));

    const QString marked = "#ffc0c0";
    QTest::mouseClick(box->cmdKSave, Qt::LeftButton); // no number
    QVERIFY(box->txtKundenNr->styleSheet().contains(marked));
    box->txtKundenNr->setText("1001");
    QTest::mouseClick(box->cmdKSave, Qt::LeftButton);
    // The refusal is written into the field and replaces what was typed, so a new number has to be
    // set before the next try.
    QCOMPARE(box->txtKundenNr->text(), getLangText("0059"));
    QVERIFY(box->txtKundenNr->styleSheet().contains(marked));
    // The number is free now and the card belongs to Albers, so this save can fail on the card
    // alone.
    box->txtKundenNr->setText("2001");
    box->txtKKarte->setText("777");
    QTest::mouseClick(box->cmdKSave, Qt::LeftButton);
    QCOMPARE(box->txtKKarte->text(), getLangText("0060"));
    // Three saves were refused, and still only the two prepared customers exist.
    QCOMPARE(fx.count("TBL_KUNDEN"), 2);

    box->txtKKarte->clear();
    box->txtKFirma->setText("Neu AG");
    // Typed with a decimal comma, stored as 5.5 and shown as 5,5 again in the details.
    box->txtKRabatt->setText("5,5");
    box->CheckGD->setChecked(true);
    QVERIFY(box->ComboDay->isEnabled());
    box->ComboDay->setCurrentIndex(30);  // 31
    box->ComboMonth->setCurrentIndex(1); // Februar
    QTest::mouseClick(box->cmdKSave, Qt::LeftButton);
    // The impossible date does not refuse the save: the customer is stored with the birthday left
    // null.
    QCOMPARE(fx.count("TBL_KUNDEN"), 3);
    // The id is assigned by the save, so it is read back here and then compared with the box's
    // choice.
    const qint64 oKID = fx.scalar("SELECT oKID FROM TBL_KUNDEN WHERE KNummer = '2001'").toLongLong();
    QVERIFY(oKID > 0);
    QVERIFY(fx.scalar("SELECT KGeburtstag FROM TBL_KUNDEN WHERE KNummer = '2001'").isNull());
    QCOMPARE(fx.scalar("SELECT KRabatt FROM TBL_KUNDEN WHERE KNummer = '2001'").toDouble(), 5.5);
    QCOMPARE(journalLines().last(), QString("Kunden speichern: 2001"));
    QVERIFY(box->pbKundenDetails->isVisible());
    QVERIFY(!box->pbNeueKunde->isVisible());
    QCOMPARE(box->chosenKunde(), oKID);
    QVERIFY(!box->lblKundenMessage->isVisible()); // the customer is found now
    QCOMPARE(box->lblKNr->text(), QString("Kunden-Nr.: 2001"));
    QCOMPARE(box->txtKARabatt->text(), QString("5,5"));
    // The creation form is emptied after a save, so the next customer does not start with this
    // number.
    QCOMPARE(box->txtKundenNr->text(), QString());
    delete box;
    strKellnerID.clear();
}

// "neuer Kunde" only for staff with the customer right, never on an order terminal.
void TestCustomerBox::creationOffered_data() {
    QTest::addColumn<bool>("right");
    QTest::addColumn<int>("kassenStatus");
    QTest::addColumn<bool>("offered");
    // The button needs both: the right, and a status other than 2. The last row uses status 0, so
    // there the missing right is the sole reason.
    QTest::newRow("right, single till") << true << 0 << true;
    QTest::newRow("right, main till") << true << 1 << true;
    QTest::newRow("right, order terminal") << true << 2 << false;
    QTest::newRow("no right") << false << 0 << false;
}

void TestCustomerBox::creationOffered() {
    QFETCH(bool, right);
    QFETCH(int, kassenStatus);
    QFETCH(bool, offered);
    KASSE_BILLING_FIXTURE(fx, TestBackend::SQLite);
    prepareTill(fx);
    fx.exec("UPDATE tbl_personal SET UserSetting8 = ? WHERE PersonalID = 15", {right ? 1 : 0});
    strKellnerID = "1815";
    // Set after prepareTill(), which puts the status back to 0, and before the box is created.
    intKassenStatus = kassenStatus;
    // Declared after the fixture, so the box is destroyed before the database it works on.
    frmKunden box;
    box.show();
    QCOMPARE(box.cmdNeuKunde->isVisible(), offered);
    intKassenStatus = 0;
    strKellnerID.clear();
}

QTEST_MAIN(TestCustomerBox)
#include "tst_customerbox.moc"
