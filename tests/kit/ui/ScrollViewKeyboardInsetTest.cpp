// A list kept within reach above the keyboard: while the keyboard covers its bottom,
// its bottom inset grows by what is covered, so that its end can be scrolled to just
// above the keyboard; when the keyboard goes, the inset it had comes back.
#include <gtest/gtest.h>

#include <memory>

#include "harness/ViewHarness.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/ScrollViewKeyboardInset.h"
#include "kit/ui/TextField.h"
#include "kit/ui/ViewController.h"

namespace tovik::kit::ui {
namespace {

TEST(ScrollViewKeyboardInsetTest, TheKeyboardCoversNoPartOfTheContentThatAScrollCannotBring) {
    struct Case {
        const char* name;
        // The list's frame on a screen of 320 x 480, whose keyboard's top is at 264.
        Rect frame;
        double insetBefore;
        double added;
    };
    const Case cases[] = {
        {"a list down to the screen's bottom", {0, 40, 320, 440}, 0, Keyboard::kHeight},
        {"with an inset of its own", {0, 40, 320, 440}, 55, Keyboard::kHeight},
        {"a list ending within the keyboard", {0, 40, 320, 300}, 0, 340 - (480 - Keyboard::kHeight)},
        {"a list above the keyboard", {0, 40, 320, 200}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::ViewHarness ui({{320, 480}, 2, false, {}});
        auto screen = std::make_shared<ViewController>();
        ui.setRootViewController(screen);
        auto field = std::make_shared<TextField>();
        field->setFrame({0, 0, 320, 40});
        screen->view()->addSubview(field);
        auto list = std::make_shared<ScrollView>();
        list->setFrame(c.frame);
        list->contentSize = {320, 4400};
        list->contentInset.bottom = c.insetBefore;
        screen->view()->addSubview(list);
        ScrollViewKeyboardInset inset(list);
        ui.pump();

        ASSERT_TRUE(field->becomeFirstResponder());
        ui.pump();
        EXPECT_EQ(inset.added(), c.added);
        EXPECT_EQ(list->contentInset.bottom, c.insetBefore + c.added);
        // Scrolled to its end, the end of the content shows above the keyboard.
        list->setContentOffset(list->maximumContentOffset());
        const double end = list->convertPointToView({0, 4400}, nullptr).y;
        EXPECT_LE(end + c.insetBefore, Keyboard::frame().y());

        ASSERT_TRUE(field->resignFirstResponder());
        ui.pump();
        EXPECT_EQ(list->contentInset.bottom, c.insetBefore);
        EXPECT_EQ(list->contentOffset().y, list->maximumContentOffset().y) << "back within the content's end";
    }
}

}  // namespace
}  // namespace tovik::kit::ui
