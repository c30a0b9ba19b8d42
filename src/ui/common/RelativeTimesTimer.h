#pragma once

#include <functional>
#include <memory>

#include "kit/runloop/RunLoop.h"
#include "kit/runloop/RunLoopTimer.h"

namespace tovik {

// Tells a screen again and again, while it shows, to write its relative times ("20
// seconds ago"): they count in seconds, so a text written once goes stale within
// one. The screen is held weakly; starting again replaces the last timer. Main
// thread only.
class RelativeTimesTimer {
public:
    static constexpr double kSeconds = 1;

    RelativeTimesTimer() = default;
    RelativeTimesTimer(const RelativeTimesTimer&) = delete;
    RelativeTimesTimer& operator=(const RelativeTimesTimer&) = delete;
    ~RelativeTimesTimer() { stop(); }

    template <class Screen>
    void start(const std::shared_ptr<Screen>& screen, std::function<void(Screen&)> writeTimes) {
        stop();
        timer_ = kit::RunLoopTimer::schedule<Screen>(kit::RunLoop::main(), kSeconds, true, screen, std::move(writeTimes));
    }
    void stop() {
        if (timer_) timer_->invalidate();
        timer_.reset();
    }

private:
    std::shared_ptr<kit::RunLoopTimer> timer_;
};

}  // namespace tovik
