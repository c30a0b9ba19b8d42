// A screen of the client in this process, signed in on the test network it runs,
// sends its location to bob, a client program on that network, whose history then
// holds it.
#include "drivers/ControlledProgram.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "foundation/SystemHelper.h"
#include "harness/UiHarness.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/location/LocationManager.h"
#include "support/Eventually.h"
#include "testnet/TestNetwork.h"
#include "ui/common/SafeNavigationController.h"
#include "ui/common/TovikViewController.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

namespace tovik::test {
namespace {

using nlohmann::json;

// Follows one location from a screen in this process, over the harness's network, into the history
// of a separate client program. The fakes are set before the harness starts; then both users sign
// in, alice learns of bob's presence, the screen sends and a fix is delivered. The waits pump the
// harness to move alice's side along, while bob runs on his own and is only asked through send.
UiHarness::Setup withNetwork() {
    UiHarness::Setup setup;
    setup.network = true;
    return setup;
}

// bob's location entries from alice.
std::vector<json> locationsFromAlice(ClientProgram& bob) {
    // The event list keeps what earlier calls brought, so reading starts at its old length: with
    // 12 events before the request, the answer begins at index 12. Reading from 0 would count the
    // same location again on each poll. A refused request gives an empty list, which the caller's
    // poll takes as "not yet".
    const size_t from = bob.events().size();
    std::vector<json> entries;
    if (!ok(bob.send({{"op", "history"}, {"user", "alice"}}))) return entries;
    for (size_t i = from; i < bob.events().size(); ++i) {
        const auto& event = bob.events()[i];
        if (event.value("event", "") == "history_entry" && event.value("kind", "") == "loc" &&
            event.value("incoming", false))
            entries.push_back(event);
    }
    return entries;
}

TEST(ScreenLocation, ReachesAnotherClientWhoseHistoryHoldsIt) {
    kit::FakeLocation::enable();
    kit::FakeLocation::setServicesEnabled(true);
    kit::FakeLocation::setAuthorizationStatus(kit::LocationAuthorization::WhenInUse);
    kit::FakeLocation::setGeocoderAnswer({{"Stephansplatz 1", "Vienna"}}, std::nullopt);

    UiHarness ui{withNetwork()};
    // Bob is already in the contact list handed to alice's sign-in, so only his side has to add a
    // contact.
    ASSERT_TRUE(ui.signIn("alice", "secret", R"({"clts":5,"contact_list":[{"name":"bob"}]})"));
    ClientProgram bob("bob", (dataFolder() / "testnet-resources").string(), {});
    ASSERT_EQ(bob.registerAndSignIn("bob"), "");
    ASSERT_TRUE(ok(bob.send({{"op", "history"}, {"enable", true}}))) << bob.log();
    ASSERT_TRUE(ok(bob.send({{"op", "add"}, {"username", "alice"}}))) << bob.log();

    std::shared_ptr<User> bobAtAlice;
    ASSERT_TRUE(eventually([&] {
        ui.pump();
        // Finding the user is not enough, as the contact list can name bob before he is online;
        // his locations must be there and not empty.
        bobAtAlice = Tovik::getClient()->getContactList()->getUser("bob");
        return bobAtAlice && bobAtAlice->locations() && !bobAtAlice->locations()->empty();
    })) << "alice hears bob's presence; his log:\n" << bob.log();

    const auto screen = std::make_shared<TovikViewController>();
    ui.setRootViewController(SafeNavigationController::initWithRootViewController(screen));
    ui.pump();
    screen->sendLocation(bobAtAlice, 0);
    ui.pump();
    kit::Location fix;
    fix.coordinate = {48.2085, 16.3721};
    fix.horizontalAccuracy = 30;
    fix.timestamp = kit::Clock::now();
    // The fix arrives only after the screen has asked to send and the harness has been pumped, so
    // it answers that request.
    kit::FakeLocation::deliver(fix);
    ASSERT_TRUE(eventually([&] {
        ui.pump();
        // The toast is fetched anew after each pump and may still be null.
        const auto& toast = screen->toastView();
        return toast && toast->isToasting() && toast->toastText()->text == SystemHelper::localize("toast_location_sent");
    })) << "the screen tells the location sent";
    ui.saveScreen("location-sent-to-bob");

    std::vector<json> entries;
    EXPECT_TRUE(eventually([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ui.pump();
        // Each round replaces the entries, so the count checked below comes from the last answer
        // alone, and a location delivered twice would show as 2.
        entries = locationsFromAlice(bob);
        return !entries.empty();
    })) << "bob's history holds alice's location; his log:\n" << bob.log();
    EXPECT_EQ(entries.size(), 1u) << json(entries).dump();

    EXPECT_TRUE(ok(bob.send({{"op", "quit"}})));
    EXPECT_EQ(bob.finish(), 0) << bob.log();
}

}  // namespace
}  // namespace tovik::test
