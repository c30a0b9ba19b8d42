#pragma once

// The crypto library's exit handler frees its tables and locks while threads the
// process does not join (request completions, the global queues) may still hash, sign
// or open TLS with it. The handler is registered by whoever initialises the library
// first, and the web library does so from its own constructor, before any of ours
// runs: only a program's pre-initialisation entries come earlier.
//
// Include this in a program's main file only (a shared library may hold no such
// entry): it starts the library without an exit handler before any constructor.
namespace tovik::kit::net {

void startCryptoLibraryWithoutExitHandler();

namespace {
[[gnu::used, gnu::section(".preinit_array")]] void (*startCryptoLibraryFirst)() = &startCryptoLibraryWithoutExitHandler;
}  // namespace

}  // namespace tovik::kit::net
