/*
 * Builds the full-screen login window, decides while loading whether it stays, and turns a typed
 * password into an operator id and the next window. create() constructs the widgets and then runs
 * load(), which either leaves the window ready to be shown or unloads it in favour of another one.
 * checkLogin() passes the typed text to decideLogin() and carries out the answer: error mark,
 * journal line, the global strKellnerID and strPass, and the window to open. After a login the
 * window is only hidden, so that showAfterLogoff() can reuse it through g_login.
 */
#include "pos/login.h"

#include "core/database.h"
#include "core/frmreloadform.h"
#include "core/frmsetup.h"
#include "core/frmtip.h"
#include "core/journal.h"
#include "core/language.h"
#include "core/msgbox.h"
#include "core/programend.h"
#include "core/programfolder.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "core/startup.h"
#include "core/windowhold.h"
#include "core/windowregistry.h"
#include "pos/frmmain.h"
#include "pos/keyboardkeys.h"
#include "pos/posstate.h"
#include "pos/poswindows.h"
#include "pos/secrettext.h"
#include "pos/touchbutton.h"
#include "pos/waiterlock.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QTimer>

namespace {

// The QPointer turns null by itself when the window is destroyed. unloadSelf() clears it earlier,
// so instance() does not hand out a window that is merely waiting for its deletion.
QPointer<Login> g_login;

void place(QWidget* w, const QRectF& twips) {
    w->setGeometry(twipsToPixels(twips));
}

// The parent owns the button, which is why the destructor deletes none of them.
TouchButton* makeButton(QWidget* parent, const QString& name, const QString& text) {
    auto* b = new TouchButton(text, parent);
    b->setObjectName(name);
    b->setBackColor(0xC0C0C0);
    b->setHoverColor(0x808080);
    return b;
}

} // namespace

// Creates the widgets and connections only. Places, font sizes and translated captions come from
// load(), so a window built without it is not ready for use.
Login::Login(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Login"));
    setWindowTitle(QStringLiteral(" Belamir Rivesk ::: Login"));
    setWindowFlags(Qt::FramelessWindowHint);
    g_login = this;

    m_pbHG = new QWidget(this);
    m_pbHG->setObjectName(QStringLiteral("pbHG"));
    m_hgPicture = new QLabel(m_pbHG);
    m_hgPicture->setScaledContents(true);
    m_pbPass = new QWidget(m_pbHG);
    m_pbPass->setObjectName(QStringLiteral("pbPass"));
    m_txtPass = new QLineEdit(m_pbPass);
    m_txtPass->setObjectName(QStringLiteral("txtPass"));
    m_txtPass->setEchoMode(QLineEdit::Password);
    m_txtPass->setAlignment(Qt::AlignCenter);
    QFont passFont(QStringLiteral("Arial"));
    passFont.setPointSize(36);
    m_txtPass->setFont(passFont);
    m_lblPass = new QLabel(QStringLiteral("Passwort:"), m_pbHG);
    m_lblPass->setObjectName(QStringLiteral("lblPass"));
    m_lblPass->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_btnLogin = makeButton(m_pbHG, QStringLiteral("btnLogin"), QStringLiteral("anmelden"));
    m_cmdExit = makeButton(m_pbHG, QStringLiteral("cmdExit"), QStringLiteral("abbrechen"));
    m_cmdKey = makeButton(m_pbHG, QStringLiteral("cmdKey"), QStringLiteral("\u2328"));
    m_image2 = makeButton(m_pbHG, QStringLiteral("Image2"), QStringLiteral("?"));
    m_imgErr = new QLabel(QStringLiteral("\u26A0"), m_pbHG);
    m_imgErr->setObjectName(QStringLiteral("imgErr"));
    m_lblErr = new QLabel(QStringLiteral("falsches Passwort"), m_pbHG);
    m_lblErr->setObjectName(QStringLiteral("lblErr"));
    m_lblErr->setStyleSheet(QStringLiteral("color: red;"));
    m_imgErr->setStyleSheet(QStringLiteral("color: red;"));
    m_imgErr->hide();
    m_lblErr->hide();

    m_pbZKey = new QWidget(this);
    m_pbZKey->setObjectName(QStringLiteral("pbZKey"));
    m_pbBKey = new QWidget(this);
    m_pbBKey->setObjectName(QStringLiteral("pbBKey"));
    m_cmdClear = makeButton(m_pbZKey, QStringLiteral("cmdClear"), QStringLiteral("C"));
    m_cmdSpace = makeButton(m_pbZKey, QStringLiteral("cmdSpace"), QString());
    m_chbShif = makeButton(m_pbZKey, QStringLiteral("chbShif"), QStringLiteral("A-a"));
    m_chbShif->setCheckable(true);
    for (int i = 0; i < kLoginDigitKeys; ++i) {
        TouchButton* k = makeButton(m_pbZKey, QStringLiteral("cmd1all_%1").arg(i), loginDigitCaption(i));
        // The shift key is read at the moment of the click, so switching it changes what the keys
        // type without reconnecting them. The index is captured by value because the loop variable
        // is gone by then.
        connect(k, &QPushButton::clicked, this,
                [this, i] { sendKey(loginDigitText(i, m_chbShif->isChecked())); });
        m_cmd1all.append(k);
    }
    for (int i = 0; i < kLoginLetterKeys; ++i) {
        TouchButton* k = makeButton(m_pbBKey, QStringLiteral("cmd1allB_%1").arg(i), loginLetterCaption(i));
        k->setProperty("Tag", loginLetterText(i, false));
        connect(k, &QPushButton::clicked, this,
                [this, i] { sendKey(loginLetterText(i, m_chbShif->isChecked())); });
        m_cmd1allB.append(k);
    }
    connect(m_btnLogin, &QPushButton::clicked, this, &Login::checkLogin);
    connect(m_cmdExit, &QPushButton::clicked, this, &Login::cmdExit_Click);
    connect(m_cmdKey, &QPushButton::clicked, this, &Login::cmdKey_Click);
    connect(m_image2, &QPushButton::clicked, this, &Login::Image2_Click);
    connect(m_cmdClear, &QPushButton::clicked, this, &Login::cmdClear_Click);
    connect(m_cmdSpace, &QPushButton::clicked, this, [this] { sendKey(QStringLiteral(" ")); });
}

