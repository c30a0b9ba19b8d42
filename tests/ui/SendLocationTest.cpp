// The base screen's send-location flow, signed in on the test network in the
// process, with the location services scripted.
#include <gtest/gtest.h>

#include "app/TovikAppDelegate.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "foundation/SystemHelper.h"
#include "harness/UiHarness.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/location/LocationManager.h"
#include "kit/ui/ProgressHud.h"
#include "media/LocationHelper.h"
#include "support/Eventually.h"
#include "testnet/ClientPresence.h"
#include "testnet/ContactPeer.h"
#include "testnet/Supernode.h"
#include "testnet/TestNetwork.h"
#include "testnet/VoicePeer.h"
#include "ui/common/SafeNavigationController.h"
#include "ui/common/TovikViewController.h"

namespace tovik {
namespace {

using kit::FakeLocation;
using kit::LocationAuthorization;

// The harness takes its setup when it is constructed, and the fixture holds it as a member, so the
// network flag has to be ready in the member's initialiser, before SetUp runs.
test::UiHarness::Setup withNetwork() {
    test::UiHarness::Setup setup;
    setup.network = true;
    return setup;
}

// The features of a client that shows location messages.
constexpr int kSendLocationFeature = 0x8;

// Signs alice in against the network of the harness, with bob as a reachable contact, and puts a
// plain base screen in the window. A test starts an attempt with sendLocation, feeds it a fix, a
// refusal or the passing of time, and then reads the outcome from the toast and from the requests
// bob's side recorded.
class SendLocationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The fake has to be switched on and scripted before a screen asks for a position. Tests
        // that need a refusal or another address change these defaults afterwards.
        FakeLocation::enable();
        FakeLocation::setServicesEnabled(true);
        FakeLocation::setAuthorizationStatus(LocationAuthorization::WhenInUse);
        FakeLocation::setGeocoderAnswer({{"Stephansplatz 1", "Vienna"}}, std::nullopt);
        // bob: another user of the network, present to alice, who answers what comes.
        bobsSide = ui.network()->voicePeer("bob");
        ASSERT_NE(bobsSide, nullptr);
        // The client talks TCP only: bob is reached through the supernode's pipe.
        ui.network()->presence().addPeer("bob", bobsSide->location(20));
        ui.network()->supernode().addRequestAnswerer(testnet::ContactPeer::routing({bobsSide}));
        ASSERT_TRUE(ui.signIn("alice", "secret", R"({"clts":5,"contact_list":[{"name":"bob"}]})"));
        // Presence arrives some time after the sign-in, so the queue is pumped until bob exists
        // and has at least one location. The null checks matter because the contact and its
        // locations may both be absent in the early rounds.
        ASSERT_TRUE(test::eventually([&] {
            ui.pump();
            bob = Tovik::getClient()->getContactList()->getUser("bob");
            return bob && bob->locations() && !bob->locations()->empty();
        }, 10.0)) << "bob's presence with his location";
        // The flag selects the location message. Set to 0, as the map link test does, the same
        // call sends an alert instead.
        bob->setFeatureFlags(kSendLocationFeature);
        ui.setRootViewController(SafeNavigationController::initWithRootViewController(screen));
        ui.pump();
    }
    // A fix here and now, of the accuracy in metres.
    static kit::Location fix(double accuracy = 30) {
        kit::Location location;
        location.coordinate = {48.2085, 16.3721};
        location.horizontalAccuracy = accuracy;
        // Stamped from the kit's clock, which the tests can move forward, so the fix is current in
        // simulated time.
        location.timestamp = kit::Clock::now();
        return location;
    }
    // A toast object alone is not enough: it must sit in this screen's view and be showing at the
    // moment. Otherwise the result is nullopt, so a toast already hidden does not count.
    std::optional<std::string> toastOnScreen() const {
        const auto& toast = screen->toastView();
        if (!toast || toast->superview() != screen->view() || !toast->isToasting()) return std::nullopt;
        return toast->toastText()->text;
    }
    // Until the screen shows a toast, pumping; nullopt when none came in some seconds.
    std::optional<std::string> awaitToast() {
        std::optional<std::string> text;
        // The result of the wait is not looked at. On a timeout text is still nullopt, which
        // equals no expected string, so the caller's comparison fails.
        test::eventually([&] {
            ui.pump();
            text = toastOnScreen();
            return text.has_value();
        }, 10.0);
        return text;
    }
    // Needs both the delegate's busy flag and an indicator that is really showing; a null
    // indicator gives false.
    bool busyShows() const {
        const auto& hud = TovikAppDelegate::sharedInstance().hud();
        return TovikAppDelegate::sharedInstance().hudBusy() && hud && hud->isShowing();
    }
    test::UiHarness ui{withNetwork()};
    // This and the members below are declared after ui and so released before the harness and its
    // network.
    std::shared_ptr<TovikViewController> screen = std::make_shared<TovikViewController>();

