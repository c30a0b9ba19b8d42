// alice's history in the client's window, bob's voice messages in it (bob a voice
// peer of the network): a tap on a voice row shows the pause button at once, and a
// press while its start is still on its way (the toolbar's button, or a second tap
// on the row) leaves the messages playing to their end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "history/HistoryItemAudio.h"
#include "testnet/VoicePeer.h"
#include "transport/Server.h"
#include "ui/history/PlayedSound.h"
#include "voice/MessageManager.h"

#include "ui/history/WindowHistoryOfBob.h"

namespace tovik {
namespace {

// How long bob talks, in seconds.
constexpr double kBobTalksSeconds = 2;

class WindowHistoryOfBobsVoiceFixture : public WindowHistoryOfBobFixture {
protected:
    void SetUp() override {
        WindowHistoryOfBobFixture::SetUp();
        if (HasFatalFailure()) return;
        // bob: another user of the network, present to alice, whose voice comes over
        // UDP to the client's own port.
        bobsSide = ui_->network()->voicePeer("bob");
        ASSERT_NE(bobsSide, nullptr);
        ui_->network()->presence().addPeer("bob", bobsSide->location(20));
        letVoiceGoAsDatagrams();
    }

    const std::shared_ptr<MessageManager>& engine() const { return Tovik::getClient()->getMessageManager(); }
    bool holdsLiveMessages() const { return (engine()->disablePlayMessages() & PlaybackDisableHistoryOpened) != 0; }
    size_t storedVoice() const {
        const auto snapshot = Tovik::getClient()->getHistory()->getMessages(bob, HistoryExViewController::kNoLimit);
        size_t count = 0;
        if (snapshot && snapshot->items())
            for (const auto& entry : snapshot->items()->queue()) count += entry->isAudio() && !entry->isLive() ? 1 : 0;
        return count;
    }
    // bob talks to alice for the seconds (a tone); alice's store keeps the whole
    // message, and her client plays it live.
    void bobSays(int32_t id, double seconds) {
        ASSERT_TRUE(pumpUntil([] { return Server::get() && Server::get()->localPort() > 0; }));
        std::vector<int16_t> tone(static_cast<size_t>(16000 * seconds));
        for (size_t i = 0; i < tone.size(); ++i) tone[i] = int16_t(6000 * std::sin(double(i) * 0.3));
        const auto packets = testnet::VoicePeer::encodeOpus(tone);
        testnet::VoicePeer::OutgoingMessage message;
        message.messageId = id;
        message.header = testnet::VoicePeer::opusHeader();
        message.recipientKey = Tovik::getClient()->getRSAKeyPair()->getKeyPublic();
        const int port = Server::get()->localPort();
        const size_t before = storedVoice();
        bobsSide->sendMessage("127.0.0.1", port, message);
        ASSERT_TRUE(pumpUntil([&] { return engine()->findIncoming(id) != nullptr; })) << "message " << id << " begins";
        bobsSide->sendVoice("127.0.0.1", port, id, packets);
        bobsSide->sendEnd("127.0.0.1", port, id, int32_t(packets.size()));
        ASSERT_TRUE(pumpUntil([&] { return storedVoice() > before && !engine()->isReceiving(); }))
            << "alice keeps message " << id;
        // The live message played out, so that the history plays alone.
        ASSERT_TRUE(pumpUntil([&] { return !engine()->getActiveMessageIn() && engine()->getInActive().empty(); }))
            << "message " << id << " played live";
    }
    bool playing() const { return history && history->player() && history->player()->isPlaying(); }
    // The toolbar's play/pause button shows the pause state (its picture goes with
    // the label).
    bool toolbarShowsPause() const {
        return history->buttonPlayPause->accessibilityLabel == SystemHelper::localize("label_pause");
    }
    std::shared_ptr<kit::ui::TableViewCell> voiceRow(int row = 0) const {
        return history->tableHistory()->cellForRowAtIndexPath({0, row});
    }

