#include "kit/storage/DataFolders.h"

#include <cstdlib>
#include <system_error>

namespace tovik::kit::storage {
namespace {

std::filesystem::path fromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::filesystem::path(value) : std::filesystem::path();
}

std::filesystem::path ensured(std::filesystem::path folder) {
    std::error_code ignored;  // a folder that cannot be made shows up as a failed write later
    if (std::filesystem::create_directories(folder, ignored))
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ignored);
    return folder;
}

}  // namespace

std::filesystem::path dataFolder() {
    std::filesystem::path home = fromEnvironment("TOVIK_HOME");
    if (home.empty()) {
        std::filesystem::path xdg = fromEnvironment("XDG_DATA_HOME");
        if (xdg.empty()) xdg = fromEnvironment("HOME") / ".local" / "share";
        home = xdg / "tovik";
    }
    return ensured(home);
}

std::filesystem::path documentsFolder() { return ensured(dataFolder() / "documents"); }
std::filesystem::path cachesFolder() { return ensured(dataFolder() / "caches"); }
std::filesystem::path resourcesFolder() { return ensured(dataFolder() / "resources"); }

}  // namespace tovik::kit::storage