    // Text for a failure message: one line for each request, with "?" for a request that has no
    // body.
    std::string commandsBobGot() const {
        std::string names;
        for (const auto& request : bobsSide->requests()) names += (request.body ? request.body->dump() : "?") + "\n";
        return names;
    }
    // The bodies bob received with the command.
    std::vector<nlohmann::json> receivedByBob(const std::string& command) const {
        std::vector<nlohmann::json> bodies;
        for (const auto& request : bobsSide->requests()) {
            // A body without the key yields the default "" and so does not match a named command.
            if (request.body && request.body->value("command", "") == command) bodies.push_back(*request.body);
        }
        return bodies;
    }

    std::shared_ptr<testnet::VoicePeer> bobsSide;
    std::shared_ptr<User> bob;
};

TEST_F(SendLocationTest, AContactThatShowsLocationsGetsALocationMessage) {
    screen->sendLocation(bob, 0);
    // Checked before any pumping: the indicator has to appear within the call itself.
    EXPECT_TRUE(busyShows());
    EXPECT_EQ(TovikAppDelegate::sharedInstance().hud()->labelText(),
              SystemHelper::localize("send_location_acquiring_signal"));
    ui.pump();
    FakeLocation::deliver(fix());
    const auto toast = awaitToast();
    EXPECT_EQ(toast, SystemHelper::localize("toast_location_sent"));
    EXPECT_FALSE(TovikAppDelegate::sharedInstance().hudBusy());
    const auto received = receivedByBob("send_location");
    ASSERT_EQ(received.size(), 1u) << "bob got the location; he got: " << commandsBobGot();
    // A missing key gives 0.0 and fails the comparison instead of throwing.
    EXPECT_DOUBLE_EQ(received.front().value("latitude", 0.0), 48.2085);
    EXPECT_DOUBLE_EQ(received.front().value("longitude", 0.0), 16.3721);
    // The two parts of the placemark scripted in SetUp are joined with a comma and a space.
    EXPECT_EQ(received.front().value("rgl", ""), "Stephansplatz 1, Vienna");
    ui.saveScreen("location-sent");
}

