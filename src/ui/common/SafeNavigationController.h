#pragma once

#include <memory>
#include <optional>

#include "kit/clock/Clock.h"
#include "kit/ui/NavigationController.h"

namespace tovik {

// The screens' navigation stack: a push while another is still on its way is
// dropped, so a double tap never stacks a screen twice. The stack is its own
// delegate while a push is in flight and unlocks when the pushed screen has shown,
// or by a safety timer of kSafetySeconds when that never comes (a push into a
// stack that is not on screen). Pops are not guarded. Main thread only.
class SafeNavigationController : public kit::ui::NavigationController,
                                 public kit::ui::NavigationControllerDelegate {
public:
    static constexpr double kSafetySeconds = 2.0;

    static std::shared_ptr<SafeNavigationController> initWithRootViewController(
        const std::shared_ptr<kit::ui::ViewController>& root);
    ~SafeNavigationController() override;

    // The guarded push, also when called through the plain stack.
    void pushViewController(const std::shared_ptr<kit::ui::ViewController>& controller, bool animated = false) override;
    bool busy() const { return busy_; }

    void didShowViewController(kit::ui::NavigationController& navigation,
                               const std::shared_ptr<kit::ui::ViewController>& shown, bool animated) override;

private:
    void startTimer();
    void stopTimer();
    void onTimer();

    bool busy_ = false;
    std::optional<kit::Clock::TimerId> safetyTimer_;
};

// The screens' push and pop: above platform version 8 an animated change is a
// kFastSeconds slide of the stack's layer ("push" from the right or the left) over a
// change without the stack's own animation; otherwise the stack's own change with
// the flag.
void pushFast(kit::ui::NavigationController& navigation, const std::shared_ptr<kit::ui::ViewController>& controller,
              bool animated);
void popFast(kit::ui::NavigationController& navigation, bool animated);
inline constexpr double kFastSeconds = 0.4;

}  // namespace tovik
