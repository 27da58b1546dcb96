#include "pos/orderdialogs.h"

#include "core/windowhold.h"
#include "pos/frmmain.h"
#include "pos/orderpanel.h"

QRect orderDialogArea() {
    frmMain* screen = frmMain::instance();
    if (!screen) return QRect(0, 0, 800, 600);
    QWidget* panel = screen->orderPanel();
    return QRect(panel->mapToGlobal(QPoint(0, 0)), panel->size());
}

void postPosCommand(const QString& word) {
    if (frmMain* s = frmMain::instance()) s->postCommand(word);
}

void setPosScreenEnabled(bool enabled) {
    if (frmMain* s = frmMain::instance()) s->setEnabled(enabled);
}

void holdPosScreen(QWidget* window) {
    // The window stays above the screen it disables and goes with it.
    ownWindow(window, frmMain::instance());
    // By name: a screen already gone (or going) is not touched.
    holdWhileOpen(window, setPosScreenEnabled);
}

void showOverPosScreen(QWidget* window) {
    ownWindow(window, frmMain::instance());
    window->show();
    window->raise();
    window->activateWindow();
}
