#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "foundation/QueueRunner.h"
#include "kit/clock/Clock.h"
#include "media/LocationHelper.h"

namespace tovik {

// The collector of the tracking reports: it hears the location helper, keeps the
// fixes of each report interval on its own serial queue "GeoLocationUpdateListener",
// reports the best of them (with the device's battery and signal state), repeats
// the last fix when none comes, and reports once with accuracy -1 when location
// access is denied. The hub's switches (tracking, suspended) sit under the
// listener's lock; the fixes and the timer are touched only on its queue.
class GeoLocationUpdateListener : public GeoLocationDelegate,
                                  public std::enable_shared_from_this<GeoLocationUpdateListener> {
public:
    // The resend timer waits this much longer than the report interval.
    static constexpr double kResendGraceSeconds = 5;
    using Reporter = std::function<void(LocationHelper&, const std::shared_ptr<const GeoLocation>&)>;

    GeoLocationUpdateListener();
    ~GeoLocationUpdateListener() override;

    // Where the reports go (the hub); none: they are dropped.
    void setReporter(Reporter reporter);

    // The hub's switches. Any thread.
    bool isTracking() const;
    bool isSuspended() const;
    void setTracking(bool tracking);
    void setSuspended(bool suspended);

    // The location helper's calls; the work moves to the listener's queue.
    void onLocationUpdate(LocationHelper& helper, const std::shared_ptr<const GeoLocation>& location) override;
    void locationServicesHaveBeenEnabled(LocationHelper& helper) override;
    void locationServicesHaveBeenDisabled(LocationHelper& helper) override;

    // Queue work (any thread): the timer restarted, resp. stopped.
    void restartUpdatesTimerWithInterval(double seconds);
    void stopUpdatesTimer();

    // On the queue: the newest fix re-reported while usable.
    void resendLastLocation();
    // The best of the collected fixes: the newest unless an older one isBetterThan it.
    std::shared_ptr<const GeoLocation> getBestLocation() const;
    // The report that location access is off: 0, 0, accuracy -1, with device status.
    static std::shared_ptr<GeoLocation> createDisabledLocation();
    static void setDeviceStatus(GeoLocation& location);
    static double getSignalStrength();

    // For tests: waits until the queue has run what was queued before.
    void flush();
    std::size_t collectedCount();
    bool isTimerRunning();

private:
    void collect(const std::shared_ptr<const GeoLocation>& location);
    void report(const std::shared_ptr<const GeoLocation>& location);
    void restartTimerOnQueue(double seconds);
    void stopTimerOnQueue();

    QueueRunner runner_{std::string("GeoLocationUpdateListener")};
    mutable std::mutex mutex_;  // the switches and the reporter
    bool tracking_ = false;
    bool suspended_ = false;
    Reporter reporter_;
    // On the queue only.
    std::vector<std::shared_ptr<const GeoLocation>> recentLocations_;
    std::optional<double> lastReportDate_;
    kit::Clock::TimerId updatesTimer_ = 0;
    uint64_t timerGeneration_ = 0;
};

}  // namespace tovik
