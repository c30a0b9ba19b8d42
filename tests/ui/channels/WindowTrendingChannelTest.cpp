// A new user in the client's window with the mouse finds a channel among the trending
// ones: from the channels tab's add button, the trending row lists news, whose power
// button connects it read-only, and she hears its owner talk, a client program of her
// own on the channel the network in the process serves. A click on the row opens the
// channel's tabs; the profile tab's Add puts news on her list. The network's own
// trending list, as tovik --window meets it, lists channels it serves: the power
// button of its first row connects too.
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "config/TovikConfig.h"
#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "drivers/ControlledProgram.h"
#include "drivers/SpeechSample.h"
#include "drivers/TalkingPair.h"
#include "foundation/SystemHelper.h"
#include "hub/ScreenNameTable.h"
#include "kit/audio/WavFile.h"
#include "kit/log/Log.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TabBarController.h"
#include "testnet/LoginChannels.h"
#include "testnet/ServedChannels.h"
#include "testnet/ServicePages.h"
#include "testnet/SupernodeCommands.h"
#include "testnet/WebServer.h"
#include "ui/channels/ChannelTableViewCell.h"
#include "ui/channels/ChannelUsersViewController.h"
#include "ui/channels/ChannelViewController.h"
#include "ui/channels/SelectChannelViewController.h"
#include "ui/channels/TrendingViewController.h"
#include "ui/profile/ChannelProfileViewController.h"
#include "ui/talk/TalkViewController.h"

// Last: it brings Xlib, whose macros (None, Always) would clash with the names above.
#include "ui/WindowProgramFixture.h"

namespace tovik {
namespace {

using test::dataFolder;
using test::ok;

// The road to the trending list: the channels tab from the menu, its add button and
// the chooser's trending row.
class TrendingRoad : public WindowProgramFixture {
protected:
    // The trending list once it shows the rows asked for, saved as "window-trending-list";
    // null when a step failed.
    std::shared_ptr<TrendingViewController> trendingFromTheChannelsTab(const std::shared_ptr<Slydeck>& deck,
                                                                       size_t rows) {
        if (!installsFromTheMenu<ChannelViewController>(deck, "title_channels", "window-trending-channels-tab"))
            return nullptr;
        const auto stack = deck->rootViewController();
        if (!clickView(ui_->findByIdentifier("button_add_channel"))) return nullptr;
        std::shared_ptr<TrendingViewController> trending;
        const bool listed = clickUntil(
            [&]() -> std::optional<kit::Point> {
                if (!std::dynamic_pointer_cast<SelectChannelViewController>(stack->topViewController()))
                    return std::nullopt;
                return centreOfText(SystemHelper::localize("channel_trending"));
            },
            [&] {
                kit::Clock::advance(0.1);
                trending = std::dynamic_pointer_cast<TrendingViewController>(stack->topViewController());
                return trending && trending->trendingChannels().size() == rows && !trending->searching() &&
                       Tovik::getVisibleScreen() == TrendingViewController::kScreenCode;
            });
        if (!listed) return nullptr;
        if (!pumpUntil([&] { return row(*trending) && row(*trending)->buttonConnect->window(); })) return nullptr;
        ui_->saveScreen("window-trending-list");
        return trending;
    }
    static std::shared_ptr<ChannelTableViewCell> row(const TrendingViewController& trending) {
        return std::dynamic_pointer_cast<ChannelTableViewCell>(trending.tableTrending()->cellForRowAtIndexPath({0, 0}));
    }
    // The first row's title clicked until the channel's tabs open and `done` holds;
    // whether it came so.
    bool clickFirstRowUntil(TrendingViewController& trending, const std::function<bool()>& done) {
        return clickUntil(
            [&]() -> std::optional<kit::Point> {
                if (trending.tabChannelController() || !row(trending)) return std::nullopt;
                return centreOf(row(trending)->labelTitleText);
            },
            done);
    }
    // The first row's power button clicked until its channel is online and the row
    // waits no more; whether it came so.
    bool connectsFromTheFirstRow(TrendingViewController& trending) {
        const auto channel = trending.trendingChannels().front();
        return clickUntil(
            [&]() -> std::optional<kit::Point> {
                if (trending.channelAction() || channel->isOnline() || !row(trending)) return std::nullopt;
                return centreOf(row(trending)->buttonConnect);
            },
            [&] {
                kit::Clock::advance(0.1);
                return channel->isOnline() && !trending.channelAction();
            });
    }
};

TEST_F(TrendingRoad, TheNetworksOwnTrendingChannelConnectsFromItsPowerButtonAndListsItsUsers) {
    const auto deck = signInToTheContacts("ann", R"({"clts":5,"contact_list":[]})");
    if (!deck) return;
    waitForPointer();
    const auto trending = trendingFromTheChannelsTab(deck, 1);
    ASSERT_NE(trending, nullptr) << ui_->tree();
    const std::string name = trending->trendingChannels().front()->name().value_or("");
    ASSERT_TRUE(connectsFromTheFirstRow(*trending)) << ui_->tree();
    EXPECT_EQ(ui_->network()->commands().readOnlyChannels().count(name), 1u);
    ui_->saveScreen("window-trending-own-list-connected");

    // The row opens the channel's tabs; its users tab lists her, the one listening.
    ASSERT_TRUE(clickFirstRowUntil(*trending, [&] {
        kit::Clock::advance(0.1);
        return trending->tabChannelController() != nullptr;
    }))
        << ui_->tree();
    const auto users = clickTabShowing<ChannelUsersViewController>(*trending->tabChannelController());
    ASSERT_NE(users, nullptr) << ui_->tree();
    EXPECT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        return users->tableChannelUsers()->numberOfRowsInSection(0) == 1 && centreOfText("ann");
    })) << ui_->tree();
    settle();
    ui_->saveScreen("window-trending-own-list-users");
}

