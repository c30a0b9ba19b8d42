/*
 * Drives the channels tab by making the calls that its table, cells, prompts and choosers make,
 * then checks the screen, the navigation stack and the contact list. Signing in comes first,
 * because the server's list replaces the held one; channels and invitations go in after that, and
 * the tab is shown last. The list is rebuilt in the background, so a change made later needs an
 * event or an update call, and then a pump, a settle or a poll before the rows are read.
 */
#include "ui/channels/ChannelTabFixture.h"

#include "foundation/StringHelper.h"
#include "hub/events/Event.h"
#include "hub/events/NoticeEvents.h"
#include "support/Eventually.h"
#include "support/HeldCommandThread.h"
#include "testnet/LoginChannels.h"
#include "testnet/SupernodeCommands.h"
#include "testnet/TestNetwork.h"
#include "ui/channels/AddChannelViewController.h"
#include "ui/channels/InviteRequestsViewController.h"
#include "ui/channels/SelectChannelViewController.h"
#include "ui/common/AlertPromptView.h"
#include "ui/common/SelectionViewController.h"
#include "ui/profile/ChannelProfileViewController.h"

namespace tovik {
namespace {

// The channels tab signed in, with the rows' buttons and the screens they open.
class ChannelTabActions : public ChannelListFixture {
protected:
    // Pumps after sending, so that a reaction queued by the event has run before the caller looks.
    void send(std::shared_ptr<const Event> event) {
        Tovik::getClient()->sendEvent(std::move(event));
        ui.pump();
    }
    // Null when the top screen is of another type, so asserting the result checks which screen is
    // open.
    template <class Screen>
    std::shared_ptr<Screen> top() {
        return std::dynamic_pointer_cast<Screen>(navigation->topViewController());
    }
    // Calls the table's delegate method directly. It pumps but does not settle, so a rebuild may
    // still be running on return.
    void tapRow(int64_t row) {
        screen->didSelectRowAtIndexPath(*screen->myTableView(), {0, row});
        ui.pump();
    }
    // Also false when the row has no channel cell, so a false result does not prove that the row
    // exists.
    bool spinnerShown(int64_t row) {
        auto cell = cellAt<ChannelTableViewCell>(row);
        return cell && !cell->activityIndicator->hidden;
    }
    // Asks the account's list and not the table: a row can vanish while its invitation is still
    // held.
    bool invited(const std::string& name) {
        const auto invites = Tovik::getContactList()->getIncomingChannelInvites();
        for (const auto& invitation : invites->getArray())
            if (invitation->channelName() == name) return true;
        return false;
    }
    // Empty when there is no button at all, so comparing with an expected title also covers a
    // missing button.
    std::string rightTitle() {
        const auto item = screen->navigationItem()->rightBarButtonItem();
        return item ? item->title : std::string();
    }
};

TEST_F(ChannelTabActions, TheConnectButtonShowsTheSpinnerUntilTheStatusFollows) {
    struct Case {
        const char* name;
        int status;
        bool connecting;
        int reached;
    };
    // The index of a case doubles as its row: alpha is row 0 and beta row 1. Alpha starts offline
    // and is done once online; beta goes the other way.
    const Case cases[] = {{"alpha", ContactStatusOffline, true, ContactStatusOnline},
                          {"beta", ContactStatusOnline, false, ContactStatusOffline}};
    signIn();
    for (const Case& c : cases) addChannel(c.name, c.status);
    show();
    for (int64_t row = 0; row < 2; ++row) {
        const Case& c = cases[row];
        SCOPED_TRACE(c.name);
        auto cell = cellAt<ChannelTableViewCell>(row);
        ASSERT_TRUE(cell);
        // Held until the first look: the row reads the channel's state from the list the
        // hub writes, and the hub's answer to the press could have moved it.
        test::HeldCommandThread held(*Tovik::getClient());
        ASSERT_TRUE(held.holds());
        screen->channelCellConnectPressed(*cell);
        // Only a layout pass, so the row is read before a pump can run other queued work.
        screen->myTableView()->layoutIfNeeded();
        ASSERT_TRUE(screen->channelAction());
        EXPECT_EQ(screen->channelAction()->connecting, c.connecting);
        EXPECT_TRUE(spinnerShown(row));
        held.release();
        // The hub's own answer to the press may move the status, before the test sets
        // where it ends or (late, under load) after it: then the test sets it again.
        EXPECT_TRUE(test::eventually([&] {
            Tovik::getContactList()->getChannel(c.name)->setStatus(c.reached);
            // The event makes the tab look at the status again: alpha, pressed to connect, is
            // finished at online, and beta, pressed to disconnect, at offline.
            send(Event::initWithType(EVENT_MESSAGE_STATE_CHANGED));
            return screen->channelAction() == nullptr;
        }));
        EXPECT_FALSE(spinnerShown(row));
    }
}

TEST_F(ChannelTabActions, ARefusedPasswordPromptsForTheNamedChannel) {
    signIn();
    addChannel("news");
    auto locked = addChannel("vault");
    show();
    locked->setInvalidPassword(true);
    // The event carries only the name. The tab has to find the channel by it, which the pointer
    // comparison below confirms.
    send(ObjectEvent::initWithType(INVALID_CHANNEL_PASSWORD, std::any(std::string("vault"))));
    ASSERT_TRUE(screen->alertPrompt());
    ASSERT_TRUE(screen->channelAction());
    EXPECT_EQ(screen->channelAction()->channel, locked);
    ui.pump();
    EXPECT_TRUE(spinnerShown(1));

    // Cancelling must drop the pending action along with the prompt, or the row's spinner would
    // keep turning.
    screen->alertFinished(screen->alertPrompt()->cancelButtonIndex, *screen->alertPrompt());
    ui.pump();
    EXPECT_EQ(screen->alertPrompt(), nullptr);
    EXPECT_EQ(screen->channelAction(), nullptr);
    EXPECT_FALSE(spinnerShown(1));

    // From the row: the refused password asks again; OK connects with it and tries
    // once more half a second later, which asks again while it is still refused.
    screen->channelCellConnectPressed(*cellAt<ChannelTableViewCell>(1));
    // A copy of the pointer keeps the prompt alive while alertFinished makes the screen let go of
    // it.
    auto prompt = screen->alertPrompt();
    ASSERT_TRUE(prompt);
    ui.saveScreen("channels_tab_password");
    ASSERT_TRUE(ui.type("secret"));
    screen->alertFinished(AlertPromptView::kAcceptButtonIndex, *prompt);
    EXPECT_EQ(screen->alertPrompt(), nullptr);
    ASSERT_TRUE(test::eventually([&] { return !locked->isPasswordInvalid(); }));
    EXPECT_TRUE(locked->passwordOnlyHash().has_value());
    // Refused again before the retry is due, so the retry finds the flag set and has a reason to
    // ask.
    locked->setInvalidPassword(true);
    // The delay is split to pin down its end: with half a second, nothing may show after 0.4 and
    // the prompt must be there at 0.5.
    ui.advance(ChannelViewController::kPasswordRetrySeconds - 0.1);
    EXPECT_EQ(screen->alertPrompt(), nullptr);
    ui.advance(0.1);
    EXPECT_TRUE(screen->alertPrompt());
}

TEST_F(ChannelTabActions, NoPromptOverTheTalkScreen) {
    signIn();
    auto locked = addChannel("vault");
    show();
    tapRow(0);
    ASSERT_TRUE(top<TalkViewController>());
    locked->setInvalidPassword(true);
    // The refused flag and a pending action are both in place, so the talk screen on top is what
    // holds the prompt back.
    screen->setChannelAction(ChannelItem::initWithChannel(locked, true));
    screen->getPasswordForChannel();
    EXPECT_EQ(screen->alertPrompt(), nullptr);
}

TEST_F(ChannelTabActions, ASingleInvitationIsDeclinedOrAcceptedFromTheChooser) {
    signIn();
    addChannel("news");
    // The third argument is the password hash that the channel must carry once the invitation is
    // accepted.
    auto invitation = ChannelInvitation::initWithChannel("club", std::string("bob"), std::string("c0ffee"),
                                                         std::string("ann"), 0);
    Tovik::getContactList()->addIncomingChannelInvite(invitation);
    show();
    tapRow(0);
    auto chooser = top<SelectionViewController>();
    ASSERT_TRUE(chooser);
    EXPECT_EQ(chooser->title, "club");
    // The order matters: the answers below are given by index, 0 to accept and 1 to decline.
    EXPECT_EQ(chooser->arraySelections, (std::vector<std::string>{text("accept"), text("decline")}));
    ui.saveScreen("channels_tab_invitation_answers");
    screen->selectionViewController(*chooser, 1);
    settle();
    EXPECT_EQ(navigation->topViewController(), screen);
    EXPECT_FALSE(invited("club"));
    EXPECT_EQ(titles(), (std::vector<std::string>{"news"}));
    EXPECT_EQ(screen->channelInviteAdd(), nullptr);

    // Now accepted: the login servers know the channel, so adding it succeeds.
    testnet::LoginChannel directoryEntry;
    // Owner and hash repeat those of the invitation, so the entry describes the same channel.
    directoryEntry.owner = "bob";
    directoryEntry.type = "protected";
    directoryEntry.passhash = "c0ffee";
    ui.network()->loginServers().channels()->add("club", directoryEntry);
    Tovik::getContactList()->addIncomingChannelInvite(invitation);
    // The tab is already showing, so the invitation put back needs a rebuild before row 0 is its
    // row again.
    screen->updateContactList();
    settle();
    tapRow(0);
    chooser = top<SelectionViewController>();
    ASSERT_TRUE(chooser);
    screen->selectionViewController(*chooser, 0);
    // Kept until the server adds the channel, whose answer a pump may already bring.
    EXPECT_EQ(screen->channelInviteAdd(), invitation);
    settle();
    EXPECT_FALSE(invited("club"));
    // The server adds the channel: the tab connects it with the invitation's hash and opens it.
    ASSERT_TRUE(test::eventually([&] {
        // Each try moves the clock on by 0.1 seconds, so timers and transitions progress while the
        // server's answer is awaited.
        ui.advance(0.1);
        return top<TalkViewController>() != nullptr;
    }));
    const auto club = Tovik::getContactList()->getChannel("club");
    ASSERT_TRUE(club);
    EXPECT_EQ(club->passwordOnlyHash(), std::optional<std::string>("c0ffee"));
    EXPECT_EQ(screen->channelInviteAdd(), nullptr);
    // The supernode is asked for the channel with the invitation's hash bound to ann
    // (the list's own subscription of the new channel may come first, without one).
    const auto hashAsked = [&] {
        const auto asked = ui.network()->commands().channels();
        const auto found = asked.find("club");
        return found == asked.end() ? std::string() : found->second;
    };
    ASSERT_TRUE(test::eventually([&] {
        ui.pump();
        return !hashAsked().empty();
    }));
    // The bound hash is the MD5 of the invitation's hash followed by the user name in capitals:
    // "c0ffee" and "ann" give "c0ffeeANN".
    EXPECT_EQ(hashAsked(), StringHelper::md5hex("c0ffeeANN"));
}

TEST_F(ChannelTabActions, TheSummaryRowOpensTheInvitationList) {
    signIn();
    // More than one invitation is folded into a single summary row, so row 0 stands for all three.
    invite(3);
    show();
    tapRow(0);
    auto list = top<InviteRequestsViewController>();
    ASSERT_TRUE(list);
    list->closeWindow();
    ui.pump();
    EXPECT_EQ(navigation->topViewController(), screen);
}

TEST_F(ChannelTabActions, SignedOutInvitationRowsDoNothing) {
    signIn();
    invite(1);
    show();
    // No event is sent, so the row is still there to tap and its handlers themselves must check
    // the sign-in state.
    Tovik::getClient()->setSignedIn(false);
    tapRow(0);
    screen->accessoryButtonTappedForRowWithIndexPath(*screen->myTableView(), {0, 0});
    EXPECT_EQ(navigation->topViewController(), screen);
    Tovik::getClient()->setSignedIn(true);
}

TEST_F(ChannelTabActions, TheDisclosureOfAnInvitationOpensItsProfile) {
    signIn();
    invite(1);
    show();
    screen->accessoryButtonTappedForRowWithIndexPath(*screen->myTableView(), {0, 0});
    auto profile = top<ChannelProfileViewController>();
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->mode(), 1);
    EXPECT_TRUE(profile->slideMenuButtonHidden);
    // Only the invitation was added, not a channel, so the profile has to carry the invitation
    // itself.
    ASSERT_TRUE(profile->invitation());
    // Back from a profile whose channel is not in the list: the list stays on top.
    profile->answer(2);
    ui.pump();
    EXPECT_EQ(navigation->topViewController(), screen);
}

TEST_F(ChannelTabActions, EditModeHidesTheSummaryRowAndEndsWhenTheLastChannelGoes) {
    signIn();
    addChannel("alpha");
    addChannel("beta");
    addChannel("gamma");
    // The invitations put a summary row above the channels. Edit mode drops it, which moves the
    // channels up to rows 0 to 2.
    invite(3);
    show();
    EXPECT_EQ(rightTitle(), text("button_edit"));
    screen->editButtonPressed();
    ui.pump();
    EXPECT_TRUE(screen->tableInEditingMode);
    // The screen's flag and the table's own editing state are separate and must change together.
    EXPECT_TRUE(screen->myTableView()->isEditing());
    EXPECT_EQ(rightTitle(), text("button_done"));
    EXPECT_EQ(titles(), (std::vector<std::string>{"alpha", "beta", "gamma"}));
    ui.saveScreen("channels_tab_editing");
    auto& table = *screen->myTableView();
    // Every row moves aside for its editing control, the last one too, which the
    // screen asks not to indent.
    for (int64_t row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        const auto cell = table.cellForRowAtIndexPath({0, row});
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->shouldIndentWhileEditing, row != 2);
        ASSERT_TRUE(cell->editingControl());
        EXPECT_EQ(cell->contentView->frame().x(), kit::ui::TableViewCell::kEditingIndent);
    }
    // Row 0 is deleted each time: the rest move up, so alpha, beta and gamma go in turn.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(screen->canEditRowAtIndexPath(table, {0, 0}));
        screen->commitEditingStyle(table, kit::ui::CellEditingStyle::Delete, {0, 0});
    }
    ui.pump();
    // The invitations are still held, but with no channel left to delete the tab leaves edit mode
    // by itself.
    EXPECT_FALSE(screen->tableInEditingMode);
    EXPECT_FALSE(table.isEditing());
    EXPECT_EQ(rightTitle(), text("button_edit"));
    EXPECT_TRUE(test::eventually([&] {
        ui.pump();
        return Tovik::getContactList()->getChannel("alpha") == nullptr;
    })) << "the hub takes the channel out of the account's list";
}

