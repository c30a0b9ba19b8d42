#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovik::kit {

// What the photo and music libraries share: their folder (a named one in the data
// folder unless tests or the window chose another), listed without its hidden
// files, and links that name one file directly in it. Main thread.
class LibraryFolder {
public:
    explicit LibraryFolder(std::string defaultName) : defaultName_(std::move(defaultName)) {}

    std::filesystem::path path() const;
    // An empty path brings back the default folder.
    void choose(const std::filesystem::path& folder) { chosen_ = folder; }

    // The entries whose names do not start with "."; none when the folder cannot be read.
    std::vector<std::filesystem::path> visibleEntries() const;
    // The file a link (prefix + file name) names in the folder; nothing for another
    // prefix, an empty or hidden name, or one that leaves the folder.
    std::optional<std::filesystem::path> fileForUrl(std::string_view url, std::string_view prefix) const;

private:
    const std::string defaultName_;
    std::filesystem::path chosen_;
};

}  // namespace tovik::kit
