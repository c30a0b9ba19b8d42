#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "kit/clock/Clock.h"
#include "kit/location/Location.h"
#include "kit/runloop/RunLoop.h"

namespace tovik::kit {

class LocationManager;

enum class LocationAuthorization { NotDetermined = 0, Restricted = 1, Denied = 2, Always = 3, WhenInUse = 4 };

// Hears one manager, on the run loop of the thread that created it.
class LocationManagerDelegate {
public:
    virtual ~LocationManagerDelegate() = default;
    virtual void didUpdateLocations(LocationManager&, const std::vector<Location>&) {}
    virtual void didChangeAuthorizationStatus(LocationManager&, LocationAuthorization) {}
    virtual void didFailWithError(LocationManager&, const std::string&) {}
    // Deferred delivery ended: the time or distance was reached (no error), or it
    // was cancelled or refused (an error text).
    virtual void didFinishDeferredUpdatesWithError(LocationManager&, const std::optional<std::string>&) {}
};

// The device's location services. No positioning hardware exists here: the
// default source is a fixed position from the file positionFile() in the data
// folder ({"latitude", "longitude", "accuracy", and an optional "name" and
// "locality" for reverse geocoding}); without a readable file the services are
// off. Nothing asks the user on a desktop, so the authorization starts as
// "always". FakeLocation (tests) scripts fixes, permissions and geocoder answers
// instead.
//
// Every delegate callback comes on the run loop of the thread that made the
// manager, never inside the caller's call. Any thread may call the manager.
class LocationManager : public std::enable_shared_from_this<LocationManager> {
public:
    static constexpr double kDesiredAccuracyBest = -1;
    static constexpr int kActivityAutomotiveNavigation = 2;
    // The distance argument of deferred updates that waits for the time alone.
    static constexpr double kDistanceMax = -1;

    static std::shared_ptr<LocationManager> create();
    ~LocationManager();

    static bool locationServicesEnabled();
    static LocationAuthorization authorizationStatus();
    static bool deferredLocationUpdatesAvailable();
    static std::string positionFile();

    void setDelegate(std::weak_ptr<LocationManagerDelegate> delegate);

    // ---- Settings ----------------------------------------------------------------
    void setPausesLocationUpdatesAutomatically(bool pauses);
    bool pausesLocationUpdatesAutomatically() const;
    void setAllowsBackgroundLocationUpdates(bool allows);
    bool allowsBackgroundLocationUpdates() const;
    void setDesiredAccuracy(double metres);
    double desiredAccuracy() const;
    void setActivityType(int type);
    int activityType() const;

    // ---- Updates -----------------------------------------------------------------
    // Starts delivering fixes; the default source delivers its fixed position once.
    void startUpdatingLocation();
    void stopUpdatingLocation();
    bool isUpdating() const;

    // The user is asked when the status is not determined; the answer arrives as
    // an authorization change.
    void requestAlwaysAuthorization();
    void requestWhenInUseAuthorization();

    // Holds fixes back and delivers them together once `timeoutSeconds` passed
    // (kit::Clock) or the distance was travelled, then reports the end. Refused
    // with an error while not updating or where deferred updates are unavailable.
    void allowDeferredLocationUpdates(double distanceMetres, double timeoutSeconds);
    bool isDeferring() const;

    // ---- For the services (FakeLocation) -----------------------------------------
    void deliver(const Location& location);
    void deliverError(const std::string& error);
    void deliverAuthorization(LocationAuthorization status);
    static std::vector<std::shared_ptr<LocationManager>> liveManagers();

    LocationManager(const LocationManager&) = delete;
    LocationManager& operator=(const LocationManager&) = delete;

private:
    explicit LocationManager(std::shared_ptr<RunLoop> loop);
    void post(std::function<void(LocationManagerDelegate&, LocationManager&)> call);
    void finishDeferred(const std::optional<std::string>& error, bool cancelTimer);

    const std::shared_ptr<RunLoop> loop_;
    mutable std::mutex mutex_;
    std::weak_ptr<LocationManagerDelegate> delegate_;
    bool pausesAutomatically_ = true;
    bool allowsBackground_ = false;
    double desiredAccuracy_ = 100;
    int activityType_ = 1;
    bool updating_ = false;
    bool deferring_ = false;
    double deferDistance_ = kDistanceMax;
    std::optional<Location> deferStart_;
    std::vector<Location> deferred_;
    Clock::TimerId deferTimer_ = 0;
};

// Reverse geocoding: the placemarks at a position, or an error text. The answer
// comes on the run loop of the calling thread.
class Geocoder {
public:
    using Completion = std::function<void(const std::vector<Placemark>&, const std::optional<std::string>&)>;
    static void reverseGeocodeLocation(const Location& location, Completion completion);

    Geocoder() = delete;
};

// Scripted location services for tests: once enabled, the position file is not
// read and only what the test says happens. Any thread; the managers' callbacks
// still come on their run loops.
class FakeLocation {
public:
    static void enable();
    static void setServicesEnabled(bool enabled);
    static void setAuthorizationStatus(LocationAuthorization status);
    static void setDeferredUpdatesAvailable(bool available);
    // Requests of authorization not yet answered.
    static int openAuthorizationRequests();
    // The user answers every open request: always or when in use as asked, or
    // denied. Every manager hears the new status. Answers how many were open.
    static int answerAuthorization(bool granted);
    // Every updating manager gets the fix (held while it defers).
    static void deliver(const Location& location);
    static void fail(const std::string& error);
    // The answer of the next reverse geocodings.
    static void setGeocoderAnswer(std::vector<Placemark> placemarks, std::optional<std::string> error);
    // The answers come that many seconds of kit::Clock later (0: on the next turn).
    static void setGeocoderDelay(double seconds);
    static int geocodingRequests();

    FakeLocation() = delete;
};

}  // namespace tovik::kit
