#pragma once

#include "pos/loginlayout.h"
#include "pos/loginrules.h"

#include <QList>
#include <QWidget>

class QLabel;
class QLineEdit;
class TouchButton;

// The login window: a waiter or cashier identifies with a password, typed on
// the keyboard or on the window's own touch pads.  A successful login sets the
// operator id and opens the POS screen or the back office; the window then
// hides and comes back at the next log-off.
class Login : public QWidget {
    Q_OBJECT
public:
    explicit Login(QWidget* parent = nullptr);
    ~Login() override;

    // The login window while it is loaded, else nullptr.
    static Login* instance();
    // The window as the start-up shows it: loaded, or (when its load opened
    // the POS screen at once or the database settings) already on its way out.
    static Login* create(QWidget* parent = nullptr);
    // After a log-off: shows the window (loading it when it is not), empties
    // and focuses the password box.
    static void showAfterLogoff();

    // The load; false when the window unloaded itself (automatic login,
    // database failure, restart screen).
    bool load();
    bool isUnloaded() const { return m_unloaded; }

    void checkLogin();
    void Form_KeyPress(int keyAscii);
    void cmdKey_Click();
    void cmdExit_Click();
    void Image2_Click();
    void cmdClear_Click();
    void sendKey(const QString& text);
    void layoutLoginKeyboard();

    // For the finder of the staff (tests give their own).
    StaffFinder findStaff = findLoginStaff;

    QLineEdit* txtPass() const { return m_txtPass; }
    QWidget* pbHG() const { return m_pbHG; }
    QWidget* pbZKey() const { return m_pbZKey; }
    QWidget* pbBKey() const { return m_pbBKey; }
    QLabel* lblErr() const { return m_lblErr; }
    QLabel* imgErr() const { return m_imgErr; }
    TouchButton* btnLogin() const { return m_btnLogin; }
    TouchButton* digitKey(int index) const { return m_cmd1all.value(index); }
    TouchButton* letterKey(int index) const { return m_cmd1allB.value(index); }
    TouchButton* shiftKey() const { return m_chbShif; }
    const LoginLayout& layout() const { return m_layout; }
    // Lays the window out for a screen of this size (pixels); an empty size
    // takes the primary screen's.
    void applyLayout(QSize screenPx = QSize());

    void setVisible(bool visible) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void unloadSelf();
    void showError();
    void showTips();

    LoginLayout m_layout;
    bool m_unloaded = false;
    QWidget* m_pbHG;
    QLabel* m_hgPicture;
    QWidget* m_pbPass;
    QLineEdit* m_txtPass;
    QLabel* m_lblPass;
    TouchButton* m_btnLogin;
    TouchButton* m_cmdExit;
    TouchButton* m_cmdKey;
    TouchButton* m_image2;
    QLabel* m_imgErr;
    QLabel* m_lblErr;
    QWidget* m_pbZKey;
    QWidget* m_pbBKey;
    TouchButton* m_cmdClear;
    TouchButton* m_cmdSpace;
    TouchButton* m_chbShif;
    QList<TouchButton*> m_cmd1all;
    QList<TouchButton*> m_cmd1allB;
};
