#pragma once

#include <atomic>
#include <thread>

namespace tovik::kit {

// While it lives, a manual clock moves on with real time, a step of kStepSeconds
// at a time, so that what waits on the clock's timers (a request's time-out) ends
// though nobody advances it any more. Does nothing on the real clock.
class ManualClockFollower {
public:
    static constexpr double kStepSeconds = 0.05;

    ManualClockFollower();
    ~ManualClockFollower();

    ManualClockFollower(const ManualClockFollower&) = delete;
    ManualClockFollower& operator=(const ManualClockFollower&) = delete;

private:
    std::atomic<bool> ended_{false};
    std::thread hand_;
};

}  // namespace tovik::kit
