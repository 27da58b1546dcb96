#pragma once

#include <QString>
#include <optional>

// A TCP port as stored or typed: digits only (blanks around them allowed),
// 1 to 65535; nullopt for anything else.
std::optional<int> parsePortNumber(const QString& text);
