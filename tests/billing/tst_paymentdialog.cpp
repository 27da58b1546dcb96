#include "billing/billinginstall.h"
#include "billing/billprint.h"
#include "billing/frmordersplitt2.h"
#include "billingfixture.h"
#include "core/convert.h"
#include "core/database.h"
#include "core/defaults.h"
#include "core/msgbox.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "pgserver.h"
#include "testsupport.h"

#include "core/windowregistry.h"
#include "hangingprinter.h"
#include "pos/frmmain.h"
#include "pos/login.h"
#include "pos/orderpanel.h"
#include "pos/posstate.h"
#include "pos/poswindows.h"
#include "pos/touchbutton.h"
#include "stafffixture.h"
#include "windowsystem.h"

#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

// The payment dialog on screen (offscreen): from the open table to the bytes
// of the printed receipt.

class TestPaymentDialog : public QObject {
    Q_OBJECT
private slots:
    // The program as main() wires it.
    void initTestCase() { installBilling(); }
    void tableToReceipt_data() { backendRows(); }
    void tableToReceipt();
    void deliveryAddress_data();
    void deliveryAddress();
    void billKeyOfThePosScreen();
    void closedWhileItPrints_data();
    void closedWhileItPrints();
    void serverRestartWhileTheDialogIsOpen_data();
    void serverRestartWhileTheDialogIsOpen();
};

namespace {
// Table 5 of terminal 1, open and empty, its receipts going to bon.bin; the
// payment dialog's context for its whole bill.
PaymentContext table5(BillingFixture& fx) {
    writeDefaultSettings();
    strLanguage = "german";
    setSetting("DRUCKER", "BonPrinter", "file:bon.bin");
    setReceiptCopyPause(0);
    fx.exec("INSERT INTO tbl_tische (BonNr, TischNr, EbeneID, PersonalID, settMode, aktive, KassenID) "
            "VALUES (5, 5, 0, 2, 1, 1, 1)");
    PaymentContext ctx;
    ctx.order.db = objConn();
    ctx.order.kassenID = 1;
    ctx.order.kellnerID = "182";
    ctx.order.bonNr = 5;
    ctx.order.tischNr = 5;
    ctx.order.tischCaption = "Tisch 5";
    ctx.splittMode = 1;
    return ctx;
}
} // namespace