TEST_F(ChannelTabActions, DoneBringsTheSummaryRowBack) {
    signIn();
    addChannel("alpha");
    invite(2);
    show();
    auto& table = *screen->myTableView();
    EXPECT_FALSE(screen->canEditRowAtIndexPath(table, {0, 0})) << "the summary row";
    screen->editButtonPressed();
    ui.pump();
    EXPECT_EQ(titles(), (std::vector<std::string>{"alpha"}));
    EXPECT_EQ(screen->editingStyleForRowAtIndexPath(table, {0, 0}), kit::ui::CellEditingStyle::Delete);
    // The same button ends edit mode. The summary row returns through a rebuild, hence the settle.
    screen->editButtonPressed();
    settle();
    EXPECT_FALSE(table.isEditing());
    EXPECT_EQ(titles(), (std::vector<std::string>{"invitation " + text("title_channel_invitations"), "alpha"}));
}

TEST_F(ChannelTabActions, ASwipedInvitationIsDeclined) {
    signIn();
    addChannel("alpha");
    invite(1);
    show();
    auto& table = *screen->myTableView();
    // A swipe calls begin, commit and end in this order. The single-cell flag is set by the first
    // and must be cleared after the last.
    screen->willBeginEditingRowAtIndexPath(table, {0, 0});
    EXPECT_TRUE(screen->singleCellEdit);
    screen->commitEditingStyle(table, kit::ui::CellEditingStyle::Delete, {0, 0});
    screen->didEndEditingRowAtIndexPath(table, {0, 0});
    ui.pump();
    EXPECT_FALSE(screen->singleCellEdit);
    // The helper numbers its channels from 0, so the only invitation is for "club0".
    EXPECT_FALSE(invited("club0"));
    EXPECT_EQ(titles(), (std::vector<std::string>{"alpha"}));
}

