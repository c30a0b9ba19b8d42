// The watch companion's sleep and wake of the server connection.
#include "hub/TovikClient.h"
#include "kit/log/Log.h"
#include "kit/runloop/RunLoopTimer.h"

namespace tovik {

namespace {
constexpr double kWatchKitSleepDelaySeconds = 10.0;
}

void TovikClient::watchKitSleep() {
    if (!background() || !signedIn()) return;
    // Sleeps within the delay are absorbed into the one pending.
    if (watchKitSleepPending_.exchange(true)) return;
    TLOG_INFO("[QC] watchKitSleep: sleeping in {} s", kWatchKitSleepDelaySeconds);
    // The timer belongs to the command thread's run loop, which the first command may not have started yet.
    start();
    kit::RunLoopTimer::schedule(getClientRunloop(), kWatchKitSleepDelaySeconds, false, [weak = weak_from_this()] {
        if (const auto hub = weak.lock()) hub->handleWatchKitSleepRequest();
    });
}

void TovikClient::handleWatchKitSleepRequest() {
    if (watchKitSleepPending_.exchange(false)) queueCommand(std::make_shared<Command>(InternalCommandId::SLEEP));
}

void TovikClient::watchKitWake() {
    if (!background() || !signedIn()) return;
    watchKitSleepPending_ = false;
    TLOG_INFO("[QC] watchKitWake");
    queueCommand(std::make_shared<Command>(InternalCommandId::WAKE));
}

}  // namespace tovik
