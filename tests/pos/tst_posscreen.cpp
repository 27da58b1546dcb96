#include "core/database.h"
#include "core/language.h"
#include "core/lookups_staff.h"
#include "core/msgbox.h"
#include "core/programfolder.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "core/windowregistry.h"
#include "dbfixture.h"
#include "pgserver.h"
#include "pos/frmmain.h"
#include "pos/functionpanel.h"
#include "pos/login.h"
#include "pos/loginrules.h"
#include "pos/orderentrypanel.h"
#include "pos/orderpanel.h"
#include "pos/posinstall.h"
#include "pos/poskeyboard.h"
#include "pos/poslayout.h"
#include "pos/posservices.h"
#include "pos/posstate.h"
#include "pos/poswindows.h"
#include "pos/tableplanpanel.h"
#include "pos/touchbutton.h"
#include "stafffixture.h"
#include "testsupport.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <unistd.h>

// The login window and the POS screen offscreen, on the shipped SQLite
// database with the test staff.
class TestPosScreen : public QObject {
    Q_OBJECT
private slots:
    // The program as main() wires it.
    void initTestCase() { installPos(); }
    void init();
    void cleanup();
    void logsInAndLandsOnTablePlan();
    void wrongPasswordShowsTheMark();
    void guardedFunctionNeedsTheRight();
    void everyCommandWordActs();
    void waiterLockLogsOffByCode();
    void keysBuiltInOneMemorySlot();
    void loginOpensTheScreenOfTheStaffMember_data();
    void loginOpensTheScreenOfTheStaffMember();
    void enterInThePasswordBoxLogsIn();
    void unreachableDatabaseOpensTheSettings();
    void loginWithoutPasswordOrPastTheReloadLimit_data();
    void loginWithoutPasswordOrPastTheReloadLimit();
    void screenLayoutFollowsTheCalculator_data();
    void screenLayoutFollowsTheCalculator();
    void freeTextGoesWithTheKeyboard_data();
    void freeTextGoesWithTheKeyboard();
    void pluEntryEndsWithTheTable_data();
    void pluEntryEndsWithTheTable();
    void table5ThreeArticlesBillAndLogOff();
    void lostServerIsSaidNeverShownAsFreeTables_data();
    void lostServerIsSaidNeverShownAsFreeTables();
    void planReadsItselfAgainOnceTheServerIsBack();
    void planAfterAServerRestartSaysNoLoss();
    void idleMainTillPlanNeverShowsFreeTablesAcrossARestart_data();
    void idleMainTillPlanNeverShowsFreeTablesAcrossARestart();
    void checksAfterAServerRestartAreNoRefusal_data();
    void checksAfterAServerRestartAreNoRefusal();
    void vanishedFileIsSaidNeverShownAsFreeTables_data();
    void vanishedFileIsSaidNeverShownAsFreeTables();
    void cancellationThroughTheGateFreesTheTable();
    void newOrderFromThePlan_data();
    void newOrderFromThePlan();
    void orderKeysRunTheRegisteredAction_data();
    void orderKeysRunTheRegisteredAction();

private:
    void setUpTerminal();
    // The terminal on a fresh PostgreSQL database instead of the file.
    void onPostgreSql();
    // Anna logs in by touch, opens table 5 and orders one Tagessuppe.
    void orderSoupAtTable5AsAnna();
    // Types a password on the login's letter pad and presses "anmelden".
    void loginByTouch(Login* login, const QString& lettersOnPad);
    // Logs Anna in with the waiter lock on (KSOUT "out").
    Login* loginWithWaiterLock();
    std::unique_ptr<TestDatabase> m_db;
};

namespace {

QWidget* visibleWindow(const QString& name) {
    QWidget* w = findTopLevelWindow(name);
    return w && w->isVisible() ? w : nullptr;
}

qint64 countRows(const QString& sql) {
    QSqlQuery q(objConn());
    return q.exec(sql) && q.next() ? q.value(0).toLongLong() : -1;
}

TouchButton* keyWithCaption(const QList<TouchButton*>& keys, const QString& caption) {
    for (TouchButton* k : keys)
        if (k->isVisible() && k->text() == caption) return k;
    return nullptr;
}

// Types the way the event loop delivers the window system's keys: every press
// and release built anew in the same memory, with rising timestamps.
class OneSlotKeyboard {
public:
    // '\r' is Enter.
    void type(QWidget* to, const QString& keys) {
        for (const QChar c : keys) {
            const int key = c == QLatin1Char('\r') ? int(Qt::Key_Return)
                            : c.isDigit()          ? Qt::Key_0 + c.digitValue()
                                                   : Qt::Key_A + (c.toUpper().unicode() - 'A');
            send(to, QEvent::KeyPress, key, QString(c));
            send(to, QEvent::KeyRelease, key, QString(c));
        }
    }

private:
    void send(QWidget* to, QEvent::Type type, int key, const QString& text) {
        auto* e = new (m_slot) QKeyEvent(type, key, Qt::NoModifier, text);
        e->setTimestamp(m_time += 15);
        QApplication::sendEvent(to, e);
        e->~QKeyEvent();
    }
    alignas(QKeyEvent) unsigned char m_slot[sizeof(QKeyEvent)];
    quint64 m_time = 1000;
};

} // namespace

void TestPosScreen::init() {
    m_db = std::make_unique<TestDatabase>(TestBackend::SQLite);
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    const QString error = writeTestStaff();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    setUpTerminal();
}

void TestPosScreen::cleanup() {
    if (frmMain* m = frmMain::instance()) m->close();
    delete Login::instance();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) w->close();
    // A back-office placeholder's way back opens the POS screen again.
    if (frmMain* m = frmMain::instance()) m->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    strPass.clear();
    strKellnerID.clear();
    intMainHidden = 0;
    intReloadCount = 0;
    blnReloadForm = false;
    m_db.reset();
}

void TestPosScreen::setUpTerminal() {
    strLanguage = QStringLiteral("german");
    intKassenID = 1;
    intKassenStatus = 0;
    intKassenBtnFont = 14;
    intKassenTextFont = 14;
    intKassenFormFont = 12;
    intArtikelPosition = 0;
    varBackground = QStringLiteral("12632256");
    applyColorScheme(1);
    setSetting(QStringLiteral("GLOBAL"), QStringLiteral("Status"), QStringLiteral("0")); // no tips window
}

void TestPosScreen::onPostgreSql() {
    m_db.reset();
    m_db = std::make_unique<TestDatabase>(TestBackend::PostgreSQL);
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    QVERIFY2(writeTestStaff().isEmpty(), "test staff");
    setUpTerminal();
}

void TestPosScreen::orderSoupAtTable5AsAnna() {
    Login* login = Login::create();
    login->show();
    loginByTouch(login, QStringLiteral("anna"));
    frmMain* m = frmMain::instance();
    QVERIFY(m);
    QTest::mouseClick(m->tablePlan()->tischLabel(4), Qt::LeftButton);
    QCOMPARE(m->lngBonNr, 5);
    OrderEntryPanel* e = m->orderEntry();
    QTest::mouseClick(keyWithCaption(e->categoryKeys(), QStringLiteral("Vorspeisen")), Qt::LeftButton);
    TouchButton* soup = keyWithCaption(e->articleKeys(), QStringLiteral("Tagessuppe"));
    QVERIFY(soup);
    QTest::mouseClick(soup, Qt::LeftButton);
    QCOMPARE(e->LvWare()->topLevelItemCount(), 1);
}

