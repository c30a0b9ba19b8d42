#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tovik::kit {

// The read-only files shipped with the program: host tables, keys, root
// certificates, string tables, default settings. They live in one folder:
// $TOVIK_RESOURCES when set (a deployment or a test points it elsewhere), else
// the resources folder the program was built with. Safe from any thread.
class Bundle {
public:
    static std::filesystem::path resourcesFolder();
    // The path of resource "name.type" (type without the dot; empty for none), or
    // nothing when no such file or folder exists.
    static std::optional<std::filesystem::path> resourcePath(const std::string& name, const std::string& type);
    // The same inside the resources folder's subfolder `directory` (one name, such as "sounds").
    static std::optional<std::filesystem::path> resourcePath(const std::string& name, const std::string& type,
                                                             const std::string& directory);
};

}  // namespace tovik::kit
