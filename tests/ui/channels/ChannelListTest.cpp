/*
 * Checks how the channels tab turns contacts, invitations, settings and the message being heard
 * into table rows. A test usually signs in, fills the contact list, calls show() and reads the
 * titles or the typed cells. Later changes to the contacts reach the table through
 * updateContactList() followed by settle(), because rebuilds go through a queue. Spinners and the
 * busy look take a different path, through reloadData() or onMessageStateChanged(). The client,
 * the contact list and the configuration are reached through global accessors, so what a test sets
 * there is what the screen sees.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "config/TovikConfig.h"
#include "contacts/Channel.h"
#include "contacts/ChannelInvitation.h"
#include "contacts/ChannelProfile.h"
#include "contacts/ChannelUser.h"
#include "contacts/ContactList.h"
#include "contacts/Crosslink.h"
#include "contacts/ProfileList.h"
#include "contacts/User.h"
#include "foundation/ContainerElement.h"
#include "foundation/SystemHelper.h"
#include "foundation/Version.h"
#include "harness/UiHarness.h"
#include "ui/channels/ChannelTabFixture.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/clock/Clock.h"
#include "kit/ui/NavigationController.h"
#include "support/Eventually.h"
#include "ui/channels/ChannelMeshTableViewCell.h"
#include "ui/channels/ChannelTableViewCell.h"
#include "ui/channels/ChannelViewController.h"
#include "ui/common/SafeNavigationController.h"
#include "ui/contacts/ContactRequestTableViewCell.h"
#include "ui/talk/TalkViewController.h"
#include "voice/MessageInContext.h"
#include "voice/MessageManager.h"

namespace tovik {
namespace {

class ChannelListEnterpriseFixture : public ChannelListFixture {
protected:
    // TEST_F needs a fixture it can construct without arguments, so the flag for the enterprise
    // edition is bound in a subclass.
    ChannelListEnterpriseFixture() : ChannelListFixture(true) {}
};

TEST_F(ChannelListFixture, ChannelsReadByNameIgnoringCaseAndUsersAreLeftOut) {
    signIn();
    addChannel("beta");
    addChannel("Alpha");
    addChannel("gamma");
    auto user = std::make_shared<User>();
    // By name this user would come first, so a row for it would shift all the others.
    user->setName("aaron");
    Tovik::getContactList()->add(user);
    show();
    EXPECT_EQ(titles(), (std::vector<std::string>{"Alpha", "beta", "gamma"}));
    EXPECT_EQ(screen->indexOfContact("beta"), 1);
    // Sorting ignores case but this lookup does not: "beta" is found at 1, "Beta" is not found.
    EXPECT_EQ(screen->indexOfContact("Beta"), kNotFound);
    EXPECT_EQ(screen->lastIndex(), 2);
}

TEST_F(ChannelListFixture, OneInvitationShowsItsInviterOnTop) {
    signIn();
    addChannel("news");
    invite(1);
    show();
    EXPECT_EQ(titles(), (std::vector<std::string>{"invitation club0", "news"}));
    auto row = cellAt<ContactRequestTableViewCell>(0);
    ASSERT_TRUE(row);
    // The tag tells the two kinds of invitation row apart, as both use the same cell class: one
    // tag for a single invitation, another for the summary row.
    EXPECT_EQ(row->tag, ChannelViewController::kSingleInvitationTag);
    EXPECT_EQ(row->labelDetailText->text, SystemHelper::localize("label_invited_to_channel", "%user%", std::string("bob")));
    EXPECT_TRUE(row->labelCount->hidden);
    EXPECT_EQ(row->accessoryType, kit::ui::TableViewCellAccessoryType::DisclosureIndicator);
}

TEST_F(ChannelListFixture, SeveralInvitationsShowOneSummaryRowWithTheirCount) {
    signIn();
    addChannel("news");
    invite(3);
    show();
    EXPECT_EQ(titles(), (std::vector<std::string>{"invitation " + text("title_channel_invitations"), "news"}));
    auto row = cellAt<ContactRequestTableViewCell>(0);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->tag, ChannelViewController::kInvitationsSummaryTag);
    EXPECT_EQ(row->labelDetailText->text, text("label_tap_to_view"));
    EXPECT_FALSE(row->labelCount->hidden);
    // The count is followed by two blanks, which belong to the expected text.
    EXPECT_EQ(row->labelCount->text, "3  ");
    EXPECT_DOUBLE_EQ(screen->myTableView()->rectForRowAtIndexPath({0, 0}).height(), 53);
    ui.saveScreen("channels_tab_invitations");
}

TEST_F(ChannelListFixture, NoInvitationRowWithIncomingChannelsOffOrSignedOut) {
    signIn();
    addChannel("news");
    invite(2);
    TovikConfig::get()->setAllowIncomingChannels(false);
    show();
    EXPECT_EQ(titles(), (std::vector<std::string>{"news"}));

    TovikConfig::get()->setAllowIncomingChannels(true);
    Tovik::getClient()->signOut();
    // Signing out takes effect later, so the test waits for it. Rebuilding at once could still see
    // a signed-in client.
    ASSERT_TRUE(test::eventually([] { return !Tovik::getClient()->signedIn(); }));
    // Channel and invitations are put in again after the sign-out, so that a missing invitation
    // row comes from being signed out and not from an empty list.
    addChannel("news");
    invite(2);
    screen->updateContactList();
    settle();
    // Searching backwards from position 0 can match at the start alone, so this tests for the
    // prefix that titles() puts on invitation rows.
    for (const std::string& title : titles()) EXPECT_EQ(title.rfind("invitation", 0), std::string::npos) << title;
}

TEST_F(ChannelListEnterpriseFixture, TheEnterpriseEditionShowsNoInvitations) {
    signIn();
    addChannel("news");
    invite(2);
    show();
    EXPECT_EQ(titles(), (std::vector<std::string>{"news"}));
    EXPECT_TRUE(cellAt<ChannelMeshTableViewCell>(0));
}

TEST_F(ChannelListFixture, DescriptionShowsOnOneLineAndIsMeasuredTrimmed) {
    signIn();
    auto described = addChannel("club");
    auto profile = std::make_shared<ChannelProfile>("club");
    profile->setAbout("  Music all night\nlong  ");
    // The profile is stored before the first show, so the first build of the list can already find
    // the description.
    Tovik::getProfileList()->addProfile(profile, false);
    auto plain = addChannel("news");
    show();
    auto row = cellAt<ChannelTableViewCell>(0);
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->labelDescription->hidden);
    // Outer blanks are cut and the line break becomes a blank: "  Music all night\nlong  " shows
    // as "Music all night long". The height below is measured on this cleaned text, not on the raw
    // one.
    EXPECT_EQ(row->labelDescription->text, "Music all night long");
    EXPECT_FLOAT_EQ(described->descriptionHeight(),
                    57.0f + static_cast<float>(ChannelViewController::getStringHeight("Music all night long")));
    // Without a description the row stays at 53. With one it is 57 plus the height of the text, so
    // the description costs 4 more than its own height.
    EXPECT_FLOAT_EQ(plain->descriptionHeight(), 53.0f);
    EXPECT_TRUE(cellAt<ChannelTableViewCell>(1)->labelDescription->hidden);
    EXPECT_DOUBLE_EQ(screen->myTableView()->rectForRowAtIndexPath({0, 0}).height(), described->descriptionHeight());
}

TEST_F(ChannelListFixture, LoadingHeaderThenTheEmptyListMessage) {
    signIn();
    navigation = SafeNavigationController::initWithRootViewController(screen);
    screen->view();  // loaded, not yet shown: no rebuild asked for
    EXPECT_EQ(screen->myTableView()->tableHeaderView, screen->tableHeader());
    EXPECT_EQ(screen->labelTableHeader()->text, text("label_loading_channels"));
    EXPECT_EQ(screen->numberOfRowsInSection(*screen->myTableView(), 0), 0);
    // Becoming the root shows the screen, and that starts the first build. With no channels the
    // same header stays and its text changes from loading to empty.
    ui.setRootViewController(navigation);
    settle();
    EXPECT_EQ(screen->labelTableHeader()->text, text("empty_channel_list"));
    EXPECT_EQ(screen->myTableView()->tableHeaderView, screen->tableHeader());

    addChannel("news");
    screen->updateContactList();
    settle();
    // The header has to come off the table as soon as there is a row.
    EXPECT_EQ(screen->myTableView()->tableHeaderView, nullptr);
}

TEST_F(ChannelListEnterpriseFixture, AnEmptyEnterpriseListHasNoHeader) {
    signIn();
    show();
    // Unlike the standard edition, which keeps a header with a message above an empty list, this
    // edition shows none.
    EXPECT_EQ(screen->myTableView()->tableHeaderView, nullptr);
}

// Signed out: the sign-in's own server settings would replace the test's.
TEST_F(ChannelListEnterpriseFixture, SortByStatusPutsOnlineChannelsFirst) {
    Tovik::getClient();  // the hub takes its edition from the active account: none
    // Set after the client has started, because starting it sets the edition as well.
    Version::setMesh(true);
    addChannel("a", ContactStatusOffline);
    addChannel("b", ContactStatusOnline);
    addChannel("c", ContactStatusStandby);
    show();
    EXPECT_EQ(titles(), (std::vector<std::string>{"a", "b", "c"}));
    TovikConfig::get()->setServerSettings({{"sortChannelsByStatus", true}});
    screen->updateContactList();
    settle();
    // With the setting on, status decides before name: online "b", then standby "c", then offline
    // "a".
    EXPECT_EQ(titles(), (std::vector<std::string>{"b", "c", "a"}));
}

TEST_F(ChannelListEnterpriseFixture, EnterpriseRowShowsPowerButtonUsersIconAndCrosslink) {
    signIn();
    auto linked = addChannel("ops", ContactStatusOnline);
    linked->setIncomingCrosslink(Crosslink::create("x1", std::string("Acme"), std::string("http://127.0.0.1:1/logo.png")));
    auto fixed = addChannel("quiet", ContactStatusOffline);
    // This option, on an offline channel, takes the power button away, which gives the second row
    // its different look.
    fixed->setOptionNoDisconnect(true);
    show();
    auto row = cellAt<ChannelMeshTableViewCell>(0);
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->buttonConnect->hidden);
    // The label names what a tap would do, not the present state: an online channel offers to
    // disconnect.
    EXPECT_EQ(row->buttonConnect->accessibilityLabel, text("menu_disconnect_channel"));
    EXPECT_FALSE(row->imageUsers->hidden);
    EXPECT_FALSE(row->buttonCrosslink->hidden);
    auto noPower = cellAt<ChannelMeshTableViewCell>(1);
    ASSERT_TRUE(noPower);
    EXPECT_TRUE(noPower->buttonConnect->hidden);
    EXPECT_TRUE(noPower->imageUsers->hidden);
    // A row without a power button gets no delegate, so it has nobody to report a press to.
    EXPECT_TRUE(noPower->delegate.expired());

    // While a connect is pending the spinner shows, also without a power button.
    screen->setChannelAction(ChannelItem::initWithChannel(fixed, true));
    screen->reloadData();
    ui.pump();
    EXPECT_FALSE(cellAt<ChannelMeshTableViewCell>(1)->activityIndicator->hidden);
    ui.saveScreen("channels_tab_enterprise");
}

TEST_F(ChannelListFixture, PendingConnectShowsTheSpinnerUntilTheChannelIsOnline) {
    signIn();
    auto channel = addChannel("news");
    show();
    screen->setChannelAction(ChannelItem::initWithChannel(channel, true));
    // The pending channel is matched without regard to case, unlike indexOfContact().
    EXPECT_TRUE(screen->isBusyChannel("NEWS"));
    screen->reloadData();
    ui.pump();
    EXPECT_FALSE(cellAt<ChannelTableViewCell>(0)->activityIndicator->hidden);
    EXPECT_TRUE(cellAt<ChannelTableViewCell>(0)->buttonConnect->hidden);
    channel->setStatus(ContactStatusOnline);
    // Nothing is pumped or rebuilt after the status change. Being online is enough for the channel
    // to stop counting as busy and for the stored action to be gone.
    EXPECT_FALSE(screen->isBusyChannel("news"));
    EXPECT_EQ(screen->channelAction(), nullptr);
}

TEST_F(ChannelListFixture, TheChannelBeingHeardShowsTheBusyLookAtOnceAndWhenItScrollsIn) {
    signIn();
    auto news = addChannel("news", ContactStatusOnline);
    addChannel("club", ContactStatusOnline);
    invite(2);  // the summary row stays row 0 above the busy one
    show();
    hear(news, "lee");
    screen->onMessageStateChanged();
    // Row 0 is the invitation summary and the channels follow by name, "club" at 1 and "news" at
    // 2. The screen has to allow for the extra row when it looks up the cell of the channel being
    // heard.
    auto row = cellAt<ChannelTableViewCell>(2);
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->busy());
    EXPECT_EQ(row->labelDetailText->text, "00:07 - lee");
    EXPECT_EQ(screen->channelTableViewCell(), row);
    EXPECT_FALSE(cellAt<ChannelTableViewCell>(1)->busy());
    ui.saveScreen("channels_tab_busy_row");

    // A fresh cell for the row (as when it scrolls in) is made busy as it shows.
    screen->stopAnimationReceiving();
    // This ends the look of the row but leaves the message in context, which is why the reload
    // below makes the row busy again.
    EXPECT_FALSE(row->busy());
    screen->reloadData();
    ui.pump();
    EXPECT_TRUE(cellAt<ChannelTableViewCell>(2)->busy());

    // Changing the context is not enough by itself here. The screen is told through
    // onMessageStateChanged() and then lets go of its busy cell.
    Tovik::getClient()->getMessageManager()->setInContext(nullptr);
    screen->onMessageStateChanged();
    EXPECT_FALSE(cellAt<ChannelTableViewCell>(2)->busy());
    EXPECT_EQ(screen->channelTableViewCell(), nullptr);
}

TEST_F(ChannelListFixture, AMessageOfAChannelNotListedChangesNoRow) {
    signIn();
    addChannel("news", ContactStatusOnline);
    show();
    // This channel is never put on the contact list, so there is no row for it. The screen must
    // not fall back on another row.
    auto other = std::make_shared<Channel>();
    other->setName("elsewhere");
    hear(other, "lee");
    screen->onMessageStateChanged();
    EXPECT_FALSE(cellAt<ChannelTableViewCell>(0)->busy());
    EXPECT_EQ(screen->channelTableViewCell(), nullptr);
}

TEST_F(ChannelListFixture, RequestsDuringARebuildEndInTheLatestList) {
    signIn();
    show();
    for (int i = 0; i < 20; ++i) {
        // Numbers from 100 to 119 have the same length, so order by name is also the order of
        // adding.
        addChannel("c" + std::to_string(100 + i));
        screen->updateContactList();
        // Requests made during a rebuild are merged: 20 calls in a row may leave at most 2 entries
        // in the queue, yet the final list must hold all 20 channels.
        EXPECT_LE(screen->contactListQueueEntries(), 2);
    }
    settle();
    EXPECT_EQ(screen->lastIndex(), 19);
    EXPECT_EQ(screen->myTableView()->numberOfRowsInSection(0), 20);
}

TEST_F(ChannelListFixture, NoRebuildWhileEditing) {
    signIn();
    show();
    screen->tableInEditingMode = true;
    addChannel("news");
    screen->updateContactList();
    // A request during editing is dropped at once, not queued for later, so rows do not move under
    // the user's hand.
    EXPECT_EQ(screen->contactListQueueEntries(), 0);
    ui.pump();
    // -1 is the last index of an empty list: the new channel has not reached the screen.
    EXPECT_EQ(screen->lastIndex(), -1);
}

TEST_F(ChannelListFixture, TappingAChannelOpensItsTalkScreen) {
    signIn();
    addChannel("news");
    show();
    ASSERT_TRUE(ui.tap(screen->myTableView()->cellForRowAtIndexPath({0, 0})));
    ui.pump();
    auto talk = std::dynamic_pointer_cast<TalkViewController>(navigation->topViewController());
    ASSERT_TRUE(talk);
    EXPECT_EQ(talk->contact()->name(), "news");
}

TEST_F(ChannelListFixture, StoredScrollOffsetBeyondTheContentIsDropped) {
    signIn();
    TovikConfig::get()->setChannelTableOffset(5000);
    // The fixture's screen existed before the offset was stored, so a new one is made that starts
    // out with the 5000.
    screen = std::make_shared<ChannelViewController>();
    addChannel("news");
    show();
    EXPECT_DOUBLE_EQ(screen->myTableView()->contentOffset().y, 0);
    EXPECT_FLOAT_EQ(screen->lastTableContentOffset(), 0);
    // A second rebuild must not bring the dropped offset back.
    screen->updateContactList();
    settle();
    EXPECT_DOUBLE_EQ(screen->myTableView()->contentOffset().y, 0);
}

}  // namespace
}  // namespace tovik
