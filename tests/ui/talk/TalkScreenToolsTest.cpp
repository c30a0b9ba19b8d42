// The talk screen's tools button and its panels: the moderator tools of channel
// staff with their actions and the private talk, the selection, untrusted-user
// and conversation menus, and the checks that follow the user's role.
#include <gtest/gtest.h>

#include "TalkScreenFixture.h"
#include "config/TovikConfig.h"
#include "contacts/ChannelUser.h"
#include "contacts/Conversation.h"
#include "contacts/ProfileList.h"
#include "contacts/SelectedContact.h"
#include "contacts/UserProfile.h"
#include "foundation/SystemHelper.h"
#include "foundation/Version.h"
#include "history/HistoryItemLocation.h"
#include "kit/log/Log.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/TextField.h"
#include "ptt/PTTController.h"
#include "support/Eventually.h"
#include "ui/contacts/CreateConversationViewController.h"
#include "ui/moderation/ModeratorToolsSelectionEntry.h"
#include "ui/profile/UserProfileViewController.h"

namespace tovik {
namespace {

// Puts a talk screen on the navigation stack, brings out its tools and menus, and reads back panel
// positions, row types and the state of the contact. A test first gives the channel or
// conversation its roles, options and status, then calls show(), since the tool kind is worked out
// from that state and later changes are taken up only after setToolMenu(). Panels are opened by a
// tap or by the screen's own show call, and settle() lets their motion end before anything is
// read. Tools and rows are mostly handed straight to the screen's delegate methods, which skips
// the panel's own buttons. The selection, untrusted-user and conversation menus all use the one
// panel viewModeratorSelections, so its rows belong to whichever menu opened last.
constexpr int64_t kAdHocConversations = 4;

// The signed-in user is alice in these tests, so a role given to "alice" on news is the role of
// the user at the screen.
class TalkScreenToolsTest : public test::TalkScreenFixture {
protected:
    // The base SetUp has to come first, because it provides the hub that takes the name.
    void SetUp() override {
        TalkScreenFixture::SetUp();
        hub->setUsername("alice");
    }
    // news with alice as its owner (the moderator tools' user).
    std::shared_ptr<TalkViewController> showAsOwner() {
        // Both settings are made before show(), so the screen's first tool kind is already that of
        // an owner.
        news->setIsMine(true);
        news->setChannelOptions(ChannelOptionKurat);
        return show(news);
    }
    // Each step of a panel's motion starts when the one before has ended.
    void settle() {
        // Five advances of 0.1 s let up to five chained steps run, 0.5 s in all. The tools panel
        // needs about 0.3 s of that: 0.2 s for the slide and 0.1 s for the bounce.
        for (int step = 0; step < 5; ++step) ui.advance(0.1);
    }
    // A closed panel is taken out of its superview, so the position alone would not do. During the
    // bounce y is -5 and the panel counts as not open, which is why callers settle first.
    bool panelOpen(const std::shared_ptr<kit::ui::View>& panel) const {
        return panel->superview() != nullptr && panel->frame().y() == 0;
    }
    // Gives the rows from top to bottom, so comparing with a list checks the order as well as the
    // choice of rows. Call it after a menu has been opened, as the panel is shared.
    std::vector<int> rowTypes(const TalkViewController& talk) const {
        std::vector<int> types;
        for (const auto& row : talk.layout()->viewModeratorSelections->rows()) types.push_back(row.type());
        return types;
    }
    // ben listens on news; a muted name is a role of the online user.
    std::shared_ptr<ChannelUser> benOnline() {
        // The returned object is the one placed in the online list, so a test can watch its role
        // bits change when a tool is used.
        auto ben = ChannelUser::initWithName("ben");
        const std::vector<std::shared_ptr<ChannelUser>> users{ben};
        news->setOnlineUserList(&users);
        return ben;
    }
    // Names the last speaker only. A message to rate needs setLastActiveVid() as well.
    void spoke(const std::string& author) { news->setLastAuthor(author, std::nullopt, std::nullopt, 0, nullptr); }
    // Calls the screen as the tools panel's delegate would be called. The duration of -1 goes with
    // tools that have no time limit.
    void tool(TalkViewController& talk, const std::string& user, int type, double duration = -1) {
        talk.moderatorToolsView(*talk.layout()->viewModeratorTools, user, type, duration);
    }
};

TEST_F(TalkScreenToolsTest, AModeratorOnAnOfflineChannelOpensNothingAndIsFreeAtOnce) {
    // The role alone would bring the tools, so the offline status on the next line is what decides
    // here.
    news->addModerator("alice");
    news->setStatus(ContactStatusOffline);
    const auto talk = show(news);
    EXPECT_EQ(talk->toolMenu(), ToolMenuNone) << "the tools need the channel online";
    // Asks for the panel directly, past the button. The call has to give up without staying busy,
    // because the busy state is otherwise ended by the last step of an animation that never starts
    // here.
    talk->showModeratorToolsAndForceHidden(false);
    EXPECT_FALSE(talk->moderatorToolsBusy());
    EXPECT_FALSE(talk->layout()->viewModeratorTools->visible());
    EXPECT_EQ(talk->layout()->viewModeratorTools->superview(), nullptr);
}

TEST_F(TalkScreenToolsTest, TheToolsSlideOpenWithABounceAndCloseTheUntrustedMenuFirst) {
    // The last speaker and the message id together make up the message that the untrusted menu
    // offers to rate.
    spoke("ben");
    news->setLastActiveVid("v1");
    const auto talk = showAsOwner();
    ASSERT_EQ(talk->toolMenu(), ToolMenuModeratorTools);
    const auto& l = *talk->layout();
    // Opened by a direct call, because for an owner the button itself leads to the moderator
    // tools.
    talk->showUntrustedMenuAndForceHidden(false);
    settle();
    ASSERT_TRUE(panelOpen(l.viewModeratorSelections));
    EXPECT_EQ(rowTypes(*talk), std::vector<int>{MenuRowRate});

    ASSERT_TRUE(ui.tapIdentifier("label_moderator_tools2")) << ui.tree();
    // Busy from the tap until the bounce has ended.
    EXPECT_TRUE(talk->moderatorToolsBusy());
    // The panel lies over the talk button, so the button is hidden from accessibility until the
    // panel closes again.
    EXPECT_TRUE(l.buttonPressToTalk->accessibilityElementsHidden);
    // The frame holds its end value as soon as the slide begins, so y is 0 here although the
    // motion still runs. Only the busy state tells the two apart.
    EXPECT_EQ(l.viewModeratorTools->frame().y(), 0);
    // Exactly the length of the slide. A longer step could run past the bounce and miss the -5.
    ui.advance(0.2);
    EXPECT_EQ(l.viewModeratorTools->frame().y(), -5) << "opened in 0.2 s, then the bounce up";
    EXPECT_TRUE(talk->moderatorToolsBusy());
    ui.advance(0.1);
    EXPECT_EQ(l.viewModeratorTools->frame().y(), 0);
    EXPECT_FALSE(talk->moderatorToolsBusy()) << "free once the second bounce block ran";
    EXPECT_TRUE(panelOpen(l.viewModeratorTools));
    // The other menu has closed within the same 0.3 s, so one tap swaps the panels without a
    // second wait.
    EXPECT_FALSE(panelOpen(l.viewModeratorSelections)) << "the untrusted menu closed";
    EXPECT_TRUE(l.viewTransparent->userInteractionEnabled);
    ui.saveScreen("talk-moderator-tools");

    // The same button closes the panel, and everything changed on opening has to be turned back:
    // the superview, the accessibility of the talk button and the touches of the transparent view.
    ASSERT_TRUE(ui.tapIdentifier("label_moderator_tools2"));
    settle();
    EXPECT_FALSE(l.viewModeratorTools->visible());
    EXPECT_EQ(l.viewModeratorTools->superview(), nullptr);
    EXPECT_FALSE(l.buttonPressToTalk->accessibilityElementsHidden);
    EXPECT_FALSE(l.viewTransparent->userInteractionEnabled);
}

TEST_F(TalkScreenToolsTest, BlockingOrMutingTheLastSpeakerForgetsThemWhateverTheCase) {
    const auto talk = showAsOwner();
    // The last speaker is set anew in each round, since the tool before has cleared it.
    for (const int code : {ModeratorToolBlock, ModeratorToolMute, ModeratorToolMuteFor, ModeratorToolBlockFor}) {
        SCOPED_TRACE(code);
        talk->setLastChannelUser("Ben");
        // The names differ in case from each other and from the "ben" checked below. The
        // comparison with ModeratorToolMuteFor relies on the two timed tools having higher codes
        // than the untimed ones, so that they get 600 and the others -1.
        tool(*talk, "bEN", code, code >= ModeratorToolMuteFor ? 600 : -1);
        EXPECT_TRUE(talk->lastChannelUser().empty());
    }
    // The rounds add up: after the loop ben is both blocked and muted, under a third spelling of
    // the name.
    EXPECT_TRUE(news->isUserBlockedEx("ben"));
    EXPECT_TRUE(news->isUserMutedEx("ben"));
    talk->setLastChannelUser("ben");
    // The counterpart to the loop: clearing the last speaker without comparing names would pass
    // every round above and fail here.
    tool(*talk, "amy", ModeratorToolBlock);
    EXPECT_EQ(talk->lastChannelUser(), "ben") << "another user stays the last speaker";
}

TEST_F(TalkScreenToolsTest, ToolsOnTheLastSpeakerNeedAName) {
    const auto talk = showAsOwner();
    // Without a last speaker the tools can arrive with an empty name. It must not end up as an
    // entry in the channel's lists.
    tool(*talk, "", ModeratorToolMute);
    tool(*talk, "", ModeratorToolBlock);
    EXPECT_TRUE(news->getBlockedUsersEx().empty());
    EXPECT_FALSE(news->isUserMutedEx(""));
}

TEST_F(TalkScreenToolsTest, UnmutingTakesBothTheRecordAndTheMutedName) {
    // Muting leaves two marks, a record on the channel and the muted bit in the role of the online
    // user. The test needs an online object to see the second one.
    const auto ben = benOnline();
    const auto talk = showAsOwner();
    tool(*talk, "ben", ModeratorToolMute);
    // An assertion on the starting state: were the bit never set, the check after unmuting would
    // pass without proving anything.
    ASSERT_TRUE(ben->role() & ChannelRoleMuted);
    tool(*talk, "ben", ModeratorToolUnmute);
    EXPECT_FALSE(news->isUserMutedEx("ben"));
    EXPECT_FALSE(ben->role() & ChannelRoleMuted);
}

TEST_F(TalkScreenToolsTest, SwitchingTheMutingOfUntrustedUsersTurnsTheListsChannel) {
    const auto talk = showAsOwner();
    // The tool takes no name and no wanted state, so it flips the channel's present setting: off
    // to on here, and back to off with the second call.
    tool(*talk, "", ModeratorToolMuteAllUntrusted);
    EXPECT_TRUE(news->muteAllUntrusted());
    tool(*talk, "", ModeratorToolMuteAllUntrusted);
    EXPECT_FALSE(news->muteAllUntrusted());
}

TEST_F(TalkScreenToolsTest, TalkingToAUserOutsideTheListShowsTheBannerAndTargetsTheAdminSubchannel) {
    const auto profile = UserProfile::initWithContactName("zed");
    // The profile is put in the list before the talk starts, so that the talk can pick it up by
    // name. The comparison below is by pointer: it must be this object and not a new one.
    ASSERT_TRUE(Tovik::getProfileList()->addProfile(profile, false));
    const auto talk = showAsOwner();
    const auto& l = *talk->layout();
    // zed has been given no role on news and is not among its online users, so the screen has to
    // make up a user from the bare name, and it is not authorized.
    tool(*talk, "zed", ModeratorToolTalkToUntrustedUser);
    ASSERT_NE(talk->kuratedUser(), nullptr);
    EXPECT_EQ(talk->kuratedUser()->name(), "zed");
    EXPECT_FALSE(talk->kuratedUser()->authorized());
    EXPECT_EQ(talk->kuratedUser()->profile(), profile);
    EXPECT_EQ(talk->talkType(), TalkViewController::kTalkUntrustedUser);
    // The banner takes the place of the default view: one is put into the container while the
    // other is hidden. Ending the talk has to undo both.
    EXPECT_EQ(l.viewModerator->superview(), l.viewContainer);
    EXPECT_EQ(l.labelModTitle->text, "zed");
    EXPECT_EQ(l.labelModDetails->text, news->displayName());
    EXPECT_TRUE(l.viewDefault->hidden);
    // The polls read through this reference. A copy taken here could go on showing the target from
    // before the change.
    const auto& target = PTTController::instance().activeContact();
    ASSERT_TRUE(test::eventually([&] { return target.channelUser() != nullptr; }));
    ASSERT_NE(target.channelUser(), nullptr);
    EXPECT_EQ(target.channelUser()->name(), "zed");
    EXPECT_EQ(target.subchannel(), std::optional<std::string>("admin"));
    ui.saveScreen("talk-private-talk");

    // Ends the private talk completely: the type goes back to the channel, the banner leaves the
    // container and the default view returns.
    talk->disconnectFromKuratedUser();
    EXPECT_EQ(talk->talkType(), TalkViewController::kTalkChannel);
    EXPECT_EQ(l.viewModerator->superview(), nullptr);
    EXPECT_FALSE(l.viewDefault->hidden);
}

TEST_F(TalkScreenToolsTest, AStaffPickWithoutANameOnlyLeavesTheSubchannel) {
    const auto talk = showAsOwner();
    const auto& l = *talk->layout();
    // Starts a talk first, so that there is a subchannel to leave and a banner whose place can be
    // checked.
    tool(*talk, "amy", ModeratorToolTalkToStaffUser);
    ASSERT_EQ(l.viewModerator->superview(), l.viewContainer);
    // An empty name picks nobody. It resets the talk type and the user, while taking the banner
    // out belongs to disconnectFromKuratedUser().
    tool(*talk, "", ModeratorToolTalkToStaffUser);
    EXPECT_EQ(talk->talkType(), TalkViewController::kTalkChannel);
    EXPECT_EQ(talk->kuratedUser(), nullptr);
    EXPECT_EQ(l.viewModerator->superview(), l.viewContainer) << "the banner is not taken away";
    // The controller changes its target on its own queue.
    EXPECT_TRUE(test::eventually([] { return !PTTController::instance().activeContact().hasSubchannel(); }));
}

TEST_F(TalkScreenToolsTest, AGroupConversationGoingOfflineTurnsItsMenuToLeave) {
    // Set before show(), since this feature decides whether the conversation rows are offered at
    // all.
    hub->setFeatureFlags(kAdHocConversations);
    const auto chat = Conversation::initWithId("c1", "Friends", std::nullopt, 2, "bob", 0);
    chat->setStatus(ContactStatusOnline);
    ASSERT_TRUE(list->add(chat));
    const auto talk = show(chat);
    ASSERT_EQ(talk->toolMenu(), ToolMenuConversationOnline);
    const auto& menu = talk->layout()->viewModeratorSelections;
    ASSERT_TRUE(ui.tapIdentifier("label_moderator_tools2"));
    settle();
    ASSERT_TRUE(panelOpen(menu));
    EXPECT_EQ(rowTypes(*talk), (std::vector<int>{MenuRowAddPeopleOrLeave, MenuRowRename}));
    ui.saveScreen("talk-conversation-menu");
    // The status has not changed, so the kind worked out is the same and the open panel has to
    // stay.
    talk->setToolMenu();
    settle();
    EXPECT_TRUE(panelOpen(menu)) << "no change leaves an open menu alone";

    chat->setStatus(ContactStatusOffline);
    // Now the kind does change. The rows on show belong to the online menu, so the panel closes
    // instead of offering them for an offline conversation.
    talk->setToolMenu();
    EXPECT_EQ(talk->toolMenu(), ToolMenuConversationOffline);
    settle();
    EXPECT_FALSE(panelOpen(menu));
}

TEST_F(TalkScreenToolsTest, TheAddPeopleRowsPushTheirPickListsAndANewConversationBecomesTheContact) {
    hub->setFeatureFlags(kAdHocConversations);
    const auto chat = Conversation::initWithId("c1", "Friends", std::nullopt, 2, "bob", 0);
    chat->setStatus(ContactStatusOnline);
    ASSERT_TRUE(list->add(chat));
    // The test keeps this conversation out of the list. It serves as the answer of the pick list
    // in the first case.
    const auto made = Conversation::initWithId("c2", "Bob and me", std::nullopt, 2, "bob", 0);
    struct Case {
        // The contact the screen opens with. The field "after" is the one it must have once the
        // pick list has answered, compared by pointer.
        std::shared_ptr<Contact> contact;
        int kind;
        const char* title;
        std::shared_ptr<Conversation> answer;
        std::shared_ptr<Contact> after;
    };
    // With bob the row starts a new conversation, so the answer becomes the contact. With an
    // existing conversation it adds people to it: there is no answer and chat stays.
    const Case cases[] = {
        {bob, ToolMenuUserContact, "create_conversation", made, made},
        {chat, ToolMenuConversationOnline, "add_people", nullptr, chat},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        const auto talk = show(c.contact);
        ASSERT_EQ(talk->toolMenu(), c.kind);
        ASSERT_TRUE(ui.tapIdentifier("label_moderator_tools2"));
        settle();
        // The row has the same label in both cases. The title of the pushed screen is what tells
        // them apart.
        ASSERT_TRUE(ui.tap(ui.findByLabel(SystemHelper::localize("add_people")))) << ui.tree();
        ui.advance(1);
        const auto pick = std::dynamic_pointer_cast<CreateConversationViewController>(stack->topViewController());
        ASSERT_NE(pick, nullptr);
        EXPECT_EQ(pick->title, SystemHelper::localize(c.title));
        // Plays the pick list's answer by calling the delegate method by hand. The screen then has
        // to take the list off the stack itself.
        talk->createConversationViewController(*pick, c.answer);
        ui.advance(1);
        EXPECT_EQ(stack->topViewController(), talk);
        EXPECT_EQ(talk->contact(), c.after);
        // Back to the root, so that the next case opens a fresh talk screen instead of meeting the
        // one still on the stack.
        stack->popToRootViewControllerAnimated(false);
        ui.advance(1);
    }

    // The panel votes from a rate row itself.
    const auto talk = show(chat);
    // The screen gets the row as well but has nothing to do for it, so no screen may be pushed.
    talk->moderatorToolSelectionView(*talk->layout()->viewModeratorSelections, {"rate", "", "", "", MenuRowRate});
    ui.advance(1);
    EXPECT_EQ(stack->topViewController(), talk);
}

TEST_F(TalkScreenToolsTest, TheRenameRowAsksForTheNewNameAndOnlyItsOkRenames) {
    hub->setFeatureFlags(kAdHocConversations);
    const auto chat = Conversation::initWithId("c1", "Friends", std::nullopt, 2, "bob", 0);
    chat->setStatus(ContactStatusOnline);
    ASSERT_TRUE(list->add(chat));
    const auto talk = show(chat);
    // Cancel comes first on purpose. In the second round the field must start with "Friends"
    // again, which shows that cancelling after typing "Crew" left the name alone.
    for (const char* button : {"button_cancel", "button_ok"}) {
        SCOPED_TRACE(button);
        ASSERT_TRUE(ui.tapIdentifier("label_moderator_tools2"));
        settle();
        ASSERT_TRUE(ui.tap(ui.findByLabel(SystemHelper::localize("rename_conversation"))));
        ui.advance(1);
        const auto alert = std::dynamic_pointer_cast<kit::ui::AlertView>(ui.visibleAlert());
        ASSERT_NE(alert, nullptr);
        const auto field = alert->textFieldAtIndex(0);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->text, "Friends") << "the field starts with the name";
        field->text = "Crew";
        ui.saveScreen("talk-rename-conversation");
        // The button is found by its localized title, so the loop holds the text keys and not the
        // titles.
        ASSERT_TRUE(ui.tapAlertButton(SystemHelper::localize(button)));
        ui.advance(1);
    }
    EXPECT_EQ(chat->conversationName(), "Crew");
    EXPECT_EQ(stack->topViewController(), talk);
}

TEST_F(TalkScreenToolsTest, TheBannersPictureOpensTheUsersProfileOrTheModeratorsMenu) {
    benOnline();
    const auto talk = showAsOwner();
    const auto& l = *talk->layout();
    // ben is on the online list but has no staff role, so he is talked to as an untrusted user.
    tool(*talk, "ben", ModeratorToolTalkToUntrustedUser);
    ASSERT_TRUE(ui.tap(l.buttonModProfile));
    ui.advance(1);
    const auto profile = std::dynamic_pointer_cast<UserProfileViewController>(stack->topViewController());
    ASSERT_NE(profile, nullptr) << "without history the profile alone";
    EXPECT_EQ(profile->contact()->name(), "ben");
    // Answers as the profile screen does when it is left without a choice. The talk screen is its
    // delegate and has to take it off the stack.
    talk->userProfileViewController(*profile, nullptr, 0, nullptr);
    ui.advance(1);
    ASSERT_EQ(stack->topViewController(), talk);

    // Changes straight from one private talk to another without a disconnect between them. A talk
    // with all moderators has no single user, so the picture opens the menu instead of a profile,
    // and stopping is all it offers.
    tool(*talk, "Moderators", ModeratorToolTalkToModerators);
    ASSERT_EQ(talk->talkType(), TalkViewController::kTalkModerators);
    ASSERT_TRUE(ui.tap(l.buttonModProfile));
    settle();
    EXPECT_TRUE(panelOpen(l.viewModeratorSelections));
    EXPECT_EQ(rowTypes(*talk), std::vector<int>{MenuRowStopTalk});
}

TEST_F(TalkScreenToolsTest, TheEnterpriseEditionGivesChannelsNoToolKind) {
    // Set before show(), so that the first tool kind is already worked out for this edition.
    Version::setMesh(true);
    struct Case {
        const char* what;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"owner", [&] { news->setIsMine(true); }},
        {"untrusted listener", [&] { news->setChannelOptions(ChannelOptionKurat); }},
        {"trusted listener with a message to rate",
         [&] {
             spoke("ben");
             news->setLastActiveVid("v1");
         }},
    };
    const auto talk = show(news);
    // The changes add up on one channel and one screen, so each case is checked on top of those
    // before it and needs its own setToolMenu().
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        talk->setToolMenu();
        EXPECT_EQ(talk->toolMenu(), ToolMenuNone);
        EXPECT_TRUE(talk->layout()->buttonTools->hidden);
    }
}

