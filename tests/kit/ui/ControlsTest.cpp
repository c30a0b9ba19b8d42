#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/ProgressView.h"
#include "kit/ui/SegmentedControl.h"
#include "kit/ui/Slider.h"
#include "kit/ui/Switch.h"
#include "kit/ui/TouchRouter.h"
#include "kit/ui/Window.h"
#include "support/ManualClockTest.h"

namespace tovik::kit::ui {
namespace {

using Events = std::vector<std::string>;

// Records the touch and value events of a control by name.
void listen(Control& control, Events& events) {
    const std::pair<ControlEvent, const char*> names[] = {
        {ControlEvent::TouchDown, "down"},         {ControlEvent::TouchDownRepeat, "repeat"},
        {ControlEvent::TouchUpInside, "upInside"}, {ControlEvent::TouchUpOutside, "upOutside"},
        {ControlEvent::TouchCancel, "cancel"},     {ControlEvent::ValueChanged, "changed"},
    };
    for (const auto& [event, name] : names) control.addTarget([&events, n = name] { events.push_back(n); }, event);
}

// A window with the control at (100, 100), 100 x 40.
template <class C>
struct Stage {
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<C> control = std::make_shared<C>();
    TouchRouter finger;
    Events events;
    Stage() {
        window->makeKeyAndVisible();
        control->setFrame({100, 100, 100, 40});
        window->addSubview(control);
        listen(*control, events);
    }
};

class ControlsTest : public test::ManualClockTest {};

TEST_F(ControlsTest, ButtonTouchEvents) {
    struct Case {
        const char* name;
        Point upAt;
        bool enabled;
        Events expected;
    };
    const Case cases[] = {
        {"up inside", {150, 120}, true, {"down", "upInside"}},
        {"up just outside still counts inside", {150, 120 + 20 + Control::kTrackingSlop - 1}, true,
         {"down", "upInside"}},
        {"up far outside", {150, 400}, true, {"down", "upOutside"}},
        {"disabled takes nothing", {150, 120}, false, {}},
    };
    for (const Case& c : cases) {
        Stage<Button> s;
        s.control->enabled = c.enabled;
        s.finger.down({150, 120});
        EXPECT_EQ(s.control->state(), c.enabled ? ControlState::Highlighted : ControlState::Disabled) << c.name;
        s.finger.move(c.upAt);
        s.finger.up(c.upAt);
        EXPECT_EQ(s.events, c.expected) << c.name;
        EXPECT_FALSE(s.control->highlighted) << c.name;
    }
}

TEST_F(ControlsTest, QuickTapsCountUpAndACancelledTouchIsNoTap) {
    Stage<Button> s;
    s.finger.down({150, 120});
    s.finger.up({150, 120});
    advanceAndPump(0.1);
    s.finger.down({155, 118});
    s.finger.up({155, 118});
    advanceAndPump(TouchRouter::kMultiTapSeconds + 0.01);
    s.finger.down({150, 120});
    s.finger.cancel();
    EXPECT_EQ(s.events, (Events{"down", "upInside", "down", "repeat", "upInside", "down", "cancel"}));
}

TEST_F(ControlsTest, PerStateLooksFallBackToNormal) {
    Button button;
    button.setTitle("Talk", ControlState::Normal);
    button.setTitle("Talking", ControlState::Highlighted);
    button.titleColors[ControlState::Normal] = Color::whiteColor();
    auto picture = Image::filled({2, 2}, Color::redColor(), 1);
    button.setImage(picture, ControlState::Disabled);
    EXPECT_EQ(button.currentTitle(), "Talk");
    EXPECT_EQ(button.currentImage(), nullptr);
    button.highlighted = true;
    EXPECT_EQ(button.currentTitle(), "Talking");
    button.enabled = false;
    EXPECT_EQ(button.state(), ControlState::Disabled);
    EXPECT_EQ(button.currentTitle(), "Talk");
    EXPECT_EQ(button.currentImage(), picture);
    EXPECT_EQ(button.titleColorForState(ControlState::Selected), Color::whiteColor());
    EXPECT_FALSE(button.backgroundImageForState(ControlState::Normal));
}

TEST_F(ControlsTest, SwitchFlipsOnATapOnly) {
    Stage<Switch> s;
    s.control->setOn(true);
    EXPECT_TRUE(s.events.empty());
    s.finger.down({150, 120});
    s.finger.up({150, 120});
    EXPECT_FALSE(s.control->isOn());
    advanceAndPump(1);
    s.finger.down({150, 120});
    s.finger.up({150, 500});
    EXPECT_FALSE(s.control->isOn());
    EXPECT_EQ(s.events, (Events{"down", "changed", "upInside", "down", "upOutside"}));
}

TEST_F(ControlsTest, SliderFollowsTheFingerWithinItsLimits) {
    struct Case {
        const char* name;
        bool continuous;
        std::vector<double> movesX;
        double upX;
        double expectedValue;
        Events expected;
    };
    // The track runs from x = 100 + 15.5 to 200 - 15.5: 69 points for 0 to 10.
    const double start = 100 + Slider::kThumbSize / 2;
    const double track = 100 - Slider::kThumbSize;
    const Case cases[] = {
        {"continuous: each change", true, {start + track / 2}, start + track, 10,
         {"down", "changed", "changed", "upInside"}},
        {"held at the limits", true, {50}, 900, 10, {"down", "changed", "upOutside"}},
        {"not continuous: once on release", false, {start + track / 2}, start + track / 10, 1,
         {"down", "changed", "upInside"}},
        {"back where it began: no change", false, {start + track}, start, 0, {"down", "upInside"}},
    };
    for (const Case& c : cases) {
        Stage<Slider> s;
        s.control->minimumValue = 0;
        s.control->maximumValue = 10;
        s.control->continuous = c.continuous;
        s.finger.down({start, 120});
        for (double x : c.movesX) s.finger.move({x, 120});
        s.finger.move({c.upX, 120});
        s.finger.up({c.upX, 120});
        EXPECT_NEAR(s.control->value(), c.expectedValue, 1e-9) << c.name;
        // Drags are not listened to here; moves that change the value are.
        EXPECT_EQ(s.events, c.expected) << c.name;
    }
    Slider slider;
    slider.maximumValue = 5;
    slider.setValue(7);
    EXPECT_EQ(slider.value(), 5);
    slider.setValue(std::nan(""));
    EXPECT_EQ(slider.value(), 0);
}

TEST_F(ControlsTest, SegmentsSelectByTap) {
    struct Case {
        bool momentary;
        std::vector<double> tapsX;
        std::vector<int> told;  // the selection each ValueChanged saw
        int finallySelected;
    };
    // Three segments over x 100 to 200.
    const Case cases[] = {
        {false, {110, 150, 150, 190}, {0, 1, 2}, 2},
        {true, {150, 150}, {1, 1}, SegmentedControl::kNoSegment},
    };
    for (const Case& c : cases) {
        auto window = std::make_shared<Window>();
        window->makeKeyAndVisible();
        auto segments = std::make_shared<SegmentedControl>(std::vector<std::string>{"All", "Users", "Channels"});
        segments->setFrame({100, 100, 100, 30});
        segments->momentary = c.momentary;
        window->addSubview(segments);
        std::vector<int> told;
        segments->addTarget([&] { told.push_back(segments->selectedSegmentIndex()); }, ControlEvent::ValueChanged);
        TouchRouter finger;
        for (double x : c.tapsX) {
            finger.down({x, 110});
            finger.up({x, 110});
            advanceAndPump(1);
        }
        EXPECT_EQ(told, c.told) << c.momentary;
        EXPECT_EQ(segments->selectedSegmentIndex(), c.finallySelected) << c.momentary;
        window->removeFromSuperview();
    }
    SegmentedControl control({"a", "b"});
    control.setSelectedSegmentIndex(1);
    control.insertSegmentWithTitle("first", 0);
    EXPECT_EQ(control.selectedSegmentIndex(), 2);
    EXPECT_EQ(control.titleForSegmentAtIndex(0), "first");
    control.setSelectedSegmentIndex(7);
    EXPECT_EQ(control.selectedSegmentIndex(), SegmentedControl::kNoSegment);
}

TEST(LabelTest, AMinimumFontSizeShrinksAWideLineDownToIt) {
    struct Case {
        const char* text;
        double minimum;
        bool smaller;
    };
    for (const Case& c : {Case{"short", 12, false}, Case{"a text far too wide for its label", 12, true},
                          Case{"a text far too wide for its label", 0, false}}) {
        Label label;
        label.setFrame({0, 0, 120, 20});
        label.text = c.text;
        label.minimumFontSize = c.minimum;
        Font shown = label.fittedFont();
        EXPECT_EQ(shown.pointSize < label.font.pointSize, c.smaller) << c.text << " " << c.minimum;
        EXPECT_GE(shown.pointSize, c.minimum);
    }
}

TEST_F(ControlsTest, ProgressStaysWithinItsRange) {
    ProgressView bar;
    const std::pair<float, float> cases[] = {{0.25f, 0.25f}, {1.5f, 1.0f}, {-0.5f, 0.0f}, {NAN, 0.0f}};
    for (const auto& [set, shown] : cases) {
        bar.setProgress(set);
        EXPECT_FLOAT_EQ(bar.progress(), shown) << set;
    }
}

}  // namespace
}  // namespace tovik::kit::ui
