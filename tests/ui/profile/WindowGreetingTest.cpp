// A voice greeting's row in the client's window, as a person uses it with the mouse.
// On her own profile, once she has recorded a greeting, its delete, record and play
// buttons stand apart and the play glyph reads on its blue.

#include <memory>
#include <optional>
#include <string>

#include "audio/PlayerRecorderHelper.h"
#include "foundation/SystemHelper.h"
#include "kit/ui/Button.h"
#include "kit/ui/NavigationController.h"
#include "ui/common/CustomTableViewCell.h"
#include "ui/profile/UpdateUserInfoViewController.h"

// Last: it brings Xlib, whose macros (None, Always) would clash with the names above.
#include "ui/WindowProgramFixture.h"

namespace tovik {
namespace {

std::string imageOf(const kit::ui::Button& button) {
    const auto image = button.imageForState(kit::ui::ControlState::Normal);
    return image ? image->name() : std::string();
}

class WindowGreetingTest : public WindowProgramFixture {};

TEST_F(WindowGreetingTest, OnTheOwnProfileARecordedGreetingsButtonsStandApartAndItsPlayGlyphReads) {
    signInByTheControl("tina", R"({"clts":1,"contact_list":[]})");
    ASSERT_FALSE(HasFatalFailure());
    auto& app = TovikAppDelegate::sharedInstance();
    const auto deck = app.menuController();
    ASSERT_TRUE(pumpUntil([&] { return app.window()->rootViewController() == deck; }));
    waitForPointer();
    ASSERT_TRUE(revealMenu(deck));
    ASSERT_TRUE(clickView(deck->leftViewController()->layout()->buttonProfile));
    std::shared_ptr<UpdateUserInfoViewController> editor;
    ASSERT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        const auto stack = std::dynamic_pointer_cast<kit::ui::NavigationController>(deck->presentedViewController());
        editor = stack ? std::dynamic_pointer_cast<UpdateUserInfoViewController>(stack->topViewController()) : nullptr;
        return editor && editor->userInfoCalled() &&
               Tovik::getVisibleScreen() == UpdateUserInfoViewController::kVisibleScreenCode;
    })) << ui_->tree();
    settle();
    // The row brought up the page, then a greeting of two seconds recorded.
    const auto& scroll = editor->scrollView();
    const auto voice = editor->getVoiceCell();
    ASSERT_NE(voice, nullptr) << ui_->tree();
    const auto inScroll = voice->convertRectToView(voice->bounds(), scroll.get());
    scroll->setContentOffset({0, std::max(0.0, inScroll.y() - 100)}, false);
    settle();
    ASSERT_TRUE(clickView(editor->getVoiceCell()->buttonRecord)) << ui_->tree();
    ASSERT_TRUE(pumpUntil([&] { return editor->recorderStarted() && editor->currentRecordProgress() >= 2; }))
        << ui_->tree();
    ASSERT_TRUE(clickView(editor->getVoiceCell()->buttonRecord)) << ui_->tree();
    ASSERT_TRUE(pumpUntil([&] { return !editor->recorderStarted() && editor->playerRecorder()->hasVoiceData(); }))
        << ui_->tree();
    settle();
    ui_->saveScreen("window-greeting-own-recorded");

    // The table has made the row again meanwhile: the shown cell's buttons.
    const auto row = editor->getVoiceCell();
    ASSERT_NE(row, nullptr) << ui_->tree();
    const std::shared_ptr<kit::ui::Button> buttons[] = {row->buttonDelete, row->buttonRecord, row->buttonPlay};
    for (const auto& button : buttons) ASSERT_TRUE(centreOfShown(button) && !button->hidden) << ui_->tree();
    for (size_t i = 0; i + 1 < std::size(buttons); ++i) {
        const auto left = inWindow(*buttons[i]), right = inWindow(*buttons[i + 1]);
        EXPECT_LE(left.x() + left.width(), right.x()) << imageOf(*buttons[i]) << " and " << imageOf(*buttons[i + 1]);
    }
    // The play glyph's triangle, in the middle of its blue circle, reads against it.
    const auto screen = ui_->screenshot();
    const auto middle = screen->pixelAtPoint(centreOf(row->buttonPlay));
    EXPECT_GE(test::contrast(kit::Color::rgb255(middle.red, middle.green, middle.blue), kit::Color::rgb255(0x2F, 0x6D, 0xB5)),
              3)
        << "the triangle is " << int(middle.red) << "," << int(middle.green) << "," << int(middle.blue);

    // Record, clicked, records anew rather than replaying what was recorded.
    ASSERT_TRUE(clickView(row->buttonRecord)) << ui_->tree();
    EXPECT_TRUE(pumpUntil([&] { return editor->recorderStarted(); })) << ui_->tree();
    EXPECT_FALSE(editor->playerRecorder()->isPlaying());
    ASSERT_TRUE(clickView(editor->getVoiceCell()->buttonRecord)) << ui_->tree();
    EXPECT_TRUE(pumpUntil([&] { return !editor->recorderStarted(); })) << ui_->tree();
}

}  // namespace
}  // namespace tovik
