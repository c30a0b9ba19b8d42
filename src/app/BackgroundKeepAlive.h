#pragma once

#include "signin/BackgroundTaskHandler.h"

#include <atomic>

namespace tovik {

// Keeps the application awake in the background until the supernode has answered
// one keep-alive: sends it, then looks again every kSleepSeconds until the answer
// is in, the transport stops, the hub is back in the foreground or the background
// time is nearly used up. One runs at a time.
class BackgroundKeepAlive : public BackgroundTaskHandler {
public:
    static constexpr double kSleepSeconds = 2;
    // Less background time than this left: no further sleep.
    static constexpr double kMinimumRemainingSeconds = 7;

    BackgroundKeepAlive() : BackgroundTaskHandler("BackgroundKeepAlive") {}

    static bool oneInstance() { return oneInstance_; }
    static void setOneInstance(bool value) { oneInstance_ = value; }

    // Starts the task (returns at once); NO when refused.
    bool run() override;

private:
    void waitForKeepAlive();

    static std::atomic<bool> oneInstance_;
};

}  // namespace tovik
