// alice opens the location bob sent her from his history in the client's window: the
// map, drawn without tiles, reads the degrees of its lines of latitude and longitude
// around the place, so that she sees where it is. She clicks the bar's Maps button: on
// this desktop, with no maps application, the place goes to the Outbox and a notice
// names it, so that she sees where it went.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kit/ui/MapsApplication.h"
#include "kit/ui/Outbox.h"
#include "kit/ui/render/Renderer.h"
#include "ui/history/WindowHistoryOfBob.h"

namespace tovik {
namespace {

using WindowLocationMapTest = WindowHistoryOfBobFixture;

constexpr double kLouvreLatitude = 48.8606;
constexpr double kLouvreLongitude = 2.3376;

// The degrees that the drawn texts read with the hemisphere's letter ("48.860° N").
std::vector<double> degreesDrawn(const std::vector<kit::ui::DrawnInk>& inks, char hemisphere) {
    std::vector<double> degrees;
    for (const auto& drawn : inks) {
        double value = 0;
        char letter = 0;
        if (std::sscanf(drawn.ink.text.c_str(), "%lf\u00b0 %c", &value, &letter) == 2 && letter == hemisphere)
            degrees.push_back(value);
    }
    return degrees;
}

TEST_F(WindowLocationMapTest, TheMapReadsTheDegreesOfItsLinesAroundThePlace) {
    const auto map = mapOfALocationFromBob();
    ASSERT_NE(map, nullptr) << ui_->tree();
    settle();
    ui_->saveScreen("window-location-map-degrees");
    const auto inks = kit::ui::Renderer::inkOnScreen().inks;
    for (const auto& [hemisphere, place] : {std::pair{'N', kLouvreLatitude}, std::pair{'E', kLouvreLongitude}}) {
        const auto degrees = degreesDrawn(inks, hemisphere);
        ASSERT_GE(degrees.size(), 2u) << "the lines' degrees towards " << hemisphere << " are read on the map";
        const auto [lowest, highest] = std::minmax_element(degrees.begin(), degrees.end());
        const double step = (*highest - *lowest) / static_cast<double>(degrees.size() - 1);
        EXPECT_LE(*lowest - step, place) << hemisphere;
        EXPECT_GE(*highest + step, place) << hemisphere;
    }
}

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
