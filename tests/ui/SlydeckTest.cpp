/*
 * Drives the sliding container with scripted taps, drags and device turns, and reads the outcome
 * from the root view's x position, the panel flags and the gesture recognisers. The fixture puts a
 * deck with an empty root into the harness window, and the tests let simulated time pass before
 * they read where a slide ended. The visible screen number is static state that decides which pans
 * and touches are accepted, so it is set before a gesture. Some tests send drags through the
 * window, while others hand a made-up touch straight to shouldReceiveTouch.
 */
#include <gtest/gtest.h>

#include "harness/UiHarness.h"
#include "hub/ScreenNameTable.h"
#include "hub/Tovik.h"
#include "kit/ui/ApplicationState.h"
#include "contacts/User.h"
#include "kit/ui/Button.h"
#include "kit/ui/DeviceOrientation.h"
#include "kit/ui/Label.h"
#include "kit/ui/Slider.h"
#include "kit/ui/TableViewCell.h"
#include "ptt/PTTController.h"
#include "support/RecordingPttHub.h"
#include "ui/common/Slydeck.h"

namespace tovik {
namespace {

using kit::Point;
using kit::Rect;

class SlydeckTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Static state outlives a test, so it is put back here to a screen other than the talk
        // screen.
        Tovik::setVisibleScreen(16);
        auto title = std::make_shared<kit::ui::Label>();
        title->text = "Contacts";
        title->setFrame({20, 100, 200, 30});
        firstScreen()->view()->addSubview(title);
        firstScreen()->view()->backgroundColor = kit::Color::whiteColor();
        firstScreen()->title = "Contacts";
        ui.setRootViewController(deck);
        ui.pump();
    }
    // The bottom of the root's navigation stack, which stays the same screen when a test pushes
    // another on top.
    std::shared_ptr<kit::ui::ViewController> firstScreen() const {
        return deck->rootViewController()->viewControllers().front();
    }
    // The root's offset shows what is open: 0 for the root alone, positive when it has moved aside
    // for the left menu, negative for the right panel.
    double rootX() const { return deck->getRootController()->view()->frame().x(); }
    // A drag of the root screen sideways at the screen's middle height.
    void dragX(double from, double to, double seconds = 0.2) { ui.drag({from, 300}, {to, 300}, seconds); }

    test::UiHarness ui;
    std::shared_ptr<Slydeck> deck = Slydeck::withEmptyRoot();
};

TEST_F(SlydeckTest, TheMenuButtonRevealsTheLeftMenuAndATapOnTheStripReturns) {
    ASSERT_TRUE(ui.tapIdentifier("button_navigation")) << ui.tree();
    ui.advance(Slydeck::kSlideSeconds);
    EXPECT_TRUE(deck->leftVisible());
    // Masks out the left menu's bit, so other flags may be set without failing the check.
    EXPECT_EQ(deck->menuFlags() & Slydeck::kLeftShows, Slydeck::kLeftShows);
    // On a screen 320 points wide the root moves right until a strip of kRootStripWidth is left,
    // and that strip takes the tap further down.
    EXPECT_DOUBLE_EQ(rootX(), 320 - Slydeck::kRootStripWidth);
    EXPECT_TRUE(deck->tapGestureRecognizer()->enabled);
    ui.saveScreen("side-menu-open");

    // The tap has to fall on the strip, which begins at 320 minus kRootStripWidth; further left it
    // would hit the menu.
    ui.tapAt({300, 300});
    ui.advance(Slydeck::kSlideSeconds);
    EXPECT_FALSE(deck->leftVisible());
    EXPECT_DOUBLE_EQ(rootX(), 0);
    EXPECT_FALSE(deck->tapGestureRecognizer()->enabled);
    // Closing also takes the menu's view out of the hierarchy, so it is not left lying under the
    // root.
    EXPECT_EQ(deck->leftViewController()->view()->superview(), nullptr);
}

