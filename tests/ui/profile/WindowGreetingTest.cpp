// A voice greeting's row in the client's window, as a person uses it with the mouse.
// ann finds lounge, a channel of another owner whose profile carries a voice intro,
// by the channel search, scrolls its profile to the Greeting row and clicks play: the
// row shows the stop button with the seconds left from the start, and a click on stop
// ends it. On her own channel's profile, whose greeting the network holds, and on her
// own profile once she has recorded one, the row's delete, record and play buttons
// stand apart, the play glyph reads on its blue, and play plays.

#include <memory>
#include <optional>
#include <string>

#include "audio/PlayerRecorderHelper.h"
#include "foundation/SystemHelper.h"
#include "kit/ui/Button.h"
#include "kit/ui/NavigationController.h"
#include "ui/channels/ChannelViewController.h"
#include "ui/common/CustomTableViewCell.h"
#include "ui/profile/ChannelEntry.h"
#include "ui/profile/ChannelProfileViewController.h"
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

TEST_F(WindowGreetingTest, AnotherOwnersChannelGreetingShowsItPlaysWithTheSecondsLeftAndStopsOnAClick) {
    ASSERT_TRUE(madeByTheNetwork(R"({"op":"channel","name":"lounge","owner":"bobby","intro":true})"));
    const auto profile = profileFoundBySearch("lounge", "window-greeting-channels");
    ASSERT_NE(profile, nullptr) << ui_->tree();
    const std::string title = SystemHelper::localize("label_voice_message");
    ASSERT_TRUE(wheelToText({160, 400}, title, 500)) << ui_->tree();
    const auto row = [&] { return profile->cellForType(ChannelInfoRowVoice); };
    ASSERT_NE(row(), nullptr) << ui_->tree();
    EXPECT_EQ(imageOf(*row()->buttonPlay), "playbutton.png");

    // The click downloads the greeting and plays it; what the row shows then.
    ASSERT_TRUE(clickUntil([&] { return centreOfShown(row()->buttonPlay); }, [&] { return profile->isPlaying; }))
        << ui_->tree();
    ui_->saveScreen("window-greeting-channel-playing");
    const auto playing = row();
    ASSERT_NE(playing, nullptr) << ui_->tree();
    EXPECT_EQ(imageOf(*playing->buttonPlay), "stopbutton.png");
    EXPECT_FALSE(playing->labelPlayTime->hidden) << "the seconds left show from the start";
    EXPECT_FALSE(playing->labelPlayTime->text.empty());
    EXPECT_TRUE(showsWhole(*playing->labelPlayTime));

    // Stop, clicked before the greeting's end: the clock held, so it cannot end by itself.
    ASSERT_TRUE(test::eventually([&] {
        if (const auto at = centreOfShown(row()->buttonPlay)) click(*at, true);
        return pumpWithTheClockHeldUntil([&] { return !profile->isPlaying; }, 1);
    })) << ui_->tree();
    settle();
    ui_->saveScreen("window-greeting-channel-stopped");
    EXPECT_FALSE(profile->avPlayer) << "the greeting no longer plays";
    EXPECT_EQ(imageOf(*row()->buttonPlay), "playbutton.png");
    EXPECT_TRUE(row()->labelPlayTime->hidden);
}

TEST_F(WindowGreetingTest, OnTheOwnChannelsProfileTheStoredGreetingsPlayButtonShowsApartAndPlays) {
    ASSERT_TRUE(madeByTheNetwork(R"({"op":"channel","name":"annsroom","owner":"ann","intro":true})"));
    const auto deck = signInToTheContacts("ann", R"({"clts":5,"contact_list":[]})");
    ASSERT_NE(deck, nullptr);
    EXPECT_EQ(send({{"op", "channeladd"}, {"channel", "annsroom"}}).value("ok", false), true);
    ASSERT_TRUE(pumpUntil([] {
        const auto room = Tovik::getContactList()->getChannel("annsroom");
        return room && room->isOnline();
    })) << ui_->tree();
    waitForPointer({160, 10});
    const auto profile = ownChannelsProfile(deck, "annsroom", "window-greeting-own-channels");
    ASSERT_NE(profile, nullptr) << ui_->tree();
    settle();
    ASSERT_TRUE(wheelToText({160, 400}, SystemHelper::localize("label_voice_message"), 500)) << ui_->tree();
    ui_->saveScreen("window-greeting-own-channel");
    const auto row = profile->cellForType(ChannelInfoRowVoice);
    ASSERT_NE(row, nullptr) << ui_->tree();
    EXPECT_FALSE(row->buttonDelete->hidden);
    EXPECT_FALSE(row->buttonRecord->hidden);
    ASSERT_FALSE(row->buttonPlay->hidden);
    EXPECT_EQ(imageOf(*row->buttonPlay), "playbutton.png") << "a shown play button without its image is a blank";
    const auto record = inWindow(*row->buttonRecord), play = inWindow(*row->buttonPlay);
    EXPECT_LE(record.x() + record.width(), play.x());
    ASSERT_TRUE(clickUntil([&] { return centreOfShown(profile->cellForType(ChannelInfoRowVoice)->buttonPlay); },
                           [&] { return profile->isPlaying; }))
        << ui_->tree();
    ui_->saveScreen("window-greeting-own-channel-playing");
    EXPECT_EQ(imageOf(*profile->cellForType(ChannelInfoRowVoice)->buttonPlay), "stopbutton.png");
}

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