TEST_F(SendLocationTest, AContactWithoutLocationMessagesGetsAMapLinkAlert) {
    const std::string link = SystemHelper::generateGoogleMapsURLFromCoordinateWithLatitude(48.2085, 16.3721);
    // The alert is the address, a space and the link. An empty second part of the address adds no
    // comma. In the last row 140 letters, the space and the link go past 140 characters, so the
    // address is left out and the link goes alone.
    const struct {
        const char* name;
        std::vector<kit::Placemark> places;
        std::string text;
    } cases[] = {
        {"with its address", {{"Stephansplatz 1", ""}}, "Stephansplatz 1 " + link},
        {"without an address", {}, SystemHelper::localize("send_location_default") + " " + link},
        {"past 140 characters", {{std::string(140, 'a'), ""}}, link},
    };
    bob->setFeatureFlags(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeLocation::setGeocoderAnswer(c.places, std::nullopt);
        screen->sendLocation(bob, 0);
        ui.pump();
        FakeLocation::deliver(fix());
        EXPECT_EQ(awaitToast(), SystemHelper::localize("toast_location_sent"));
        // The list holds the alerts of the earlier rounds too, so the newest one at the back is
        // the one to compare.
        const auto alerts = receivedByBob("alert");
        ASSERT_FALSE(alerts.empty());
        // The quotes on both sides make the whole string match. Without them the last row's bare
        // link would also be found inside "Stephansplatz 1 " followed by the link.
        EXPECT_TRUE(alerts.back().dump().find("\"" + c.text + "\"") != std::string::npos) << alerts.back().dump();
        EXPECT_TRUE(receivedByBob("send_location").empty());
        EXPECT_FALSE(screen->isSendingLocation());
        // All rows end with the same toast text, so the old toast must go before the next round or
        // awaitToast would return it at once.
        screen->toastView()->hideToastMessage();
    }
}

TEST_F(SendLocationTest, WithADelayThePositionIsAskedForOnlyAfterIt) {
    screen->sendLocation(bob, 5);
    EXPECT_TRUE(busyShows()) << "the indicator shows at once";
    EXPECT_FALSE(LocationHelper::get()->hasDelegate(screen));
    // 4.9 seconds leave the helper without this screen as a listener; the next 0.1 complete the 5
    // second delay and the screen registers.
    ui.advance(4.9);
    EXPECT_FALSE(LocationHelper::get()->hasDelegate(screen));
    ui.advance(0.1);
    EXPECT_TRUE(LocationHelper::get()->hasDelegate(screen));
}

TEST_F(SendLocationTest, TheTimeoutTakesAUsableLastFixOrFails) {
    // The row without a fix has to come first: the helper is shared and keeps the last fix it
    // heard, so a later round would find one left by an earlier row.
    const struct {
        const char* name;
        std::optional<double> lastAccuracy;
        std::string toastKey;
    } cases[] = {
        {"no fix at all", std::nullopt, "toast_location_failed"},
        {"a last fix too coarse", 800, "toast_location_failed"},
        {"a usable last fix", 40, "toast_location_sent"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.lastAccuracy) {
            // A fix that some other listener heard before the attempt began.
            auto other = std::make_shared<TovikViewController>();
            LocationHelper::get()->addDelegate(other);
            LocationHelper::get()->startTracking();
            ui.pump();
            FakeLocation::deliver(fix(*c.lastAccuracy));
            ui.pump();
            // The other listener leaves before the attempt starts. What remains is the helper's
            // stored fix, which is what the attempt must fall back on.
            LocationHelper::get()->removeDelegate(other);
        }
        screen->sendLocation(bob, 0);
        // No fix is delivered during the attempt, so the timeout decides: an accuracy of 800
        // metres is refused and one of 40 is sent.
        ui.advance(TovikViewController::kLocationTimeoutSeconds);
        EXPECT_EQ(awaitToast(), SystemHelper::localize(c.toastKey));
        EXPECT_FALSE(screen->isSendingLocation());
        screen->toastView()->hideToastMessage();
    }
}

TEST_F(SendLocationTest, GeocodingThatOutlastsTheTimeoutFails) {
    // The delay must be longer than the timeout, yet end within the further 10 seconds below, or
    // the last check would pass without a late answer having come.
    FakeLocation::setGeocoderDelay(30);
    screen->sendLocation(bob, 0);
    ui.pump();
    FakeLocation::deliver(fix());
    ui.pump();
    ui.advance(TovikViewController::kLocationTimeoutSeconds);
    EXPECT_EQ(awaitToast(), SystemHelper::localize("toast_location_failed"));
    // Hides the failure toast, so that the final check can see nothing but a toast raised by the
    // late address.
    screen->toastView()->hideToastMessage();
    ui.advance(10);  // the late address
    ui.pump();
    EXPECT_FALSE(toastOnScreen().has_value()) << "the late address is dropped";
}

