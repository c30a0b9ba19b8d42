/*
 * Gathers location fixes and passes the best one per interval to the reporter. Fixes and timer
 * firings arrive on other threads and are moved to the serial queue, which is what lets the
 * collected fixes, the last report date and the timer go without a lock. Each collected fix
 * restarts a timer; when it fires, the newest fix is sent again with fresh device status. Queued
 * work holds weak references, so the object must be owned by a shared_ptr for its callbacks to
 * run.
 */
#include "media/GeoLocationUpdateListener.h"

#include <utility>

#include "kit/device/Device.h"
#include "kit/log/Log.h"
#include "foundation/TimeHelper.h"

namespace tovik {

namespace {
constexpr int kFirstSignalStrengthPlatform = 9;
}  // namespace

GeoLocationUpdateListener::GeoLocationUpdateListener() = default;

GeoLocationUpdateListener::~GeoLocationUpdateListener() {
    if (updatesTimer_) kit::Clock::cancel(updatesTimer_);
}

void GeoLocationUpdateListener::setReporter(Reporter reporter) {
    std::lock_guard lock(mutex_);
    reporter_ = std::move(reporter);
}

bool GeoLocationUpdateListener::isTracking() const {
    std::lock_guard lock(mutex_);
    return tracking_;
}

bool GeoLocationUpdateListener::isSuspended() const {
    std::lock_guard lock(mutex_);
    return suspended_;
}

void GeoLocationUpdateListener::setTracking(bool tracking) {
    std::lock_guard lock(mutex_);
    tracking_ = tracking;
}

void GeoLocationUpdateListener::setSuspended(bool suspended) {
    std::lock_guard lock(mutex_);
    suspended_ = suspended;
}

void GeoLocationUpdateListener::onLocationUpdate(LocationHelper&, const std::shared_ptr<const GeoLocation>& location) {
    if (!location) return;
    runner_.runAsync([weak = weak_from_this(), location] {
        if (const auto self = weak.lock()) self->collect(location);
    });
}

void GeoLocationUpdateListener::collect(const std::shared_ptr<const GeoLocation>& location) {
    // The incoming fix is shared and const, so the device status goes into a copy.
    auto withStatus = std::make_shared<GeoLocation>(*location);
    setDeviceStatus(*withStatus);
    recentLocations_.push_back(withStatus);
    const double interval = LocationHelper::get()->reportInterval();
    // Measured by the fixes' own dates, not by the clock: with an interval of 60 and a last report
    // at 100, a fix dated 159 is just collected and one dated 160 triggers a report. The first fix
    // is reported at once.
    if (lastReportDate_ && withStatus->timestamp < *lastReportDate_ + interval) {
        restartTimerOnQueue(interval);
        return;
    }
    const auto best = getBestLocation();
    // The date of the newest fix is taken, even when an older one was reported as best.
    lastReportDate_ = withStatus->timestamp;
    // The reported fix stays as the first candidate of the next interval, and gives the timer
    // something to resend.
    recentLocations_ = {best};
    report(best);
    restartTimerOnQueue(interval);
}

std::shared_ptr<const GeoLocation> GeoLocationUpdateListener::getBestLocation() const {
    if (recentLocations_.empty()) return nullptr;
    auto best = recentLocations_.back();
    // Walks from newest to oldest, comparing each with the best so far. The emptiness check above
    // is what makes rbegin() + 1 valid.
    for (auto it = recentLocations_.rbegin() + 1; it != recentLocations_.rend(); ++it)
        if ((*it)->isBetterThan(*best)) best = *it;
    return best;
}

void GeoLocationUpdateListener::report(const std::shared_ptr<const GeoLocation>& location) {
    Reporter reporter;
    {
        std::lock_guard lock(mutex_);
        // Copied so that the reporter runs without the lock and may call the switches or
        // setReporter itself.
        reporter = reporter_;
    }
    if (reporter) reporter(*LocationHelper::get(), location);
}

void GeoLocationUpdateListener::restartUpdatesTimerWithInterval(double seconds) {
    runner_.runAsync([weak = weak_from_this(), seconds] {
        if (const auto self = weak.lock()) self->restartTimerOnQueue(seconds);
    });
}

void GeoLocationUpdateListener::stopUpdatesTimer() {
    runner_.runAsync([weak = weak_from_this()] {
        if (const auto self = weak.lock()) self->stopTimerOnQueue();
    });
}

void GeoLocationUpdateListener::restartTimerOnQueue(double seconds) {
    stopTimerOnQueue();
    // Taken after the stop above has raised it, so it belongs to this timer alone.
    const uint64_t generation = timerGeneration_;
    // The clock's thread only hands the firing to the queue; a firing of a timer
    // stopped meanwhile finds a newer generation and does nothing.
    updatesTimer_ = kit::Clock::scheduleAfter(seconds + kResendGraceSeconds, [weak = weak_from_this(), generation] {
        const auto self = weak.lock();
        if (!self) return;
        self->runner_.runAsync([weak, generation] {
            const auto self = weak.lock();
            if (!self || self->timerGeneration_ != generation) return;
            // The timer has fired, so its id is cleared before the resend, which may start the
            // next one.
            self->updatesTimer_ = 0;
            self->resendLastLocation();
        });
    });
}

void GeoLocationUpdateListener::stopTimerOnQueue() {
    // Raised even when no timer is set: a firing may already wait in the queue, where cancel
    // cannot reach it. If it carries 5 and the counter is now 6, it is ignored.
    ++timerGeneration_;
    if (updatesTimer_) kit::Clock::cancel(updatesTimer_);
    updatesTimer_ = 0;
}

void GeoLocationUpdateListener::resendLastLocation() {
    if (recentLocations_.empty()) return;
    const auto& newest = recentLocations_.back();
    // An unusable fix also ends the resending, since no new timer is started; the next collected
    // fix starts one again.
    if (!LocationHelper::isLocationUsable(*newest)) {
        TLOG_ERROR("Not resending last location: accuracy: {:f} m, age: {:f} seconds", newest->accuracy,
                   TimeHelper::getServerSystemTime() - newest->time);
        return;
    }
    TLOG_INFO("[GLUL] Re-sending last location");
    // Only the device status is renewed. The copy keeps the fix's own time, so its age goes on
    // growing across resends, and lastReportDate_ stays untouched.
    auto refreshed = std::make_shared<GeoLocation>(*newest);
    setDeviceStatus(*refreshed);
    recentLocations_.back() = refreshed;
    report(refreshed);
    restartTimerOnQueue(LocationHelper::get()->reportInterval());
}

void GeoLocationUpdateListener::locationServicesHaveBeenEnabled(LocationHelper& helper) { helper.startTracking(); }

void GeoLocationUpdateListener::locationServicesHaveBeenDisabled(LocationHelper& helper) {
    TLOG_INFO("[GLUL] Location services denied, sending disabled report");
    // Runs on the caller's thread rather than the queue, so the reporter can be called from
    // either.
    report(createDisabledLocation());
    helper.removeDelegate(shared_from_this());
    stopUpdatesTimer();
}

std::shared_ptr<GeoLocation> GeoLocationUpdateListener::createDisabledLocation() {
    auto location = std::make_shared<GeoLocation>();
    location->accuracy = -1;
    setDeviceStatus(*location);
    return location;
}

void GeoLocationUpdateListener::setDeviceStatus(GeoLocation& location) {
    // Monitoring is switched on just around the reading of the facts and off again at the end,
    // whatever its state was before.
    kit::Device::setBatteryMonitoringEnabled(true);
    const kit::Device::Facts facts = kit::Device::facts();
    // The level is a fraction turned into percent: 0.5 becomes 50.
    location.batteryLevel = static_cast<int32_t>(facts.batteryLevel * 100);
    location.chargingStatus = facts.batteryState;
    location.signalStrength = getSignalStrength();
    kit::Device::setBatteryMonitoringEnabled(false);
}

double GeoLocationUpdateListener::getSignalStrength() {
    const kit::Device::Facts facts = kit::Device::facts();
    if (facts.platformMajorVersion < kFirstSignalStrengthPlatform) return -1;
    return facts.signalStrength;
}

void GeoLocationUpdateListener::flush() { runner_.runSync([] {}); }

std::size_t GeoLocationUpdateListener::collectedCount() {
    std::size_t count = 0;
    runner_.runSync([&] { count = recentLocations_.size(); });
    return count;
}

bool GeoLocationUpdateListener::isTimerRunning() {
    bool running = false;
    // Zero stands for no timer; both stopping and firing set it.
    runner_.runSync([&] { running = updatesTimer_ != 0; });
    return running;
}

}  // namespace tovik
