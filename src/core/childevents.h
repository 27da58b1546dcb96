#pragma once

class QWidget;

// A window or panel that watches its own children through an event filter
// (a click into a field, a field taking the focus) stops reacting to them
// once it is closing.  A close hides the window first and deletes it later;
// in between its fields still lose and take the focus and their events still
// arrive, and a reaction to them would work on a window that is going, or
// (when it runs the event loop) already gone.  Each such filter begins with
//
//     if (isClosing(this)) return QWidget::eventFilter(watched, event);
//
// Closing means: the widget, or one of its parents up to its window, was
// shown and is hidden again.  A window shown again reacts again; a window
// being built (not shown yet) reacts, so that its layout's first sizes reach
// the filter.
bool isClosing(const QWidget* owner);
