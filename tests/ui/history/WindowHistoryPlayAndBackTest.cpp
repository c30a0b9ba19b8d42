// alice's history in the client's window, bob's voice messages in it (bob a voice
// peer of the network): a tap on a voice row shows the pause button at once, and a
// press while its start is still on its way (the toolbar's button, or a second tap
// on the row) leaves the messages playing to their end. The back arrow leaves the
// history for the screen it was opened from, from every place that opens it, also
// while a message plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "contacts/ChannelUser.h"
#include "history/HistoryItemAudio.h"
#include "history/HistoryPlayer.h"
#include "hub/Recents.h"
#include "testnet/ChannelLocation.h"
#include "testnet/ContactPeer.h"
#include "testnet/Supernode.h"
#include "testnet/VoicePeer.h"
#include "transport/Server.h"
#include "ui/contacts/RecentsBaseTableViewCell.h"
#include "ui/contacts/RecentsViewController.h"
#include "ui/history/PlayedSound.h"
#include "ui/history/ToneMessage.h"
#include "ui/profile/UserProfileViewController.h"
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
        const auto [message, packets] = test::toneMessage(id, seconds);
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

    // The second press comes while the start is on its way (in the program the
    // activation's 0.2 s and the player's opening; here the clock is held over both
    // clicks, so a new row's activation has not even run out), or once the player has
    // started but within a person's reaction time of the tap. From the tapped row on,
    // each message plays once and whole (the newest last).
    const auto toolbar = [&] { return std::static_pointer_cast<kit::ui::View>(history->buttonPlayPause); };
    struct Case {
        const char* name;
        int row;
        std::function<std::shared_ptr<kit::ui::View>()> pressed;
        bool afterTheStart;
    };
    const Case cases[] = {
        {"the toolbar's play/pause during the activation", 1, toolbar, false},
        // The active row's tap starts it again at once, without an activation.
        {"the toolbar's play/pause just after the start", 1, toolbar, true},
        {"a second tap on the row", 0, [&] { return std::static_pointer_cast<kit::ui::View>(voiceRow(0)); }, false},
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
        if (c.afterTheStart) {
            ASSERT_TRUE(pumpWithTheClockHeldUntil([&] { return playing(); })) << ui_->tree();
        }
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

    // Once the message has played longer than a person takes to see the pause
    // button, a press on it pauses.
    click(centreOf(voiceRow(1)));
    ASSERT_TRUE(pumpAtRealPaceUntil(
        [&] {
            return playing() && toolbarShowsPause() &&
                   history->arrayItems().at(1)->playPosition > 1000 * HistoryExViewController::kAimSeconds;
        },
        test::kHangBoundSeconds))
        << ui_->tree();
    click(centreOf(history->buttonPlayPause));
    EXPECT_TRUE(pumpAtRealPaceUntil([&] { return history->player()->isPaused() && !toolbarShowsPause(); },
                                    test::kHangBoundSeconds))
        << ui_->tree();
    ui_->saveScreen("window-history-paused-by-a-press");
}

// ---- Back, from every place that opens the history --------------------------------------

// Where the history is opened from, and where its back arrow leads.
enum class Opener {
    TheEye,                  // bob's talk screen's eye: the tab bar, its history tab
    TheProfileTab,           // the eye, the profile tab first, then the history tab
    ARecentsRow,             // bob's row of Recents, its history icon
    AChannelsEye,            // a channel's talk screen's eye
    AChannelsRecentsRow,     // the channel's row of Recents, its history icon
};

struct BackCase {
    const char* name;
    Opener opener;
    bool whilePlaying;
};

std::string caseName(const testing::TestParamInfo<BackCase>& info) { return info.param.name; }

