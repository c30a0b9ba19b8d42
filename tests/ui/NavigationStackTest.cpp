/*
 * Checks that the guarded navigation stack drops a push while another is under way, that the fast
 * push and pop choose the right animation, and that the bar button builders give the expected
 * size, look and handler. A push marks the stack busy, and either the delegate call on arrival or
 * a safety timer frees it again. The tests run on simulated time, so the amount passed to
 * ui.advance decides which of the two has happened.
 */
#include <gtest/gtest.h>

#include "config/CustomUIButton.h"
#include "config/ThemeSettings.h"
#include "config/UINavigationBarTovik.h"
#include "foundation/SystemHelper.h"
#include "harness/UiHarness.h"
#include "kit/device/Device.h"
#include "kit/log/Log.h"
#include "kit/ui/TransitionLog.h"
#include "ui/common/SafeNavigationController.h"

namespace tovik {
namespace {

std::shared_ptr<kit::ui::ViewController> screen(const std::string& title) {
    auto controller = std::make_shared<kit::ui::ViewController>();
    controller->title = title;
    return controller;
}

class NavigationStackTest : public ::testing::Test {
protected:
    void SetUp() override { ui.setRootViewController(stack); }
    test::UiHarness ui;
    kit::log::Capture log;
    // Declared after ui, so it is built once the harness exists and this reference is released
    // before the harness is destroyed.
    std::shared_ptr<SafeNavigationController> stack = SafeNavigationController::initWithRootViewController(screen("Home"));
};

TEST_F(NavigationStackTest, ASecondPushWhileTheFirstIsOnItsWayIsDropped) {
    stack->pushViewController(screen("A"), true);
    stack->pushViewController(screen("B"), true);
    // Code that holds the stack as a plain one meets the guard too.
    static_cast<kit::ui::NavigationController&>(*stack).pushViewController(screen("C"), true);
    EXPECT_EQ(ui.stack(*stack), (std::vector<std::string>{"Home", "A"}));
    EXPECT_TRUE(log.contains("[SNC] Navigation is busy, ignore", kit::log::Warning));
    EXPECT_TRUE(log.contains("[SNC] Navigating to A on untitled screen"));

    // Lets exactly one transition run out. The pushed screen then shows, and the delegate call
    // clears the busy state well before the timer would have to.
    ui.advance(kit::ui::NavigationController::kTransitionSeconds);
    EXPECT_FALSE(stack->busy());
    EXPECT_TRUE(log.contains("[SNC] Navigation unlocked by delegate on A"));
    EXPECT_TRUE(stack->delegate.expired()) << "the stack is its own delegate only while a push is on its way";
    stack->pushViewController(screen("B"), true);
    ui.advance(kit::ui::NavigationController::kTransitionSeconds);
    EXPECT_EQ(ui.stack(*stack), (std::vector<std::string>{"Home", "A", "B"}));
    // Two pops in a row without time between them must both count: Home, A, B goes down to Home.
    // Under the guard for pushes the second would be dropped and A would remain.
    stack->popViewControllerAnimated(true);
    stack->popViewControllerAnimated(true);
    ui.advance(kit::ui::NavigationController::kTransitionSeconds);
    EXPECT_EQ(ui.stack(*stack), std::vector<std::string>{"Home"}) << "pops are not guarded";
}

TEST_F(NavigationStackTest, APushThatNeverShowsIsUnlockedByTheTimer) {
    // Off screen the pushed screen never shows, so no delegate call comes.
    auto offScreen = SafeNavigationController::initWithRootViewController(screen("Home"));
    offScreen->pushViewController(screen("A"), true);
    // Stops 0.1 seconds short of the timer, so the stack is still busy and B is dropped: the count
    // stays at Home and A. The 0.1 seconds further down complete the interval counted from the
    // first push, which also shows that a dropped push does not start the wait afresh.
    ui.advance(SafeNavigationController::kSafetySeconds - 0.1);
    offScreen->pushViewController(screen("B"), true);
    EXPECT_EQ(offScreen->viewControllers().size(), 2u);
    ui.advance(0.1);
    EXPECT_FALSE(offScreen->busy());
    EXPECT_TRUE(log.contains("[SNC] Navigation unlocked by timer", kit::log::Warning));
    offScreen->pushViewController(screen("B"), true);
    EXPECT_EQ(offScreen->viewControllers().size(), 3u);
}

// One row of the table: slides is the expected result, true for version 9 with animation and false
// for the other three combinations.
struct FastCase {
    const char* name;
    int version;
    bool animated;
    bool slides;
};

class FastPushTest : public ::testing::TestWithParam<FastCase> {};

// Each case runs in a process of its own: the platform's version is read once.
TEST_P(FastPushTest, SlidesAbovePlatformVersionEightWhenAnimated) {
    const FastCase& c = GetParam();
    auto facts = kit::Device::facts();
    facts.platformMajorVersion = c.version;
    // The version has to be in place before the harness and the stack are built, because a later
    // change would not be seen once it has been read.
    kit::Device::setFacts(facts);
    test::UiHarness ui;
    auto stack = SafeNavigationController::initWithRootViewController(screen("Home"));
    ui.setRootViewController(stack);

    pushFast(*stack, screen("A"), c.animated);
    const auto& animations = stack->view()->animations();
    ASSERT_EQ(animations.count("transition"), c.slides ? 1u : 0u);
    if (c.slides) {
        EXPECT_EQ(animations.at("transition").type, "push");
        EXPECT_EQ(animations.at("transition").subtype, "fromRight");
        EXPECT_EQ(animations.at("transition").duration, kFastSeconds);
    }
    // When the view carries its own slide, the push itself must be unanimated, or two movements
    // would run together. Version 9 animated gives true && !true, so false; version 8 animated
    // gives true && !false, so the ordinary animation is used.
    EXPECT_EQ(kit::ui::TransitionLog::records().back().animated, c.animated && !c.slides);
    ui.advance(1);
    EXPECT_EQ(ui.stack(*stack), (std::vector<std::string>{"Home", "A"}));

    // Clears the slide left by the push, so the "transition" entry read below can come from the
    // pop alone.
    stack->view()->removeAllAnimations();
    popFast(*stack, c.animated);
    if (c.slides) {
        EXPECT_EQ(stack->view()->animations().at("transition").subtype, "fromLeft");
    }
    EXPECT_EQ(kit::ui::TransitionLog::records().back().animated, c.animated && !c.slides);
    ui.advance(1);
    EXPECT_EQ(ui.stack(*stack), std::vector<std::string>{"Home"});
}

// The last argument turns each row's name into part of the test name, so names must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(ByVersionAndFlag, FastPushTest,
                         ::testing::Values(FastCase{"Version9Animated", 9, true, true},
                                           FastCase{"Version9Plain", 9, false, false},
                                           FastCase{"Version8Animated", 8, true, false},
                                           FastCase{"Version8Plain", 8, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BarButtonTest, ImageButtonsAreFortyPointsWithTheirAccessibility) {
    test::UiHarness ui;
    const struct {
        const char* image;
        const char* labelKey;
        const char* identifier;
        // Tells whether the builder is expected to return a CustomUIButton or a plain Button for
        // this image.
        bool custom;
    } cases[] = {
        {"nav_menu_icon.png", "button_navigation", "button_navigation", true},
        {"back_arrow.png", "label_back", "button_back", true},
        {"eye_open_black.png", "button_eye", "button_eye", false},
        {"microphone_white.png", "title_talk", "", false},
        {"plus_lt.png", "title_new_conversation", "", false},
        {"history_play.png", nullptr, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.image);
        int taps = 0;
        auto item = UINavigationBarTovik::createButtonItem(c.image, [&taps] { ++taps; });
        auto button = std::dynamic_pointer_cast<kit::ui::Button>(item->customView);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->frame(), kit::Rect(0, 0, 40, 40));
        EXPECT_EQ(std::dynamic_pointer_cast<CustomUIButton>(button) != nullptr, c.custom);
        // A null labelKey stands for an image without a label, and the button must then have an
        // empty one.
        EXPECT_EQ(button->accessibilityLabel, c.labelKey ? SystemHelper::localize(c.labelKey) : "");
        EXPECT_EQ(button->accessibilityIdentifier, c.identifier);
        EXPECT_EQ(button->imageForState(kit::ui::ControlState::Normal), ThemeSettings::imageNamed(c.image));
        button->sendActionsForControlEvents(kit::ui::ControlEvent::TouchUpInside);
        EXPECT_EQ(taps, 1);
        auto screenWithButton = screen("S");
        screenWithButton->navigationItem()->setLeftBarButtonItem(item);
        // The front entry has the spacer's width although a single item was set, so the spacer
        // goes in ahead of the button.
        EXPECT_EQ(screenWithButton->navigationItem()->leftBarButtonItems().front()->width,
                  kit::ui::NavigationItem::kEdgeSpacerWidth)
            << "an image button sits nearer the edge";
    }
    EXPECT_EQ(CustomUIButton().alignmentRectInsets(), (kit::EdgeInsets{10, 5, 10, 5}));
}

TEST(BarButtonTest, TextButtonsTakeTheDoneOrThePlainLook) {
    test::UiHarness ui;
    int taps = 0;
    // The handler counts presses by reference. The plain button gets an empty handler and is not
    // pressed in this test.
    auto done = UINavigationBarTovik::createNavButton("Save", kit::ui::BarButtonItem::Style::Done, [&] { ++taps; });
    auto plain = UINavigationBarTovik::createNavButton("Edit", kit::ui::BarButtonItem::Style::Plain, {});
    using kit::ui::ControlState;
    EXPECT_EQ(done->title, "Save");
    EXPECT_EQ(done->tintColor, kit::Color::rgb255(64, 132, 243));
    EXPECT_EQ(done->titleTextAttributes.at(ControlState::Normal).textColor, kit::Color::rgb255(241, 243, 245));
    EXPECT_EQ(done->backgroundImages.at(ControlState::Normal).capInsets, kit::EdgeInsets{});
    EXPECT_EQ(plain->tintColor, kit::Color::clearColor());
    EXPECT_EQ(plain->titleTextAttributes.at(ControlState::Normal).textColor,
              ThemeSettings::getNavbarButtonTextColorNormal());
    EXPECT_EQ(plain->backgroundImages.at(ControlState::Normal).capInsets, (kit::EdgeInsets{10, 5, 10, 5}));
    // The pressed look is the same for both styles, whatever their normal colours and backgrounds
    // are.
    for (const auto& item : {done, plain}) {
        const auto& highlighted = item->titleTextAttributes.at(ControlState::Highlighted);
        EXPECT_EQ(highlighted.textColor, kit::Color::whiteColor());
        EXPECT_EQ(highlighted.shadowColor, kit::Color::rgb255(128, 128, 128, 0.8));
        EXPECT_EQ(highlighted.font, kit::Font::named("Helvetica", 0));
    }
    done->press();
    EXPECT_EQ(taps, 1);
    // The colour channels run from 0 to 255 but the alpha from 0 to 1, so 0.125 is one eighth
    // opaque.
    EXPECT_EQ(mapViewCircleFillColor(), kit::Color::rgb255(44, 151, 222, 0.125));
}

}  // namespace
}  // namespace tovik
