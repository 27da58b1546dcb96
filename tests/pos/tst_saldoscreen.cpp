/*
 * Drives the POS main screen offscreen the way a waiter would and checks what comes out on the
 * ticket printers. init() prepares a fresh SQLite database, the staff, the global terminal state
 * and the printer settings, so a test must call logIn() after it to get the main window. From
 * there a test picks table 5, books articles through the order entry and presses the "cmdSaldo"
 * key; tickets arrive as files, while the order list, tbl_temp and the setting "Bonnummer" show
 * what happened to the order. Much of the state is process-wide, so cleanup() closes the windows
 * before it drops the database.
 */
#include "core/database.h"
#include "core/msgbox.h"
#include "core/programfolder.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "dbfixture.h"
#include "core/sqldialect.h"
#include "pos/frmartikeldetails.h"
#include "pos/frmbeilage.h"
#include "pos/frmmain.h"
#include "pos/login.h"
#include "pos/orderentrypanel.h"
#include "pos/posinstall.h"
#include "pos/posstate.h"
#include "pos/saldoaction.h"
#include "pos/touchbutton.h"
#include "printing/ordertickets.h"
#include "stafffixture.h"
#include "testsupport.h"

#include <QAbstractButton>
#include <QLabel>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QtTest>

// The POS screen offscreen: a waiter books on table 5 and presses "Saldo";
// the kitchen and counter printers (file: printers) get the tickets.
class TestSaldoScreen : public QObject {
    Q_OBJECT
private slots:
    // The program as main() wires it.
    void initTestCase() { installPos(); }
    void init();
    void cleanup();
    void bookAndPressSaldo();
    void noMainTillKeepsTheOrder_data();
    void noMainTillKeepsTheOrder();
    void sideDishAndOptionOnKitchenTicket();

private:
    std::unique_ptr<TestDatabase> m_db;
};

namespace {

// Reading also removes the file, so a later call in the same test sees just what was printed
// since. A file that cannot be opened gives an empty array, which the tests take as "nothing was
// printed".
QByteArray takeFile(const QString& name) {
    QFile f(programFolder() + "/data/" + name);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray();
    const QByteArray bytes = f.readAll();
    f.close();
    f.remove();
    return bytes;
}

// With KASSE_UPDATE_GOLDEN set, the bytes are written as the new golden file and nothing is
// compared. A failed check returns from this helper alone: the calling test is marked as failed
// but carries on with its next line.
void compareGolden(const QByteArray& bytes, const QString& golden) {
    QFile f(sourceFolder() + "/tests/pos/golden/" + golden);
    if (qEnvironmentVariableIsSet("KASSE_UPDATE_GOLDEN")) {
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return;
    }
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(golden));
    QCOMPARE(bytes, f.readAll());
}

// Anna logs in; the POS screen that opens.
frmMain* logIn() {
    // The click is delivered before mouseClick() returns, so the main window is looked up directly
    // afterwards. The pointer may be null when the login did not open a screen, which is why
    // callers test it before using it.
    Login* login = Login::create();
    login->show();
    login->txtPass()->setText(QStringLiteral("anna"));
    QTest::mouseClick(login->btnLogin(), Qt::LeftButton);
    return frmMain::instance();
}

} // namespace

// A failed check here makes Qt Test skip the test function, so no test runs on a half-built
// database.
void TestSaldoScreen::init() {
    m_db = std::make_unique<TestDatabase>(TestBackend::SQLite);
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    const QString error = writeTestStaff();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    setMachineLocale("C");
    // The clock is fixed because ticket bytes are compared with golden files; a running clock
    // would make them differ from run to run.
    setTicketClock([] { return QDateTime(QDate(2024, 1, 2), QTime(12, 34)); });
    strLanguage = QStringLiteral("german");
    intKassenID = 1;
    intKassenStatus = 0;
    intKassenBtnFont = 14;
    intKassenTextFont = 14;
    intKassenFormFont = 12;
    varBackground = QStringLiteral("12632256");
    applyColorScheme(1);
    setSetting("GLOBAL", "Status", "0");
    // Starting at 0 for each test lets the later checks read this as a count of the numbers used:
    // 2 after a kitchen and a counter ticket, still 0 when nothing was sent.
    setSetting("GLOBAL", "Bonnummer", "0");
    setSetting("GLOBAL", "BedienerName", "1");
    setSetting("DRUCKER", "KuechenPrint", "2");
    setSetting("DRUCKER", "ThekePrint", "3");
    // The file names here and in the counter setting must match those that takeFile() collects
    // from the data folder.
    setSetting("DRUCKER", "KuechenPrinter", "file:data/kueche.bin");
    setSetting("DRUCKER", "ThekePrinter", "file:data/theke.bin");
    registerSaldoAction();
}

