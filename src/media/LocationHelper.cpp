/*
 * Shares one platform location manager among the registered delegates and passes its fixes and
 * permission changes on to them. The manager is created when first needed and dropped by
 * stopTracking, which also runs when the last delegate leaves; a later startTracking makes a new
 * one. A fix arrives in didUpdateLocations, goes to the delegates, is kept as the last location
 * and may then start deferred updates in the background. The mutex guards the fields, while
 * delegates and the manager's start, stop and request calls run after it is released.
 */
#include "media/LocationHelper.h"

#include <algorithm>
#include <utility>

#include "config/TovikConfig.h"
#include "foundation/SystemHelper.h"
#include "foundation/TimeHelper.h"
#include "kit/device/Device.h"
#include "kit/log/Log.h"

namespace tovik {

namespace {
constexpr int kFirstAuthorizationPlatform = 8;

bool platformAsksAuthorization() { return kit::Device::facts().platformMajorVersion >= kFirstAuthorizationPlatform; }
}  // namespace

const std::shared_ptr<LocationHelper>& LocationHelper::get() {
    // The pointer is never deleted, so the helper stays valid for code that still runs while the
    // program exits. It has to be owned by a shared_ptr because the manager's delegate is set
    // through weak_from_this.
    static const auto* helper = new std::shared_ptr<LocationHelper>(std::make_shared<LocationHelper>());
    return *helper;
}

LocationHelper::LocationHelper() : reportInterval_(TovikConfig::get()->geotrackingReportInterval()) {}

int LocationHelper::reportInterval() const {
    std::lock_guard lock(mutex_);
    return reportInterval_;
}

// A deferral already under way keeps the interval it was given; the new value counts from the next
// one.
void LocationHelper::setReportInterval(int seconds) {
    std::lock_guard lock(mutex_);
    reportInterval_ = seconds;
}

bool LocationHelper::background() const {
    std::lock_guard lock(mutex_);
    return background_;
}

bool LocationHelper::startedInBackground() const {
    std::lock_guard lock(mutex_);
    return startedInBackground_;
}

bool LocationHelper::isDeferringUpdates() const {
    std::lock_guard lock(mutex_);
    return isDeferringUpdates_;
}

// stopTracking does not clear this, so the location can be old; isLocationUsable checks its age
// and accuracy. The pointer a caller holds stays valid when a newer fix replaces it.
std::shared_ptr<const GeoLocation> LocationHelper::lastLocation() const {
    std::lock_guard lock(mutex_);
    return lastLocation_;
}

bool LocationHelper::hasLocationManager() const {
    std::lock_guard lock(mutex_);
    return locationManager_ != nullptr;
}

std::shared_ptr<kit::LocationManager> LocationHelper::locationManager() const {
    std::lock_guard lock(mutex_);
    return locationManager_;
}

// The caller must hold mutex_, otherwise two threads could each create a manager. The manager gets
// only a weak reference to the helper, so the two do not keep each other alive.
std::shared_ptr<kit::LocationManager> LocationHelper::ensureManagerLocked() {
    if (locationManager_) return locationManager_;
    locationManager_ = kit::LocationManager::create();
    locationManager_->setDelegate(weak_from_this());
    locationManager_->setPausesLocationUpdatesAutomatically(false);
    if (platformAsksAuthorization()) locationManager_->setAllowsBackgroundLocationUpdates(true);
    locationManager_->setDesiredAccuracy(kit::LocationManager::kDesiredAccuracyBest);
    locationManager_->setActivityType(kit::LocationManager::kActivityAutomotiveNavigation);
    return locationManager_;
}

// Adding the same delegate twice has no effect. The list holds strong references, so a delegate
// lives at least until it is removed. The manager is prepared here, but updates begin only with
// startTracking.
void LocationHelper::addDelegate(const std::shared_ptr<GeoLocationDelegate>& delegate) {
    if (!delegate) return;
    std::lock_guard lock(mutex_);
    if (std::find(delegates_.begin(), delegates_.end(), delegate) == delegates_.end()) delegates_.push_back(delegate);
    ensureManagerLocked();
}

void LocationHelper::removeDelegate(const std::shared_ptr<GeoLocationDelegate>& delegate) {
    bool lastGone;
    {
        std::lock_guard lock(mutex_);
        const auto it = std::find(delegates_.begin(), delegates_.end(), delegate);
        // Removing an unknown delegate must not stop tracking, even when the list is already
        // empty.
        if (it == delegates_.end()) return;
        delegates_.erase(it);
        lastGone = delegates_.empty();
    }
    // Called after the block above has released mutex_, since stopTracking locks it itself.
    if (lastGone) stopTracking();
}

bool LocationHelper::hasDelegate(const std::shared_ptr<GeoLocationDelegate>& delegate) const {
    std::lock_guard lock(mutex_);
    return std::find(delegates_.begin(), delegates_.end(), delegate) != delegates_.end();
}

// Callbacks go through this copy, so a delegate may add or remove delegates while being called.
// One removed during a round can still get that round's call, and the copy keeps it alive until
// then.
std::vector<std::shared_ptr<GeoLocationDelegate>> LocationHelper::delegatesCopy() const {
    std::lock_guard lock(mutex_);
    return delegates_;
}

// True means that updates were requested, not that permission was given; false means that location
// services are off.
bool LocationHelper::startTracking() {
    TLOG_INFO("[LH] Starting location tracking");
    if (!kit::LocationManager::locationServicesEnabled()) {
        TLOG_INFO("[LH] Location services NOT enabled, cannot start");
        return false;
    }
    std::shared_ptr<kit::LocationManager> manager;
    {
        std::lock_guard lock(mutex_);
        manager = ensureManagerLocked();
        // onForeground reads this to decide whether updates have to be restarted.
        startedInBackground_ = background_;
    }
    manager->startUpdatingLocation();
    return true;
}

void LocationHelper::stopTracking() {
    TLOG_INFO("[LH] Stopping location tracking");
    std::shared_ptr<kit::LocationManager> manager;
    {
        std::lock_guard lock(mutex_);
        // Taking the manager out under the lock lets only one of several callers stop it; the
        // others find null and return.
        manager = std::move(locationManager_);
        // Once its delegate is removed, the old manager can no longer report the end of a
        // deferral. A flag left set would keep the next manager from ever deferring.
        isDeferringUpdates_ = false;
    }
    if (!manager) return;
    manager->stopUpdatingLocation();
    manager->setDelegate({});
}

// True only when a request was made; the user's answer arrives later through
// didChangeAuthorizationStatus. False covers both a permission already held and a platform below
// version 8.
bool LocationHelper::requestAlwaysAuthorization() {
    if (!platformAsksAuthorization() || hasAlwaysAuthorization()) return false;
    TLOG_INFO("[LH] Requesting always location authorization");
    std::shared_ptr<kit::LocationManager> manager;
    {
        std::lock_guard lock(mutex_);
        manager = ensureManagerLocked();
    }
    manager->requestAlwaysAuthorization();
    return true;
}

bool LocationHelper::requestWhenInUseAuthorization() {
    // The Always permission counts as enough here, so a user who gave it is not asked for the
    // lesser one.
    if (!platformAsksAuthorization() || hasWhenInUseAuthorization()) return false;
    TLOG_INFO("[LH] Requesting when in use location authorization");
    std::shared_ptr<kit::LocationManager> manager;
    {
        std::lock_guard lock(mutex_);
        manager = ensureManagerLocked();
    }
    manager->requestWhenInUseAuthorization();
    return true;
}

bool LocationHelper::hasAlwaysAuthorization() const {
    return kit::LocationManager::authorizationStatus() == kit::LocationAuthorization::Always;
}

bool LocationHelper::hasWhenInUseAuthorization() const {
    const auto status = kit::LocationManager::authorizationStatus();
    return status == kit::LocationAuthorization::Always || status == kit::LocationAuthorization::WhenInUse;
}

bool LocationHelper::locationServicesEnabled() const { return kit::LocationManager::locationServicesEnabled(); }

// Sets only the flag; deferring begins with the next batch of locations that comes in.
void LocationHelper::onBackground() {
    std::lock_guard lock(mutex_);
    background_ = true;
}

void LocationHelper::onForeground() {
    std::shared_ptr<kit::LocationManager> restart;
    {
        std::lock_guard lock(mutex_);
        // Only tracking that was started in the background is restarted; updates started in the
        // foreground run on untouched.
        if (startedInBackground_ && locationManager_) restart = locationManager_;
        background_ = false;
    }
    if (!restart) return;
    restart->stopUpdatingLocation();
    restart->startUpdatingLocation();
}

void LocationHelper::reverseGeocodeGeoLocation(const GeoLocation& location, GeocodeCompletion completion) {
    // Without a raw location the completion is not called at all, so a caller must not wait for it
    // in that case.
    if (!location.rawLocation || !completion) return;
    kit::Geocoder::reverseGeocodeLocation(
        *location.rawLocation, [completion = std::move(completion)](const std::vector<kit::Placemark>& placemarks,
                                                                    const std::optional<std::string>& error) {
            if (error) {
                completion(std::nullopt, error);
                return;
            }
            // A lookup that works but finds no name gives neither address nor error, which lets
            // the caller tell it from a failure.
            if (placemarks.empty() || placemarks.front().name.empty()) {
                completion(std::nullopt, std::nullopt);
                return;
            }
            std::string address = placemarks.front().name;
            // With the name "5 Hill Road" and the locality "Leeds", the address is both joined by
            // the localized delimiter; without a locality it is the name alone.
            if (!placemarks.front().locality.empty())
                address += SystemHelper::localize("send_location_address_delimiter") + placemarks.front().locality;
            completion(address, std::nullopt);
        });
}

// The age is measured on the server clock, the same one that didUpdateLocations writes into time,
// so a wrong device clock does not distort it. An accuracy of 0 or less is refused.
bool LocationHelper::isLocationUsable(const GeoLocation& location) {
    return location.accuracy > 0 && location.accuracy < kUsableAccuracyMetres &&
           TimeHelper::getServerSystemTime() < location.time + kUsableAgeSeconds;
}

void LocationHelper::didUpdateLocations(kit::LocationManager&, const std::vector<kit::Location>& locations) {
    if (locations.empty()) return;
    // Only the last location of a batch is used; earlier ones are dropped.
    const kit::Location& fix = locations.back();
    // A negative accuracy marks invalid coordinates. Such a fix reaches no delegate and leaves the
    // last location as it was, but deferring is still tried below.
    if (fix.horizontalAccuracy >= 0) {
        auto location = std::make_shared<GeoLocation>();
        location->latitude = fix.coordinate.latitude;
        location->longitude = fix.coordinate.longitude;
        location->accuracy = fix.horizontalAccuracy;
        location->speed = fix.speed;
        location->time = TimeHelper::getServerSystemTime();
        location->timestamp = fix.timestamp;
        location->rawLocation = fix;
        // A negative course or vertical accuracy means that the platform has no such value, so the
        // field keeps its default.
        if (fix.course >= 0) location->heading = fix.course;
        if (fix.verticalAccuracy >= 0) location->altitude = fix.altitude;
        const std::shared_ptr<const GeoLocation> shared = std::move(location);
        // Delegates are called before the new fix is stored, so lastLocation() still gives the
        // previous one inside the callback.
        for (const auto& delegate : delegatesCopy()) delegate->onLocationUpdate(*this, shared);
        std::lock_guard lock(mutex_);
        lastLocation_ = shared;
    }
    deferIfInBackground();
}

void LocationHelper::deferIfInBackground() {
    std::shared_ptr<kit::LocationManager> manager;
    int interval;
    {
        std::lock_guard lock(mutex_);
        if (!background_ || isDeferringUpdates_ || !locationManager_ ||
            !kit::LocationManager::deferredLocationUpdatesAvailable())
            return;
        // Checked and set under one lock, so two batches cannot both ask for a deferral. It stays
        // set until the deferral ends or tracking stops.
        isDeferringUpdates_ = true;
        manager = locationManager_;
        interval = reportInterval_;
    }
    // The largest distance takes travel out of the decision and leaves the report interval as the
    // limit.
    manager->allowDeferredLocationUpdates(kit::LocationManager::kDistanceMax, interval);
}

void LocationHelper::didChangeAuthorizationStatus(kit::LocationManager&, kit::LocationAuthorization status) {
    switch (status) {
        case kit::LocationAuthorization::Always:
        case kit::LocationAuthorization::WhenInUse:
            for (const auto& delegate : delegatesCopy()) delegate->locationServicesHaveBeenEnabled(*this);
            break;
        case kit::LocationAuthorization::Denied:
            for (const auto& delegate : delegatesCopy()) delegate->locationServicesHaveBeenDisabled(*this);
            break;
        // Any other status is only logged, and the delegates hear nothing.
        default:
            TLOG_ERROR("[LH] didChangeAuthorizationStatus {}", static_cast<int>(status));
    }
}

void LocationHelper::didFailWithError(kit::LocationManager&, const std::string& error) {
    TLOG_ERROR("[LH] didFailwithError {}", error);
}

void LocationHelper::didFinishDeferredUpdatesWithError(kit::LocationManager&,
                                                       const std::optional<std::string>& error) {
    TLOG_INFO("[LH] didFinishDeferredUpdatesWithError {}", error.value_or("(null)"));
    std::lock_guard lock(mutex_);
    // Cleared with or without an error, so that the next batch in the background can ask for a new
    // deferral.
    isDeferringUpdates_ = false;
}

}  // namespace tovik
