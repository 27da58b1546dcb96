#pragma once

#include <QRect>
#include <QString>

class QWidget;

// What the dialogs over an open order (payment, move) ask of the POS screen
// while it is loaded; without a screen they do nothing.

// Where such a dialog opens: the screen's order panel, in screen pixels;
// 800 x 600 at the origin without a screen.
QRect orderDialogArea();
// Writes a command word into the screen's command box.
void postPosCommand(const QString& word);
void setPosScreenEnabled(bool enabled);
// Disables the POS screen until `window` ends, however it ends, and makes the
// window the screen's own (ownWindow of core/windowhold.h).
void holdPosScreen(QWidget* window);
// Shows `window` as the POS screen's own window, above it and active.
void showOverPosScreen(QWidget* window);
