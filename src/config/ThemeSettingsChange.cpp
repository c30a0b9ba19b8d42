/*
 * Switches the active theme: the theme is set and its name put in the configuration first, then
 * the appearance is rebuilt and the change announced last.
 */
#include "config/ThemeChangeListener.h"
#include "config/ThemeSettings.h"
#include "config/TovikConfig.h"

namespace tovik {

void ThemeSettings::changeTheme(const std::string& name) {
    if (name.empty()) {
        setTheme(std::make_shared<ThemeEntry>(""));
        TovikConfig::get()->setThemeName("");
    } else {
        setTheme(themeFromJSON(getThemeFromFile(name), name));
        TovikConfig::get()->setThemeName(name);
    }
    applyAppearance();
    ThemeChangeListener::announce();
}

}  // namespace tovik
