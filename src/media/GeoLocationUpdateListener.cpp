#include "media/GeoLocationUpdateListener.h"

namespace tovik {

void GeoLocationUpdateListener::startTracking(int reportIntervalSeconds) {
    std::lock_guard lock(mutex_);
    reportInterval_ = reportIntervalSeconds;
    tracking_ = true;
    suspended_ = false;
}

void GeoLocationUpdateListener::suspendTracking() {
    std::lock_guard lock(mutex_);
    if (tracking_) suspended_ = true;
}

void GeoLocationUpdateListener::stopTracking() {
    std::lock_guard lock(mutex_);
    tracking_ = false;
    suspended_ = false;
}

bool GeoLocationUpdateListener::isTracking() const {
    std::lock_guard lock(mutex_);
    return tracking_;
}

bool GeoLocationUpdateListener::isSuspended() const {
    std::lock_guard lock(mutex_);
    return suspended_;
}

int GeoLocationUpdateListener::reportInterval() const {
    std::lock_guard lock(mutex_);
    return reportInterval_;
}

}  // namespace tovik
