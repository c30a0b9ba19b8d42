// alice opens the location bob sent her from his history in the client's window and
// clicks the bar's Maps button: on this desktop, with no maps application, the place
// goes to the Outbox and a notice names it, so that she sees where it went.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "kit/ui/MapsApplication.h"
#include "kit/ui/Outbox.h"
#include "ui/history/WindowHistoryOfBob.h"

namespace tovik {
namespace {

using WindowLocationMapTest = WindowHistoryOfBobFixture;

TEST_F(WindowLocationMapTest, TheMapsButtonPutsThePlaceInTheOutboxAndSaysSo) {
    const auto map = mapOfALocationFromBob();
    ASSERT_NE(map, nullptr) << ui_->tree();
    std::filesystem::remove_all(kit::ui::Outbox::folder());

    const auto noticeShown = [&] {
        const auto title = ui_->findByText(kit::ui::MapsApplication::kNoticeTitle);
        return title && title->window() != nullptr;
    };
    ASSERT_TRUE(clickUntil([&] { return centreOfShown(ui_->findByIdentifier("navigationbar_location_glyph-open_in_maps")); },
                           [&] { return !kit::ui::Outbox::sent().empty(); }))
        << ui_->tree();
    EXPECT_TRUE(noticeShown()) << ui_->tree();
    ui_->saveScreen("window-location-maps-notice");
    const auto places = kit::ui::Outbox::sent();
    ASSERT_EQ(places.size(), 1u);
    EXPECT_EQ(places[0].value("name", ""), bob->displayName());
    EXPECT_NEAR(places[0].value("latitude", 0.0), 48.8606, 1e-6);

    kit::Clock::advance(kit::ui::MapsApplication::kNoticeSeconds + 1);
    EXPECT_TRUE(pumpUntil([&] { return !noticeShown(); })) << "the notice goes by itself";
    EXPECT_EQ(historyStack->topViewController(), map) << "the map stays";
}

}  // namespace
}  // namespace tovik
