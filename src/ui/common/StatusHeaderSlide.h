#pragma once

#include <functional>
#include <memory>

#include "ui/common/StatusHeaderView.h"

namespace tovik {

// The sign-in banner of a list tab and its slides: in over the top of the tab's
// table while the hub is not signed in, out once it is, the table following. One
// slide runs at a time. Main thread only.
class StatusHeaderSlide {
public:
    static constexpr double kHeight = 50;
    static constexpr double kInSeconds = 0.5;
    static constexpr double kOutSeconds = 0.7;
    // A tab asked during a slide asks again this much later.
    static constexpr double kRetrySeconds = 0.5;

    // What the tab's own state adds to a slide.
    struct Steps {
        // The tab's table, which moves with the banner, and its room left free at
        // the bottom.
        std::shared_ptr<kit::ui::View> table;
        double bottomRoom = 0;
        // Before the banner slides in.
        std::function<void()> beforeIn;
        // Once it has slid out and hides.
        std::function<void()> afterOut;
    };

    // A new banner, hidden above the top of the tab's view; no slide runs.
    void install(kit::ui::View& tabView);
    const std::shared_ptr<StatusHeaderView>& header() const { return header_; }
    bool busy() const { return state_->busy; }

    // The banner follows the hub's sign-in state for a tab viewHeight high. During
    // another slide nothing moves, askAgain runs kRetrySeconds later and the answer
    // is false; also false before install.
    bool follow(double viewHeight, const Steps& steps, std::function<void()> askAgain);

private:
    struct State {
        bool busy = false;
    };
    std::shared_ptr<StatusHeaderView> header_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace tovik