// Whole-bill mode: every unit marked, cash typed on the keypad, "Bon
// drucken": the bill is booked, its receipt goes to the file: printer, the
// table is free and the POS screen is sent back to the table plan.
void TestPaymentDialog::tableToReceipt() {
    QFETCH(TestBackend, backend);
    KASSE_BILLING_FIXTURE(fx, backend);
    PaymentContext ctx = table5(fx);
    fx.addOrderLine(5, "2201", "Lagerbier 5dl", 6.5, 2, 7.7, 2.5);
    fx.addOrderLine(5, "0101", "Tagessuppe", 8.5, 1, 7.7, 2.5);
    QStringList commands;
    bool posEnabled = false;
    ctx.restartCommand = [&](const QString& w) { commands << w; };
    ctx.setPosEnabled = [&](bool on) { posEnabled = on; };

    QPointer<frmOrderSplitt2> dlg = new frmOrderSplitt2(ctx, QRect(0, 0, 1024, 700));
    QVERIFY(dlg->loaded());
    dlg->show();
    QVERIFY(QTest::qWaitForWindowExposed(dlg));
    QCOMPARE(dlg->MSFlexDefault->rowCount(), 3);
    QCOMPARE(dlg->MSFlexDefault->item(0, paygrid::Mark)->text(), QString::fromUtf8("\u2611"));
    QCOMPARE(dlg->MSFlexDefault->horizontalHeaderItem(paygrid::Name)->text(), QString("Artikel"));
    QCOMPARE(dlg->lblTotal->text(), QString("21,50"));
    QCOMPARE(dlg->cmdZahlungsmethode.size(), 3);
    QVERIFY(dlg->cmdZahlungsmethode.first()->isChecked());
    QVERIFY(!dlg->chbImHaus->isEnabled());

    // Cash 30 on the keypad (keys 3 and 0): the change shows 8,50.
    QTest::mouseClick(dlg->cmd1all.at(8), Qt::LeftButton);
    QTest::mouseClick(dlg->cmd1all.at(9), Qt::LeftButton);
    QCOMPARE(dlg->txtBar->text(), QString("30"));
    QCOMPARE(dlg->lblRest->text(), QString("8,50"));

    MsgBoxAnswerer answers;
    QTest::mouseClick(dlg->cmdBonPrint, Qt::LeftButton);
    QTRY_VERIFY(dlg.isNull());
    QVERIFY(answers.prompts().isEmpty());
    QCOMPARE(commands, QStringList({"reset"}));
    QVERIFY(posEnabled);
    QCOMPARE(fx.count("tbl_tische", "BonNr = 5"), 0);
    QCOMPARE(fx.count("tbl_temp", "tpBonID = 5"), 0);
    QCOMPARE(fx.scalar("SELECT Gegeben FROM tbl_bestellungen").toDouble(), 30.0);

    // The receipt: the booked lines and total, byte for byte what a reprint
    // of the stored bill gives.
    const QByteArray printed = fx.folder().readFile("bon.bin");
    QVERIFY(!printed.isEmpty());
    QVERIFY(printed.contains(toWindows1252("Lagerbier 5dl")));
    QVERIFY(printed.contains(toWindows1252("Tagessuppe")));
    QVERIFY(printed.contains("21,50"));
    QFile::remove(fx.folder().file("bon.bin"));
    const QString billId = fx.scalar("SELECT ID FROM tbl_bestellungen").toString();
    const QString nr = fx.scalar("SELECT Rechnungsnr FROM tbl_bestellungen").toString();
    QVERIFY(printBookedBill(billId, nr, 1).receipt.ok());
    QCOMPARE(fx.folder().readFile("bon.bin"), printed);
}

// The delivery address is printed on the bill: one the printer cannot print
// as typed is refused by name and the panel stays open with it; the
// corrected address is printed as typed, its lines included.
void TestPaymentDialog::deliveryAddress_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("named");
    QTest::newRow("Polish town") << QString("90-001 Łódź\nul. Piotrkowska 3") << "„Ł“ (U+0141), „ź“ (U+017A)";
    QTest::newRow("escape code") << QString("Weg 1\x1b@\n8000 Zürich") << "Steuerzeichen (U+001B)";
    QTest::newRow("tab") << QString("Weg\t1") << "Steuerzeichen (U+0009)";
}

void TestPaymentDialog::deliveryAddress() {
    QFETCH(QString, typed);
    QFETCH(QString, named);
    KASSE_BILLING_FIXTURE(fx, TestBackend::SQLite);
    PaymentContext ctx = table5(fx);
    fx.addOrderLine(5, "0101", "Tagessuppe", 8.5, 1, 7.7, 2.5);
    ctx.restartCommand = [](const QString&) {};
    ctx.setPosEnabled = [](bool) {};
    QPointer<frmOrderSplitt2> dlg = new frmOrderSplitt2(ctx, QRect(0, 0, 1024, 700));
    QVERIFY(dlg->loaded());
    dlg->show();
    QVERIFY(QTest::qWaitForWindowExposed(dlg));
    auto* save = dlg->pbAdresse->findChild<QPushButton*>("cmdAdresseSave");
    QVERIFY(save);

    QTest::mouseClick(dlg->chLieferAdress, Qt::LeftButton);
    QVERIFY(dlg->pbAdresse->isVisible());
    dlg->txtAdress->setPlainText(typed);
    MsgBoxAnswerer answers;
    QTest::mouseClick(save, Qt::LeftButton);
    QCOMPARE(answers.prompts().size(), 1);
    QVERIFY2(answers.prompts().first().startsWith("„Lieferadresse“ enthält Zeichen,") &&
                 answers.prompts().first().contains(": " + named + ". "),
             qPrintable(answers.prompts().first()));
    QVERIFY(dlg->pbAdresse->isVisible());
    QCOMPARE(dlg->txtAdress->toPlainText(), typed);

    // Corrected: taken, and printed with its line break.
    const QString address = "90-001 Lodz\nul. Piotrkowska 3";
    dlg->txtAdress->setPlainText(address);
    QTest::mouseClick(save, Qt::LeftButton);
    QCOMPARE(answers.prompts().size(), 1);
    QVERIFY(!dlg->pbAdresse->isVisible());
    QTest::mouseClick(dlg->cmd1all.at(8), Qt::LeftButton);
    QTest::mouseClick(dlg->cmd1all.at(9), Qt::LeftButton);
    QTest::mouseClick(dlg->cmdBonPrint, Qt::LeftButton);
    QTRY_VERIFY(dlg.isNull());
    QCOMPARE(answers.prompts().size(), 1);
    QCOMPARE(fx.scalar("SELECT Artikel FROM tbl_bestellungen").toString(), address);
    QVERIFY(fx.folder().readFile("bon.bin").contains("90-001 Lodz\nul. Piotrkowska 3"));
}

