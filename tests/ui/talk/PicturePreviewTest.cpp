// The picture preview: its placement by screen size, its answers, the save mode, the
// zoom, and the caption with its heights, drag limits, keyboard rule, length limit
// and the pixels it burns into the picture.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "contacts/User.h"
#include "foundation/SystemHelper.h"
#include "harness/UiHarness.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/graphics/Image.h"
#include "kit/graphics/Screen.h"
#include "kit/graphics/TextLayout.h"
#include "kit/ui/Button.h"
#include "kit/ui/Keyboard.h"
#include "media/ImageMessage.h"
#include "support/SignedInHub.h"
#include "ui/common/SafeNavigationController.h"
#include "ui/talk/PictureViewController.h"

namespace tovik {
namespace {

// Keeps every answer in order, and the picture that came with the latest one. It does not pop the
// preview, so a test can go on pressing buttons after an answer and has to pop the screen itself.
class Answers : public PictureViewControllerDelegate {
public:
    void pictureViewController(PictureViewController&, std::shared_ptr<const kit::Image> image, int result) override {
        results.push_back(result);
        last = std::move(image);
    }
    std::vector<int> results;
    std::shared_ptr<const kit::Image> last;
};

// The green value of 160 is what the burned-in caption is measured against in the last test.
const kit::Color kGreen = kit::Color::rgb255(0, 160, 0);

class PicturePreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::markSignedIn(*Tovik::getClient()));
        bob->setStatus(ContactStatusOnline);
        // A plain controller lies at the bottom of the stack, so a preview is always pushed over
        // something and can be popped again.
        root = std::make_shared<kit::ui::ViewController>();
        stack = SafeNavigationController::initWithRootViewController(root);
        ui.setRootViewController(stack);
        ui.pump();
    }
    std::shared_ptr<PictureViewController> preview(kit::Size size, const std::string& source, bool lockSize = true,
                                                   bool viewerOnly = false, const std::string& use = "Use") {
        auto message = std::make_shared<ImageMessage>(kit::Image::filled(size, kGreen), source);
        message->setContact(bob);
        auto screen = PictureViewController::initWithImageMessage(message);
        // The delegate and the options are set before the push, so they are in place when the
        // screen loads its view and chooses its buttons and placement.
        screen->delegate = answers;
        screen->lockSize = lockSize;
        screen->viewerOnly = viewerOnly;
        screen->stringUse = use;
        stack->pushViewController(screen, false);
        ui.advance(0.5);
        return screen;
    }

    test::UiHarness ui;
    std::shared_ptr<User> bob = User::initWithName("bob");
    std::shared_ptr<kit::ui::ViewController> root;
    std::shared_ptr<SafeNavigationController> stack;
    std::shared_ptr<Answers> answers = std::make_shared<Answers>();
};

TEST_F(PicturePreviewTest, ALibraryPictureHidesRetakeAndBothBackWaysCancel) {
    const auto screen = preview({640, 480}, "library");
    EXPECT_TRUE(screen->layout().buttonRetake->hidden);
    screen->onButtonBack();
    EXPECT_EQ(answers->results, (std::vector<int>{PictureViewResultCancelled}));
    // Two calls add only one answer. With the one from the button before, that makes the two
    // expected below.
    screen->onBackPressed();
    screen->onBackPressed();
    EXPECT_EQ(answers->results, (std::vector<int>{PictureViewResultCancelled, PictureViewResultCancelled}))
        << "the bar's back answers once";
    const auto camera = preview({640, 480}, "camera");
    EXPECT_FALSE(camera->layout().buttonRetake->hidden);
    camera->onButtonRetake();
    // The answers of the first preview are still in the list, so only the newest is looked at.
    EXPECT_EQ(answers->results.back(), PictureViewResultRetake);
}

TEST_F(PicturePreviewTest, APortraitCameraShotSitsAtTheOffsetOfItsScreenHeight) {
    struct Case {
        double height;
        double y;
    };
    const Case cases[] = {{480, -20}, {568, 20}, {667, 20}, {736, 32}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        // The height has to be changed before the preview is built, since the offset is worked out
        // from the screen's bounds.
        kit::Screen::setBounds({0, 0, 320, c.height});
        EXPECT_EQ(PictureViewController::offsetForSceenSize(), c.y);
        const auto screen = preview({480, 640}, "camera", true, true);
        EXPECT_EQ(screen->pictureOnScreen().y(), c.y);
        // Takes the preview off again, so the next case starts from the bare root and not on top
        // of a screen laid out for another height.
        stack->popViewControllerAnimated(false);
        ui.pump();
    }
}

