/*
 * Feeds position fixes, errors and permission changes to managers, and answers reverse geocoding,
 * from either a position file or a test script. One process-wide state behind its own mutex holds
 * the script and weak references to the managers; each manager guards its delegate and update
 * state with a second mutex. A fix enters through deliver, is posted at once or held while
 * deferring, and reaches the delegate through post, which hands the call to the run loop current
 * at the manager's creation. Updates must be started before a fix is accepted or deferral allowed.
 * Where both locks are needed, the manager's is taken first.
 */
#include "kit/location/LocationManager.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <utility>

#include <nlohmann/json.hpp>

#include "kit/storage/DataFolders.h"

namespace tovik::kit {

namespace {

// State shared by the managers, the geocoder and the test script; mutex guards every field. The
// status, the deferral switch and the geocoder fields are read even when scripted is false, so
// their defaults also shape the unscripted behaviour.
struct Services {
    std::mutex mutex;
    bool scripted = false;
    bool enabled = true;
    LocationAuthorization status = LocationAuthorization::Always;
    bool deferredAvailable = true;
    // Open requests: whether each asked for "always".
    std::vector<bool> openRequests;
    // Weak, so being listed does not keep a manager alive; expired entries stay until the next
    // create sweeps them out.
    std::vector<std::weak_ptr<LocationManager>> managers;
    std::vector<Placemark> geocoderPlacemarks;
    std::optional<std::string> geocoderError = std::string("no geocoder");
    double geocoderDelay = 0;
    int geocodings = 0;
};

Services& services() {
    static Services* s = new Services;  // lives until the process ends: run loops may still call
    return *s;
}

// The fixed position of the default source, with its placemark; nothing without a
// readable file.
struct FixedPosition {
    Location location;
    Placemark placemark;
};

// Reads the file anew on each call, so an edit shows at the next start, geocoding or services
// query. Latitude and longitude are required; the other keys have fallbacks.
std::optional<FixedPosition> readPositionFile() {
    std::ifstream in(LocationManager::positionFile());
    if (!in) return std::nullopt;
    // With exceptions switched off, malformed text gives a discarded value, which fails the
    // is_object test below and so counts as no file.
    const nlohmann::json json = nlohmann::json::parse(in, nullptr, false);
    if (!json.is_object()) return std::nullopt;
    // A key of the wrong type counts as missing: a latitude written as the string "52.5" makes the
    // whole position unusable, while an accuracy written that way falls back to 10.
    const auto number = [&](const char* key) -> std::optional<double> {
        const auto it = json.find(key);
        if (it == json.end() || !it->is_number()) return std::nullopt;
        return it->get<double>();
    };
    const auto text = [&](const char* key) {
        const auto it = json.find(key);
        return it != json.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    const auto latitude = number("latitude");
    const auto longitude = number("longitude");
    // The limits themselves are accepted: latitude 90 passes, 90.5 turns the default source off.
    if (!latitude || !longitude || std::abs(*latitude) > 90 || std::abs(*longitude) > 180) return std::nullopt;
    FixedPosition fixed;
    fixed.location.coordinate = {*latitude, *longitude};
    fixed.location.horizontalAccuracy = number("accuracy").value_or(10);
    fixed.placemark = {text("name"), text("locality")};
    return fixed;
}

// While scripted, the script's switch decides alone; otherwise a usable position file means on.
// The lock is dropped before the file is read, so slow storage does not hold up other threads.
bool servicesOn() {
    Services& s = services();
    {
        std::lock_guard lock(s.mutex);
        if (s.scripted) return s.enabled;
    }
    return readPositionFile().has_value();
}

// Great-circle distance by the haversine formula on a sphere. 0.01 degrees of latitude comes to
// about 1112 m. Longitudes 179.9 and -179.9 on the equator come out about 22 km apart, since the
// squared sine absorbs the full turn.
double distanceMetres(const LocationCoordinate& a, const LocationCoordinate& b) {
    constexpr double kEarthRadius = 6371000;
    constexpr double kRadians = M_PI / 180;
    const double dLat = (b.latitude - a.latitude) * kRadians;
    const double dLon = (b.longitude - a.longitude) * kRadians;
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2) + std::cos(a.latitude * kRadians) *
                                                                   std::cos(b.latitude * kRadians) *
                                                                   std::sin(dLon / 2) * std::sin(dLon / 2);
    // Rounding can push the root slightly above 1 for points on opposite sides of the earth, where
    // asin would give NaN; min prevents that.
    return 2 * kEarthRadius * std::asin(std::min(1.0, std::sqrt(h)));
}

// Records a request only while the status is undetermined. With the initial status of Always it
// does nothing, and no delegate is told.
void request(bool always) {
    Services& s = services();
    std::lock_guard lock(s.mutex);
    if (s.status == LocationAuthorization::NotDetermined) s.openRequests.push_back(always);
}

}  // namespace

LocationManager::LocationManager(std::shared_ptr<RunLoop> loop) : loop_(std::move(loop)) {}

// Call it on the thread that is to hear the callbacks, because the current run loop is fixed here.
// The private constructor rules out make_shared, and a shared_ptr must own the object before
// weak_from_this works in post.
std::shared_ptr<LocationManager> LocationManager::create() {
    std::shared_ptr<LocationManager> manager(new LocationManager(RunLoop::current()));
    Services& s = services();
    std::lock_guard lock(s.mutex);
    std::erase_if(s.managers, [](const auto& weak) { return weak.expired(); });
    s.managers.push_back(manager);
    return manager;
}

// An id of 0 means no timer. finishDeferred zeroes the id, so a timer callback that drops the last
// reference after finishing the deferral does not cancel itself here.
LocationManager::~LocationManager() {
    if (deferTimer_) Clock::cancel(deferTimer_);
}

bool LocationManager::locationServicesEnabled() { return servicesOn(); }

LocationAuthorization LocationManager::authorizationStatus() {
    Services& s = services();
    std::lock_guard lock(s.mutex);
    return s.status;
}

bool LocationManager::deferredLocationUpdatesAvailable() {
    Services& s = services();
    std::lock_guard lock(s.mutex);
    return s.deferredAvailable;
}

std::string LocationManager::positionFile() { return (storage::dataFolder() / "location.json").string(); }

// Returns strong references, so the managers outlive the caller's loop. Callers work on this copy
// without the services lock, which matters because a manager may take that lock while holding its
// own.
std::vector<std::shared_ptr<LocationManager>> LocationManager::liveManagers() {
    Services& s = services();
    std::lock_guard lock(s.mutex);
    std::vector<std::shared_ptr<LocationManager>> live;
    for (const auto& weak : s.managers)
        if (auto manager = weak.lock()) live.push_back(std::move(manager));
    return live;
}

void LocationManager::setDelegate(std::weak_ptr<LocationManagerDelegate> delegate) {
    std::lock_guard lock(mutex_);
    delegate_ = std::move(delegate);
}

// This and the three settings after it are only stored and handed back; neither delivery nor
// deferral consults them.
void LocationManager::setPausesLocationUpdatesAutomatically(bool pauses) {
    std::lock_guard lock(mutex_);
    pausesAutomatically_ = pauses;
}
bool LocationManager::pausesLocationUpdatesAutomatically() const {
    std::lock_guard lock(mutex_);
    return pausesAutomatically_;
}
void LocationManager::setAllowsBackgroundLocationUpdates(bool allows) {
    std::lock_guard lock(mutex_);
    allowsBackground_ = allows;
}
bool LocationManager::allowsBackgroundLocationUpdates() const {
    std::lock_guard lock(mutex_);
    return allowsBackground_;
}
void LocationManager::setDesiredAccuracy(double metres) {
    std::lock_guard lock(mutex_);
    desiredAccuracy_ = metres;
}
double LocationManager::desiredAccuracy() const {
    std::lock_guard lock(mutex_);
    return desiredAccuracy_;
}
void LocationManager::setActivityType(int type) {
    std::lock_guard lock(mutex_);
    activityType_ = type;
}
int LocationManager::activityType() const {
    std::lock_guard lock(mutex_);
    return activityType_;
}

// A repeated start returns early and brings no second fix. updating_ must be set before the fix is
// sent, as deliver drops fixes otherwise. It also stays set after the error, so trying again takes
// a stop first.
void LocationManager::startUpdatingLocation() {
    {
        std::lock_guard lock(mutex_);
        if (updating_) return;
        updating_ = true;
    }
    bool scripted;
    {
        Services& s = services();
        std::lock_guard lock(s.mutex);
        scripted = s.scripted;
    }
    if (scripted) return;
    if (auto fixed = readPositionFile()) {
        fixed->location.timestamp = Clock::now();
        deliver(fixed->location);
    } else {
        deliverError("location services are off");
    }
}

void LocationManager::stopUpdatingLocation() {
    {
        std::lock_guard lock(mutex_);
        if (!updating_) return;
        updating_ = false;
    }
    // Called after mutex_ is released because finishDeferred locks it again. Fixes held so far
    // still reach the delegate, followed by the error; without a running deferral nothing is
    // reported.
    finishDeferred(std::string("updates stopped"), true);
}

bool LocationManager::isUpdating() const {
    std::lock_guard lock(mutex_);
    return updating_;
}

void LocationManager::requestAlwaysAuthorization() { request(true); }
void LocationManager::requestWhenInUseAuthorization() { request(false); }

void LocationManager::allowDeferredLocationUpdates(double distanceMetres, double timeoutSeconds) {
    {
        std::lock_guard lock(mutex_);
        // Takes the services lock while mutex_ is held. Code holding the services lock must
        // therefore never lock a manager, or two threads could block each other.
        if (updating_ && !deferring_ && deferredLocationUpdatesAvailable()) {
            deferring_ = true;
            deferDistance_ = distanceMetres;
            // The distance is measured from the first fix held, not from the position at the time
            // of this call.
            deferStart_.reset();
            std::weak_ptr<LocationManager> weak = weak_from_this();
            // The id is stored under mutex_, so a callback already firing on another thread waits
            // in finishDeferred until deferTimer_ is set. The weak reference keeps a pending timer
            // from prolonging the manager's life.
            deferTimer_ = Clock::scheduleAfter(timeoutSeconds, [weak] {
                if (auto self = weak.lock()) self->finishDeferred(std::nullopt, false);
            });
            return;
        }
    }
    post([](LocationManagerDelegate& delegate, LocationManager& manager) {
        delegate.didFinishDeferredUpdatesWithError(manager, std::string("deferred updates refused"));
    });
}

bool LocationManager::isDeferring() const {
    std::lock_guard lock(mutex_);
    return deferring_;
}

// Drops the fix unless updating. While deferring, the fix is held, and the one that reaches the
// distance is held too before the whole batch goes out, so it is part of that batch.
void LocationManager::deliver(const Location& location) {
    {
        std::lock_guard lock(mutex_);
        if (!updating_) return;
        if (deferring_) {
            deferred_.push_back(location);
            if (!deferStart_) deferStart_ = location;
            // Measured straight from the first held fix, not along the path. With a distance of
            // 1000, a fix 0.005 degrees north (about 556 m) is held and one at 0.01 degrees (about
            // 1112 m) ends the deferral. Zero or a negative distance, such as kDistanceMax, leaves
            // the end to the timer or a stop.
            const bool far = deferDistance_ > 0 &&
                             distanceMetres(deferStart_->coordinate, location.coordinate) >= deferDistance_;
            if (!far) return;
        }
    }
    if (isDeferring()) {
        finishDeferred(std::nullopt, true);
        return;
    }
    post([location](LocationManagerDelegate& delegate, LocationManager& manager) {
        delegate.didUpdateLocations(manager, {location});
    });
}

// Reached by the timeout, the distance or a stop. Whichever clears deferring_ first under the lock
// reports the end; a later one finds it false and returns, so one deferral ends once.
void LocationManager::finishDeferred(const std::optional<std::string>& error, bool cancelTimer) {
    std::vector<Location> held;
    Clock::TimerId timer = 0;
    {
        std::lock_guard lock(mutex_);
        if (!deferring_) return;
        deferring_ = false;
        held.swap(deferred_);
        deferStart_.reset();
        // Takes the id out under the lock but leaves cancelling until after it: the timer's
        // callback needs mutex_ too, so a cancel waiting for that callback with the lock held
        // would never return.
        std::swap(timer, deferTimer_);
    }
    // The timer's own firing must not wait for itself.
    if (timer && cancelTimer) Clock::cancel(timer);
    // Fixes and end travel in one call, so the delegate gets the batch before the end and nothing
    // else on the loop comes between them. With no fixes held, only the end is told.
    post([held = std::move(held), error](LocationManagerDelegate& delegate, LocationManager& manager) {
        if (!held.empty()) delegate.didUpdateLocations(manager, held);
        delegate.didFinishDeferredUpdatesWithError(manager, error);
    });
}

void LocationManager::deliverError(const std::string& error) {
    post([error](LocationManagerDelegate& delegate, LocationManager& manager) {
        delegate.didFailWithError(manager, error);
    });
}

void LocationManager::deliverAuthorization(LocationAuthorization status) {
    post([status](LocationManagerDelegate& delegate, LocationManager& manager) {
        delegate.didChangeAuthorizationStatus(manager, status);
    });
}

// The queued call holds the manager weakly and is dropped if the manager is gone by then. The
// delegate is looked up when the call runs, so one set after posting receives it.
void LocationManager::post(std::function<void(LocationManagerDelegate&, LocationManager&)> call) {
    std::weak_ptr<LocationManager> weak = weak_from_this();
    loop_->perform([weak, call = std::move(call)] {
        const auto self = weak.lock();
        if (!self) return;
        std::shared_ptr<LocationManagerDelegate> delegate;
        {
            std::lock_guard lock(self->mutex_);
            delegate = self->delegate_.lock();
        }
        // mutex_ is released by now, so the delegate may call back into the manager, for example
        // to stop updates. The two strong references keep both objects alive during the call.
        if (delegate) call(*delegate, *self);
    });
}

// Unscripted, the stored answer (at first the error "no geocoder") is replaced by the file's
// placemark when the position lies less than 1000 m from the fixed one and the placemark has a
// name; a locality alone is not enough.
void Geocoder::reverseGeocodeLocation(const Location& location, Completion completion) {
    std::vector<Placemark> placemarks;
    std::optional<std::string> error;
    bool scripted;
    double delay;
    {
        Services& s = services();
        std::lock_guard lock(s.mutex);
        ++s.geocodings;
        scripted = s.scripted;
        placemarks = s.geocoderPlacemarks;
        error = s.geocoderError;
        delay = scripted ? s.geocoderDelay : 0;
    }
    if (!scripted) {
        const auto fixed = readPositionFile();
        if (fixed && distanceMetres(fixed->location.coordinate, location.coordinate) < 1000 &&
            !fixed->placemark.name.empty()) {
            placemarks = {fixed->placemark};
            error.reset();
        }
    }
    auto answer = [completion = std::move(completion), placemarks = std::move(placemarks),
                   error = std::move(error)] { completion(placemarks, error); };
    // Fetched on the calling thread, since the delayed path below hands the answer over from a
    // timer callback, where the current loop need not be the caller's.
    auto loop = RunLoop::current();
    if (delay <= 0) {
        loop->perform(std::move(answer));
        return;
    }
    Clock::scheduleAfter(delay, [loop, answer = std::move(answer)]() mutable { loop->perform(std::move(answer)); });
}

// Nothing here switches scripting off again, so it lasts for the rest of the process.
void FakeLocation::enable() {
    Services& s = services();
    std::lock_guard lock(s.mutex);
    s.scripted = true;
}

void FakeLocation::setServicesEnabled(bool enabled) {
    Services& s = services();
    std::lock_guard lock(s.mutex);
    s.enabled = enabled;
}

// Changes the status silently. Managers are told only through answerAuthorization, which needs a
// request made while the status was NotDetermined.
void FakeLocation::setAuthorizationStatus(LocationAuthorization status) {
    Services& s = services();
    std::lock_guard lock(s.mutex);
    s.status = status;
}

void FakeLocation::setDeferredUpdatesAvailable(bool available) {
    Services& s = services();
    std::lock_guard lock(s.mutex);
    s.deferredAvailable = available;
}

int FakeLocation::openAuthorizationRequests() {
    Services& s = services();
    std::lock_guard lock(s.mutex);
    return static_cast<int>(s.openRequests.size());
}

// One answer settles all open requests together. If one asked for when in use and another for
// always, granting gives Always and returns 2. With none open, the status stays as it was and no
// manager is told.
int FakeLocation::answerAuthorization(bool granted) {
    LocationAuthorization status;
    int open;
    {
        Services& s = services();
        std::lock_guard lock(s.mutex);
        open = static_cast<int>(s.openRequests.size());
        if (open == 0) return 0;
        const bool always = std::find(s.openRequests.begin(), s.openRequests.end(), true) != s.openRequests.end();
        s.status = !granted ? LocationAuthorization::Denied
                            : (always ? LocationAuthorization::Always : LocationAuthorization::WhenInUse);
        s.openRequests.clear();
        status = s.status;
    }
    // Runs after the block above has released the services lock, because liveManagers takes the
    // same non-recursive mutex.
    for (const auto& manager : LocationManager::liveManagers()) manager->deliverAuthorization(status);
    return open;
}

void FakeLocation::deliver(const Location& location) {
    for (const auto& manager : LocationManager::liveManagers()) manager->deliver(location);
}

// The updating check has to be made here, as deliverError posts regardless; deliver needs no such
// check because it makes its own.
void FakeLocation::fail(const std::string& error) {
    for (const auto& manager : LocationManager::liveManagers())
        if (manager->isUpdating()) manager->deliverError(error);
}

void FakeLocation::setGeocoderDelay(double seconds) {
    Services& s = services();
    std::lock_guard lock(s.mutex);
    s.geocoderDelay = seconds;
}

// The answer is copied by each geocoding, not used up, so it holds until it is set again.
void FakeLocation::setGeocoderAnswer(std::vector<Placemark> placemarks, std::optional<std::string> error) {
    Services& s = services();
    std::lock_guard lock(s.mutex);
    s.geocoderPlacemarks = std::move(placemarks);
    s.geocoderError = std::move(error);
}

int FakeLocation::geocodingRequests() {
    Services& s = services();
    std::lock_guard lock(s.mutex);
    return s.geocodings;
}

}  // namespace tovik::kit
