// The two push tokens, the VoIP wake-up push, the remote notifications and the
// launch's push payload, through the push stand-in with the main loop pumped.
#include "hub/HubNetworkTest.h"

#include "app/TovikAppDelegate.h"
#include "config/TovikConfig.h"
#include "contacts/Contact.h"
#include "contacts/ContactList.h"
#include "foundation/StringHelper.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/background/BackgroundTasks.h"
#include "kit/clock/Clock.h"
#include "kit/log/Log.h"
#include "kit/push/PushRegistry.h"
#include "kit/push/RemoteNotifications.h"
#include "kit/runloop/RunLoop.h"
#include "support/Eventually.h"

#include <gtest/gtest.h>

namespace tovik {
namespace {

using kit::push::PushRegistry;
using kit::push::RemoteNotifications;
using test::eventually;

void pump() { kit::RunLoop::main()->runUntilIdle(); }

class ShellPushesTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit::Clock::useManualTime(0);
        Tovik::getContactList()->add(User::initWithName("bob"));
        PushRegistry::setToken({0xAB, 0x01, 0xFF});
        RemoteNotifications::setToken({0x0C, 0xDE});
    }
    static TovikAppDelegate& app() { return TovikAppDelegate::sharedInstance(); }
    kit::log::Capture capture_;
};

TEST_F(ShellPushesTest, TheTokensAreStoredAsLowerCaseHexAndTheRemoteOneIsNotLogged) {
    app().registerForVoIPPushes();
    pump();
    pump();
    EXPECT_EQ(TovikConfig::get()->getVoIPApnToken(), "ab01ff");
    app().didFinishLaunchingWithOptions(nlohmann::json::object());
    pump();
    pump();
    EXPECT_EQ(TovikConfig::get()->getApnToken(), "0cde");
    EXPECT_TRUE(capture_.contains("[QAD] Registered for remote notification successfully: 2 bytes"));
    EXPECT_FALSE(capture_.contains("0cde"));
}

TEST_F(ShellPushesTest, AFailedRegistrationIsOnlyLogged) {
    RemoteNotifications::setFailureForTesting("no service");
    app().didFinishLaunchingWithOptions(nlohmann::json::object());
    pump();
    pump();
    EXPECT_TRUE(capture_.contains("[QAD] Failed to register for remote notification: no service", kit::log::Error));
    EXPECT_TRUE(TovikConfig::get()->getApnToken().empty());
}

struct VoipCase {
    const char* name;
    nlohmann::json payload;
    bool checksUser;
};

class VoipPayloadTest : public ShellPushesTest, public ::testing::WithParamInterface<VoipCase> {};

TEST_P(VoipPayloadTest, OnlyTheExactCheckUserCommandCounts) {
    app().handlePushKitPayload(GetParam().payload);
    EXPECT_EQ(capture_.contains("[QAD]PushKit CheckUser"), GetParam().checksUser);
    // Signed out: no keep-alive either way.
    EXPECT_FALSE(capture_.contains("[BTH] running - BackgroundKeepAlive"));
}

INSTANTIATE_TEST_SUITE_P(Payloads, VoipPayloadTest,
                         ::testing::Values(VoipCase{"CheckUser", {{"command", "check_user"}}, true},
                                           VoipCase{"OtherCase", {{"command", "CHECK_USER"}}, false},
                                           VoipCase{"Empty", {{"command", ""}}, false},
                                           VoipCase{"Missing", nlohmann::json::object(), false},
                                           VoipCase{"NotText", {{"command", 3}}, false},
                                           VoipCase{"NotAnObject", nlohmann::json::array({1}), false}),
                         [](const auto& info) { return info.param.name; });

TEST_F(ShellPushesTest, ARemoteNotificationWhileRunningFetchesTheOfflineMessagesOnly) {
    app().didFinishLaunchingWithOptions(nlohmann::json::object());
    pump();
    RemoteNotifications::deliver({{"username", "bob"}, {"type", "a"}});
    pump();
    EXPECT_TRUE(capture_.contains("[QAD] Received push notification:"));
    EXPECT_EQ(Tovik::getClient()->activeContact(), nullptr);
}

TEST_F(ShellPushesTest, ANotificationActionsCompletionIsAlwaysCalled) {
    app().didFinishLaunchingWithOptions(nlohmann::json::object());
    int completions = 0;
    for (const char* action : {"declineAction", "answerAction", "other"})
        RemoteNotifications::deliverAction(action, nlohmann::json::object(), [&] { ++completions; });
    pump();
    EXPECT_EQ(completions, 3);
}

struct LaunchPushCase {
    const char* name;
    const char* username;
    const char* type;
    bool selects;
    const char* pushedUser;
};

class LaunchPushTest : public ShellPushesTest, public ::testing::WithParamInterface<LaunchPushCase> {};

TEST_P(LaunchPushTest, TheLaunchPayloadIsAppliedAfterTheSignInAndForgotten) {
    const auto& c = GetParam();
    app().storeLaunchPushPayload({{"username", c.username}, {"type", c.type}, {"aps", {{"alert", "hi"}}}});
    EXPECT_TRUE(app().remoteNotificationReceived());
    EXPECT_EQ(app().alertUsername(), std::optional<std::string>(c.username));
    app().applyLaunchPushPayload();
    pump();
    const auto active = Tovik::getClient()->activeContact();
    EXPECT_EQ(active != nullptr, c.selects);
    EXPECT_EQ(Tovik::getClient()->pushNotificationUsername(), c.pushedUser);
    EXPECT_FALSE(app().alertUsername());
    EXPECT_FALSE(app().alertType());
}

INSTANTIATE_TEST_SUITE_P(Payloads, LaunchPushTest,
                         ::testing::Values(LaunchPushCase{"Alert", "bob", "a", true, ""},
                                           LaunchPushCase{"Picture", "bob", "i", false, "bob"},
                                           LaunchPushCase{"PictureUpperCase", "bob", "I", false, "bob"},
                                           LaunchPushCase{"NotAContact", "zed", "a", false, ""},
                                           LaunchPushCase{"NotAContactPicture", "zed", "i", false, ""}),
                         [](const auto& info) { return info.param.name; });

// Signed in, a VoIP push wakes a keep-alive against the supernode.
class SignedInPushTest : public test::HubNetworkTest {};

TEST_F(SignedInPushTest, AVoipCheckUserWhileSignedInRunsAKeepAlive) {
    ASSERT_NO_FATAL_FAILURE(signIn());
    TovikAppDelegate::sharedInstance().registerForVoIPPushes();
    kit::RunLoop::main()->runUntilIdle();
    PushRegistry::deliver({{"command", "check_user"}});
    ASSERT_TRUE(eventually([&] {
        kit::RunLoop::main()->runUntilIdle();
        return capture_.contains("[BTH] running - BackgroundKeepAlive");
    }));
    EXPECT_TRUE(eventually([] { return kit::BackgroundTasks::openTasks() == 0; }));
}

}  // namespace
}  // namespace tovik
