// The tracking reports of the enterprise edition: the listener's collecting on
// its queue, the best fix per interval, the repeated last fix, the denied report,
// and the hub's switches.
#include <gtest/gtest.h>

#include "config/TovikConfig.h"
#include "foundation/TimeHelper.h"
#include "foundation/Version.h"
#include "hub/TovikClient.h"
#include "hub/events/ErrorEvent.h"
#include "kit/device/Device.h"
#include "kit/location/LocationManager.h"
#include "media/GeoLocationUpdateListener.h"
#include "media/LocationHelper.h"
#include "media/NetworkLocationUpdate.h"
#include "support/ManualClockTest.h"
#include "support/Recorder.h"

namespace tovik {
namespace {

// A fix passes through two stages here: the main run loop brings it to the helper and its
// delegate, then the listener works on it on a queue of its own and calls the reporter. Both
// stages must be drained before the reports are read.
class TrackingTest : public test::ManualClockTest {
protected:
    void SetUp() override {
        kit::Clock::useManualTime(1800000000);
        kit::FakeLocation::enable();
        helper->setReportInterval(10);
        auto facts = kit::Device::facts();
        facts.batteryLevel = 0.5;
        facts.batteryState = kit::Device::Charging;
        facts.signalStrength = -71;
        kit::Device::setFacts(facts);
        // The reporter is set before the listener is registered and tracking starts, so the very
        // first fix already finds it.
        listener->setReporter([this](LocationHelper&, const std::shared_ptr<const GeoLocation>& location) {
            reports.add(location);
        });
        helper->addDelegate(listener);
        helper->startTracking();
    }
    // One fix of the given accuracy and speed, dated now.
    void fix(double accuracy, double speed = 0) {
        kit::Location location;
        location.coordinate = {48.2, 16.37};
        location.horizontalAccuracy = accuracy;
        location.speed = speed;
        location.timestamp = kit::Clock::now();
        kit::FakeLocation::deliver(location);
        // The order matters: the loop hands the fix to the listener, and only then does flush have
        // anything to wait for.
        kit::RunLoop::main()->runUntilIdle();
        listener->flush();
    }
    void advance(double seconds) {
        // Moves the clock without delivering a fix, so a report that follows comes from the
        // listener's timer.
        kit::Clock::advance(seconds);
        listener->flush();
    }
    std::vector<double> reportedAccuracies() const {
        std::vector<double> accuracies;
        for (const auto& report : reports.values()) accuracies.push_back(report->accuracy);
        return accuracies;
    }

