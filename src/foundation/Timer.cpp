#include "foundation/Timer.h"

namespace tovik {

Timer::~Timer() { stop(); }

void Timer::startWithTimeout(double interval, std::function<void()> block) {
    std::lock_guard lock(mutex_);
    std::shared_ptr<Timer> self = weak_from_this().lock();
    if (!block || !(interval > 0) || runnable_ || !self) return;
    runnable_ = std::move(block);
    // The run-loop timer holds this object while it is scheduled.
    timer_ = kit::RunLoopTimer::scheduledTimer(interval, true, [self] { self->run(); });
    active_ = true;
}

void Timer::stop() {
    std::shared_ptr<kit::RunLoopTimer> timer;
    std::function<void()> runnable;
    {
        std::lock_guard lock(mutex_);
        timer = std::move(timer_);
        runnable = std::move(runnable_);
        timer_ = nullptr;
        runnable_ = nullptr;
        active_ = false;
        if (timer) timer->invalidate();
    }
}

void Timer::run() {
    std::lock_guard lock(mutex_);
    // A copy: the block may stop this timer, which drops the held one.
    if (std::function<void()> block = runnable_) block();
}

}  // namespace tovik
