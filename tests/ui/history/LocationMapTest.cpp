// The map of a location bob sent alice, or she sent him: its pin, bubble and circle,
// the reply's delay, the map application, and closing when the entry goes.
#include <gtest/gtest.h>

#include <filesystem>

#include "config/TovikConfig.h"
#include "foundation/SystemHelper.h"
#include "history/HistoryItemLocation.h"
#include "hub/events/MessageEvents.h"
#include "kit/location/LocationManager.h"
#include "kit/ui/Outbox.h"
#include "media/LocationHelper.h"
#include "ui/common/CustomAnnotationViews.h"
#include "ui/history/HistoryScreenFixture.h"
#include "ui/history/LocationViewController.h"

namespace tovik {
namespace {

// Holds the map under test, so that a test can drive it, drop it and open another one in the same
// run.
class LocationMap : public test::HistoryScreenFixture {
protected:
    // Location is faked, with services on and permission given, so a reply can start locating
    // without a real device or a permission prompt standing in its way.
    void beforeTheTalkScreen() override {
        kit::FakeLocation::enable();
        kit::FakeLocation::setServicesEnabled(true);
        kit::FakeLocation::setAuthorizationStatus(kit::LocationAuthorization::WhenInUse);
    }
    // Stores a location in either direction, despite its name: with false it is one that alice
    // sent. It waits for the store's report before reading, then takes the first of bob's stored
    // entries, so the new entry must stand at the front. The result is null if that entry is of
    // another kind.
    std::shared_ptr<HistoryItemLocation> receiveLocation(bool incoming) {
        addAndAwaitReports(1, [&] {
            if (incoming) {
                store()->addLocationIn(int64_t(History::datestamp()), std::nullopt, bob, nullptr, 48.2085, 16.3721,
                                       std::string("Stephansplatz 1"), 30);
            } else {
                store()->addLocationOut(int64_t(History::datestamp()), false, bob, 48.2085, 16.3721,
                                        std::string("Stephansplatz 1"), 30);
            }
        });
        return std::dynamic_pointer_cast<HistoryItemLocation>(stored(bob).front());
    }
    void openMap(const std::shared_ptr<HistoryItemLocation>& entry) {
        map = LocationViewController::initWithContact(bob, std::nullopt, entry);
        stack->pushViewController(map, false);
        ui.pump();
    }
    std::shared_ptr<LocationViewController> map;
};

TEST_F(LocationMap, AReceivedLocationShowsItsPinBubbleAndCircleAndTheFirstReplyWaitsFiveSeconds) {
    // The flag lives in the shared config and could still be set from earlier use. It is cleared
    // before the map opens, so the first reply below is the one that waits.
    TovikConfig::get()->setSentLocationFromMapScreen(false);
    const auto entry = receiveLocation(true);
    ASSERT_NE(entry, nullptr);
    openMap(entry);
    const auto& shared = map->mapView();
    // The pin carries the sender's name and the bubble the address. The circle is an overlay,
    // counted apart, and its radius is the 30 the location was stored with.
    ASSERT_EQ(shared->annotations().size(), 2u);
    EXPECT_EQ(shared->annotations()[0]->title(), bob->displayName());
    EXPECT_EQ(shared->annotations()[1]->title(), "Stephansplatz 1");
    ASSERT_EQ(shared->overlays().size(), 1u);
    EXPECT_DOUBLE_EQ(std::dynamic_pointer_cast<kit::ui::MapCircle>(shared->overlays()[0])->radius(), 30);
    EXPECT_NEAR(shared->region().center.latitude, 48.2085, 1e-3);
    // Opening the map is enough to mark the entry read.
    EXPECT_TRUE(entry->read());
    ASSERT_NE(map->replyButton(), nullptr);
    EXPECT_TRUE(map->replyButton()->enabled);
    ui.saveScreen("location-map");

    // Displaying again keeps the region and swaps the circle.
    const auto region = shared->region();
    map->onEvent(std::make_shared<Event>(EVENT_CONTACT_LIST_CHANGED));
    EXPECT_EQ(shared->region(), region);
    EXPECT_EQ(shared->overlays().size(), 1u);

    // Anything left in the outbox folder would be counted too, so it is emptied before the place
    // is handed over.
    std::filesystem::remove_all(kit::ui::Outbox::folder());
    map->openLocationInMaps();
    const auto places = kit::ui::Outbox::sent();
    ASSERT_EQ(places.size(), 1u) << "the map application took the place";
    EXPECT_DOUBLE_EQ(places[0].value("latitude", 0.0), 48.2085);
    EXPECT_EQ(places[0].value("name", ""), bob->displayName());

    map->onSendLocationPressed();
    // The map becomes the helper's delegate when locating starts, which makes hasDelegate the sign
    // that the wait is over. It is still false at 4.9 seconds and true at 5.1.
    EXPECT_FALSE(LocationHelper::get()->hasDelegate(map));
    ui.advance(4.9);
    EXPECT_FALSE(LocationHelper::get()->hasDelegate(map)) << "the first reply waits";
    ui.advance(0.2);
    EXPECT_TRUE(LocationHelper::get()->hasDelegate(map));
    map->onHudButtonPressed();
    ui.pump();
    // Only a pump separates this press from its check, with no advance of the clock, so a second
    // wait of five seconds would fail here.
    map->onSendLocationPressed();
    ui.pump();
    EXPECT_TRUE(LocationHelper::get()->hasDelegate(map)) << "later ones start at once";
    map->onHudButtonPressed();
}

TEST_F(LocationMap, ASentLocationIsYoursWithoutAReplyAndAReceivedOneWithoutWhenTheServerSaysSo) {
    const auto sent = receiveLocation(false);
    openMap(sent);
    // For a sent location the contact whose place is shown is alice herself, although the map was
    // opened with bob.
    EXPECT_EQ(map->title, SystemHelper::localize("label_you"));
    // The button exists in both cases and is only disabled, so the test looks at enabled and not
    // at a missing button.
    EXPECT_FALSE(map->replyButton()->enabled);
    EXPECT_EQ(map->getLocationContact()->name(), std::optional<std::string>("alice"));
    // The first map is closed and dropped before the setting changes, so the second one is built
    // under the new value.
    stack->popViewControllerAnimated(false);
    ui.pump();
    map.reset();

    (*TovikConfig::get()->getConfig())["enableSendLocation"] = false;
    openMap(receiveLocation(true));
    EXPECT_FALSE(map->replyButton()->enabled);
}

TEST_F(LocationMap, DeletingTheEntryClosesThePushedMapAndDismissesThePresentedOne) {
    // The map has two ways of being on screen and each needs its own way out: popped from the
    // stack it was pushed on, or dismissed together with the navigation controller that presents
    // it.
    for (const bool presented : {false, true}) {
        SCOPED_TRACE(presented ? "presented" : "pushed");
        const auto entry = receiveLocation(true);
        map = LocationViewController::initWithContact(bob, std::nullopt, entry);
        std::shared_ptr<SafeNavigationController> modal;
        if (presented) {
            map->setFromVisualAlert(true);
            modal = SafeNavigationController::initWithRootViewController(map);
            stack->presentViewController(modal, false);
        } else {
            stack->pushViewController(map, false);
        }
        ui.advance(0.5);
        // Without this check the wait below could succeed at once on a map that was never visible.
        ASSERT_TRUE(map->isVisible());
        // Deleted elsewhere, as the store reports it.
        ASSERT_TRUE(store()->deleteMessage(entry));
        // The entry goes in the second list, the removed ones. The map learns of the deletion from
        // this event, so the store's deletion alone isn't relied on to close it.
        Tovik::getClient()->sendEvent(HistoryChangedEvent::initWithAdded({}, {entry}, {}));
        ASSERT_TRUE(until([&] { return !map->isVisible(); })) << "the map goes";
        ui.advance(0.5);
        if (presented) {
            // A dismissed controller has no presenter any more. The pushed map has none to begin
            // with, so there the top of the stack is checked instead.
            EXPECT_EQ(modal->presentingViewController(), nullptr);
        } else {
            EXPECT_NE(stack->topViewController(), map);
        }
        map.reset();
    }
}

}  // namespace
}  // namespace tovik