void TestPosScreen::loginByTouch(Login* login, const QString& lettersOnPad) {
    const QString pad = QStringLiteral("QWERTZUIOPASDFGHJKL\u00DCYXCVBNM\u00D6\u00C4\u00DF");
    if (login->pbBKey()->isHidden())
        QTest::mouseClick(login->findChild<QPushButton*>(QStringLiteral("cmdKey")), Qt::LeftButton);
    QVERIFY(login->pbBKey()->isVisible());
    for (const QChar c : lettersOnPad)
        QTest::mouseClick(login->letterKey(pad.indexOf(c.toUpper())), Qt::LeftButton);
    QTest::mouseClick(login->btnLogin(), Qt::LeftButton);
}

void TestPosScreen::logsInAndLandsOnTablePlan() {
    Login* login = Login::create();
    QVERIFY(!login->isUnloaded());
    login->show();
    loginByTouch(login, QStringLiteral("anna"));

    frmMain* m = frmMain::instance();
    QVERIFY(m);
    QVERIFY(m->isVisible());
    QVERIFY(m->frameM1()->isVisible());
    QVERIFY(m->frameM1()->findChild<QWidget*>(QStringLiteral("pbAktTische"))->isVisible());
    QVERIFY(!m->orderPanel()->isVisible());
    QVERIFY(!m->functionPanel()->isVisible());
    QVERIFY(!login->isVisible());
    QVERIFY(login->txtPass()->text().isEmpty());
    QCOMPARE(strKellnerID, QStringLiteral("1815"));
    QVERIFY(journalLines().contains(QStringLiteral("anmelden Bediener 1815")));
    QCOMPARE(m->lblBediener()->text(), getLangText(QStringLiteral("0157")) + QStringLiteral("Anna"));
    // Anna holds no office right and is not staff member 1.
    QVERIFY(!m->navButton(QStringLiteral("btnOffice"))->isVisible());
    QVERIFY(m->navButton(QStringLiteral("btnLogoff"))->isVisible());
    QVERIFY(m->navButton(QStringLiteral("btnPic5"))->isVisible());
    QVERIFY(!m->navButton(QStringLiteral("btnConnect"))->isVisible());
    // Food and drinks need an open order.
    m->btnPic2_Click();
    QVERIFY(!m->orderPanel()->isVisible());
    QVERIFY(m->frameM1()->isVisible());
}

void TestPosScreen::wrongPasswordShowsTheMark() {
    Login* login = Login::create();
    login->show();
    const int before = int(journalLines().size());
    loginByTouch(login, QStringLiteral("xyz"));
    QVERIFY(login->lblErr()->isVisible());
    QCOMPARE(login->lblErr()->text(), QStringLiteral("falsches Passwort"));
    QVERIFY(login->txtPass()->text().isEmpty());
    QVERIFY(login->isVisible());
    QVERIFY(!frmMain::instance());
    QCOMPARE(int(journalLines().size()), before); // nothing written, nothing of the password
}

void TestPosScreen::guardedFunctionNeedsTheRight() {
    Login* login = Login::create();
    login->show();
    loginByTouch(login, QStringLiteral("anna"));
    frmMain* m = frmMain::instance();
    QVERIFY(m);
    m->btnPic5_Click();
    QVERIFY(m->functionPanel()->isVisible());
    QTest::mouseClick(m->functionPanel()->button(QStringLiteral("cmdZAb")), Qt::LeftButton);
    // Anna lacks the closing right: the gate opens, the panel does not.
    QVERIFY(m->pbAdminErr()->isVisible());
    QCOMPARE(m->strAdminAction(), QStringLiteral("2"));
    QWidget* closing = m->functionPanel()->panel(QStringLiteral("pbF4"));
    QVERIFY(!closing || !closing->isVisible());

    // Her own password holds no right either.
    m->txtAdminPass()->setFocus();
    QTest::keyClicks(m->txtAdminPass(), QStringLiteral("anna"));
    QTest::keyClick(m->txtAdminPass(), Qt::Key_Return);
    QVERIFY(m->pbAdminErr()->isVisible());
    QCOMPARE(m->findChild<QLabel*>(QStringLiteral("Label6"))->text(), getLangText(QStringLiteral("0482")));
    QVERIFY(m->txtAdminPass()->text().isEmpty());
    closing = m->functionPanel()->panel(QStringLiteral("pbF4"));
    QVERIFY(!closing || !closing->isVisible());

    // A staff member with the right lets it run once, and is named in the audit log.
    QTest::keyClicks(m->txtAdminPass(), QStringLiteral("kasse"));
    QTest::mouseClick(m->findChild<QPushButton*>(QStringLiteral("cmdAdminAbmelden")), Qt::LeftButton);
    QVERIFY(!m->pbAdminErr()->isVisible());
    QVERIFY(m->strAdminAction().isEmpty());
    closing = m->functionPanel()->panel(QStringLiteral("pbF4"));
    QVERIFY(closing && closing->isVisible());
    const QStringList lines = journalLines();
    QVERIFY(std::any_of(lines.begin(), lines.end(), [](const QString& l) {
        return l.contains(QStringLiteral("Personal 19")) && l.contains(QStringLiteral("1815"));
    }));
    for (const QString& l : lines)
        QVERIFY(!l.contains(QStringLiteral("kasse")) && !l.contains(QStringLiteral("anna")));
}

void TestPosScreen::everyCommandWordActs() {
    Login* login = Login::create();
    login->show();
    loginByTouch(login, QStringLiteral("anna"));
    frmMain* m = frmMain::instance();
    QVERIFY(m);
    // "logoff" hides the screen (numbered tables) and brings the login back.
    m->postCommand(QStringLiteral("logoff"));
    QVERIFY(!m->isVisible());
    QCOMPARE(intMainHidden, 1);
    QVERIFY(login->isVisible());
    QVERIFY(strPass.isEmpty());
    // The next login shows the same screen again through its re-entry load.
    loginByTouch(login, QStringLiteral("anna"));
    QCOMPARE(frmMain::instance(), m);
    QVERIFY(m->isVisible());
    QCOMPARE(intMainHidden, 0);
    QVERIFY(m->txtHiddenRestart->text().isEmpty());
    // The same word a second time acts again.
    m->postCommand(QStringLiteral("logoff"));
    QVERIFY(!m->isVisible());
    QVERIFY(login->isVisible());
    loginByTouch(login, QStringLiteral("anna"));
    // "reset" brings the table plan to the front from the function screen.
    m->btnPic5_Click();
    m->postCommand(QStringLiteral("reset"));
    QVERIFY(m->frameM1()->isVisible());
    QVERIFY(!m->functionPanel()->isVisible());
    QVERIFY(m->txtHiddenRestart->text().isEmpty());
}

Login* TestPosScreen::loginWithWaiterLock() {
    setSetting(QStringLiteral("KELLNERSCHLOSS"), QStringLiteral("KS"), QStringLiteral("1"));
    setSetting(QStringLiteral("KELLNERSCHLOSS"), QStringLiteral("KSOUT"), QStringLiteral("out"));
    Login* login = Login::create();
    login->show();
    loginByTouch(login, QStringLiteral("anna"));
    return login;
}

