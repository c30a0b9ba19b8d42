// A new user's channel history in the client's window: olga turns the history on in
// the options, opens the channel's talk screen, and ben (a client program of his
// own on the channel the network serves) talks on it, sends an alert (shown at once
// in a dialog that olga dismisses), talks again and sends a picture; the options eye
// of the talk screen leads through the tabs to the history, which lists the four, and a click on the first voice row plays it and
// then the next voice row, passing over any other row between, while live messages
// wait; ben's program then ends cleanly. A message several seconds long plays to its
// end with the clock at a person's pace, the speed changed and ben talking meanwhile,
// and the back arrow then leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/TovikAppDelegate.h"
#include "config/TovikConfig.h"
#include "contacts/Channel.h"
#include "contacts/ChannelUser.h"
#include "contacts/ContactList.h"
#include "drivers/ControlledProgram.h"
#include "drivers/SourceFolders.h"
#include "drivers/SpeechSample.h"
#include "drivers/TalkingPair.h"
#include "foundation/SystemHelper.h"
#include "history/History.h"
#include "history/HistoryItem.h"
#include "history/HistoryItemAudio.h"
#include "history/HistoryPlayer.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/audio/AudioDevice.h"
#include "kit/audio/VirtualAudioBackend.h"
#include "kit/audio/WavFile.h"
#include "kit/clock/Clock.h"
#include "kit/ui/ButtonAlert.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/TableView.h"
#include "testnet/ChannelLocation.h"
#include "testnet/LoginChannels.h"
#include "testnet/LoginServer.h"
#include "testnet/ServedChannels.h"
#include "testnet/TestNetwork.h"
#include "ui/common/Slydeck.h"
#include "ui/history/HistoryExViewController.h"
#include "ui/history/HistoryTableViewCell.h"
#include "ui/history/PlayedSound.h"
#include "ui/history/VoteTableViewCell.h"
#include "ui/settings/SettingsHistoryViewController.h"
#include "ui/settings/SettingsTableViewCell.h"
#include "ui/settings/SettingsViewController.h"
#include "voice/MessageManager.h"

// Last: it brings Xlib, whose macros (None, Always) would clash with the names above.
#include "ui/WindowProgramFixture.h"

namespace tovik {
namespace {

using test::ClientProgram;
using test::dataFolder;
using test::ok;

// How long ben holds the button each time, in real seconds.
constexpr double kTalkSeconds = 2.5;
// A message several seconds long, as a person plays back.
constexpr double kLongTalkSeconds = 6;

class WindowChannelHistoryTest : public WindowProgramFixture {
protected:
    void SetUp() override {
        WindowProgramFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_FALSE(microphoneInput("ben", 12).empty()) << "espeak-ng and sox make the phrase";
        // news: olga's channel.
        newsLocation = serveChannel("news", "olga", 0);
        ASSERT_NE(newsLocation, nullptr);
    }

    // The entries olga's store keeps of the channel, oldest first (the store gives
    // the newest first).
    std::vector<std::shared_ptr<HistoryItem>> stored() const {
        const auto history = Tovik::getClient()->getHistory();
        const auto snapshot = history && news ? history->getMessages(news, 2147483647) : nullptr;
        if (!snapshot || !snapshot->items()) return {};
        auto entries = snapshot->items()->queue();
        std::reverse(entries.begin(), entries.end());
        return entries;
    }
    // The kinds of the entries in order: v voice, a alert, p picture, ? another.
    static std::string kinds(const std::vector<std::shared_ptr<HistoryItem>>& entries) {
        std::string made;
        for (const auto& entry : entries) made += entry->isAudio() ? 'v' : entry->isAlert() ? 'a' : entry->isMedia() ? 'p' : '?';
        return made;
    }
    size_t storedVoice() const {
        const auto entries = stored();
        return size_t(std::count_if(entries.begin(), entries.end(),
                                    [](const auto& entry) { return entry->isAudio() && !entry->isLive(); }));
    }
    // Ben holds the button on the channel for a while and lets go; olga's store keeps
    // the message once it has ended.
    void benTalks(double seconds = kTalkSeconds, bool realPace = false) {
        const size_t before = storedVoice();
        ASSERT_TRUE(holdsWhilePumping([&] { return ok(ben->send({{"op", "talk"}, {"channel", "news"}})); }))
            << ben->log();
        if (realPace)
            pumpAtRealPaceUntil([] { return false; }, seconds);
        else
            pumpUntil([] { return false; }, seconds);
        ASSERT_TRUE(whilePumping([&] { return ok(ben->send({{"op", "release"}})); })) << ben->log();
        ASSERT_TRUE(pumpUntil([&] { return storedVoice() > before && !engine()->isReceiving(); },
                              test::kHangBoundSeconds))
            << "olga keeps ben's message\n"
            << ben->log();
    }
    const std::shared_ptr<MessageManager>& engine() const { return Tovik::getClient()->getMessageManager(); }
    bool holdsLiveMessages() const { return (engine()->disablePlayMessages() & PlaybackDisableHistoryOpened) != 0; }

