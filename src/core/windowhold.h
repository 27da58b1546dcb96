#pragma once

#include <functional>

class QRect;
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

// Makes `window` (a top-level window) belong to `owner`'s window without
// becoming its child: it is transient for the owner (a plain window becomes
// a dialog window, the kind whose owner X11 honours), so a window manager
// keeps it above the owner (a touch on the full-screen POS screen does not
// bury it), it offers no minimise (a full-screen till has no task bar to
// bring it back from), and it closes when the owner is hidden by the program,
// closed or destroyed.  Not a child, so the owner's disabling while the
// window is open does not disable the window itself.  Call before the first
// show.
void ownWindow(QWidget* window, QWidget* owner);
// The window `window` belongs to (ownWindow), nullptr when none or gone.
QWidget* windowOwner(const QWidget* window);

// The room for a window's own area on its screen: the screen's available
// area (less panels and docks) less the window system's frame around the
// window (title bar, borders) as far as it is known (once the window manager
// framed the shown window; none before).  A window laid out in this room
// ends on the screen with its frame.
QRect windowClientRoom(const QWidget* window);
// Moves a shown top-level window whose frame reaches past its screen's
// available area back inside (a frame taller than the area: its top edge at
// the area's top).  Returns true when it moved.
bool moveFrameOntoScreen(QWidget* window);
// Keeps a top-level window whole on its screen under a window manager: each
// time it is shown, moved or framed, a frame taller than the available area
// makes the window lower (down to its minimum height), and a frame past the
// area's edges brings it back inside.
void keepWindowOnScreen(QWidget* window);

// While one lives, the program waits inside a step (a print, a pause, a
// pump of the screen's events) with the window system's events running: the
// window system's close (close box, Alt+F4) of any window but an open modal
// box is refused, as it is refused while a modal box is open, so no window
// leaves while its own code still runs below the wait.  Nests.
class ScreenWait {
public:
    ScreenWait();
    ~ScreenWait();
    ScreenWait(const ScreenWait&) = delete;
    ScreenWait& operator=(const ScreenWait&) = delete;
    // A wait is running.
    static bool active();
};
