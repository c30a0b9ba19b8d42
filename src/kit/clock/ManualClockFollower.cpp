#include "kit/clock/ManualClockFollower.h"

#include <chrono>

#include "kit/clock/Clock.h"

namespace tovik::kit {

ManualClockFollower::ManualClockFollower() {
    if (!Clock::isManual()) return;
    hand_ = std::thread([this] {
        const auto step = std::chrono::duration<double>(kStepSeconds);
        while (!ended_) {
            std::this_thread::sleep_for(step);
            Clock::advance(kStepSeconds);
        }
    });
}

ManualClockFollower::~ManualClockFollower() {
    ended_ = true;
    if (hand_.joinable()) hand_.join();
}

}  // namespace tovik::kit