// ---- Menus
// ------------------------------------------------------------------------------------

struct RowsCase {
    const char* what;
    // When false, the test makes olga the owner of the channel in place of alice.
    bool owner;
    bool admin;
    // Used twice: as the tool code that starts the talk, and as a talk type to choose the
    // screenshot. The two sets of numbers therefore have to agree for these values.
    int talkType;
    const char* talkingTo;
    // The expected rows in the order shown.
    std::vector<int> rows;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RowsCase. Failures then name the case instead of listing its bytes.
void PrintTo(const RowsCase& c, std::ostream* os) { *os << c.what; }

// Keeps the helpers of the base fixture and adds the parameter, so the cases run with the same
// alice and news.
class TalkScreenSelectionRows : public TalkScreenToolsTest, public ::testing::WithParamInterface<RowsCase> {};

TEST_P(TalkScreenSelectionRows, ThePrivateTalksMenuOffersWhatTheRoleAllows) {
    const auto& c = GetParam();
    news->setIsMine(c.owner);
    news->setIsAdmin(c.admin);
    news->setOwner(c.owner ? "alice" : "olga");
    // adam is both admin and moderator. His menu must go by the higher role: an owner is offered
    // to remove the admin role, with no row for the moderator role.
    news->addAdmin("adam");
    news->addModerator("adam");
    news->addModerator("olga");
    news->setChannelOptions(ChannelOptionKurat);
    const auto talk = show(news);
    // The talk has to start first. Its menu is behind label_moderator_tools1, while the tests
    // without a private talk tap label_moderator_tools2.
    tool(*talk, c.talkingTo, c.talkType);
    ASSERT_TRUE(ui.tapIdentifier("label_moderator_tools1")) << ui.tree();
    settle();
    EXPECT_EQ(rowTypes(*talk), c.rows);
    if (c.talkType == TalkViewController::kTalkUntrustedUser) ui.saveScreen("talk-selection-menu");
}

// The first two cases talk to staff: an owner may take adam's admin role away, but an admin can do
// nothing to the owner olga except stop. ben holds no role on the channel, so the last case shows
// the full set, with stopping at the end.
INSTANTIATE_TEST_SUITE_P(
    Roles, TalkScreenSelectionRows,
    ::testing::Values(RowsCase{"owner to an admin", true, false, 14, "adam", {MenuRowStopTalk, MenuRowRemoveAdmin}},
                      RowsCase{"admin to the owner", false, true, 14, "olga", {MenuRowStopTalk}},
                      RowsCase{"owner to the moderators", true, false, 11, "moderators", {MenuRowStopTalk}},
                      RowsCase{"owner to an untrusted user",
                               true,
                               false,
                               13,
                               "ben",
                               {MenuRowTrust, MenuRowBlock, MenuRowKick, MenuRowMute, MenuRowMakeModerator,
                                MenuRowMakeAdmin, MenuRowStopTalk}}));

TEST_F(TalkScreenToolsTest, ATrustedListenerMayOnlyRateAndAnUntrustedOneIsToldSo) {
    news->setChannelOptions(ChannelOptionKurat);
    spoke("ben");
    news->setLastActiveVid("v1");
    // With the curated option on, only a name on the trusted list makes a trusted listener, so
    // alice has to be added before show().
    news->addTrusted("alice");
    const auto talk = show(news);
    ASSERT_EQ(talk->toolMenu(), ToolMenuTrustedListener);
    ASSERT_TRUE(ui.tapIdentifier("label_moderator_tools2"));
    settle();
    EXPECT_EQ(rowTypes(*talk), std::vector<int>{MenuRowRate});
    // Closes the menu before the role changes, so the later tap opens it again rather than closing
    // it.
    ASSERT_TRUE(ui.tapIdentifier("label_moderator_tools2"));
    settle();

    news->removeTrusted("alice");
    // Taking alice off the list does not alter the screen by itself. This call works out the new
    // kind.
    talk->setToolMenu();
    ASSERT_EQ(talk->toolMenu(), ToolMenuUntrustedListener);
    ASSERT_TRUE(ui.tapIdentifier("label_moderator_tools2"));
    settle();
    // The rate row stays, and the notice is added below it.
    EXPECT_EQ(rowTypes(*talk), (std::vector<int>{MenuRowRate, MenuRowUntrustedNotice}));
    ui.saveScreen("talk-untrusted-menu");
}

TEST_F(TalkScreenToolsTest, AMenuOpenedWhileAnotherClosesTheSharedPanelStaysOpen) {
    spoke("ben");
    news->setLastActiveVid("v1");
    const auto talk = show(news);
    // The channel has no curated option here, so alice counts as a trusted listener without being
    // on the trusted list.
    ASSERT_EQ(talk->toolMenu(), ToolMenuTrustedListener);
    const auto& menu = talk->layout()->viewModeratorSelections;
    ASSERT_TRUE(ui.tapIdentifier("label_moderator_tools2"));
    settle();
    ASSERT_TRUE(panelOpen(menu));
    // Starts a close and, before any time passes, opens another menu on the same panel. When the
    // close's motion ends it must see that the panel is in use again and leave it in its
    // superview.
    talk->showUntrustedMenuAndForceHidden(true);
    talk->showConversationMenuAndForceHidden(false);
    settle();
    EXPECT_TRUE(panelOpen(menu)) << "the first menu's close does not take the second one away";
    EXPECT_TRUE(menu->visible());
}

TEST_F(TalkScreenToolsTest, AUserContactWithoutConversationsOffersOnlyItsLocation) {
    TovikConfig::get()->setAllowSendLocationMessages(true);
    // Without feature flags the row for adding people drops out, which leaves the location allowed
    // on the line above.
    hub->setFeatureFlags(0);
    const auto talk = show(bob);
    ASSERT_EQ(talk->toolMenu(), ToolMenuUserContact);
    ASSERT_TRUE(ui.tapIdentifier("label_moderator_tools2"));
    settle();
    EXPECT_EQ(rowTypes(*talk), std::vector<int>{MenuRowSendLocation});
    ui.saveScreen("talk-user-menu");
}

TEST_F(TalkScreenToolsTest, AnUnmuteRowTakesOnlyTheMutedRecordAndEndsTheTalk) {
    const auto ben = benOnline();
    const auto talk = showAsOwner();
    // Sets both marks of muting, the channel's record and ben's role bit, so that the row's effect
    // on each can be told apart.
    tool(*talk, "ben", ModeratorToolMute);
    tool(*talk, "ben", ModeratorToolTalkToUntrustedUser);
    auto& menu = *talk->layout()->viewModeratorSelections;
    // The menu's row does less than ModeratorToolUnmute, which clears the role bit too. Unlike the
    // tool it also ends the private talk.
    talk->moderatorToolSelectionView(menu, {"unmute", "", "", "", MenuRowUnmute});
    EXPECT_FALSE(news->isUserMutedEx("ben"));
    EXPECT_TRUE(ben->role() & ChannelRoleMuted) << "the muted names stay as they are";
    EXPECT_EQ(talk->talkType(), TalkViewController::kTalkChannel);
}

TEST_F(TalkScreenToolsTest, ARemoveModeratorRowOfAnotherTitleOnlyEndsTheTalk) {
    news->addModerator("amy");
    const auto talk = showAsOwner();
    tool(*talk, "amy", ModeratorToolTalkToStaffUser);
    auto& menu = *talk->layout()->viewModeratorSelections;
    // The row has the type for removing a moderator but a title of its own. The talk must end all
    // the same.
    talk->moderatorToolSelectionView(menu, {"Remove him", "", "", "", MenuRowRemoveModerator});
    EXPECT_EQ(talk->talkType(), TalkViewController::kTalkChannel);
    EXPECT_EQ(talk->kuratedUser(), nullptr);
}

TEST_F(TalkScreenToolsTest, TheLocationRowAlertsOnceTheOfflineLimitIsReached) {
    const auto talk = show(bob);
    // The offline limit is looked at only after the screen is open, so signing out here is early
    // enough.
    hub->setSignedIn(false);
    auto pending = std::make_shared<Contact::HistoryItemQueue>();
    // Fills the queue exactly to the configured limit, so the location asked for below would be
    // one too many. Reading the limit from the configuration keeps the test valid when it changes.
    for (int i = 0; i < TovikConfig::get()->maxOfflineUserLocations(); ++i) {
        // Not sent yet, so it will be tried again.
        auto location = HistoryItemLocation::initWithTimestamp(0, false, "bob", false, nullptr, 1, 2, std::nullopt, 5);
        location->setStatus(DeliveryStatus::None, 1);
        pending->add(location);
    }
    bob->setHistoryItemsPending(pending);
    // Makes sure that the queued items really count towards the limit. Otherwise a missing alert
    // below would not tell which side was wrong.
    ASSERT_TRUE(hub->maxOfflineLocationsFor(bob));
    talk->moderatorToolSelectionView(*talk->layout()->viewModeratorSelections,
                                     {"send", "", "", "", MenuRowSendLocation});
    ui.advance(kFastSeconds);
    const auto alert = std::dynamic_pointer_cast<kit::ui::AlertView>(ui.visibleAlert());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message, SystemHelper::localize("max_offline_locations_for_contact"));
    // Refused before any sending began, so the screen must not be left in its sending state.
    EXPECT_FALSE(talk->isSendingLocation());
}