class WindowHistoryBackTest : public WindowHistoryOfBobsVoiceFixture, public testing::WithParamInterface<BackCase> {
protected:
    // alice signed in with history on and bob's message of kBobTalksSeconds kept:
    // the side menu, null when a step failed.
    std::shared_ptr<Slydeck> aliceWithBobsMessage() {
        const auto deck = signInWithHistory();
        if (!deck) return nullptr;
        bobSays(7, kBobTalksSeconds);
        if (HasFatalFailure()) return nullptr;
        waitForPointer();
        return HasFatalFailure() ? nullptr : deck;
    }
    bool fromRecents() const {
        return GetParam().opener == Opener::ARecentsRow || GetParam().opener == Opener::AChannelsRecentsRow;
    }
    bool ofTheChannel() const {
        return GetParam().opener == Opener::AChannelsEye || GetParam().opener == Opener::AChannelsRecentsRow;
    }
    // news, served by a location of the test's own, listed and online with what its
    // members wrote in alice's store and a row of its own in Recents.
    std::shared_ptr<Channel> newsWithItsHistory() {
        const auto keys = std::make_shared<RsaKeyPairImpl>(1024);
        newsLocation = std::make_shared<testnet::ChannelLocation>("news", keys);
        if (!newsLocation->start()) {
            ADD_FAILURE() << "the channel's location did not start";
            return nullptr;
        }
        ui_->network()->supernode().addRequestAnswerer(testnet::ContactPeer::routing({newsLocation}));
        ui_->network()->loginServers().channels()->add("news", {});
        const auto news = channelAt(*newsLocation, *keys);
        EXPECT_TRUE(Tovik::getClient()->getContactList()->add(news));
        Tovik::getClient()->getHistory()->addAlertIn(std::string("The match starts at eight"), news,
                                                     History::datestamp(), std::nullopt, std::nullopt, 0,
                                                     ChannelUser::initWithName("ben"), 0);
        Recents::addEntry(news, "The match starts at eight", true, "", "ben", "", false);
        return news;
    }
    // The tab bar on top of the deck's stack once its selected tab shows a history
    // that lists the rows: that history, also in `history`; null when it does not.
    std::shared_ptr<HistoryExViewController> shownHistory(const std::shared_ptr<Slydeck>& deck, size_t rows) {
        pumpUntil([&] {
            kit::Clock::advance(0.1);
            const auto tabs =
                std::dynamic_pointer_cast<kit::ui::TabBarController>(deck->rootViewController()->topViewController());
            const auto stack =
                tabs ? std::dynamic_pointer_cast<kit::ui::NavigationController>(tabs->selectedViewController()) : nullptr;
            history = stack ? std::dynamic_pointer_cast<HistoryExViewController>(stack->topViewController()) : nullptr;
            return history && history->isVisible() && history->arrayItems().size() == rows;
        });
        return history && history->isVisible() ? history : nullptr;
    }
    // The menu's Recents, then the history icon of the contact's row.
    std::shared_ptr<HistoryExViewController> historyFromRecents(const std::shared_ptr<Slydeck>& deck,
                                                                const std::string& contact, size_t rows) {
        EXPECT_TRUE(installsFromTheMenu<RecentsViewController>(deck, "title_recents", "window-history-back-recents"));
        const auto icon = [&]() -> std::optional<kit::Point> {
            for (const auto& cell : ui_->findAll<RecentsBaseTableViewCell>())
                if (cell->contactName == contact) return centreOfShown(cell->buttonHistory);
            return std::nullopt;
        };
        if (!clickUntil(icon, [&] {
                kit::Clock::advance(0.1);
                return std::dynamic_pointer_cast<kit::ui::TabBarController>(
                           deck->rootViewController()->topViewController()) != nullptr;
            }))
            return nullptr;
        return shownHistory(deck, rows);
    }
    // The talk screen's eye, then the history tab (after the profile tab when asked).
    std::shared_ptr<HistoryExViewController> historyFromTheEye(const std::shared_ptr<Slydeck>& deck,
                                                               bool profileFirst, size_t rows) {
        const auto tabs = tabsFromTheEye(deck);
        if (!tabs) return nullptr;
        if (profileFirst && !clickTabShowing<UserProfileViewController>(*tabs)) return nullptr;
        clickTabOf<HistoryExViewController>(*tabs, [&](const kit::ui::NavigationController& stack) {
            history = std::dynamic_pointer_cast<HistoryExViewController>(stack.topViewController());
            return history && history->isVisible() && history->arrayItems().size() == rows;
        });
        return history && history->isVisible() ? history : nullptr;
    }

