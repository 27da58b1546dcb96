#pragma once

// The steps of a screen test from the login window to the POS screen.

#include "core/programstate.h"
#include "pos/frmmain.h"
#include "pos/login.h"
#include "pos/touchbutton.h"

#include <QCoreApplication>
#include <QSize>
#include <QTest>

// The login window laid out for `screen` and shown; nullptr when it could
// not be made.
inline Login* showLoginAt(const QSize& screen) {
    Login* login = Login::create();
    if (!login || login->isUnloaded()) return nullptr;
    login->applyLayout(screen);
    login->show();
    return login;
}

// Types `password` and presses the login key: the POS screen that opens.
inline frmMain* logIn(Login* login, const QString& password) {
    login->txtPass()->setText(password);
    QTest::mouseClick(login->btnLogin(), Qt::LeftButton);
    return frmMain::instance();
}

// Closes the POS screen and the login window when the test leaves.
struct PosScreenCloser {
    frmMain* screen;
    ~PosScreenCloser() {
        if (!screen) return;
        screen->close();
        delete Login::instance();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        strKellnerID.clear();
    }
};
