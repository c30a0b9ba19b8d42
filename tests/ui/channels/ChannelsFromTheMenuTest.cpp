// The channels tab as a person reaches it: signed in on the test network with the
// channels and the invitation the login server hands out, the left menu's Channels
// row, then a tap on a channel.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/TovikAppDelegate.h"
#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/Contact.h"
#include "foundation/SystemHelper.h"
#include "harness/UiHarness.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/ui/NavigationController.h"
#include "support/Eventually.h"
#include "testnet/LoginChannels.h"
#include "testnet/ServicePages.h"
#include "testnet/TestNetwork.h"
#include "ui/channels/AddChannelViewController.h"
#include "ui/channels/ChannelTableViewCell.h"
#include "ui/channels/ChannelViewController.h"
#include "ui/channels/SelectChannelViewController.h"
#include "ui/common/CommonNibs.h"
#include "ui/common/LeftNavigationViewController.h"
#include "ui/common/Slydeck.h"
#include "ui/contacts/ContactRequestTableViewCell.h"
#include "ui/contacts/ContactTableViewCellBase.h"
#include "ui/profile/ChannelProfileViewController.h"
#include "ui/talk/TalkViewController.h"

namespace tovik {
namespace {

// What the login server hands out in both tests. bob is a plain contact and must not turn up among
// the channels, and club is an invitation only. news is sent before Jazz, so the tab's order can
// be told from the order of sending.
constexpr const char* kAnnsList = R"({"clts":3,"contact_list":[
    {"name":"bob"},{"name":"news","channel":true},{"name":"Jazz","channel":true}],
    "invite_list":[{"channelname":"club","invitedby":"bob"}]})";

TEST(ChannelsFromTheMenuTest, TheChannelsRowListsTheAccountsChannelsUnderItsInvitationAndOpensOne) {
    test::UiHarness::Setup setup;
    setup.network = true;
    test::UiHarness ui(setup);
    registerCommonNibs();
    auto& app = TovikAppDelegate::sharedInstance();
    // An empty auto sign-in leaves ui.signIn() below as the sign-in of this test, with the list
    // passed to it.
    app.setAutoSignIn([] {});
    ASSERT_TRUE(ui.signIn("ann", "pw", kAnnsList));
    const auto deck = app.menuController();
    ui.setRootViewController(deck);
    ui.pump();
    // The menu fills its cells a second after it loaded.
    for (int open = 0; open < 2; ++open) {
        // The first round opens the menu and waits until its cells are filled; the second opens it
        // again and waits for the slide alone.
        deck->showLeftController(false);
        ui.advance(Slydeck::kSlideSeconds);
        if (open == 0) ui.advance(LeftNavigationViewController::kLoadCellsDelaySeconds);
    }

    // The row's title; the row's right-hand label lies over its middle.
    const auto title = ui.findByText(SystemHelper::localize("title_channels"));
    ASSERT_TRUE(title) << ui.tree();
    // Converted to window coordinates, which tapAt() takes. The tap lands 20 points from the
    // title's left edge, clear of the label over the middle.
    const auto at = title->convertRectToView(title->bounds(), nullptr);
    ui.tapAt({at.x() + 20, at.y() + at.height() / 2});
    // Declared ahead of rows, which captures it by reference: the lambda gives an empty list until
    // the wait below has found the channels screen.
    std::shared_ptr<ChannelViewController> channels;
    // The titles of the rows on screen, top to bottom.
    auto rows = [&] {
        std::vector<std::string> titles;
        if (!channels) return titles;
        const auto& table = *channels->myTableView();
        for (const auto& path : table.indexPathsForVisibleRows()) {
            // The cell's type tells a channel from an invitation. A cell of neither type adds no
            // title, so the size of the result counts just these two kinds.
            const auto cell = table.cellForRowAtIndexPath(path);
            if (const auto channel = std::dynamic_pointer_cast<ContactTableViewCellBase>(cell))
                titles.push_back(channel->labelTitleText->text);
            else if (const auto invitation = std::dynamic_pointer_cast<ContactRequestTableViewCell>(cell))
                titles.push_back("invitation " + invitation->labelTitleText->text);
        }
        return titles;
    };
    ASSERT_TRUE(test::eventually([&] {
        // Each try moves the harness clock on by a tenth of a second, so slides and delayed loads
        // progress while the test waits. Waiting for the menu to be gone as well keeps later taps
        // from landing on it.
        ui.advance(0.1);
        const auto stack = deck->rootViewController();
        channels = std::dynamic_pointer_cast<ChannelViewController>(stack ? stack->topViewController() : nullptr);
        return channels && !deck->leftVisible() && rows().size() == 3;
    })) << ui.tree();
    // One invitation and two channels make the three rows. The invitation leads, and Jazz comes
    // before news although it was sent after it.
    EXPECT_EQ(rows(), (std::vector<std::string>{"invitation club", "Jazz", "news"}));
    ui.saveScreen("channels_tab_from_the_menu");

    // A tap on the row: its title lies under the cell's own empty text label.
    std::shared_ptr<kit::ui::TableViewCell> newsRow;
    for (const auto& path : channels->myTableView()->indexPathsForVisibleRows()) {
        const auto cell = channels->myTableView()->cellForRowAtIndexPath(path);
        if (const auto channel = std::dynamic_pointer_cast<ContactTableViewCellBase>(cell))
            if (channel->labelTitleText->text == "news") newsRow = cell;
    }
    ASSERT_TRUE(ui.tap(newsRow)) << ui.tree();
    ASSERT_TRUE(test::eventually([&] {
        ui.advance(0.1);
        // The stack is used without a null check here, because the wait above has already found
        // the channels screen on it.
        const auto talk = std::dynamic_pointer_cast<TalkViewController>(deck->rootViewController()->topViewController());
        return talk && talk->contact()->name() == "news";
    })) << ui.tree();
}

