#include "app/AppUrlCommands.h"
#include "app/UrlCommandHandler.h"
#include "config/TovikConfig.h"
#include "hub/TovikClient.h"
#include "kit/clock/Clock.h"
#include "kit/runloop/RunLoop.h"
#include "kit/ui/ButtonAlert.h"
#include "signin/AccountManager.h"
#include "support/Eventually.h"
#include "support/StoredAccount.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tovik {
namespace {

using Kind = AppUrlCommands::Kind;

// The link's wait for the sign-in is at one of its 1 s steps.
bool waitingOneSecond() {
    const auto delays = kit::Clock::pendingTimerDelays();
    return std::find(delays.begin(), delays.end(), 1.0) != delays.end();
}

TEST(AppUrlCommands, EachFormOfTheSchemeAsATable) {
    const struct {
        const char* url;
        Kind kind;
        std::optional<std::string> argument;
        std::vector<std::string> channels;
    } cases[] = {
        {"tovik://", Kind::UserInfo, std::nullopt, {}},
        {"tovik:///", Kind::None, std::nullopt, {}},
        {"tovik:///?", Kind::None, std::nullopt, {}},
        {"tovik://abc?accept", Kind::Accept, "abc", {}},
        {"tovik://abc?ACCEPT", Kind::None, std::nullopt, {}},
        {"tovik://abc?accept&channels=h1,h2", Kind::AcceptWithChannels, "abc", {"h1", "h2"}},
        {"tovik://abc?accept&channels=h1,", Kind::AcceptWithChannels, "abc", {"h1", ""}},
        {"tovik://My%20Channel?add_channel", Kind::AddChannel, "My Channel", {}},
        {"tovik://b%C3%B6b?add_user", Kind::AddUser, "b\xC3\xB6" "b", {}},
        {"tovik://bad%2?add_user", Kind::AddUser, std::nullopt, {}},
        {"tovik://?report&message=Hello%20there", Kind::Report, "Hello there", {}},
        {"tovik://?report", Kind::Report, std::nullopt, {}},
        {"tovik://anything?signout", Kind::SignOut, std::nullopt, {}},
        {"tovik:///?user=bob%20k", Kind::ShowUser, "bob k", {}},
        {"tovik:///?channel=news", Kind::ShowChannel, "news", {}},
        {"http://abc?accept", Kind::None, std::nullopt, {}},
        // A code must stay one safe path segment of the look-up address.
        {"tovik://../admin?accept", Kind::None, std::nullopt, {}},
        {"tovik://a%2Fb?accept", Kind::None, std::nullopt, {}},
        {"tovik://a?b=c?accept&channels=h1", Kind::None, std::nullopt, {}},
        {"tovik://?accept", Kind::None, std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const auto command = AppUrlCommands::parse(c.url);
        EXPECT_EQ(command.kind, c.kind);
        EXPECT_EQ(command.argument, c.argument);
        EXPECT_EQ(command.channels, c.channels);
    }
}

// What the link asked for, in order.
class RecordingActions : public AppUrlActions {
public:
    void handleInvitationCode(const std::string& code, const std::vector<std::string>& channels) override {
        calls.push_back("accept " + code + " " + std::to_string(channels.size()));
    }
    void addOrShowChannel(const std::optional<std::string>& name) override { calls.push_back("channel " + name.value_or("-")); }
    void addOrShowUser(const std::optional<std::string>& name) override { calls.push_back("user " + name.value_or("-")); }
    void handleReport(const std::optional<std::string>& text) override { calls.push_back("report " + text.value_or("-")); }
    void signOut() override { calls.push_back("signout"); }
    void showUser(const std::optional<std::string>& name) override { calls.push_back("show user " + name.value_or("-")); }
    void showChannel(const std::optional<std::string>& name) override {
        calls.push_back("show channel " + name.value_or("-"));
    }
    void getUserInfo() override { calls.push_back("info"); }
    std::vector<std::string> calls;
};

class UrlLinks : public ::testing::Test {
protected:
    void SetUp() override {
        kit::Clock::useManualTime(1'700'000'000);
        test::activateStoredAccount(std::make_shared<AccountEntry>("ann", "", false));
        hub = std::make_shared<TovikClient>("device-1");
        hub->setSignedIn(true);
        handler = std::make_shared<UrlCommandHandler>(hub, actions);
    }
    void answer(int button) {
        const auto alerts = kit::ui::ButtonAlert::visibleAlerts();
        ASSERT_FALSE(alerts.empty());
        alerts.back()->tapButtonAtIndex(button);
        kit::RunLoop::main()->runUntilIdle();
    }
    std::shared_ptr<TovikClient> hub;
    std::shared_ptr<RecordingActions> actions = std::make_shared<RecordingActions>();
    std::shared_ptr<UrlCommandHandler> handler;
};

TEST_F(UrlLinks, ShowingReportingAndTheUsersInformationActAtOnce) {
    for (const char* url : {"tovik:///?user=bob", "tovik:///?channel=news", "tovik://?report&message=hi", "tovik://"})
        handler->openUrlTask(url);
    EXPECT_EQ(actions->calls,
              (std::vector<std::string>{"show user bob", "show channel news", "report hi", "info"}));
    EXPECT_TRUE(kit::ui::ButtonAlert::visibleAlerts().empty());
}

TEST_F(UrlLinks, AccountChangesRunOnlyOnceConfirmed) {
    const struct {
        const char* url;
        std::vector<std::string> confirmed;
    } cases[] = {
        {"tovik://abc?accept", {"accept abc 0", "info"}},
        {"tovik://abc?accept&channels=h1,h2", {"accept abc 2", "info"}},
        {"tovik://news?add_channel", {"channel news"}},
        {"tovik://bob?add_user", {"user bob"}},
        {"tovik://x?signout", {"signout"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        actions->calls.clear();
        handler->openUrlTask(c.url);
        EXPECT_TRUE(actions->calls.empty()) << "asked first";
        answer(UrlCommandHandler::kDeclineButton);
        EXPECT_TRUE(actions->calls.empty()) << "declined: nothing happens";
        handler->openUrlTask(c.url);
        answer(UrlCommandHandler::kConfirmButton);
        EXPECT_EQ(actions->calls, c.confirmed);
    }
}

TEST_F(UrlLinks, ALinkThatTheSignInDoesNotMeetIsKeptAndRunsAfterTheNextSignIn) {
    hub->setSignedIn(false);
    EXPECT_TRUE(handler->openUrl("tovik:///?channel=news"));
    // Fourteen seconds of waiting keep the link waiting; the fifteenth gives up.
    for (int second = 0; second < UrlCommandHandler::kSignInWaitSeconds; ++second) {
        ASSERT_FALSE(TovikConfig::get()->getInvitationCodeBeforeLogin()) << second;
        ASSERT_TRUE(test::eventually(waitingOneSecond));
        kit::Clock::advance(1);
    }
    ASSERT_TRUE(test::eventually([] { return TovikConfig::get()->getInvitationCodeBeforeLogin().has_value(); }));
    EXPECT_EQ(*TovikConfig::get()->getInvitationCodeBeforeLogin(), "tovik:///?channel=news");
    EXPECT_TRUE(actions->calls.empty());

    hub->setSignedIn(true);
    handler->checkForInviteFromConfig();
    EXPECT_EQ(actions->calls, std::vector<std::string>{"show channel news"});
    EXPECT_FALSE(TovikConfig::get()->getInvitationCodeBeforeLogin());
    handler->checkForInviteFromConfig();
    EXPECT_EQ(actions->calls.size(), 1u) << "replayed once";
}

TEST_F(UrlLinks, ALinkRunsAsSoonAsTheSignInCompletesWithinTheWait) {
    hub->setSignedIn(false);
    handler->openUrl("tovik://");
    ASSERT_TRUE(test::eventually(waitingOneSecond));
    kit::Clock::advance(1);
    ASSERT_TRUE(test::eventually(waitingOneSecond));
    hub->setSignedIn(true);
    kit::Clock::advance(1);
    ASSERT_TRUE(test::eventually([&] {
        kit::RunLoop::main()->runUntilIdle();
        return !actions->calls.empty();
    }));
    EXPECT_EQ(actions->calls, std::vector<std::string>{"info"});
    EXPECT_FALSE(TovikConfig::get()->getInvitationCodeBeforeLogin());
}

}  // namespace
}  // namespace tovik
