#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "kit/location/LocationManager.h"
#include "media/GeoLocation.h"

namespace tovik {

class LocationHelper;

// Hears the location helper, on the thread whose run loop delivers its fixes; a
// delegate that needs another queue hops there itself.
class GeoLocationDelegate {
public:
    virtual ~GeoLocationDelegate() = default;
    virtual void onLocationUpdate(LocationHelper& helper, const std::shared_ptr<const GeoLocation>& location) = 0;
    virtual void locationServicesHaveBeenEnabled(LocationHelper&) {}
    virtual void locationServicesHaveBeenDisabled(LocationHelper&) {}
};

// The one owner of the location services: permission, position updates turned
// into GeoLocation fixes for every delegate, the last fix, deferred delivery in
// the background, reverse geocoding and the usable test. The location manager
// exists while a delegate is registered; it is made on the thread of the first
// addDelegate and delivers on that thread's run loop. Any thread may call; every
// field sits under the helper's lock, and delegates are called outside it.
class LocationHelper : public kit::LocationManagerDelegate, public std::enable_shared_from_this<LocationHelper> {
public:
    static constexpr double kUsableAccuracyMetres = 500;
    static constexpr double kUsableAgeSeconds = 180;

    static const std::shared_ptr<LocationHelper>& get();
    LocationHelper();

    // Seconds between two tracking reports.
    int reportInterval() const;
    void setReportInterval(int seconds);
    bool background() const;
    bool startedInBackground() const;
    bool isDeferringUpdates() const;
    std::shared_ptr<const GeoLocation> lastLocation() const;
    bool hasLocationManager() const;
    std::shared_ptr<kit::LocationManager> locationManager() const;

    // Each delegate once, held strongly; the first makes the location manager and
    // removing the last stops tracking.
    void addDelegate(const std::shared_ptr<GeoLocationDelegate>& delegate);
    void removeDelegate(const std::shared_ptr<GeoLocationDelegate>& delegate);
    bool hasDelegate(const std::shared_ptr<GeoLocationDelegate>& delegate) const;

    // NO when the location services are off.
    bool startTracking();
    // Stops updates and drops the location manager.
    void stopTracking();

    // NO without asking on platform versions below 8 or when the authorization is held.
    bool requestAlwaysAuthorization();
    bool requestWhenInUseAuthorization();
    bool hasAlwaysAuthorization() const;
    bool hasWhenInUseAuthorization() const;
    bool locationServicesEnabled() const;

    // The application's transitions: tracking started in the background restarts
    // its updates in the foreground.
    void onBackground();
    void onForeground();

    // The address text (name, the delimiter and the locality) or nothing, and the
    // error; the completion runs on the caller's run loop. A fix without the
    // services' own location gets no answer.
    using GeocodeCompletion =
        std::function<void(const std::optional<std::string>& address, const std::optional<std::string>& error)>;
    void reverseGeocodeGeoLocation(const GeoLocation& location, GeocodeCompletion completion);

    // 0 < accuracy < 500 m and arrived less than 180 s ago by the server-corrected clock.
    static bool isLocationUsable(const GeoLocation& location);

    // The location manager's callbacks.
    void didUpdateLocations(kit::LocationManager&, const std::vector<kit::Location>& locations) override;
    void didChangeAuthorizationStatus(kit::LocationManager&, kit::LocationAuthorization status) override;
    void didFailWithError(kit::LocationManager&, const std::string& error) override;
    void didFinishDeferredUpdatesWithError(kit::LocationManager&, const std::optional<std::string>& error) override;

private:
    std::shared_ptr<kit::LocationManager> ensureManagerLocked();
    std::vector<std::shared_ptr<GeoLocationDelegate>> delegatesCopy() const;
    void deferIfInBackground();

    mutable std::mutex mutex_;
    int reportInterval_;
    bool background_ = false;
    bool startedInBackground_ = false;
    bool isDeferringUpdates_ = false;
    std::shared_ptr<const GeoLocation> lastLocation_;
    std::shared_ptr<kit::LocationManager> locationManager_;
    std::vector<std::shared_ptr<GeoLocationDelegate>> delegates_;
};

}  // namespace tovik