// The bill key of the POS screen opens this dialog on the table's order; the
// bill settles it, the receipt prints and the screen shows the table plan.
void TestPaymentDialog::billKeyOfThePosScreen() {
    KASSE_BILLING_FIXTURE(fx, TestBackend::SQLite);
    writeDefaultSettings();
    QVERIFY(writeTestStaff().isEmpty());
    setSetting("DRUCKER", "BonPrinter", "file:bon.bin");
    setSetting("GLOBAL", "Status", "0");
    setReceiptCopyPause(0);
    strLanguage = "german";
    intKassenStatus = 0;
    applyColorScheme(1);

    Login* login = Login::create();
    QVERIFY(!login->isUnloaded());
    login->txtPass()->setText("anna");
    QTest::mouseClick(login->btnLogin(), Qt::LeftButton);
    frmMain* m = frmMain::instance();
    QVERIFY(m);
    m->selectTisch(7);
    QCOMPARE(m->intTischNr, qint64(7));
    QVERIFY(m->lngBonNr > 0);
    fx.addOrderLine(m->lngBonNr, "2201", "Lagerbier 5dl", 6.5, 2, 7.7, 2.5);
    m->postCommand("start");
    QCOMPARE(m->orderPanel()->LvWare()->topLevelItemCount(), 1);

    m->btnPic6_Click();
    QPointer<frmOrderSplitt2> dlg =
        qobject_cast<frmOrderSplitt2*>(findTopLevelWindow(poswindows::PaymentDialog));
    QVERIFY(dlg);
    QVERIFY(!m->isEnabled());
    QCOMPARE(dlg->session().ctx.order.bonNr, m->lngBonNr);
    QCOMPARE(dlg->session().ctx.order.kellnerID, strKellnerID);
    QCOMPARE(dlg->lblTotal->text(), QString("13,00"));

    MsgBoxAnswerer answers;
    QTest::mouseClick(dlg->cmdBonPrint, Qt::LeftButton);
    QTRY_VERIFY(dlg.isNull());
    QVERIFY(answers.prompts().isEmpty());
    QVERIFY(m->isEnabled());
    QVERIFY(m->frameM1()->isVisible());
    QCOMPARE(fx.count("tbl_tische", "TischNr = 7"), 0);
    QCOMPARE(fx.scalar("SELECT PersonalID FROM tbl_bestellungen").toInt(), 15);
    QVERIFY(fx.folder().readFile("bon.bin").contains(toWindows1252("Lagerbier 5dl")));

    m->close();
    delete Login::instance();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    strKellnerID.clear();
}

void TestPaymentDialog::closedWhileItPrints_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("byWindowSystem");
    for (const char* key : {"cmdBonPrint", "cmdGetrenntPrint1"})
        for (const bool ws : {true, false})
            QTest::addRow("%s, %s", key, ws ? "window system's close" : "program's close")
                << QString::fromLatin1(key) << ws;
}

