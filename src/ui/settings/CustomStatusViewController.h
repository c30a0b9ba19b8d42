#pragma once

#include <memory>

#include "kit/ui/ViewController.h"

namespace tovik {

class CustomStatusViewController;

// Told as the screen closes; the opener dismisses it.
class CustomStatusViewControllerDelegate {
public:
    virtual ~CustomStatusViewControllerDelegate() = default;
    virtual void customStatusViewController(CustomStatusViewController& screen) = 0;
};

// The custom status text editor. Stands in for the full screen: it notes its creation and tells its
// delegate when told to close. Main thread only.
class CustomStatusViewController : public kit::ui::ViewController {
public:
    CustomStatusViewController();
    void setDelegate(const std::weak_ptr<CustomStatusViewControllerDelegate>& delegate) { delegate_ = delegate; }
    // Closes as the user would.
    void close();

private:
    std::weak_ptr<CustomStatusViewControllerDelegate> delegate_;
};

}  // namespace tovik
