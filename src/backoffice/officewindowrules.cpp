/*
 * Returns the minimum size when either side is at or below it, unless minimized or already exactly
 * there.
 */
#include "backoffice/officewindowrules.h"

std::optional<QSize> officeWindowSizeAfterResize(const QSize& size, bool minimized) {
    const QSize minimum = officeMinimumSize();
    if (size.width() > minimum.width() && size.height() > minimum.height()) return std::nullopt;
    if (minimized || size == minimum) return std::nullopt;
    return minimum;
}
