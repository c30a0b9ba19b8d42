#include "kit/background/BackgroundTasks.h"

#include "kit/clock/Clock.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/log/Log.h"

#include <algorithm>
#include <limits>
#include <map>
#include <utility>
#include <mutex>
#include <vector>

namespace tovik::kit {

namespace {

struct State {
    std::mutex mutex;
    bool background = false;
    bool refuse = false;
    double deadline = 0;  // monotonic seconds; meaningful in the background only
    BackgroundTasks::TaskId nextId = 1;
    std::map<BackgroundTasks::TaskId, std::function<void()>> tasks;
    Clock::TimerId expiryTimer = 0;
    bool refuseKeepAlive = false;
    double keepAliveSeconds = 0;
    std::shared_ptr<std::function<void()>> keepAlive;
    // Bumped on each arming: a timer of an earlier arming fires into nothing (no
    // cancel, which would wait for a firing timer that waits for the mutex).
    uint64_t keepAliveArming = 0;
};

State& state() {
    static State* shared = new State();  // lives until the process ends: timer threads may still reach it
    return *shared;
}

void expire();
void fireKeepAlive(uint64_t arming);

// The keep-alive timer runs while a handler is installed and the application is
// in the background.
void armKeepAliveLocked(State& s) {
    const uint64_t arming = ++s.keepAliveArming;
    if (s.background && s.keepAlive) Clock::scheduleAfter(s.keepAliveSeconds, [arming] { fireKeepAlive(arming); });
}

void fireKeepAlive(uint64_t arming) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (arming != s.keepAliveArming) return;
    if (const auto handler = s.keepAlive) DispatchQueue::main()->async([handler] { (*handler)(); });
    armKeepAliveLocked(s);
}

// Arms the one timer at the deadline while there are tasks in the background.
void armLocked(State& s) {
    if (s.expiryTimer != 0) Clock::cancel(s.expiryTimer);
    s.expiryTimer = 0;
    if (!s.background || s.tasks.empty()) return;
    s.expiryTimer = Clock::scheduleAfter(std::max(0.0, s.deadline - Clock::monotonic()), expire);
}

// Each open task's expiry handler, taken so that none runs twice.
std::vector<std::function<void()>> takeHandlersLocked(State& s) {
    std::vector<std::function<void()>> handlers;
    for (auto& [id, handler] : s.tasks)
        if (handler) handlers.push_back(std::exchange(handler, nullptr));
    return handlers;
}

void expire() {
    std::vector<std::function<void()>> handlers;
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        s.expiryTimer = 0;
        if (!s.background || Clock::monotonic() < s.deadline) return armLocked(s);
        handlers = takeHandlersLocked(s);
    }
    TLOG_INFO("[BG] Background time expired, {} task(s)", handlers.size());
    // On the main thread, as the platform calls them; a handler ends its task.
    for (auto& handler : handlers) DispatchQueue::main()->async(std::move(handler));
}

}  // namespace

BackgroundTasks::TaskId BackgroundTasks::begin(const std::string& name, std::function<void()> expiry) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (s.refuse) {
        TLOG_INFO("[BG] Background task {} refused", name);
        return kInvalidTask;
    }
    const TaskId id = s.nextId++;
    s.tasks.emplace(id, std::move(expiry));
    armLocked(s);
    return id;
}

void BackgroundTasks::end(TaskId task) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (s.tasks.erase(task) > 0) armLocked(s);
}

void BackgroundTasks::expireAll() {
    std::vector<std::function<void()>> handlers;
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        handlers = takeHandlersLocked(s);
    }
    // A handler ends its task, which takes the lock.
    for (auto& handler : handlers) handler();
}

double BackgroundTasks::remainingTime() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.background) return std::numeric_limits<double>::max();
    return std::max(0.0, s.deadline - Clock::monotonic());
}

bool BackgroundTasks::inBackground() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.background;
}

void BackgroundTasks::setInBackground(bool background) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (background && !s.background) s.deadline = Clock::monotonic() + kDefaultAllowanceSeconds;
    const bool changed = s.background != background;
    s.background = background;
    armLocked(s);
    if (changed) armKeepAliveLocked(s);
}

bool BackgroundTasks::setKeepAliveTimeout(double seconds, std::function<void()> handler) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.keepAlive.reset();
    if (s.refuseKeepAlive || seconds < kMinimumKeepAliveSeconds || !handler) {
        armKeepAliveLocked(s);
        return false;
    }
    s.keepAliveSeconds = seconds;
    s.keepAlive = std::make_shared<std::function<void()>>(std::move(handler));
    armKeepAliveLocked(s);
    return true;
}

void BackgroundTasks::clearKeepAliveTimeout() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.keepAlive.reset();
    armKeepAliveLocked(s);
}

bool BackgroundTasks::hasKeepAliveHandler() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.keepAlive != nullptr;
}

void BackgroundTasks::setRefuseKeepAliveForTesting(bool refuse) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.refuseKeepAlive = refuse;
}

std::size_t BackgroundTasks::openTasks() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.tasks.size();
}

void BackgroundTasks::setRemainingTimeForTesting(double seconds) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.background = true;
    s.deadline = Clock::monotonic() + seconds;
    armLocked(s);
}

void BackgroundTasks::setRefuseForTesting(bool refuse) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.refuse = refuse;
}

}  // namespace tovik::kit
