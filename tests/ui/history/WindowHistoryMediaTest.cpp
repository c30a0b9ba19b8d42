// alice in the client's window and carol as a client program of her own on the
// network in the process: carol sends pictures, her location and voice messages to
// alice, and a picture to the channel they both are in; alice, with the mouse,
// opens a picture from its history row, pages and zooms it, rates the channel's
// picture, opens the location on the map and shares three voice messages by e-mail.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "config/TovikConfig.h"
#include "config/TovikConfigKeys.h"
#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "drivers/ControlledProgram.h"
#include "drivers/SourceFolders.h"
#include "drivers/SpeechSample.h"
#include "drivers/TalkingPair.h"
#include "foundation/RsaKeys.h"
#include "foundation/SystemHelper.h"
#include "history/History.h"
#include "history/HistoryItemLocation.h"
#include "history/HistoryItemMedia.h"
#include "hub/ScreenNameTable.h"
#include "kit/audio/WavFile.h"
#include "kit/log/Log.h"
#include "kit/ui/Outbox.h"
#include "kit/ui/TabBarController.h"
#include "support/Eventually.h"
#include "testnet/LoginServer.h"
#include "testnet/ServicePages.h"
#include "testnet/TestNetwork.h"
#include "ui/contacts/ContactsViewController.h"
#include "ui/history/HistoryExViewController.h"
#include "ui/history/HistoryTableViewCell.h"
#include "ui/history/LocationViewController.h"
#include "ui/history/MediaPageViewController.h"
#include "ui/history/MediaViewController.h"
#include "ui/history/ShareMessagesViewController.h"
#include "ui/talk/TalkViewController.h"

// Last: it brings Xlib, whose macros (None, Always) would clash with the names above.
#include "ui/WindowProgramFixture.h"

namespace tovik {
namespace {

using nlohmann::json;
using test::dataFolder;
using test::ok;

constexpr int kPictures = 3;
constexpr int kVoiceMessages = 3;
constexpr const char* kChannelVoteId = "v-club-1";

class WindowHistoryMediaTest : public WindowProgramFixture {
protected:
    void SetUp() override {
        WindowProgramFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_FALSE(microphoneInput("carol", 12, 1.5).empty()) << "espeak-ng and sox make the phrase";
        // Where carol's location services put her.
        std::filesystem::create_directories(dataFolder() / "carol");
        std::ofstream(dataFolder() / "carol" / "location.json") << json{{"latitude", 48.2}, {"longitude", 16.37}}.dump();
        // club: a channel of olga's that both are in, whose location gives a picture its
        // vote id and counts votes.
        club_ = serveChannel("club", "olga", 0);
        ASSERT_NE(club_, nullptr);
        club_->setPictureReply({{"status", "success"}, {"vid", kChannelVoteId}});
        club_->setVoteReply({{"like", 1}, {"unlike", 0}, {"votes", 9}});
    }

