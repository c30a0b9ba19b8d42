/*
 * Derives server time from the device clock by subtracting a correction, and carries that
 * correction across changes of the wall clock. A sync stores device time minus server time
 * together with the boot time of that moment. Each later request for the correction compares the
 * boot time with the one seen before and adds a large jump to a running shift. Asking also updates
 * this shared state, so a jump is reported once, to the call that first meets it.
 */
#include "foundation/TimeHelper.h"

#include "kit/clock/Clock.h"
#include "kit/log/Log.h"

#include <cmath>
#include <ctime>
#include <mutex>
#include <string>

namespace tovik {
namespace {

using kit::Clock;

constexpr double kClockChangeSeconds = 60;

struct State {
    double serverTime = 0;
    double serverCorrection = 0;
    double initialBootTime = 0;
    double lastBootTime = 0;
    // Sum of the counted jumps, each the old boot time minus the new: negative once the clock has
    // been set later.
    double clockShift = 0;
    double fractionAtSync = 0;
};

// The process-wide state, set on first use as if the server had given the device time.
class Correction {
public:
    static Correction& get() {
        static Correction correction;
        return correction;
    }

    // The constructor runs this while get() is still building the object, so nothing called here
    // may go through get(); systemBootTime() does not.
    void set(double serverTime) {
        TLOG_DEBUG("ServerSystemTime: {:f}", serverTime);
        double now = Clock::now();
        double boot = TimeHelper::systemBootTime();
        std::lock_guard lock(mutex_);
        state_.serverTime = serverTime;
        state_.serverCorrection = now - serverTime;
        state_.initialBootTime = boot;
        state_.lastBootTime = boot;
        state_.clockShift = 0;
        state_.fractionAtSync = now - double(std::time(nullptr));
    }

    // Checks for a clock change and answers the correction in force, in one step.
    double correction(bool* changed = nullptr) {
        double boot = TimeHelper::systemBootTime();
        std::lock_guard lock(mutex_);
        // With a correction of 10 and the clock set 100 seconds later, boot goes from 500 to 600,
        // jump is -100 and the answer becomes 10 + 100 = 110, so device time minus correction
        // still gives the same server time.
        double jump = state_.lastBootTime - boot;
        // Stored even after a small jump, so slow drift does not add up: two steps of 40 seconds
        // count as no change.
        state_.lastBootTime = boot;
        bool isChange = std::fabs(jump) > kClockChangeSeconds;
        if (isChange) state_.clockShift += jump;
        if (changed != nullptr) *changed = isChange;
        return state_.serverCorrection - state_.clockShift;
    }

    State snapshot() {
        std::lock_guard lock(mutex_);
        return state_;
    }

private:
    Correction() { set(Clock::now()); }
    std::mutex mutex_;
    State state_;
};

std::string dateText(double since1970) {
    std::time_t seconds = std::time_t(since1970);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S +0000", &utc);
    return text;
}

}  // namespace

void TimeHelper::setTimeCorrection(double serverTime) { Correction::get().set(serverTime); }

double TimeHelper::systemTimeToLocalTime(double serverTime) { return serverTime + getTimeCorrection(); }

double TimeHelper::getTimeCorrection() { return Correction::get().correction(); }

double TimeHelper::systemBootTime() {
    double boot = Clock::bootTime();
    return std::floor(boot) == 0 ? 0 : boot;
}

double TimeHelper::getServerSystemTime() {
    double correction = getTimeCorrection();
    return Clock::now() - correction;
}

bool TimeHelper::checkSystemTimeCorrection() {
    bool changed = false;
    Correction::get().correction(&changed);
    return changed;
}

bool TimeHelper::onSystemTimeChanged() {
    // This check must come before the report, whose own calls also ask for the correction and
    // would use up the jump.
    bool changed = checkSystemTimeCorrection();
    debugTime();
    return changed;
}

void TimeHelper::debugTime() {
    double currentBoot = systemBootTime();
    double bootSeconds = std::floor(currentBoot);
    long cTime = long(std::time(nullptr));
    double now = Clock::now();
    double sinceReference = Clock::nowSinceReferenceDate();
    double media = Clock::monotonic();
    double server = getServerSystemTime();
    double correction = getTimeCorrection();
    State state = Correction::get().snapshot();
    const std::string hyphens(45, '-');

    TLOG_INFO("");
    TLOG_INFO("");
    TLOG_INFO("{}", hyphens);
    TLOG_INFO("");
    TLOG_INFO("      Time Debug");
    TLOG_INFO("");
    TLOG_INFO("{}", hyphens);
    TLOG_INFO("Timestamps: (server) {:f}, (ts1970) {:f}, (ts) {:f}, (mt) {:f}, (time) {}", server, now, sinceReference,
              media, cTime);
    TLOG_INFO("Server time: {:f}, synced {:f} seconds ago at {}", state.serverTime, server - state.serverTime,
              dateText(state.serverTime));
    TLOG_INFO("Uptime: {:f}", bootSeconds > 0 ? double(cTime) - bootSeconds : -1.0);
    TLOG_INFO("Boottime: (initial) {:f}, (last) {:f}, (current) {:f}", state.initialBootTime, state.lastBootTime,
              currentBoot);
    // The whole movement of the boot time since the sync, including small drifts that the shift in
    // the correction leaves out.
    TLOG_INFO("System correction (boottime):  {:f} = {:f} - {:f}", state.initialBootTime - currentBoot,
              state.initialBootTime, currentBoot);
    double fraction = now - double(cTime);
    TLOG_INFO("System correction (dt):  {:f} = {:f} - {:f}", fraction - state.fractionAtSync, fraction,
              state.fractionAtSync);
    TLOG_INFO("Server correction: {:f}", state.serverCorrection);
    TLOG_INFO("Actual correction: {:f}", correction);
    TLOG_INFO("=================");
    TLOG_INFO("");
    TLOG_INFO("");
}

}  // namespace tovik
