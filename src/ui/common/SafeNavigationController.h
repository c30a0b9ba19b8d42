#pragma once

#include "kit/ui/NavigationController.h"

#include <memory>

namespace tovik {

// The screens' navigation stack. Least form: a navigation controller that starts
// with its root screen. Main thread only.
class SafeNavigationController : public kit::ui::NavigationController {
public:
    static std::shared_ptr<SafeNavigationController> initWithRootViewController(
        const std::shared_ptr<kit::ui::ViewController>& root) {
        auto stack = std::make_shared<SafeNavigationController>();
        stack->setViewControllers({root}, false);
        return stack;
    }
};

}  // namespace tovik
