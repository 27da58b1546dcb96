#include "pos/waiterlock.h"

#include <Qt>

WaiterLockMode waiterLockModeFromSettings(const QString& ks, const QString& ksout) {
    if (ks != QLatin1String("1")) return WaiterLockMode::Off;
    return ksout == QLatin1String("pass") ? WaiterLockMode::OwnPassword : WaiterLockMode::FixedCode;
}

int virtualKeyFromQt(int qtKey, bool keypad) {
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return keypad ? 96 + (qtKey - Qt::Key_0) : qtKey;
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return qtKey;
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return 112 + (qtKey - Qt::Key_F1);
    if (keypad) {
        switch (qtKey) {
        case Qt::Key_Asterisk:
            return 106;
        case Qt::Key_Plus:
            return 107;
        case Qt::Key_Minus:
            return 109;
        case Qt::Key_Period:
        case Qt::Key_Comma:
            return 110;
        case Qt::Key_Slash:
            return 111;
        default:
            break;
        }
    }
    return -1;
}

void WaiterLock::setCodes(const RememberedSecret& ownPassword, const QString& fixedCode) {
    m_ownPassword = ownPassword;
    m_fixedCode = fixedCode;
}

void WaiterLock::keyDown(int virtualKey, quint32 id) {
    if (virtualKey < 0) return;
    m_down.insert(virtualKey);
    m_pressedSinceAsked.insert(virtualKey);
    if (id != 0) m_downById.insert(id, virtualKey);
}

void WaiterLock::keyUp(int virtualKey, quint32 id) {
    if (id != 0) {
        const auto it = m_downById.find(id);
        if (it != m_downById.end()) {
            m_down.remove(it.value());
            m_downById.erase(it);
        }
    }
    if (virtualKey >= 0) m_down.remove(virtualKey);
}

void WaiterLock::releaseAllKeys() {
    m_down.clear();
    m_downById.clear();
}

void WaiterLock::typed(const QString& text) {
    for (const QChar c : text) {
        if (c.isPrint()) m_box.append(c);
    }
}

void WaiterLock::backspace() {
    m_box.chop(1);
}

QString WaiterLock::keyName(int vk) {
    if (vk >= 48 && vk <= 90) return QString(QChar(vk));
    // The number-pad digits and signs, and above them everything up to 138, are
    // asked for as "NUM " and the character 48 codes lower.
    if (vk >= 96 && vk <= 138) return QStringLiteral("NUM ") + QChar(vk - 48);
    return QString();
}

bool WaiterLock::countsNow(int vk) {
    // Asking for a key clears its "pressed since" mark, as the system's own
    // key-state query does.
    const bool pressedSince = m_pressedSinceAsked.remove(vk);
    return pressedSince && m_down.contains(vk);
}

void WaiterLock::tick() {
    // Each character code is asked for twice: as the key itself and 48 codes
    // higher (the number pad); this also covers F1..F16 (112..127), which the
    // poll therefore names "NUM @" .. "NUM O".
    for (int c = 48; c <= 90; ++c) {
        for (const int vk : {c, c + 48}) {
            if (countsNow(vk)) {
                m_box += QLatin1Char('[') + keyName(vk) + QStringLiteral("]\r\n");
                return;
            }
        }
    }
    m_box.clear();
}

bool WaiterLock::confirm() {
    bool match = false;
    switch (m_mode) {
    case WaiterLockMode::OwnPassword:
        match = m_ownPassword.matches(m_box);
        break;
    case WaiterLockMode::FixedCode:
        match = !m_fixedCode.isEmpty() && m_box.compare(m_fixedCode, Qt::CaseInsensitive) == 0;
        break;
    case WaiterLockMode::Off:
        break;
    }
    if (match) m_box.clear();
    return match;
}
