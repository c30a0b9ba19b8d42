/*
 * Holds a background task open by sleeping before it checks anything, so a started task sleeps at
 * least once.
 */
#include "app/BackgroundWait.h"

#include "hub/Tovik.h"
#include "hub/TovikClient.h"

#include <algorithm>

namespace tovik {

std::atomic<bool> BackgroundWait::oneInstance_{false};

bool BackgroundWait::run() {
    BackgroundTaskHandler::run();
    auto self = std::static_pointer_cast<BackgroundWait>(shared_from_this());
    return execute(&oneInstance_, [self] { self->shortWait(); });
}

void BackgroundWait::shortWait() {
    const auto& hub = Tovik::getClient();
    for (double budget = kWaitBudgetSeconds;;) {
        sleep(kSleepSeconds);
        if (endTask() || !hub->background()) return;
        budget -= kSleepSeconds;
        // The budget falls from 6 to 4 in the first cycle, already below the minimum of 6, so the
        // loop ends there.
        if (std::min(budget, platformRemainingTime()) <= kMinimumSeconds) return;
    }
}

}  // namespace tovik
