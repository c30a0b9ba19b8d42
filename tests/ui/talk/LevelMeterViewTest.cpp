// The level meter as the talk screen and the list cells use it: bands from its
// width, the level from the decibels of its source, the fall after a stop, and what
// it draws.
#include <gtest/gtest.h>

#include <memory>

#include "harness/ViewHarness.h"
#include "kit/graphics/Color.h"
#include "ui/talk/LevelMeterView.h"

namespace tovik {
namespace {

// A source whose level a test sets by hand; the meter asks for it on each refresh, so a change
// counts from the next refresh or tick.
class FixedLevel : public AudioLevelSource {
public:
    float decibels = 0;
    float getLevel() override { return decibels; }
};

class LevelMeterViewTest : public ::testing::Test {
protected:
    std::shared_ptr<LevelMeterView> meter(double width = 200) {
        auto view = std::make_shared<LevelMeterView>();
        // The frame has to be set before awakeFromNib(), which works out the bands from the width.
        view->setFrame({0, 0, width, 20});
        view->awakeFromNib();
        view->delegate = source;
        return view;
    }
    test::ViewHarness ui;
    std::shared_ptr<FixedLevel> source = std::make_shared<FixedLevel>();
};

TEST_F(LevelMeterViewTest, AMeterFromALayoutTakesItsBandsFromItsWidth) {
    const auto view = meter(200);
    // With three points from bar to bar, 33 bars take 99 of the 100 points on either side of the
    // centre.
    EXPECT_EQ(view->bands, 33);
    EXPECT_EQ(view->width, 2.0);
    EXPECT_FALSE(view->barsEven);
    EXPECT_EQ(view->animationTimeStep, 0.0625);
}

TEST_F(LevelMeterViewTest, TheSourcesDecibelsLightTheBands) {
    struct Case {
        float decibels;
        float level;
        bool outermostLit;
    };
    // The level is clamped at both ends: 6 dB gives no more than the full 1.0 that 0 dB gives, and
    // -120 dB no less than the 0 that -80.5 dB gives.
    for (const Case& c : {Case{0, 1.0f, true}, Case{6, 1.0f, true}, Case{-80.5f, 0, false}, Case{-120, 0, false}}) {
        // A new meter for each case starts without kept frames, so the count of 1 below belongs to
        // this level alone.
        const auto view = meter();
        source->decibels = c.decibels;
        view->refreshDisplay();
        EXPECT_FLOAT_EQ(view->level, c.level) << c.decibels << " dB";
        ASSERT_NE(view->image, nullptr);
        // The outermost right bar: 32 steps of 3 points from the centre.
        const kit::Pixel outer = view->image->pixelAtPoint({100 + 32 * 3 + 1, 10});
        EXPECT_EQ((outer == kit::Pixel{0, 0, 0, 255}), c.outermostLit) << c.decibels << " dB";
        // Each lit count is drawn once and kept.
        view->refreshDisplay();
        EXPECT_EQ(view->cachedFrames(), 1u) << c.decibels << " dB";
    }
}

TEST_F(LevelMeterViewTest, AfterAStopTheLevelFallsToNothingAndTheTimerEnds) {
    const auto view = meter();
    source->decibels = 0;
    view->start();
    ui.advance(view->animationTimeStep);
    ASSERT_FLOAT_EQ(view->level, 1.0f);
    view->stop();
    // The source still reports 0 dB, so the fall shows that a stopped meter no longer follows it.
    // The level takes 20 ticks of 0.0625 s, or 1.25 s, to reach 0, and the timer runs one tick
    // longer before it ends.
    for (int tick = 1; tick <= 19; ++tick) {
        ui.advance(view->animationTimeStep);
        EXPECT_GT(view->level, 0) << "tick " << tick;
    }
    ui.advance(view->animationTimeStep);
    EXPECT_EQ(view->level, 0) << "the 20th tick";
    EXPECT_TRUE(view->isRunning());
    ui.advance(view->animationTimeStep);
    EXPECT_FALSE(view->isRunning()) << "the 21st tick stops the timer";
}

TEST_F(LevelMeterViewTest, AStopWithoutSourceOrLevelEndsOnTheNextTick) {
    auto view = std::make_shared<LevelMeterView>();
    view->setFrame({0, 0, 200, 20});
    view->awakeFromNib();
    // No delegate is set and the level is still 0, so there is nothing to let fall and the first
    // tick already ends the timer.
    view->start();
    view->stop();
    ui.advance(view->animationTimeStep);
    EXPECT_FALSE(view->isRunning());
}

TEST_F(LevelMeterViewTest, AHiddenMeterFollowsTheLevelButDrawsNothing) {
    const auto view = meter();
    view->hidden = true;
    source->decibels = 0;
    view->refreshDisplay();
    EXPECT_FLOAT_EQ(view->level, 1.0f);
    // The level is still taken from the source, so only the drawing is skipped and no frame is
    // kept for later.
    EXPECT_EQ(view->image, nullptr);
    EXPECT_EQ(view->cachedFrames(), 0u);
}

TEST_F(LevelMeterViewTest, OddBarsShareTheCentreEvenBarsSitSideBySide) {
    const auto view = meter(100);
    // Bars of 4 points with gaps of 2 make the step of 6. To the right they cover x 50 to 54 and
    // 56 to 60, to the left 44 to 48 and 38 to 42, and each sample below lies one point inside a
    // bar, or at 48 in a gap.
    view->setBandWidth(4, 2, 5);
    view->setBandsColor(kit::Color::redColor());
    view->setInactiveColor(kit::Color::blueColor());
    const kit::Size size{100, 10};
    // Lit bars from the centre (x 50) out; step 6.
    auto odd = view->render(1, size);
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(odd->pixelAtPoint({51, 5}).red, 255) << "the centre bar";
    EXPECT_EQ(odd->pixelAtPoint({45, 5}).blue, 255) << "the first left bar is the centre one, so this is unlit";
    EXPECT_EQ(odd->pixelAtPoint({57, 5}).blue, 255);
    EXPECT_EQ(odd->pixelAtPoint({48, 5}).alpha, 0) << "a gap";

    // With even bars the left side begins one step out, at 44, instead of sharing the centre bar.
    // One lit bar a side therefore lights x 45 too, and the first unlit one on the left moves out
    // to x 39.
    view->setEvenBars(true);
    auto even = view->render(1, size);
    ASSERT_NE(even, nullptr);
    EXPECT_EQ(even->pixelAtPoint({51, 5}).red, 255) << "the right side's first bar";
    EXPECT_EQ(even->pixelAtPoint({45, 5}).red, 255) << "the left side's first bar, one step left";
    EXPECT_EQ(even->pixelAtPoint({39, 5}).blue, 255);
}

TEST_F(LevelMeterViewTest, AChangedColourDrawsAgain) {
    const auto view = meter();
    source->decibels = 0;
    view->refreshDisplay();
    const auto first = view->image;
    view->refreshDisplay();
    // The comparison is of the image object and not of its pixels, so it shows that the frame was
    // reused; after the colour change a new object shows that the kept frame was given up.
    EXPECT_EQ(view->image, first) << "kept";
    view->setBandsColor(kit::Color::greenColor());
    view->refreshDisplay();
    EXPECT_NE(view->image, first);
}

}  // namespace
}  // namespace tovik
