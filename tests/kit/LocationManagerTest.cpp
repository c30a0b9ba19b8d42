/*
 * Checks what LocationManager and Geocoder report from their two sources: the position file, and
 * FakeLocation, which a test switches on and scripts. Answers come through the main run loop
 * rather than inside the call that causes them, so the tests act, pump and then read what the
 * Heard delegate recorded. The tests of deferred updates depend on the manual clock as well,
 * because a deferral can end by time.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "kit/location/LocationManager.h"
#include "support/ManualClockTest.h"

namespace tovik::kit {
namespace {

// Records the calls as they come. Batches stay grouped by call, so two fixes delivered together
// differ from two deliveries, and an empty entry in deferredEnds means that a deferral ended
// without an error.
struct Heard : LocationManagerDelegate {
    std::vector<std::vector<Location>> batches;
    std::vector<LocationAuthorization> statuses;
    std::vector<std::string> errors;
    std::vector<std::optional<std::string>> deferredEnds;
    void didUpdateLocations(LocationManager&, const std::vector<Location>& l) override { batches.push_back(l); }
    void didChangeAuthorizationStatus(LocationManager&, LocationAuthorization s) override { statuses.push_back(s); }
    void didFailWithError(LocationManager&, const std::string& e) override { errors.push_back(e); }
    void didFinishDeferredUpdatesWithError(LocationManager&, const std::optional<std::string>& e) override {
        deferredEnds.push_back(e);
    }
};

Location at(double latitude, double longitude, double timestamp = 0) {
    Location fix;
    fix.coordinate = {latitude, longitude};
    fix.horizontalAccuracy = 5;
    fix.timestamp = timestamp;
    return fix;
}

class LocationManagerTest : public test::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        manager->setDelegate(heard);
    }
    // Runs what is queued without moving the clock; tests that need time to pass use
    // advanceAndPump() instead.
    static void pump() { RunLoop::main()->runUntilIdle(); }
    // The fixture keeps its own hold on the recorder, so it can be read to the end of the test
    // however the manager holds its delegate.
    std::shared_ptr<Heard> heard = std::make_shared<Heard>();
    std::shared_ptr<LocationManager> manager = LocationManager::create();
};

TEST_F(LocationManagerTest, TheDefaultSourceIsThePositionFileOrNone) {
    EXPECT_FALSE(LocationManager::locationServicesEnabled()) << "no file, no services";
    // Starting without a source is not silent: the delegate gets one error and no fixes.
    manager->startUpdatingLocation();
    pump();
    EXPECT_TRUE(heard->batches.empty());
    ASSERT_EQ(heard->errors.size(), 1u);
    manager->stopUpdatingLocation();

    // The stream is a temporary that closes at the end of this statement, so the file is
    // completely written before the next line looks for it.
    std::ofstream(LocationManager::positionFile())
        << R"({"latitude": 52.5, "longitude": 13.4, "accuracy": 20, "name": "Alexanderplatz", "locality": "Berlin"})";
    EXPECT_TRUE(LocationManager::locationServicesEnabled());
    EXPECT_EQ(LocationManager::authorizationStatus(), LocationAuthorization::Always);
    manager->startUpdatingLocation();
    EXPECT_TRUE(heard->batches.empty()) << "never inside the caller's call";
    pump();
    ASSERT_EQ(heard->batches.size(), 1u);
    EXPECT_EQ(heard->batches[0][0].coordinate, (LocationCoordinate{52.5, 13.4}));
    EXPECT_EQ(heard->batches[0][0].horizontalAccuracy, 20);

    std::vector<Placemark> found;
    Geocoder::reverseGeocodeLocation(heard->batches[0][0],
                                     [&](const std::vector<Placemark>& p, const std::optional<std::string>&) {
                                         found = p;
                                     });
    pump();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].name, "Alexanderplatz");
    EXPECT_EQ(found[0].locality, "Berlin");
}

TEST_F(LocationManagerTest, ADamagedOrOutOfRangePositionFileMeansNoServices) {
    // In order: JSON that breaks off, a latitude past 90, a latitude given as text, and a list
    // where an object belongs. The file changes between checks, so the answer must come from its
    // present content and not from an earlier reading.
    for (const char* text : {"{", R"({"latitude": 91, "longitude": 0})", R"({"latitude": "1", "longitude": 2})", "[]"}) {
        std::ofstream(LocationManager::positionFile()) << text;
        EXPECT_FALSE(LocationManager::locationServicesEnabled()) << text;
    }
}

TEST_F(LocationManagerTest, TheFakeAsksTheUserAndTellsEveryManagerTheAnswer) {
    FakeLocation::enable();
    FakeLocation::setAuthorizationStatus(LocationAuthorization::NotDetermined);
    manager->requestWhenInUseAuthorization();
    EXPECT_EQ(FakeLocation::openAuthorizationRequests(), 1);
    // The result is the number of open requests that were answered.
    EXPECT_EQ(FakeLocation::answerAuthorization(true), 1);
    pump();
    // WhenInUse must be the only entry: the status the test set directly is not reported as a
    // change.
    EXPECT_EQ(heard->statuses, std::vector{LocationAuthorization::WhenInUse});

    FakeLocation::setAuthorizationStatus(LocationAuthorization::NotDetermined);
    manager->requestAlwaysAuthorization();
    FakeLocation::answerAuthorization(false);
    pump();
    EXPECT_EQ(heard->statuses.back(), LocationAuthorization::Denied);
    manager->requestAlwaysAuthorization();
    EXPECT_EQ(FakeLocation::openAuthorizationRequests(), 0) << "a decided status asks nobody";
}

TEST_F(LocationManagerTest, FixesReachOnlyAnUpdatingManager) {
    FakeLocation::enable();
    // Of the three fixes only the middle one falls between start and stop. It still arrives
    // although the manager stops before the loop is pumped, because what counts is the moment of
    // delivery.
    FakeLocation::deliver(at(1, 2));
    manager->startUpdatingLocation();
    FakeLocation::deliver(at(3, 4));
    manager->stopUpdatingLocation();
    FakeLocation::deliver(at(5, 6));
    pump();
    ASSERT_EQ(heard->batches.size(), 1u);
    EXPECT_EQ(heard->batches[0][0].coordinate.latitude, 3);
}

TEST_F(LocationManagerTest, DeferredUpdatesComeTogetherAfterTheTimeOrTheDistance) {
    FakeLocation::enable();
    manager->startUpdatingLocation();
    // With the distance at its maximum only the time can end the deferral: nothing after 9
    // seconds, both fixes in one batch at 10.
    manager->allowDeferredLocationUpdates(LocationManager::kDistanceMax, 10);
    FakeLocation::deliver(at(1, 1, 1));
    FakeLocation::deliver(at(1, 1, 2));
    advanceAndPump(9);
    EXPECT_TRUE(heard->batches.empty());
    advanceAndPump(1);
    ASSERT_EQ(heard->batches.size(), 1u);
    EXPECT_EQ(heard->batches[0].size(), 2u);
    EXPECT_EQ(heard->deferredEnds, std::vector<std::optional<std::string>>{std::nullopt});
    EXPECT_FALSE(manager->isDeferring());

    // The first deferral is over but updating goes on, so a new one needs no restart. Here the
    // distance ends it: 2.2 km is past the 1000 metres, so the fixes come without the clock
    // moving.
    manager->allowDeferredLocationUpdates(1000, 600);
    FakeLocation::deliver(at(0, 0));
    FakeLocation::deliver(at(0, 0.02));  // about 2.2 km east
    pump();
    ASSERT_EQ(heard->batches.size(), 2u);
    EXPECT_EQ(heard->batches[1].size(), 2u);

    FakeLocation::setDeferredUpdatesAvailable(false);
    manager->allowDeferredLocationUpdates(LocationManager::kDistanceMax, 10);
    pump();
    // One end by time, one by distance and one for the refusal, which is reported through the same
    // callback.
    ASSERT_EQ(heard->deferredEnds.size(), 3u);
    EXPECT_TRUE(heard->deferredEnds.back()) << "refused with an error";
}

TEST_F(LocationManagerTest, StoppingEndsADeferralWithAnErrorAndItsHeldFixes) {
    FakeLocation::enable();
    manager->startUpdatingLocation();
    manager->allowDeferredLocationUpdates(LocationManager::kDistanceMax, 10);
    FakeLocation::deliver(at(1, 1));
    // Stopping early must not lose the held fix: it still comes as a batch, and the deferral's end
    // carries an error because neither limit was reached.
    manager->stopUpdatingLocation();
    pump();
    ASSERT_EQ(heard->batches.size(), 1u);
    ASSERT_EQ(heard->deferredEnds.size(), 1u);
    EXPECT_TRUE(heard->deferredEnds[0]);
    EXPECT_TRUE(Clock::pendingTimers() == 0) << "the deferral's timer went with it";
}

TEST_F(LocationManagerTest, TheFakeGeocoderAnswersAsScripted) {
    FakeLocation::enable();
    FakeLocation::setGeocoderAnswer({{"Main Street 1", "Springfield"}}, std::nullopt);
    // Starts with a value, so the check for no error passes only if the callback ran and cleared
    // it.
    std::optional<std::string> error = "unset";
    std::vector<Placemark> found;
    Geocoder::reverseGeocodeLocation(at(1, 1), [&](const std::vector<Placemark>& p,
                                                   const std::optional<std::string>& e) {
        found = p;
        error = e;
    });
    EXPECT_TRUE(found.empty()) << "answers on the run loop";
    pump();
    EXPECT_EQ(found.size(), 1u);
    EXPECT_FALSE(error);
    EXPECT_EQ(FakeLocation::geocodingRequests(), 1);
}

}  // namespace
}  // namespace tovik::kit
