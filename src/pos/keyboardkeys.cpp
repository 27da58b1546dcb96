/*
 * Maps the key indexes of three on-screen pads to captions and typed text, and delivers text to a
 * widget as key events. Each text function starts from its pad's caption function, so the range
 * check is made there and an index out of range ends as an empty string.
 */
#include "pos/keyboardkeys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {

// Row by row: digits and ß, then the three letter rows of the German layout,
// then the signs.
const QString kPosKeys = QStringLiteral("1234567890\u00DFqwertzuiop\u00FCasdfghjkl\u00F6\u00E4yxcvbnm,.-+");

// Four keys per row, so index 13 is "," and index 14 is "."; loginDigitText names these two by
// number and must follow any reordering.
const char* const kLoginDigitCaptions[kLoginDigitKeys] = {"1", "2", "3", "+", "4", "5", "6", "-",
                                                          "7", "8", "9", "*", "0", ",", ".", "/"};

const QString kLoginLetters = QStringLiteral("QWERTZUIOPASDFGHJKL\u00DCYXCVBNM\u00D6\u00C4\u00DF");

QString shifted(QChar c) {
    if (c == QLatin1Char(',')) return QStringLiteral(";");
    if (c == QLatin1Char('.')) return QStringLiteral(":");
    if (c == QChar(0x00DF)) // ß has no capital on this keyboard
        return QString(c);
    return QString(c.toUpper());
}

} // namespace

QString posKeyboardCaption(int index) {
    if (index < 0 || index >= kPosKeyboardKeys) return QString();
    return QString(kPosKeys.at(index));
}

QString posKeyboardText(int index, bool shift) {
    const QString caption = posKeyboardCaption(index);
    if (caption.isEmpty() || !shift) return caption;
    return shifted(caption.at(0));
}

QString loginDigitCaption(int index) {
    if (index < 0 || index >= kLoginDigitKeys) return QString();
    return QString::fromLatin1(kLoginDigitCaptions[index]);
}

// Shift changes just the two signs: index 13 gives ";" and 14 gives ":". Both lie inside the
// table, so the caption has a first character to read.
QString loginDigitText(int index, bool shift) {
    const QString caption = loginDigitCaption(index);
    if (shift && (index == 13 || index == 14)) return shifted(caption.at(0));
    return caption;
}

QString loginLetterCaption(int index) {
    if (index < 0 || index >= kLoginLetterKeys) return QString();
    return QString(kLoginLetters.at(index));
}

// The table holds capitals, so here shift returns the caption as it is and the plain key is
// lowered.
QString loginLetterText(int index, bool shift) {
    const QString caption = loginLetterCaption(index);
    if (caption.isEmpty() || shift) return caption;
    return caption.toLower();
}

void typeTextInto(QWidget* target, const QString& text) {
    if (!target) return;
    for (const QChar c : text) {
        // Latin-1 key codes of Qt are the capital's code point.
        const int key = c.toUpper().unicode();
        // The text carries the case, not a modifier: "a" goes out as key 0x41 with text "a".
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(target, &release);
    }
}