void TestSaldoScreen::cleanup() {
    // A test may stop before its login succeeded, so the window can be missing.
    if (frmMain* m = frmMain::instance()) m->close();
    delete Login::instance();
    // Objects given to deleteLater() go away when their event is handled, and no event loop runs
    // here. Handling those events now destroys the windows while the database still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    strPass.clear();
    strKellnerID.clear();
    intMainHidden = 0;
    setTicketClock({});
    // Last on purpose: windows that are still closing may need the connection until this point.
    m_db.reset();
}

void TestSaldoScreen::bookAndPressSaldo() {
    frmMain* m = logIn();
    QVERIFY(m && m->isVisible());

    m->selectTisch(5);
    QVERIFY(m->orderPanel()->isVisible());
    m->orderEntry()->bookArtikel(QStringLiteral("1"), 0); // Tagessuppe
    m->orderEntry()->bookArtikel(QStringLiteral("1"), 0);
    m->btnPic3_Click();                                   // the drinks go to the counter
    m->orderEntry()->bookArtikel(QStringLiteral("8"), 0); // Mineralwasser 5dl
    // Booking the same soup twice gives two lines, not one with a quantity of 2: two soups and one
    // water make 3.
    QCOMPARE(m->orderEntry()->orderList().items.size(), 3);

    auto* saldo = m->orderEntry()->button(QStringLiteral("cmdSaldo"));
    QVERIFY(saldo);
    saldo->click();

    // The order is left for the table plan; the lines are sent.
    QCOMPARE(m->lngBonNr, 0);
    QVERIFY(m->frameM1()->isVisible());
    // One number went to the kitchen ticket and one to the counter ticket.
    QCOMPARE(readSetting("GLOBAL", "Bonnummer"), QStringLiteral("2"));
    compareGolden(takeFile("kueche.bin"), "screen_kitchen_ticket.bin");
    compareGolden(takeFile("theke.bin"), "screen_counter_ticket.bin");

    // A second press on the same table has nothing new to send.
    m->selectTisch(5);
    saldo->click();
    // The first press's files were removed when they were compared, so anything found here would
    // come from the second press.
    QVERIFY(takeFile("kueche.bin").isEmpty());
    QVERIFY(takeFile("theke.bin").isEmpty());
    QCOMPARE(readSetting("GLOBAL", "Bonnummer"), QStringLiteral("2"));
}

// An order terminal without its main till: the warning keeps the order on
// the screen, unsent, whether it is answered by "Ok" or closed by its window.
void TestSaldoScreen::noMainTillKeepsTheOrder_data() {
    // The value is what MsgBoxAnswerer gives back for the warning: 1 for the button, 0 for the
    // closed window.
    QTest::addColumn<int>("answer");
    QTest::newRow("Ok") << 1;
    QTest::newRow("closed by its window") << 0;
}

void TestSaldoScreen::noMainTillKeepsTheOrder() {
    QFETCH(int, answer);
    frmMain* m = logIn();
    QVERIFY(m && m->isVisible());
    m->selectTisch(5);
    m->orderEntry()->bookArtikel(QStringLiteral("1"), 0); // Tagessuppe
    QCOMPARE(m->orderEntry()->orderList().items.size(), 1);
    // Switched after the login and the booking, so both of those run as on a single till and just
    // the press on "Saldo" meets the missing main till.
    intKassenStatus = 2;
    blnHauptkasseOnline = false;
    // A failing check leaves the test early; the guard puts the globals back on that path too.
    // init() does not set blnHauptkasseOnline, so a leftover false would reach the next test.
    auto restore = qScopeGuard([] {
        intKassenStatus = 0;
        blnHauptkasseOnline = true;
    });

    // Must exist before the click, because the warning is opened and answered while the click is
    // being handled.
    MsgBoxAnswerer answers({answer});
    m->orderEntry()->button(QStringLiteral("cmdSaldo"))->click();
    QCOMPARE(answers.prompts(), QStringList{"WARNUNG!\r\n\r\nKeine Verbindung mit Hauptkasse."});
    QCOMPARE(m->lngBonNr, 5);
    QVERIFY(m->orderPanel()->isVisible());
    QVERIFY(m->isEnabled());
    QCOMPARE(m->orderEntry()->orderList().items.size(), 1);
    // The screen could look right while the database does not, so the booked line is also looked
    // up: it must still be in tbl_temp with tpBestellPrint at 0.
    QSqlQuery q(objConn());
    QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM tbl_temp WHERE tpBonID = 5 AND tpBestellPrint = 0")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 1);
    QVERIFY(takeFile("kueche.bin").isEmpty());
    QCOMPARE(readSetting("GLOBAL", "Bonnummer"), QStringLiteral("0"));
}