// A trending channel that nobody serves, whose subscribe the supernode refuses (as
// testnet --control's "fail_command" makes it): her listen ends, the row waits no
// more and a toast names the channel that could not be connected.
TEST_F(TrendingRoad, AListenTheSupernodeRefusesEndsItsWaitAndSaysSo) {
    ui_->network()->contentPages().pages().setChannelsListed(nullptr);
    const auto deck = signInToTheContacts("ann", R"({"clts":5,"contact_list":[]})");
    if (!deck) return;
    waitForPointer();
    const auto trending = trendingFromTheChannelsTab(deck, 1);
    ASSERT_NE(trending, nullptr) << ui_->tree();
    ui_->network()->commands().failCommand("subscribe", "unknown");
    const auto channel = trending->trendingChannels().front();
    const std::string said =
        SystemHelper::localize("channel_connect_failed", "%name%", channel->displayName());
    ASSERT_TRUE(clickUntil(
        [&]() -> std::optional<kit::Point> {
            if (trending->channelAction() || !row(*trending) || centreOfText(said)) return std::nullopt;
            return centreOf(row(*trending)->buttonConnect);
        },
        [&] {
            kit::Clock::advance(0.1);
            return !trending->channelAction() && centreOfText(said) && !row(*trending)->activityIndicator->isAnimating();
        }))
        << ui_->tree();
    settle();
    EXPECT_FALSE(channel->isOnline());
    ui_->saveScreen("window-trending-listen-refused");
}

class WindowTrendingChannelTest : public TrendingRoad {
protected:
    void SetUp() override {
        WindowProgramFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_FALSE(microphoneInput("olga", 2).empty()) << "espeak-ng and sox make the phrase";
        // news: olga's channel, trending.
        ASSERT_NE(serveChannel("news", "olga", 0), nullptr);
        ui_->network()->contentPages().pages().setList(
            "/channels-suggest/", nlohmann::json::array({{{"name", "news"}, {"users_online", 1}}}));
        TovikConfig::get()->setTrendingType(0);
    }
};

