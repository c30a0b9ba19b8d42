// A channel with a voice intro, as testnet --control's "channel" op with "intro" true
// makes one, in the client's window: ann adds lobby, and its talk screen plays the
// intro once the channel shows online, after which it is not played again.
#include <memory>
#include <string>

#include "hub/Tovik.h"
#include "hub/VoiceIntroEntry.h"
#include "ui/talk/TalkViewController.h"

// Last: it brings Xlib, whose macros (None, Always) would clash with the names above.
#include "ui/WindowProgramFixture.h"

namespace tovik {
namespace {

class WindowChannelIntroTest : public WindowProgramFixture {};

TEST_F(WindowChannelIntroTest, TheTalkScreenPlaysTheChannelsIntroOnceItShowsOnline) {
    if (!madeByTheNetwork(R"({"id":1,"op":"channel","name":"lobby","owner":"zoe","intro":true})")) return;

    const auto deck = signInToTheContacts("ann", R"({"clts":5,"contact_list":[]})");
    if (!deck) return;
    EXPECT_EQ(send({{"op", "channeladd"}, {"channel", "lobby"}}).value("ok", false), true);
    ASSERT_TRUE(pumpUntil([&] {
        const auto intro = Tovik::getVoiceIntroPlayed("lobby");
        return intro && intro->voiceMessage();
    })) << "the intro is downloaded";
    waitForPointer();
    const auto talk = talkScreenOf(deck, "lobby");
    ASSERT_NE(talk, nullptr) << ui_->tree();
    ASSERT_TRUE(pumpUntil([&] { return talk->isVoiceIntroPlaying(); })) << ui_->tree();
    ui_->saveScreen("window-channel-intro-playing");
    ASSERT_TRUE(pumpUntil([&] { return !talk->isVoiceIntroPlaying(); })) << ui_->tree();
    EXPECT_EQ(Tovik::getVoiceIntroPlayed("lobby"), nullptr) << "played to its end, it is not played again";
}

}  // namespace
}  // namespace tovik
