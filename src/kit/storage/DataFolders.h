#pragma once

#include <filesystem>

namespace tovik::kit::storage {

// The one data folder of the client and the standard folders inside it.
// The data folder is $TOVIK_HOME, else $XDG_DATA_HOME/tovik, else
// ~/.local/share/tovik; it is read again on every call, so tests may point it
// elsewhere. Each call creates the folder (owner access only) when it is missing.
// Safe from any thread. (The files shipped with the program are kit::Bundle's;
// resourcesFolder() holds what the client itself keeps beside its documents.)
std::filesystem::path dataFolder();
std::filesystem::path documentsFolder();
std::filesystem::path cachesFolder();
std::filesystem::path resourcesFolder();

}  // namespace tovik::kit::storage
