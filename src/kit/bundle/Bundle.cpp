#include "kit/bundle/Bundle.h"

#include <cstdlib>
#include <system_error>

namespace tovik::kit {

std::filesystem::path Bundle::resourcesFolder() {
    const char* overridden = std::getenv("TOVIK_RESOURCES");
    if (overridden != nullptr && *overridden != '\0') return overridden;
    return TOVIK_RESOURCES_DIR;
}

std::optional<std::filesystem::path> Bundle::resourcePath(const std::string& name, const std::string& type) {
    // A name that could leave the folder is no resource of ours.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") return std::nullopt;
    std::filesystem::path path = resourcesFolder() / (type.empty() ? name : name + "." + type);
    std::error_code error;
    if (!std::filesystem::exists(path, error)) return std::nullopt;
    return path;
}

}  // namespace tovik::kit
