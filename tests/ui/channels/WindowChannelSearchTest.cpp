// The channel search in the client's window with the mouse and the keys: from the
// channel list's add button and its search row, the search's field has the keys at
// once; the typed part of a name, sent with the return key, finds the network's
// channels whose names hold it, and no others; a channel found opens its profile,
// whose top-users tile lists its top users.
#include <memory>
#include <optional>
#include <string>

#include "contacts/Channel.h"
#include "foundation/SystemHelper.h"
#include "kit/clock/Clock.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/SearchBar.h"
#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TextField.h"
#include "testnet/LoginChannels.h"
#include "testnet/LoginServer.h"
#include "ui/channels/AddChannelViewController.h"
#include "ui/channels/ChannelViewController.h"
#include "ui/channels/SelectChannelViewController.h"
#include "ui/channels/TopUsersViewController.h"
#include "ui/profile/ChannelProfileViewController.h"

// Last: it brings Xlib, whose macros (None, Always) would clash with the names above.
#include "ui/WindowProgramFixture.h"

namespace tovik {
namespace {

class WindowChannelSearchTest : public WindowProgramFixture {
protected:
    // ann signed in, on the channel search reached from the channel list's add
    // button, the network's channels lobby, news and globetrotters in the directory,
    // once it has settled.
    void openTheSearch() {
        for (const char* name : {"lobby", "news", "globetrotters"}) {
            testnet::LoginChannel channel;
            channel.owner = "zoe";
            ui_->network()->loginServers().channels()->add(name, channel);
        }
        const auto deck = signInToTheContacts("ann", R"({"clts":5,"contact_list":[]})");
        ASSERT_TRUE(deck);
        waitForPointer({160, 10});
        ASSERT_TRUE(installsFromTheMenu<ChannelViewController>(deck, "title_channels", "window-channel-search-list"));
        stack = deck->rootViewController();
        const auto chooser =
            clickTextFor<SelectChannelViewController>(*stack, SystemHelper::localize("button_add_channel"));
        ASSERT_TRUE(chooser) << ui_->tree();
        settle();
        search = clickTextFor<AddChannelViewController>(*stack, SystemHelper::localize("channel_search"));
        ASSERT_TRUE(search) << ui_->tree();
        settle();
    }
    // On the search opened, the text typed in its clicked field and sent with the
    // return key, once the search is done.
    void searchFor(const std::string& text) {
        openTheSearch();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(clickView(search->searchBar())) << ui_->tree();
        typeKeys(text);
        const KeyCode enter = XKeysymToKeycode(display_, XK_Return);
        XTestFakeKeyEvent(display_, enter, True, 0);
        XTestFakeKeyEvent(display_, enter, False, 0);
        XFlush(display_);
        ASSERT_TRUE(pumpWithTheClockHeldUntil([&] { return !search->busy(); })) << ui_->tree();
    }
    std::string names() const {
        std::string listed;
        for (const auto& channel : search->channels()) listed += channel->name().value_or("") + " ";
        return listed;
    }

    std::shared_ptr<kit::ui::NavigationController> stack;
    std::shared_ptr<AddChannelViewController> search;
};

TEST_F(WindowChannelSearchTest, TheSearchOpensWithItsFieldFocusedSoTypingGoesIntoIt) {
    openTheSearch();
    if (HasFatalFailure()) return;
    typeKeys("lob");
    settle();
    ui_->saveScreen("window-channel-search-typed");
    EXPECT_TRUE(search->searchBar()->searchField()->isFirstResponder()) << ui_->tree();
    EXPECT_EQ(search->searchBar()->text(), "lob") << ui_->tree();
}

TEST_F(WindowChannelSearchTest, ThePartOfANameTypedInTheSearchFindsOnlyTheChannelsThatHoldIt) {
    searchFor("lob");
    if (HasFatalFailure()) return;
    EXPECT_TRUE(pumpWithTheClockHeldUntil([&] { return names() == "globetrotters lobby "; }))
        << names() << "\n"
        << ui_->tree();
    settle();
    ui_->saveScreen("window-channel-search-found");
    EXPECT_TRUE(centreOfText("lobby").has_value()) << ui_->tree();
    EXPECT_FALSE(centreOfText("news").has_value()) << ui_->tree();
}

TEST_F(WindowChannelSearchTest, TheTopUsersTileOfAChannelFoundListsItsTopUsers) {
    searchFor("lobby");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(pumpWithTheClockHeldUntil([&] { return names() == "lobby " && centreOfText("lobby"); }))
        << names() << "\n"
        << ui_->tree();
    const auto profile = clickTextFor<ChannelProfileViewController>(*stack, "lobby");
    ASSERT_TRUE(profile) << ui_->tree();
    settle();
    std::shared_ptr<TopUsersViewController> top;
    ASSERT_TRUE(clickUntil(
        [&]() -> std::optional<kit::Point> {
            if (stack->topViewController() != profile) return std::nullopt;
            return centreOfShown(ui_->findByLabel(SystemHelper::localize("top_users")));
        },
        [&] {
            kit::Clock::advance(0.1);
            top = std::dynamic_pointer_cast<TopUsersViewController>(stack->topViewController());
            return top && top->isVisible();
        }))
        << ui_->tree();
    // The network answers: the list, or that there is none, instead of the spinner.
    EXPECT_TRUE(pumpUntil([&] { return top->activityView()->hidden && (!top->tableTopUsers()->hidden || !top->labelInfo()->hidden); }))
        << ui_->tree();
    settle();
    ui_->saveScreen("window-channel-search-top-users");
}

}  // namespace
}  // namespace tovik
