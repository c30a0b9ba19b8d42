#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "config/ThemeEntry.h"
#include "kit/graphics/Color.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Button.h"
#include "kit/ui/Toolbar.h"

namespace tovik {

// The theme facade of the user interface: one process-wide current theme, switched
// by name (and recorded in the configuration), its colours and styles, its themed
// images with a per-theme cache, and the styling of the platform's controls. The
// first operation served sets the class up: the built-in theme becomes current and
// the themes folder is made. Main thread, like every screen.
class ThemeSettings {
public:
    ThemeSettings() = delete;

    // --- Theme files (ThemeSettingsFiles.cpp) ---
    // The themes folder "themes" in the documents folder.
    static std::string getDirectory();
    // Whether a theme name may become a folder name: one name, not empty, without a
    // path separator, without "..", not starting with a dot.
    static bool isSafeThemeName(const std::string& name);
    // The dictionary of "theme.plist" in the theme folder of that name, or none when
    // the name is unsafe, the file is missing or is not a dictionary property list.
    static std::optional<nlohmann::json> getThemeFromFile(const std::string& name);
    // The theme a theme-file dictionary describes, its folder made; none without a
    // usable, safe name. folderName names the folder it was read from when that is
    // known: an installed folder matches its dictionary's name only ignoring case.
    static std::shared_ptr<ThemeEntry> themeFromJSON(const std::optional<nlohmann::json>& dictionary,
                                                     const std::string& folderName = {});
    // The colour of {"red", "green", "blue"[, "alpha"]}: red, green and blue on 0 to
    // 255, alpha on 0 to 1 (missing: 1), kept unclamped; none when a component is missing.
    static std::optional<kit::Color> dictionaryToColor(const nlohmann::json& dictionary);
    static nlohmann::json colorData(float red, float green, float blue, float alpha);
    // Judges an unpacked copy (its folder's path) before it replaces the installed one.
    using UnpackedCheck = std::function<bool(const std::string& unpackedFolder)>;
    // Unpacks a theme archive into the themes folder's sub-folder destination (one
    // safe name). The whole archive is refused, with nothing written, when any entry
    // would land outside that folder (absolute paths, "..", links). With a check, the
    // unpacked copy replaces the folder only when the check accepts it; a refused or
    // broken archive leaves the installed folder as it was. Answers whether it was
    // unpacked and moved in.
    static bool unpackBundle(const std::string& archivePath, const std::string& destination,
                             const UnpackedCheck& check = nullptr);
    // A development aid: fetches "<bundle server>/themes/<name>" and unpacks it into
    // the themes folder's sub-folder of the name without its extension. Blocks the
    // calling thread; never on the main thread.
    static void downloadBundle(const std::string& name);
    // The development server of downloadBundle ("http://127.0.0.1:8080" unless set).
    static std::string bundleServer();
    static void setBundleServer(const std::string& address);

    // --- Current theme (ThemeSettings.cpp) ---
    static std::shared_ptr<ThemeEntry> getTheme();
    // Makes the theme current; none keeps the current one.
    static void setTheme(std::shared_ptr<ThemeEntry> theme);
    // Switches to the named theme ("" for the built-in one), records the name in the
    // configuration, restyles the controls and announces the change through
    // ThemeChangeListener (the hub's sends event 79).
    static void changeTheme(const std::string& name);

    static float getThemeVersion();
    static std::string getThemeDisplayName();
    static std::string getThemeDescription();
#define TOVIK_THEME_FORWARD_Color(Getter) static std::optional<kit::Color> get##Getter();
#define TOVIK_THEME_FORWARD_Style(Getter) static int64_t get##Getter();
#define TOVIK_THEME_FORWARD(index, key, Getter, kind, fallback) TOVIK_THEME_FORWARD_##kind(Getter)
    TOVIK_THEME_KEYS(TOVIK_THEME_FORWARD)
#undef TOVIK_THEME_FORWARD

    // Fixed colours, also the built-in defaults of their keys; these need no set-up.
    static kit::Color getDefaultTableCellTitleColor() { return kit::Color::rgb255(72, 72, 72); }
    static kit::Color getDefaultTableCellDetailColor() { return kit::Color::rgb255(100, 100, 100); }
    static kit::Color getDefaultTableGroupBackgroundColor() { return kit::Color::rgb255(241, 241, 241); }

    // --- Themed images (ThemeSettings.cpp) ---
    // The current theme's image of that file name, else the resource image; none for
    // an empty name or when neither exists. Images from the theme folder are cached.
    static std::shared_ptr<const kit::Image> imageNamed(const std::string& name);
    static std::shared_ptr<const kit::Image> getCachedImage(const std::string& name);
    static std::shared_ptr<const kit::Image> loadRetinaImageIfAvailable(const std::string& path);
    // The name itself under the built-in theme, else "<base>_<theme>.png".
    static std::string getImageName(const std::string& name);
    static bool iOsAppVisible();

    // --- Styling of controls (ThemeSettingsStyling.cpp) ---
    // Looks for controls made afterwards.
    static void customizeSegmentControl();
    static void customizeTabBar();
    static void customizeTabBarReset();
    static void appearanceTovik();
    static void appearanceDefault();
    // One button styled in place.
    static void buttonThemeNormal(kit::ui::Button& button);
    static void buttonThemeNormalSmall(kit::ui::Button& button);
    static void buttonThemeDark(kit::ui::Button& button);
    static void buttonThemeRed(kit::ui::Button& button);
    static void buttonThemeWithImage(kit::ui::Button& button, const std::string& imageName);
    // A 24 x 24 icon, vertically centred and as far from the left edge as from the top.
    static void addImageToButton(kit::ui::Button& button, const std::string& imageName);
    static void addImageToButton(kit::ui::Button& button, const std::string& imageName, kit::Rect frame);
    static std::shared_ptr<kit::ui::Toolbar> createCustomToolbar(int buttons);
    static bool isThemeLight();

private:
    // The theme's look for the navigation bar, the segmented controls and the tab bar.
    static void applyAppearance();
};

}  // namespace tovik