void TestPosScreen::waiterLockLogsOffByCode() {
    Login* login = loginWithWaiterLock();
    frmMain* m = frmMain::instance();
    QVERIFY(m && m->isVisible());
    QVERIFY(m->waiterLock().isOn());
    QWidget* box = m->findChild<QWidget*>(QStringLiteral("txtHiddenKey"));
    QVERIFY(box);
    // A wrong code and Enter change nothing.
    QTest::keyClicks(box, QStringLiteral("ou"));
    QTest::keyClick(box, Qt::Key_Return);
    QVERIFY(m->isVisible());
    m->waiterLock().clearBox();
    // The code in capitals and Enter log the waiter off.
    QTest::keyClicks(box, QStringLiteral("OUT"));
    QTest::keyClick(box, Qt::Key_Return);
    QVERIFY(!m->isVisible());
    QVERIFY(login->isVisible());
}

void TestPosScreen::keysBuiltInOneMemorySlot() {
    Login* login = loginWithWaiterLock();
    frmMain* m = frmMain::instance();
    QVERIFY(m && m->isVisible());
    QWidget* box = m->findChild<QWidget*>(QStringLiteral("txtHiddenKey"));
    QVERIFY(box);
    OneSlotKeyboard keys;

    // Typed slowly: a tick between the keys empties the box.
    keys.type(box, QStringLiteral("ou"));
    m->pollHiddenKeys();
    keys.type(box, QStringLiteral("t\r"));
    QVERIFY(m->isVisible());

    // The administrator prompt takes Enter.
    m->btnPic5_Click();
    QTest::mouseClick(m->functionPanel()->button(QStringLiteral("cmdZAb")), Qt::LeftButton);
    QVERIFY(m->pbAdminErr()->isVisible());
    keys.type(m->txtAdminPass(), QStringLiteral("kasse\r"));
    QVERIFY(!m->pbAdminErr()->isVisible());
    QWidget* closing = m->functionPanel()->panel(QStringLiteral("pbF4"));
    QVERIFY(closing && closing->isVisible());

    // After a login without password a digit sets the seat of the selected line.
    m->postCommand(QStringLiteral("reset"));
    QTest::mouseClick(m->tablePlan()->tischLabel(4), Qt::LeftButton);
    OrderEntryPanel* e = m->orderEntry();
    TouchButton* category = keyWithCaption(e->categoryKeys(), QStringLiteral("Vorspeisen"));
    QVERIFY(category);
    category->click();
    TouchButton* soup = keyWithCaption(e->articleKeys(), QStringLiteral("Tagessuppe"));
    QVERIFY(soup);
    soup->click();
    e->LvWare_ItemClick(1);
    strPass.clear();
    keys.type(box, QStringLiteral("3"));
    QCOMPARE(countRows("SELECT COUNT(*) FROM tbl_temp WHERE tpBonID = 5 AND tpSitzplatz = '3'"), 1);

    // Code and Enter within one tick log the waiter off.
    m->postCommand(QStringLiteral("reset"));
    m->waiterLock().clearBox();
    keys.type(box, QStringLiteral("out\r"));
    QVERIFY(!m->isVisible());
    QVERIFY(login->isVisible());
}

void TestPosScreen::cancellationThroughTheGateFreesTheTable() {
    // Kasse may cancel at once (right 10); Anna may not.
    QSqlQuery grant(objConn());
    QVERIFY(grant.exec(QStringLiteral("UPDATE tbl_personal SET UserSetting10 = 1 WHERE PersonalID = 19")));
    Login* login = Login::create();
    login->show();
    loginByTouch(login, QStringLiteral("anna"));
    frmMain* m = frmMain::instance();
    QVERIFY(m);
    QTest::mouseClick(m->tablePlan()->tischLabel(4), Qt::LeftButton);
    OrderEntryPanel* e = m->orderEntry();
    TouchButton* category = keyWithCaption(e->categoryKeys(), QStringLiteral("Vorspeisen"));
    QVERIFY(category);
    category->click();
    TouchButton* soup = keyWithCaption(e->articleKeys(), QStringLiteral("Tagessuppe"));
    QVERIFY(soup);
    soup->click();
    QCOMPARE(e->LvWare()->topLevelItemCount(), 1);
    QCOMPARE(countRows("SELECT COUNT(*) FROM tbl_tische WHERE BonNr = 5"), 1);

    e->LvWare_ItemClick(1);
    e->button(QStringLiteral("cmdArtDelete"))->click();
    QVERIFY(m->pbAdminErr()->isVisible());
    QCOMPARE(m->strAdminAction(), QStringLiteral("9"));
    QCOMPARE(e->LvWare()->topLevelItemCount(), 1);

    QTest::keyClicks(m->txtAdminPass(), QStringLiteral("kasse"));
    QTest::mouseClick(m->findChild<QPushButton*>(QStringLiteral("cmdAdminAbmelden")), Qt::LeftButton);
    QVERIFY(!m->pbAdminErr()->isVisible());
    QCOMPARE(e->LvWare()->topLevelItemCount(), 0);
    QCOMPARE(countRows("SELECT COUNT(*) FROM tbl_temp WHERE tpBonID = 5"), 0);
    // The last line gone, the table is free again.
    QCOMPARE(countRows("SELECT COUNT(*) FROM tbl_tische WHERE BonNr = 5"), 0);
}

void TestPosScreen::newOrderFromThePlan_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("orderMode");
    QTest::addColumn<int>("prodMode");
    QTest::addColumn<QString>("caption"); // text of the language file
    QTest::newRow("counter order: drinks screen") << "cmdOrderTheke" << 2 << 2 << "0566";
    QTest::newRow("takeaway order: food screen") << "cmdOrderAusserHaus" << 3 << 1 << "0491";
}

void TestPosScreen::newOrderFromThePlan() {
    QFETCH(QString, key);
    QFETCH(int, orderMode);
    QFETCH(int, prodMode);
    QFETCH(QString, caption);
    Login* login = Login::create();
    login->show();
    loginByTouch(login, QStringLiteral("anna"));
    frmMain* m = frmMain::instance();
    QVERIFY(m);
    QAbstractButton* b = m->tablePlan()->findChild<QAbstractButton*>(key);
    QVERIFY(b);
    b->click();
    QCOMPARE(m->intOrderMode, orderMode);
    QCOMPARE(m->intProdMode, prodMode);
    QVERIFY(m->lngBonNr > 0);
    QCOMPARE(m->intTischNr, m->lngBonNr);
    QVERIFY(m->orderEntry()->isVisible());
    QCOMPARE(m->lblTisch()->text(), getLangText(caption));
    // The first number of its kind on terminal 1 (121, 131), and its row.
    QCOMPARE(m->lngBonNr, orderNumber(1, orderMode, 1));
    QCOMPARE(countRows(QStringLiteral("SELECT COUNT(*) FROM tbl_tische WHERE BonNr = %1").arg(m->lngBonNr)),
             1);
}

void TestPosScreen::orderKeysRunTheRegisteredAction_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("button");
    QTest::newRow("Saldo") << posactions::Saldo << QStringLiteral("cmdSaldo");
    QTest::newRow("interim bill") << posactions::Zwischenrechnung << QStringLiteral("cmdZwRechnung");
    QTest::newRow("bill key") << posactions::Rechnung << QStringLiteral("cmdRechnung");
    QTest::newRow("bill navigation") << posactions::Rechnung << QStringLiteral("btnPic6");
    QTest::newRow("split") << posactions::BestellSplitt << QStringLiteral("cmdBestellSplitt2");
    QTest::newRow("table move") << posactions::TischUmbuchen << QStringLiteral("cmdTischUmbuchen");
}

