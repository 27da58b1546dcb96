#pragma once

#include <functional>

class QWidget;

// A window that disables another while it is open gives it back on every way
// it ends: its keys, Escape and the window's close hide it, a log-off or the
// screen's unload closes it, or it is deleted.  All of them pass through the
// hold, which enables what lies behind once, when the window is hidden by the
// program (not when the window system only minimises it) or destroyed.
//
// `setBehindEnabled(false)` runs now; `setBehindEnabled(true)` once, at the
// end.  The function form serves windows whose opener reaches the window
// behind by name (the POS screen, which may be gone by then).
void holdWhileOpen(QWidget* window, std::function<void(bool enabled)> setBehindEnabled);
void holdWhileOpen(QWidget* window, QWidget* behind);
