#include "windowsystem.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QWidget>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>

void closeByWindowSystem(QWidget* window) {
    if (!window->isWindow() || !window->windowHandle()) {
        window->close();
        return;
    }
    QCloseEvent e;
    QSpontaneKeyEvent::setSpontaneous(&e);
    QCoreApplication::sendEvent(window->windowHandle(), &e);
}

bool isTransientFor(const QWidget* window, const QWidget* behind) {
    if (!window || !behind || !window->windowHandle() || !behind->window()->windowHandle()) return false;
    // The X11 window system takes the owner of dialogs and tool windows only
    // (a plain window is stacked on its own).
    if (window->windowType() == Qt::Window) return false;
    const QWindow* target = behind->window()->windowHandle();
    for (const QWindow* w = window->windowHandle()->transientParent(); w; w = w->transientParent())
        if (w == target) return true;
    return false;
}
