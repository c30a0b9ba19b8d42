// The left menu's cell on its own: the badge's frame, the audio-selection layout
// and the route chooser's button.
#include <gtest/gtest.h>

#include <memory>

#include "harness/UiHarness.h"
#include "kit/graphics/Screen.h"
#include "kit/ui/NibRegistry.h"
#include "ui/common/CommonNibs.h"
#include "ui/common/NavigationTableViewCell.h"

namespace tovik {
namespace {

class NavigationTableViewCellTest : public ::testing::Test {
protected:
    void SetUp() override { registerCommonNibs(); }
    static std::shared_ptr<NavigationTableViewCell> wokenCell() {
        return kit::ui::NibRegistry::load<NavigationTableViewCell>(NavigationTableViewCell::kNibName);
    }
    test::UiHarness ui;
};

TEST_F(NavigationTableViewCellTest, TheBadgeEndsAtTheSameEdgeWhateverItsText) {
    const double w = kit::Screen::bounds().width();
    double previousX = w;
    for (const char* text : {"7", "1K+", "1000"}) {
        auto cell = wokenCell();
        ASSERT_NE(cell, nullptr);
        cell->setBadgeText(text);
        const auto badge = cell->labelBadge->frame();
        EXPECT_FALSE(cell->labelBadge->hidden) << text;
        EXPECT_EQ(cell->labelBadge->text, text);
        EXPECT_DOUBLE_EQ(badge.x() + badge.width(), w - 82) << text;
        EXPECT_DOUBLE_EQ(badge.y(), 13) << text;
        EXPECT_DOUBLE_EQ(badge.height(), NavigationTableViewCell::kBadgeHeight) << text;
        EXPECT_LT(badge.x(), previousX) << text << ": a longer text grows to the left";
        EXPECT_GT(badge.width(), NavigationTableViewCell::kBadgePadding) << text;
        previousX = badge.x();
    }
}

TEST_F(NavigationTableViewCellTest, TheItemLayoutNarrowsTheTextOnlyForAVisibleBadge) {
    auto cell = wokenCell();
    const double full = cell->labelText->frame().width();
    EXPECT_DOUBLE_EQ(full, kit::Screen::bounds().width() - 118);
    cell->setBadgeText("12");
    EXPECT_DOUBLE_EQ(cell->labelText->frame().width(), full) << "the badge alone keeps the text's width";
    cell->setItemMode();
    EXPECT_DOUBLE_EQ(cell->labelText->frame().width(), full - cell->labelBadge->frame().width() - 4);
}

TEST_F(NavigationTableViewCellTest, TheAudioLayoutMakesOneVolumeViewAndReuseRemovesIt) {
    auto cell = wokenCell();
    cell->setAudioSelection();
    const auto volume = cell->mpVolume();
    ASSERT_NE(volume, nullptr);
    cell->setAudioSelection();
    EXPECT_EQ(cell->mpVolume(), volume) << "the second call keeps the first view";
    size_t inCell = 0;
    for (const auto& sub : cell->contentView->subviews()) inCell += sub == volume ? 1 : 0;
    EXPECT_EQ(inCell, 1u);
    EXPECT_TRUE(cell->labelRight->hidden);
    EXPECT_TRUE(cell->labelBadge->hidden);
    EXPECT_DOUBLE_EQ(volume->frame().width(), kit::Screen::bounds().width() - 75);

    cell->prepareForReuse();
    EXPECT_EQ(cell->mpVolume(), nullptr);
    EXPECT_EQ(volume->superview(), nullptr);
}

TEST_F(NavigationTableViewCellTest, TheRoutePickerTapsTheRouteButtonOnlyOfAnAudioCell) {
    auto item = wokenCell();
    item->showMpVolumeView();  // nothing to tap, nothing happens
    EXPECT_EQ(item->mpVolume(), nullptr);

    auto audio = wokenCell();
    audio->setAudioSelection();
    audio->showMpVolumeView();
    EXPECT_TRUE(audio->mpVolume()->routeChooserShown()) << "the route button opened the chooser";
    audio->mpVolume()->closeRouteChooser();
}

}  // namespace
}  // namespace tovik
