#include "kit/media/LibraryFolder.h"

namespace tovik::kit {

namespace fs = std::filesystem;

std::vector<fs::path> LibraryFolder::visibleEntries(const fs::path& folder) {
    std::vector<fs::path> entries;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (!it->path().filename().string().starts_with(".")) entries.push_back(it->path());
    }
    return entries;
}

std::optional<fs::path> LibraryFolder::fileForUrl(const fs::path& folder, std::string_view url,
                                                  std::string_view prefix) {
    if (!url.starts_with(prefix)) return std::nullopt;
    const std::string_view name = url.substr(prefix.size());
    if (name.empty() || name.starts_with(".") || name.find('/') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos)
        return std::nullopt;
    return folder / name;
}

}  // namespace tovik::kit