// The receipt or the kitchen talons go to a printer that does not answer,
// and the dialog is closed while the till waits for it: by the window system
// (close box, Alt+F4), which the dialog refuses until the press has ended, or
// by the program (a log-off, the screen changing), after which the payment
// goes on without the dialog.  Either way the bill or the talon flags are
// what the database holds, the table is free once paid, and the POS screen
// takes input.  Run in the sanitizer build: nothing reads the closed dialog.
void TestPaymentDialog::closedWhileItPrints() {
    QFETCH(QString, key);
    QFETCH(bool, byWindowSystem);
    KASSE_BILLING_FIXTURE(fx, TestBackend::SQLite);
    writeDefaultSettings();
    QVERIFY(writeTestStaff().isEmpty());
    HangingPrinter printer;
    QVERIFY(printer.ok());
    for (const char* slot : {"BonPrinter", "KuechenPrinter", "ThekePrinter"})
        setSetting("DRUCKER", slot, printer.printerName());
    setSetting("DRUCKER", "PrinterTimeout", "1500");
    setSetting("GLOBAL", "Status", "0");
    setReceiptCopyPause(0);
    strLanguage = "german";
    intKassenStatus = 0;
    applyColorScheme(1);

    Login* login = Login::create();
    login->txtPass()->setText("anna");
    QTest::mouseClick(login->btnLogin(), Qt::LeftButton);
    frmMain* m = frmMain::instance();
    QVERIFY(m);
    m->selectTisch(3);
    QVERIFY(m->lngBonNr > 0);
    const qint64 bon = m->lngBonNr;
    fx.addOrderLine(bon, "0101", "Tagessuppe", 8.5, 1, 7.7, 2.5);
    m->postCommand("start");
    m->btnPic6_Click();
    QPointer<frmOrderSplitt2> dlg =
        qobject_cast<frmOrderSplitt2*>(findTopLevelWindow(poswindows::PaymentDialog));
    QVERIFY(dlg);
    QVERIFY(QTest::qWaitForWindowExposed(dlg));
    QVERIFY(!m->isEnabled());

    // The close comes while the till waits for the printer.
    bool closed = false;
    QTimer::singleShot(300, dlg, [&closed, dlg, byWindowSystem] {
        closed = true;
        if (byWindowSystem)
            closeByWindowSystem(dlg);
        else
            dlg->close();
    });
    MsgBoxAnswerer answers;
    QTest::mouseClick(dlg->findChild<QPushButton*>(key), Qt::LeftButton);
    QVERIFY2(closed, "the close did not come while the printer was awaited");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const bool bill = key == "cmdBonPrint";
    if (bill) {
        // Booked, the receipt not printed and said so, the table free: the
        // dialog has ended either way and the screen is back.
        QCOMPARE(fx.count("tbl_bestellungen", "Rechnungsnr = '00001'"), 1);
        QCOMPARE(answers.prompts().filter("ist gebucht").size(), 1);
        QCOMPARE(fx.count("tbl_tische", "BonNr = ?", {bon}), 0);
        QCOMPARE(fx.count("tbl_temp", "tpBonID = ?", {bon}), 0);
        QTRY_VERIFY(dlg.isNull());
    } else {
        // The printer never answered: the talon is said not printed and the
        // unit stays to be printed; a dialog that refused the close is usable
        // and leaves by the next close.
        QCOMPARE(answers.prompts().filter("Talons wurden nicht gedruckt").size(), 1);
        QCOMPARE(fx.count("tbl_temp", "tpBonID = ? AND COALESCE(tpBestellTalonPrint, 0) = 0", {bon}), 1);
        QCOMPARE(fx.count("tbl_bestellungen", "1 = 1"), 0);
        QCOMPARE(dlg.isNull(), !byWindowSystem);
        if (dlg) {
            QVERIFY(dlg->isEnabled());
            QVERIFY(dlg->MSFlexDefault->isEnabled());
            closeByWindowSystem(dlg);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QTRY_VERIFY(dlg.isNull());
        }
    }
    QVERIFY(m->isEnabled());

    m->close();
    delete Login::instance();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    strKellnerID.clear();
}

QTEST_MAIN(TestPaymentDialog)
#include "tst_paymentdialog.moc"

