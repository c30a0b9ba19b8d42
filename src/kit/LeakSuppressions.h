#pragma once

namespace tovik::kit {

// What the leak checker must not report of the libraries we link, for programs and
// test processes built with it (each returns this from __lsan_default_suppressions).
// Fontconfig keeps its internal pointers as offsets, which the leak checker cannot
// follow, so everything it holds would be reported as lost; D-Bus, which SDL's video
// starts, keeps its connection data for the process.
inline constexpr const char* kThirdPartyLeakSuppressions = "leak:libfontconfig.so\nleak:libdbus-1.so\n";

}  // namespace tovik::kit
