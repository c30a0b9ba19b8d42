#pragma once

#include <memory>

#include "kit/ui/ViewController.h"

namespace tovik {

class SettingsViewController;

// Told as the screen closes; the opener dismisses it.
class SettingsViewControllerDelegate {
public:
    virtual ~SettingsViewControllerDelegate() = default;
    virtual void settingsViewController(SettingsViewController& screen) = 0;
};

// The options screen. Stands in for the full screen: it notes its creation and tells its
// delegate when told to close. Main thread only.
class SettingsViewController : public kit::ui::ViewController {
public:
    SettingsViewController();
    void setDelegate(const std::weak_ptr<SettingsViewControllerDelegate>& delegate) { delegate_ = delegate; }
    // Closes as the user would.
    void close();

private:
    std::weak_ptr<SettingsViewControllerDelegate> delegate_;
};

}  // namespace tovik
