/*
 * Checks the text field, the setting cells and the accessory marks by loading or building them,
 * driving them with focus calls, taps or direct actions, and reading back their state or the
 * pixels drawn. A UiHarness comes first in a test, and registerCommonNibs has to run before a cell
 * is loaded by name. Tests that need focus, touches or pixels also put the view under a root
 * controller and pump, so that layout and drawing have happened before the check. Table-driven
 * tests build a new harness for each case, so that focus and views do not carry over.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "config/ThemeSettings.h"
#include "harness/UiHarness.h"
#include "kit/ui/NibRegistry.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"
#include "ui/common/CommonNibs.h"
#include "ui/common/CustomAccessoryControl.h"
#include "ui/common/CustomTextField.h"
#include "ui/common/SettingCells.h"

namespace tovik {
namespace {

using ViewMode = CustomTextField::ViewMode;

// Agrees to both questions until a test switches one off, so one class serves the focus test
// through begin and the clear button test through clear.
class Refusing : public kit::ui::TextFieldDelegate {
public:
    bool begin = true;
    bool clear = true;
    bool shouldBeginEditing(kit::ui::TextField&) override { return begin; }
    bool shouldClear(kit::ui::TextField&) override { return clear; }
};

// Follows one field through focus and resignation. The right view's mode is read straight after
// each call, but its hidden flag only after a pump.
TEST(CustomTextFieldTest, RightViewFollowsFocusAndText) {
    struct Case {
        const char* name;
        ViewMode clearMode;
        std::string text;
        bool refuse;
        bool focused;
        ViewMode onFocus;
        ViewMode onResign;
    };
    // The mode on focus depends on both the clear mode and the text: WhileEditing with "abc" gives
    // Always, while an empty text or a clear mode of Never gives Never.
    const Case cases[] = {
        {"empty", ViewMode::WhileEditing, "", false, true, ViewMode::Never, ViewMode::WhileEditing},
        {"with text", ViewMode::WhileEditing, "abc", false, true, ViewMode::Always, ViewMode::WhileEditing},
        {"clear mode never", ViewMode::Never, "abc", false, true, ViewMode::Never, ViewMode::Never},
        // The platform agrees to resign a field without focus, and the right view
        // then waits for the next edit.
        {"refused", ViewMode::WhileEditing, "abc", true, false, ViewMode::Never, ViewMode::WhileEditing},
    };
    for (const Case& c : cases) {
        test::UiHarness ui;
        auto screen = std::make_shared<kit::ui::ViewController>();
        ui.setRootViewController(screen);
        auto field = CustomTextField::init();
        // The default is checked before the case overwrites it, since the later expectations would
        // not notice a changed default.
        EXPECT_EQ(field->clearButtonMode, ViewMode::WhileEditing);
        field->clearButtonMode = c.clearMode;
        field->text = c.text;
        auto refusing = std::make_shared<Refusing>();
        refusing->begin = !c.refuse;
        field->delegate = refusing;
        field->setFrame({10, 10, 200, 30});
        // A plain view stands in the right slot, so the test covers the field's own rule for
        // showing it and not the behaviour of a particular button.
        field->setRightView(std::make_shared<kit::ui::View>());
        screen->view()->addSubview(field);
        EXPECT_EQ(field->becomeFirstResponder(), c.focused) << c.name;
        EXPECT_EQ(field->rightViewMode, c.onFocus) << c.name;
        ui.pump();
        // Never is the one mode in the table that hides the view after the focus call. With "abc"
        // and WhileEditing the mode is Always, so the view must show.
        EXPECT_EQ(field->rightView->hidden, c.onFocus == ViewMode::Never) << c.name;
        // The result is not checked here, because the refused case reaches this call without ever
        // having had the focus.
        field->resignFirstResponder();
        EXPECT_EQ(field->rightViewMode, c.onResign) << c.name;
        ui.pump();
        // Hidden holds for both resigned modes: Never hides the view outright, and WhileEditing
        // hides it because the field is no longer edited.
        EXPECT_TRUE(field->rightView->hidden) << c.name;
    }
}

// Styles one field several times in a row, so each call must replace the colour left by the one
// before it.
TEST(CustomTextFieldTest, PlaceholdersTakeTheThemeColourOfTheMoment) {
    test::UiHarness ui;
    kit::ui::TextField field;
    placeholderTextWithThemeErrorColor(field, "required");
    EXPECT_EQ(field.placeholder, "required");
    EXPECT_EQ(field.placeholderColor, ThemeSettings::getTextErrorColor());
    placeholderTextWithThemeTextColor(field, "name");
    EXPECT_EQ(field.placeholderColor, ThemeSettings::getTableGroupTitleColor());
    placeholderTextWithThemeColor(field, "name");
    EXPECT_EQ(field.placeholderColor, ThemeSettings::getTextFieldPlaceholderColor());
    // No text clears the placeholder instead of styling it.
    placeholderTextWithThemeErrorColor(field, std::nullopt);
    EXPECT_EQ(field.placeholder, "");
    EXPECT_FALSE(field.placeholderColor);
}

// Emptying needs an explicit yes: a missing delegate leaves the text alone, just as a refusing one
// does.
TEST(EditingCellTest, TheClearButtonEmptiesOnlyWithTheDelegatesYes) {
    struct Case {
        const char* name;
        bool delegate;
        bool agrees;
        std::string left;
    };
    // In the first case the agreeing answer is never attached to the field, so the kept "secret"
    // comes from the delegate's absence alone.
    for (const Case& c : {Case{"no delegate", false, true, "secret"}, Case{"delegate says no", true, false, "secret"},
                          Case{"delegate says yes", true, true, ""}}) {
        test::UiHarness ui;
        registerCommonNibs();
        auto cell = kit::ui::NibRegistry::load<EditingTableViewCell>("EditingTableViewCell");
        ASSERT_NE(cell, nullptr);
        auto refusing = std::make_shared<Refusing>();
        refusing->clear = c.agrees;
        if (c.delegate) cell->textField->delegate = refusing;
        cell->textField->text = "secret";
        // The action is sent to the button directly, so the cell needs neither a window nor a
        // visible clear button, and the field need not have the focus.
        cell->clearButton()->sendActionsForControlEvents(kit::ui::ControlEvent::TouchUpInside);
        EXPECT_EQ(cell->textField->text, c.left) << c.name;
    }
}

// Fixes the screen at 375 points wide, because the expected frames are numbers for that width.
TEST(EditingCellTest, FramesFollowTheScreenWidth) {
    test::UiHarness ui({{{375, 667}, 2, false, {}}});
    registerCommonNibs();
    auto cell = kit::ui::NibRegistry::load<EditingTableViewCell>("EditingTableViewCell");
    // The x comes from the cell's own frmTextField, so only y, width and height are pinned here.
    // The width is 375 - 143 = 232.
    EXPECT_EQ(cell->textField->frame(), (kit::Rect{cell->frmTextField.x(), 10, 375 - 143, 24}));
    EXPECT_EQ(cell->textField->textColor, ThemeSettings::getTextFieldTextColor());
    cell->alignCustom();
    // The field now ends at 163 + 200 = 363, which is 12 points short of the screen's right edge.
    EXPECT_EQ(cell->textField->frame(), (kit::Rect{163, 10, 200, 24}));
    cell->setWideTitle();
    // The wide title moves the field's start from 163 to 180 and its end to 180 + 190 = 370, so
    // the field gets narrower by 10 points.
    EXPECT_EQ(cell->textField->frame(), (kit::Rect{180, 10, 190, 24}));
    EXPECT_EQ(cell->label->frame(), (kit::Rect{10, 10, 175, 24}));
    // The clear button sits in the field's right view slot, so its visibility follows the right
    // view rule tested above.
    EXPECT_EQ(cell->textField->rightView, cell->clearButton());
}

TEST(EditingCellTest, ATapOnTheRowPutsTheFocusInTheField) {
    test::UiHarness ui;
    registerCommonNibs();
    auto screen = std::make_shared<kit::ui::ViewController>();
    ui.setRootViewController(screen);
    auto cell = kit::ui::NibRegistry::load<EditingTableViewCell>("EditingTableViewCell");
    cell->setFrame({0, 40, 320, 44});
    cell->label->text = "Name";
    // The recognizer is set up by an explicit call, not by loading the nib alone, so the test
    // makes that call before the tap.
    cell->initTapRecognizer();
    screen->view()->addSubview(cell);
    ui.pump();
    // The tap lands on the label, outside the text field, so the focus has to come from the row's
    // recognizer.
    ASSERT_TRUE(ui.tap(cell->label));
    ui.advance(0.5);
    EXPECT_TRUE(cell->textField->isFirstResponder());
    // Focused and empty, the clear button waits for text.
    EXPECT_TRUE(cell->clearButton()->hidden);
}

// Calls prepareForReuse by hand on a dequeued cell, so no scrolling is needed to bring a reuse
// about.
TEST(InfoSelectionCellTest, ReuseEmptiesTheThreeTexts) {
    test::UiHarness ui;
    registerCommonNibs();
    kit::ui::TableView table;
    table.registerNib("InfoSelectionTableViewCell", "info");
    // Dequeuing yields the base cell type. The cast gives null if the nib registered under "info"
    // builds another class, and the assertion stops the test there.
    auto cell = std::dynamic_pointer_cast<InfoSelectionTableViewCell>(table.dequeueReusableCellWithIdentifier("info"));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->labelDetail->textColor, ThemeSettings::getTableCellDetailColor());
    cell->labelTitleLeft->text = "alice";
    cell->labelTitleRight->text = "2 days";
    cell->labelDetail->text = "blocked";
    cell->prepareForReuse();
    EXPECT_EQ(cell->labelTitleLeft->text, "");
    EXPECT_EQ(cell->labelTitleRight->text, "");
    EXPECT_EQ(cell->labelDetail->text, "");
}

class SwitchListener : public SwitchCellDelegate {
public:
    // Empty until the delegate is called, which tells "never called" apart from "called with
    // false".
    std::optional<bool> heard;
    void switchTableViewCellValueChanged(bool on) override { heard = on; }
};

TEST(SwitchCellTest, AFlipReachesTheDelegate) {
    test::UiHarness ui;
    registerCommonNibs();
    auto screen = std::make_shared<kit::ui::ViewController>();
    ui.setRootViewController(screen);
    auto cell = kit::ui::NibRegistry::load<SwitchTableViewCell>("SwitchTableViewCell");
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->labelTitle->numberOfLines, 0);
    auto listener = std::make_shared<SwitchListener>();
    cell->delegate = listener;
    screen->view()->addSubview(cell);
    ui.pump();
    // Nothing sets the switch beforehand, so expecting true after one tap relies on the cell
    // loading with its switch off.
    ASSERT_TRUE(ui.tap(cell->uiSwitch));
    EXPECT_EQ(listener->heard, true);
}

// Covers the fallback colours, black normally and white when highlighted, and then the colours the
// two factory methods take from the theme.
TEST(AccessoryControlTest, StrokeColours) {
    struct Case {
        const char* name;
        std::optional<kit::Color> colour;
        std::optional<kit::Color> highlightColour;
        bool highlighted;
        kit::Color stroked;
    };
    const Case cases[] = {
        {"unset", std::nullopt, std::nullopt, false, kit::Color::blackColor()},
        {"unset, highlighted", std::nullopt, std::nullopt, true, kit::Color::whiteColor()},
        {"set", kit::Color::redColor(), kit::Color::greenColor(), false, kit::Color::redColor()},
        {"set, highlighted", kit::Color::redColor(), kit::Color::greenColor(), true, kit::Color::greenColor()},
    };
    for (const Case& c : cases) {
        test::UiHarness ui;
        auto screen = std::make_shared<kit::ui::ViewController>();
        ui.setRootViewController(screen);
        // Grey differs from the four expected stroke colours, so a chevron that is not drawn
        // cannot pass by showing the background.
        screen->view()->backgroundColor = kit::Color::grayColor();
        auto chevron = std::make_shared<CustomAccessoryControl>(kit::Rect{100, 100, 11, 15});
        chevron->accessoryColor = c.colour;
        chevron->highlightedColor = c.highlightColour;
        chevron->highlighted = c.highlighted;
        screen->view()->addSubview(chevron);
        ui.pump();
        // The chevron's tip: 3 points in from the right edge, half way down.
        kit::Pixel tip = ui.screenshot()->pixelAtPoint({100 + 11 - 3.5, 100 + 7.5});
        // The match is exact, so the sampled pixel must be wholly covered by the stroke. Colour
        // parts of 0 and 1 become 0 and 255.
        EXPECT_EQ(tip, (kit::Pixel{uint8_t(c.stroked.red * 255), uint8_t(c.stroked.green * 255),
                                   uint8_t(c.stroked.blue * 255), 255}))
            << c.name;
    }
    test::UiHarness ui;
    EXPECT_EQ(CustomAccessoryControl::accessory()->frame().size, (kit::Size{11, 15}));
    // The theme colour is an optional that is dereferenced here, so the theme must supply one for
    // this check to be valid.
    EXPECT_EQ(CustomAccessoryControl::accessory()->strokeColor(), *ThemeSettings::getTableCellAccessoryColor());
    auto check = CustomAccessoryControl::accessoryCheckMark();
    EXPECT_TRUE(check->checkMark);
    EXPECT_EQ(check->frame().size, (kit::Size{15, 15}));
    EXPECT_EQ(check->strokeColor(), *ThemeSettings::getTableCellCheckMarkColor());
}

// Samples a pixel just past each open end of the two marks, which is dark only if the line's cap
// extends beyond its end point.
TEST(AccessoryControlTest, TheStrokesEndsReachPastTheirEndPoints) {
    struct Case {
        const char* name;
        bool checkMark;
        kit::Point end;
        // The neighbouring point on the same stroke. Together with the end it gives the direction
        // in which the line would run on.
        kit::Point towards;
    };
    // In the control's coordinates at (100, 100), 15 x 15: the right edge less 3 is x 12.
    const Case cases[] = {
        {"the chevron's upper end, square", false, {12 - 4.5, 7.5 - 4.5}, {12, 7.5}},
        {"the chevron's lower end, square", false, {12 - 4.5, 7.5 + 4.5}, {12, 7.5}},
        {"the check mark's upper end, round", true, {12, 3}, {12 - 6.3, 13.5}},
        {"the check mark's left end, round", true, {12 - 9.45, 10}, {12 - 6.3, 13.5}},
    };
    for (const Case& c : cases) {
        test::UiHarness ui;
        auto screen = std::make_shared<kit::ui::ViewController>();
        ui.setRootViewController(screen);
        screen->view()->backgroundColor = kit::Color::whiteColor();
        auto control = std::make_shared<CustomAccessoryControl>(kit::Rect{100, 100, 15, 15}, c.checkMark);
        control->accessoryColor = kit::Color::blackColor();
        screen->view()->addSubview(control);
        ui.pump();
        // One point beyond the end, on the line's own way: a plain end would leave it white.
        double dx = c.end.x - c.towards.x, dy = c.end.y - c.towards.y, length = std::hypot(dx, dy);
        // Dividing by the length makes the step exactly one point. For the chevron's upper end,
        // (7.5, 3) from (12, 7.5), the step is about (-0.71, -0.71), which samples near (106.8,
        // 102.3) on the screen.
        kit::Point beyond{100 + c.end.x + dx / length, 100 + c.end.y + dy / length};
        // Black on white is grey at a partly covered pixel, so one channel is enough, and below
        // 128 means more than half covered.
        EXPECT_LT(ui.screenshot()->pixelAtPoint(beyond).red, 128) << c.name;
    }
}

// Puts the cells and marks on one screen and saves a picture. The only check is that saving gives
// a non-empty result, so the look itself is not asserted.
TEST(SettingCellsTest, EachKindOnScreen) {
    test::UiHarness ui;
    registerCommonNibs();
    auto screen = std::make_shared<kit::ui::ViewController>();
    ui.setRootViewController(screen);
    screen->view()->backgroundColor = ThemeSettings::getBackgroundColor();
    auto switchCell = kit::ui::NibRegistry::load<SwitchTableViewCell>("SwitchTableViewCell");
    switchCell->labelTitle->text = "Remember password";
    switchCell->uiSwitch->setOn(true);
    auto editing = kit::ui::NibRegistry::load<EditingTableViewCell>("EditingTableViewCell");
    editing->label->text = "Name";
    editing->textField->text = "Alice";
    auto info = kit::ui::NibRegistry::load<InfoSelectionTableViewCell>("InfoSelectionTableViewCell");
    info->labelTitleLeft->text = "bob";
    info->labelTitleRight->text = "1 hour";
    info->labelDetail->text = "Blocked by a moderator";
    double y = 40;
    for (const std::shared_ptr<kit::ui::TableViewCell>& cell :
         std::initializer_list<std::shared_ptr<kit::ui::TableViewCell>>{switchCell, editing, info}) {
        // Keeps the width from the nib and fixes the height at 44. With a step of 54 the rows
        // start at 40, 94 and 148, leaving 10 points between them.
        cell->setFrame({0, y, cell->frame().width(), 44});
        screen->view()->addSubview(cell);
        y += 54;
    }
    auto chevron = CustomAccessoryControl::accessory();
    // After three rows y is 202, and both marks share that line. Their sizes repeat the ones the
    // factories give, so only the position changes.
    chevron->setFrame({290, y, 11, 15});
    auto check = CustomAccessoryControl::accessoryCheckMark();
    check->setFrame({260, y, 15, 15});
    screen->view()->addSubview(chevron);
    screen->view()->addSubview(check);
    ui.pump();
    EXPECT_FALSE(ui.saveScreen("setting_cells").empty());
}

}  // namespace
}  // namespace tovik
