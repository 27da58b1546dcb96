#include "core/language.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "core/windowregistry.h"
#include "dbfixture.h"
#include "pos/frmmain.h"
#include "pos/functionpanel.h"
#include "pos/login.h"
#include "pos/orderpanel.h"
#include "pos/posstate.h"
#include "pos/poswindows.h"
#include "pos/touchbutton.h"
#include "stafffixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QtTest>

// The login window and the POS screen offscreen, on the shipped SQLite
// database with the test staff.
class TestPosScreen : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void logsInAndLandsOnTablePlan();
    void wrongPasswordShowsTheMark();
    void guardedFunctionNeedsTheRight();
    void everyCommandWordActs();
    void waiterLockLogsOffByCode();
    void orderKeysRunTheRegisteredAction_data();
    void orderKeysRunTheRegisteredAction();

private:
    void setUpTerminal();
    // Types a password on the login's letter pad and presses "anmelden".
    void loginByTouch(Login* login, const QString& lettersOnPad);
    std::unique_ptr<TestDatabase> m_db;
};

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
    strPass.clear();
    strKellnerID.clear();
    intMainHidden = 0;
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
    writeSetting(QStringLiteral("GLOBAL"), QStringLiteral("Status"), QStringLiteral("0")); // no tips window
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

void TestPosScreen::waiterLockLogsOffByCode() {
    writeSetting(QStringLiteral("KELLNERSCHLOSS"), QStringLiteral("KS"), QStringLiteral("1"));
    writeSetting(QStringLiteral("KELLNERSCHLOSS"), QStringLiteral("KSOUT"), QStringLiteral("out"));
    Login* login = Login::create();
    login->show();
    loginByTouch(login, QStringLiteral("anna"));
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

QTEST_MAIN(TestPosScreen)
#include "tst_posscreen.moc"
