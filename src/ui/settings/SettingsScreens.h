#pragma once

#include <memory>

#include "kit/ui/ViewController.h"

namespace tovik {

class CustomStatusViewController;
class SettingsViewController;

// Told when the settings screen is done; the opener closes it.
class SettingsViewDelegate {
public:
    virtual ~SettingsViewDelegate() = default;
    virtual void settingsViewController(SettingsViewController& screen) = 0;
};

// Told when the custom status screen is done; the opener closes it.
class CustomStatusViewDelegate {
public:
    virtual ~CustomStatusViewDelegate() = default;
    virtual void customStatusViewController(CustomStatusViewController& screen) = 0;
};

// Least forms of the settings screens: each holds its delegate.
class SettingsViewController : public kit::ui::ViewController {
public:
    std::weak_ptr<SettingsViewDelegate> delegate;
};

class CustomStatusViewController : public kit::ui::ViewController {
public:
    std::weak_ptr<CustomStatusViewDelegate> delegate;
};

}  // namespace tovik