void TestSaldoScreen::sideDishAndOptionOnKitchenTicket() {
    // Tagessuppe asks for a side dish; one kitchen ingredient with two prices.
    QVERIFY(sql::exec(objConn(), "UPDATE tbl_artikel SET Beilage = 1 WHERE oID = 1"));
    // Existing side dishes are removed so that exactly two keys appear, and SortID makes
    // 'Croûtons' the second one, index 1.
    QVERIFY(sql::exec(objConn(), "DELETE FROM tbl_beilage"));
    QVERIFY(sql::exec(objConn(), "INSERT INTO tbl_beilage (Beilage, SortID) VALUES ('Brot', 1), ('Croûtons', 2)"));
    QVERIFY(sql::exec(objConn(), "INSERT INTO tbl_zutaten (Zutaten, Preis1, Preis2, ArtikelMode) "
                                 "VALUES ('Rahm', 0.5, 1.0, 1)"));
    frmMain* m = logIn();
    QVERIFY(m && m->isVisible());
    m->selectTisch(5);
    m->orderEntry()->bookArtikel(QStringLiteral("1"), 0);

    // The side dishes lie over the article keys; the screen waits for a choice.
    auto* beilage = m->findChild<frmBeilage*>();
    QVERIFY(beilage && beilage->isVisible());
    QVERIFY(!m->isEnabled());
    QCOMPARE(beilage->buttons().size(), 2);
    QTest::mouseClick(beilage->buttons()[1], Qt::LeftButton);
    // The closed panel stays a child of the window until its deferred delete is handled; without
    // this, findChild() could still find it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!m->findChild<frmBeilage*>());
    QVERIFY(m->isEnabled());
    QStringList names;
    for (const auto& item : m->orderEntry()->orderList().items)
        names << item.col(wareCol::Name);
    QCOMPARE(names, (QStringList{"Tagessuppe", "BL: Croûtons"}));

    // "Zutaten" on the soup: "extra" Rahm at its second price.
    m->orderEntry()->LvWare_ItemClick(1);
    auto* zutaten = m->orderEntry()->button(QStringLiteral("cmdArtikelEdit"));
    QVERIFY(zutaten->isEnabled());
    QTest::mouseClick(zutaten, Qt::LeftButton);
    auto* details = m->findChild<frmArtikelDetails*>();
    QVERIFY(details && details->isVisible());
    // The order of the presses matters: first the ingredient, then the word "extra", then the
    // second price, and last the key that closes the panel.
    QTest::mouseClick(details->zutatButtons()[0], Qt::LeftButton);
    QTest::mouseClick(details->key(QStringLiteral("cmdZutatenText2")), Qt::LeftButton);
    QTest::mouseClick(details->priceButton(1), Qt::LeftButton);
    QTest::mouseClick(details->key(QStringLiteral("cmdExit")), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!m->findChild<frmArtikelDetails*>());
    names.clear();
    for (const auto& item : m->orderEntry()->orderList().items)
        names << item.col(wareCol::Name) + ' ' + item.col(wareCol::Betrag);
    // The ingredient is put directly below the soup, ahead of the side dish booked earlier. Both
    // extra lines have an empty amount, hence the trailing space in their expected text.
    QCOMPARE(names, (QStringList{"Tagessuppe 9,50", "extra Rahm ", "BL: Croûtons "}));

    m->orderEntry()->button(QStringLiteral("cmdSaldo"))->click();
    const QByteArray kitchen = takeFile("kueche.bin");
    // These checks also hold when the golden file is being rewritten. The second text stops before
    // the "û", so it does not depend on how the ticket encodes that letter.
    QVERIFY(kitchen.contains("extra Rahm"));
    QVERIFY(kitchen.contains("BL: Cro"));
    compareGolden(kitchen, "screen_kitchen_options.bin");
}

QTEST_MAIN(TestSaldoScreen)
#include "tst_saldoscreen.moc"
