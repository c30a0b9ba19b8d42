#pragma once

#include "kit/watch/WatchSession.h"
#include "signin/BackgroundTaskHandler.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <deque>
#include <mutex>
#include <utility>

namespace tovik {

// Answers one watch request inside a background task, through the shell's watch
// manager. One runs at a time; a request that comes while one runs is answered by
// the running task after its own, in the order they came, so that a release
// following a press is never lost and every reply block is called.
class BackgroundWatchKit : public BackgroundTaskHandler {
public:
    BackgroundWatchKit(nlohmann::json userInfo, kit::WatchSession::Reply reply)
        : BackgroundTaskHandler("BackgroundWatchKit"), userInfo_(std::move(userInfo)), reply_(std::move(reply)) {}

    static bool oneInstance() { return oneInstance_; }
    static void setOneInstance(bool value) { oneInstance_ = value; }

    // Starts the task or hands the request to the running one (returns at once);
    // NO when the platform refused the task.
    bool run() override;

private:
    using Request = std::pair<nlohmann::json, kit::WatchSession::Reply>;

    // Answers the requests until none waits; the last one clears `running_`.
    static void answerAll(Request first);
    static void answer(const Request& request);

    const nlohmann::json userInfo_;
    const kit::WatchSession::Reply reply_;

    static std::atomic<bool> oneInstance_;
    // The requests that came while one ran, and whether one runs, under `waitingMutex_`.
    static std::mutex waitingMutex_;
    static std::deque<Request> waiting_;
    static bool running_;
};

}  // namespace tovik
