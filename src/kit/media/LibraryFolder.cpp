/*
 * Resolves the folder anew on each call, so a change through choose() takes effect at the next
 * listing or link.
 */
#include "kit/media/LibraryFolder.h"

#include "kit/storage/DataFolders.h"

namespace tovik::kit {

namespace fs = std::filesystem;

fs::path LibraryFolder::path() const { return chosen_.empty() ? storage::dataFolder() / defaultName_ : chosen_; }

std::vector<fs::path> LibraryFolder::visibleEntries() const {
    std::vector<fs::path> entries;
    std::error_code error;
    // The error_code forms keep this from throwing: an unreadable folder gives an empty list, and
    // an error midway ends the loop with the entries found so far.
    for (fs::directory_iterator it(path(), error), end; !error && it != end; it.increment(error)) {
        if (!it->path().filename().string().starts_with(".")) entries.push_back(it->path());
    }
    return entries;
}

std::optional<fs::path> LibraryFolder::fileForUrl(std::string_view url, std::string_view prefix) const {
    if (!url.starts_with(prefix)) return std::nullopt;
    const std::string_view name = url.substr(prefix.size());
    // The leading dot rules out "." and ".." along with hidden names, a slash would reach into
    // another folder, and a NUL would cut the name short in system calls.
    if (name.empty() || name.starts_with(".") || name.find('/') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos)
        return std::nullopt;
    return path() / name;
}

}  // namespace tovik::kit
