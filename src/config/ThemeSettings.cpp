#include "config/ThemeSettings.h"

#include <filesystem>
#include <mutex>

#include "kit/graphics/NamedImages.h"
#include "kit/log/Log.h"

namespace tovik {

namespace fs = std::filesystem;

namespace {

// The set-up: the built-in theme is current and the themes folder exists.
struct CurrentTheme {
    std::mutex mutex;
    std::shared_ptr<ThemeEntry> theme = std::make_shared<ThemeEntry>("");
};

CurrentTheme& current() {
    static CurrentTheme state;
    ThemeSettings::getDirectory();
    return state;
}

}  // namespace

std::shared_ptr<ThemeEntry> ThemeSettings::getTheme() {
    CurrentTheme& state = current();
    std::lock_guard lock(state.mutex);
    return state.theme;
}

void ThemeSettings::setTheme(std::shared_ptr<ThemeEntry> theme) {
    if (theme == nullptr) return;
    CurrentTheme& state = current();
    std::lock_guard lock(state.mutex);
    state.theme = std::move(theme);
}

float ThemeSettings::getThemeVersion() { return getTheme()->getThemeVersion(); }
std::string ThemeSettings::getThemeDisplayName() { return getTheme()->getThemeDisplayName(); }
std::string ThemeSettings::getThemeDescription() { return getTheme()->getThemeDescription(); }

#define TOVIK_THEME_FORWARD_DEFINE_Color(Getter) \
    std::optional<kit::Color> ThemeSettings::get##Getter() { return getTheme()->get##Getter(); }
#define TOVIK_THEME_FORWARD_DEFINE_Style(Getter) \
    int64_t ThemeSettings::get##Getter() { return getTheme()->get##Getter(); }
#define TOVIK_THEME_FORWARD_DEFINE(index, key, Getter, kind, fallback) TOVIK_THEME_FORWARD_DEFINE_##kind(Getter)
TOVIK_THEME_KEYS(TOVIK_THEME_FORWARD_DEFINE)
#undef TOVIK_THEME_FORWARD_DEFINE

std::shared_ptr<const kit::Image> ThemeSettings::imageNamed(const std::string& name) {
    if (name.empty()) return nullptr;
    std::shared_ptr<ThemeEntry> theme = getTheme();
    std::optional<std::string> folder = theme->themePath();
    if (theme->name().empty() || !folder) return kit::NamedImages::imageNamed(name);
    if (auto cached = theme->cachedImage(name)) return cached;
    // Only a plain file name is looked up inside the theme folder.
    if (name.find('/') == std::string::npos && name.find("..") == std::string::npos) {
        if (auto image = loadRetinaImageIfAvailable((fs::path(*folder) / name).string())) {
            // A theme's picture in place of a built-in icon is drawn as that icon: as a
            // glyph that must read on what lies behind it, not as a photo. It was just
            // read from its file, so no other holder shares it.
            if (const auto builtIn = kit::NamedImages::imageNamed(name); builtIn && builtIn->isIcon())
                image = kit::Image::asIcon(std::const_pointer_cast<kit::Image>(image));
            theme->addCachedImage(std::make_shared<ImageCacheEntry>(name, image));
            return image;
        }
    }
    return kit::NamedImages::imageNamed(name);
}

std::shared_ptr<const kit::Image> ThemeSettings::getCachedImage(const std::string& name) {
    return getTheme()->cachedImage(name);
}

std::shared_ptr<const kit::Image> ThemeSettings::loadRetinaImageIfAvailable(const std::string& path) {
    return kit::NamedImages::loadForScreenScale(path);
}

std::string ThemeSettings::getImageName(const std::string& name) {
    std::string theme = getTheme()->name();
    if (theme.empty()) return name;
    return fs::path(name).stem().string() + "_" + theme + ".png";
}

bool ThemeSettings::iOsAppVisible() { return false; }

}  // namespace tovik
