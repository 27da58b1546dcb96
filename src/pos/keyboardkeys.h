#pragma once

#include <QString>

class QWidget;

// What the keys of the on-screen keyboards type.  A key types into the
// focused field through a key event, as a hardware key would, so the field's
// own rules (masking, validators, selection) apply.

// The German keyboard of the POS screen: 44 character keys in 4 rows of 11.
constexpr int kPosKeyboardKeys = 44;
// The caption (and Tag) of a key: its unshifted character.
QString posKeyboardCaption(int index);
// The text a key types; with shift the capital (ü -> Ü, "," -> ";", "." -> ":").
// Empty for an index outside 0..43.
QString posKeyboardText(int index, bool shift);

// The login window's digit pad (16 keys, 4 columns) and letter pad (30 keys).
constexpr int kLoginDigitKeys = 16;
constexpr int kLoginLetterKeys = 30;
QString loginDigitCaption(int index);
QString loginDigitText(int index, bool shift);
QString loginLetterCaption(int index); // the capital letter
QString loginLetterText(int index, bool shift);

// Types `text` into `target` as key events (press and release per
// character), processed before the call returns.  Does nothing without a
// target.
void typeTextInto(QWidget* target, const QString& text);
