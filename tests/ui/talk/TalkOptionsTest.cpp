// The talk screen's options screens, opened and closed with a flip, and the answers
// of the screens it opens.
#include <gtest/gtest.h>

#include <algorithm>

#include "TalkScreenFixture.h"
#include "config/TovikConfig.h"
#include "config/TovikConfigKeys.h"
#include "contacts/Conversation.h"
#include "kit/ui/TabBarController.h"
#include "ui/common/ScreenCreations.h"
#include "ui/history/MediaViewController.h"
#include "ui/profile/ChannelProfileViewController.h"
#include "ui/profile/ConversationProfileViewController.h"
#include "ui/profile/UserProfileViewController.h"

namespace tovik {
namespace {

class TalkOptionsTest : public test::TalkScreenFixture {
protected:
    void SetUp() override {
        TalkScreenFixture::SetUp();
        (*TovikConfig::get()->getConfig())[TovikConfigKeys::cShistory()] = true;
    }
    bool created(const std::string& line) const {
        const auto& lines = ScreenCreations::lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // The options screen flips in over the talk screen.
    void openOptions(const std::shared_ptr<TalkViewController>& talk) {
        talk->onOptionsPressed();
        ui.advance(1);
        ASSERT_NE(std::dynamic_pointer_cast<kit::ui::TabBarController>(stack->topViewController()), nullptr);
    }
};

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
        c.contact->setLastActiveTab(1);
        c.contact->setPendingMessagesCount(c.pending);
        const auto talk = show(c.contact);
        ScreenCreations::clear();
        openOptions(talk);
        EXPECT_TRUE(created(c.line));
        stack->popToRootViewControllerAnimated(false);
        ui.advance(1);
    }
}

TEST_F(TalkOptionsTest, WithoutADelegateOrFromTheTrendingListTheOptionsFlipBack) {
    const auto lone = TalkViewController::initWithContact(bob);
    stack->pushViewController(lone, false);
    ui.advance(1);
    lone->onOptionsPressed();
    ui.advance(1);
    EXPECT_EQ(stack->topViewController(), opener) << "no delegate: back to the screen below";

    const auto talk = show(news);
    talk->fromTrendingList = true;
    talk->onOptionsPressed();
    ui.advance(1);
    EXPECT_EQ(stack->topViewController(), opener) << "a trending channel: back as well";
}

TEST_F(TalkOptionsTest, EachChildAnswerReturnsToTheTalkScreenOrTheRoot) {
    enum Back { kToTalk, kToRoot };
    struct Case {
        const char* name;
        std::function<void(TalkViewController&)> answer;
        Back back;
    };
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
        const auto talk = show(news);
        openOptions(talk);
        c.answer(*talk);
        ui.advance(1);
        const std::shared_ptr<kit::ui::ViewController> expected =
            c.back == kToRoot ? std::static_pointer_cast<kit::ui::ViewController>(opener) : talk;
        EXPECT_EQ(stack->topViewController(), expected);
        EXPECT_FALSE(stack->isNavigationBarHidden()) << "the bar shows again";
        stack->popToRootViewControllerAnimated(false);
        ui.advance(1);
    }
}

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
