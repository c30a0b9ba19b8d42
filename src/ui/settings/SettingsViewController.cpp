#include "ui/settings/SettingsViewController.h"

#include "ui/common/ScreenCreations.h"

namespace tovik {

SettingsViewController::SettingsViewController() { ScreenCreations::add("SettingsViewController init"); }

void SettingsViewController::close() {
    if (const auto opener = delegate_.lock()) opener->settingsViewController(*this);
}

}  // namespace tovik
