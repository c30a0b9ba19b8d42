#pragma once

#include "kit/clock/Clock.h"
#include "kit/runloop/RunLoop.h"

#include <gtest/gtest.h>

namespace tovik::test {

// A fixture on the manual clock, for tests whose timers fire on the main run loop.
class ManualClockTest : public ::testing::Test {
protected:
    void SetUp() override { kit::Clock::useManualTime(0); }
    // Moves the clock and runs on the main loop what fell due.
    static void advanceAndPump(double seconds) {
        kit::Clock::advance(seconds);
        kit::RunLoop::main()->runUntilIdle();
    }
};

}  // namespace tovik::test
