#pragma once

#include <QSize>
#include <optional>

// Sizes of the back-office window.  The page layouts count in twips
// (15 twips = 1 pixel); the window works in pixels.
constexpr int kTwipsPerPixel = 15;
constexpr int twipsToPixels(double twips) {
    return int(twips / kTwipsPerPixel + (twips >= 0 ? 0.5 : -0.5));
}

// The smallest size the pages are laid out for: 12000 x 9000 twips.
inline QSize officeMinimumSize() {
    return QSize(12000 / kTwipsPerPixel, 9000 / kTwipsPerPixel);
}

// After the user resized the window: a window that is not both wider and
// higher than the minimum is set to exactly the minimum (both sides, also
// when only one was too small); a minimised window keeps its size.  nullopt
// when the size stays.
std::optional<QSize> officeWindowSizeAfterResize(const QSize& size, bool minimized);
