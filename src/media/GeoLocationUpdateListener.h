#pragma once

#include <mutex>

namespace tovik {

// The hub's geo-tracking state: whether the user's location is tracked, whether its
// reports to the server are suspended meanwhile (while signed out softly), and how
// often they go out. Any thread; each operation is one step under the object's lock.
class GeoLocationUpdateListener {
public:
    // Tracks with the report interval; a suspended tracking resumes.
    void startTracking(int reportIntervalSeconds);
    // Keeps tracking but stops the reports; nothing to suspend when not tracking.
    void suspendTracking();
    // Tracking off and the suspension cleared.
    void stopTracking();

    bool isTracking() const;
    bool isSuspended() const;
    // Seconds between two location reports; 0 until tracking started once.
    int reportInterval() const;

private:
    mutable std::mutex mutex_;
    bool tracking_ = false;
    bool suspended_ = false;
    int reportInterval_ = 0;
};

}  // namespace tovik
