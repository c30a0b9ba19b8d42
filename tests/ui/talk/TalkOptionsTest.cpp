// The talk screen's options screens, opened and closed with a flip, and the answers
// of the screens it opens.
#include <gtest/gtest.h>

#include <algorithm>

#include "TalkScreenFixture.h"
#include "config/TovikConfig.h"
#include "config/TovikConfigKeys.h"
#include "contacts/ChannelUser.h"
#include "contacts/Conversation.h"
#include "foundation/SystemHelper.h"
#include "foundation/Version.h"
#include "kit/accessibility/ScreenReader.h"
#include "kit/ui/TabBar.h"
#include "kit/ui/TabBarController.h"
#include "ui/channels/ChannelUsersViewController.h"
#include "ui/common/ScreenCreations.h"
#include "ui/history/HistoryExViewController.h"
#include "ui/history/MediaViewController.h"
#include "ui/profile/ChannelProfileViewController.h"
#include "ui/profile/ConversationProfileViewController.h"
#include "ui/profile/UserProfileViewController.h"

namespace tovik {
namespace {

// Shared steps for tests that leave the talk screen for its options and come back. Most open the
// options through the real button handler, then either tap through the child screens or call the
// talk screen's answer methods directly, and judge the result by what is on top of the stack.
class TalkOptionsTest : public test::TalkScreenFixture {
protected:
    // The config entry is written after the base set-up, so nothing that set-up does to the config
    // can undo it.
    void SetUp() override {
        TalkScreenFixture::SetUp();
        (*TovikConfig::get()->getConfig())[TovikConfigKeys::cShistory()] = true;
    }
    // Looks for one exact line in the log of created screens. The log keeps growing, so a test
    // clears it right before the step it wants to check; otherwise an older line could match.
    bool created(const std::string& line) const {
        const auto& lines = ScreenCreations::lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // The options screen flips in over the talk screen.
    void openOptions(const std::shared_ptr<TalkViewController>& talk) {
        // The flip is given a full second to end before the stack is read. A failed assertion here
        // leaves this helper alone, and the calling test goes on.
        talk->onOptionsPressed();
        ui.advance(1);
        ASSERT_NE(std::dynamic_pointer_cast<kit::ui::TabBarController>(stack->topViewController()), nullptr);
    }
};

// Every contact has tab 1 as its last active one. With nothing pending bob opens on 1; with 2
// messages pending he opens on 3, the history, and so does news with a single one. Any count above
// zero overrides the remembered tab.
TEST_F(TalkOptionsTest, PendingMessagesOpenTheHistoryTabElseTheLastActiveOne) {
    struct Case {
        std::shared_ptr<Contact> contact;
        int pending;
        const char* line;
    };
    const Case cases[] = {
        {bob, 0, "ProfileTabBarHelper setupUserTabController bob tab 1"},
        {bob, 2, "ProfileTabBarHelper setupUserTabController bob tab 3"},
        {news, 1, "ProfileTabBarHelper setupChannelTabController news tab 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Tab and count are set before the screen is shown. They are set anew in each round
        // because bob appears twice and keeps his values between rounds.
        c.contact->setLastActiveTab(1);
        c.contact->setPendingMessagesCount(c.pending);
        const auto talk = show(c.contact);
        // Cleared after the talk screen is up, so the lines that follow come from opening the
        // options.
        ScreenCreations::clear();
        openOptions(talk);
        EXPECT_TRUE(created(c.line));
        // Takes the stack back to its root, so the next round doesn't pile its screens on top of
        // these.
        stack->popToRootViewControllerAnimated(false);
        ui.advance(1);
    }
}

// Pending messages of a channel open its tabs on the history, which answers the talk screen.
TEST_F(TalkOptionsTest, AChannelsPendingMessagesOpenItsHistoryTab) {
    // The history sits two levels down: the tab bar controller is on top of the stack, its
    // selected tab is a navigation controller, and that one holds the history. Each level is
    // asserted, because the next line would otherwise use a null pointer.
    news->setPendingMessagesCount(1);
    const auto talk = show(news);
    openOptions(talk);
    const auto tabs = std::dynamic_pointer_cast<kit::ui::TabBarController>(stack->topViewController());
    ASSERT_NE(tabs, nullptr);
    const auto tab = std::dynamic_pointer_cast<kit::ui::NavigationController>(tabs->selectedViewController());
    ASSERT_NE(tab, nullptr);
    const auto history = std::dynamic_pointer_cast<HistoryExViewController>(tab->topViewController());
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->contact(), news);
    // The history has to report back to this very talk screen; the answers tested further down
    // arrive through that link.
    EXPECT_EQ(history->delegate(), talk);
    EXPECT_TRUE(history->fromTalkScreen);
    EXPECT_EQ(ui.visibleScreen(), HistoryExViewController::kVisibleScreenCode);
}

// Two cases in which the options button acts as a way back and opens no tabs. The first screen is
// pushed by hand and not through show, so that it has no delegate.
TEST_F(TalkOptionsTest, WithoutADelegateOrFromTheTrendingListTheOptionsFlipBack) {
    const auto lone = TalkViewController::initWithContact(bob);
    stack->pushViewController(lone, false);
    ui.advance(1);
    lone->onOptionsPressed();
    ui.advance(1);
    EXPECT_EQ(stack->topViewController(), opener) << "no delegate: back to the screen below";

    const auto talk = show(news);
    // Set after the screen is shown and before the press, since the handler looks at it when the
    // button is pressed.
    talk->fromTrendingList = true;
    talk->onOptionsPressed();
    ui.advance(1);
    EXPECT_EQ(stack->topViewController(), opener) << "a trending channel: back as well";
}

// Calls the answer methods directly with the codes a child screen would send. Codes 2 for a
// channel, 0 and 2 for a conversation, 15 for a user and a true last flag for media lead to the
// root; the others in the table lead to the talk screen.
TEST_F(TalkOptionsTest, EachChildAnswerReturnsToTheTalkScreenOrTheRoot) {
    enum Back { kToTalk, kToRoot };
    struct Case {
        const char* name;
        std::function<void(TalkViewController&)> answer;
        Back back;
    };
    // These serve as the senders that the answers name. They are not the screens on the stack, and
    // the lambdas hold them by reference, so they have to outlive the loop.
    ChannelProfileViewController channel;
    ConversationProfileViewController conversation;
    auto profile = UserProfileViewController::initWithContact(bob);
    auto media = MediaViewController::initWithContact(bob, std::string("m-1"));
    const Case cases[] = {
        {"channel back", [&](TalkViewController& t) { t.channelProfileViewController(channel, 2); }, kToRoot},
        {"channel talk", [&](TalkViewController& t) { t.channelProfileViewController(channel, 4); }, kToTalk},
        {"conversation back", [&](TalkViewController& t) { t.conversationProfileViewController(conversation, 0); },
         kToRoot},
        {"conversation left", [&](TalkViewController& t) { t.conversationProfileViewController(conversation, 2); },
         kToRoot},
        {"conversation talk", [&](TalkViewController& t) { t.conversationProfileViewController(conversation, 1); },
         kToTalk},
        {"profile 15", [&](TalkViewController& t) { t.userProfileViewController(*profile, bob, 15, nullptr); },
         kToRoot},
        {"profile other", [&](TalkViewController& t) { t.userProfileViewController(*profile, bob, 3, nullptr); },
         kToTalk},
        {"media back", [&](TalkViewController& t) { t.mediaViewController(*media, bob, 0, true); }, kToRoot},
        {"media done", [&](TalkViewController& t) { t.mediaViewController(*media, bob, 0, false); }, kToTalk},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new talk screen for each answer, since those that lead to the root take the old one
        // off the stack.
        const auto talk = show(news);
        openOptions(talk);
        c.answer(*talk);
        ui.advance(1);
        // Both branches need a common type, so one side is cast to the base class and the other
        // converts to it.
        const std::shared_ptr<kit::ui::ViewController> expected =
            c.back == kToRoot ? std::static_pointer_cast<kit::ui::ViewController>(opener) : talk;
        EXPECT_EQ(stack->topViewController(), expected);
        // The tabs hide the stack's navigation bar, so each answer has to bring it back, whichever
        // screen it ends on.
        EXPECT_FALSE(stack->isNavigationBarHidden()) << "the bar shows again";
        stack->popToRootViewControllerAnimated(false);
        ui.advance(1);
    }
}

// Here the profile lies directly on the talk screen, without the options in between, and
// showingFromTalkscreen marks that. Answer 1 has to remove just this one screen and also change
// the contact from news to bob.
TEST_F(TalkOptionsTest, AProfileOpenedForTheSpeakerPopsAndItsTalkAnswerSwitchesTheContact) {
    const auto talk = show(news);
    auto speaker = UserProfileViewController::initWithContact(bob);
    speaker->showingFromTalkscreen = true;
    stack->pushViewController(speaker, false);
    ui.advance(1);
    talk->userProfileViewController(*speaker, bob, 1, nullptr);
    ui.advance(1);
    EXPECT_EQ(stack->topViewController(), talk);
    EXPECT_EQ(talk->contact(), bob);
}

// The same button is tried on a user and on a channel. On the channel nobody is speaking, so there
// is no speaker's profile to show and the channel's own tabs open on tab 1.
TEST_F(TalkOptionsTest, TheProfileButtonsOpenTheProfileTab) {
    const auto talk = show(bob);
    ScreenCreations::clear();
    ASSERT_TRUE(ui.tap(talk->layout()->buttonShowProfile));
    ui.advance(1);
    EXPECT_TRUE(created("ProfileTabBarHelper setupUserTabController bob tab 1"));
    stack->popToRootViewControllerAnimated(false);
    ui.advance(1);

    // Nobody talks on the channel: its tabs, on the profile.
    const auto channelTalk = show(news);
    ScreenCreations::clear();
    ASSERT_TRUE(ui.tap(channelTalk->layout()->buttonShowProfile));
    ui.advance(1);
    EXPECT_TRUE(created("ProfileTabBarHelper setupChannelTabController news tab 1"));
}

// The channels path through the options: the eye, the channel's tabs, the users tab.
TEST_F(TalkOptionsTest, TheEyeOfAChannelOpensItsUsersWhoseTalkAndBackAnswersLeadBackOrHome) {
    // Switched on before the screen is shown, because the check on announcements below depends on
    // a running reader.
    kit::ScreenReader::setRunning(true);
    news->setLastActiveTab(TalkViewController::kTabProfile);
    news->setIsMine(true);
    // The list is handed over by address, so the vector is a local that lasts for the whole test.
    const std::vector<std::shared_ptr<ChannelUser>> users{ChannelUser::initWithName("ben")};
    news->setOnlineUserList(&users);
    const auto talk = show(news);
    const auto eye = ui.findByIdentifier("button_eye");
    ASSERT_NE(eye, nullptr);
    // Goes from the talk screen to the users tab and is run twice, once for each way back. It
    // finds the eye afresh on each run and expects the talk screen to be on top when it starts.
    auto openUsers = [&] {
        ASSERT_TRUE(ui.tap(ui.findByIdentifier("button_eye")));
        ui.advance(1);
        const auto tabs = std::dynamic_pointer_cast<kit::ui::TabBarController>(stack->topViewController());
        ASSERT_NE(tabs, nullptr);
        EXPECT_EQ(tabs, talk->tabChannelController());
        EXPECT_EQ(ui.tabTitles(*tabs), (std::vector<std::string>{SystemHelper::localize("title_profile"),
                                                                  SystemHelper::localize("title_users"),
                                                                  SystemHelper::localize("title_history")}));
        // The users' item is the middle third of the bar.
        const auto& bar = tabs->tabBar();
        // The three titles checked above share the bar evenly. On a bar 300 wide the users' item
        // would reach from 100 to 200, and half the width, 150, hits its centre. Another tab would
        // move that point to a different item.
        ui.tapAt(bar->convertPointToView({bar->bounds().width() * 0.5, bar->bounds().height() / 2}, nullptr));
        ui.advance(1);
        const auto tab = std::dynamic_pointer_cast<kit::ui::NavigationController>(tabs->selectedViewController());
        ASSERT_NE(tab, nullptr);
        ASSERT_NE(std::dynamic_pointer_cast<ChannelUsersViewController>(tab->topViewController()), nullptr);
        EXPECT_TRUE(stack->isNavigationBarHidden()) << "the tabs bring their own bar";
    };
    openUsers();
    ui.saveScreen("talk-channel-users");

    // The microphone talks to the channel: back on the talk screen, on news.
    ASSERT_TRUE(ui.tap(ui.findByLabel(SystemHelper::localize("title_talk"))));
    ui.advance(1);
    EXPECT_EQ(stack->topViewController(), talk);
    EXPECT_EQ(talk->contact(), news);
    // The hub is checked as well as the screen, as the two hold the active contact separately.
    EXPECT_EQ(hub->activeContact(), news);
    EXPECT_FALSE(ui.announcements().empty()) << "the contact is announced";

    // Opens the users a second time from the talk screen just returned to, which also shows that
    // the first round trip left the screen usable.
    openUsers();
    ASSERT_TRUE(ui.tapIdentifier("button_back"));
    ui.advance(1);
    EXPECT_EQ(stack->topViewController(), opener) << "back leaves for the root";
}

// The answer comes from a users screen made for this test, with bob as the chosen contact. One
// call has to close the options, switch the screen from news to bob and make him the hub's active
// contact.
TEST_F(TalkOptionsTest, AUserChosenAmongTheChannelsUsersBecomesTheContact) {
    const auto talk = show(news);
    openOptions(talk);
    auto users = ChannelUsersViewController::initWithContact(news);
    talk->channelUsersViewController(*users, bob, 0, false);
    ui.advance(1);
    EXPECT_EQ(stack->topViewController(), talk);
    EXPECT_EQ(talk->contact(), bob);
    EXPECT_EQ(hub->activeContact(), bob);
}

// The chosen contact is looked up in the contact list and not taken as it comes. A second object
// named bob leads to the list's own bob, while zed, who isn't listed, and a null choice both leave
// the screen on news. With back set the choice is ignored, even though it is bob.
TEST_F(TalkOptionsTest, TheHistoryAnswerSwitchesOnlyToTheListsObjectOfTheContact) {
    struct Case {
        const char* what;
        std::shared_ptr<Contact> chosen;
        bool back;
        bool onTalk;
        std::shared_ptr<Contact> contact;
    };
    const auto stranger = User::initWithName("zed");
    const Case cases[] = {
        {"back", bob, true, false, news},
        {"nobody", nullptr, false, true, news},
        {"a copy of a listed user", User::initWithName("bob"), false, true, bob},
        {"a user outside the list", stranger, false, true, news},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto talk = show(news);
        openOptions(talk);
        auto history = HistoryExViewController::initWithContact(news);
        talk->historyViewDelegate(*history, c.chosen, 0, c.back);
        ui.advance(1);
        const std::shared_ptr<kit::ui::ViewController> expected =
            c.onTalk ? std::static_pointer_cast<kit::ui::ViewController>(talk) : opener;
        EXPECT_EQ(stack->topViewController(), expected);
        // Shared pointers compare by address, so this fails if the screen takes over the copy of
        // bob, although the names are equal.
        EXPECT_EQ(talk->contact(), c.contact);
        stack->popToRootViewControllerAnimated(false);
        ui.advance(1);
    }
}

// In this mode the options button pushes the history itself, with no tabs around it. That is why
// openOptions isn't used: it insists on a tab bar controller. The mode is set before the press,
// which has to see it.
TEST_F(TalkOptionsTest, TheEnterpriseHistoryAnswersTheTalkScreen) {
    Version::setMesh(true);
    const auto talk = show(bob);
    talk->onOptionsPressed();
    ui.advance(1);
    const auto history = std::dynamic_pointer_cast<HistoryExViewController>(stack->topViewController());
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->delegate(), talk);
    EXPECT_TRUE(history->fromTalkScreen);
}

// The loop is turned once and not advanced by a second, so the flip is still under way when the
// next screen is pushed. That push must not be lost, and the end of the flip must not put the
// options back on top.
TEST_F(TalkOptionsTest, APushRightAfterAFlipGoesThrough) {
    const auto talk = show(bob);
    talk->onOptionsPressed();
    ui.pump();
    const auto next = std::make_shared<kit::ui::ViewController>();
    stack->pushViewController(next, true);
    ui.advance(1);
    EXPECT_EQ(stack->topViewController(), next);
}

}  // namespace
}  // namespace tovik