    // Ben signed in, olga keeping history with the channel added and online, and ben
    // joined on it, his client knowing it online; the deck of olga's screens, null when
    // a step failed.
    std::shared_ptr<Slydeck> olgaAndBenOnTheChannel() {
        // Ben signs in before olga's window moves its clock on, so that his proofs fall
        // within the login server's time window.
        ben = signedInSpeaker("ben");
        if (!ben) return nullptr;
        letVoiceGoAsDatagrams();
        const auto deck = signInToTheContacts("olga", R"({"clts":5,"contact_list":[]})");
        if (!deck) return nullptr;
        // The empty list's middle: its add button sits where the trial clicks go by default.
        waitForPointer({160, 300});
        turnOnTheHistory(deck, "window-channel-history-kept");
        if (HasFatalFailure()) return nullptr;
        EXPECT_EQ(send({{"op", "channeladd"}, {"channel", "news"}}).value("ok", false), true);
        EXPECT_TRUE(pumpUntil([&] {
            news = Tovik::getClient()->getContactList()->getChannel("news");
            return news && news->isOnline();
        })) << ui_->tree();
        EXPECT_NE(talkScreenOf(deck, "news"), nullptr) << "visible " << Tovik::getVisibleScreen() << "\n" << ui_->tree();
        joinsWithItOnline(*ben, "news");
        return HasFailure() ? nullptr : deck;
    }
    // The talk screen's eye, then the history tab, once it lists the count of rows.
    std::shared_ptr<HistoryExViewController> historyTab(const std::shared_ptr<Slydeck>& deck, size_t rows) {
        if (talkScreenOf(deck, "news") == nullptr) return nullptr;
        const auto tabs = tabsFromTheEye(deck);
        if (tabs == nullptr) return nullptr;
        std::shared_ptr<HistoryExViewController> history;
        const auto stack = clickTabOf<HistoryExViewController>(*tabs, [&](const kit::ui::NavigationController& tab) {
            history = std::dynamic_pointer_cast<HistoryExViewController>(tab.topViewController());
            return history && Tovik::getVisibleScreen() == HistoryExViewController::kVisibleScreenCode &&
                   history->arrayItems().size() == rows && !tabs->tabBar()->hidden;
        });
        return stack ? history : nullptr;
    }

