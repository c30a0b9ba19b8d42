// The watch companion's sleep and wake of the server connection.
#include "hub/TovikClient.h"
#include "kit/clock/Clock.h"
#include "kit/log/Log.h"

namespace tovik {

namespace {
constexpr double kWatchKitSleepDelaySeconds = 10.0;
}

void TovikClient::watchKitSleep() {
    if (!background() || !signedIn()) return;
    if (watchKitSleepPending_.exchange(true)) return;
    TLOG_INFO("[QC] watchKitSleep: sleeping in {} s", kWatchKitSleepDelaySeconds);
    std::weak_ptr<TovikClient> weak = weak_from_this();
    kit::Clock::scheduleAfter(kWatchKitSleepDelaySeconds, [weak] {
        const auto hub = weak.lock();
        if (hub && hub->watchKitSleepPending_.exchange(false)) {
            hub->queueCommand(std::make_shared<Command>(InternalCommandId::SLEEP));
        }
    });
}

void TovikClient::watchKitWake() {
    if (!background() || !signedIn()) return;
    watchKitSleepPending_ = false;
    TLOG_INFO("[QC] watchKitWake");
    queueCommand(std::make_shared<Command>(InternalCommandId::WAKE));
}

}  // namespace tovik