    std::shared_ptr<testnet::ChannelLocation> newsLocation;
};

TEST_P(WindowHistoryBackTest, TheBackArrowLeavesTheHistoryForWhereItWasOpenedFrom) {
    const auto deck = aliceWithBobsMessage();
    ASSERT_NE(deck, nullptr);
    std::shared_ptr<Channel> news;
    if (ofTheChannel()) {
        news = newsWithItsHistory();
        ASSERT_NE(news, nullptr);
    }
    ASSERT_TRUE(pumpUntil([&] { return Recents::hasEntry(bob); })) << "bob's message made his row";
    switch (GetParam().opener) {
        case Opener::TheEye:
        case Opener::TheProfileTab:
            ASSERT_EQ(send({{"op", "select"}, {"user", "bob"}}).value("ok", false), true);
            ASSERT_TRUE(pumpUntil([&] { return Tovik::getVisibleScreen() == ScreenNameTable::kTalkScreen; }));
            historyFromTheEye(deck, GetParam().opener == Opener::TheProfileTab, 1);
            break;
        case Opener::ARecentsRow:
            historyFromRecents(deck, "bob", 1);
            break;
        case Opener::AChannelsEye:
            ASSERT_NE(talkScreenOf(deck, "news"), nullptr) << ui_->tree();
            historyFromTheEye(deck, false, 1);
            break;
        case Opener::AChannelsRecentsRow:
            historyFromRecents(deck, "news", 1);
            break;
    }
    ASSERT_TRUE(history && history->isVisible()) << ui_->tree();
    EXPECT_EQ(history->contact()->name(), ofTheChannel() ? news->name() : bob->name());
    const std::string name = std::string("window-history-back-") + GetParam().name;
    if (GetParam().whilePlaying) {
        click(centreOf(voiceRow()));
        ASSERT_TRUE(pumpAtRealPaceUntil([&] { return playing(); }, test::kHangBoundSeconds)) << ui_->tree();
    }
    ui_->saveScreen(name + "-shown");

    ASSERT_TRUE(clickView(ui_->findByIdentifier("button_back"))) << ui_->tree();
    const auto root = [&] { return deck->rootViewController(); };
    const bool left = pumpUntil([&] {
        kit::Clock::advance(0.1);
        const auto top = root()->topViewController();
        if (history->isVisible() || !top || !top->isVisible()) return false;
        // The talk screen's openings go back to the first screen; Recents' to Recents.
        return fromRecents() ? std::dynamic_pointer_cast<RecentsViewController>(top) &&
                                   Tovik::getVisibleScreen() == RecentsViewController::kScreenCode
                             : root()->viewControllers().size() == 1;
    });
    ui_->saveScreen(name + "-left");
    ASSERT_TRUE(left) << "visible " << Tovik::getVisibleScreen() << "\n" << ui_->tree();
    EXPECT_FALSE(root()->isNavigationBarHidden()) << "the bar the tab bar hid is back";
    EXPECT_TRUE(pumpUntil([&] { return !HistoryPlayer::isPlayingAudio() && !holdsLiveMessages(); }))
        << "nothing plays on after the history went";
    if (newsLocation) newsLocation->stop();
}

INSTANTIATE_TEST_SUITE_P(Openers, WindowHistoryBackTest,
                         testing::Values(BackCase{"TheEye", Opener::TheEye, false},
                                         BackCase{"TheEyeWhilePlaying", Opener::TheEye, true},
                                         BackCase{"TheProfileTabThenHistory", Opener::TheProfileTab, false},
                                         BackCase{"ARecentsRowsIcon", Opener::ARecentsRow, false},
                                         BackCase{"ARecentsRowsIconWhilePlaying", Opener::ARecentsRow, true},
                                         BackCase{"AChannelsEye", Opener::AChannelsEye, false},
                                         BackCase{"AChannelsRecentsRowsIcon", Opener::AChannelsRecentsRow, false}),
                         caseName);

}  // namespace
}  // namespace tovik