void TestPosScreen::orderKeysRunTheRegisteredAction() {
    QFETCH(QString, key);
    QFETCH(QString, button);
    Login* login = Login::create();
    login->show();
    loginByTouch(login, QStringLiteral("anna"));
    frmMain* m = frmMain::instance();
    QVERIFY(m);
    QStringList ran;
    registerPosAction(key, [&ran, m](frmMain& screen) {
        QCOMPARE(&screen, m);
        ran << QStringLiteral("ran");
    });
    QAbstractButton* b = m->findChild<QAbstractButton*>(button);
    QVERIFY(b);
    b->click();
    unregisterPosAction(key);
    QCOMPARE(ran.size(), 1);
    // Without the registration the key falls back to the screen's own
    // hand-off, which with no open order does nothing.
    QVERIFY(!hasPosAction(key));
    if (key != posactions::Saldo && key != posactions::Zwischenrechnung) {
        b->click();
        QVERIFY(m->isEnabled());
        QVERIFY(!findTopLevelWindow(poswindows::PaymentDialog));
    }
}

void TestPosScreen::loginOpensTheScreenOfTheStaffMember_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("window"); // empty: the login stays with its error mark
    QTest::addColumn<QString>("operatorId");
    QTest::newRow("waiter: POS screen") << "anna"
                                        << "frmMain"
                                        << "1815";
    QTest::newRow("Status 1 with the Office right: back office") << "bert"
                                                                 << "of_mdiMain"
                                                                 << "1817";
    QTest::newRow("Status 1 without the Office right: POS screen") << "emil"
                                                                   << "frmMain"
                                                                   << "1820";
    QTest::newRow("inactive staff member refused") << "carl"
                                                   << ""
                                                   << "";
    QTest::newRow("unknown password refused") << "xyz"
                                              << ""
                                              << "";
}

void TestPosScreen::loginOpensTheScreenOfTheStaffMember() {
    QFETCH(QString, password);
    QFETCH(QString, window);
    QFETCH(QString, operatorId);
    Login* login = Login::create();
    login->show();
    loginByTouch(login, password);
    QCOMPARE(strKellnerID, operatorId);
    QVERIFY(login->txtPass()->text().isEmpty());
    if (window.isEmpty()) {
        QVERIFY(login->isVisible());
        QVERIFY(login->lblErr()->isVisible());
        QVERIFY(!frmMain::instance());
        return;
    }
    QVERIFY(!login->isVisible());
    QVERIFY(visibleWindow(window));
    QCOMPARE(bool(frmMain::instance()), window == QLatin1String("frmMain"));
    if (frmMain* m = frmMain::instance())
        QVERIFY2(m->lblBediener()->text().endsWith(password.at(0).toUpper() + password.mid(1)),
                 qPrintable(m->lblBediener()->text()));
}

void TestPosScreen::enterInThePasswordBoxLogsIn() {
    Login* login = Login::create();
    login->show();
    login->txtPass()->setFocus();
    QTest::keyClicks(login->txtPass(), QStringLiteral("anna"));
    QTest::keyClick(login->txtPass(), Qt::Key_Return);
    QVERIFY(frmMain::instance());
    QCOMPARE(strKellnerID, QStringLiteral("1815"));
}

void TestPosScreen::unreachableDatabaseOpensTheSettings() {
    registerProgramWindow(programwindows::DatabaseSettings, [](QWidget*) -> QWidget* {
        auto* w = new QWidget;
        w->setAttribute(Qt::WA_DeleteOnClose);
        return w;
    });
    setSetting(QStringLiteral("GLOBAL"), QStringLiteral("DBPath"), QStringLiteral("data\\fehlt.mdb"));
    MsgBoxAnswerer answers({1});
    Login* login = Login::create();
    unregisterProgramWindow(programwindows::DatabaseSettings);
    QVERIFY(login->isUnloaded());
    login->show();
    QVERIFY(!login->isVisible());
    QVERIFY(visibleWindow(programwindows::DatabaseSettings));
    QCOMPARE(answers.calls().size(), 1);
    QVERIFY(answers.calls().first().prompt.contains(getLangText(QStringLiteral("0101"))));
    QCOMPARE(answers.calls().first().title, getLangText(QStringLiteral("0099")));
    QVERIFY(!frmMain::instance());
}

void TestPosScreen::loginWithoutPasswordOrPastTheReloadLimit_data() {
    QTest::addColumn<int>("reloadCount");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("operatorId");
    QTest::newRow("single operator without password: pseudo operator") << 0 << "frmMain"
                                                                       << "181";
    QTest::newRow("reload limit reached: restart screen") << int(kReloadLimit) << "frmReloadForm"
                                                          << "";
}

void TestPosScreen::loginWithoutPasswordOrPastTheReloadLimit() {
    QFETCH(int, reloadCount);
    QFETCH(QString, window);
    QFETCH(QString, operatorId);
    setSetting(QStringLiteral("GLOBAL"), QStringLiteral("Operationstatus"), QStringLiteral("1"));
    setSetting(QStringLiteral("GLOBAL"), QStringLiteral("Operationlogin"), QStringLiteral("0"));
    intReloadCount = reloadCount;
    Login* login = Login::create();
    QVERIFY(login->isUnloaded());
    login->show();
    QVERIFY(!login->isVisible());
    QVERIFY(visibleWindow(window));
    QCOMPARE(strKellnerID, operatorId);
    if (frmMain* m = frmMain::instance()) {
        // Single-operator mode: office always, no log-off without a password login.
        QVERIFY(m->navButton(QStringLiteral("btnOffice"))->isVisible());
        QVERIFY(!m->navButton(QStringLiteral("btnLogoff"))->isVisible());
    }
}

void TestPosScreen::screenLayoutFollowsTheCalculator_data() {
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<int>("kassenStatus");
    QTest::newRow("800x600") << QSize(800, 600) << 0;
    QTest::newRow("1024x768") << QSize(1024, 768) << 0;
    QTest::newRow("1920x1080") << QSize(1920, 1080) << 0;
    QTest::newRow("1024x768 order terminal") << QSize(1024, 768) << 2;
}

// The free-text field and its "Speichern" lie inside the keyboard panel:
// Tisch 3, "Texteingabe", "Tische", Tisch 4 leaves neither over the order
// list or the category keys.
void TestPosScreen::freeTextGoesWithTheKeyboard_data() {
    QTest::addColumn<QSize>("screen");
    QTest::newRow("800x600") << QSize(800, 600);
    QTest::newRow("1024x768") << QSize(1024, 768);
}

void TestPosScreen::freeTextGoesWithTheKeyboard() {
    QFETCH(QSize, screen);
    Login* login = Login::create();
    login->show();
    loginByTouch(login, QStringLiteral("anna"));
    frmMain* m = frmMain::instance();
    QVERIFY(m);
    m->setScreenLayout(screen);
    m->selectTisch(3);
    OrderEntryPanel* entry = m->orderEntry();
    QTest::mouseClick(entry->button(QStringLiteral("cmdExtraText")), Qt::LeftButton);
    QWidget* keyboard = entry->picBoxKeyboard();
    QWidget* text = entry->pbFreeText();
    QWidget* save = entry->button(QStringLiteral("cmdSaveFreeText"));
    QVERIFY(text->isVisible() && save->isVisible());
    QCOMPARE(text->parentWidget(), keyboard);
    QVERIFY2(
        keyboard->rect().contains(text->geometry()),
        qPrintable(QStringLiteral("%1 in %2")
                       .arg(QVariant(text->geometry()).toString(), QVariant(keyboard->rect()).toString())));
    QVERIFY(text->rect().contains(save->geometry()));

    QTest::mouseClick(m->navButton(QStringLiteral("btnPic1")), Qt::LeftButton);
    m->selectTisch(4);
    QVERIFY(entry->isVisible());
    QVERIFY(!keyboard->isVisible());
    QVERIFY(!text->isVisible());
    QVERIFY(!save->isVisible());
    QVERIFY(!entry->txtFreeText()->isVisible());
}

