// A new user in the client's window with the mouse finds a channel among the trending
// ones: from the channels tab's add button, the trending row lists news, whose power
// button connects it read-only, and she hears its owner talk, a client program of her
// own on the channel the network in the process serves. A click on the row opens the
// channel's tabs; the profile tab's Add puts news on her list.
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

class WindowTrendingChannelTest : public WindowProgramFixture {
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

    step("ann opens the channels tab");
    waitForPointer();
    ASSERT_TRUE(installsFromTheMenu<ChannelViewController>(deck, "title_channels", "window-trending-channels-tab"));
    const auto stack = deck->rootViewController();
    step("ann opens the trending list");
    ASSERT_TRUE(clickView(ui_->findByIdentifier("button_add_channel"))) << ui_->tree();
    std::shared_ptr<TrendingViewController> trending;
    ASSERT_TRUE(clickUntil(
        [&]() -> std::optional<kit::Point> {
            if (!std::dynamic_pointer_cast<SelectChannelViewController>(stack->topViewController())) return std::nullopt;
            return centreOfText(SystemHelper::localize("channel_trending"));
        },
        [&] {
            kit::Clock::advance(0.1);
            trending = std::dynamic_pointer_cast<TrendingViewController>(stack->topViewController());
            return trending && trending->trendingChannels().size() == 1 && !trending->searching() &&
                   Tovik::getVisibleScreen() == TrendingViewController::kScreenCode;
        }))
        << ui_->tree();
    const auto row = [&] {
        return std::dynamic_pointer_cast<ChannelTableViewCell>(trending->tableTrending()->cellForRowAtIndexPath({0, 0}));
    };
    ASSERT_TRUE(pumpUntil([&] { return row() && row()->buttonConnect->window(); })) << ui_->tree();
    ui_->saveScreen("window-trending-list");

    // The power button: read-only, and online once the channel says so.
    step("ann connects news read-only");
    const auto news = trending->trendingChannels().front();
    ASSERT_TRUE(clickUntil(
        [&]() -> std::optional<kit::Point> {
            if (trending->channelAction() || news->isOnline() || !row()) return std::nullopt;
            return centreOf(row()->buttonConnect);
        },
        [&] {
            kit::Clock::advance(0.1);
            return news->isOnline() && !trending->channelAction();
        }))
        << ui_->tree();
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
    ASSERT_TRUE(clickUntil(
        [&]() -> std::optional<kit::Point> {
            if (trending->tabChannelController() || !row()) return std::nullopt;
            return centreOf(row()->labelTitleText);
        },
        [&] {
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
