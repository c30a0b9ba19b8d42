/*
 * Drives the screen that lists incoming channel invitations and checks what accepting, declining
 * or reporting one does to the list, the navigation stack, the delegate and the joined channels. A
 * test puts invitations into the contact list, shows the screen, and then answers rows by calling
 * the screen's own callbacks as the pushed screens would. Results are read from four places: the
 * screen's rows, the recorded transitions, the delegate's counter and the test network's channel
 * table. Work moves on through ui.pump() and ui.advance(), and whatever depends on the network is
 * polled with test::eventually.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "contacts/Channel.h"
#include "contacts/ChannelInvitation.h"
#include "contacts/ContactList.h"
#include "foundation/SystemHelper.h"
#include "harness/UiHarness.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TransitionLog.h"
#include "support/Eventually.h"
#include "testnet/LoginChannels.h"
#include "testnet/LoginServer.h"
#include "testnet/SupernodeCommands.h"
#include "testnet/TestNetwork.h"
#include "ui/channels/InviteRequestsViewController.h"
#include "ui/common/EmptyViewController.h"
#include "ui/common/SafeNavigationController.h"
#include "ui/common/SelectionViewController.h"
#include "ui/profile/ChannelProfileViewController.h"

namespace tovik {
namespace {

// The password-only hash of "password".
constexpr const char* kHash = "5f4dcc3b5aa765d61d8327deb882cf99";

// Returned by value so that the fixture can hand it to the harness in its constructor's
// initializer list; the network has to be asked for before the harness is built.
test::UiHarness::Setup onTestnet() {
    test::UiHarness::Setup setup;
    setup.network = true;
    return setup;
}

class Opener : public InviteRequestsDelegate {
public:
    void inviteRequestsViewController(InviteRequestsViewController&) override { ++closed; }
    // A count and not a flag, so that a second report of the same closing shows up as 2.
    int closed = 0;
};

// ann signed in on the test network with bob's invitations to the open "club" and
// the protected "vault", both known to the service; the list pushed over a root.
class InviteRequests : public testing::Test {
protected:
    InviteRequests() : ui(onTestnet()) {}
    void SetUp() override {
        ASSERT_TRUE(ui.signIn("ann", "pw"));
        // The wait ends when the contact list carries time stamp 1. Invitations added before the
        // server's list has come could be lost when that list replaces the held one.
        ASSERT_TRUE(test::eventually([&] {
            ui.pump();
            return Tovik::getContactList()->getTimeStamp() == 1;
        }));
        testnet::LoginChannel club, vault;
        club.owner = vault.owner = "bob";
        vault.type = "protected";
        // The same hash that the tests put into the invitation to "vault", so joining with the
        // invitation's hash matches what the service holds.
        vault.passhash = kHash;
        ui.network()->loginServers().channels()->add("club", club);
        ui.network()->loginServers().channels()->add("vault", vault);
    }
    // Writes straight into ann's contact list, without the network. Leaving out the hash gives an
    // invitation without one, as the tests do for the open "club".
    void invite(const std::string& channel, std::optional<std::string> hash = std::nullopt) {
        Tovik::getContactList()->addIncomingChannelInvite(
            ChannelInvitation::initWithChannel(channel, std::string("bob"), std::move(hash), std::string("ann"), 0));
    }
    // Call it after the invitations are added. The root goes in first, so the stack is two deep
    // and a pop of the screen leaves the root behind.
    void show() {
        navigation = SafeNavigationController::initWithRootViewController(std::make_shared<EmptyViewController>());
        ui.setRootViewController(navigation);
        ui.pump();
        screen = std::make_shared<InviteRequestsViewController>();
        screen->delegate = opener;
        navigation->pushViewController(screen, false);
        ui.pump();
    }
    std::vector<std::string> rows() {
        std::vector<std::string> names;
        for (const auto& invitation : screen->inviteRequests()) names.push_back(invitation->channelName());
        return names;
    }
    // Opens the row's accept-or-decline list and answers it.
    void answer(int64_t row, int choice) {
        // Choice 0 accepts and 1 declines. The title is compared before the answer is given,
        // because the answer may remove the row that rows() is indexed with. A failed ASSERT here
        // returns from this helper and not from the calling test.
        screen->didSelectRowAtIndexPath(*screen->tableInviteRequests(), {0, row});
        ui.advance(0.5);
        auto chooser = std::dynamic_pointer_cast<SelectionViewController>(navigation->topViewController());
        ASSERT_TRUE(chooser);
        EXPECT_EQ(chooser->title, rows()[static_cast<size_t>(row)]);
        screen->selectionViewController(*chooser, choice);
        ui.pump();
    }
    // Searches from the newest record back, so earlier pops don't matter. False also comes back
    // when no pop was recorded; the test that expects false therefore checks the closing through
    // the delegate's count as well.
    static bool lastPopAnimated() {
        const auto& records = kit::ui::TransitionLog::records();
        for (auto it = records.rbegin(); it != records.rend(); ++it)
            if (it->kind == kit::ui::TransitionRecord::Kind::Pop) return it->animated;
        return false;
    }
    // Asks the service's side and not the local contact list: true once the channel's name is in
    // the network's table, false if it does not get there within the polling.
    bool subscribed(const std::string& channel) {
        return test::eventually([&] {
            ui.pump();
            return ui.network()->commands().channels().count(channel) != 0;
        });
    }

    // Declared first and so destroyed last: the controllers below are released while the harness
    // still exists.
    test::UiHarness ui;
    std::shared_ptr<SafeNavigationController> navigation;
    std::shared_ptr<InviteRequestsViewController> screen;
    std::shared_ptr<Opener> opener = std::make_shared<Opener>();
};

// With two invitations, accepting row 0 leaves ["club"]: the list stays on top, the chooser above
// it pops with animation, and the delegate hears nothing.
TEST_F(InviteRequests, AcceptingWhileOthersRemainConnectsWithTheHashOnceTheChannelIsAdded) {
    invite("vault", std::string(kHash));
    invite("club");
    show();
    ASSERT_EQ(rows(), (std::vector<std::string>{"vault", "club"}));
    ui.saveScreen("channel_invitations");
    answer(0, 0);
    EXPECT_EQ(rows(), std::vector<std::string>{"club"});
    EXPECT_EQ(navigation->topViewController(), screen);
    EXPECT_TRUE(lastPopAnimated());
    EXPECT_EQ(opener->closed, 0);
    // channelInviteAdd() keeps the accepted invitation until the event is handled, so its turning
    // empty marks the point after which the subscription is looked for.
    ASSERT_TRUE(test::eventually([&] {
        ui.pump();
        return !screen->channelInviteAdd();
    })) << "the channel-added event came";
    ASSERT_TRUE(subscribed("vault"));
    const auto vault = Tovik::getContactList()->getChannel("vault");
    ASSERT_TRUE(vault);
    // value_or turns a missing hash into a plain mismatch instead of reading an empty optional.
    EXPECT_EQ(vault->passwordOnlyHash().value_or(""), kHash);
}

// Accepting the last invitation takes the other path: the chooser's pop is not animated and the
// delegate is told once that the screen is done.
TEST_F(InviteRequests, AcceptingTheLastInvitationToAProtectedChannelClosesAndKeepsTheHash) {
    invite("vault", std::string(kHash));
    show();
    answer(0, 0);
    EXPECT_EQ(opener->closed, 1);
    EXPECT_FALSE(lastPopAnimated());
    EXPECT_TRUE(screen->returningToDelegate());
    // The screen no longer hears event 27: the hub joins with the hash it was given.
    ASSERT_TRUE(subscribed("vault"));
    // The local channel and its hash are polled separately from the subscription, which is a
    // record on the service's side.
    EXPECT_TRUE(test::eventually([&] {
        ui.pump();
        const auto vault = Tovik::getContactList()->getChannel("vault");
        return vault && vault->passwordOnlyHash().value_or("") == kHash;
    }));
    // Both ways of leaving are tried after the report; neither may tell the delegate again, so the
    // count stays at 1.
    screen->closeWindow();
    screen->onBackPressed();
    EXPECT_EQ(opener->closed, 1);
}

TEST_F(InviteRequests, DecliningRemovesTheInvitationAndTheLastOneClosesTheScreen) {
    invite("club");
    invite("vault", std::string(kHash));
    show();
    // Row 1 goes first: ["club", "vault"] becomes ["club"], which leaves the delegate alone.
    // Declining row 0 then empties the list, and that is what closes the screen.
    answer(1, 1);
    EXPECT_EQ(rows(), std::vector<std::string>{"club"});
    EXPECT_EQ(opener->closed, 0);
    answer(0, 1);
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(opener->closed, 1);
    // A declined channel must not end up in the contact list, and its invitation must be gone from
    // there as well as from the screen.
    EXPECT_FALSE(Tovik::getContactList()->getChannel("club"));
    EXPECT_EQ(Tovik::getContactList()->getIncomingChannelInvites()->size(), 0);
}

TEST_F(InviteRequests, TheProfileOpensFromTheRowAndAReportRemovesTheInvitation) {
    invite("club");
    invite("vault", std::string(kHash));
    show();
    auto cell = std::dynamic_pointer_cast<ChannelTableViewCell>(
        screen->tableInviteRequests()->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->labelTitleText->text, "club");
    screen->channelCellProfilePressed(*cell);
    ui.advance(0.5);
    auto profile = std::dynamic_pointer_cast<ChannelProfileViewController>(navigation->topViewController());
    ASSERT_TRUE(profile);
    ASSERT_TRUE(profile->invitation());
    EXPECT_EQ(profile->invitation()->channelName(), "club");
    EXPECT_TRUE(profile->slideMenuButtonHidden);
    // The profile's answer is delivered by calling the screen's delegate method, so no button in
    // the profile is needed. A result of 0 is not the reported one: the profile closes and both
    // rows stay.
    screen->channelProfileViewController(*profile, 0);
    ui.pump();
    EXPECT_EQ(rows().size(), 2u) << "another answer leaves the invitation";
    EXPECT_EQ(navigation->topViewController(), screen);

    // The cell is fetched again after the profile has closed, so that the press comes from the
    // cell the table holds now.
    cell = std::dynamic_pointer_cast<ChannelTableViewCell>(screen->tableInviteRequests()->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    screen->channelCellProfilePressed(*cell);
    ui.advance(0.5);
    profile = std::dynamic_pointer_cast<ChannelProfileViewController>(navigation->topViewController());
    ASSERT_TRUE(profile);
    screen->channelProfileViewController(*profile, InviteRequestsViewController::kResultReported);
    ui.pump();
    // The report removes just the invitation whose profile was open. "vault" is still waiting, so
    // the screen stays and the delegate is not told.
    EXPECT_EQ(rows(), std::vector<std::string>{"vault"});
    EXPECT_EQ(opener->closed, 0);
}

TEST_F(InviteRequests, SignedOutTheListIsEmptyAndBackLeavesOnce) {
    invite("club");
    // Set between adding the invitation and showing the screen: the contact list holds "club", yet
    // the signed-out screen must show no rows.
    Tovik::getClient()->setSignedIn(false);
    show();
    EXPECT_TRUE(rows().empty());
    // There is no row 0 in the empty list, so the call must leave the screen on top and push no
    // chooser.
    screen->showStatusSelection(0);
    ui.pump();
    EXPECT_EQ(navigation->topViewController(), screen);
    // Three requests to leave in a row must take one screen off the stack. Leaving this way is not
    // reported, so closed stays 0.
    screen->onBackPressed();
    screen->onBackPressed();
    screen->closeWindow();
    ui.advance(0.5);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_EQ(opener->closed, 0);
    // The client is reached through a static accessor, so its flag is put back before the fixture
    // is torn down.
    Tovik::getClient()->setSignedIn(true);
}

}  // namespace
}  // namespace tovik
