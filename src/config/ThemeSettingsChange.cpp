#include "config/ThemeSettings.h"
#include "config/TovikConfig.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"

namespace tovik {

void ThemeSettings::changeTheme(const std::string& name) {
    if (name.empty()) {
        setTheme(std::make_shared<ThemeEntry>(""));
        TovikConfig::get()->setThemeName("");
    } else {
        setTheme(themeFromJSON(getThemeFromFile(name)));
        TovikConfig::get()->setThemeName(name);
    }
    applyAppearance();
    Tovik::getClient()->themeChange();
}

}  // namespace tovik