TEST_F(SlydeckTest, APanEndingToTheRightOpensTheMenuHoweverShort) {
    // Thirty points are far less than half the way, so the direction at the end decides and not
    // the distance. The drag back starts at 290 because a pan that closes the menu has to begin
    // past 275.
    dragX(40, 70);
    ui.advance(Slydeck::kSlideSeconds);
    EXPECT_TRUE(deck->leftVisible());
    EXPECT_DOUBLE_EQ(rootX(), deck->menuDisplayedWidth());
    // Back: a pan that ends moving left returns to the root.
    dragX(290, 240);
    ui.advance(Slydeck::kSlideSeconds);
    EXPECT_FALSE(deck->leftVisible());
    EXPECT_DOUBLE_EQ(rootX(), 0);
}

TEST_F(SlydeckTest, WhichPansBegin) {
    auto right = std::make_shared<kit::ui::ViewController>();
    // With a right panel in place, the first row fails to open it because of the screen number and
    // not because there is nothing to show.
    deck->setRightViewController(right);
    const struct {
        const char* name;
        int screen;
        double from, to, seconds;
        bool leftShows, rightShows;
    } cases[] = {
        {"a pan to the left outside the talk screen", 16, 200, 100, 0.2, false, false},
        {"a pan to the right outside the talk screen", 16, 100, 200, 0.2, true, false},
        {"a pan to the left on the talk screen", ScreenNameTable::kTalkScreen, 200, 100, 0.2, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Tovik::setVisibleScreen(c.screen);
        dragX(c.from, c.to, c.seconds);
        ui.advance(Slydeck::kSlideSeconds);
        EXPECT_EQ(deck->leftVisible(), c.leftShows);
        EXPECT_EQ(deck->rightVisible(), c.rightShows);
        // Brings the root back so that the next row starts closed; in the first row nothing was
        // open.
        deck->showRootController(false);
        ui.advance(Slydeck::kSlideSeconds);
    }
}

TEST_F(SlydeckTest, TheSecondPanBeginsOnlyPastItsThresholds) {
    // A row begins when it starts past 275, moves left and is not too fast. The first covers 20
    // points in 0.2 seconds, 100 a second. The second starts at 272 and fails despite its 72
    // points. The third makes 300 points in 0.02 seconds, 15000 a second, over the limit of 5000.
    // The last starts far enough right but moves the wrong way.
    const struct {
        const char* name;
        double from, to, seconds;
        bool begins;
    } cases[] = {
        {"to the left from past 275", 300, 280, 0.2, true},
        {"to the left from short of 275", 272, 200, 0.2, false},
        {"to the left faster than 5000 points a second", 310, 10, 0.02, false},
        {"to the right", 290, 310, 0.2, false},
    };
    int began = 0;
    // Counts the Began state, because the final position would not tell a pan that was refused
    // from one that began and slid back.
    deck->myPanGestureRecognizer()->addTarget([&began](kit::ui::GestureRecognizer& pan) {
        if (pan.state() == kit::ui::GestureRecognizer::State::Began) ++began;
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        began = 0;
        // The second pan is tested with the menu open, so each row opens it first and closes it at
        // the end.
        deck->showLeftController(false);
        ui.advance(Slydeck::kSlideSeconds);
        ASSERT_TRUE(deck->myPanGestureRecognizer()->enabled);
        dragX(c.from, c.to, c.seconds);
        EXPECT_EQ(began, c.begins ? 1 : 0);
        deck->showRootController(false);
        ui.advance(Slydeck::kSlideSeconds);
    }
}

TEST_F(SlydeckTest, WhichTouchesTheRecognisersReceive) {
    // Covers the full width from y 400 to y 500; the rows below touch at y 450 inside it and at y
    // 100 or 300 outside.
    deck->addIgnoreRect({0, 400, 320, 100});
    auto rootView = deck->getRootController()->view();
    // Hangs the view under the root at a chosen depth. 0 means directly in the root view, with no
    // cell. 1 would be directly in a cell, 2 puts one plain view between them and 3 puts two,
    // because the loop starts at 1.
    auto attached = [&](std::shared_ptr<kit::ui::View> view, int levelsBelowCell) {
        std::shared_ptr<kit::ui::View> parent = rootView;
        if (levelsBelowCell > 0) {
            auto cell = std::make_shared<kit::ui::TableViewCell>();
            rootView->addSubview(cell);
            parent = cell;
            for (int i = 1; i < levelsBelowCell; ++i) {
                auto inner = std::make_shared<kit::ui::View>();
                parent->addSubview(inner);
                parent = inner;
            }
        }
        view->setFrame({0, 0, 40, 40});
        parent->addSubview(view);
        return view;
    };
    const struct {
        const char* name;
        // A function, so that the view is built and attached in its own round and not while the
        // table is being set up.
        std::function<std::shared_ptr<kit::ui::View>()> touched;
        Point at;
        int screen;
        bool panReceives;
    } cases[] = {
        {"a slider", [&] { return attached(std::make_shared<kit::ui::Slider>(), 0); }, {100, 100}, 16, false},
        {"a plain view on the camera screen", [&] { return attached(std::make_shared<kit::ui::View>(), 0); },
         {100, 100}, 48, false},
        {"a button two levels below a cell", [&] { return attached(std::make_shared<kit::ui::Button>(), 2); },
         {100, 100}, 16, true},
        {"a button three levels below a cell", [&] { return attached(std::make_shared<kit::ui::Button>(), 3); },
         {100, 100}, 16, true},
        {"a button in no cell", [&] { return attached(std::make_shared<kit::ui::Button>(), 0); }, {100, 100}, 16,
         false},
        {"a plain view in an ignore area", [&] { return attached(std::make_shared<kit::ui::View>(), 0); },
         {100, 450}, 16, false},
        {"a plain view outside the ignore areas", [&] { return attached(std::make_shared<kit::ui::View>(), 0); },
         {100, 300}, 16, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Tovik::setVisibleScreen(c.screen);
        // The touch is put together by hand and passed directly to the deck. No hit test takes
        // place, so the location need not lie inside the 40 by 40 view.
        kit::ui::Touch touch;
        touch.location = c.at;
        touch.view = c.touched();
        EXPECT_EQ(deck->shouldReceiveTouch(*deck->panGestureRecognizer(), touch), c.panReceives);
    }
    Tovik::setVisibleScreen(16);
    kit::ui::Touch inArea;
    inArea.location = {100, 450};
    inArea.view = rootView;
    // With a side panel open, the same touch that the area would block is accepted, so that a pan
    // can still close the panel.
    deck->showLeftController(false);
    ui.advance(Slydeck::kSlideSeconds);
    EXPECT_TRUE(deck->shouldReceiveTouch(*deck->panGestureRecognizer(), inArea)) << "a side panel shows";
    deck->showRootController(false);
    ui.advance(Slydeck::kSlideSeconds);
    // The tap takes the areas in the touched view's own coordinates.
    auto shifted = attached(std::make_shared<kit::ui::View>(), 0);
    // The view starts at y 400, so a touch at 420 is at y 20 in its own coordinates, outside the
    // area from 400 to 500, and the tap is received. The pan compares 420 itself, which lies
    // inside, and is refused.
    shifted->setFrame({0, 400, 320, 100});
    kit::ui::Touch onShifted;
    onShifted.location = {100, 420};
    onShifted.view = shifted;
    EXPECT_TRUE(deck->shouldReceiveTouch(*deck->tapGestureRecognizer(), onShifted)) << "at y 20 in its own view";
    EXPECT_FALSE(deck->shouldReceiveTouch(*deck->panGestureRecognizer(), onShifted));
}

TEST_F(SlydeckTest, WhileTheTalkButtonIsHeldTheTalkScreenTakesNoPanOrTap) {
    auto hub = test::RecordingPttHub::install();
    const auto bob = User::initWithName("bob");
    bob->setStatus(ContactStatusOnline);
    hub->list(bob);
    auto& ptt = PTTController::instance();
    ptt.activateContact(bob);
    ptt.pttDown("test", nullptr);
    // The press is not complete when pttDown returns; the queued work has to settle before the
    // button counts as held.
    test::settlePtt();
    ASSERT_TRUE(ptt.actualPttDown());
    kit::ui::Touch touch;
    touch.location = {100, 300};
    touch.view = firstScreen()->view();
    // The touch is the same in both rounds and the button stays held. The screen number alone
    // turns the refusal into acceptance.
    for (int screen : {ScreenNameTable::kTalkScreen, 16}) {
        SCOPED_TRACE(screen);
        Tovik::setVisibleScreen(screen);
        const bool receives = screen != ScreenNameTable::kTalkScreen;
        EXPECT_EQ(deck->shouldReceiveTouch(*deck->panGestureRecognizer(), touch), receives);
        EXPECT_EQ(deck->shouldReceiveTouch(*deck->tapGestureRecognizer(), touch), receives);
    }
    // The release takes effect after a delay, so the clock has to move on before the work settles.
    // The controller is shared, and a button left held would carry over into later tests.
    ptt.pttUp("test", nullptr, true);
    kit::Clock::advance(PTTController::kReleaseDelaySeconds);
    test::settlePtt();
    EXPECT_FALSE(ptt.actualPttDown());
}

// A screen that turns to landscape and notes what it hears of a turn.
class TurningScreen : public kit::ui::ViewController {
public:
    // Agrees to any orientation, unlike the list screen, which keeps the interface in portrait.
    bool shouldAutorotateToInterfaceOrientation(kit::ui::InterfaceOrientation) const override { return true; }
    void willRotateToInterfaceOrientation(kit::ui::InterfaceOrientation, double) override { heard.push_back("will"); }
    void willAnimateRotationToInterfaceOrientation(kit::ui::InterfaceOrientation, double) override {
        heard.push_back("animate");
    }
    void didRotateFromInterfaceOrientation(kit::ui::InterfaceOrientation) override { heard.push_back("did"); }
    // The calls in the order they came, so a test can compare the sequence as well as the set.
    std::vector<std::string> heard;
};

TEST_F(SlydeckTest, ATurnOfTheDeviceTurnsTheInterfaceOnlyWhereTheRootAllowsAndKeepsTheMenuOpen) {
    using kit::ui::DeviceOrientation;
    using kit::ui::InterfaceOrientation;
    using kit::ui::StatusBar;
    DeviceOrientation::setOrientation(3);
    EXPECT_EQ(StatusBar::orientation(), InterfaceOrientation::Portrait) << "the list screen keeps to portrait";
    // Back to portrait, so that the second setOrientation(3) is a real change of the device's
    // position.
    DeviceOrientation::setOrientation(DeviceOrientation::kPortrait);

    auto turning = std::make_shared<TurningScreen>();
    deck->rootViewController()->pushViewController(turning, false);
    ui.pump();
    // The menu is opened before the turn, because the check below is that the root still sits at
    // the menu's width afterwards.
    deck->showLeftController(false);
    ui.advance(Slydeck::kSlideSeconds);
    DeviceOrientation::setOrientation(3);
    EXPECT_EQ(StatusBar::orientation(), InterfaceOrientation::LandscapeRight);
    EXPECT_EQ(turning->heard, (std::vector<std::string>{"will", "animate", "did"}));
    EXPECT_DOUBLE_EQ(rootX(), deck->menuDisplayedWidth()) << "the menu stays open";
    EXPECT_EQ(deck->getRootController()->view()->autoresizingMask, deck->view()->autoresizingMask);
    EXPECT_TRUE(deck->shadowShown());
    DeviceOrientation::setOrientation(5);
    EXPECT_EQ(StatusBar::orientation(), InterfaceOrientation::LandscapeRight) << "lying flat turns nothing";
    DeviceOrientation::setOrientation(DeviceOrientation::kPortrait);
    EXPECT_EQ(StatusBar::orientation(), InterfaceOrientation::Portrait);
}

TEST_F(SlydeckTest, APanInsideAnIgnoreAreaOnTheTalkScreenLeavesTheMenu) {
    Tovik::setVisibleScreen(ScreenNameTable::kTalkScreen);
    // The drag runs at y 300, inside the area from 250 to 350, so the pan is refused although it
    // moves 160 points to the right.
    deck->addIgnoreRect({0, 250, 320, 100});
    dragX(40, 200);
    ui.advance(Slydeck::kSlideSeconds);
    EXPECT_FALSE(deck->leftVisible());
    EXPECT_DOUBLE_EQ(rootX(), 0);
}

TEST_F(SlydeckTest, TouchesDuringTheRootSwapAreDropped) {
    deck->showLeftController(false);
    ui.advance(Slydeck::kSlideSeconds);
    auto next = SafeNavigationController::initWithRootViewController(std::make_shared<kit::ui::ViewController>());
    // The animated swap has two stages: first the new root replaces the old one with touches
    // switched off, then the menu slides shut. Time is therefore advanced twice below.
    deck->setRootController(next, true);
    EXPECT_TRUE(kit::ui::ApplicationState::isIgnoringInteractionEvents());
    ui.tapAt({300, 300});  // the root's strip: would return to the root
    EXPECT_TRUE(deck->leftVisible()) << "the tap reached nothing";
    ui.advance(Slydeck::kRootSwapSeconds);
    // The block on touches must be lifted once the swap ends, or the whole application would stay
    // deaf to input.
    EXPECT_FALSE(kit::ui::ApplicationState::isIgnoringInteractionEvents());
    EXPECT_EQ(deck->getRootController(), next);
    ui.advance(Slydeck::kSlideSeconds);
    EXPECT_FALSE(deck->leftVisible());
    EXPECT_DOUBLE_EQ(rootX(), 0);
    ASSERT_NE(next->viewControllers().front()->navigationItem()->leftBarButtonItem(), nullptr)
        << "the new root got the menu button";
}

TEST_F(SlydeckTest, AReturnDuringAReturnIsIgnored) {
    deck->showLeftController(false);
    ui.advance(Slydeck::kSlideSeconds);
    deck->showRootController(true);
    // True while the slide back is under way, not while the root is at rest: it is false again
    // once the slide has ended.
    ASSERT_TRUE(deck->showingRoot());
    deck->showRootController(true);
    // Opening the menu is ignored during the return as well, so the root still ends at 0 and not
    // at the menu's width.
    deck->showLeftController(true);
    ui.advance(Slydeck::kSlideSeconds);
    EXPECT_FALSE(deck->showingRoot());
    EXPECT_FALSE(deck->leftVisible());
    EXPECT_DOUBLE_EQ(rootX(), 0);
}

TEST_F(SlydeckTest, EqualIgnoreAreasAreKeptOnce) {
    deck->addIgnoreRect({1, 2, 3, 4});
    deck->addIgnoreRect({1, 2, 3, 4});
    deck->addIgnoreRect({5, 6, 7, 8});
    // Removing an area that was not added changes nothing, and the remaining areas keep the order
    // in which they came.
    deck->removeIgnoreRect({9, 9, 9, 9});
    EXPECT_EQ(deck->ignoreAreas(), (std::vector<Rect>{{1, 2, 3, 4}, {5, 6, 7, 8}}));
    deck->removeIgnoreRect({1, 2, 3, 4});
    EXPECT_EQ(deck->ignoreAreas(), (std::vector<Rect>{{5, 6, 7, 8}}));
}

TEST_F(SlydeckTest, OpeningTheRightPanelTakesTheLeftMenuOut) {
    auto right = std::make_shared<kit::ui::ViewController>();
    deck->setRightViewController(right);
    deck->showLeftController(false);
    ui.advance(Slydeck::kSlideSeconds);
    // Goes straight from the left menu to the right panel with no return in between, so opening
    // one side has to clear away the other.
    deck->showRightController(false);
    ui.advance(Slydeck::kSlideSeconds);
    EXPECT_TRUE(deck->rightVisible());
    EXPECT_FALSE(deck->leftVisible());
    EXPECT_EQ(deck->leftViewController()->view()->superview(), nullptr);
    // Both the view and the controller must be detached; with the view alone removed the deck
    // would still count as the menu's parent.
    EXPECT_EQ(deck->leftViewController()->parentViewController(), nullptr);
    // The root moves as far as it does for the left menu but the other way, hence the minus sign.
    EXPECT_DOUBLE_EQ(rootX(), -deck->menuDisplayedWidth());
}

}  // namespace
}  // namespace tovik