    std::vector<std::shared_ptr<HistoryItem>> stored(const std::shared_ptr<Contact>& of) const {
        const auto history = Tovik::getClient()->getHistory();
        const auto snapshot = history ? history->getMessages(of, HistoryExViewController::kNoLimit) : nullptr;
        return snapshot && snapshot->items() ? snapshot->items()->queue() : std::vector<std::shared_ptr<HistoryItem>>{};
    }
    size_t storedOf(const std::shared_ptr<Contact>& of, bool (HistoryItem::*kind)() const) const {
        size_t count = 0;
        for (const auto& entry : stored(of)) count += (*entry.*kind)() ? 1 : 0;
        return count;
    }
    // The history screen's row of the newest entry of the kind (the rows run oldest
    // first), scrolled into view.
    std::shared_ptr<kit::ui::View> rowOf(bool (HistoryItem::*kind)() const) const {
        const auto& items = history->arrayItems();
        for (int64_t row = int64_t(items.size()) - 1; row >= 0; --row) {
            if (!(*items[row]->hi.*kind)()) continue;
            history->tableHistory()->scrollToRowAtIndexPath({0, row}, kit::ui::ScrollPosition::Middle, false);
            return history->tableHistory()->cellForRowAtIndexPath({0, row});
        }
        return nullptr;
    }
    // The row of the kind clicked (given again while nothing opened) until a screen of
    // that kind is on top of the history's stack: that screen, null when none comes.
    template <class Screen>
    std::shared_ptr<Screen> openFromTheRow(bool (HistoryItem::*kind)() const) {
        std::shared_ptr<Screen> screen;
        clickUntil(
            [&]() -> std::optional<kit::Point> {
                const auto row = historyStack->topViewController() == history ? rowOf(kind) : nullptr;
                if (!row) return std::nullopt;
                return centreOf(row);
            },
            [&] {
                kit::Clock::advance(0.1);
                screen = std::dynamic_pointer_cast<Screen>(historyStack->topViewController());
                return screen != nullptr;
            });
        // Until its push has ended the screen is not laid out for clicks (the viewer's
        // overlay takes no touches only from then on).
        if (screen && !pumpUntil([&] { return screen->isVisible(); })) return nullptr;
        return screen;
    }
    // The back control of the screen on top (the viewer's overlay has its own) clicked
    // until done holds.
    bool backUntil(const std::function<bool()>& done) {
        return clickUntil(
            [&]() -> std::optional<kit::Point> {
                auto back = ui_->findByLabel(SystemHelper::localize("button_back"));
                if (!back) back = ui_->findByIdentifier("button_back");
                return centreOfShown(back);
            },
            [&] {
                kit::Clock::advance(0.1);
                return done();
            });
    }
    bool backToTheHistory() {
        return backUntil([&] { return historyStack->topViewController() == history; });
    }
    // Back until the deck's list shows alone.
    bool backToTheList(const std::shared_ptr<Slydeck>& deck) {
        return backUntil([&] {
            return deck->rootViewController()->viewControllers().size() == 1 &&
                   Tovik::getVisibleScreen() == ContactsViewController::kScreenCode;
        });
    }
    // The contact's history tab from its talk screen's eye; false when it does not show.
    bool openTheHistoryTab(const std::shared_ptr<Slydeck>& deck, size_t rows) {
        const auto tabs = tabsFromTheEye(deck);
        if (!tabs) return false;
        historyStack = clickTabOf<HistoryExViewController>(*tabs, [&](const kit::ui::NavigationController& stack) {
            history = std::dynamic_pointer_cast<HistoryExViewController>(stack.topViewController());
            return history && history->arrayItems().size() == rows;
        });
        return historyStack != nullptr;
    }

