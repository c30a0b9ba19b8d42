/*
 * Sends one keep-alive from a background task and polls for its answer; `oneInstance_` is handed
 * to execute() as the task's single-run flag.
 */
#include "app/BackgroundKeepAlive.h"

#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/log/Log.h"
#include "transport/Server.h"

namespace tovik {

std::atomic<bool> BackgroundKeepAlive::oneInstance_{false};

bool BackgroundKeepAlive::run() {
    BackgroundTaskHandler::run();
    // Needs an object owned by a shared_ptr; the captured pointer keeps it alive while the task
    // runs.
    auto self = std::static_pointer_cast<BackgroundKeepAlive>(shared_from_this());
    return execute(&oneInstance_, [self] { self->waitForKeepAlive(); });
}

void BackgroundKeepAlive::waitForKeepAlive() {
    const auto& server = Server::get();
    server->backgroundKeepAlive();
    if (!server->isRunning()) return;
    while (server->waitBackgroundKeepAlive() && !endTask()) {
        // With just over 7 seconds left, a sleep of 2 still leaves about 5 to finish in.
        if (platformRemainingTime() <= kMinimumRemainingSeconds) return;
        if (!Tovik::getClient()->background()) return;
        TLOG_INFO("[BKA] waiting for SN KA response - Time left {:f} ", remainingBackgroundTime());
        sleep(kSleepSeconds);
        if (!server->isRunning()) return;
    }
}

}  // namespace tovik
