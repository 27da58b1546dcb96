#pragma once

#include <QHash>
#include <QSet>
#include <QString>

#include "pos/secrettext.h"

// The waiter lock: a waiter logs off by typing a code (or drawing a key card
// through a reader that types like a keyboard) and Enter.  The screen keeps a
// tiny hidden box focused for the code and polls the keys every 500 ms; a
// tick in which no key was newly held down empties the box, so a code must be
// typed and confirmed within about half a second.  A key held across a tick
// adds its name in brackets to the box, which spoils the code on purpose.
enum class WaiterLockMode {
    OwnPassword = 0, // KELLNERSCHLOSS/KSOUT = "pass": the waiter's login password
    FixedCode = 1,   // any other KSOUT: that text, without regard to case
    Off = 2          // KELLNERSCHLOSS/KS is not "1"
};

// intKellnerSchloss from the settings KELLNERSCHLOSS/KS and KSOUT.
WaiterLockMode waiterLockModeFromSettings(const QString& ks, const QString& ksout);

// Virtual key codes as the poll names them: "0".."9" and "A".."Z" (48..90),
// the number pad 96..105 ("NUM 0".."NUM 9") and its signs, F1..F24 (112..135).
// -1 for a key the poll does not look at.
int virtualKeyFromQt(int qtKey, bool keypad);

class WaiterLock {
public:
    WaiterLock() = default;

    void setMode(WaiterLockMode mode) { m_mode = mode; }
    WaiterLockMode mode() const { return m_mode; }
    bool isOn() const { return m_mode != WaiterLockMode::Off; }
    // strPass (mode 0) and KELLNERSCHLOSS/KSOUT (mode 1).
    void setCodes(const RememberedSecret& ownPassword, const QString& fixedCode);
    void clearOwnPassword() { m_ownPassword.clear(); }

    // Key state as the screen sees it before its controls (key preview).
    // `id` tells a key's release apart when its code changed with the shift
    // state (the native scan code; 0 when there is none).
    void keyDown(int virtualKey, quint32 id = 0);
    void keyUp(int virtualKey, quint32 id = 0);
    void releaseAllKeys();

    // What the hidden box receives while it has the focus.
    void typed(const QString& text);
    void backspace();
    QString box() const { return m_box; }
    void clearBox() { m_box.clear(); }

    // One tick of the 500 ms poll (pollHiddenKeys): the first key, in the
    // poll's order, that is down now and was pressed since it was last asked
    // for, is appended as "[name]" CR LF; with no such key the box is emptied.
    void tick();

    // Enter: true when the lock is on and the box holds the code; the box is
    // then emptied and the caller logs the operator off.  An empty code never
    // matches, so a lock without a code cannot log anyone off by Enter alone.
    bool confirm();

    // The poll's name of a virtual key ("A", "NUM 1", "F5"); empty for one it
    // does not name.
    static QString keyName(int virtualKey);

private:
    bool countsNow(int virtualKey);

    WaiterLockMode m_mode = WaiterLockMode::Off;
    RememberedSecret m_ownPassword;
    QString m_fixedCode;
    QString m_box;
    QSet<int> m_down;
    QSet<int> m_pressedSinceAsked;
    QHash<quint32, int> m_downById;
};
