#pragma once

#include "kit/ProcessSlot.h"

#include <memory>

namespace tovik {

// Where ThemeSettings::changeTheme() announces the theme it made current: the hub
// installs one that queues its theme-change command (TovikClient::themeChange),
// after which EVENT_THEME_CHANGE reaches its listeners. Without one the change is
// announced to no one. Callable from any thread.
class ThemeChangeListener {
public:
    virtual ~ThemeChangeListener() = default;
    virtual void themeChanged() = 0;

    // Replaces the process-wide listener (nullptr removes it).
    static void install(std::shared_ptr<ThemeChangeListener> listener) {
        kit::ProcessSlot<ThemeChangeListener>::set(std::move(listener));
    }
    // Tells the installed listener, if any.
    static void announce() {
        if (const auto listener = kit::ProcessSlot<ThemeChangeListener>::get()) listener->themeChanged();
    }
};

}  // namespace tovik
