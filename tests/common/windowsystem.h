#pragma once

class QWidget;

// The window's close as the window system delivers it (WM_DELETE_WINDOW from
// a close box or Alt+F4): a spontaneous close event on the window.  A panel
// inside a window is closed as the program would.
void closeByWindowSystem(QWidget* window);

// The owner chain check of a window that disables another: true when
// `window` is transient for `behind` (directly or through its owners), so a
// window manager keeps it above.
bool isTransientFor(const QWidget* window, const QWidget* behind);
