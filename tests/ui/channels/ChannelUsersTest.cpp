/*
 * Drives the users screen of a channel or conversation on a test network and checks its rows,
 * badges, bar buttons and delegate calls. The fixture signs ann in, waits for the server's contact
 * list and then adds an online channel; a test typically fills that channel with users, calls
 * show() and compares names() with the order it expects. A list rebuild can end later than the
 * call that asked for it, so show() and refresh() finish in settle(), which pumps the UI until no
 * rebuild is pending. Events are handed straight to the screen, and its delegate calls collect in
 * a shared record.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "config/ThemeSettings.h"
#include "config/TovikConfig.h"
#include "config/TovikConfigKeys.h"
#include "contacts/Channel.h"
#include "contacts/ChannelProfile.h"
#include "contacts/ChannelUser.h"
#include "contacts/ContactList.h"
#include "contacts/Conversation.h"
#include "contacts/Crosslink.h"
#include "contacts/ProfileList.h"
#include "contacts/User.h"
#include "contacts/UserProfile.h"
#include "foundation/SystemHelper.h"
#include "foundation/Version.h"
#include "harness/UiHarness.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/events/ChannelEvents.h"
#include "hub/events/ErrorEvent.h"
#include "hub/events/NoticeEvents.h"
#include "kit/clock/Clock.h"
#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/SearchBar.h"
#include "kit/ui/TabBarController.h"
#include "foundation/NetworkAddress.h"
#include "foundation/RsaKeysImpl.h"
#include "support/Eventually.h"
#include "support/ProcessIdle.h"
#include "testnet/ChannelLocation.h"
#include "testnet/SupernodeCommands.h"
#include "testnet/TestNetwork.h"
#include "ui/channels/ChannelUsersViewController.h"
#include "ui/common/AlertPromptView.h"
#include "ui/common/SafeNavigationController.h"
#include "ui/profile/InviteUsersToChannelViewController.h"
#include "ui/profile/ProfileTabBarHelper.h"
#include "ui/profile/ShareChannelViewController.h"
#include "ui/profile/UserProfileViewController.h"
#include "ui/talk/TalkViewController.h"
#include "voice/MessageInContext.h"
#include "voice/MessageManager.h"

namespace tovik {
namespace {

// The network is on in both editions, because the fixture signs in and reads the server's list
// over it; just the enterprise flag varies.
test::UiHarness::Setup edition(bool enterprise) {
    test::UiHarness::Setup setup;
    setup.network = true;
    setup.enterprise = enterprise;
    return setup;
}

// What the screen told its delegate.
class DelegateRecord : public ChannelUsersViewDelegate {
public:
    // One delegate call as plain values. In the tests below going back and talking both give
    // result 0 and adding a trending channel gives 1, so it takes backPressed to tell back from
    // talk.
    struct Call {
        std::string contact;
        int result;
        bool backPressed;
    };
    void channelUsersViewController(ChannelUsersViewController&, const std::shared_ptr<Contact>& user, int result,
                                    bool backPressed) override {
        // A call without a contact, or with a nameless one, is kept with an empty name, so a test
        // meets it as a wrong name and not as a null dereference.
        calls.push_back({user ? user->name().value_or("") : "", result, backPressed});
    }
    // In order of arrival and not cleared between the steps of a test, which is why tests read it
    // by index, by size or by back().
    std::vector<Call> calls;
};

// ann signed in on the test network with the channel "news" in her list, online with
// the users the test puts into it, and its users screen in a navigation stack. The
// network's directory knows "news": a late "not found" to the screen's details request
// would otherwise reset its power button in the middle of a test.
class ChannelUsersFixture : public testing::Test {
protected:
    // The harness is built from the parameter and not from enterprise_: ui is declared first and
    // so is initialised first, when the member has no value yet.
    explicit ChannelUsersFixture(bool enterprise = false) : ui(edition(enterprise)), enterprise_(enterprise) {}

    void SetUp() override {
        // A fatal failure in SetUp() keeps gtest from running the test body, so no test goes on
        // without a signed-in account.
        ASSERT_TRUE(ui.signIn("ann", "pw"));
        // The server's list (stamp 1) replaces the held one: it must have come before
        // the test puts its channel and contacts in.
        ASSERT_TRUE(test::eventually([&] {
            ui.pump();
            return Tovik::getContactList()->getTimeStamp() == 1;
        }));
        Version::setMesh(enterprise_);  // the stored test account is a consumer one
        ui.network()->loginServers().channels()->add("news", {});
        // The channel gets its name and state before it joins the contact list, so readers of the
        // list don't meet it half set up. Online with a valid user list is the starting point; a
        // test about an offline channel or a list still to come changes this before show().
        channel = std::make_shared<Channel>();
        channel->setName("news");
        channel->setStatus(ContactStatusOnline);
        channel->setConnectedListValid(true);
        Tovik::getContactList()->add(channel);
    }
    // Can be called after show() too, but the new user then appears on the screen with the next
    // rebuild and not at once.
    std::shared_ptr<ChannelUser> online(const std::string& name, int talkCount = 0, int role = 0) {
        auto user = ChannelUser::initWithName(name, role);
        user->setTalkCount(talkCount);
        channel->onlineUsers()->addSorted(user, ChannelUser::getCbName());  // the channel keeps them by name
        // The count is taken from the list's size, so it stays right after a reset() as well: one
        // online() call after a reset gives 1, not the old count plus one.
        channel->setOnlineCount(static_cast<int>(channel->onlineUsers()->getArray().size()));
        return user;
    }
    // Puts a person into ann's contact list, which is separate from being in the channel. A test
    // that wants a listed contact among the channel's users also calls online() with the same
    // name.
    std::shared_ptr<User> contact(const std::string& name, int status) {
        auto user = std::make_shared<User>();
        user->setName(name);
        user->setStatus(status);
        user->setInList(true);
        Tovik::getContactList()->add(user);
        return user;
    }
    // The delegate is set before the screen goes into the window, so calls made while it appears
    // are recorded too. The helpers below work on the screen shown last, since screen and
    // navigation are replaced here.
    void show(const std::shared_ptr<Channel>& shown) {
        screen = ChannelUsersViewController::initWithContact(shown);
        screen->setDelegate(record);
        navigation = SafeNavigationController::initWithRootViewController(screen);
        ui.setRootViewController(navigation);
        settle();
    }
    void show() { show(channel); }
    // The ASSERT leaves this helper and not the test that called it: when the rebuilds don't end
    // in time, the failure is recorded and the test still runs its own checks.
    void settle() {
        ui.pump();
        // The wait has to pump by itself, because the UI work that brings the counter down to 0
        // would otherwise stand still while this thread waits.
        ASSERT_TRUE(test::eventually([&] {
            ui.pump();
            return screen->userListRefeshCount() == 0;
        }));
        ui.pump();
    }
    // Until what the screen asked the network for as it appeared (the channel's admin
    // details, whose answer refreshes the list) has come and been shown.
    void settleAnswers() {
        // Idle threads first, then settle(): an answer may come in when the first rebuild is over
        // and the counter is already 0, and settle() alone would then return too early.
        ASSERT_TRUE(test::untilOtherThreadsIdle());
        settle();
    }
    void refresh() {
        screen->refreshUsers();
        settle();
    }
    // Reads the rows the screen holds and not the drawn cells, so users scrolled out of view are
    // included.
    std::vector<std::string> names() {
        std::vector<std::string> shown;
        for (const auto& user : screen->onlineRows()) shown.push_back(user->name());
        return shown;
    }
    // Makes the speaker the author of the message now in context, with a play start three seconds
    // back. Nothing is sent to the screen here; a test follows with onMessageStateChanged() or the
    // matching event. The author is a new ChannelUser and not the object in the channel's list, so
    // the speaker's row can't be found by comparing pointers.
    void hear(const std::string& speaker) {
        auto message = MessageInContext::initWithClient(Tovik::getClient(), 1);
        message->setContact(channel);
        message->setAuthor(ChannelUser::initWithName(speaker, 0));
        message->setPlayStartTime(kit::Clock::nowSinceReferenceDate() - 3);
        Tovik::getClient()->getMessageManager()->setInContext(message);
    }
    // Calls the handler on the test's own thread, so a check right after it sees what the handler
    // did directly. A list rebuild that it starts still needs settle().
    void send(const std::shared_ptr<Event>& event) { screen->onEvent(event); }
    // The right bar items without the bar's spacers: the main button, then the power
    // button or a spinner.
    std::vector<std::shared_ptr<kit::ui::BarButtonItem>> rightItems() {
        // With both buttons in the bar the power button, or the spinner in its place, is at index
        // 1. While the user list is being waited for, one spinner stands alone and index 1 doesn't
        // exist.
        std::vector<std::shared_ptr<kit::ui::BarButtonItem>> items;
        for (const auto& item : screen->navigationItem()->rightBarButtonItems())
            if (!item->isFixedSpace()) items.push_back(item);
        return items;
    }
    // Gives false for a null item and for an item without a custom view, since casting a null
    // pointer yields null.
    static bool isSpinner(const std::shared_ptr<kit::ui::BarButtonItem>& item) {
        return item && std::dynamic_pointer_cast<kit::ui::ActivityIndicatorView>(item->customView) != nullptr;
    }

    // Declared first and so destroyed last: the fixture lets go of its channel and screens while
    // the harness still exists.
    test::UiHarness ui;
    const bool enterprise_;
    std::shared_ptr<Channel> channel;
    std::shared_ptr<DelegateRecord> record = std::make_shared<DelegateRecord>();
    std::shared_ptr<ChannelUsersViewController> screen;
    std::shared_ptr<SafeNavigationController> navigation;
};

// The same setup with the mesh flag on, which SetUp() sets after the sign-in. It serves the tests
// about presence weights and about rows that ask the delegate to talk.
class ChannelUsersEnterpriseFixture : public ChannelUsersFixture {
protected:
    ChannelUsersEnterpriseFixture() : ChannelUsersFixture(true) {}
};

// zed has a talk count of 0 and the last name, yet leads because of the crosslink. dora follows
// with 5, and the three users with 1 come as anna, Bob, carl; by character codes the capital B
// would have put Bob before anna.
TEST_F(ChannelUsersFixture, CrosslinkUsersFirstThenByTalkCountThenByNameIgnoringCase) {
    online("carl", 1);
    online("Bob", 1);
    online("dora", 5);
    online("anna", 1);
    auto linked = std::make_shared<ChannelUserCrosslink>("zed", std::nullopt, 0);
    linked->setCrosslink(Crosslink::create("x1", std::string("Acme"), std::nullopt));
    // online() makes plain users, so this one goes in by hand, with the same comparator to keep
    // the channel's own list sorted by name.
    channel->onlineUsers()->addSorted(linked, ChannelUser::getCbName());
    show();
    EXPECT_EQ(names(), (std::vector<std::string>{"zed", "dora", "anna", "Bob", "carl"}));
    // The lookup ignores case like the sort does: BOB finds Bob, who stands behind zed, dora and
    // anna and so has index 3.
    EXPECT_EQ(screen->indexOfContact("BOB"), 3);
    EXPECT_EQ(screen->tableChannelUsers()->numberOfRowsInSection(0), 5);
}

// The trusted role doesn't count as staff: of the five users admin, mod and owner remain. Their
// talk counts are all 0, so the name decides their order.
TEST_F(ChannelUsersFixture, ModeratorsSegmentKeepsStaffAndAnEmptyOneHidesTheBadge) {
    online("owner", 0, ChannelRoleOwner);
    online("mod", 0, ChannelRoleModerator);
    online("admin", 0, ChannelRoleAdmin);
    online("trusted", 0, ChannelRoleTrusted);
    online("plain");
    show();
    EXPECT_FALSE(screen->userBadge()->hidden);
    EXPECT_EQ(screen->userBadge()->text, "5");
    // The sum of x and width pins the right edge at 308, whatever width the text gives the badge.
    EXPECT_DOUBLE_EQ(screen->userBadge()->frame().x() + screen->userBadge()->frame().width(), 308);
    EXPECT_DOUBLE_EQ(screen->userBadge()->frame().y(), 46);
    EXPECT_DOUBLE_EQ(screen->userBadge()->frame().height(), 13);
    const auto segments = screen->segmentFilter();
    const auto at = segments->convertRectToView(segments->bounds(), nullptr);
    // Two segments share the width, so three quarters across is the middle of the second; with a
    // width of 200 that is 150. Tapping, instead of setting the index, also covers the way from
    // the control to the screen's filter.
    ui.tapAt({at.x() + at.width() * 3 / 4, at.y() + at.height() / 2});  // "Moderators"
    settle();
    EXPECT_EQ(segments->selectedSegmentIndex(), 1);
    EXPECT_EQ(names(), (std::vector<std::string>{"admin", "mod", "owner"}));
    screen->setUsersBadge();
    EXPECT_EQ(screen->userBadge()->text, "3");
    ui.saveScreen("channel_users_moderators");

    // The moderators segment is still selected here, so a channel with one plain user leaves no
    // rows. The badge then has to vanish and not show a zero.
    channel->onlineUsers()->reset();
    online("plain");
    refresh();
    screen->setUsersBadge();
    EXPECT_TRUE(names().empty());
    EXPECT_TRUE(screen->userBadge()->hidden);
}

TEST_F(ChannelUsersFixture, AConversationListsItsOfflineMembersUnderNotConnected) {
    auto conversation = Conversation::initWithId("c1", "friends", std::nullopt, 3, "ann", 0);
    conversation->setStatus(ContactStatusOnline);
    conversation->setConnectedListValid(true);
    conversation->onlineUsers()->add(ChannelUser::initWithName("bob", 0));
    // zoe goes in before amy, against the alphabet, so a sort on the way to the screen would swap
    // them and fail the check of the first offline row.
    conversation->offlineUsers()->add(ChannelUser::initWithName("zoe", 0));
    conversation->offlineUsers()->add(ChannelUser::initWithName("amy", 0));
    Tovik::getContactList()->add(conversation);
    show(conversation);
    ASSERT_TRUE(screen->offlineRows());
    EXPECT_EQ(screen->offlineRows()->size(), 2u);
    EXPECT_EQ((*screen->offlineRows())[0]->name(), "zoe");  // the conversation's order, unsorted
    auto& table = *screen->tableChannelUsers();
    EXPECT_EQ(screen->numberOfSectionsInTableView(table), 2);
    EXPECT_EQ(screen->titleForHeaderInSection(table, 1), SystemHelper::localize("not_connected"));
    // The filter is hidden by way of the view around it, so the flag to look at is the superview's
    // and not the filter's own.
    EXPECT_TRUE(screen->segmentFilter()->superview()->hidden);
    EXPECT_TRUE(screen->buttonInviteFriends()->hidden);
    ui.saveScreen("channel_users_conversation");
}

// Each of the two calls made while bob speaks adds 1 to his talk count. From 1 he goes to 2, a tie
// with anna that the name decides in her favour, and then to 3, which puts him first.
TEST_F(ChannelUsersFixture, TheSpeakerRisesEachTimeTheTalkingDisplayStarts) {
    online("anna", 2);
    online("bob", 1);
    show();
    EXPECT_EQ(names(), (std::vector<std::string>{"anna", "bob"}));
    hear("bob");
    screen->onMessageStateChanged();
    EXPECT_EQ(names(), (std::vector<std::string>{"anna", "bob"}));  // 2 and 2: by name
    screen->onMessageStateChanged();
    EXPECT_EQ(names(), (std::vector<std::string>{"bob", "anna"}));
    ui.pump();  // the reloaded rows show, the speaker's busy
    auto busy = screen->channelUserTableViewCell();
    ASSERT_TRUE(busy);
    EXPECT_TRUE(busy->busy());
    EXPECT_EQ(busy->contactName(), "bob");
    EXPECT_EQ(screen->labelTalking()->text, "bob " + SystemHelper::localize("label_is_talking"));
    ui.saveScreen("channel_users_speaker");

    // With no message in context the same call ends the display: the screen must let go of the
    // busy cell and empty the label.
    Tovik::getClient()->getMessageManager()->setInContext(nullptr);
    screen->onMessageStateChanged();
    EXPECT_EQ(screen->channelUserTableViewCell(), nullptr);
    EXPECT_TRUE(screen->labelTalking()->text.empty());
}

// anna keeps the 4 and bob the 1 that the screen knew before, while the newcomer carl starts with
// the 2 he came with. That gives 4, 2, 1; by the new list's counts alone carl would lead.
TEST_F(ChannelUsersFixture, CountsSurviveAFreshListFromTheServer) {
    online("anna", 4);
    online("bob", 1);
    show();
    // The users added after the reset are new objects with counts of their own, so the old counts
    // survive only if the screen carries them over by itself.
    channel->onlineUsers()->reset();
    online("bob", 0);
    online("anna", 0);
    online("carl", 2);
    refresh();
    EXPECT_EQ(names(), (std::vector<std::string>{"anna", "carl", "bob"}));
    EXPECT_EQ(screen->onlineRows()[0]->talkCount(), 4);
}

// show() and two refreshes make three rebuilds. An online contact gains 2 in each and ends at 6, a
// standby one gains 1 and ends at 3, and an offline one gains nothing.
TEST_F(ChannelUsersEnterpriseFixture, PresenceWeightsAddUpOverRebuilds) {
    contact("on", ContactStatusOnline);
    contact("standby", ContactStatusStandby);
    contact("off", ContactStatusOffline);
    online("on");
    online("standby");
    online("off");
    show();  // the first rebuild
    refresh();
    refresh();
    // Collected by name, because the growing weights also move the rows and the checks shouldn't
    // depend on that order.
    std::map<std::string, int> counts;
    for (const auto& user : screen->onlineRows()) counts[user->name()] = user->talkCount();
    EXPECT_EQ(counts["on"], 6);
    EXPECT_EQ(counts["standby"], 3);
    EXPECT_EQ(counts["off"], 0);
}

// Twenty requests follow each other with no settle() between them. The counter must not pass 2, so
// requests made during a rebuild may not pile up one by one, yet the final list still has to
// include the user added last.
TEST_F(ChannelUsersFixture, RequestsDuringARebuildEndInAListThatMatchesTheChannel) {
    show();
    for (int i = 0; i < 20; ++i) {
        online("u" + std::to_string(100 + i));
        screen->refreshUsers();
        EXPECT_LE(screen->userListRefeshCount(), 2);
    }
    settle();
    EXPECT_EQ(names().size(), 20u);
}

TEST_F(ChannelUsersFixture, AnOfflineChannelShowsNothingAndAsksForNothing) {
    online("anna");
    channel->setStatus(ContactStatusOffline);
    // For an online channel an invalid list brings up the spinner, as the failed request test
    // shows. Offline it must not, and anna stays out of the rows although the channel still holds
    // her.
    channel->setConnectedListValid(false);
    show();
    EXPECT_TRUE(names().empty());
    EXPECT_FALSE(screen->offlineRows());
    EXPECT_TRUE(screen->userBadge()->hidden);
    EXPECT_FALSE(screen->showRightSpinner());
}

TEST_F(ChannelUsersFixture, BackTalkAndAddReachTheDelegate) {
    show();
    screen->onBack();
    // This flag decides who deals with the talk request. When set, the screen reports to its
    // delegate and stays on the stack; when unset, it opens the talk screen itself, as the last
    // part of the test checks.
    screen->fromTalkScreen = true;
    screen->talkToChannel();
    ASSERT_EQ(record->calls.size(), 2u);
    EXPECT_EQ(record->calls[0].contact, "news");
    EXPECT_EQ(record->calls[0].result, 0);
    EXPECT_TRUE(record->calls[0].backPressed);
    EXPECT_EQ(record->calls[1].result, 0);
    EXPECT_FALSE(record->calls[1].backPressed);
    EXPECT_EQ(navigation->topViewController(), screen);  // the delegate removes it

    screen->fromTalkScreen = false;
    screen->talkToChannel();
    // The talk screen isn't looked for at once: the clock moves on by 0.6 seconds first, so that a
    // delayed or animated push has happened.
    ui.advance(0.6);
    EXPECT_TRUE(std::dynamic_pointer_cast<TalkViewController>(navigation->topViewController()));
}

TEST_F(ChannelUsersFixture, ATrendingChannelOffersAddAndConnectsReadOnly) {
    Tovik::getContactList()->remove(channel);
    auto trending = std::make_shared<Channel>();
    trending->setName("hot");
    trending->setStatus(ContactStatusOffline);
    // The channel is known as a trending one and isn't added to ann's own list, which is what
    // turns the main button into the add button.
    Tovik::getContactList()->addTrendingChannel(trending);
    show(trending);
    EXPECT_TRUE(screen->trendingChannel());
    auto items = rightItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->title, SystemHelper::localize("button_add"));
    screen->addTrendingChannel();
    ASSERT_EQ(record->calls.size(), 1u);
    EXPECT_EQ(record->calls[0].contact, "hot");
    EXPECT_EQ(record->calls[0].result, 1);
}

TEST_F(ChannelUsersEnterpriseFixture, ARowOfAListedContactAsksTheDelegateToTalk) {
    contact("bob", ContactStatusOnline);
    online("bob");
    online("stranger");
    show();
    auto& table = *screen->tableChannelUsers();
    // bob is row 0 and stranger row 1, by presence weight as well as by name. Both rows are
    // selected, so the single recorded call shows that someone outside the contact list isn't
    // passed to the delegate.
    screen->didSelectRowAtIndexPath(table, {0, 0});
    screen->didSelectRowAtIndexPath(table, {0, 1});
    ASSERT_EQ(record->calls.size(), 1u);
    EXPECT_EQ(record->calls[0].contact, "bob");
    EXPECT_FALSE(record->calls[0].backPressed);
}

TEST_F(ChannelUsersFixture, ThePowerButtonSpinsUntilTheChannelReportsItsState) {
    online("anna");
    show();
    auto items = rightItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_FALSE(isSpinner(items[1]));
    ASSERT_TRUE(ui.tap(items[1]->customView));
    ui.pump();
    // The screen counts itself as disconnected from the press on, before the channel has reported
    // anything. The spinner fills the time until that report.
    EXPECT_FALSE(screen->channelConnected());
    EXPECT_TRUE(screen->powerButtonPressed());
    EXPECT_TRUE(isSpinner(rightItems()[1]));
    // The report is played by hand: the new status first, then the rebuild of the buttons, which
    // ends the pressed state and brings the power button back.
    channel->setStatus(ContactStatusOffline);
    screen->setRightNavigationButton();
    EXPECT_FALSE(isSpinner(rightItems()[1]));
    EXPECT_FALSE(screen->powerButtonPressed());
    ui.saveScreen("channel_users_power");
}

TEST_F(ChannelUsersFixture, PasswordPromptCancelRestoresAndAcceptRetriesHalfASecondLater) {
    channel->setStatus(ContactStatusOffline);
    channel->setInvalidPassword(true);
    show();
    screen->onPowerButton();
    ASSERT_TRUE(screen->alertPrompt());
    // Result 0 is the cancel: the prompt goes, the channel stays disconnected and the power button
    // returns, so the next press can ask again.
    screen->alertFinished(0, *screen->alertPrompt());
    EXPECT_EQ(screen->alertPrompt(), nullptr);
    EXPECT_FALSE(screen->channelConnected());
    EXPECT_FALSE(isSpinner(rightItems()[1]));

    screen->onPowerButton();
    // This local pointer keeps the prompt alive during alertFinished(), which lets go of the
    // screen's own pointer to it.
    auto prompt = screen->alertPrompt();
    ASSERT_TRUE(prompt);
    screen->alertFinished(1, *prompt);
    EXPECT_EQ(screen->alertPrompt(), nullptr);
    // The hub takes the new password on its own thread; refused again, the retry asks again.
    ASSERT_TRUE(test::eventually([&] { return !channel->isPasswordInvalid(); }));
    // The flag must be back before the retry is due. At 0.4 seconds there is no prompt yet; the
    // further 0.1 makes half a second, and the retry then finds the password refused and asks.
    channel->setInvalidPassword(true);
    ui.advance(0.4);
    EXPECT_EQ(screen->alertPrompt(), nullptr);
    ui.advance(0.1);
    EXPECT_TRUE(screen->alertPrompt());
}

TEST_F(ChannelUsersFixture, TheOwnRowOpensTheProfileNotFromTheTalkScreen) {
    online("ann");
    online("stranger");
    show();
    auto& table = *screen->tableChannelUsers();
    // The row is looked up by name, so the test doesn't depend on how the two users are sorted.
    screen->didSelectRowAtIndexPath(table, {0, static_cast<int64_t>(screen->indexOfContact("ann"))});
    ui.pump();
    auto profile = std::dynamic_pointer_cast<UserProfileViewController>(navigation->topViewController());
    ASSERT_TRUE(profile);
    EXPECT_FALSE(profile->fromTalkScreen);
    EXPECT_TRUE(profile->slideMenuButtonHidden);
    // Takes the first profile off the stack at once. Left on top, it could be taken below for the
    // profile of the stranger.
    navigation->popViewControllerAnimated(false);
    ui.pump();
    screen->didSelectRowAtIndexPath(table, {0, static_cast<int64_t>(screen->indexOfContact("stranger"))});
    ui.pump();
    profile = std::dynamic_pointer_cast<UserProfileViewController>(navigation->topViewController());
    ASSERT_TRUE(profile);
    EXPECT_TRUE(profile->fromTalkScreen);
}

TEST_F(ChannelUsersFixture, ToastsAboutThisChannel) {
    online("anna");
    show();
    screen->onPowerButton();
    // The name differs from the channel's in case and must still match. This toast takes the press
    // back: the screen counts as connected again.
    send(ToastEvent::initWithType(ToastEvent::TT_TEXT_16, "NEWS", std::string()));
    EXPECT_FALSE(screen->powerButtonPressed());
    EXPECT_TRUE(screen->channelConnected());

    screen->onPowerButton();
    // A full channel ends the press the other way. The screen stays disconnected and shows no
    // rows, although anna is still in the channel's list.
    send(ToastEvent::initWithType(ToastEvent::TT_CHANNEL_FULL, "news", std::string()));
    EXPECT_FALSE(screen->powerButtonPressed());
    EXPECT_FALSE(screen->channelConnected());
    EXPECT_TRUE(names().empty());

    screen->fromTalkScreen = true;
    // First the toast names another channel and nothing may reach the delegate; the same toast
    // about news then gives exactly one call.
    send(ToastEvent::initWithType(ToastEvent::TT_BLOCKED_IN_CHANNEL, "other", std::string()));
    EXPECT_TRUE(record->calls.empty());
    send(ToastEvent::initWithType(ToastEvent::TT_BLOCKED_IN_CHANNEL, "news", std::string()));
    ASSERT_EQ(record->calls.size(), 1u);
    EXPECT_EQ(record->calls[0].contact, "news");
}

TEST_F(ChannelUsersFixture, UsersChangedIsTakenOnlyForThisChannel) {
    online("anna");
    show();
    // Without this wait the answer to the details request could refresh the list after bob has
    // joined and show him, and the test would fail even though both foreign events were ignored.
    settleAnswers();
    online("bob");
    send(Event::initWithType(EVENT_CHANNEL_USERS_CHANGED, std::string("other")));
    // A payload that isn't a string names no channel, so it has to be passed over like a foreign
    // name.
    send(Event::initWithType(EVENT_CHANNEL_USERS_CHANGED, 42));
    settle();
    EXPECT_EQ(names().size(), 1u);
    send(Event::initWithType(EVENT_CHANNEL_USERS_CHANGED, std::string("NEWS")));
    settle();
    EXPECT_EQ(names().size(), 2u);
}

TEST_F(ChannelUsersFixture, AFailedListRequestForThisChannelClearsTheSpinner) {
    channel->setConnectedListValid(false);
    show();
    EXPECT_TRUE(screen->showRightSpinner());
    // While the list is awaited a spinner replaces both buttons, so a single item is left,
    // recognised by its tag.
    ASSERT_EQ(rightItems().size(), 1u);
    EXPECT_EQ(rightItems()[0]->customView->tag, ChannelUsersViewController::kSpinnerTag);
    auto other = std::make_shared<Channel>();
    other->setName("other");
    // The same error about another channel must not end the wait for this one.
    send(ErrorEvent::initWithError(CLIENT_ERROR_CHANNEL_USER_LIST_FAILED, "failed", std::shared_ptr<Contact>(other)));
    EXPECT_TRUE(screen->showRightSpinner());
    send(ErrorEvent::initWithError(CLIENT_ERROR_CHANNEL_USER_LIST_FAILED, "failed", std::shared_ptr<Contact>(channel)));
    EXPECT_FALSE(screen->showRightSpinner());
    EXPECT_EQ(rightItems().size(), 2u);
}

TEST_F(ChannelUsersFixture, TheListAnswerRebuildsAndNothingChangesInTheBackground) {
    channel->setConnectedListValid(false);
    show();
    online("anna");
    channel->setConnectedListValid(true);
    // The list is already valid and holds anna when the event arrives in the background. An empty
    // screen that still spins therefore shows that the event itself was skipped; sent again in the
    // foreground, it fills the row and ends the spinner.
    Tovik::getClient()->setBackground(true);
    send(std::make_shared<ChannelUsersEvent>(channel, true, false));
    settle();
    EXPECT_TRUE(screen->showRightSpinner());
    EXPECT_TRUE(names().empty());
    Tovik::getClient()->setBackground(false);
    send(std::make_shared<ChannelUsersEvent>(channel, true, false));
    settle();
    EXPECT_FALSE(screen->showRightSpinner());
    EXPECT_EQ(names(), (std::vector<std::string>{"anna"}));
}

TEST_F(ChannelUsersFixture, AThemeChangeRecoloursTheShownScreen) {
    online("anna");
    show();
    // Builds the entry for one colour key. A theme counts to 255 where kit::Color counts to 1, so
    // 255, 0, 0 is expected below as rgb(1, 0, 0).
    auto red = [](const char* key) {
        return nlohmann::json{{key, {{"red", 255}, {"green", 0}, {"blue", 0}}}};
    };
    auto theme = red("buttonColor");
    theme.update(red("backgroundColor"));
    theme.update(red("tableCellTitleColor"));
    theme["name"] = "red";
    // The theme changes after show(), so the checks pass only if views that already exist are
    // coloured again.
    ThemeSettings::setTheme(ThemeSettings::themeFromJSON(theme));
    send(Event::initWithType(EVENT_THEME_CHANGE));
    const auto redColour = kit::Color::rgb(1, 0, 0, 1);
    EXPECT_EQ(screen->userBadge()->backgroundColor, redColour);
    EXPECT_EQ(screen->view()->backgroundColor, redColour);
    EXPECT_EQ(screen->labelTalking()->textColor, redColour);
    // The theme is set through a static call and would outlast this test, so it is cleared for the
    // tests that follow.
    ThemeSettings::setTheme(nullptr);
}

TEST_F(ChannelUsersFixture, ADragThatComesToRestAsksAgainForTheShownUsersProfiles) {
    TovikConfig::get()->setShowAllPictures(true);
    const auto profiles = Tovik::getProfileList();
    for (const char* name : {"anna", "bob"}) {
        online(name);
        profiles->addProfile(UserProfile::initWithContactName(name), false);  // so no row asks on its own
    }
    show();
    auto requested = [&] {
        return profiles->profileWasRequested("anna", ContactTypeUser) &&
               profiles->profileWasRequested("bob", ContactTypeUser);
    };
    ASSERT_TRUE(test::eventually(requested));  // the rebuild asked for both
    // The marks left by the rebuild are removed, so that finding them again below means a new
    // request was made.
    profiles->removeRequestedProfile("anna", ContactTypeUser);
    profiles->removeRequestedProfile("bob", ContactTypeUser);
    const auto table = screen->tableChannelUsers();
    const auto frame = table->convertRectToView(table->bounds(), nullptr);
    // Drags 80 points downwards along the middle of the table, from 40 to 120 points below its
    // top, in window coordinates.
    ui.drag({frame.x() + frame.width() / 2, frame.y() + 40}, {frame.x() + frame.width() / 2, frame.y() + 120});
    ASSERT_TRUE(test::eventually([&] {
        ui.pump();
        return requested();
    }));
}

TEST_F(ChannelUsersFixture, PendingBadgeFollowsTheUnplayedMessagesWhileShown) {
    auto badge = [&](int count) {
        // The label contains the total, so finding the badge for 3 and not for 2 also proves the
        // number shown.
        return ui.findByLabel(SystemHelper::localize("x_total_pending", "%count%", std::to_string(count)));
    };
    auto bob = contact("bob", ContactStatusOnline);
    bob->setPendingMessagesCount(2);
    show();
    ASSERT_TRUE(badge(2));
    // bob's 2 and this channel's 1 make 3: the badge adds up contacts and doesn't stop at the
    // channel on the screen.
    channel->setPendingMessagesCount(1);
    send(Event::initWithType(EVENT_PENDING_MESSAGES_UPDATE));
    ui.pump();
    EXPECT_FALSE(badge(2));
    EXPECT_TRUE(badge(3));
    // The count hasn't changed, but another screen is on top now, and the badge must leave
    // together with the users screen.
    navigation->pushViewController(std::make_shared<kit::ui::ViewController>(), false);
    ui.pump();
    EXPECT_FALSE(badge(3));
}

// The whole road on the test network: the members come from the channel's own
// server, the speaker's row shows busy and rises, and the power button takes the
// channel off the supernode.
TEST_F(ChannelUsersFixture, AConnectedChannelsMembersComeFromItsServerAndThePowerButtonDisconnectsIt) {
    const auto keys = std::make_shared<RsaKeyPairImpl>(1024);
    auto server = std::make_shared<testnet::ChannelLocation>("news", keys);
    ASSERT_TRUE(server->start());
    // The members come unsorted. With equal talk counts they are shown by name as ann, bob, carl.
    const nlohmann::json members = {{{"n", "carl"}}, {{"n", "bob"}, {"r", ChannelRoleModerator}}, {{"n", "ann"}}};
    server->setUsersAnswer({{{"users_online", 3}, {"subscribers", members}}});
    // The supernode passes requests on to this server from here on. The returned number is needed
    // to take the answerer out again at the end.
    const int answerer = ui.network()->supernode().addRequestAnswerer(testnet::ContactPeer::routing({server}));
    auto at = std::make_shared<Contact::AddressQueue>();
    at->add(std::make_shared<NetworkAddress>(server->location(20)));  // through the pipe
    // Key, address and enabled flag are set before show(), because the screen asks for the members
    // as it appears when the channel's list isn't valid.
    channel->setPublicKey(keys->getKeyPublic());
    channel->setLocations(at, nullptr);
    channel->setConnectedListValid(false);
    channel->setIsEnabled(true);
    show();
    ASSERT_TRUE(test::eventually([&] {
        ui.pump();
        return names().size() == 3;
    }, 10.0)) << "the channel's answer";
    EXPECT_EQ(names(), (std::vector<std::string>{"ann", "bob", "carl"}));
    EXPECT_FALSE(screen->showRightSpinner());

    // One event is enough to move bob up here: his talk count becomes 1 while ann and carl stay at
    // 0.
    hear("bob");
    send(Event::initWithType(EVENT_MESSAGE_STATE_CHANGED));
    ui.pump();
    EXPECT_EQ(names(), (std::vector<std::string>{"bob", "ann", "carl"}));
    ASSERT_TRUE(screen->channelUserTableViewCell());
    EXPECT_TRUE(screen->channelUserTableViewCell()->busy());
    EXPECT_EQ(screen->channelUserTableViewCell()->contactName(), "bob");
    ui.saveScreen("channel_users_network_speaker");
    Tovik::getClient()->getMessageManager()->setInContext(nullptr);
    send(Event::initWithType(EVENT_MESSAGE_STATE_CHANGED));

    ASSERT_TRUE(ui.tap(rightItems()[1]->customView));
    ui.pump();
    EXPECT_FALSE(channel->isEnabled());
    EXPECT_TRUE(isSpinner(rightItems()[1]));
    const auto left = [&] {
        // Looks at what reached the supernode and not at the client's own state. A body without
        // channels yields a JSON null, whose text can't contain the channel's name, so it is
        // passed over.
        for (const auto& body : ui.network()->commands().commandsNamed("part_unsubscribe"))
            if (body.value("channels", nlohmann::json()).dump().find("news") != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(test::eventually(left, 10.0)) << "the supernode's part_unsubscribe";
    // The answerer goes before the server stops, so no request is routed to a server that has
    // ended.
    ui.network()->supernode().removeRequestAnswerer(answerer);
    server->stop();
}

// The screen that opens a channel's tabs and hears their users screen.
class TabsOpener : public kit::ui::ViewController, public DelegateRecord {};

TEST_F(ChannelUsersFixture, TheChannelTabsCarryThisScreenAsTheirUsersTab) {
    (*TovikConfig::get()->getConfig())[TovikConfigKeys::cShistory()] = true;
    auto opener = std::make_shared<TabsOpener>();
    struct Case {
        int tabIndex;
        int lastActiveTab;
        bool usersSelected;
    };
    // A tabIndex of 1 or 2 decides by itself, and 2 means the users tab. With 0 the channel's last
    // active tab decides by the same numbers: {1, 2} ignores the stored 2, while {0, 2} follows
    // it.
    for (const Case& c : {Case{2, 1, true}, Case{1, 2, false}, Case{0, 2, true}, Case{0, 1, false}}) {
        // The two digits name the case in a failure message: {2, 1} gives 21 and {0, 2} gives 2.
        SCOPED_TRACE(c.tabIndex * 10 + c.lastActiveTab);
        channel->setLastActiveTab(c.lastActiveTab);
        auto tabs = std::make_shared<kit::ui::TabBarController>();
        ProfileTabBarHelper::getInstance().setupChannelTabController(*tabs, channel, opener, true, false, c.tabIndex);
        ASSERT_EQ(tabs->viewControllers().size(), 3u);
        // The users stack is at position 1 counted from zero, although tabIndex calls it 2.
        const auto stack = std::dynamic_pointer_cast<kit::ui::NavigationController>(tabs->viewControllers()[1]);
        ASSERT_TRUE(stack);
        EXPECT_EQ(stack->tabBarItem()->title, SystemHelper::localize("title_users"));
        auto users = std::dynamic_pointer_cast<ChannelUsersViewController>(stack->viewControllers().front());
        ASSERT_TRUE(users);
        EXPECT_EQ(users->channel(), channel);
        EXPECT_TRUE(users->fromTalkScreen);
        EXPECT_EQ(tabs->selectedIndex() == 1, c.usersSelected);
        users->onBack();
        // The one opener serves all four cases and its calls add up, so the newest one is checked.
        ASSERT_FALSE(opener->calls.empty());
        EXPECT_TRUE(opener->calls.back().backPressed);
    }
}

TEST_F(ChannelUsersFixture, InviteAndShareOpenTheirScreensForThisChannelAndCloseOnTheirAnswers) {
    auto profile = ChannelProfile::initWithContactName("news");
    // The share screen is expected to offer this path, so the profile that holds it is stored
    // before the screen is shown.
    profile->setPath("c/news");
    Tovik::getProfileList()->addProfile(profile, false);
    show();
    ASSERT_TRUE(ui.tap(screen->buttonInviteFriends()));
    ui.pump();
    auto invite = std::dynamic_pointer_cast<InviteUsersToChannelViewController>(navigation->presentedViewController());
    ASSERT_TRUE(invite);
    ASSERT_TRUE(invite->channel());
    EXPECT_EQ(invite->channel()->name(), "news");
    invite->closeWindow();
    // Closing takes time on the harness clock. The invite screen has to be gone before the same
    // navigation controller presents the share screen.
    ui.advance(1);
    EXPECT_EQ(navigation->presentedViewController(), nullptr);

    ASSERT_TRUE(ui.tap(screen->buttonShareChannel()));
    ui.pump();
    auto share = std::dynamic_pointer_cast<ShareChannelViewController>(navigation->presentedViewController());
    ASSERT_TRUE(share);
    EXPECT_EQ(share->channelName(), "news");
    EXPECT_EQ(share->channelPath(), "c/news");
    EXPECT_FALSE(share->isWidget());
    share->closeWindow(true);
    // The share screen waits for its close delay first; the further second is for the closing
    // itself.
    ui.advance(ShareChannelViewController::kCloseDelay);
    ui.advance(1);
    EXPECT_EQ(navigation->presentedViewController(), nullptr);
}

TEST_F(ChannelUsersFixture, TheShadesFollowTheScrollPastTheSearchBarAndTheListsEnd) {
    for (int i = 0; i < 30; ++i) online("u" + std::to_string(100 + i));
    show();
    const auto header = screen->transparentHeader();
    const auto footer = screen->transparentFooter();
    ASSERT_TRUE(header && footer);
    auto& table = *screen->tableChannelUsers();
    EXPECT_TRUE(header->hidden);
    EXPECT_FALSE(footer->hidden);
    EXPECT_DOUBLE_EQ(footer->frame().y() + footer->frame().height(), table.frame().y() + table.frame().height());

    struct Case {
        double offset;
        bool headerHidden;
        bool footerHidden;
    };
    // The largest offset at which the content still fills the table: the last row then ends at the
    // table's lower edge.
    const double end = table.contentSize.height - table.frame().height();
    const double bar = kit::ui::SearchBar::kHeight;
    // At exactly the search bar's height the header shade is still hidden, and one point more
    // brings it up. At the end of the list the footer shade goes, and at offset 0 both are hidden.
    const Case cases[] = {{bar, true, false}, {bar + 1, false, false}, {end, false, true}, {0, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        // Moved without animation, so the shades can be checked straight after the call.
        table.setContentOffset({0, c.offset}, false);
        EXPECT_EQ(header->hidden, c.headerHidden);
        EXPECT_EQ(footer->hidden, c.footerHidden);
    }
}

TEST_F(ChannelUsersFixture, AloneInItsTabBarTheScreenHidesTheBarAndTakesItsRoom) {
    online("anna");
    auto height = [&](bool alone) {
        // Each call builds a new screen and stores it in the fixture's member, because settle()
        // watches the counter of that one.
        screen = ChannelUsersViewController::initWithContact(channel);
        auto tabs = std::make_shared<kit::ui::TabBarController>();
        std::vector<std::shared_ptr<kit::ui::ViewController>> stacks{
            SafeNavigationController::initWithRootViewController(screen)};
        // A second, empty controller is what makes the tab bar worth showing; without it the users
        // stack is alone.
        if (!alone) stacks.push_back(std::make_shared<kit::ui::ViewController>());
        tabs->setViewControllers(stacks);
        ui.setRootViewController(tabs);
        settle();
        EXPECT_EQ(tabs->tabBar()->hidden, alone);
        return screen->tableChannelUsers()->frame().height();
    };
    const double withBar = height(false);
    // Hiding the bar isn't enough: the table has to grow by exactly the bar's height, or a gap
    // would stay below it.
    EXPECT_DOUBLE_EQ(height(true), withBar + kit::ui::TabBar::kHeight);
}

}  // namespace
}  // namespace tovik