    std::shared_ptr<testnet::ChannelLocation> club_;
    std::shared_ptr<User> carol;
    std::shared_ptr<kit::ui::NavigationController> historyStack;
    std::shared_ptr<HistoryExViewController> history;
};

TEST_F(WindowHistoryMediaTest, APictureFromCarolIsPagedZoomedAndRatedHerLocationMappedAndHerVoiceSharedByMail) {
    // carol signs in before alice's window moves its clock on, so that her proofs fall
    // within the login server's time window.
    const auto carolsClient = signedInSpeaker("carol");
    ASSERT_TRUE(carolsClient);

    letVoiceGoAsDatagrams();
    const auto deck = signInToTheContacts("alice", R"({"clts":5,"contact_list":[{"name":"carol"}]})");
    if (!deck) return;
    (*TovikConfig::get()->getConfig())[TovikConfigKeys::cShistory()] = true;
    Tovik::getClient()->checkHistory(true, nullptr);
    ASSERT_NE(Tovik::getClient()->getHistory(), nullptr);
    std::filesystem::remove_all(kit::ui::Outbox::folder());

    // Both join club; the supernode tells each its status.
    EXPECT_EQ(send({{"op", "channeladd"}, {"channel", "club"}}).value("ok", false), true);
    std::shared_ptr<Channel> club;
    ASSERT_TRUE(pumpUntil([&] {
        club = Tovik::getClient()->getContactList()->getChannel("club");
        return club && club->isOnline();
    })) << ui_->tree();
    EXPECT_EQ(club->votesLeft(), 10) << "the status tells the votes alice has left";
    ASSERT_TRUE(whilePumping([&] { return ok(carolsClient->send({{"op", "channeladd"}, {"channel", "club"}})); }))
        << carolsClient->log();
    ASSERT_TRUE(holdsWhilePumping([&] {
        return carolsClient->send({{"op", "select"}, {"channel", "club"}}).value("online", false);
    })) << carolsClient->log();

    // carol and alice hear each other; carol sends her pictures, her location and voice.
    ASSERT_TRUE(whilePumping([&] { return ok(carolsClient->send({{"op", "history"}, {"enable", true}})); }))
        << carolsClient->log();
    ASSERT_TRUE(whilePumping([&] { return ok(carolsClient->send({{"op", "add"}, {"username", "alice"}})); }))
        << carolsClient->log();
    ASSERT_TRUE(pumpUntil([&] {
        carol = Tovik::getClient()->getContactList()->getUser("carol");
        return carol && carol->isOnline();
    })) << "alice hears carol\n"
        << carolsClient->log();
    ASSERT_TRUE(whilePumping([&] { return carolsClient->awaitPresenceOf("alice"); })) << "carol hears alice\n"
                                                                                     << carolsClient->log();
    const std::string picture = test::fixturesFolder().string() + "/media/pictures/moderator.png";
    const auto sends = [&](const json& request) {
        const auto reply = whilePumping([&] { return carolsClient->send(request); });
        return ok(reply) ? testing::AssertionSuccess() : testing::AssertionFailure() << request.dump() << " -> " << reply.dump();
    };
    for (int i = 0; i < kPictures; ++i)
        ASSERT_TRUE(sends({{"op", "picture"}, {"user", "alice"}, {"file", picture}})) << carolsClient->log();
    ASSERT_TRUE(sends({{"op", "picture"}, {"channel", "club"}, {"file", picture}})) << carolsClient->log();
    ASSERT_TRUE(sends({{"op", "location"}, {"user", "alice"}})) << carolsClient->log();
    for (int i = 0; i < kVoiceMessages; ++i) {
        // Her client ends the last message (its last audio, its end) before it talks again.
        ASSERT_TRUE(holdsWhilePumping([&] { return !carolsClient->send({{"op", "state"}}).value("sending", true); }))
            << carolsClient->log();
        ASSERT_TRUE(sends({{"op", "talk"}, {"user", "alice"}})) << carolsClient->log();
        whilePumping([] { std::this_thread::sleep_for(std::chrono::milliseconds(1500)); });
        ASSERT_TRUE(sends({{"op", "release"}})) << carolsClient->log();
        ASSERT_TRUE(pumpUntil([&] { return storedOf(carol, &HistoryItem::isAudio) > size_t(i); }))
            << "alice keeps carol's voice message " << i << "\n"
            << carolsClient->log();
    }
    ASSERT_TRUE(pumpUntil([&] {
        return storedOf(carol, &HistoryItem::isMedia) == size_t(kPictures) &&
               storedOf(carol, &HistoryItem::isLocation) == 1 && storedOf(club, &HistoryItem::isMedia) == 1;
    })) << carolsClient->log();

    // club's talk screen, its eye, then its history tab: the picture rated from its options.
    ASSERT_NE(talkScreenOf(deck, "club"), nullptr) << ui_->tree();
    waitForPointer();
    ASSERT_TRUE(openTheHistoryTab(deck, 1)) << ui_->tree();
    auto viewer = openFromTheRow<MediaViewController>(&HistoryItem::isMedia);
    ASSERT_NE(viewer, nullptr) << ui_->tree();
    const auto rated = std::dynamic_pointer_cast<HistoryItemMedia>(stored(club).front());
    ASSERT_NE(rated, nullptr);
    EXPECT_EQ(rated->vid(), std::optional<std::string>(kChannelVoteId));
    ASSERT_TRUE(openThePictureOptions(
        *viewer, [&] { return ui_->findByLabel(SystemHelper::localize("button_like_vo")) != nullptr; }))
        << ui_->tree();
    ui_->saveScreen("window-history-picture-options");
    // A vote the transport sent again (its answer late under load) counts once.
    const auto votes = [&] {
        std::set<std::string> seen;
        for (const auto& request : club_->requests())
            if (request.body && request.body->value("command", "") == "vote" &&
                request.body->value("vid", "") == kChannelVoteId)
                seen.insert(request.connectionId);
        return seen.size();
    };
    // The like taken queues one vote; the clock is held until the channel's signed
    // count comes back, as the request's time-out runs on it.
    {
        kit::log::Capture log;
        const auto cast = [&] {
            size_t count = 0;
            for (const auto& line : log.texts())
                count += line.find("putting command on queue CHANNEL_VOTE") != std::string::npos ? 1 : 0;
            return count;
        };
        const auto like = [&] { return centreOfShown(ui_->findByLabel(SystemHelper::localize("button_like_vo"))); };
        ASSERT_TRUE(clickUntil(like, [&] { return cast() > 0; }))
            << ui_->tree();
        EXPECT_TRUE(pumpWithTheClockHeldUntil([&] { return rated->voteLikes() == 1 && club->votesLeft() == 9; }))
            << "the channel's signed count comes back";
        EXPECT_EQ(cast(), 1u) << "one vote";
    }
    // The transport may send it again on another way, under a connection id of its own.
    EXPECT_GE(votes(), 1u) << "the like reaches the channel";
    settle();
    ui_->saveScreen("window-history-picture-rated");
    ASSERT_TRUE(backToTheList(deck)) << ui_->tree();

    // carol's talk screen, its eye, then the history tab.
    EXPECT_EQ(send({{"op", "select"}, {"user", "carol"}}).value("ok", false), true);
    ASSERT_TRUE(pumpUntil([&] {
        kit::Clock::advance(kFastSeconds);
        const auto talk = std::dynamic_pointer_cast<TalkViewController>(deck->rootViewController()->topViewController());
        return talk && talk->contact() == carol && Tovik::getVisibleScreen() == ScreenNameTable::kTalkScreen;
    })) << ui_->tree();
    ASSERT_TRUE(openTheHistoryTab(deck, size_t(kPictures + 1 + kVoiceMessages))) << ui_->tree();
    ui_->saveScreen("window-history-of-carol");

    // The newest picture from its row; paged up to the one before, then zoomed.
    viewer = openFromTheRow<MediaViewController>(&HistoryItem::isMedia);
    ASSERT_NE(viewer, nullptr) << ui_->tree();
    ASSERT_TRUE(pumpUntil([&] { return viewer->arrayMedia().size() == size_t(kPictures) && viewer->pageHeight() > 0; }))
        << ui_->tree();
    const auto page = [&] {
        return static_cast<int>(viewer->myScrollView->contentOffset().y / viewer->pageHeight() + 0.5);
    };
    const int opened = page();
    ui_->saveScreen("window-history-picture");
    ASSERT_GT(opened, 0) << "the newest of several";
    // The window pages with the mouse wheel, a notch at a time, up to the older picture.
    const auto middle = centreOf(viewer->myScrollView);
    ASSERT_TRUE(test::eventually([&] {
        if (page() == opened - 1) return true;
        wheelNotch(middle, true);
        return page() == opened - 1;
    })) << "paged to the older picture";
    settle();
    std::shared_ptr<MediaPageViewController> shown;
    ASSERT_TRUE(pumpUntil([&] {
        shown = viewer->pageAt(page());
        return shown && shown->imagePhoto;
    }));
    const auto photo = centreOf(shown->imagePhoto);
    ASSERT_TRUE(pumpUntil([&] {
        click(photo);
        click(photo);
        kit::Clock::advance(0.5);
        return shown->scrollView->zoomScale() > MediaPageViewController::kMinimumZoom;
    })) << "a double click zooms in";
    ui_->saveScreen("window-history-picture-zoomed");
    // Zoomed, the picture has the screen to itself: another double click brings it
    // and the bar back.
    ASSERT_TRUE(pumpUntil([&] {
        click(photo);
        click(photo);
        kit::Clock::advance(0.5);
        return shown->scrollView->zoomScale() == MediaPageViewController::kMinimumZoom;
    })) << "a second double click zooms out";
    ASSERT_TRUE(backToTheHistory()) << ui_->tree();

    // carol's location on the map.
    const auto map = openFromTheRow<LocationViewController>(&HistoryItem::isLocation);
    ASSERT_NE(map, nullptr) << ui_->tree();
    ASSERT_TRUE(pumpUntil([&] { return Tovik::getVisibleScreen() == LocationViewController::kVisibleScreenCode; }));
    EXPECT_TRUE(map->historyItemLocation()->isIncoming());
    ui_->saveScreen("window-history-location");
    ASSERT_TRUE(backToTheHistory()) << ui_->tree();

    // The share mode: the three voice rows ticked, then shared by e-mail.
    ASSERT_TRUE(clickUntil([&] { return centreOfShown(history->buttonShare); }, [&] { return history->editMode(); }))
        << ui_->tree();
    for (int64_t row = 0; row < int64_t(history->arrayItems().size()); ++row) {
        if (!history->arrayItems()[row]->hi->isAudio()) continue;
        history->tableHistory()->scrollToRowAtIndexPath({0, row}, kit::ui::ScrollPosition::Middle, false);
        ASSERT_TRUE(clickUntil([&] { return centreOfShown(history->tableHistory()->cellForRowAtIndexPath({0, row})); },
                               [&] { return history->arrayItems()[row]->selected; }))
            << "row " << row;
    }
    EXPECT_EQ(history->selectionCount(), kVoiceMessages);
    // The ticked rows still show their whole lengths inside the window.
    for (const auto& cell : ui_->findAll<HistoryTableViewCell>()) {
        const auto& length = cell->labelActivityTime;
        if (length->hidden || length->text.empty()) continue;
        const kit::Rect shown = length->convertRectToView(length->bounds(), nullptr);
        EXPECT_LE(shown.x() + shown.width(), ui_->window()->bounds().width()) << length->text;
    }
    ui_->saveScreen("window-history-share-mode");
    std::shared_ptr<ShareMessagesViewController> form;
    const auto shareButton = [](const kit::ui::BarButtonItem& item) { return item.accessibilityIdentifier == "right_button"; };
    ASSERT_TRUE(clickUntil([&] { return centreOfBarButton(*historyStack->navigationBar(), shareButton); },
                           [&] {
                               kit::Clock::advance(0.1);
                               form = std::dynamic_pointer_cast<ShareMessagesViewController>(
                                   deck->presentedViewController());
                               return form && form->titleField() && form->titleField()->window();
                           }))
        << ui_->tree();
    // It hears the hub's answer once it has appeared.
    ASSERT_TRUE(pumpUntil([&] { return form->isVisible(); })) << ui_->tree();
    ASSERT_TRUE(clickView(form->titleField()));
    typeKeys("carol");
    EXPECT_EQ(form->titleField()->text, "carol");
    ui_->saveScreen("window-history-share-form");
    ASSERT_TRUE(clickView(form->buttonEmail));
    // The upload's time-out runs on the manual clock: held while it is on its way.
    ASSERT_TRUE(pumpWithTheClockHeldUntil([&] { return !form->busy(); })) << "the sharing service answers";
    std::shared_ptr<kit::ui::MailComposeViewController> mail;
    ASSERT_TRUE(pumpUntil([&] {
        mail = std::dynamic_pointer_cast<kit::ui::MailComposeViewController>(form->presentedViewController());
        return mail != nullptr;
    })) << "the upload reaches the sharing service\n"
        << ui_->tree();
    EXPECT_EQ(ui_->network()->securePages().pages().hits("/share/meta/").size(), 1u);
    EXPECT_EQ(mail->subject(), "carol");
    ui_->saveScreen("window-history-share-mail");
    ASSERT_TRUE(ui_->finishMail(kit::ui::MailComposeResult::Sent));
    EXPECT_TRUE(pumpUntil([&] { return deck->presentedViewController() == nullptr && !history->editMode(); }))
        << "shared: the form closes and the mode ends\n"
        << ui_->tree();
    EXPECT_EQ(kit::ui::Outbox::sent().size(), 1u);

    EXPECT_TRUE(whilePumping([&] { return ok(carolsClient->send({{"op", "quit"}})); }));
    EXPECT_EQ(whilePumping([&] { return carolsClient->finish(); }), 0) << carolsClient->log();
}

}  // namespace
}  // namespace tovik