// ---- Role checks
// ------------------------------------------------------------------------------

TEST_F(TalkScreenToolsTest, AStaffTalkEndsWhenTheUserLosesTheModeratorRole) {
    news->addModerator("amy");
    const auto talk = showAsOwner();
    tool(*talk, "amy", ModeratorToolTalkToStaffUser);
    // The first check finds the role unchanged and must leave the talk alone. A check that ended
    // every talk would pass the second half of the test but fail here.
    talk->checkRoleChanged();
    EXPECT_EQ(talk->talkType(), TalkViewController::kTalkStaffUser) << "kept while the role stays";
    ASSERT_NE(talk->kuratedUser(), nullptr);
    // Only the channel's list changes here. The talk ends with the next role check, not with the
    // removal.
    news->removeModerator("amy");
    talk->checkRoleChanged();
    EXPECT_EQ(talk->talkType(), TalkViewController::kTalkChannel);
    EXPECT_EQ(talk->kuratedUser(), nullptr);
}

TEST_F(TalkScreenToolsTest, ANoRecipientToastNamesMissingModeratorsOnlyToAnUntrustedListener) {
    struct Case {
        const char* what;
        bool kurat;
        bool trusted;
        const char* toast;
    };
    // The moderators are named only when the channel is curated and alice is not trusted. The
    // first case is untrusted too, but on an open channel that makes no difference.
    const Case cases[] = {
        {"an open channel", false, false, "channel_no_users"},
        {"a trusted listener", true, true, "channel_no_users"},
        {"an untrusted listener", true, false, "toast_channel_no_moderators"},
    };
    const auto talk = show(news);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        news->setChannelOptions(c.kurat ? ChannelOptionKurat : 0);
        if (c.trusted)
            news->addTrusted("alice");
        else
            news->removeTrusted("alice");
        // The first two cases expect the same text, so the earlier toast is taken down before the
        // next check.
        talk->toastView()->hideToastMessage();
        talk->checkForModeratorsOnKuratChannel();
        // Wrapped in a string because comparing two character pointers would compare addresses.
        // Only the moderators' text has a place for the channel name.
        const std::string expected = std::string(c.toast) == "channel_no_users"
                                         ? SystemHelper::localize("channel_no_users")
                                         : SystemHelper::localize(c.toast, "%channel%", news->displayName());
        EXPECT_EQ(talk->toastView()->getMessage(), expected);
    }
}

}  // namespace
}  // namespace tovik
