/*
 * Drives LocationHelper with a fake location service and a manual clock, and checks what its
 * delegates hear. A fix goes from FakeLocation::deliver through the main run loop to the helper,
 * which turns it into a GeoLocation, tells the delegates and then keeps it as the last location.
 * Tests therefore add a delegate, start tracking, deliver and pump before they look at results.
 * Further tests cover permission, deferred delivery in the background, the comparison of fixes and
 * reverse geocoding. The last one checks the map view shared by all map screens.
 */
#include <gtest/gtest.h>

#include "foundation/TimeHelper.h"
#include "kit/device/Device.h"
#include "kit/location/LocationManager.h"
#include "kit/ui/MapView.h"
#include "media/LocationHelper.h"
#include "media/MapKitHelper.h"
#include "support/ManualClockTest.h"

namespace tovik {
namespace {

// Records each callback. Several listeners can share one order vector to show who was told first;
// the vector belongs to the test and must outlive them. Without one, only the fixes and counters
// are kept.
struct Listener : GeoLocationDelegate {
    explicit Listener(std::vector<std::string>* order = nullptr, std::string name = {})
        : order(order), name(std::move(name)) {}
    void onLocationUpdate(LocationHelper& helper, const std::shared_ptr<const GeoLocation>& location) override {
        fixes.push_back(location);
        // Reads the helper's last location during the callback, which shows whether the helper
        // updates it before or after telling its delegates.
        lastBefore = helper.lastLocation();
        if (order) order->push_back(name);
    }
    void locationServicesHaveBeenEnabled(LocationHelper&) override { ++enabled; }
    void locationServicesHaveBeenDisabled(LocationHelper&) override { ++disabled; }
    std::vector<std::string>* order;
    std::string name;
    std::vector<std::shared_ptr<const GeoLocation>> fixes;
    std::shared_ptr<const GeoLocation> lastBefore;
    int enabled = 0;
    int disabled = 0;
};

// A course or vertical accuracy of -1 means not measured. The altitude is always set to 171, so
// whether it gets through depends on the vertical accuracy alone. The timestamp differs from the
// fixture's clock so that measuring time and arrival time can't be mistaken for each other.
kit::Location fix(double accuracy, double course = -1, double verticalAccuracy = -1) {
    kit::Location location;
    location.coordinate = {48.2, 16.37};
    location.horizontalAccuracy = accuracy;
    location.course = course;
    location.verticalAccuracy = verticalAccuracy;
    location.altitude = 171;
    location.speed = 3;
    location.timestamp = 1700000000;
    return location;
}

class LocationHelperTest : public test::ManualClockTest {
protected:
    void SetUp() override {
        kit::Clock::useManualTime(1800000000);
        kit::FakeLocation::enable();
    }
    // Delivered fixes and permission answers reach the delegates only when the main loop runs.
    static void pump() { kit::RunLoop::main()->runUntilIdle(); }
    const std::shared_ptr<LocationHelper>& helper = LocationHelper::get();
    std::shared_ptr<Listener> listener = std::make_shared<Listener>();
};

TEST_F(LocationHelperTest, AFixBecomesAGeoLocationForEveryDelegateInOrderThenTheLastLocation) {
    std::vector<std::string> order;
    auto first = std::make_shared<Listener>(&order, "first");
    auto second = std::make_shared<Listener>(&order, "second");
    helper->addDelegate(first);
    helper->addDelegate(second);
    ASSERT_TRUE(helper->startTracking());
    kit::FakeLocation::deliver(fix(12, 90, 4));
    pump();
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
    ASSERT_EQ(first->fixes.size(), 1u);
    const GeoLocation& got = *first->fixes[0];
    EXPECT_EQ(got.latitude, 48.2);
    EXPECT_EQ(got.longitude, 16.37);
    EXPECT_EQ(got.accuracy, 12);
    EXPECT_EQ(got.heading, 90);
    EXPECT_EQ(got.altitude, 171);
    EXPECT_EQ(got.speed, 3);
    // time is when the fix arrived by the local clock, timestamp is when the service measured it.
    EXPECT_EQ(got.time, 1800000000);
    EXPECT_EQ(got.timestamp, 1700000000);
    EXPECT_TRUE(got.rawLocation);
    EXPECT_EQ(first->lastBefore, nullptr) << "the fix is kept after the delegates heard it";
    // The delegates and the helper share one GeoLocation object; this compares pointers, not
    // values.
    EXPECT_EQ(helper->lastLocation(), first->fixes[0]);
}

// With the defaults of fix() the raw course is -1 and the altitude 171, yet both are reported as
// 0, because neither counts as measured.
TEST_F(LocationHelperTest, UnmeasuredCourseAndAltitudeStayZeroAndANegativeAccuracyIsIgnored) {
    helper->addDelegate(listener);
    helper->startTracking();
    kit::FakeLocation::deliver(fix(12));
    pump();
    ASSERT_EQ(listener->fixes.size(), 1u);
    EXPECT_EQ(listener->fixes[0]->heading, 0);
    EXPECT_EQ(listener->fixes[0]->altitude, 0);
    // A negative horizontal accuracy marks an invalid fix. It reaches no delegate and leaves the
    // last location as it was.
    kit::FakeLocation::deliver(fix(-1));
    pump();
    EXPECT_EQ(listener->fixes.size(), 1u);
    EXPECT_EQ(helper->lastLocation(), listener->fixes[0]);
}

// Adding the same delegate twice leaves one entry, so a single removal is enough. The manager
// lives as long as there are delegates: when the last goes, updates stop and the helper releases
// it.
TEST_F(LocationHelperTest, DelegatesAreKeptOnceAndTheLastOneGoneDropsTheManager) {
    helper->addDelegate(listener);
    helper->addDelegate(listener);
    ASSERT_TRUE(helper->hasLocationManager());
    // This copy keeps the manager alive after the helper drops it, so its state can still be asked
    // at the end.
    const auto manager = helper->locationManager();
    EXPECT_FALSE(manager->pausesLocationUpdatesAutomatically());
    EXPECT_TRUE(manager->allowsBackgroundLocationUpdates());
    EXPECT_EQ(manager->desiredAccuracy(), kit::LocationManager::kDesiredAccuracyBest);
    EXPECT_EQ(manager->activityType(), kit::LocationManager::kActivityAutomotiveNavigation);
    helper->startTracking();
    EXPECT_TRUE(manager->isUpdating());
    helper->removeDelegate(listener);
    EXPECT_FALSE(helper->hasDelegate(listener)) << "one entry only";
    EXPECT_FALSE(helper->hasLocationManager());
    EXPECT_FALSE(manager->isUpdating());
}

// The manager exists because a delegate was added, but with the services switched off it is not
// started.
TEST_F(LocationHelperTest, TrackingNeedsTheLocationServices) {
    kit::FakeLocation::setServicesEnabled(false);
    helper->addDelegate(listener);
    EXPECT_FALSE(helper->startTracking());
    EXPECT_FALSE(helper->locationManager()->isUpdating());
}

// The return value says whether the user was actually asked. It is false when the permission is
// already held and on platform version 7; with version 9 and an undetermined status the request
// goes out.
TEST_F(LocationHelperTest, AuthorizationIsAskedOnlyWhenNeededAndItsAnswerReachesTheDelegates) {
    helper->addDelegate(listener);
    EXPECT_FALSE(helper->requestAlwaysAuthorization()) << "already held";
    kit::FakeLocation::setAuthorizationStatus(kit::LocationAuthorization::WhenInUse);
    EXPECT_TRUE(helper->hasWhenInUseAuthorization());
    EXPECT_FALSE(helper->hasAlwaysAuthorization());
    EXPECT_FALSE(helper->requestWhenInUseAuthorization());

    kit::FakeLocation::setAuthorizationStatus(kit::LocationAuthorization::NotDetermined);
    // facts is a copy, so each change takes effect only through setFacts.
    auto facts = kit::Device::facts();
    facts.platformMajorVersion = 7;
    kit::Device::setFacts(facts);
    EXPECT_FALSE(helper->requestAlwaysAuthorization());
    EXPECT_EQ(kit::FakeLocation::openAuthorizationRequests(), 0) << "an old platform is not asked";
    facts.platformMajorVersion = 9;
    kit::Device::setFacts(facts);

    EXPECT_TRUE(helper->requestAlwaysAuthorization());
    kit::FakeLocation::answerAuthorization(true);
    pump();
    EXPECT_EQ(listener->enabled, 1);
    // Goes back to undetermined, since a permission already granted would not be asked for again.
    kit::FakeLocation::setAuthorizationStatus(kit::LocationAuthorization::NotDetermined);
    helper->requestAlwaysAuthorization();
    kit::FakeLocation::answerAuthorization(false);
    pump();
    EXPECT_EQ(listener->disabled, 1);
}

// The first fix is delivered at once and starts a deferral of 30 s. Fixes 10 and 8 are held back:
// after 29 s there is still one delivery, after 30 s the second arrives with accuracy 8. Deferral
// then ends until another fix requests it again.
TEST_F(LocationHelperTest, InTheBackgroundDeliveryIsDeferredForTheReportInterval) {
    helper->setReportInterval(30);
    helper->addDelegate(listener);
    helper->onBackground();
    helper->startTracking();
    EXPECT_TRUE(helper->startedInBackground());
    kit::FakeLocation::deliver(fix(12));
    pump();
    EXPECT_TRUE(helper->isDeferringUpdates());
    EXPECT_TRUE(helper->locationManager()->isDeferring());
    kit::FakeLocation::deliver(fix(10));
    kit::FakeLocation::deliver(fix(8));
    advanceAndPump(29);
    EXPECT_EQ(listener->fixes.size(), 1u);
    advanceAndPump(1);
    ASSERT_EQ(listener->fixes.size(), 2u) << "the batch's last fix is the one delivered";
    EXPECT_EQ(listener->fixes[1]->accuracy, 8);
    EXPECT_FALSE(helper->isDeferringUpdates()) << "the platform finished";
    kit::FakeLocation::deliver(fix(9));
    pump();
    EXPECT_TRUE(helper->isDeferringUpdates()) << "the next fix asks again";
}

// Returning to the foreground must leave updates running without a new startTracking call, and
// fixes then arrive without deferral.
TEST_F(LocationHelperTest, TheForegroundRestartsUpdatesStartedInTheBackground) {
    helper->addDelegate(listener);
    helper->onBackground();
    helper->startTracking();
    helper->onForeground();
    EXPECT_FALSE(helper->background());
    EXPECT_TRUE(helper->locationManager()->isUpdating());
    kit::FakeLocation::deliver(fix(12));
    pump();
    EXPECT_EQ(listener->fixes.size(), 1u);
    EXPECT_FALSE(helper->isDeferringUpdates()) << "no deferral in the foreground";
}

// Both limits are exclusive: accuracy must be above 0 and below 500 m, age below 180 s. So 499.9 m
// at 179.9 s passes, while 500 m fails even when fresh and 180 s fails even at 10 m.
TEST_F(LocationHelperTest, UsableMeansAccurateAndRecent) {
    struct Case {
        double accuracy;
        double ageSeconds;
        bool usable;
    } cases[] = {{0, 0, false}, {1, 0, true}, {499.9, 179.9, true}, {500, 0, false}, {10, 180, false},
                 {-1, 0, false}};
    for (const Case& c : cases) {
        GeoLocation location;
        location.accuracy = c.accuracy;
        location.time = TimeHelper::getServerSystemTime() - c.ageSeconds;
        EXPECT_EQ(LocationHelper::isLocationUsable(location), c.usable) << c.accuracy << " m, " << c.ageSeconds << " s";
    }
}

// The time difference times the larger speed, at least 1 m/s, is subtracted from the accuracy of
// the fix asked about before comparing. 25 m taken 10 s later counts as 15 and beats 20; 35 m
// counts as 25 and loses, but at 2 m/s it counts as 15 and wins. For an older fix the difference
// is negative: 9 m becomes 19 and wins, 15 m becomes 25 and loses.
TEST(GeoLocation, ANewerFixIsCreditedWithTheDistanceThatCouldHaveBeenCovered) {
    struct Case {
        double accuracy, time, speed;  // of the fix asked about
        double otherAccuracy, otherTime, otherSpeed;
        bool better;
    } cases[] = {
        {10, 0, 0, 20, 0, 0, true},     // same time: accuracy decides
        {20, 0, 0, 20, 0, 0, false},    // strict
        {25, 10, 0, 20, 0, 0, true},    // 10 s at 1 m/s credited
        {35, 10, 0, 20, 0, 0, false},
        {35, 10, 2, 20, 0, 0, true},    // the larger speed counts
        {35, 10, -1, 20, 0, 2, true},
        {9, 0, 0, 20, 10, 0, true},     // an older fix is debited
        {15, 0, 0, 20, 10, 0, false},
    };
    for (const Case& c : cases) {
        GeoLocation a, b;
        a.accuracy = c.accuracy;
        a.time = c.time;
        a.speed = c.speed;
        b.accuracy = c.otherAccuracy;
        b.time = c.otherTime;
        b.speed = c.otherSpeed;
        EXPECT_EQ(a.isBetterThan(b), c.better) << a.description() << " vs " << b.description();
    }
}

// The address needs a name; the locality is appended only if there is one. An error suppresses the
// address even when placemarks came with it, and an empty answer gives neither address nor error.
TEST_F(LocationHelperTest, ReverseGeocodingGivesNameAndLocalityOrNothing) {
    struct Case {
        std::vector<kit::Placemark> placemarks;
        std::optional<std::string> error;
        std::optional<std::string> address;
    } cases[] = {
        {{{"Ring 1", "Vienna"}}, std::nullopt, "Ring 1, Vienna"},
        {{{"Ring 1", ""}}, std::nullopt, "Ring 1"},
        {{{"", "Vienna"}}, std::nullopt, std::nullopt},
        {{}, std::nullopt, std::nullopt},
        {{{"Ring 1", "Vienna"}}, "network down", std::nullopt},
    };
    GeoLocation location;
    // The geocoder works from the raw location of the services, so it has to be set here.
    location.rawLocation = fix(10);
    for (const Case& c : cases) {
        kit::FakeLocation::setGeocoderAnswer(c.placemarks, c.error);
        int calls = 0;
        std::optional<std::string> address, error;
        // The callback runs during pump(), while the locals it captures by reference are still
        // alive.
        helper->reverseGeocodeGeoLocation(location, [&](const std::optional<std::string>& a,
                                                        const std::optional<std::string>& e) {
            ++calls;
            address = a;
            error = e;
        });
        pump();
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(address, c.address);
        EXPECT_EQ(error, c.error);
    }
    int calls = 0;
    helper->reverseGeocodeGeoLocation(GeoLocation{}, [&](const auto&, const auto&) { ++calls; });
    pump();
    EXPECT_EQ(calls, 0) << "a fix without the services' location gets no answer";
}

// The view keeps its state between callers: the annotation added by the first is still there for
// the second. A screen that needs a clean map has to clear it itself.
TEST(MapKitHelperTest, EveryMapScreenGetsTheOneMapViewAsTheLastOneLeftIt) {
    const auto first = MapKitHelper::sharedMapView();
    ASSERT_NE(first, nullptr);
    first->addAnnotation(std::make_shared<kit::ui::PointAnnotation>());
    const auto again = MapKitHelper::sharedMapView();
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->annotations().size(), 1u);
}

}  // namespace
}  // namespace tovik
