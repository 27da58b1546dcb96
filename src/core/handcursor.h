#pragma once

#include <QCursor>

// The hand pointer of touch controls: the picture images\Hand.ico of the
// program folder, or the system's pointing hand when it is missing or
// unreadable.
QCursor programHandCursor();
