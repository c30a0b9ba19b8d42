/*
 * Samples a weakly held level source on a repeating timer and turns each reading into a count of
 * lit bars; restarting, stopping and destruction each cancel the timer.
 */
#include "ui/contacts/RowLevelMeterView.h"

#include <algorithm>
#include <cmath>

#include "kit/runloop/RunLoop.h"

namespace tovik {

RowLevelMeterView::~RowLevelMeterView() {
    if (timer_) timer_->invalidate();
}

void RowLevelMeterView::start() {
    if (timer_) timer_->invalidate();
    // Held weakly: a row thrown away while busy takes its meter with it.
    timer_ = kit::RunLoopTimer::schedule<RowLevelMeterView>(
        kit::RunLoop::main(), kTickSeconds, true,
        std::static_pointer_cast<RowLevelMeterView>(shared_from_this()), [](RowLevelMeterView& meter) { meter.tick(); });
}

void RowLevelMeterView::stopNow() {
    if (timer_) timer_->invalidate();
    timer_.reset();
    litBands_ = 0;
}

void RowLevelMeterView::tick() {
    const auto source = source_.lock();
    const double decibels = source ? source->getLevel() : kLowestDecibels;
    // At -40 dB the share is 40 / 80 = 0.5, which lights 4 of 8 bars. A source that is gone reads
    // as -80 dB and lights none.
    const double share = std::clamp((decibels - kLowestDecibels) / -kLowestDecibels, 0.0, 1.0);
    litBands_ = static_cast<std::size_t>(std::lround(share * static_cast<double>(kBands)));
}

}  // namespace tovik