// "PLU" on Tisch 3, then "Tische", Tisch 4: the PLU entry is gone with its
// number, and Saldo and Rechnung lie open to a touch.
void TestPosScreen::pluEntryEndsWithTheTable_data() {
    freeTextGoesWithTheKeyboard_data();
}

void TestPosScreen::pluEntryEndsWithTheTable() {
    QFETCH(QSize, screen);
    Login* login = Login::create();
    login->show();
    loginByTouch(login, QStringLiteral("anna"));
    frmMain* m = frmMain::instance();
    QVERIFY(m);
    m->setScreenLayout(screen);
    m->selectTisch(3);
    OrderEntryPanel* entry = m->orderEntry();
    QTest::mouseClick(entry->button(QStringLiteral("cmdPLU")), Qt::LeftButton);
    QVERIFY(entry->pbPlu()->isVisible());
    entry->txtPLUNr()->setText(QStringLiteral("2201"));

    QTest::mouseClick(m->navButton(QStringLiteral("btnPic1")), Qt::LeftButton);
    m->selectTisch(4);
    QVERIFY(entry->isVisible());
    QVERIFY(!entry->pbPlu()->isVisible());
    QVERIFY(entry->txtPLUNr()->text().isEmpty());
    for (const char* key : {"cmdSaldo", "cmdRechnung"}) {
        TouchButton* k = entry->button(QString::fromLatin1(key));
        QVERIFY2(k && k->isVisible(), key);
        QWidget* atCentre = m->childAt(k->mapTo(m, k->rect().center()));
        QVERIFY2(atCentre == k || k->isAncestorOf(atCentre), key);
    }
}

void TestPosScreen::screenLayoutFollowsTheCalculator() {
    QFETCH(QSize, screen);
    QFETCH(int, kassenStatus);
    intKassenStatus = kassenStatus;
    // An order terminal without a link key says at start that its link stays closed.
    MsgBoxAnswerer answers({1});
    Login* login = Login::create();
    login->show();
    loginByTouch(login, QStringLiteral("anna"));
    frmMain* m = frmMain::instance();
    QVERIFY(m);
    m->setScreenLayout(screen);
    intKassenStatus = 0;

    PosLayoutInput in;
    in.screenWidthPx = screen.width();
    in.screenHeightPx = screen.height();
    in.orderTerminal = kassenStatus == 2;
    const PosScreenLayout l = computePosScreenLayout(in);
    QCOMPARE(m->size(), twipsToPixels(l.form).size());
    QCOMPARE(m->screenLayout().work, l.work);
    QCOMPARE(m->orderEntry()->geometry(), twipsToPixels(l.work));
    QCOMPARE(m->functionPanel()->geometry(), twipsToPixels(l.work));
    QCOMPARE(m->pbAdminErr()->geometry(), twipsToPixels(l.pbAdminErr));
    const QList<std::pair<QString, QRectF>> nav = {
        {"btnPic1", l.nav.btnPic1},     {"btnPic2", l.nav.btnPic2},     {"btnPic3", l.nav.btnPic3},
        {"btnPic6", l.nav.btnPic6},     {"btnPic5", l.nav.btnPic5},     {"btnPicExit", l.nav.btnPicExit},
        {"btnOffice", l.nav.btnOffice}, {"btnLogoff", l.nav.btnLogoff}, {"btnConnect", l.nav.btnPic5}};
    for (const auto& [name, rect] : nav)
        QCOMPARE(m->navButton(name)->geometry(), twipsToPixels(rect));
    QCOMPARE(m->txtTotal()->geometry(), twipsToPixels(l.nav.txtTotal));
    // Everything lies on the screen.
    const QRect onScreen(QPoint(0, 0), screen);
    for (QWidget* w : {static_cast<QWidget*>(m->orderEntry()), static_cast<QWidget*>(m->functionPanel()),
                       m->frameM1(), m->pbAdminErr()})
        QVERIFY2(onScreen.contains(w->geometry()), qPrintable(w->objectName()));
}

void TestPosScreen::lostServerIsSaidNeverShownAsFreeTables_data() {
    QTest::addColumn<QString>("first"); // what the waiter touches first once the server is gone
    QTest::newRow("an article key") << "article";
    QTest::newRow("the table plan") << "plan";
}

// Anna orders a soup at table 5, then the server stops.  The article key
// says at once, in the program's words, that there is no connection and
// books nothing; the plan says it once (however often it is drawn), shows
// no table as free or held that it could not read, and a touch on it opens
// the connection again once the server is back: table 5 is Anna's again.
void TestPosScreen::lostServerIsSaidNeverShownAsFreeTables() {
    QFETCH(QString, first);
    KASSE_SKIP_WITHOUT_PG();
    onPostgreSql();
    if (QTest::currentTestFailed()) return;
    orderSoupAtTable5AsAnna();
    if (QTest::currentTestFailed()) return;
    frmMain* m = frmMain::instance();
    OrderEntryPanel* e = m->orderEntry();
    TouchButton* soup = keyWithCaption(e->articleKeys(), QStringLiteral("Tagessuppe"));

    QVERIFY(PgServer::shared().pause());
    auto resume = qScopeGuard([] { PgServer::shared().resume(); });
    const QString noConnection =
        getLangText(QStringLiteral("0044")) + '\n' + getLangText(QStringLiteral("0045")) + '\n';
    MsgBoxAnswerer answers;
    auto saysNoConnection = [&](int boxes) {
        QCOMPARE(answers.calls().size(), boxes);
        const MsgBoxCall& box = answers.calls().last();
        // The program's words alone: the driver's reason goes to the log.
        QCOMPARE(box.prompt, noConnection.chopped(1));
        QCOMPARE(box.title, getLangText(QStringLiteral("0046")));
    };
    int boxes = 0;
    if (first == "article") {
        // Each touch of a key is answered, with one box.
        for (int press = 0; press < 2; ++press) {
            QTest::mouseClick(soup, Qt::LeftButton);
            saysNoConnection(++boxes);
            QCOMPARE(e->LvWare()->topLevelItemCount(), 1);
        }
    }
    // The plan, drawn twice: one box for the loss, and not one table that
    // looks free (table 5 is Anna's) or held.
    const TischColours colours = readTischColours();
    for (int shown = 0; shown < 2; ++shown) {
        QTest::mouseClick(m->navButton(QStringLiteral("btnPic1")), Qt::LeftButton);
        QVERIFY(m->frameM1()->isVisible());
        if (shown == 0) ++boxes;
        saysNoConnection(boxes);
        QVERIFY(m->tablePlan()->planUnread());
        for (int i = 0; i < m->tablePlan()->tischMenge(); ++i) {
            TischLabel* label = m->tablePlan()->tischLabel(i);
            QVERIFY2(label->backColour() != colours.free && label->backColour() != colours.actUser,
                     qPrintable(label->caption()));
            QVERIFY2(label->caption().endsWith(QStringLiteral("unbekannt")), qPrintable(label->caption()));
        }
    }
    // A touch on the plan while the server is away says so and opens nothing.
    QTest::mouseClick(m->tablePlan()->tischLabel(4), Qt::LeftButton);
    saysNoConnection(++boxes);
    QCOMPARE(m->lngBonNr, 0);

    QVERIFY(PgServer::shared().resume());
    resume.dismiss();
    QTest::mouseClick(m->tablePlan()->tischLabel(4), Qt::LeftButton);
    QCOMPARE(answers.calls().size(), boxes);
    QVERIFY(!m->tablePlan()->planUnread());
    QCOMPARE(m->tablePlan()->tischLabel(4)->backColour(), colours.actUser);
    QCOMPARE(m->tablePlan()->tischLabel(5)->backColour(), colours.free);
    QTest::mouseClick(m->tablePlan()->tischLabel(4), Qt::LeftButton);
    QCOMPARE(m->lngBonNr, 5);
    QCOMPARE(e->LvWare()->topLevelItemCount(), 1);
}

