/*
 * The tests check the geometry, fonts and view loading that the layout helpers produce. Expected
 * frames are worked out from screen bounds or label sizes set by the test, and since the screen
 * settings are shared, tests that change them reset them afterwards. The last test counts view
 * loads across the stacks of a tab controller.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "config/ThemeSettings.h"
#include "foundation/SystemHelper.h"
#include "kit/graphics/Screen.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TabBarController.h"

namespace tovik {
namespace {

using kit::Size;

TEST(SystemHelperLayoutTest, FontShrinksUntilTheTextFits) {
    kit::ui::Label label;
    label.setFrame({0, 0, 40, 10});
    label.text = "a text that never fits in such a small label";
    // The arguments are the largest and the smallest size. A text that fits at no size ends at the
    // smallest, 12, and one that fits straight away keeps the largest, 20.
    SystemHelper::resizeFontForLabel(label, 20, 12);
    EXPECT_EQ(label.font.pointSize, 12);
    label.font = kit::Font::systemFont(15);
    // With the largest size below the smallest there is nothing to try, so the font set beforehand
    // stays.
    SystemHelper::resizeFontForLabel(label, 12, 20);
    EXPECT_EQ(label.font.pointSize, 15);
    label.setFrame({0, 0, 400, 100});
    label.text = "fits";
    SystemHelper::resizeFontForLabel(label, 20, 12);
    EXPECT_EQ(label.font.pointSize, 20);
}

TEST(SystemHelperLayoutTest, ViewsFollowTheScreen) {
    kit::Screen::setBounds({0, 0, 400, 800});
    struct Case {
        // A plain function pointer holds the helpers directly. The status bar helpers take a
        // second argument, so lambdas without captures wrap them to the same signature.
        void (*change)(kit::ui::View*);
        kit::Rect after;
    };
    const kit::Rect before{10, 100, 100, 50};
    // On a 400 by 800 screen, centring gives x = (400 - 100) / 2 = 150. Centring both ways gives y
    // = (800 - 50) / 2 - 64 = 311. The status bar helpers move the view by 20 down or 24 up, and
    // with true the height makes up for it, so the bottom edge stays at 150.
    for (const Case& c : {Case{SystemHelper::adjustWidth, {10, 100, 400, 50}},
                          Case{SystemHelper::adjustGroupTableWidth, {0, 100, 400, 50}},
                          Case{SystemHelper::adjustLabel, {10, 100, 380, 50}},
                          Case{SystemHelper::centerView, {150, 100, 100, 50}},
                          Case{SystemHelper::centerViewXY, {150, 311, 100, 50}},
                          Case{[](kit::ui::View* v) { SystemHelper::adjustForStatusbar(v, true); }, {10, 120, 100, 30}},
                          Case{[](kit::ui::View* v) { SystemHelper::adjustForStatusbar(v, false); }, {10, 120, 100, 50}},
                          Case{[](kit::ui::View* v) { SystemHelper::adjustForStatusbarUp(v, true); }, {10, 76, 100, 74}}}) {
        kit::ui::View view;
        view.setFrame(before);
        c.change(&view);
        EXPECT_EQ(view.frame(), c.after);
        // Each helper must also accept a null view.
        c.change(nullptr);
    }
    kit::Screen::reset();
}

TEST(SystemHelperLayoutTest, ScreenConstantsAndHeader) {
    // The check is for scale 2 exactly, not for 2 and above.
    EXPECT_FALSE(SystemHelper::isRetina());  // the default screen has scale 3
    kit::Screen::setScale(2);
    EXPECT_TRUE(SystemHelper::isRetina());
    kit::Screen::reset();
    EXPECT_EQ(SystemHelper::fontForTitle(), kit::Font::systemFont(17));
    auto header = SystemHelper::createSectionHeader("Sounds", 320);
    EXPECT_EQ(header->frame(), (kit::Rect{0, 0, 320, 44}));
    auto label = std::dynamic_pointer_cast<kit::ui::Label>(header->subviews().at(0));
    // The cast gives null if the first subview is not a label, so the test stops here before using
    // it.
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->frame(), (kit::Rect{12, 14, 280, 21}));
    EXPECT_EQ(label->text, "Sounds");
    EXPECT_EQ(label->textColor, ThemeSettings::getTableGroupTitleColor());
    EXPECT_EQ(label->font, kit::Font::boldSystemFont(17));
}

// Counts how often its view is loaded, which shows whether preloading reached it.
class CountingScreen : public kit::ui::ViewController {
public:
    int loads = 0;

protected:
    void viewDidLoad() override { ++loads; }
};

TEST(SystemHelperLayoutTest, PreloadLoadsTheFirstScreenOfEveryTab) {
    auto tabs = std::make_shared<kit::ui::TabBarController>();
    auto first = std::make_shared<CountingScreen>(), second = std::make_shared<CountingScreen>(),
         pushed = std::make_shared<CountingScreen>();
    auto left = std::make_shared<kit::ui::NavigationController>(), right = std::make_shared<kit::ui::NavigationController>();
    left->pushViewController(first);
    right->pushViewController(second);
    right->pushViewController(pushed);
    tabs->setViewControllers({left, right});
    SystemHelper::preloadViews(*first);
    EXPECT_EQ(first->loads, 1);
    EXPECT_EQ(second->loads, 1);
    // Preloading goes to the bottom screen of each stack. The one pushed over it on the right
    // stays unloaded, although it is on top.
    EXPECT_EQ(pushed->loads, 0);
    tabs->setSelectedIndex(1);
    auto later = std::make_shared<CountingScreen>();
    right->pushViewController(later);
    SystemHelper::preloadViews(*later);
    // Preloading again from the other tab must not load the first screen a second time.
    EXPECT_EQ(first->loads, 1);
}

}  // namespace
}  // namespace tovik