    std::shared_ptr<testnet::VoicePeer> bobsSide;
};

// ---- A press while the start is on its way ----------------------------------------------

using WindowHistoryPlaybackStartTest = WindowHistoryOfBobsVoiceFixture;

TEST_F(WindowHistoryPlaybackStartTest, APressWhileTheStartIsOnItsWayLeavesTheMessagesPlayingToTheirEnd) {
    const auto deck = signInWithHistory();
    ASSERT_NE(deck, nullptr);
    bobSays(7, kBobTalksSeconds);
    bobSays(8, kBobTalksSeconds);
    if (HasFatalFailure()) return;
    waitForPointer();
    ASSERT_TRUE(openTheHistoryOfBob(deck, 2)) << ui_->tree();
    std::vector<double> seconds;
    for (const auto& row : history->arrayItems()) {
        const auto audio = std::dynamic_pointer_cast<HistoryItemAudio>(row->hi);
        ASSERT_NE(audio, nullptr);
        seconds.push_back(audio->duration() / 1000.0);
    }
    EXPECT_FALSE(toolbarShowsPause());

    // The second press comes before the player has told the screen that it started:
    // in the program within the activation's 0.2 s and the player's opening; here
    // the clock is held over both clicks, so the activation has not even run out.
    // From the tapped row on, each message plays once and whole (the newest last).
    struct Case {
        const char* name;
        int row;
        std::function<std::shared_ptr<kit::ui::View>()> pressed;
    };
    const Case cases[] = {
        {"the toolbar's play/pause", 1,
         [&] { return std::static_pointer_cast<kit::ui::View>(history->buttonPlayPause); }},
        {"a second tap on the row", 0, [&] { return std::static_pointer_cast<kit::ui::View>(voiceRow(0)); }},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "window-history-press-while-starting-" + std::to_string(++index);
        const size_t segmentsBefore = test::outputSegmentCount();
        ASSERT_NE(voiceRow(c.row), nullptr) << ui_->tree();
        click(centreOf(voiceRow(c.row)), true);
        EXPECT_TRUE(toolbarShowsPause()) << "the toolbar shows the playing state from the tap on";
        ui_->saveScreen(name + "-tapped");
        const auto pressed = c.pressed();
        ASSERT_TRUE(pressed && pressed->window()) << ui_->tree();
        click(centreOf(pressed), true);
        EXPECT_TRUE(toolbarShowsPause()) << "the press leaves the start going";

        bool started = false, paused = false, savedPlaying = false;
        const bool ended = pumpAtRealPaceUntil(
            [&] {
                started = started || playing();
                paused = paused || (history->player() && history->player()->isPaused());
                if (playing() && !savedPlaying) {
                    ui_->saveScreen(name + "-playing");
                    savedPlaying = true;
                }
                return started && !playing() && !holdsLiveMessages();
            },
            seconds.size() * kBobTalksSeconds + test::kHangBoundSeconds);
        ASSERT_TRUE(ended) << ui_->tree();
        EXPECT_FALSE(paused) << "nothing paused the message";
        EXPECT_FALSE(toolbarShowsPause()) << "at the end the toolbar offers play again";
        const auto sounded = test::soundingSegmentsFrom(segmentsBefore);
        const size_t plays = seconds.size() - size_t(c.row);
        EXPECT_EQ(sounded.size(), plays) << "one start each, not a start and a start over";
        for (size_t i = 0; i < std::min(sounded.size(), plays); ++i) {
            const double length = seconds[size_t(c.row) + i];
            const auto sound = test::soundOf(sounded[i]);
            EXPECT_GE(sound.spanSeconds, length - 0.5) << "message " << i << " played whole";
            EXPECT_LE(sound.soundingSeconds, length + 0.5);
        }
        ui_->saveScreen(name + "-ended");
    }

    // Once the pause button has shown while the message plays, a press pauses it.
    click(centreOf(voiceRow(1)));
    ASSERT_TRUE(pumpAtRealPaceUntil([&] { return playing() && toolbarShowsPause(); }, test::kHangBoundSeconds))
        << ui_->tree();
    click(centreOf(history->buttonPlayPause));
    EXPECT_TRUE(pumpAtRealPaceUntil([&] { return history->player()->isPaused() && !toolbarShowsPause(); },
                                    test::kHangBoundSeconds))
        << ui_->tree();
    ui_->saveScreen("window-history-paused-by-a-press");
}

}  // namespace
}  // namespace tovik
