// The channel search in the client's window with the mouse and the keys: from the
// channel list's add button and its search row, the typed part of a name, sent with
// the return key, finds the network's channels whose names hold it, and no others.
#include <memory>
#include <optional>
#include <string>

#include "contacts/Channel.h"
#include "foundation/SystemHelper.h"
#include "kit/clock/Clock.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/SearchBar.h"
#include "kit/ui/TableView.h"
#include "testnet/LoginChannels.h"
#include "testnet/LoginServer.h"
#include "ui/channels/AddChannelViewController.h"
#include "ui/channels/ChannelViewController.h"
#include "ui/channels/SelectChannelViewController.h"

// Last: it brings Xlib, whose macros (None, Always) would clash with the names above.
#include "ui/WindowProgramFixture.h"

namespace tovik {
namespace {

using WindowChannelSearchTest = WindowProgramFixture;

TEST_F(WindowChannelSearchTest, ThePartOfANameTypedInTheSearchFindsOnlyTheChannelsThatHoldIt) {
    for (const char* name : {"lobby", "news", "globetrotters"}) {
        testnet::LoginChannel channel;
        channel.owner = "zoe";
        ui_->network()->loginServers().channels()->add(name, channel);
    }
    const auto deck = signInToTheContacts("ann", R"({"clts":5,"contact_list":[]})");
    ASSERT_TRUE(deck);
    waitForPointer({160, 10});
    ASSERT_TRUE(installsFromTheMenu<ChannelViewController>(deck, "title_channels", "window-channel-search-list"));
    const auto stack = deck->rootViewController();
    const auto chooser = clickTextFor<SelectChannelViewController>(*stack, SystemHelper::localize("button_add_channel"));
    ASSERT_TRUE(chooser) << ui_->tree();
    settle();
    const auto search = clickTextFor<AddChannelViewController>(*stack, SystemHelper::localize("channel_search"));
    ASSERT_TRUE(search) << ui_->tree();
    settle();

    ASSERT_TRUE(clickView(search->searchBar())) << ui_->tree();
    typeKeys("lob");
    const KeyCode enter = XKeysymToKeycode(display_, XK_Return);
    XTestFakeKeyEvent(display_, enter, True, 0);
    XTestFakeKeyEvent(display_, enter, False, 0);
    XFlush(display_);
    const auto names = [&] {
        std::string listed;
        for (const auto& channel : search->channels()) listed += channel->name().value_or("") + " ";
        return listed;
    };
    EXPECT_TRUE(pumpWithTheClockHeldUntil([&] { return !search->busy() && names() == "globetrotters lobby "; }))
        << names() << "\n"
        << ui_->tree();
    settle();
    ui_->saveScreen("window-channel-search-found");
    EXPECT_TRUE(centreOfText("lobby").has_value()) << ui_->tree();
    EXPECT_FALSE(centreOfText("news").has_value()) << ui_->tree();
}

}  // namespace
}  // namespace tovik