// The server stops while the plan is shown and comes back: nobody touches
// the plan, and it reads itself again within a few seconds (one box for the
// loss, none for the return); table 5 is Anna's again.
void TestPosScreen::planReadsItselfAgainOnceTheServerIsBack() {
    KASSE_SKIP_WITHOUT_PG();
    onPostgreSql();
    if (QTest::currentTestFailed()) return;
    orderSoupAtTable5AsAnna();
    if (QTest::currentTestFailed()) return;
    frmMain* m = frmMain::instance();
    OrderEntryPanel* e = m->orderEntry();

    QVERIFY(PgServer::shared().pause());
    auto resume = qScopeGuard([] { PgServer::shared().resume(); });
    MsgBoxAnswerer answers;
    QTest::mouseClick(m->navButton(QStringLiteral("btnPic1")), Qt::LeftButton);
    QVERIFY(m->tablePlan()->planUnread());
    QCOMPARE(answers.calls().size(), 1);
    QVERIFY(m->tablePlan()->isRetryingUnreadPlan());
    // Tries while the server is away change nothing and say nothing more.
    QTest::qWait(3500);
    QVERIFY(m->tablePlan()->planUnread());
    QCOMPARE(answers.calls().size(), 1);

    QVERIFY(PgServer::shared().resume());
    resume.dismiss();
    QTRY_VERIFY_WITH_TIMEOUT(!m->tablePlan()->planUnread(), 20000);
    QVERIFY(!m->tablePlan()->isRetryingUnreadPlan());
    QCOMPARE(answers.calls().size(), 1);
    const TischColours colours = readTischColours();
    QCOMPARE(m->tablePlan()->tischLabel(4)->backColour(), colours.actUser);
    QCOMPARE(m->tablePlan()->tischLabel(5)->backColour(), colours.free);
    QVERIFY(!m->tablePlan()->tischLabel(4)->caption().endsWith(QStringLiteral("unbekannt")));
    QTest::mouseClick(m->tablePlan()->tischLabel(4), Qt::LeftButton);
    QCOMPARE(m->lngBonNr, 5);
    QCOMPARE(e->LvWare()->topLevelItemCount(), 1);
}

void TestPosScreen::vanishedFileIsSaidNeverShownAsFreeTables_data() {
    QTest::addColumn<QString>("fault");
    QTest::newRow("file removed") << "remove";
    QTest::newRow("file renamed") << "rename";
    QTest::newRow("file cut to 0 bytes") << "truncate";
}

// Anna orders a soup at table 5, then the database file is removed, renamed
// or emptied under the running till.  The next article key says that there
// is no connection and books nothing; the plan shows no table as free and
// a touch on it opens nothing.  A renamed file put back is read by the plan
// by itself: table 5 is Anna's, with the soup and nothing else.
void TestPosScreen::vanishedFileIsSaidNeverShownAsFreeTables() {
    QFETCH(QString, fault);
    orderSoupAtTable5AsAnna();
    if (QTest::currentTestFailed()) return;
    frmMain* m = frmMain::instance();
    OrderEntryPanel* e = m->orderEntry();
    TouchButton* soup = keyWithCaption(e->articleKeys(), QStringLiteral("Tagessuppe"));

    const QString file = appPath(readSetting(QStringLiteral("GLOBAL"), QStringLiteral("DBPath")));
    const QString aside = file + QStringLiteral(".weg");
    if (fault == "remove") QVERIFY(QFile::remove(file));
    if (fault == "rename") QVERIFY(QFile::rename(file, aside));
    if (fault == "truncate") QCOMPARE(::truncate(QFile::encodeName(file).constData(), 0), 0);

    const QString noConnection =
        getLangText(QStringLiteral("0044")) + '\n' + getLangText(QStringLiteral("0045")) + '\n';
    MsgBoxAnswerer answers;
    // Keys a person presses name the file; the plan says the loss.
    auto saysNoConnection = [&](int boxes, bool namesFile = true) {
        QCOMPARE(answers.calls().size(), boxes);
        const MsgBoxCall& box = answers.calls().last();
        QVERIFY2(box.prompt.startsWith(noConnection), qPrintable(box.prompt));
        if (namesFile)
            QVERIFY2(box.prompt.contains(QStringLiteral("Datenbankdatei")), qPrintable(box.prompt));
    };
    // Two more soups, each refused with a box.
    QTest::mouseClick(soup, Qt::LeftButton);
    saysNoConnection(1);
    QTest::mouseClick(soup, Qt::LeftButton);
    saysNoConnection(2);
    QCOMPARE(e->LvWare()->topLevelItemCount(), 1);

    // The plan: one box, and not one table that looks free or held.
    const TischColours colours = readTischColours();
    QTest::mouseClick(m->navButton(QStringLiteral("btnPic1")), Qt::LeftButton);
    QVERIFY(m->frameM1()->isVisible());
    saysNoConnection(3, false);
    QVERIFY(m->tablePlan()->planUnread());
    for (int i = 0; i < m->tablePlan()->tischMenge(); ++i) {
        TischLabel* label = m->tablePlan()->tischLabel(i);
        QVERIFY2(label->backColour() != colours.free && label->backColour() != colours.actUser,
                 qPrintable(label->caption()));
        QVERIFY2(label->caption().endsWith(QStringLiteral("unbekannt")), qPrintable(label->caption()));
    }
    QTest::mouseClick(m->tablePlan()->tischLabel(4), Qt::LeftButton);
    saysNoConnection(4);
    QCOMPARE(m->lngBonNr, 0);
    if (fault != "rename") return;

    QVERIFY(QFile::rename(aside, file));
    QTRY_VERIFY_WITH_TIMEOUT(!m->tablePlan()->planUnread(), 10000);
    QCOMPARE(answers.calls().size(), 4);
    QCOMPARE(m->tablePlan()->tischLabel(4)->backColour(), colours.actUser);
    QTest::mouseClick(m->tablePlan()->tischLabel(4), Qt::LeftButton);
    QCOMPARE(m->lngBonNr, 5);
    QCOMPARE(e->LvWare()->topLevelItemCount(), 1);
}

