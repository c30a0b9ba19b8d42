/*
 * Checks the settings cell and its slider without a settings screen: value lists, stepped and
 * logarithmic scales, which controls each kind of cell shows, title layout, line counts and
 * delegate calls. Most tests build a cell directly, set its kind, move a control in code and read
 * the result. The last test puts a cell on a screen and works it by touch, with a counting
 * delegate to show which callbacks ran.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "harness/UiHarness.h"
#include "kit/ui/ViewController.h"
#include "ui/settings/SettingsTableViewCell.h"

namespace tovik {
namespace {

// Nine entries at indices 0 to 8, which is why the slider tests that use the list set the range 0
// to 8: the thumb's position is an index into it.
const std::vector<double> kKeepAlive = {30, 50, 80, 110, 140, 230, 290, 590, 890};

// Counts the calls by kind and ignores the cell passed in, so a test can tell a slider's moves
// from its release.
class Reports : public SettingsCellDelegate {
public:
    int toggles = 0, moves = 0, releases = 0, buttons = 0;
    void settingsTableViewCellToggle(SettingsTableViewCell&) override { ++toggles; }
    void settingsTableViewSliderMove(SettingsTableViewCell&) override { ++moves; }
    void settingsTableViewonButtonAction(SettingsTableViewCell&) override { ++buttons; }
    void settingsTableViewOnSliderDoneMoving(SettingsTableViewCell&) override { ++releases; }
};

TEST(SettingsTableViewCellTest, ValueListPicksTheEntryUnderTheThumb) {
    test::UiHarness ui;
    struct Case {
        float current;
        double thumb;    // where the list places the thumb
        double movedTo;  // a later move of the thumb
        float chosen;    // the entry that move chooses
    };
    // The position is cut down to an index, not rounded: 7.9 gives index 7, so 590, and 3.5 gives
    // index 3, so 110. On the way in, 290 is found at index 6, while 45 is not in the list and is
    // held at the maximum of 8.
    for (const Case& c : {Case{290, 6, 8, 890}, Case{290, 6, 7.9, 590}, Case{45, 8, 0, 30}, Case{5, 5, 3.5, 110}}) {
        SettingsTableViewCell cell;
        cell.setSlider(true);
        cell.setSliderArray(kKeepAlive);
        cell.setSliderMin(0, 8, c.current);
        // A value outside the list stays as given, held inside the range by the slider.
        EXPECT_DOUBLE_EQ(cell.sliderVolume->value(), c.thumb) << c.current;
        cell.sliderVolume->setValue(c.movedTo);
        cell.sliderMove();
        EXPECT_FLOAT_EQ(cell.sliderArrayValue(), c.chosen) << c.movedTo;
    }
    // Without a list a move tells only the delegate; an index past the list keeps the last entry.
    SettingsTableViewCell cell;
    // The list is shorter than the range. The first move picks index 0, which is 1; position 5 has
    // no entry, so the 1 chosen before is kept and the 2 at the end of the list is not taken.
    cell.setSliderArray(std::vector<double>{1, 2});
    cell.setSliderMin(0, 8, 1);
    cell.sliderMove();
    cell.sliderVolume->setValue(5);
    cell.sliderMove();
    EXPECT_FLOAT_EQ(cell.sliderArrayValue(), 1);
}

TEST(SettingsTableViewCellTest, LinearStepAndLogarithmicEnds) {
    test::UiHarness ui;
    struct Case {
        double position;
        float value;
    };
    // The linear scale snaps to the nearest multiple of 30, with halves going up: 44 / 30 = 1.47
    // gives 30, 45 / 30 = 1.5 gives 60. The maximum of 100 is itself no step, so the far end
    // reports 90.
    for (const Case& c : {Case{44, 30}, Case{45, 60}, Case{14.9, 0}, Case{100, 90}}) {
        LogarithmicSlider slider;
        slider.setMinimumValue(0);
        slider.setMaximumValue(100);
        slider.setValue(c.position);
        EXPECT_FLOAT_EQ(slider.sliderValue(), c.value) << c.position;
        EXPECT_FLOAT_EQ(slider.value(), c.value) << "the thumb snaps too";
    }

    SettingsTableViewCell cell;
    // On the logarithmic scale the thumb holds the natural logarithm, so 10 is placed at about
    // 2.303 and read back through the exponential. Zero has no logarithm, hence its special
    // treatment as a minimum.
    cell.setSliderMin(0, 1000, 10, true);
    EXPECT_DOUBLE_EQ(cell.sliderVolume->minimumValue, 0) << "a minimum of 0 stays 0";
    EXPECT_NEAR(cell.sliderVolume->value(), std::log(10.0), 1e-6);
    EXPECT_NEAR(cell.sliderVolume->sliderValue(), 10, 1e-3);
    cell.sliderVolume->setValue(cell.sliderVolume->maximumValue);
    // The ends are compared exactly, unlike the middle: 1000 must come back without rounding
    // error, and the low end must give 0 although the exponential of 0 is 1.
    EXPECT_EQ(cell.sliderVolume->sliderValue(), 1000);
    cell.sliderVolume->setValue(cell.sliderVolume->minimumValue);
    EXPECT_EQ(cell.sliderVolume->sliderValue(), 0);
    // Reuse returns to the linear scale.
    cell.prepareForReuse();
    EXPECT_FALSE(cell.sliderVolume->logarithmic);
    EXPECT_EQ(cell.cellType, SettingsCellCleared);
}

TEST(SettingsTableViewCellTest, KindsShowTheirControls) {
    test::UiHarness ui;
    struct Case {
        const char* kind;
        void (*set)(SettingsTableViewCell&);
        int32_t type;
        bool title, right, toggle, slider;
    };
    // setSlider() makes two looks of one type: false shows the title and switch, true the slider,
    // both with cellType 1. The type alone therefore does not tell which controls are visible.
    const Case cases[] = {
        {"switch", [](SettingsTableViewCell& c) { c.setSlider(false); }, 1, true, false, true, false},
        {"slider", [](SettingsTableViewCell& c) { c.setSlider(true); }, 1, false, false, false, true},
        {"slider2", [](SettingsTableViewCell& c) { c.setSlider2(); }, 2, false, false, false, true},
        {"slider3", [](SettingsTableViewCell& c) { c.setSlider3(); }, 3, false, false, false, true},
        {"switch4", [](SettingsTableViewCell& c) { c.setSwitch(); }, 4, true, false, true, false},
        {"title", [](SettingsTableViewCell& c) { c.setCellType1(); }, 5, true, true, false, false},
        {"subtitle", [](SettingsTableViewCell& c) { c.setCellTypeSubtitle(51); }, 6, true, true, false, false},
    };
    for (const Case& c : cases) {
        SettingsTableViewCell cell;
        c.set(cell);
        EXPECT_EQ(cell.cellType, c.type) << c.kind;
        EXPECT_EQ(!cell.labelTitle->hidden, c.title) << c.kind;
        EXPECT_EQ(!cell.labelRight->hidden, c.right) << c.kind;
        EXPECT_EQ(!cell.switchEnable->hidden, c.toggle) << c.kind;
        EXPECT_EQ(!cell.sliderVolume->hidden, c.slider) << c.kind;
        EXPECT_EQ(!cell.labelSliderInfo->hidden, c.slider) << c.kind;
        EXPECT_TRUE(cell.buttonAction->hidden) << c.kind;
    }
    // The slider layouts survive a layout pass.
    SettingsTableViewCell cell;
    cell.setSlider2();
    // The frame is spoiled on purpose, so the expected one can only come from layoutSubviews(): 10
    // points in, 38 down and 320 - 114 = 206 wide.
    cell.sliderVolume->setFrame({0, 0, 10, 10});
    cell.layoutSubviews();
    EXPECT_EQ(cell.sliderVolume->frame(), kit::Rect(10, 38, 320 - 114, 23));
}

TEST(SettingsTableViewCellTest, TitleMakesRoomForTheControlThatShows) {
    test::UiHarness ui;
    struct Case {
        const char* name;
        std::string right;
        bool toggle, button;
        double width;
    };
    // 320 points: 290 for the title, less what shows beside it.
    const Case cases[] = {{"nothing", "", false, false, 290},
                          {"empty right label, switch", "", true, false, 239},
                          {"right label", "On", true, false, 290 - 106},
                          {"button", "", false, true, 210}};
    for (const Case& c : cases) {
        SettingsTableViewCell cell;
        cell.setCellType1();
        cell.labelRight->text = c.right;
        cell.switchEnable->hidden = !c.toggle;
        cell.buttonAction->hidden = !c.button;
        cell.labelTitle->text = "Bluetooth";
        cell.adjustTitle(51);
        EXPECT_DOUBLE_EQ(cell.labelTitle->frame().width(), c.width) << c.name;
        // The title is centred in the row height handed to adjustTitle(): half of 51 is 25.5,
        // whatever height the text itself takes.
        EXPECT_NEAR(cell.labelTitle->frame().y() + cell.labelTitle->frame().height() / 2, 25.5, 0.01) << c.name;
    }
    SettingsTableViewCell subtitle;
    subtitle.setCellTypeSubtitle(51);
    kit::Rect before = subtitle.labelTitle->frame();
    subtitle.labelTitle->text = "A title long enough to wrap over more than one line of the row";
    subtitle.adjustTitle(51);
    EXPECT_EQ(subtitle.labelTitle->frame(), before) << "a subtitle cell is left as it is";
}

TEST(SettingsTableViewCellTest, WrappedTitlesCountTheirLines) {
    test::UiHarness ui;
    struct Case {
        std::string title;
        double width;
        int lines;
    };
    const std::string longTitle = "Play a sound when an incoming message is over";
    // An empty title still counts as one line, so a row sized by this count keeps room for it. The
    // same long title needs two lines at 300 points and three at 180.
    for (const Case& c : {Case{"Audio", 300, 1}, Case{"", 300, 1}, Case{longTitle, 300, 2}, Case{longTitle, 180, 3},
                          Case{"Restrictions on this device", 180, 2}}) {
        EXPECT_EQ(SettingsTableViewCell::getLineCount(c.title, c.width), c.lines) << c.title << " at " << c.width;
    }
}

// The cell on a screen, driven by the finger: the switch, the slider's moves and its
// release, the button; without a delegate nothing is called.
TEST(SettingsTableViewCellTest, ControlsReportToTheDelegate) {
    test::UiHarness ui;
    auto screen = std::make_shared<kit::ui::ViewController>();
    ui.setRootViewController(screen);
    auto cell = std::make_shared<SettingsTableViewCell>();
    cell->setFrame({0, 100, 320, 75});
    screen->view()->addSubview(cell);
    auto reports = std::make_shared<Reports>();
    cell->delegate = reports;
    cell->setSlider(true);
    cell->setSliderMin(0, 100, 0);
    // Pumped before the slider's frame is read, so the drag below aims at the place where layout
    // has put it.
    ui.pump();
    kit::Rect slider = cell->sliderVolume->frame();
    // The slider's frame is relative to the cell and the drag uses screen positions, so the cell's
    // top of 100 is added. Its left edge is at 0, so x needs no correction.
    double y = 100 + slider.y() + slider.height() / 2;
    ui.drag({slider.x() + 10, y}, {slider.x() + slider.width() - 5, y}, 0.2, 5);
    EXPECT_GT(reports->moves, 1) << "moves are reported continuously";
    // The release is reported once per drag, however many moves came before it, so work that
    // should happen once belongs in that callback.
    EXPECT_EQ(reports->releases, 1);
    EXPECT_GT(cell->sliderVolume->value(), 90);

    cell->setSlider(false);
    ui.pump();
    ASSERT_TRUE(ui.tap(cell->switchEnable));
    EXPECT_EQ(reports->toggles, 1);
    EXPECT_TRUE(cell->switchEnable->isOn());
    cell->setButton(true);
    ui.pump();
    ASSERT_TRUE(ui.tap(cell->buttonAction));
    EXPECT_EQ(reports->buttons, 1);

    // The button still takes the tap without a delegate; the count staying at 1 shows that the old
    // delegate is no longer called.
    cell->delegate.reset();
    ASSERT_TRUE(ui.tap(cell->buttonAction));
    EXPECT_EQ(reports->buttons, 1);
}

}  // namespace
}  // namespace tovik
