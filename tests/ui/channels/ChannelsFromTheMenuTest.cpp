// The channels tab as a person reaches it: signed in on the test network with the
// channels and the invitation the login server hands out, the left menu's Channels
// row, then a tap on a channel.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/TovikAppDelegate.h"
#include "contacts/Contact.h"
#include "foundation/SystemHelper.h"
#include "harness/UiHarness.h"
#include "kit/ui/NavigationController.h"
#include "support/Eventually.h"
#include "ui/channels/ChannelViewController.h"
#include "ui/common/CommonNibs.h"
#include "ui/common/LeftNavigationViewController.h"
#include "ui/common/Slydeck.h"
#include "ui/contacts/ContactRequestTableViewCell.h"
#include "ui/contacts/ContactTableViewCellBase.h"
#include "ui/talk/TalkViewController.h"

namespace tovik {
namespace {

constexpr const char* kAnnsList = R"({"clts":3,"contact_list":[
    {"name":"bob"},{"name":"news","channel":true},{"name":"Jazz","channel":true}],
    "invite_list":[{"channelname":"club","invitedby":"bob"}]})";

TEST(ChannelsFromTheMenuTest, TheChannelsRowListsTheAccountsChannelsUnderItsInvitationAndOpensOne) {
    test::UiHarness::Setup setup;
    setup.network = true;
    test::UiHarness ui(setup);
    registerCommonNibs();
    auto& app = TovikAppDelegate::sharedInstance();
    app.setAutoSignIn([] {});
    ASSERT_TRUE(ui.signIn("ann", "pw", kAnnsList));
    const auto deck = app.menuController();
    ui.setRootViewController(deck);
    ui.pump();
    // The menu fills its cells a second after it loaded.
    for (int open = 0; open < 2; ++open) {
        deck->showLeftController(false);
        ui.advance(Slydeck::kSlideSeconds);
        if (open == 0) ui.advance(LeftNavigationViewController::kLoadCellsDelaySeconds);
    }

    // The row's title; the row's right-hand label lies over its middle.
    const auto title = ui.findByText(SystemHelper::localize("title_channels"));
    ASSERT_TRUE(title) << ui.tree();
    const auto at = title->convertRectToView(title->bounds(), nullptr);
    ui.tapAt({at.x() + 20, at.y() + at.height() / 2});
    std::shared_ptr<ChannelViewController> channels;
    // The titles of the rows on screen, top to bottom.
    auto rows = [&] {
        std::vector<std::string> titles;
        if (!channels) return titles;
        const auto& table = *channels->myTableView();
        for (const auto& path : table.indexPathsForVisibleRows()) {
            const auto cell = table.cellForRowAtIndexPath(path);
            if (const auto channel = std::dynamic_pointer_cast<ContactTableViewCellBase>(cell))
                titles.push_back(channel->labelTitleText->text);
            else if (const auto invitation = std::dynamic_pointer_cast<ContactRequestTableViewCell>(cell))
                titles.push_back("invitation " + invitation->labelTitleText->text);
        }
        return titles;
    };
    ASSERT_TRUE(test::eventually([&] {
        ui.advance(0.1);
        const auto stack = deck->rootViewController();
        channels = std::dynamic_pointer_cast<ChannelViewController>(stack ? stack->topViewController() : nullptr);
        return channels && !deck->leftVisible() && rows().size() == 3;
    })) << ui.tree();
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
        const auto talk = std::dynamic_pointer_cast<TalkViewController>(deck->rootViewController()->topViewController());
        return talk && talk->contact()->name() == "news";
    })) << ui.tree();
}

}  // namespace
}  // namespace tovik
