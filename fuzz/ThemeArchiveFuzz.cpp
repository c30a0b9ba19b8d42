// Feeds arbitrary bytes as a downloaded theme archive. Whatever the archive holds,
// nothing is written outside the themes folder, the staging folder never stays
// behind, the unpacked copy's check answers one of its results and only a copy that
// passes is moved in, a refused archive leaves no theme folder, nothing unpacked is a
// link, and an unpacked theme's "theme.plist", if any, is read.
#include "FuzzSupport.h"

#include "config/ThemeSettings.h"
#include "ui/settings/ThemeInstaller.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <set>

namespace {

using namespace tovik;
namespace fs = std::filesystem;

constexpr const char* kThemeName = "fuzzed";

std::set<fs::path> everythingBelow(const fs::path& folder) {
    std::set<fs::path> found;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        found.insert(it->path());
    }
    return found;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUpProcess();
    ThemeSettings::getDirectory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path home = fuzz::dataFolderPath();
    const fs::path themes = ThemeSettings::getDirectory();
    const fs::path archive = home / "theme.zip";
    fuzz::writeFile(archive, data, size);
    const std::set<fs::path> before = everythingBelow(home);

    int check = -1;
    const bool unpacked = ThemeSettings::unpackBundle(archive.string(), kThemeName, [&](const std::string& copy) {
        check = ThemeInstaller::verifyFiles(copy, kThemeName);
        fuzz::require(check >= ThemeInstaller::CheckValid && check <= ThemeInstaller::CheckInvalidFile);
        return check == ThemeInstaller::CheckValid;
    });
    fuzz::require(!unpacked || check == ThemeInstaller::CheckValid);
    const fs::path folder = themes / kThemeName;
    for (const fs::path& path : everythingBelow(home)) {
        if (before.count(path) != 0) continue;
        // Anything new lies inside the theme folder, which only a success leaves.
        const auto relative = path.lexically_relative(folder);
        fuzz::require(unpacked && !relative.empty() && *relative.begin() != "..");
        fuzz::require(!fs::is_symlink(path));
    }
    if (unpacked) {
        fuzz::require(fs::is_directory(folder));
        ThemeSettings::themeFromJSON(ThemeSettings::getThemeFromFile(kThemeName));
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    for (const fs::path& path : everythingBelow(themes)) fs::remove_all(path, ignored);
    return 0;
}