// From the channels tab's add button through the chooser to the search, a found
// channel added from its profile, and its talk screen.
TEST(ChannelsFromTheMenuTest, TheAddButtonLeadsThroughTheChooserAndTheSearchToTheAddedChannelsTalkScreen) {
    test::UiHarness::Setup setup;
    setup.network = true;
    test::UiHarness ui(setup);
    registerCommonNibs();
    auto& app = TovikAppDelegate::sharedInstance();
    app.setAutoSignIn([] {});
    ASSERT_TRUE(ui.signIn("ann", "pw", kAnnsList));
    // The channel has to be known in two places: here for the login server's directory, and in the
    // page below for the search.
    testnet::LoginChannel hikers;
    hikers.owner = "bob";
    ui.network()->loginServers().channels()->add("hikers", hikers);
    // The answer is a set of parallel lists, and one position across them describes one channel.
    // With a single entry in each, hikers has 12 subscribers, 3 users online and bob as its owner.
    ui.network()->contentPages().pages().setList("/find_channels", {{"channel_list", {"hikers"}},
                                                                    {"subscribers", {12}},
                                                                    {"owner", {"bob"}},
                                                                    {"channel_options", {0}},
                                                                    {"channel_description", {"up hills"}},
                                                                    {"channel_thumbs", {""}},
                                                                    {"channel_online", {3}}});
    const auto deck = app.menuController();
    ui.setRootViewController(deck);
    ui.pump();
    for (int open = 0; open < 2; ++open) {
        deck->showLeftController(false);
        ui.advance(Slydeck::kSlideSeconds);
        if (open == 0) ui.advance(LeftNavigationViewController::kLoadCellsDelaySeconds);
    }
    const auto title = ui.findByText(SystemHelper::localize("title_channels"));
    ASSERT_TRUE(title) << ui.tree();
    const auto at = title->convertRectToView(title->bounds(), nullptr);
    ui.tapAt({at.x() + 20, at.y() + at.height() / 2});
    // Asked anew on each use, since the deck's root controller may be replaced while the test
    // walks through the menu.
    const auto stack = [&] { return deck->rootViewController(); };
    // Waits, letting pushes and slides finish, until the stack's top is a Screen.
    const auto until = [&](auto screen) {
        using Screen = typename decltype(screen)::element_type;
        // The parameter of this lambda serves for its type alone, so callers pass an empty
        // pointer. found lives outside the poll to hand back what the last try saw.
        std::shared_ptr<Screen> found;
        // EXPECT and not ASSERT, because gtest's fatal checks need a function that returns void.
        // On failure found is null, and the caller's own ASSERT_TRUE stops the test.
        EXPECT_TRUE(test::eventually([&] {
            ui.advance(0.1);
            found = std::dynamic_pointer_cast<Screen>(stack() ? stack()->topViewController() : nullptr);
            return found != nullptr && !deck->leftVisible();
        })) << ui.tree();
        ui.advance(1);
        return found;
    };
    ASSERT_TRUE(until(std::shared_ptr<ChannelViewController>()));

    ASSERT_TRUE(ui.tapIdentifier("button_add_channel")) << ui.tree();
    ASSERT_TRUE(until(std::shared_ptr<SelectChannelViewController>()));
    ASSERT_TRUE(ui.tapText(SystemHelper::localize("channel_search"))) << ui.tree();
    const auto search = until(std::shared_ptr<AddChannelViewController>());
    ASSERT_TRUE(search);
    // The tap gives the search bar the focus, so the typed text and the return key that starts the
    // search go to it.
    ASSERT_TRUE(ui.tap(search->searchBar()));
    ASSERT_TRUE(ui.type("hik"));
    ASSERT_TRUE(ui.pressReturn());
    ASSERT_TRUE(test::eventually([&] {
        ui.advance(0.1);
        // Both conditions are needed: an idle screen may simply not have started yet, and the one
        // row is the single channel in the page's answer.
        return !search->busy() && search->channelTableView()->numberOfRowsInSection(0) == 1;
    })) << ui.tree();
    ui.pump();
    ASSERT_TRUE(ui.tap(search->channelTableView()->cellForRowAtIndexPath({0, 0}))) << ui.tree();
    const auto profile = until(std::shared_ptr<ChannelProfileViewController>());
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->mode(), 2);
    // What the profile's add does: the hub adds the channel, then the profile answers 1.
    Tovik::getClient()->addChannel("hikers");
    // The hub doesn't have to be done when addChannel() returns. The profile may answer only after
    // the channel is in the contact list, since the talk screen is then opened for it.
    ASSERT_TRUE(test::eventually([&] {
        ui.advance(0.1);
        return Tovik::getContactList()->getChannel("hikers") != nullptr;
    }));
    profile->answer(1);
    const auto talk = until(std::shared_ptr<TalkViewController>());
    ASSERT_TRUE(talk);
    EXPECT_EQ(talk->contact()->name(), "hikers");
    // The talk screen is on top with a single screen below it, so one step back leaves the whole
    // way of adding behind.
    EXPECT_EQ(stack()->viewControllers().size(), 2u) << "the chooser and the search are gone";
}

}  // namespace
}  // namespace tovik
