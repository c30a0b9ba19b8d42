#include "kit/runloop/RunLoopTimer.h"

namespace tovik::kit {

RunLoopTimer::RunLoopTimer(std::shared_ptr<RunLoop> loop, double interval, bool repeats, Firing firing)
    : loop_(std::move(loop)), interval_(interval), repeats_(repeats && interval > 0), firing_(std::move(firing)) {}

std::shared_ptr<RunLoopTimer> RunLoopTimer::schedule(std::shared_ptr<RunLoop> loop, double interval, bool repeats,
                                                     Block block) {
    return make(std::move(loop), interval, repeats, [block = std::move(block)] {
        block();
        return true;
    });
}

std::shared_ptr<RunLoopTimer> RunLoopTimer::make(std::shared_ptr<RunLoop> loop, double interval, bool repeats,
                                                 Firing firing) {
    std::shared_ptr<RunLoopTimer> timer(new RunLoopTimer(std::move(loop), interval, repeats, std::move(firing)));
    std::lock_guard lock(timer->mutex_);
    timer->armLocked();
    return timer;
}

void RunLoopTimer::armLocked() {
    // The clock's entry holds the timer: that is what keeps a scheduled timer alive.
    clockTimer_ = Clock::scheduleAfter(interval_, [self = shared_from_this()] { self->onDue(); });
}

// On the clock's thread (or the thread that advances the manual clock), which shows
// the due time now: the next due time of a repeating timer counts from it.
void RunLoopTimer::onDue() {
    {
        std::lock_guard lock(mutex_);
        if (!firing_) return;
        if (repeats_) armLocked();
    }
    if (!loop_->perform([self = shared_from_this()] { self->fireOnLoop(); })) invalidate();
}

void RunLoopTimer::fireOnLoop() {
    Firing firing;
    {
        std::lock_guard lock(mutex_);
        if (!firing_) return;
        firing = repeats_ ? firing_ : std::move(firing_);
        if (!repeats_) firing_ = nullptr;
    }
    if (!firing()) invalidate();
}

void RunLoopTimer::invalidate() {
    Firing dropped;
    Clock::TimerId clockTimer;
    {
        std::lock_guard lock(mutex_);
        dropped = std::move(firing_);
        firing_ = nullptr;
        clockTimer = clockTimer_;
    }
    // Outside the lock: cancel() waits for an onDue() in progress, which takes it.
    Clock::cancel(clockTimer);
}

bool RunLoopTimer::isValid() const {
    std::lock_guard lock(mutex_);
    return static_cast<bool>(firing_);
}

}  // namespace tovik::kit
