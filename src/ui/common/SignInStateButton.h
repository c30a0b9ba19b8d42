#pragma once

#include <functional>
#include <memory>

#include "kit/ui/NavigationItem.h"

namespace tovik {

// The right bar button of a list tab while the hub is not signed in, by its
// sign-in state: Cancel while signing in (cancels the sign-in, disabled once it
// is cancelled) or while a reconnect counts down (cancels the reconnect), Sign in
// with no error or after a kick, Retry after another error. After cancelling,
// refresh lets the tab show its banner and buttons again. Main thread only.
class SignInStateButton {
public:
    static constexpr int kNoError = -1;
    static constexpr int kKicked = 11;

    static void show(kit::ui::NavigationItem& item, std::function<void()> refresh);
    // The refresh of a tab: its banner and its buttons follow the hub again.
    template <class Tab>
    static std::function<void()> refreshOf(const std::shared_ptr<Tab>& tab) {
        return [weak = std::weak_ptr<Tab>(tab)] {
            if (const auto shown = weak.lock()) {
                shown->showStatusHeader();
                shown->setNavigationButtons();
            }
        };
    }

    // The buttons' actions.
    static void retrySignIn();
    static void cancelSignIn(const std::function<void()>& refresh);
    static void cancelReconnect(const std::function<void()>& refresh);
};

}  // namespace tovik