TEST_F(WindowTrendingChannelTest, ATrendingChannelIsHeardReadOnlyAndAddedFromItsProfileTab) {
    // Olga signs in before the window moves its clock on, so that her proofs fall
    // within the login server's time window.
    step("olga signs in");
    const auto olga = signedInSpeaker("olga");
    ASSERT_TRUE(olga);

    letVoiceGoAsDatagrams();
    step("ann signs in");
    const auto deck = signInToTheContacts("ann", R"({"clts":5,"contact_list":[]})");
    if (!deck) return;
    step("olga adds news");
    ASSERT_TRUE(whilePumping([&] { return ok(olga->send({{"op", "channeladd"}, {"channel", "news"}})); }))
        << olga->log();
    // She talks once her client knows news online: before, her press would make an
    // offline message that no listener hears.
    step("olga waits for news online");
    ASSERT_TRUE(holdsWhilePumping([&] {
        const auto reply = olga->send({{"op", "select"}, {"channel", "news"}});
        return ok(reply) && reply.value("online", false);
    })) << olga->log();

    step("ann opens the trending list");
    waitForPointer();
    const auto trending = trendingFromTheChannelsTab(deck, 1);
    ASSERT_NE(trending, nullptr) << ui_->tree();
    const auto stack = deck->rootViewController();

    // The power button: read-only, and online once the channel says so.
    step("ann connects news read-only");
    ASSERT_TRUE(connectsFromTheFirstRow(*trending)) << ui_->tree();
    EXPECT_EQ(ui_->network()->commands().readOnlyChannels().count("news"), 1u);
    EXPECT_EQ(Tovik::getContactList()->getChannel("news"), nullptr) << "not on her list yet";
    ui_->saveScreen("window-trending-connected");

    step("olga talks");
    kit::log::Capture log;
    ASSERT_TRUE(holdsWhilePumping([&] { return ok(olga->send({{"op", "talk"}, {"channel", "news"}})); }))
        << olga->log();
    step("ann hears olga");
    ASSERT_TRUE(pumpUntil([&] { return log.contains("[QC] Incoming message begins:"); }))
        << "ann hears olga on the trending channel\n"
        << olga->log();
    ui_->saveScreen("window-trending-hearing");
    // Her message may have ended already: the release's answer does not matter.
    whilePumping([&] { return olga->send({{"op", "release"}}); });

    // The row opens the channel's tabs on its profile; Add puts it on her list.
    step("ann opens the profile tab of news");
    std::shared_ptr<kit::ui::NavigationController> profileStack;
    ASSERT_TRUE(clickFirstRowUntil(*trending, [&] {
        kit::Clock::advance(0.1);
        const auto tabs = trending->tabChannelController();
        profileStack =
            tabs ? std::dynamic_pointer_cast<kit::ui::NavigationController>(tabs->selectedViewController()) : nullptr;
        return profileStack &&
               std::dynamic_pointer_cast<ChannelProfileViewController>(profileStack->topViewController()) &&
               Tovik::getVisibleScreen() == ChannelProfileViewController::kVisibleScreenCode;
    }))
        << ui_->tree();
    settle();
    ui_->saveScreen("window-trending-profile-tab");
    step("ann adds news");
    const auto add = SystemHelper::localize("button_add");
    ASSERT_TRUE(clickUntil(
        [&]() -> std::optional<kit::Point> {
            if (Tovik::getContactList()->getChannel("news")) return std::nullopt;
            return centreOfBarButton(*profileStack->navigationBar(), add);
        },
        [&] {
            kit::Clock::advance(0.1);
            return Tovik::getContactList()->getChannel("news") &&
                   std::dynamic_pointer_cast<TalkViewController>(stack->topViewController()) &&
                   Tovik::getVisibleScreen() == ScreenNameTable::kTalkScreen;
        }))
        << ui_->tree();
    settle();
    ui_->saveScreen("window-trending-added");

    step("olga quits");
    EXPECT_TRUE(whilePumping([&] { return ok(olga->send({{"op", "quit"}})); }));
    EXPECT_EQ(whilePumping([&] { return olga->finish(); }), 0) << olga->log();
}

}  // namespace
}  // namespace tovik
