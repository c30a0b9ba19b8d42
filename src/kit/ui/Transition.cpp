#include "kit/ui/Transition.h"

#include "kit/runloop/RunLoopTimer.h"

namespace tovik::kit::ui {

Transition::~Transition() {
    if (timer_) timer_->invalidate();
}

void Transition::begin(double seconds, std::function<void()> finish) {
    finishNow();
    finish_ = std::move(finish);
    if (seconds <= 0) {
        finishNow();
        return;
    }
    // Invalidated in the destructor and in finishNow(), so `this` outlives the timer.
    timer_ = RunLoopTimer::schedule(RunLoop::main(), seconds, false, [this] { finishNow(); });
}

void Transition::finishNow() {
    if (timer_) {
        timer_->invalidate();
        timer_.reset();
    }
    // Taken out first: the finish may begin the next change.
    std::function<void()> finish = std::move(finish_);
    finish_ = nullptr;
    if (finish) finish();
}

}  // namespace tovik::kit::ui
