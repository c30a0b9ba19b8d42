/*
 * Funnels watch requests into one worker: the first caller of run() starts a task, and later
 * callers only queue their request and its reply. The static queue and `running_` are shared by
 * all instances under `waitingMutex_`.
 */
#include "app/BackgroundWatchKit.h"

#include "app/TovikAppDelegate.h"
#include "kit/log/Log.h"
#include "ptt/WatchKitManager.h"

namespace tovik {

std::atomic<bool> BackgroundWatchKit::oneInstance_{false};
std::mutex BackgroundWatchKit::waitingMutex_;
std::deque<BackgroundWatchKit::Request> BackgroundWatchKit::waiting_;
bool BackgroundWatchKit::running_ = false;

bool BackgroundWatchKit::run() {
    {
        std::lock_guard lock(waitingMutex_);
        if (running_) {
            TLOG_INFO("[BTH] already running {}: the request waits for it", taskName());
            waiting_.emplace_back(userInfo_, reply_);
            return true;
        }
        running_ = true;
    }
    Request first{userInfo_, reply_};
    if (execute(&oneInstance_, [first] { answerAll(first); })) return true;
    // Refused: whatever came meanwhile is answered by the next task that runs.
    std::lock_guard lock(waitingMutex_);
    running_ = false;
    return false;
}

void BackgroundWatchKit::answerAll(Request first) {
    for (Request request = std::move(first);;) {
        // Called without the lock, so that new requests can queue while this one is answered.
        answer(request);
        std::lock_guard lock(waitingMutex_);
        if (waiting_.empty()) {
            // Cleared under the same lock as the empty test; otherwise a request could be queued
            // in between, with no task left to take it.
            running_ = false;
            return;
        }
        request = std::move(waiting_.front());
        waiting_.pop_front();
    }
}

void BackgroundWatchKit::answer(const Request& request) {
    const auto& watch = TovikAppDelegate::sharedInstance().getWatchKitManager();
    watch->handleWatchKitExtensionRequest(request.first, request.second);
}

}  // namespace tovik
