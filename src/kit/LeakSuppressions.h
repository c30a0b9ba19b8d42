#pragma once

namespace tovik::kit {

// What the leak checker must not report of the libraries we link, for programs and
// test processes built with it (each returns this from __lsan_default_suppressions).
// Fontconfig keeps its internal pointers as offsets, which the leak checker cannot
// follow, so everything it holds would be reported as lost; D-Bus, which SDL's video
// starts, keeps its connection data for the process.
inline constexpr const char* kThirdPartyLeakSuppressions = "leak:libfontconfig.so\nleak:libdbus-1.so\n";

// What the thread checker must not report of those libraries (each program and test
// process returns this from __tsan_default_suppressions). Pango hands its fontconfig
// work to threads of its own and waits for them through glib's futex-based locks,
// which the thread checker cannot see, so it would report every access that this
// hand-over orders. Pango also shapes every thread's text in one cached harfbuzz
// buffer, taken and given back under such a lock (a try-lock; a thread that finds it
// taken shapes in a buffer of its own); pango's frames do not show, harfbuzz's do.
// Cairo keeps pools of the objects a drawing frees (its patterns among them) and
// hands them to the next drawing on any thread through atomic operations, which the
// checker cannot see either: two threads that each draw into their own surface (the
// window, and a test network painting pictures on its web threads) seem to share them.
inline constexpr const char* kThirdPartyRaceSuppressions =
    "race:libfontconfig.so\n"    // fontconfig's sets, filled on pango's threads
    "race:libpangoft2-1.0.so\n"  // pango's font maps, read after the hand-over
    "race:libglib-2.0.so\n"      // glib's thread data, freed after those threads end
    "race:libharfbuzz.so\n"      // pango's shared shaping buffer, used under its lock
    "race:libcairo.so\n";        // cairo's pools of freed objects, taken atomically

}  // namespace tovik::kit