Login::~Login() {
    // Must run here, while the line edit still exists: child widgets are deleted later, by the
    // base class destructor.
    wipePasswordField(m_txtPass);
    // The comparison keeps a newer login window registered when an older one is destroyed after
    // it.
    if (g_login == this) g_login = nullptr;
}

Login* Login::instance() {
    return g_login.data();
}

// The returned window may already be scheduled for deletion. Test isUnloaded() before going back
// to the event loop, as showAfterLogoff() does.
Login* Login::create(QWidget* parent) {
    auto* login = new Login(parent);
    login->load();
    return login;
}

void Login::setVisible(bool visible) {
    // A window that unloaded itself while loading is never shown.
    if (visible && m_unloaded) return;
    // show() and hide() both end up here, so the test above also catches a caller that shows the
    // window without looking at the result of load(). Hiding always passes.
    QWidget::setVisible(visible);
}

// Called from inside load(), so the object must outlive the call: deleteLater() leaves the
// deletion to the event loop. The flag is set first so that no later show() brings the window
// back.
void Login::unloadSelf() {
    m_unloaded = true;
    hide();
    if (g_login == this) g_login = nullptr;
    deleteLater();
}

// The order of the exits matters: the restart screen comes before any layout work, and the
// automatic login comes before the database connection, so that mode opens the POS without the
// connection test made here. Each exit that returns false has called unloadSelf() first.
bool Login::load() {
    // 1. The restart screen once the refresh counter is at its limit.
    if (intReloadCount >= kReloadLimit) {
        unloadSelf();
        pumpMessages();
        (new frmReloadForm)->show();
        blnReloadForm = true;
        return false;
    }
    // 2. A second instance never gets this far: the start-up holds the lock.
    // 3. Captions, pads, colours, size.
    translateForm(this);
    // Both pads start hidden; cmdKey_Click() toggles them.
    m_pbZKey->hide();
    m_pbBKey->hide();
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xE0, 0xE0, 0xE0));
    setPalette(pal);
    m_pbZKey->setPalette(pal);
    m_pbBKey->setPalette(pal);
    // 4. The waiter lock of the next POS session.
    intKellnerSchloss = static_cast<int>(
        waiterLockModeFromSettings(readSetting(QStringLiteral("KELLNERSCHLOSS"), QStringLiteral("KS")),
                                   readSetting(QStringLiteral("KELLNERSCHLOSS"), QStringLiteral("KSOUT"))));
    // Used only for the automatic login below. checkLogin() reads the context afresh at each
    // attempt, so a setting changed in the meantime counts there.
    const LoginContext context = currentLoginContext();
    // 5.-12. Places.
    applyLayout();
    pumpMessages();
    // 13. Single-operator mode without password: the POS opens at once.
    if (context.autoLogin()) {
        // On terminal 2 this gives "281", the same id that operatorIdFor() builds for staff member
        // 1. No password was typed, so the remembered one is cleared.
        strKellnerID = pseudoOperatorId(context.kassenId);
        strPass.clear();
        unloadSelf();
        frmMain::showPosScreen();
        return false;
    }
    // 14. The main database must be reachable.
    QString error;
    if (!connectDatabase(&error)) {
        systemMessage(getLangText(QStringLiteral("0099")) + QStringLiteral("\r\n") +
                          getLangText(QStringLiteral("0101")) + QStringLiteral("\r\n") + error,
                      getLangText(QStringLiteral("0099")), 3);
        unloadSelf();
        showDatabaseSettingsWindow();
        return false;
    }
    // 15. The tips window.
    if (readSettingInt(QStringLiteral("GLOBAL"), QStringLiteral("Status"), 0) == 1) showTips();
    return true;
}

