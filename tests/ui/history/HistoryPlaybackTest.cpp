// The history screen's playback with the real player on the virtual audio output:
// voice messages that bob's peer sent through the network, played one after another
// after the activation delay, with live messages held meanwhile.
#include <gtest/gtest.h>


#include "config/ThemeSettings.h"
#include "config/TovikConfig.h"
#include "foundation/SystemHelper.h"
#include "history/HistoryItemAudioIn.h"
#include "testnet/VoicePeer.h"
#include "transport/Server.h"
#include "ui/history/HistoryScreenFixture.h"
#include "ui/history/ToneMessage.h"
#include "voice/MessageManager.h"

namespace tovik {
namespace {

class HistoryPlayback : public test::HistoryScreenFixture {
protected:
    // Bob's peer speaks for the seconds (a tone), ending the message unless told
    // not to; waits until the store keeps the entry.
    void bobSays(int32_t id, double seconds, bool end = true) {
        const auto [message, packets] = test::toneMessage(id, seconds);
        const int port = Server::get()->localPort();
        const size_t before = voiceEntries();
        bobsSide->sendMessage("127.0.0.1", port, message);
        ASSERT_TRUE(until([&] { return engine()->findIncoming(id) != nullptr; })) << "message " << id << " begins";
        bobsSide->sendVoice("127.0.0.1", port, id, packets);
        ASSERT_TRUE(until([&] { return voiceEntries() > before; })) << "message " << id << " is kept";
        if (!end) return;
        bobsSide->sendEnd("127.0.0.1", port, id, int32_t(packets.size()));
        ASSERT_TRUE(until([&] { return !engine()->isReceiving() && !stored(bob).front()->isLive(); }))
            << "message " << id << " ended";
    }
    size_t voiceEntries() const {
        size_t count = 0;
        for (const auto& entry : stored(bob)) count += entry->isAudio() ? 1 : 0;
        return count;
    }
    const std::shared_ptr<MessageManager>& engine() const { return Tovik::getClient()->getMessageManager(); }
    bool holdsLiveMessages() const { return (engine()->disablePlayMessages() & PlaybackDisableHistoryOpened) != 0; }
    bool opened(size_t row) const { return screen->arrayItems().at(row)->hi->isActive(); }
    bool playing() const { return screen->player() && screen->player()->isPlaying(); }
};

TEST_F(HistoryPlayback, PlayStartsTheNewestAfterTheDelayAndHoldsLiveMessagesUntilItsEnd) {
    bobSays(7, 1.0);
    bobSays(8, 1.0);
    openFully();
    ASSERT_EQ(rows(), 2u);
    EXPECT_EQ(screen->arrayItems()[1]->cellHeight, HistoryExViewController::kRowHeight);
    ASSERT_TRUE(ui.tap(screen->buttonPlayPause));
    EXPECT_EQ(screen->activeRow(), 1);
    ui.advance(0.15);
    EXPECT_FALSE(opened(1)) << "nothing opens before 0.2 s";
    ASSERT_TRUE(until([&] { return playing(); }));
    EXPECT_TRUE(until([&] { return holdsLiveMessages(); }));
    const std::string pause = SystemHelper::localize("label_pause");
    EXPECT_TRUE(until([&] { return screen->buttonPlayPause->accessibilityLabel == pause; }));
    const auto activeCell = screen->tableHistory()->cellForRowAtIndexPath({0, 1});
    ASSERT_NE(activeCell, nullptr);
    EXPECT_EQ(activeCell->backgroundColor, ThemeSettings::getActiveCellBackgroundColor());
    // While it plays the row shows its progress and the whole seconds left.
    const auto progress = std::dynamic_pointer_cast<HistoryTableViewCell>(activeCell);
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(until([&] { return !progress->progressBar->hidden && progress->progressBar->progress() > 0; }));
    EXPECT_EQ(progress->labelActivityTime->text,
              SystemHelper::durationString(screen->arrayItems()[1]->playTime / 1000));
    ui.saveScreen("history_playing");
    ASSERT_TRUE(until([&] { return !playing(); })) << "the newest entry plays to its end";
    EXPECT_TRUE(until([&] { return !holdsLiveMessages(); })) << "after the last row the hold ends";
    EXPECT_EQ(screen->activeRow(), 1);
    EXPECT_EQ(screen->arrayItems()[1]->playPosition, -1);
}

TEST_F(HistoryPlayback, QuickTapsPlayOnlyTheLastActivatedEntry) {
    for (int32_t id : {7, 8, 9}) bobSays(id, 0.5);
    openFully();
    ASSERT_EQ(rows(), 3u);
    // From no active row: the newest, then the two before it.
    for (int tap = 0; tap < 3; ++tap) ASSERT_TRUE(ui.tap(screen->buttonPrevious));
    EXPECT_EQ(screen->activeRow(), 0);
    EXPECT_FALSE(screen->autoPlay());
    ASSERT_TRUE(until([&] { return playing(); }));
    EXPECT_TRUE(opened(0));
    EXPECT_FALSE(opened(1));
    EXPECT_FALSE(opened(2));
    ASSERT_TRUE(until([&] { return !playing() && !holdsLiveMessages(); })) << "auto-play is off after previous";
    EXPECT_EQ(screen->activeRow(), 0);
}

TEST_F(HistoryPlayback, AutoPlayPassesOverATextRowAndStopsAfterTheNewest) {
    // A text alert comes between the two messages, dated as it comes.
    bobSays(7, 0.5);
    receiveAlert("between the two", History::datestamp(), bob);
    bobSays(8, 0.5);
    openFully();
    ASSERT_EQ(rows(), 3u);
    ASSERT_FALSE(screen->arrayItems()[1]->hi->isAudio());
    screen->activateRow(0);
    ASSERT_TRUE(until([&] { return screen->activeRow() == 1; })) << "the text row comes next";
    EXPECT_TRUE(screen->arrayItems()[1]->hi->read()) << "an activated row is read";
    ASSERT_TRUE(until([&] { return screen->activeRow() == 2 && playing(); })) << "and is passed over";
    ASSERT_TRUE(until([&] { return !playing() && !holdsLiveMessages(); }));
    EXPECT_EQ(screen->activeRow(), 2);
}

TEST_F(HistoryPlayback, AnEntryStillBeingReceivedIsRefused) {
    bobSays(7, 3.0, false);
    openFully();
    ASSERT_EQ(rows(), 1u);
    ASSERT_TRUE(screen->arrayItems()[0]->hi->isLive());
    screen->activateRow(0);
    // The toolbar shows the start on its way from the activation until the player's
    // refusal, which comes from its own thread.
    EXPECT_EQ(screen->buttonPlayPause->accessibilityLabel, SystemHelper::localize("label_pause"));
    ASSERT_TRUE(until([&] { return screen->buttonPlayPause->accessibilityLabel == SystemHelper::localize("label_play"); }))
        << "the refusal shows";
    EXPECT_TRUE(opened(0));
    EXPECT_FALSE(playing());
    EXPECT_FALSE(holdsLiveMessages());
}

TEST_F(HistoryPlayback, LeavingWhilePlayingReleasesTheHoldAndTheSpeedIsKeptForTheNextVisit) {
    bobSays(7, 3.0);
    openFully();
    EXPECT_EQ(screen->buttonSpeed->accessibilityLabel, "1x");
    ASSERT_TRUE(ui.tap(screen->buttonPlayPause));
    ASSERT_TRUE(until([&] { return playing() && holdsLiveMessages(); }));
    ASSERT_TRUE(ui.tap(screen->buttonSpeed));
    EXPECT_EQ(screen->buttonSpeed->accessibilityLabel, "1.25x");
    EXPECT_EQ(screen->playerSpeed(), 1250);
    // A start the player reported just before the screen closed it reaches the main
    // queue only after the screen has left.
    screen->onStarted(std::dynamic_pointer_cast<HistoryItemAudio>(screen->arrayItems().at(0)->hi));
    stack->popViewControllerAnimated(false);
    ui.pump();
    EXPECT_EQ(screen->player(), nullptr);
    EXPECT_TRUE(until([&] { return !holdsLiveMessages(); }));
    EXPECT_EQ(TovikConfig::get()->historyPlaybackSpeed(), 1250);

    openFully();
    EXPECT_EQ(screen->buttonSpeed->accessibilityLabel, "1.25x");
    EXPECT_EQ(screen->playerSpeed(), 1250);
    for (int speed : {1500, 1000, 1250}) {
        ASSERT_TRUE(ui.tap(screen->buttonSpeed));
        EXPECT_EQ(screen->playerSpeed(), speed);
    }
}

}  // namespace
}  // namespace tovik
