/*
 * Turns a resource name into a path under the resources folder, or into nothing when the name is
 * not plain or no such entry exists. The folder is worked out afresh on each lookup and nothing is
 * cached.
 */
#include "kit/bundle/Bundle.h"

#include <cstdlib>
#include <system_error>

namespace tovik::kit {

std::filesystem::path Bundle::resourcesFolder() {
    const char* overridden = std::getenv("TOVIK_RESOURCES");
    // A variable set to the empty string counts as unset; otherwise lookups would become relative
    // to the working directory.
    if (overridden != nullptr && *overridden != '\0') return overridden;
    return TOVIK_RESOURCES_DIR;
}

namespace {

// A name that could leave its folder is no resource of ours.
bool isPlainName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

std::optional<std::filesystem::path> existing(const std::filesystem::path& folder, const std::string& name,
                                              const std::string& type) {
    if (!isPlainName(name)) return std::nullopt;
    // "ping" with type "wav" becomes "ping.wav"; with an empty type it stays "ping", without a
    // trailing dot.
    std::filesystem::path path = folder / (type.empty() ? name : name + "." + type);
    std::error_code error;
    // The error_code form does not throw: a path that cannot be examined counts as missing.
    if (!std::filesystem::exists(path, error)) return std::nullopt;
    return path;
}

}  // namespace

std::optional<std::filesystem::path> Bundle::resourcePath(const std::string& name, const std::string& type) {
    return existing(resourcesFolder(), name, type);
}

std::optional<std::filesystem::path> Bundle::resourcePath(const std::string& name, const std::string& type,
                                                          const std::string& directory) {
    // The subfolder gets the same check as the name, so "a/b" or ".." finds nothing.
    if (!isPlainName(directory)) return std::nullopt;
    return existing(resourcesFolder() / directory, name, type);
}

}  // namespace tovik::kit
