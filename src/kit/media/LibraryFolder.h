#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace tovik::kit {

// What the photo and music libraries share: a folder of files, listed without its
// hidden ones, and links that name one file directly in it.
struct LibraryFolder {
    // The entries of the folder whose names do not start with "."; none when it
    // cannot be read.
    static std::vector<std::filesystem::path> visibleEntries(const std::filesystem::path& folder);
    // The file a link (prefix + file name) names in the folder; nothing for another
    // prefix, an empty or hidden name, or one that leaves the folder.
    static std::optional<std::filesystem::path> fileForUrl(const std::filesystem::path& folder, std::string_view url,
                                                           std::string_view prefix);
};

}  // namespace tovik::kit
