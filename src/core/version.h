#pragma once

// The program version that the settings, the schema upgrade and the settings
// migration compare against.
namespace kasse {
constexpr int versionMajor = 3;
constexpr int versionMinor = 4;
constexpr int versionRevision = 13;
inline constexpr const char* versionText = "3.4.13";
} // namespace kasse
