/*
 * Drives a button that takes touches by its picture's alpha, a scroll view that pages for
 * accessibility and makes room for the keyboard, and an overlay that dims around a rectangle.
 * Touches go through the harness in screen coordinates, while hitTest and pointTransparent are
 * asked directly in the button's own. Animated changes need a pump and then enough advanced time
 * before they are read. The screen reader's posted notices are shared between tests, so the paging
 * test clears them first.
 */
#include <gtest/gtest.h>

#include <memory>

#include "harness/UiHarness.h"
#include "kit/accessibility/ScreenReader.h"
#include "kit/graphics/ImageContext.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/TextField.h"
#include "kit/ui/ViewController.h"
#include "ui/common/UIButtonTouchMask.h"
#include "ui/common/UIScrollViewEx.h"
#include "ui/common/UIViewClearWindow.h"

namespace tovik {
namespace {

// A 20 x 20 picture: transparent in its top-left 10 x 10 corner, opaque elsewhere.
std::shared_ptr<kit::Image> maskPicture() {
    // At scale 1 a point is one pixel, so the coordinates in the tests can be read straight off
    // the picture. The two fills cover the right half and the bottom-left quarter, and the corner
    // stays unpainted.
    kit::ImageContext context({20, 20}, false, 1);
    context.fillRect({10, 0, 10, 20}, kit::Color::redColor());
    context.fillRect({0, 10, 10, 10}, kit::Color::redColor());
    return context.takeImage();
}

// Counts completed presses on a button that starts with no picture, so each test chooses whether
// and how to give it one.
class TouchMaskScreen : public kit::ui::ViewController {
public:
    // Placed at (100, 100) with the picture's own size, so the screen point (102, 102) is (2, 2)
    // in both the button and the picture.
    std::shared_ptr<UIButtonTouchMask> button = std::make_shared<UIButtonTouchMask>(kit::Rect{100, 100, 20, 20});
    int presses = 0;

protected:
    void viewDidLoad() override {
        button->addTarget([this] { ++presses; }, kit::ui::ControlEvent::TouchUpInside);
        view()->addSubview(button);
    }
};

TEST(TouchMaskTest, OnlyOpaquePixelsOfThePictureTakeTouches) {
    test::UiHarness ui;
    auto screen = std::make_shared<TouchMaskScreen>();
    ui.setRootViewController(screen);
    screen->button->setImage(maskPicture(), kit::ui::ControlState::Normal);
    ui.pump();

    ui.tapAt({102, 102});  // the transparent corner
    EXPECT_EQ(screen->presses, 0);
    EXPECT_EQ(screen->button->hitTest({2, 2}), nullptr);
    // Reads (15, 15), in the opaque part, which shows that the earlier tap was ignored for its
    // position and not because the button is deaf.
    ui.tapAt({115, 115});
    EXPECT_EQ(screen->presses, 1);
}

TEST(TouchMaskTest, PixelAlphaThreshold) {
    // alpha / 255 below 0.01 is transparent: 0, 1 and 2 are, 3 is not.
    struct Case {
        int alpha;
        bool transparent;
    };
    UIButtonTouchMask button({0, 0, 4, 4});
    for (const Case& c : {Case{0, true}, Case{1, true}, Case{2, true}, Case{3, false}, Case{255, false}}) {
        kit::ImageContext context({4, 4}, false, 1);
        context.fillRect({0, 0, 4, 4}, kit::Color::rgb(0, 0, 0, c.alpha / 255.0));
        auto picture = context.takeImage();
        // Confirms that drawing kept the exact alpha. Otherwise a rounding in the picture would
        // look like a wrong threshold: 2 / 255 is about 0.0078 and 3 / 255 about 0.0118, on either
        // side of 0.01.
        ASSERT_EQ(picture->pixelAt(1, 1).alpha, c.alpha);
        // The picture is uniform, so the fractional point reads the same alpha whichever
        // neighbouring pixel it is taken to.
        EXPECT_EQ(button.pointTransparent({1.7, 1.2}, *picture), c.transparent) << c.alpha;
    }
}

TEST(TouchMaskTest, ATallerButtonReadsThePictureScaledToItsHeight) {
    test::UiHarness ui;
    auto picture = maskPicture();  // 20 x 20
    UIButtonTouchMask same({0, 0, 20, 20});
    UIButtonTouchMask tall({0, 0, 40, 40});
    // (12, 12) lies in the opaque part of the picture; scaled by 2 it reads (6, 6),
    // in the transparent corner.
    EXPECT_FALSE(same.pointTransparent({12, 12}, *picture));
    EXPECT_TRUE(tall.pointTransparent({12, 12}, *picture));
    // Scaled by 2, (30, 30) reads (15, 15), which is opaque. The taller button therefore still
    // takes touches in the enlarged opaque part.
    EXPECT_FALSE(tall.pointTransparent({30, 30}, *picture));
}

// With neither an image nor a background the button takes no touch at all. A background alone then
// brings the same per-pixel rule into force.
TEST(TouchMaskTest, BackgroundPictureServesAndNoPictureTakesNoTouch) {
    test::UiHarness ui;
    auto screen = std::make_shared<TouchMaskScreen>();
    ui.setRootViewController(screen);
    ui.pump();
    ui.tapAt({115, 115});
    EXPECT_EQ(screen->presses, 0);
    EXPECT_EQ(screen->button->hitTest({15, 15}), nullptr);

    // Written straight into the state's entry, and the hit tests follow without a pump, so the
    // picture is looked up when the touch is tested.
    screen->button->backgroundImages[kit::ui::ControlState::Normal] = {maskPicture(), {}};
    EXPECT_EQ(screen->button->hitTest({15, 15}), screen->button);
    EXPECT_EQ(screen->button->hitTest({5, 5}), nullptr);
    EXPECT_EQ(screen->button->hitTest({25, 5}), nullptr);  // outside
}

TEST(ScrollViewExTest, AccessibilityPagesFromTheBottomInset) {
    test::UiHarness ui;
    // The check for exactly one notice below counts from an empty list, so notices left by earlier
    // tests must go first.
    kit::ScreenReader::clearPosted();
    auto scroll = std::make_shared<UIScrollViewEx>(kit::Rect{0, 0, 320, 100});
    // The bottom inset is the view's height plus the argument, 100 + 150 = 250, and 250 / 100
    // rounds up to three pages.
    scroll->adjust(150);  // bottom 250: three pages of 100
    EXPECT_EQ(scroll->contentInset, (kit::EdgeInsets{0, 0, 250, 0}));
    EXPECT_EQ(scroll->orgContentInsets(), scroll->contentInset);
    EXPECT_EQ(scroll->orgScrollInsets(), scroll->contentInset);

    using Notice = kit::ScreenReader::Notice;
    // Up on page 0 announces page 1 and stays.
    EXPECT_TRUE(scroll->accessibilityScroll(1));
    EXPECT_EQ(scroll->pageNumber(), 0);
    EXPECT_EQ(scroll->contentOffset().y, 0);
    ASSERT_EQ(kit::ScreenReader::posted().size(), 1u);
    EXPECT_EQ(kit::ScreenReader::posted().back(), (kit::ScreenReader::Posted{Notice::PageScrolled, "Page 1 of 3"}));

    // Two steps down go from page 0 to page 2. Pages are counted from 0 but announced from 1,
    // hence "Page 3 of 3".
    EXPECT_TRUE(scroll->accessibilityScroll(UIScrollViewEx::kScrollDirectionDown));
    EXPECT_TRUE(scroll->accessibilityScroll(UIScrollViewEx::kScrollDirectionDown));
    EXPECT_EQ(scroll->pageNumber(), 2);
    EXPECT_EQ(scroll->contentOffset().y, 140);  // (100 - 30) x 2
    EXPECT_EQ(kit::ScreenReader::posted().back().text, "Page 3 of 3");
    // Down on the last page: YES, nothing said, nothing moved.
    size_t said = kit::ScreenReader::posted().size();
    EXPECT_TRUE(scroll->accessibilityScroll(UIScrollViewEx::kScrollDirectionDown));
    EXPECT_EQ(kit::ScreenReader::posted().size(), said);
    EXPECT_EQ(scroll->pageNumber(), 2);
    EXPECT_TRUE(scroll->accessibilityScroll(1));
    EXPECT_EQ(scroll->pageNumber(), 1);
}

// A view that was never adjusted has nothing to page through, yet the call still answers true and
// leaves page and offset at 0.
TEST(ScrollViewExTest, NoBottomInsetMeansNoPages) {
    test::UiHarness ui;
    UIScrollViewEx scroll({0, 0, 320, 100});
    EXPECT_TRUE(scroll.accessibilityScroll(UIScrollViewEx::kScrollDirectionDown));
    EXPECT_EQ(scroll.pageNumber(), 0);
    EXPECT_EQ(scroll.contentOffset().y, 0);
}

class FormScreen : public kit::ui::ViewController {
public:
    // Null until viewDidLoad has run, so a test must install the screen before it touches the
    // scroll view. The field exists from construction.
    std::shared_ptr<UIScrollViewEx> scroll;
    std::shared_ptr<kit::ui::TextField> field = std::make_shared<kit::ui::TextField>();

protected:
    void viewDidLoad() override {
        scroll = std::make_shared<UIScrollViewEx>(kit::Rect{0, 0, 320, 400});
        view()->addSubview(scroll);
        field->setFrame({10, 300, 200, 30});
        scroll->addSubview(field);
    }
};

TEST(ScrollViewExTest, TheKeyboardAddsItsHeightAndHidingRestores) {
    test::UiHarness ui;
    auto screen = std::make_shared<FormScreen>();
    ui.setRootViewController(screen);
    ui.pump();
    // Sets the resting bottom inset, 400 + 20 = 420, before the keyboard appears, as this is the
    // value that hiding must bring back.
    screen->scroll->adjust(20);  // 420
    ASSERT_TRUE(screen->field->becomeFirstResponder());
    ui.pump();
    // The inset is compared only once the keyboard's animation time has passed, with a small
    // margin of 0.05 seconds.
    ui.advance(kit::ui::Keyboard::kAnimationSeconds + 0.05);
    EXPECT_EQ(screen->scroll->contentInset, (kit::EdgeInsets{0, 0, 420 + kit::ui::Keyboard::kHeight, 0}));
    EXPECT_EQ(screen->scroll->scrollIndicatorInsets, screen->scroll->contentInset);
    ASSERT_TRUE(screen->field->resignFirstResponder());
    ui.pump();
    ui.advance(kit::ui::Keyboard::kAnimationSeconds + 0.05);
    EXPECT_EQ(screen->scroll->contentInset, (kit::EdgeInsets{0, 0, 420, 0}));
    // Unlike adjust, setSize takes the bottom inset as given: 30, without the view's height of 400
    // added.
    screen->scroll->setSize(30);
    EXPECT_EQ(screen->scroll->orgContentInsets(), (kit::EdgeInsets{0, 0, 30, 0}));
}

TEST(ClearWindowTest, DimsAllButTheFramedRectangle) {
    test::UiHarness ui;
    auto screen = std::make_shared<kit::ui::ViewController>();
    ui.setRootViewController(screen);
    // Over black the veil's share can be read directly: white at 0.2 gives 0.2 x 255 = 51 in each
    // channel.
    screen->view()->backgroundColor = kit::Color::blackColor();
    auto overlay = std::make_shared<UIViewClearWindow>(screen->view()->bounds());
    // The clear rectangle spans x 60 to 260 and y 100 to 300, so x 59 and x 61 below lie just
    // either side of its left edge.
    overlay->setMaskRect({60, 100, 200, 200});
    screen->view()->addSubview(overlay);
    ui.pump();
    auto shot = ui.screenshot();
    auto at = [&](double x, double y) { return shot->pixelAtPoint({x, y}); };
    // Inside: the black screen under it; outside: white at 0.2 over black.
    EXPECT_EQ(at(160, 200).red, 0);
    EXPECT_NEAR(at(20, 50).red, 51, 2);
    // Two points of the green line show just outside the rectangle, none inside.
    EXPECT_EQ(at(59, 200).green, 255);
    EXPECT_NEAR(at(59, 200).red, 141, 2);
    EXPECT_EQ(at(61, 200).green, 0);
    ui.saveScreen("clear_window");
}

}  // namespace
}  // namespace tovik
