// The wake and sleep notices to the current supernode.
#include "hub/TovikClient.h"

#include "hub/CommandDispatchTable.h"
#include "hub/Tovik.h"
#include "kit/clock/Clock.h"
#include "kit/log/Log.h"
#include "requests/NetworkDialogueSupernodeOverTcp.h"
#include "wire/TovikProtocol.h"

#include <condition_variable>
#include <mutex>

namespace tovik {

namespace {
constexpr int kWakeAttempts = 3;
constexpr double kWakeRetrySeconds = 1;
}  // namespace

void addSleepWakeCommandRows(CommandDispatchTable& table) {
    table.add(InternalCommandId::SLEEP, [](TovikClient& hub, const CommandValue&) { hub.doSleep(); });
    table.add(InternalCommandId::WAKE, [](TovikClient& hub, const CommandValue&) { hub.doWake(); });
}

void TovikClient::doSleep() {
    if (!signedIn() || signingOut()) return;
    TLOG_INFO("[QC] Sleep");
    std::make_shared<NetworkSimple>(shared_from_this(), TovikProtocol::sleep())->runAsync(nullptr);
    Tovik::getApp().setWatchKitSleep();
}

void TovikClient::doWake() {
    if (!signedIn() || signingOut()) return;
    for (int attempt = 0; attempt < kWakeAttempts; ++attempt) {
        TLOG_INFO("[QC] Wake");
        const auto request = std::make_shared<NetworkSimple>(shared_from_this(), TovikProtocol::wake());
        request->runSynch();
        if (request->success()) return;
        TLOG_INFO("[QC] Wake failed, wait 1 sec");
        // The command thread waits on the clock, so that a test's manual time decides.
        std::mutex mutex;
        std::condition_variable never;
        std::unique_lock lock(mutex);
        kit::Clock::waitFor(never, lock, kWakeRetrySeconds, [] { return false; });
    }
    reLogin();
}

}  // namespace tovik