// Recomputes the layout and places everything anew, so it can be called again for another size.
// The default QSize() is invalid and selects the primary screen; without a screen 1024 x 768 is
// assumed.
void Login::applyLayout(QSize screenPx) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect geometry = screenPx.isValid() ? QRect(QPoint(0, 0), screenPx)
                           : screen           ? screen->geometry()
                                              : QRect(0, 0, 1024, 768);
    LoginLayoutInput in;
    in.screenWidthPx = geometry.width();
    in.screenHeightPx = geometry.height();
    // Zero or negative font settings fall back to 14 and 12. On a screen 600 pixels high, where fy
    // is 0.8, those give button font 11 (11.2 rounded) and label font 10 (9.6 rounded), while the
    // pad keys get 14 + 4 = 18 unscaled.
    in.btnFont = intKassenBtnFont > 0 ? intKassenBtnFont : 14;
    in.formFont = intKassenFormFont > 0 ? intKassenFormFont : 12;
    // At 1024 x 768 the window is 15360 twips wide, so the 8190 wide panel starts at (15360 -
    // 8190) / 2 = 3585 twips, which is pixel 239.
    m_layout = computeLoginLayout(in);
    setGeometry(geometry);
    place(m_pbHG, m_layout.pbHG);
    // Takes the panel's pixel size, so the panel has to be placed first. The same holds for the
    // password box inside m_pbPass further down.
    m_hgPicture->setGeometry(QRect(QPoint(0, 0), m_pbHG->size()));
    m_hgPicture->setPixmap(QPixmap(appPath(QStringLiteral("images/login_hg.jpg"))));
    // The picture fills the whole panel and would cover the controls if it were above them.
    m_hgPicture->lower();
    place(m_pbZKey, m_layout.pbZKey);
    place(m_pbBKey, m_layout.pbBKey);
    place(m_btnLogin, m_layout.btnLogin);
    place(m_cmdExit, m_layout.cmdExit);
    m_btnLogin->setFontSize(m_layout.buttonFont);
    m_cmdExit->setFontSize(m_layout.buttonFont);
    place(m_pbPass, m_layout.pbPass);
    m_txtPass->setGeometry(QRect(QPoint(0, 0), m_pbPass->size()));
    place(m_cmdKey, m_layout.cmdKey);
    place(m_lblPass, m_layout.lblPass);
    place(m_imgErr, m_layout.imgErr);
    place(m_lblErr, m_layout.lblErr);
    place(m_image2, m_layout.Image2);
    for (QLabel* l : {m_lblPass, m_lblErr}) {
        QFont f = l->font();
        f.setPointSize(m_layout.labelFont);
        l->setFont(f);
    }
    layoutLoginKeyboard();
}

// Needs a computed m_layout: before applyLayout() its key lists are empty and the indexing below
// would run out of range. computeLoginLayout() supplies 16 digit and 30 letter places, so the pads
// must not have more keys than that.
void Login::layoutLoginKeyboard() {
    place(m_cmdClear, m_layout.cmdClear);
    place(m_cmdSpace, m_layout.cmdSpace);
    place(m_chbShif, m_layout.chbShif);
    for (TouchButton* b : {m_cmdClear, m_cmdSpace, m_chbShif})
        b->setFontSize(m_layout.keyFont);
    for (int i = 0; i < m_cmd1all.size(); ++i) {
        place(m_cmd1all[i], m_layout.cmd1all[i]);
        m_cmd1all[i]->setFontSize(m_layout.keyFont);
        // Does not open the pad: a key shown inside a hidden pad stays invisible until the pad
        // itself is shown.
        m_cmd1all[i]->show();
    }
    for (int i = 0; i < m_cmd1allB.size(); ++i) {
        place(m_cmd1allB[i], m_layout.cmd1allB[i]);
        m_cmd1allB[i]->setFontSize(m_layout.keyFont);
        m_cmd1allB[i]->show();
    }
}

void Login::showTips() {
    auto* tip = new frmTip;
    // The login's own: above it only, never above the windows that open later.
    ownWindow(tip, this);
    // The layout is in twips, the tip window is moved in pixels, at 15 twips each. At 1024 x 768
    // the panel is 546 x 312 pixels, which puts the tip at x = 512 - 273 + 113.3 = 352 and y = 384
    // - 156 - 120 = 108.
    const double hgW = m_layout.pbHG.width() / 15.0;
    const double hgH = m_layout.pbHG.height() / 15.0;
    const QRect screen = geometry();
    tip->move(int(screen.width() / 2 - hgW / 2 + 1700 / 15.0),
              int(screen.height() / 2 - hgH / 2 - 1800 / 15.0));
    tip->show();
    tip->raise();
}

