// An invitation to a channel in the client's window: ann, invited by bob to his
// channel club, opens the channel list from the menu and the invitation's row; the
// channel's profile asks her to reply under a title that starts at the margin where
// its rows start.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "contacts/ChannelInvitation.h"
#include "contacts/ContactList.h"
#include "foundation/SystemHelper.h"
#include "hub/Tovik.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TableViewCell.h"
#include "testnet/LoginChannels.h"
#include "testnet/LoginServer.h"
#include "testnet/TestNetwork.h"
#include "ui/channels/ChannelViewController.h"
#include "ui/profile/ChannelProfileViewController.h"

// Last: it brings Xlib, whose macros (None, Always) would clash with the names above.
#include "ui/WindowProgramFixture.h"

namespace tovik {
namespace {

using WindowChannelInvitationTest = WindowProgramFixture;

TEST_F(WindowChannelInvitationTest, TheInvitationsReplyTitleStartsAtTheMarginOfItsRows) {
    const auto deck = signInToTheContacts("ann", R"({"clts":1,"contact_list":[]})");
    ASSERT_NE(deck, nullptr);
    waitForPointer();
    testnet::LoginChannel club;
    club.owner = "bob";
    ui_->network()->loginServers().channels()->add("club", club);
    // bob's invitation, as the service hands it over.
    Tovik::getContactList()->addIncomingChannelInvite(
        ChannelInvitation::initWithChannel("club", std::string("bob"), std::nullopt, std::string("ann"), 0));
    ASSERT_TRUE(installsFromTheMenu<ChannelViewController>(deck, "title_channels", "window-channel-invitation-list"));

    // The invitation row's picture button opens the channel's profile.
    const auto stack = deck->rootViewController();
    const std::string pictureButton = SystemHelper::localize("lable_view_profile", "%contactname%", "club");
    std::shared_ptr<ChannelProfileViewController> profile;
    ASSERT_TRUE(clickUntil([&] { return centreOfShown(ui_->findByLabel(pictureButton)); },
                           [&] {
                               kit::Clock::advance(0.1);
                               profile = std::dynamic_pointer_cast<ChannelProfileViewController>(stack->topViewController());
                               return profile != nullptr;
                           }))
        << ui_->tree();
    const std::string reply = SystemHelper::localize("replyto_channel_invitation");
    ASSERT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        return profile->isVisible() && centreOfText(reply) && profile->tableActions->numberOfRowsInSection(0) > 0;
    })) << ui_->tree();
    ASSERT_TRUE(wheelToText(centreOf(profile->view()), reply, 500)) << ui_->tree();
    settle();
    ui_->saveScreen("window-channel-invitation-reply");

    const auto title = std::dynamic_pointer_cast<kit::ui::Label>(ui_->findByText(reply));
    ASSERT_NE(title, nullptr);
    const auto row = profile->tableActions->cellForRowAtIndexPath({0, 0});
    ASSERT_NE(row, nullptr);
    // The rows' content (an icon, else the text) starts at the margin.
    const kit::Rect content = row->imageView->image ? inWindow(*row->imageView) : inWindow(*row->textLabel);
    EXPECT_EQ(inWindow(*title).x(), content.x()) << "the title starts with the rows";
    EXPECT_TRUE(showsWhole(*title));
}

}  // namespace
}  // namespace tovik