void TestPosScreen::table5ThreeArticlesBillAndLogOff() {
    Login* login = Login::create();
    login->show();
    loginByTouch(login, QStringLiteral("anna"));
    frmMain* m = frmMain::instance();
    QVERIFY(m);

    // Table 5 from the plan opens the food screen of a new table order.
    TischLabel* table5 = m->tablePlan()->tischLabel(4);
    QVERIFY(table5 && table5->isVisible());
    QTest::mouseClick(table5, Qt::LeftButton);
    QCOMPARE(m->intTischNr, 5);
    QCOMPARE(m->lngBonNr, 5);
    QCOMPARE(m->intOrderMode, 1);
    QVERIFY(m->orderEntry()->isVisible());
    QVERIFY(!m->frameM1()->isVisible());
    QVERIFY(m->lblTisch()->text().contains(QLatin1Char('5')));

    // A soup and a schnitzel by their keys, a beer by PLU.
    OrderEntryPanel* e = m->orderEntry();
    auto touch = [](const QList<TouchButton*>& keys, const QString& caption) {
        TouchButton* k = keyWithCaption(keys, caption);
        QVERIFY2(k, qPrintable(caption));
        QTest::mouseClick(k, Qt::LeftButton);
    };
    touch(e->categoryKeys(), QStringLiteral("Vorspeisen"));
    touch(e->articleKeys(), QStringLiteral("Tagessuppe"));
    QTest::mouseClick(e->button(QStringLiteral("cmdBack")), Qt::LeftButton);
    touch(e->categoryKeys(), QStringLiteral("Hauptgerichte"));
    touch(e->articleKeys(), QStringLiteral("Wiener Schnitzel mit Pommes frites"));
    e->button(QStringLiteral("cmdPLU"))->click();
    for (const QChar d : QStringLiteral("2201"))
        e->button(QStringLiteral("cmd10key_%1").arg(QStringLiteral("7894561230").indexOf(d)))->click();
    e->button(QStringLiteral("cmdPLUDone"))->click();

    QCOMPARE(e->LvWare()->topLevelItemCount(), 3);
    QCOMPARE(m->txtTotal()->text(), QStringLiteral("47,00"));
    QCOMPARE(countRows("SELECT COUNT(*) FROM tbl_temp WHERE tpBonID = 5 AND tpKellnerID = '1815'"), 3);
    QCOMPARE(countRows("SELECT COUNT(*) FROM tbl_tische WHERE BonNr = 5 AND TischNr = 5 AND aktive = 1"), 1);
    QVERIFY(!m->strHiddenTempProd.isEmpty()); // the last line is selected on the screen too

    // Back to the plan and into table 5 again: the same order, its lines kept.
    QTest::mouseClick(m->navButton(QStringLiteral("btnPic1")), Qt::LeftButton);
    QVERIFY(m->frameM1()->isVisible());
    QVERIFY(!m->orderEntry()->isVisible());
    QCOMPARE(m->lngBonNr, 0);
    QVERIFY(m->txtTotal()->text().isEmpty());
    QTest::mouseClick(m->tablePlan()->tischLabel(4), Qt::LeftButton);
    QCOMPARE(m->lngBonNr, 5);
    QCOMPARE(e->LvWare()->topLevelItemCount(), 3);
    QCOMPARE(m->txtTotal()->text(), QStringLiteral("47,00"));

    // "Rechnung" hands the order to the payment dialog and waits for it.
    QTest::mouseClick(m->navButton(QStringLiteral("btnPic6")), Qt::LeftButton);
    QCOMPARE(m->intSplittMode, 1);
    QWidget* payment = visibleWindow(poswindows::PaymentDialog);
    QVERIFY(payment);
    QVERIFY(!m->isEnabled());
    payment->close();
    QVERIFY(m->isEnabled());

    // Log-off returns to the login; the order stays on the table.
    QTest::mouseClick(m->navButton(QStringLiteral("btnLogoff")), Qt::LeftButton);
    QVERIFY(!m->isVisible());
    QVERIFY(login->isVisible());
    QVERIFY(login->txtPass()->text().isEmpty());
    QCOMPARE(countRows("SELECT COUNT(*) FROM tbl_temp WHERE tpBonID = 5"), 3);

    // The next operator starts on the table plan, without the last order.
    loginByTouch(login, QStringLiteral("kasse"));
    QCOMPARE(frmMain::instance(), m);
    QVERIFY(m->frameM1()->isVisible());
    QCOMPARE(m->lngBonNr, 0);
    m->btnPic2_Click();
    QVERIFY(!m->orderEntry()->isVisible());
}

QTEST_MAIN(TestPosScreen)
#include "tst_posscreen.moc"

// The server restarts while Anna is at table 5 (nobody notices it go).  The
// plan, shown next, reads itself on a connection opened again: no "no
// connection" box, no table unknown or free that is not, and table 5 is
// Anna's with its soup.
void TestPosScreen::planAfterAServerRestartSaysNoLoss() {
    KASSE_SKIP_WITHOUT_PG();
    onPostgreSql();
    if (QTest::currentTestFailed()) return;
    orderSoupAtTable5AsAnna();
    if (QTest::currentTestFailed()) return;
    frmMain* m = frmMain::instance();
    QVERIFY(PgServer::shared().pause());
    auto resume = qScopeGuard([] { PgServer::shared().resume(); });
    QVERIFY(PgServer::shared().resume());
    resume.dismiss();

    MsgBoxAnswerer answers;
    QTest::mouseClick(m->navButton(QStringLiteral("btnPic1")), Qt::LeftButton);
    QVERIFY(m->frameM1()->isVisible());
    QCOMPARE(answers.prompts(), QStringList());
    QVERIFY(!m->tablePlan()->planUnread());
    const TischColours colours = readTischColours();
    QCOMPARE(m->tablePlan()->tischLabel(4)->backColour(), colours.actUser);
    QCOMPARE(m->tablePlan()->tischLabel(5)->backColour(), colours.free);
    QTest::mouseClick(m->tablePlan()->tischLabel(4), Qt::LeftButton);
    QCOMPARE(m->lngBonNr, 5);
    QCOMPARE(m->orderEntry()->LvWare()->topLevelItemCount(), 1);
}

void TestPosScreen::idleMainTillPlanNeverShowsFreeTablesAcrossARestart_data() {
    QTest::addColumn<int>("awayMs"); // how long the server stays away (0: restarted at once)
    QTest::newRow("restarted between two reads") << 0;
    QTest::newRow("away for several reads") << 5000;
}

