/*
 * Checks how a ToastView shows a text over a screen's view, replaces it, lets it expire and fits
 * its box to it. The fixture gives each test its own harness, root screen and toast; a test calls
 * showToast, moves time on with ui.advance and then reads the result from the harness or the toast
 * itself. Being attached to a view and holding a text are separate states here, and isToasting
 * follows the text. The last test uses the application's shared toast instead of the fixture's.
 */
#include <gtest/gtest.h>

#include "app/TovikAppDelegate.h"
#include "harness/UiHarness.h"
#include "kit/ui/ViewController.h"
#include "ui/common/ToastView.h"

namespace tovik {
namespace {

class ToastViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        screen->view()->backgroundColor = kit::Color::whiteColor();
        ui.setRootViewController(screen);
        ui.pump();
    }
    // Declared first, so the harness is built before the screen and the toast and destroyed after
    // them.
    test::UiHarness ui;
    std::shared_ptr<kit::ui::ViewController> screen = std::make_shared<kit::ui::ViewController>();
    std::shared_ptr<ToastView> toast = ToastView::initWithFrame();
};

TEST_F(ToastViewTest, ASecondToastReplacesTheFirstAndStaysItsOwnFiveSeconds) {
    toast->showToast("first", screen);
    EXPECT_EQ(ui.findByText("first"), toast->toastText());
    ui.advance(3);
    toast->showToast("second", screen);
    EXPECT_EQ(ui.findByText("first"), nullptr);
    EXPECT_EQ(toast->superview(), screen->view());
    // This is kShowSeconds + 2.99 after the first toast, so a timer left over from it would
    // already have removed the second.
    ui.advance(ToastView::kShowSeconds - 0.01);
    EXPECT_NE(ui.findByText("second"), nullptr) << "the first one's timer went with it";
    ui.advance(0.01);
    EXPECT_EQ(ui.findByText("second"), nullptr);
    EXPECT_FALSE(toast->isToasting());
    EXPECT_EQ(toast->getMessage(), "second") << "the last text stays until cleared";
    toast->clearMessage();
    EXPECT_EQ(toast->getMessage(), "");
}

TEST_F(ToastViewTest, TheBoxGrowsWithTheTextAndStaysAboveTheMiddle) {
    const kit::Size view = screen->view()->bounds().size;
    // Zero marks the first pass, so the short text has to stay first in the list.
    double shortHeight = 0;
    for (const std::string& text :
         {std::string("Location sent"),
          std::string("The location could not be sent: the position was not known in time, or the other side "
                      "could not be reached. Please try again in a moment.")}) {
        SCOPED_TRACE(text);
        toast->showToast(text, screen);
        const kit::Rect box = toast->contentView()->frame();
        const kit::Rect label = toast->toastText()->frame();
        EXPECT_DOUBLE_EQ(box.x() + box.width() / 2, view.width / 2);
        EXPECT_DOUBLE_EQ(box.y() + box.height() / 2, view.height / 2 - ToastView::kAboveMiddle);
        // The label keeps 12 points free on each side: in a box 200 wide it runs from 12 to 188.
        EXPECT_DOUBLE_EQ(label.width(), box.width() - 24);
        EXPECT_DOUBLE_EQ(label.x(), 12);
        EXPECT_DOUBLE_EQ(label.height(), box.height());
        if (shortHeight == 0) {
            shortHeight = box.height();
        } else {
            EXPECT_GT(box.height(), shortHeight * 2) << "a long text wraps over several lines";
            ui.saveScreen("toast");
        }
    }
}

TEST_F(ToastViewTest, RemovingKeepsTheTextAndHidingEmptiesIt) {
    toast->hideToastMessage();
    EXPECT_FALSE(toast->isToasting()) << "hiding a toast not shown only clears";
    toast->showToast("kept", screen);
    toast->removeCurrentMessage();
    EXPECT_EQ(toast->superview(), nullptr);
    EXPECT_TRUE(toast->isToasting()) << "the label keeps its text";
    // Had the timer survived the removal, it would have emptied the text by now, as expiry does in
    // the first test.
    ui.advance(ToastView::kShowSeconds);
    EXPECT_TRUE(toast->isToasting()) << "its timer went with it";
    toast->hideToastMessage();
    EXPECT_FALSE(toast->isToasting());
}

TEST_F(ToastViewTest, TheApplicationsToastIsTheOneTheHarnessReads) {
    // The shell's toast shows over the window's root screen.
    auto& toastOfShell = TovikAppDelegate::sharedInstance().toastView();
    toastOfShell.showToast("from the shell", screen);
    EXPECT_EQ(ui.toast(), std::optional<std::string>("from the shell"));
    ui.advance(ToastView::kShowSeconds);
    EXPECT_EQ(ui.toast(), std::nullopt);
}

}  // namespace
}  // namespace tovik