TEST_F(SendLocationTest, RefusedPermissionAndServicesOff) {
    const struct {
        const char* name;
        bool servicesOn;
        std::string toastKey;
    } cases[] = {
        {"permission refused", true, "toast_location_failed_permission"},
        {"services off", false, "toast_location_failed_disabled"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset in each round, because the refusal given in the round before would otherwise keep
        // the prompt from coming up.
        FakeLocation::setAuthorizationStatus(LocationAuthorization::NotDetermined);
        screen->sendLocation(bob, 0);
        ui.pump();
        ASSERT_EQ(FakeLocation::openAuthorizationRequests(), 1) << "the permission prompt is up";
        // The services change while the prompt is open, and the answer is a refusal in both rows.
        // The toast must therefore name the disabled services in preference to the refused
        // permission.
        FakeLocation::setServicesEnabled(c.servicesOn);
        FakeLocation::answerAuthorization(false);
        EXPECT_EQ(awaitToast(), SystemHelper::localize(c.toastKey));
        EXPECT_FALSE(LocationHelper::get()->hasDelegate(screen));
        screen->toastView()->hideToastMessage();
        // Turned on again so that the next attempt does not begin with the services off.
        FakeLocation::setServicesEnabled(true);
    }
}

TEST_F(SendLocationTest, ATapOnTheIndicatorEndsTheAttemptSilently) {
    // The indicator shows in the application's own window.
    TovikAppDelegate::sharedInstance().window()->makeKeyAndVisible();
    // With 0 the tap meets an attempt already looking for a position; with 5 it meets one still
    // waiting out its delay. Both have to end without a toast.
    for (unsigned delay : {0u, 5u}) {
        SCOPED_TRACE(delay);
        screen->sendLocation(bob, delay);
        const auto hud = TovikAppDelegate::sharedInstance().hud();
        ASSERT_NE(hud, nullptr);
        ui.tapAt({160, 300});  // the indicator covers the window
        EXPECT_FALSE(screen->isSendingLocation());
        EXPECT_FALSE(TovikAppDelegate::sharedInstance().hudBusy());
        // Goes past the 5 second delay and a full timeout counted from its end, so a timer left
        // over from either row would have fired by now.
        ui.advance(TovikViewController::kLocationTimeoutSeconds + 5);
        EXPECT_FALSE(toastOnScreen().has_value()) << "the timers that fire later do nothing";
        EXPECT_FALSE(LocationHelper::get()->hasDelegate(screen));
    }
}

TEST_F(SendLocationTest, LeavingTheScreenKeepsTheAttempt) {
    auto nav = std::dynamic_pointer_cast<SafeNavigationController>(ui.window()->rootViewController());
    screen->sendLocation(bob, 0);
    ui.pump();
    // Pushed without animation; the second that follows gives the screen time to be told that it
    // is no longer visible.
    nav->pushViewController(std::make_shared<kit::ui::ViewController>(), false);
    ui.advance(1);
    EXPECT_FALSE(screen->visible());
    EXPECT_FALSE(TovikAppDelegate::sharedInstance().hudBusy()) << "the indicator goes with the screen";
    // The attempt outlives its indicator: leaving hides the indicator but must not cancel the
    // search, which ends with the fix delivered next.
    EXPECT_TRUE(screen->isSendingLocation());
    FakeLocation::deliver(fix());
    // Asks the toast directly whether it is showing, without the check on its superview that
    // toastOnScreen makes.
    test::eventually([&] {
        ui.pump();
        return screen->toastView()->isToasting();
    }, 10.0);
    EXPECT_EQ(screen->toastView()->getMessage(), SystemHelper::localize("toast_location_sent"))
        << "the result toast still goes to this screen's toast";
}

}  // namespace
}  // namespace tovik