TEST_F(ChannelTabActions, AChooserAnswerForAChannelNotYetListedOnlyReloads) {
    signIn();
    addChannel("news");
    show();
    // Each push shows before the next is taken.
    const auto open = [&] {
        screen->onFindCreateButton();
        ui.advance(kFastSeconds);
    };
    open();
    auto chooser = top<SelectChannelViewController>();
    ASSERT_TRUE(chooser);
    EXPECT_EQ(chooser->title, text("button_add_channel"));
    // A channel added from the search: the chooser reports it.
    auto addFromSearch = [&](const std::string& name) {
        auto shown = top<SelectChannelViewController>();
        ASSERT_TRUE(shown);
        shown->didSelectRowAtIndexPath(*shown->tableSelection(), {0, 0});
        ui.advance(kFastSeconds);
        auto search = top<AddChannelViewController>();
        ASSERT_TRUE(search);
        search->closeWindow(1, name);
        ui.pump();
    };
    // This name is not in the contact list, so there is no channel to open and the tab comes back
    // on top.
    addFromSearch("elsewhere");
    EXPECT_EQ(navigation->topViewController(), screen);

    open();
    // This one is listed, so the same path ends on its talk screen.
    addFromSearch("news");
    EXPECT_TRUE(top<TalkViewController>());
}

}  // namespace
}  // namespace tovik