void Login::showError() {
    m_imgErr->show();
    m_lblErr->show();
}

void Login::checkLogin() {
    // A copy of the password separate from the box. Each way out of this method has to wipe it,
    // and the box is handled on its own.
    QString typed = m_txtPass->text();
    const LoginDecision d = decideLogin(typed, currentLoginContext(), findStaff);
    if (d.route == LoginRoute::Unreachable) {
        // Nobody is refused for a password that could not be checked.
        wipeText(typed);
        wipePasswordField(m_txtPass);
        MsgCstm(kLoginUnreachableText, getLangText(QStringLiteral("0046")), 3, 1, false,
                {QStringLiteral("Ok")});
        return;
    }
    if (d.route == LoginRoute::Refused) {
        wipeText(typed);
        showError();
        // False for a text of blanks, which is refused without a look-up: the error mark appears
        // but the box keeps its content. Only a password belonging to a row without a staff id
        // brings a journal text here; an unknown password leaves none.
        if (d.clearPasswordBox) wipePasswordField(m_txtPass);
        if (!d.journalText.isEmpty()) writeJournal(d.journalText);
        return;
    }
    // Set before the switch, so the operator is already known when the next window opens.
    strKellnerID = d.operatorId;
    writeJournal(d.journalText);
    // The waiter lock recognises the password again without keeping it.
    strPass.remember(typed);
    // Only after remember(), which still needs the text.
    wipeText(typed);
    wipePasswordField(m_txtPass);
    switch (d.route) {
    case LoginRoute::PosScreen:
        frmMain::showPosScreen();
        break;
    // For a member with Status 1 and the office right when the terminal is in single-operator mode
    // or has status 2; otherwise such a member gets the back office.
    case LoginRoute::PosScreenAfterSplash:
        frmSetup::showSplash();
        pumpMessages();
        frmMain::showPosScreen();
        break;
    case LoginRoute::BackOffice: {
        QWidget* office = createPosWindow(poswindows::BackOffice);
        // Its "Kasse" command opens the POS screen.
        setPlaceholderWayBack(office, [] { frmMain::showPosScreen(); });
        office->show();
        office->raise();
        break;
    }
    // Both have returned above; they are listed so that the switch names each route.
    case LoginRoute::Refused:
    case LoginRoute::Unreachable:
        break;
    }
    pumpMessages();
    // Hidden, not unloaded: g_login stays set and the next log-off finds this window again.
    hide();
}

void Login::Form_KeyPress(int keyAscii) {
    if (keyAscii == 13) checkLogin();
}

// Return typed in the password box arrives here because QLineEdit passes that key on to its
// parents. The keypad's Enter is treated alike.
void Login::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Form_KeyPress(13);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Login::cmdKey_Click() {
    // The digit pad decides for both, which keeps them in step. isHidden() looks at the pad's own
    // flag, so the answer does not depend on whether the login window is visible.
    const bool show = m_pbZKey->isHidden();
    m_pbZKey->setVisible(show);
    m_pbBKey->setVisible(show);
    m_txtPass->setFocus();
}

void Login::cmdExit_Click() {
    // Ends the program at once: no end dialog, no audit line.
    wipePasswordField(m_txtPass);
    endProgram(0);
}

void Login::closeEvent(QCloseEvent* event) {
    if (event->spontaneous()) {
        // The window system's close (close box, Alt+F4) is "abbrechen".
        event->ignore();
        // Deferred so that the close event is finished before the program ends. With this as
        // context, the call is dropped if the window is destroyed first.
        QTimer::singleShot(0, this, &Login::cmdExit_Click);
        return;
    }
    // A close() from the program itself is not spontaneous and takes the normal way.
    QWidget::closeEvent(event);
}

void Login::Image2_Click() {
    showTips();
}

void Login::cmdClear_Click() {
    wipePasswordField(m_txtPass);
}

void Login::sendKey(const QString& text) {
    // Clicking a pad key can take the focus, so it goes back to the box and typing on the real
    // keyboard can continue.
    m_txtPass->setFocus();
    typeTextInto(m_txtPass, text);
}

void Login::showAfterLogoff() {
    // A window that is still loaded is reused without running load() again, so the restart limit,
    // automatic login and database test apply only when a new one is created.
    Login* login = g_login.data();
    if (!login) {
        login = create();
        // The load has already opened another window in its place, so there is nothing to show.
        if (login->isUnloaded()) return;
    }
    wipePasswordField(login->m_txtPass);
    login->show();
    login->raise();
    login->activateWindow();
    login->m_txtPass->setFocus();
}