TEST_F(PicturePreviewTest, AFittedPictureLowerThanTheScreenLess154IsCentredElseItSitsAtMinus20) {
    // 320 wide: a picture of 640 x h shows h / 2 high; 568 - 154 = 414.
    struct Case {
        double pictureHeight;
        bool centred;
    };
    // Fitted to 320 points, a picture 640 wide is halved: 826 becomes 413, which is under 414 and
    // centred, while 828 becomes exactly 414, which no longer counts as lower and sits at -20.
    const Case cases[] = {{826, true}, {828, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pictureHeight);
        const auto screen = preview({640, c.pictureHeight}, "camera");
        EXPECT_EQ(screen->shouldCenter(), c.centred);
        if (!c.centred) {
            EXPECT_EQ(screen->pictureOnScreen().y(), -20);
        }
        stack->popViewControllerAnimated(false);
        ui.pump();
    }
}

TEST_F(PicturePreviewTest, ConfirmingTwiceSendsOnceAndAnswersUsedOnce) {
    const auto screen = preview({640, 480}, "camera");
    screen->onButtonConfirm();
    EXPECT_FALSE(screen->layout().buttonConfirm->enabled);
    // The second press and the volume key both come after the picture was used, and neither may
    // add another answer to the single one expected.
    screen->onButtonConfirm();
    ui.volumeUp();
    ui.pump();
    EXPECT_EQ(answers->results, (std::vector<int>{PictureViewResultUsed}));
    // Without a caption the delegate gets the very image object of the screen, not a redrawn copy.
    EXPECT_EQ(answers->last, screen->theImage());
}

TEST_F(PicturePreviewTest, WithoutAUseTitleTheRightButtonSavesToTheAlbum) {
    const auto screen = preview({640, 480}, "camera", true, false, "");
    EXPECT_EQ(ui.barButtons(*stack).back(), SystemHelper::localize("button_save"));
    ASSERT_TRUE(ui.tapBarButton(stack, SystemHelper::localize("button_save")));
    ui.advance(0.5);
    // Saving is not reported as using the picture: the delegate sees the same answer as for going
    // back.
    EXPECT_EQ(answers->results, (std::vector<int>{PictureViewResultCancelled})) << "saved, then back";
}

TEST_F(PicturePreviewTest, ADoubleTapZoomsUnlessTheSizeIsLocked) {
    struct Case {
        bool lockSize;
        bool zooms;
    };
    for (const auto& c : {Case{true, false}, Case{false, true}}) {
        SCOPED_TRACE(c.lockSize);
        const auto screen = preview({640, 480}, "camera", c.lockSize);
        // Read before the double tap because the starting scale depends on how the picture is
        // fitted; the test only asks whether the scale grows and stays within the maximum.
        const double before = screen->layout().scrollView->zoomScale();
        screen->handleDoubleTap();
        ui.advance(0.5);
        EXPECT_EQ(screen->layout().scrollView->zoomScale() > before, c.zooms);
        EXPECT_LE(screen->layout().scrollView->zoomScale(), screen->layout().scrollView->maximumZoomScale);
        stack->popViewControllerAnimated(false);
        ui.pump();
    }
}

TEST_F(PicturePreviewTest, TheCaptionGrowsByItsLinesKeepsAboveTheKeyboardAndEndsOnReturn) {
    const auto screen = preview({640, 640}, "camera");
    const auto& caption = screen->layout().textViewPhoto;
    screen->onButtonText();
    ui.pump();
    EXPECT_FALSE(caption->hidden);
    EXPECT_TRUE(caption->isEditing()) << "an empty caption starts editing";
    EXPECT_TRUE(screen->keyboardShowing());
    // The height of one line in the caption's own font, so the expected heights below follow the
    // font and are not fixed numbers.
    const double lh =
        kit::TextLayout::measure("Ag", caption->font, 1000, kit::TextLayout::Lines::Single).height;
    ASSERT_TRUE(ui.type("hi"));
    // A caption of one line is as high as its line plus 15 points, while one of several lines gets
    // 32 points for each, as checked at the end.
    EXPECT_DOUBLE_EQ(caption->frame().height(), lh + 15);
    const double keyboardTop = kit::Screen::bounds().height() - kit::ui::Keyboard::kHeight;
    EXPECT_LE(caption->frame().y() + caption->frame().height(),
              keyboardTop - PictureViewController::kAboveKeyboard + 0.5);

    // "hi" and 138 letters make exactly 140, which is still taken; the "y" after them would be the
    // 141st. The letters are plain ASCII, so size() counts characters here.
    ASSERT_TRUE(ui.type(std::string(138, 'x')));
    EXPECT_EQ(caption->text.size(), 140u);
    ASSERT_TRUE(ui.type("y"));
    EXPECT_EQ(caption->text.size(), 140u) << "past 140 is refused";
    ASSERT_TRUE(ui.pressReturn());
    EXPECT_FALSE(caption->isEditing());
    // Return ends the editing and is not written into the text, so a caption gets its further
    // lines from wrapping alone.
    EXPECT_EQ(caption->text.find('\n'), std::string::npos);
    ui.saveScreen("picture-preview-caption");

    caption->text = "one two three four five six seven eight nine ten eleven twelve thirteen fourteen";
    // The text was set by code and not typed, so the height is worked out by an explicit call.
    screen->setTextViewHeight();
    // Takes the inset above and below off the text's height and divides by the height of a line;
    // rounding down drops what is left over. The check that follows makes sure the text really
    // wrapped, or the rule for several lines would not be tested.
    const double lines = std::floor((caption->textHeight() - 2 * kit::ui::TextView::kTextInset) / lh);
    ASSERT_GT(lines, 1);
    EXPECT_DOUBLE_EQ(caption->frame().height(), lines * 32);
}

