#pragma once

#include "pos/floorlevels.h"

#include <optional>

class QWidget;

// The font of a level's tables: family, size, bold, italic, strikethrough,
// underline and text colour in one dialog (the system font dialog has no
// colour).  nullopt when cancelled.
std::optional<EbeneFont> chooseEbeneFont(QWidget* owner, const EbeneFont& current);
