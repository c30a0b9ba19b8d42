#pragma once

#include "kit/clock/Clock.h"
#include "support/Eventually.h"
#include "support/ProcessIdle.h"

#include <cstddef>
#include <functional>

namespace tovik::test {

// Moves the manual clock by `step` each time only the clock can move the test on:
// done() does not hold, at least `waiters` timed waits are pending on the clock
// (Clock::pendingWaiters(): the thread under test has reached its wait) and every
// other thread of the process is idle. So no step overtakes a thread still busy
// from the last one, however loaded the machine. At most `seconds` of manual time;
// after the last step it waits until done() holds or all is idle again. done() runs
// on the caller's thread, first in each look: it may pump the main run loop.
// Answers done()'s last answer.
inline bool stepWhenIdle(const std::function<bool()>& done, double seconds, double step,
                         std::size_t waiters = 0) {
    const auto settled = [&] {
        return done() || (kit::Clock::pendingWaiters() >= waiters && otherThreadsIdle());
    };
    for (double left = seconds; left > 0; left -= step) {
        if (!eventually(settled) || done()) return done();
        kit::Clock::advance(step);
    }
    eventually(settled);
    return done();
}

}  // namespace tovik::test