TEST_F(PicturePreviewTest, ADraggedCaptionStaysOnThePicture) {
    const auto screen = preview({640, 640}, "camera");
    const auto& caption = screen->layout().textViewPhoto;
    screen->onButtonText();
    ASSERT_TRUE(ui.type("drag me"));
    ASSERT_TRUE(ui.pressReturn());
    ui.advance(0.5);
    const kit::Rect picture = screen->pictureOnScreen();
    EXPECT_EQ(picture.width(), 320) << "fitted to the width";
    struct Case {
        double dy;
        double expectedY;
    };
    // The picture shows 320 points high, so both drags go far beyond it. Downwards the caption
    // stops with its lower edge on the picture's lower edge, upwards with its top on the picture's
    // top.
    const Case cases[] = {{600, picture.y() + picture.height() - caption->frame().height()}, {-900, picture.y()}};
    for (const auto& c : cases) {
        // The grip is worked out anew for each drag, because the caption has moved since the last
        // one. The 40 points sideways in the drag are there to show that x stays 0.
        const kit::Point from = caption->convertPointToView({100, 10}, nullptr);
        ui.drag(from, {from.x + 40, from.y + c.dy}, 0.3, 10);
        ui.pump();
        EXPECT_EQ(caption->frame().y(), c.expectedY) << c.dy;
        EXPECT_EQ(caption->frame().x(), 0) << "a caption stays at the left edge";
    }
}

TEST_F(PicturePreviewTest, AUsedCaptionIsBurnedIntoTheSentPictureAndAnEmptyOneLeavesItAlone) {
    const auto plain = preview({640, 640}, "camera");
    const auto original = plain->theImage();
    plain->useImage();
    // The same image object comes back, so an empty caption does not cause the picture to be drawn
    // again.
    EXPECT_EQ(answers->last, original) << "no caption: the picture untouched";
    stack->popViewControllerAnimated(false);
    ui.pump();

    const auto screen = preview({640, 640}, "camera");
    const auto& caption = screen->layout().textViewPhoto;
    screen->onButtonText();
    ASSERT_TRUE(ui.type("HELLO HELLO"));
    ASSERT_TRUE(ui.pressReturn());
    ui.pump();
    // Both places are read while the caption still lies over the picture, before useImage() draws
    // it in; they are needed to find the same spot in the sent picture.
    const kit::Rect shown = screen->pictureOnScreen();
    const kit::Rect at = caption->frame();
    screen->useImage();
    ASSERT_NE(answers->last, nullptr);
    const auto& sent = *answers->last;
    EXPECT_EQ(sent.size().width, 640);
    // Turns points on the screen into points of the picture: 640 / 320 = 2. A caption starting 100
    // points below the picture's top would be looked for at 2 * 100 + 5 = 205.
    const double s = sent.size().height / shown.height();
    // Inside the caption the green is darkened; well below it the picture is as it was.
    const auto inside = sent.pixelAtPoint({5, s * (at.y() - shown.y()) + 5});
    EXPECT_LT(inside.green, 120);
    // Makes the next sample valid: a caption more than 10 points down on the screen starts more
    // than 20 down in the picture, so the point (5, 5) lies above it and must still be the plain
    // green, give or take 3.
    ASSERT_GT(at.y() - shown.y(), 10) << "the caption is not at the picture's top";
    const auto outside = sent.pixelAtPoint({5, 5});
    EXPECT_NEAR(outside.green, 160, 3);
    EXPECT_EQ(screen->imageMessage()->image()->size().width, 640) << "the message carries the captioned picture";
}

}  // namespace
}  // namespace tovik