// The main till sits idle on its plan (it reads the plan every 2 s) while
// order terminal 2 holds table 5; the server restarts, or stays away for a
// while.  At no moment does table 5 look free or the main till's own: it
// shows the terminal (the last reading) or "unbekannt", the reads without a
// connection say nothing on their own, and once the server answers the plan
// reads itself again on a connection opened anew: table 5 is terminal 2's.
void TestPosScreen::idleMainTillPlanNeverShowsFreeTablesAcrossARestart() {
    QFETCH(int, awayMs);
    KASSE_SKIP_WITHOUT_PG();
    onPostgreSql();
    if (QTest::currentTestFailed()) return;
    // The main till (its plan reads itself), without its link to the terminals.
    const PosServices saved = posServices();
    posServices().openLink = nullptr;
    posServices().startCompanion = nullptr;
    posServices().watchLink = nullptr;
    posServices().writeOpenTablesSnapshot = nullptr;
    auto restore = qScopeGuard([saved] {
        posServices() = saved;
        intKassenStatus = 0;
    });
    intKassenStatus = 1;
    orderSoupAtTable5AsAnna();
    if (QTest::currentTestFailed()) return;
    frmMain* m = frmMain::instance();
    QTest::mouseClick(m->navButton(QStringLiteral("btnPic1")), Qt::LeftButton);
    QVERIFY(m->frameM1()->isVisible());
    // Table 5 as order terminal 2 holds it.
    QSqlQuery take(objConn());
    QVERIFY2(take.exec(QStringLiteral("UPDATE tbl_tische SET KassenID = 2 WHERE TischNr = 5")),
             qPrintable(take.lastError().text()));
    TablePlanPanel* plan = m->tablePlan();
    const TischColours colours = readTischColours();
    auto heldByTerminal2 = [&] {
        TischLabel* t5 = plan->tischLabel(4);
        return !plan->planUnread() && t5->backColour() == colours.otherKasse &&
               t5->caption().endsWith(QStringLiteral("Kasse: 2"));
    };
    QTRY_VERIFY_WITH_TIMEOUT(heldByTerminal2(), 5000);

    // Every 50 ms: what table 5 shows, whenever it is not the truth.
    QStringList wrong;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        TischLabel* t5 = plan->tischLabel(4);
        const bool unknown = plan->planUnread() && t5->caption().endsWith(QStringLiteral("unbekannt"));
        if (!unknown && t5->backColour() != colours.otherKasse)
            wrong << QStringLiteral("%1 (colour %2)").arg(t5->caption()).arg(t5->backColour());
    });
    watch.start(50);
    MsgBoxAnswerer answers;
    const int readsBefore = plan->refreshCount();
    QVERIFY(PgServer::shared().pause());
    auto resume = qScopeGuard([] { PgServer::shared().resume(); });
    if (awayMs > 0) {
        QTest::qWait(awayMs);
        QVERIFY(plan->planUnread());
    }
    QVERIFY(PgServer::shared().resume());
    resume.dismiss();
    // Two reads of the plan once the server is back, by itself.
    const int readsBack = plan->refreshCount();
    QTRY_VERIFY_WITH_TIMEOUT(plan->refreshCount() >= readsBack + 2 && heldByTerminal2(), 20000);
    watch.stop();
    QVERIFY(plan->refreshCount() > readsBefore);
    QCOMPARE(wrong, QStringList());
    QCOMPARE(answers.prompts(), QStringList());
    QCOMPARE(countRows("SELECT COUNT(*) FROM tbl_tische WHERE TischNr = 5 AND KassenID = 2 AND BonNr = 5"),
             1);
    QCOMPARE(countRows("SELECT COUNT(*) FROM tbl_temp WHERE tpBonID = 5"), 1);
}

void TestPosScreen::checksAfterAServerRestartAreNoRefusal_data() {
    QTest::addColumn<QString>("check"); // "login", "password" (the administrator prompt), "right"
    QTest::addColumn<bool>("back");     // the server is back before the check
    for (const char* check : {"login", "password", "right"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1 after a restart").arg(check))) << check << true;
        QTest::newRow(qPrintable(QStringLiteral("%1 with the server away").arg(check))) << check << false;
    }
}

// The server goes away (and, in one row of each pair, comes back) while a
// till waits at its login, at the administrator prompt, or before a key
// that checks the operator's right.  A check that could not read the staff
// is never a refusal: after the restart it simply works (the connection is
// opened again); with the server away it says so in the program's words,
// with no "falsches Passwort" and no prompt for a right nobody denied; and
// once the server is back the same check works.
void TestPosScreen::checksAfterAServerRestartAreNoRefusal() {
    QFETCH(QString, check);
    QFETCH(bool, back);
    KASSE_SKIP_WITHOUT_PG();
    onPostgreSql();
    if (QTest::currentTestFailed()) return;
    Login* login = Login::create();
    login->show();
    frmMain* m = nullptr;
    auto closingShown = [&] {
        QWidget* closing = m->functionPanel()->panel(QStringLiteral("pbF4"));
        return closing && closing->isVisible();
    };
    if (check != QLatin1String("login")) {
        // Anna lacks the closing right and meets the prompt; Kasse holds it.
        loginByTouch(login,
                     check == QLatin1String("password") ? QStringLiteral("anna") : QStringLiteral("kasse"));
        m = frmMain::instance();
        QVERIFY(m);
        m->btnPic5_Click();
        if (check == QLatin1String("password")) {
            QTest::mouseClick(m->functionPanel()->button(QStringLiteral("cmdZAb")), Qt::LeftButton);
            QVERIFY(m->pbAdminErr()->isVisible());
        }
    }

    QVERIFY(PgServer::shared().pause());
    auto resume = qScopeGuard([] { PgServer::shared().resume(); });
    if (back) {
        QVERIFY(PgServer::shared().resume());
        resume.dismiss();
    }
    auto runCheck = [&] {
        if (check == QLatin1String("login")) {
            loginByTouch(login, QStringLiteral("anna"));
            m = frmMain::instance();
        } else if (check == QLatin1String("password")) {
            QTest::keyClicks(m->txtAdminPass(), QStringLiteral("kasse"));
            QTest::keyClick(m->txtAdminPass(), Qt::Key_Return);
        } else {
            QTest::mouseClick(m->functionPanel()->button(QStringLiteral("cmdZAb")), Qt::LeftButton);
        }
    };
    auto checkedAndLetThrough = [&] {
        if (check == QLatin1String("login")) {
            QVERIFY(m && m->isVisible());
            QCOMPARE(strKellnerID, QStringLiteral("1815"));
            QVERIFY(!login->lblErr()->isVisible());
        } else {
            QVERIFY(!m->pbAdminErr()->isVisible());
            QVERIFY(closingShown());
        }
    };
    MsgBoxAnswerer answers;
    runCheck();
    if (back) {
        QCOMPARE(answers.prompts(), QStringList());
        checkedAndLetThrough();
        return;
    }
    // Said once, in the program's words; nothing refused, nothing opened.
    QCOMPARE(answers.calls().size(), 1);
    const QString said = answers.calls().first().prompt;
    const QString expected = check == QLatin1String("login") ? kLoginUnreachableText
                                                             : getLangText(QStringLiteral("0044")) + '\n' +
                                                                   getLangText(QStringLiteral("0045"));
    QCOMPARE(said, expected);
    if (check == QLatin1String("login")) {
        QVERIFY(!login->lblErr()->isVisible());
        QVERIFY(!frmMain::instance());
        QVERIFY(login->txtPass()->text().isEmpty());
    } else if (check == QLatin1String("password")) {
        QVERIFY(m->pbAdminErr()->isVisible());
        QVERIFY(m->findChild<QLabel*>(QStringLiteral("Label6"))->text() !=
                getLangText(QStringLiteral("0482")));
        QVERIFY(m->txtAdminPass()->text().isEmpty());
        QVERIFY(!closingShown());
    } else {
        QVERIFY(!m->pbAdminErr()->isVisible());
        QVERIFY(!closingShown());
    }
    // The server is back: the same check works (a second later at the
    // latest, when the next attempt to open the connection is due).
    QVERIFY(PgServer::shared().resume());
    resume.dismiss();
    QTest::qWait(1100);
    runCheck();
    QCOMPARE(answers.calls().size(), 1);
    checkedAndLetThrough();
}