void TestPaymentDialog::serverRestartWhileTheDialogIsOpen_data() {
    QTest::addColumn<bool>("back"); // the server is back before "Bon drucken" is pressed
    QTest::newRow("postgresql: back before the press") << true;
    QTest::newRow("postgresql: away at the first press") << false;
}

// The database server restarts while the payment dialog is open.  Once it
// is back, "Bon drucken" books the bill (the connection is opened again by
// the booking itself).  Pressed while it is away, the dialog says in the
// program's words that nothing was booked (no statement, no driver text)
// and books nothing; pressed again once the server is back, it books the
// bill once.
void TestPaymentDialog::serverRestartWhileTheDialogIsOpen() {
    QFETCH(bool, back);
    KASSE_SKIP_WITHOUT_PG();
    KASSE_BILLING_FIXTURE(fx, TestBackend::PostgreSQL);
    writeDefaultSettings();
    strLanguage = "german";
    setSetting("DRUCKER", "BonPrinter", "file:bon.bin");
    setReceiptCopyPause(0);
    fx.exec("INSERT INTO tbl_tische (BonNr, TischNr, EbeneID, PersonalID, settMode, aktive, KassenID) "
            "VALUES (5, 5, 0, 2, 1, 1, 1)");
    fx.addOrderLine(5, "2201", "Lagerbier 5dl", 6.5, 2, 7.7, 2.5);
    PaymentContext ctx;
    ctx.order.db = objConn();
    ctx.order.kassenID = 1;
    ctx.order.kellnerID = "182";
    ctx.order.bonNr = 5;
    ctx.order.tischNr = 5;
    ctx.order.tischCaption = "Tisch 5";
    ctx.splittMode = 1;
    QStringList commands;
    ctx.restartCommand = [&](const QString& w) { commands << w; };
    ctx.setPosEnabled = [](bool) {};
    QPointer<frmOrderSplitt2> dlg = new frmOrderSplitt2(ctx, QRect(0, 0, 1024, 700));
    auto closeDialog = qScopeGuard([&dlg] { delete dlg.data(); });
    QVERIFY(dlg->loaded());
    dlg->show();
    QVERIFY(QTest::qWaitForWindowExposed(dlg));
    QCOMPARE(dlg->lblTotal->text(), QString("13,00"));

    QVERIFY(PgServer::shared().pause());
    auto resume = qScopeGuard([] { PgServer::shared().resume(); });
    MsgBoxAnswerer answers;
    if (!back) {
        QTest::mouseClick(dlg->cmdBonPrint, Qt::LeftButton);
        QCOMPARE(answers.calls().size(), 1);
        const QString said = answers.calls().first().prompt;
        QVERIFY2(said.contains(QStringLiteral("Keine Verbindung mit der Datenbank")), qPrintable(said));
        for (const char* foreign : {"SELECT", "FROM", "FATAL", "server", "(", "geöffnet"})
            QVERIFY2(!said.contains(QString::fromUtf8(foreign)), qPrintable(said));
        QVERIFY(dlg);
        QVERIFY(PgServer::shared().resume());
        resume.dismiss();
        QTest::qWait(1100);                    // the next attempt to open the connection is due
        QVERIFY(databaseReachable(objConn())); // for the fixture's own reads
        QCOMPARE(fx.count("tbl_bestellungen"), 0);
        QCOMPARE(fx.count("tbl_temp", "tpBonID = 5"), 1);
    } else {
        QVERIFY(PgServer::shared().resume());
        resume.dismiss();
    }
    const int boxes = int(answers.calls().size());
    QVERIFY(dlg && dlg->cmdBonPrint->isEnabled());
    QTest::mouseClick(dlg->cmdBonPrint, Qt::LeftButton);
    QTRY_VERIFY(dlg.isNull());
    QCOMPARE(int(answers.calls().size()), boxes);
    QCOMPARE(commands, QStringList({"reset"}));
    QCOMPARE(fx.count("tbl_bestellungen"), 1);
    QCOMPARE(fx.count("tbl_temp", "tpBonID = 5"), 0);
    QCOMPARE(fx.count("tbl_tische", "BonNr = 5"), 0);
}
