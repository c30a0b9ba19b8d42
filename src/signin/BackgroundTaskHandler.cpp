/*
 * Runs a caller's block on a global queue under a platform background task and lets the expiry cut
 * its sleeps short. execute() claims the optional flag, begins the task and queues the block; the
 * flag is released on refusal or after the block. onExpired() and sleep() meet through endTask_,
 * sleepMutex_ and sleepCv_.
 */
#include "signin/BackgroundTaskHandler.h"

#include "kit/background/BackgroundTasks.h"
#include "kit/clock/Clock.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/log/Log.h"

#include <algorithm>

namespace tovik {

BackgroundTaskHandler::BackgroundTaskHandler(std::string taskName) : taskName_(std::move(taskName)) {}

bool BackgroundTaskHandler::run() {
    TLOG_INFO("[BTH] running - {}", taskName_);
    return true;
}

bool BackgroundTaskHandler::execute(std::atomic<bool>* oneInstance, std::function<void()> block) {
    if (oneInstance && oneInstance->exchange(true)) {
        TLOG_INFO("[BTH] already running {}", taskName_);
        return false;
    }
    // The expiry handler holds a weak pointer, so it does not prolong the object's life; the
    // queued block's shared pointer does that.
    std::weak_ptr<BackgroundTaskHandler> weak = weak_from_this();
    const auto task = kit::BackgroundTasks::begin(taskName_, [weak] {
        if (const auto self = weak.lock()) self->onExpired();
    });
    if (task == kit::BackgroundTasks::kInvalidTask) {
        TLOG_ERROR("[BTH] UIBackgroundTaskInvalid! {}", taskName_);
        if (oneInstance) *oneInstance = false;
        return false;
    }
    backgroundTask_ = task;
    TLOG_INFO("[BTH] {} started, time remaining: {:f}", taskName_, remainingBackgroundTime());
    kit::DispatchQueue::global(kit::DispatchQueue::Priority::High)
        ->async([self = shared_from_this(), oneInstance, task, block = std::move(block)] {
            block();
            if (oneInstance) *oneInstance = false;
            kit::BackgroundTasks::end(task);
            TLOG_INFO("[BTH] {} ended", self->taskName_);
        });
    return true;
}

float BackgroundTaskHandler::remainingBackgroundTime() {
    // The cap is applied before narrowing, because the platform may report a huge number in the
    // foreground; 1000 gives 300, 42.5 stays 42.5.
    return static_cast<float>(std::min(platformRemainingTime(), kRemainingTimeLogCap));
}

double BackgroundTaskHandler::platformRemainingTime() { return kit::BackgroundTasks::remainingTime(); }

void BackgroundTaskHandler::sleep(double seconds) {
    std::unique_lock lock(sleepMutex_);
    kit::Clock::waitFor(sleepCv_, lock, seconds, [this] { return endTask_.load(); });
}

void BackgroundTaskHandler::onExpired() {
    TLOG_INFO("[BTH] The time is up {}", taskName_);
    {
        // Set under the mutex, so the change cannot slip between a sleeper's check and its wait,
        // which would lose the wake-up.
        std::lock_guard lock(sleepMutex_);
        endTask_ = true;
    }
    sleepCv_.notify_all();
    // The platform's time is over whether or not the block has seen it yet; its
    // own end later is ignored.
    kit::BackgroundTasks::end(backgroundTask_);
}

}  // namespace tovik
