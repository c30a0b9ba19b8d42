#pragma once

#include "signin/BackgroundTaskHandler.h"

#include <atomic>

namespace tovik {

// Keeps the application awake for a short while after the system resumed it in
// the background: sleeps in steps of kSleepSeconds while a wait budget that
// shrinks by one step each cycle, and the background time left, both stay above
// kMinimumSeconds (with these values one step). Ends at once when the time is up
// or the hub is back in the foreground. One runs at a time.
class BackgroundWait : public BackgroundTaskHandler {
public:
    static constexpr double kSleepSeconds = 2;
    static constexpr double kWaitBudgetSeconds = 6;
    static constexpr double kMinimumSeconds = 6;

    BackgroundWait() : BackgroundTaskHandler("BackgroundWait") {}

    static bool oneInstance() { return oneInstance_; }
    static void setOneInstance(bool value) { oneInstance_ = value; }

    // Starts the task (returns at once); NO when refused.
    bool run() override;

private:
    void shortWait();

    static std::atomic<bool> oneInstance_;
};

}  // namespace tovik