    std::unique_ptr<ClientProgram> ben;
    std::shared_ptr<Channel> news;
    std::shared_ptr<testnet::ChannelLocation> newsLocation;
};

TEST_F(WindowChannelHistoryTest, TheHistoryOpenedFromTheTalkScreenListsWhatBenSentAndPlaysHisMessagesInTurn) {
    const auto deck = olgaAndBenOnTheChannel();
    ASSERT_NE(deck, nullptr);
    // Once his client knows the channel online ben talks, sends an alert, talks again
    // and sends a picture.
    benTalks();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(whilePumping([&] {
        return ok(ben->send({{"op", "alert"}, {"channel", "news"}, {"text", "Kick-off moved to eight"}}));
    })) << ben->log();
    ASSERT_TRUE(pumpUntil([&] { return kinds(stored()).find('a') != std::string::npos; }, test::kHangBoundSeconds))
        << kinds(stored()) << "\n"
        << ben->log();
    // The alert shows at once in a dialog titled by the channel and ben, which olga dismisses.
    ASSERT_TRUE(pumpUntil([] { return !kit::ui::ButtonAlert::visibleAlerts().empty(); })) << ui_->tree();
    EXPECT_EQ(kit::ui::ButtonAlert::visibleAlerts().back()->title, news->displayName() + " \u27a4 ben");
    ASSERT_TRUE(clickUntil([&] { return centreOfText(SystemHelper::localize("button_dismiss")); },
                           [] { return kit::ui::ButtonAlert::visibleAlerts().empty(); }))
        << ui_->tree();
    benTalks();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(whilePumping([&] {
        return ok(ben->send({{"op", "picture"},
                            {"channel", "news"},
                            {"file", test::fixturesFolder().string() + "/media/pictures/moderator.png"}}));
    })) << ben->log();
    ASSERT_TRUE(pumpUntil([&] { return kinds(stored()).find('p') != std::string::npos; }, test::kHangBoundSeconds))
        << ben->log();
    const auto entries = stored();
    for (const auto& entry : entries) {
        ASSERT_NE(entry->author(), nullptr);
        EXPECT_EQ(entry->author()->name(), "ben");
    }
    // The store keeps each in the time order of the stamp it came with: the
    // channel's on the alert, ben's own on the rest (the two clocks need not agree
    // here, the window's running fast).
    std::string kept = kinds(entries);
    std::sort(kept.begin(), kept.end());
    ASSERT_EQ(kept, "apvv") << kinds(entries);

    // His messages selected the channel again: its talk screen is the one on top.
    const auto history = historyTab(deck, 4);
    ASSERT_NE(history, nullptr) << ui_->tree();
    EXPECT_EQ(history->contact()->name(), news->name());
    EXPECT_NE(ui_->findByText("Kick-off moved to eight"), nullptr) << ui_->tree();
    std::vector<std::shared_ptr<HistoryItem>> shown;
    for (const auto& row : history->arrayItems()) shown.push_back(row->hi);
    EXPECT_EQ(kinds(shown), kinds(entries)) << "one row for each entry, oldest at the top";
    std::vector<int> voiceRows;
    for (size_t row = 0; row < shown.size(); ++row)
        if (shown[row]->isAudio()) voiceRows.push_back(int(row));
    ASSERT_EQ(voiceRows.size(), 2u);
    ui_->saveScreen("window-channel-history-from-ben");

    // A click on the first voice row plays it, then the next voice row.
    const size_t segmentsBefore = test::outputSegmentCount();
    const auto firstRow = history->tableHistory()->cellForRowAtIndexPath({0, voiceRows.front()});
    ASSERT_NE(firstRow, nullptr) << ui_->tree();
    click(centreOf(firstRow));
    const auto playing = [&] { return history->player() && history->player()->isPlaying(); };
    std::vector<int> played;
    bool savedWhilePlaying = false;
    ASSERT_TRUE(pumpUntil([&] {
        if (playing() && (played.empty() || played.back() != history->activeRow())) played.push_back(history->activeRow());
        if (playing() && !savedWhilePlaying && holdsLiveMessages()) {
            ui_->saveScreen("window-channel-history-playing");
            savedWhilePlaying = true;
        }
        return played.size() == 2 && !playing();
    }, test::kHangBoundSeconds)) << ui_->tree();
    EXPECT_EQ(played, voiceRows) << "the rows between are passed over";
    EXPECT_TRUE(pumpUntil([&] { return !holdsLiveMessages(); })) << "after the last voice row the hold ends";

    // The loudspeaker had both messages, one after the other. It plays silence
    // while the player's next buffer is late by the window's fast clock, so each
    // message lasts at least its duration with the silences, and no longer without
    // them.
    const auto sounded = test::soundingSegmentsFrom(segmentsBefore);
    ASSERT_EQ(sounded.size(), 2u);
    for (size_t i = 0; i < sounded.size(); ++i) {
        SCOPED_TRACE(i);
        const auto audio = std::dynamic_pointer_cast<HistoryItemAudio>(shown[size_t(voiceRows[i])]);
        ASSERT_NE(audio, nullptr);
        const auto sound = test::soundOf(sounded[i]);
        EXPECT_GE(sound.spanSeconds, audio->duration() / 1000.0 - 0.5);
        EXPECT_LE(sound.soundingSeconds, audio->duration() / 1000.0 + 0.5);
    }
    EXPECT_LT(sounded[0].startMonotonic, sounded[1].startMonotonic);
    ui_->saveScreen("window-channel-history-played");

    EXPECT_TRUE(whilePumping([&] { return ok(ben->send({{"op", "quit"}})); }));
    EXPECT_EQ(whilePumping([&] { return ben->finish(); }), 0) << ben->log();
}

TEST_F(WindowChannelHistoryTest, BensLongMessagePlaysToItsEndAtThePaceOfRealTimeAndTheBackArrowThenLeaves) {
    const auto deck = olgaAndBenOnTheChannel();
    ASSERT_NE(deck, nullptr);
    benTalks(kLongTalkSeconds, true);
    if (HasFatalFailure()) return;
    const auto history = historyTab(deck, 1);
    ASSERT_NE(history, nullptr) << ui_->tree();
    const auto audio = std::dynamic_pointer_cast<HistoryItemAudio>(history->arrayItems().front()->hi);
    ASSERT_NE(audio, nullptr);
    const double seconds = audio->duration() / 1000.0;
    ASSERT_GT(seconds, 3) << "a message several seconds long";

    // A click on the row plays it; the bar moves on to the message's end, where the
    // player stops, as the clock goes at a person's pace.
    const auto row = history->tableHistory()->cellForRowAtIndexPath({0, 0});
    ASSERT_NE(row, nullptr) << ui_->tree();
    click(centreOf(row));
    const auto playing = [&] { return history->player() && history->player()->isPlaying(); };
    const auto bar = [&] {
        const auto cell = std::dynamic_pointer_cast<HistoryTableViewCell>(
            history->tableHistory()->cellForRowAtIndexPath({0, 0}));
        return cell && !cell->progressBar->hidden ? cell->progressBar->progress() : 0.0f;
    };
    ASSERT_TRUE(pumpAtRealPaceUntil(playing, test::kHangBoundSeconds)) << ui_->tree();
    // A click on the speed button, and ben talking live meanwhile (held back).
    ASSERT_TRUE(clickView(history->buttonSpeed)) << ui_->tree();
    ASSERT_TRUE(whilePumping([&] { return ok(ben->send({{"op", "talk"}, {"channel", "news"}})); })) << ben->log();
    float furthest = 0;
    bool savedHalfway = false;
    const bool ended = pumpAtRealPaceUntil(
        [&] {
            furthest = std::max(furthest, bar());
            if (!savedHalfway && furthest > 0.5f) {
                ui_->saveScreen("window-channel-history-long-halfway");
                savedHalfway = true;
            }
            return furthest > 0 && !playing() && !holdsLiveMessages();
        },
        seconds + test::kHangBoundSeconds);
    ui_->saveScreen("window-channel-history-long-played");
    ASSERT_TRUE(ended) << "the bar stopped at " << furthest << " of " << seconds << " s\n" << ui_->tree();
    EXPECT_GT(furthest, 0.8f) << "the bar went on towards the end";

    // The back arrow leaves the history for the root of the screens.
    ASSERT_TRUE(clickView(ui_->findByIdentifier("button_back"))) << ui_->tree();
    EXPECT_TRUE(pumpAtRealPaceUntil(
        [&] {
            const auto stack = deck->rootViewController();
            return stack && stack->viewControllers().size() == 1 && !history->isVisible();
        },
        test::kHangBoundSeconds))
        << "visible " << Tovik::getVisibleScreen() << "\n" << ui_->tree();

    EXPECT_TRUE(whilePumping([&] { return ok(ben->send({{"op", "quit"}})); }));
    EXPECT_EQ(whilePumping([&] { return ben->finish(); }), 0) << ben->log();
}

TEST_F(WindowChannelHistoryTest, ASwipeOnBensVoiceRowOpensItsVoteRowWhoseLikeReachesTheChannel) {
    const auto deck = olgaAndBenOnTheChannel();
    ASSERT_NE(deck, nullptr);
    benTalks();
    if (HasFatalFailure()) return;
    const auto history = historyTab(deck, 1);
    ASSERT_NE(history, nullptr) << ui_->tree();
    const auto vid = history->arrayItems().front()->hi->vid();
    ASSERT_TRUE(vid && !vid->empty()) << "the channel gave ben's message a vote id";

    // A drag leftwards across the row, as a person swipes.
    const auto row = history->tableHistory()->cellForRowAtIndexPath({0, 0});
    ASSERT_NE(row, nullptr) << ui_->tree();
    const auto frame = row->convertRectToView(row->bounds(), nullptr);
    const double middle = frame.y() + frame.height() / 2;
    std::shared_ptr<VoteTableViewCell> vote;
    ASSERT_TRUE(test::eventually([&] {
        drag({frame.x() + frame.width() - 30, middle}, {frame.x() + 30, middle}, 5);
        return pumpUntil([&] {
            vote = std::dynamic_pointer_cast<VoteTableViewCell>(history->tableHistory()->cellForRowAtIndexPath({0, 0}));
            return vote != nullptr && history->voteRow() == 0;
        }, 3);
    })) << ui_->tree();
    settle();
    ui_->saveScreen("window-channel-history-vote-row");

    ASSERT_TRUE(clickView(vote->buttonLike)) << ui_->tree();
    const auto votes = [&] {
        std::vector<nlohmann::json> found;
        for (const auto& request : newsLocation->requests())
            if (request.body && request.body->value("command", "") == "vote") found.push_back(*request.body);
        return found;
    };
    ASSERT_TRUE(pumpUntil([&] { return !votes().empty(); })) << ui_->tree();
    EXPECT_EQ(votes().front().value("vid", ""), *vid) << votes().front().dump();
    EXPECT_EQ(votes().front().value("action", ""), "like") << votes().front().dump();
    EXPECT_TRUE(pumpUntil([&] { return history->voteRow() == -1; })) << "the vote closes its row";
    ui_->saveScreen("window-channel-history-voted");

    EXPECT_TRUE(whilePumping([&] { return ok(ben->send({{"op", "quit"}})); }));
    EXPECT_EQ(whilePumping([&] { return ben->finish(); }), 0) << ben->log();
}

}  // namespace
}  // namespace tovik
