#pragma once

#include <QSize>
#include <QString>

class QWidget;

// Runs one test function of the running test program once more in a child
// under a real window manager: a private X server (Xvfb) of the given size
// with openbox framing its windows (title bars, WM_DELETE_WINDOW), on the xcb
// platform.  Returns an empty string when the child passed, else what went
// wrong with its output.  `skipped` is set (and "" returned) where Xvfb or
// openbox is not installed.
QString runUnderWindowManager(QSize screen, const QString& testFunction, bool* skipped);

// True in the child that runUnderWindowManager started.
bool underWindowManager();

// Waits until the window manager framed the shown `window` and its frame
// lies inside the screen's available area: "" then, else where the frame
// is (after a few seconds).
QString waitForFrameOnScreen(QWidget* window);