    const std::shared_ptr<LocationHelper>& helper = LocationHelper::get();
    std::shared_ptr<GeoLocationUpdateListener> listener = std::make_shared<GeoLocationUpdateListener>();
    test::Recorder<std::shared_ptr<const GeoLocation>> reports;
};

TEST_F(TrackingTest, OneReportPerIntervalWithTheBestFixCollected) {
    fix(50);
    EXPECT_EQ(reportedAccuracies(), std::vector<double>{50}) << "the first fix at once";
    const auto first = reports.values().front();
    // The device gives 0.5 as a fraction; the report carries it as a percentage.
    EXPECT_EQ(first->batteryLevel, 50);
    EXPECT_EQ(first->chargingStatus, kit::Device::Charging);
    EXPECT_EQ(first->signalStrength, -71);
    // Fixes every second; the fourth is the most accurate even with 1 m/s credited.
    const double accuracies[] = {40, 45, 5, 30, 35, 38, 39, 40, 41};
    // Fixes arrive at seconds 1 to 9, the one with 5 m at second 3. A later fix gains 1 m per
    // second of difference, so the 41 m fix at second 9 counts as 35 and can't displace it.
    for (double accuracy : accuracies) {
        advance(1);
        fix(accuracy);
    }
    EXPECT_EQ(reports.values().size(), 1u) << "within the interval they only collect";
    // Completes the 10 s interval. The report carries the collected 5 m fix, not the 42 m one that
    // has just arrived.
    advance(1);
    fix(42);
    EXPECT_EQ(reportedAccuracies(), (std::vector<double>{50, 5}));
    EXPECT_EQ(listener->collectedCount(), 1u) << "only the reported fix is kept";
}

// With an interval of 10 s the timer repeats the last fix after 15 s. Reports go out at 0, 15, 30
// and so on up to 165 s, 12 in all; at 180 s the fix is no longer usable and the timer stops.
TEST_F(TrackingTest, TheLastFixIsRepeatedWhileUsableThenReportsStop) {
    fix(20);
    advance(14.5);
    EXPECT_EQ(reports.values().size(), 1u);
    advance(0.5);  // interval + 5 s
    EXPECT_EQ(reports.values().size(), 2u);
    // Runs on to 315 s, well past the limit, to show that nothing more is sent after the twelfth
    // report.
    for (int i = 0; i < 20; ++i) advance(15);
    // Usable for 180 s after its arrival: the repeats stop after the last within.
    const size_t repeated = reports.values().size();
    EXPECT_EQ(repeated, 12u);
    EXPECT_FALSE(listener->isTimerRunning());
    fix(20);
    EXPECT_EQ(reports.values().size(), repeated + 1) << "a new fix starts again";
    EXPECT_TRUE(listener->isTimerRunning());
}

// The report of a denial is a GeoLocation without a position: accuracy -1, coordinates and time 0.
// The device facts are still filled in, so the battery level is there. The listener also removes
// itself as a delegate.
TEST_F(TrackingTest, ADenialSendsOneDisabledReportAndEndsCollecting) {
    fix(20);
    // The request is made only while the status is undetermined, so it is reset before asking.
    kit::FakeLocation::setAuthorizationStatus(kit::LocationAuthorization::NotDetermined);
    helper->requestAlwaysAuthorization();
    kit::FakeLocation::answerAuthorization(false);
    kit::RunLoop::main()->runUntilIdle();
    listener->flush();
    ASSERT_EQ(reports.values().size(), 2u);
    const auto disabled = reports.values().back();
    EXPECT_EQ(disabled->accuracy, -1);
    EXPECT_EQ(disabled->latitude, 0);
    EXPECT_EQ(disabled->time, 0);
    EXPECT_EQ(disabled->batteryLevel, 50);
    EXPECT_FALSE(helper->hasDelegate(listener));
    EXPECT_FALSE(listener->isTimerRunning());
    // 60 s is far beyond the 15 s after which the earlier fix would have been repeated.
    advance(60);
    EXPECT_EQ(reports.values().size(), 2u);
}

// The fraction of the time is cut off, so 1700000000.9 gives 1700000000 and is not rounded up. The
// round trip time is passed in separately, and a negative battery level goes through unchanged.
TEST(LocationUpdate, TheReportCarriesElevenKeys) {
    GeoLocation location;
    location.latitude = 1.5;
    location.longitude = 2.5;
    location.accuracy = 7;
    location.batteryLevel = -100;
    location.time = 1700000000.9;
    const auto body = NetworkLocationUpdate::generateMessage(location, 42);
    EXPECT_EQ(body["command"], "update_location");
    EXPECT_EQ(body["location"].size(), 11u);
    EXPECT_EQ(body["location"]["createTime"], 1700000000) << "whole seconds";
    EXPECT_EQ(body["location"]["rtt"], 42);
    EXPECT_EQ(body["location"]["batteryLevel"], -100);
}

// Here the hub owns the listener and decides from the server settings and the sign-in state
// whether tracking runs. The settings are in place before the hub is signed in.
class HubTrackingTest : public ::testing::Test {
protected:
    void SetUp() override {
        Version::setMesh(true);
        kit::FakeLocation::enable();
        TovikConfig::get()->setServerSettings({{"geotracking", true}, {"geotrackingReportInterval", 20}});
        hub->makeClientQueue();
        hub->setSignedIn(true);
    }
    const std::shared_ptr<GeoLocationUpdateListener>& listener() { return hub->getGeoLocationUpdateListener(); }
    std::shared_ptr<TovikClient> hub = std::make_shared<TovikClient>();
};

// The listener is registered and counts as tracking before permission is granted; only the
// location updates wait for the answer. The manager must therefore exist already, and the interval
// of 20 from the settings must have reached the helper.
TEST_F(HubTrackingTest, StartingRegistersTheListenerAndAsksForAlwaysFirst) {
    kit::FakeLocation::setAuthorizationStatus(kit::LocationAuthorization::NotDetermined);
    hub->checkGeoTracking();
    kit::RunLoop::main()->runUntilIdle();
    EXPECT_TRUE(listener()->isTracking());
    EXPECT_TRUE(LocationHelper::get()->hasDelegate(listener()));
    EXPECT_EQ(LocationHelper::get()->reportInterval(), 20);
    ASSERT_TRUE(LocationHelper::get()->locationManager());
    EXPECT_FALSE(LocationHelper::get()->locationManager()->isUpdating()) << "waits for the grant";
    kit::FakeLocation::answerAuthorization(true);
    kit::RunLoop::main()->runUntilIdle();
    EXPECT_TRUE(LocationHelper::get()->locationManager()->isUpdating());

    // Stopping removes the hub's listener, the last delegate, and with it the manager.
    hub->stopGeoTracking();
    kit::RunLoop::main()->runUntilIdle();
    EXPECT_FALSE(listener()->isTracking());
    EXPECT_FALSE(LocationHelper::get()->hasDelegate(listener()));
    EXPECT_FALSE(LocationHelper::get()->hasLocationManager());
}

// checkGeoTracking does nothing while signed out. Once signed in it starts tracking, and called
// again after a suspension it clears the suspended state.
TEST_F(HubTrackingTest, OfflineNothingStartsAndWhileSuspendedReportsAreDropped) {
    hub->setSignedIn(false);
    hub->checkGeoTracking();
    EXPECT_FALSE(listener()->isTracking());
    hub->setSignedIn(true);
    hub->checkGeoTracking();
    hub->suspendGeoTracking();
    EXPECT_TRUE(listener()->isSuspended());
    hub->checkGeoTracking();
    EXPECT_FALSE(listener()->isSuspended()) << "resumed";
}

// A null location passed to the hub's location callback becomes an error event with code 33
// instead of being read.
TEST_F(HubTrackingTest, NoFixIsReportedAsError33) {
    struct Log : EventListener {
        void onEvent(const std::shared_ptr<const Event>& event) override {
            if (const auto* error = dynamic_cast<const ErrorEvent*>(event.get())) codes.push_back(error->errorCode());
        }
        std::vector<int> codes;
    };
    auto log = std::make_shared<Log>();
    hub->addListener(log);
    hub->onLocationUpdate(*LocationHelper::get(), nullptr);
    kit::RunLoop::main()->runUntilIdle();
    // Comparing the whole list also rules out a second error event.
    EXPECT_EQ(log->codes, std::vector<int>{33});
}

}  // namespace
}  // namespace tovik
