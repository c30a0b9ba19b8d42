/*
 * Drives the top users screen against the test network: the ranking as rows, the info label shown
 * when there is none, the ways to the reputation and profile screens, and the delayed reload on
 * profile events. The fixture signs in, fills the contact list and the server's ranking and sets
 * an empty root; each test then pushes the screen. The server's answer is taken in when the
 * harness pumps its loop, so the waiting state is looked at before a pump and the rows after
 * waitForAnswer. Some events go straight to onEvent, which fixes their order against the server's.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "config/TovikConfig.h"
#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "foundation/SystemHelper.h"
#include "harness/UiHarness.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/events/ErrorEvent.h"
#include "hub/events/Event.h"
#include "kit/ui/NavigationController.h"
#include "support/Eventually.h"
#include "testnet/SmartSupernode.h"
#include "testnet/TestNetwork.h"
#include "ui/channels/TopUsersViewController.h"
#include "ui/common/EmptyViewController.h"
#include "ui/common/SafeNavigationController.h"
#include "ui/profile/ReputationViewController.h"
#include "ui/profile/TopUserTableViewCell.h"
#include "ui/profile/UserProfileViewController.h"

namespace tovik {
namespace {

std::string text(const std::string& key) { return SystemHelper::localize(key); }

// The fixture's constructor hands this to the harness, and SetUp reaches the server's lists
// through ui.network(), so the network has to be switched on before the harness is built.
test::UiHarness::Setup onTestnet() {
    test::UiHarness::Setup setup;
    setup.network = true;
    return setup;
}

// The top users of "hikers" as the test network ranks them, ann signed in with bob
// (shown as "Bobby") and carol (shown as her name) as contacts and the channel listed.
class TopUsers : public testing::Test {
protected:
    TopUsers() : ui(onTestnet()) {}
    // A failed ASSERT in here makes gtest skip the test body. The order counts: the contact list's
    // time stamp is waited for before entries are added to it, and the ranking is set before a
    // test pushes the screen, which asks for it.
    void SetUp() override {
        ASSERT_TRUE(ui.signIn("ann", "pw"));
        ASSERT_TRUE(test::eventually([&] {
            ui.pump();
            return Tovik::getContactList()->getTimeStamp() == 1;
        }));
        // No profile requests of the rows: their answers would reload the table.
        TovikConfig::get()->setShowAllPictures(false);
        // The two contacts cover both forms of the detail line: bob's full name differs from his
        // name and is shown, carol's is the same and leaves the line empty.
        Tovik::getContactList()->add(User::initWithName("bob", std::string("Bobby")));
        Tovik::getContactList()->add(User::initWithName("carol", std::string("carol")));
        Tovik::getContactList()->add(Channel::initWithName("hikers"));
        auto& lists = ui.network()->lists();
        // The first number comes back as the row's reputation and the third as its rank: bob's
        // {20, 0, 2} reads "20" and "#2". ANN is in capitals although the sign-in name is ann, to
        // show that the own row is found in either case.
        lists.setReputation("hikers", "ANN", {50, 0, 1, std::nullopt});
        lists.setReputation("hikers", "bob", {20, 0, 2, std::nullopt});
        lists.setReputation("hikers", "carol", {0, 0, 3, std::nullopt});
        lists.setReputation("hikers", "dave", {7, 0, std::nullopt, std::nullopt});
        navigation = SafeNavigationController::initWithRootViewController(std::make_shared<EmptyViewController>());
        ui.setRootViewController(navigation);
    }
    // Shown, the loop not yet run: the server's answer cannot have come.
    void push(const std::string& channel = "hikers") {
        // A new screen for each push, so row() and waitForAnswer() always look at the latest one.
        screen = TopUsersViewController::initWithChannelName(channel);
        navigation->pushViewController(screen, false);
    }
    void show(const std::string& channel = "hikers") {
        push(channel);
        ui.pump();
    }
    // The spinner stops for an answer without rows too, so a caller still has to check the table.
    // The screen must have asked already: with the spinner at rest this would return after one
    // pump.
    void waitForAnswer() {
        ASSERT_TRUE(test::eventually([&] {
            ui.pump();
            return !screen->activityView()->isAnimating();
        }));
        ui.pump();
    }
    // Null when the table gives no cell for the index or one of another type.
    std::shared_ptr<TopUserTableViewCell> row(int64_t index) {
        return std::dynamic_pointer_cast<TopUserTableViewCell>(
            screen->tableTopUsers()->cellForRowAtIndexPath({0, index}));
    }
    template <class Screen>
    std::shared_ptr<Screen> top() {
        return std::dynamic_pointer_cast<Screen>(navigation->topViewController());
    }

    // Declared first, so it is built before the screens and destroyed after them.
    test::UiHarness ui;
    std::shared_ptr<SafeNavigationController> navigation;
    std::shared_ptr<TopUsersViewController> screen;
};

TEST_F(TopUsers, TheServersRankingIsListedWithNamesRanksAndReputations) {
    // push() and not show(): a pump could already bring the answer and end the waiting state
    // checked next.
    push();
    EXPECT_TRUE(screen->activityView()->isAnimating());
    EXPECT_TRUE(screen->tableTopUsers()->hidden);
    EXPECT_TRUE(screen->labelInfo()->hidden);
    waitForAnswer();
    EXPECT_EQ(screen->title, text("top_users"));
    EXPECT_EQ(ui.visibleScreen(), TopUsersViewController::kScreenCode);
    EXPECT_FALSE(screen->tableTopUsers()->hidden);
    EXPECT_TRUE(screen->labelInfo()->hidden);
    struct Expected {
        std::string title;
        std::string detail;
        const char* rank;
        const char* reputation;
        // Whether the reputation image shows: it does for 50, 20 and 7 and is hidden for carol's
        // 0.
        bool arrow;
    };
    // The own entry whatever its case; a display name only where it differs; no
    // rank given shows as -1.
    const Expected rows[] = {
        {text("label_you"), "", "#1", "50", true},
        {"bob", "Bobby", "#2", "20", true},
        {"carol", "", "#3", "0", false},
        {"dave", "", "#-1", "7", true},
    };
    ASSERT_EQ(screen->tableTopUsers()->numberOfRowsInSection(0), 4);
    for (int64_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        auto cell = row(i);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->labelTitle->text, rows[i].title);
        EXPECT_EQ(cell->labelDetail->text, rows[i].detail);
        EXPECT_EQ(cell->labelRank->text, rows[i].rank);
        EXPECT_EQ(cell->labelReputation->text, rows[i].reputation);
        EXPECT_EQ(cell->imageReputation->hidden, !rows[i].arrow);
        EXPECT_EQ(cell->buttonProfile->accessibilityLabel,
                  SystemHelper::localize("lable_view_profile", "%contactname%", rows[i].title));
        EXPECT_EQ(screen->tableTopUsers()->rectForRowAtIndexPath({0, i}).height(), 53);
    }
    ui.saveScreen("top_users");
}

TEST_F(TopUsers, AFailureAnEmptyAnswerAndAnEmptyChannelNameShowNoTopUsers) {
    struct Case {
        const char* name;
        std::string channel;
        std::shared_ptr<Event> answer;
    };
    // The empty channel name first: it sends no request and injects no answer, so a
    // late answer to an earlier case's request would be the only one it saw.
    const Case cases[] = {
        {"empty channel name", "", nullptr},
        {"error 63", "hikers", ErrorEvent::initWithError(CLIENT_ERROR_CHANNEL_TOP_USERS_FAILED, "", std::any())},
        {"empty answer", "hikers", Event::initWithType(EVENT_CHANNEL_TOP_USERS, TopUsersViewController::Rows{})},
    };
    // Each round goes back to the root and pushes a new screen, so no label or spinner state is
    // left from the case before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        navigation->popToRootViewControllerAnimated(false);
        show(c.channel);
        if (c.answer) {
            // Ahead of the server's answer, which then is not looked at.
            screen->onEvent(c.answer);
        }
        EXPECT_FALSE(screen->activityView()->isAnimating());
        EXPECT_TRUE(screen->activityView()->hidden);
        EXPECT_TRUE(screen->tableTopUsers()->hidden);
        EXPECT_FALSE(screen->labelInfo()->hidden);
        EXPECT_EQ(screen->labelInfo()->text, text("no_top_users"));
    }
    // An error of another request changes nothing.
    navigation->popToRootViewControllerAnimated(false);
    push();
    // Without a running spinner at the start, the last check could not tell an ignored error from
    // one that had ended the wait.
    ASSERT_TRUE(screen->activityView()->isAnimating());
    screen->onEvent(ErrorEvent::initWithError(CLIENT_ERROR_CHANNEL_TOP_USERS_FAILED - 1, "", std::any()));
    EXPECT_TRUE(screen->activityView()->isAnimating());
}

TEST_F(TopUsers, ARowOpensTheReputationAndComingBackAsksAgain) {
    show();
    waitForAnswer();
    // Row 1 is bob, second in the ranking.
    screen->didSelectRowAtIndexPath(*screen->tableTopUsers(), {0, 1});
    ui.advance(kFastSeconds);
    auto reputation = top<ReputationViewController>();
    ASSERT_TRUE(reputation);
    EXPECT_EQ(reputation->user(), "bob");
    EXPECT_EQ(reputation->channel(), "hikers");
    // Looked at before the loop runs again, as the first time.
    navigation->popViewControllerAnimated(false);
    EXPECT_TRUE(screen->activityView()->isAnimating());
    EXPECT_TRUE(screen->tableTopUsers()->hidden);
    waitForAnswer();
    EXPECT_FALSE(screen->tableTopUsers()->hidden);
}

TEST_F(TopUsers, TheProfileButtonOpensAContactOrANewUnauthorizedUserWithoutAction) {
    show();
    waitForAnswer();
    struct Case {
        int64_t row;
        const char* name;
        bool contact;
    };
    for (const Case c : {Case{1, "bob", true}, Case{3, "dave", false}}) {
        SCOPED_TRACE(c.name);
        // Rows 1 and 3 are bob, who is a contact, and dave, who is known from the ranking alone.
        row(c.row)->onButtonProfile();
        ui.advance(kFastSeconds);
        auto profile = top<UserProfileViewController>();
        ASSERT_TRUE(profile);
        ASSERT_TRUE(profile->contact());
        EXPECT_EQ(profile->contact()->name(), c.name);
        // Compares the objects, not the names: bob's profile must hold the very user of the
        // contact list, while dave's holds one that the list does not have.
        EXPECT_EQ(profile->contact() == Tovik::getContactList()->getUser(c.name), c.contact);
        auto user = std::dynamic_pointer_cast<User>(profile->contact());
        ASSERT_TRUE(user);
        EXPECT_EQ(user->authorized(), c.contact);
        EXPECT_TRUE(profile->noAction);
        EXPECT_TRUE(profile->slideMenuButtonHidden);
        EXPECT_EQ(profile->channel, Tovik::getContactList()->getChannel("hikers"));
        // Closes the profile. The top users screen then asks again, and its rows must be back
        // before the next round presses a button in one.
        profile->answer(1);
        ui.advance(kFastSeconds);
        waitForAnswer();
        EXPECT_EQ(navigation->topViewController(), screen);
    }
    // A button of a row no longer listed does nothing.
    auto stale = row(0);
    // The button finds its user by the cell's tag; the ranking has rows 0 to 3, so 9 is past the
    // end.
    stale->tag = 9;
    stale->onButtonProfile();
    ui.pump();
    EXPECT_EQ(navigation->topViewController(), screen);
}

// The reload is seen in bob's detail line, renamed between the events.
TEST_F(TopUsers, ProfilesReloadAtOnceThenOnceFiveSecondsAfterTheFirstDeferredEvent) {
    show();
    waitForAnswer();
    const auto bob = Tovik::getContactList()->getUser("bob");
    ASSERT_TRUE(bob);
    const auto profiles = [&] {
        screen->onEvent(Event::initWithType(EVENT_PROFILELIST_UPATED));
        ui.pump();
    };
    // Fetches the cell anew on each call, as a reload may replace it, and gives a text that
    // matches no expected name when there is none.
    const auto detail = [&] {
        const auto cell = row(1);
        return cell ? cell->labelDetail->text : std::string("no row");
    };
    bob->setFullName(std::string("Bob 1"));
    profiles();
    EXPECT_EQ(detail(), "Bob 1") << "the first reloads at once";
    bob->setFullName(std::string("Bob 2"));
    // Nine events at 0.1 to 0.9 s after the first reload. The one at 0.1 s sets the deferred
    // reload for 5.1 s, and the later ones must not move it.
    for (int i = 0; i < 9; ++i) {
        ui.advance(0.1);
        profiles();
    }
    EXPECT_TRUE(screen->reloadPending());
    EXPECT_EQ(detail(), "Bob 1");
    // The first deferred event came 0.1 s after the reload.
    ui.advance(5 - 0.9 + 0.1 - 0.05);
    EXPECT_EQ(detail(), "Bob 1");
    // From 5.05 to 5.1 s. Had the last event, at 0.9 s, restarted the wait, the row would still
    // read "Bob 1" here.
    ui.advance(0.05);
    EXPECT_EQ(detail(), "Bob 2");
    EXPECT_FALSE(screen->reloadPending());
}

TEST_F(TopUsers, BackPopsOnce) {
    show();
    waitForAnswer();
    // Both presses come before the loop runs, so the second meets a screen that is already on its
    // way out.
    screen->onBackPressed();
    screen->onBackPressed();
    ui.pump();
    EXPECT_TRUE(top<EmptyViewController>());
    EXPECT_TRUE(screen->returningToDelegate());
}

}  // namespace
}  // namespace tovik
