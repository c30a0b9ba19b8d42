// Feeds arbitrary bytes as a theme folder's "theme.plist" (XML or binary): the theme
// it describes, if any, answers every colour, style and value.
#include "FuzzSupport.h"

#include "config/ThemeEntry.h"
#include "config/ThemeSettings.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace {

using namespace tovik;
namespace fs = std::filesystem;

constexpr const char* kThemeName = "fuzzed";

template <class Value>
void touch(const Value& value) {
    volatile bool seen = sizeof value > 0;
    (void)seen;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUpProcess();
    fs::create_directories(fs::path(ThemeSettings::getDirectory()) / kThemeName);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::writeFile(fs::path(ThemeSettings::getDirectory()) / kThemeName / "theme.plist", data, size);
    auto dictionary = ThemeSettings::getThemeFromFile(kThemeName);
    if (dictionary) fuzz::require(dictionary->is_object());
    auto theme = ThemeSettings::themeFromJSON(dictionary);
    if (!theme) return 0;
    fuzz::require(ThemeSettings::isSafeThemeName(theme->name()));
// Expands each row of the key table into one call, pasting the Getter column after "get". A key
// added to the table is thus covered without a change here; the other columns are ignored.
#define TOVIK_THEME_TOUCH(index, key, Getter, kind, fallback) touch(theme->get##Getter());
    TOVIK_THEME_KEYS(TOVIK_THEME_TOUCH)
#undef TOVIK_THEME_TOUCH
    for (int index = 0; index < ThemeEntry::kKeyCount; ++index) {
        touch(theme->getThemeFloatValue(index));
        touch(theme->getThemeStringValue(index));
    }
    std::error_code ignored;
    // The name comes from the input and is joined into a path that is deleted with everything
    // below it, so the isSafeThemeName check above has to stay ahead of this line. The folder
    // named kThemeName is kept: it is created only once, at start, and the next input writes its
    // file there.
    if (theme->name() != kThemeName) fs::remove_all(fs::path(ThemeSettings::getDirectory()) / theme->name(), ignored);
    return 0;
}
