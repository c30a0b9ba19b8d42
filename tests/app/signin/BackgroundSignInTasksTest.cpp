// The background sign-in tasks on the manual clock against testnet: what ends them
// early, the waits bounded by the remaining background time, the expiry and the
// one-instance flag.
#include "hub/HubNetworkTest.h"

#include "app/TovikAppDelegate.h"
#include "config/TovikConfig.h"
#include "kit/background/BackgroundTasks.h"
#include "kit/runloop/RunLoop.h"
#include "signin/BackgroundLogonStart.h"
#include "signin/BackgroundSignin.h"
#include "signin/BackgroundWaitForConnectivity.h"
#include "support/ClockSteps.h"

namespace tovik {
namespace {

using test::eventually;
using test::json;
using test::Reachability;
using kit::BackgroundTasks;

class BackgroundSignInTasksTest : public test::HubNetworkTest {
protected:
    void SetUp() override {
        HubNetworkTest::SetUp();
        account_->setEverSuccessfullyLoggedIn(true);
        account_->setOnlineStatus(1);
        TovikAppDelegate::sharedInstance().setBackgroundStart(kit::Clock::nowSinceReferenceDate());
        BackgroundTasks::setInBackground(true);
    }
    void TearDown() override {
        TovikAppDelegate::sharedInstance().setBackgroundStart(std::nullopt);
        BackgroundTasks::setInBackground(false);
        HubNetworkTest::TearDown();
    }
    static bool noOpenTask() {
        // The expiry comes on the main thread.
        kit::RunLoop::main()->runUntilIdle();
        return BackgroundTasks::openTasks() == 0;
    }
    static bool ended() { return eventually(noOpenTask); }
    // Steps the clock each time the task's block waits on it with all else idle,
    // until the block has returned.
    static bool stepUntilEnded(double seconds, double step) { return test::stepWhenIdle(noOpenTask, seconds, step, 1); }
    static void stepFor(double seconds, double step) { stepUntilEnded(seconds, step); }
    size_t lines(const std::string& text) const {
        size_t count = 0;
        for (const auto& line : capture_.texts()) count += line.find(text) != std::string::npos;
        return count;
    }
};

TEST_F(BackgroundSignInTasksTest, SignedInAlreadyItOnlyClearsTheKeepAliveWait) {
    ASSERT_NO_FATAL_FAILURE(signIn());
    Server::get()->setWaitBackgroundKeepAlive(true);
    ASSERT_TRUE(std::make_shared<BackgroundSignin>()->run());
    ASSERT_TRUE(ended());
    EXPECT_FALSE(Server::get()->waitBackgroundKeepAlive());
    EXPECT_EQ(lines("[BL] Calling server backgroundKeepAlive"), 0u);
    EXPECT_EQ(log_->count(EVENT_SIGN_IN_STARTED), 1);
}

// A sign-in from the background: the run puts the transport it started into the
// background too (the task had gone there before that transport existed) and ends
// still signing in; only the supernode's word on the status signs the hub in, and
// the task's wait finds it so and confirms the pipe with a keep-alive.
TEST_F(BackgroundSignInTasksTest, ARunFromTheBackgroundPutsItsTransportThereAndWaitsForTheStatus) {
    commands_->setSilent("status_update", true);
    BackgroundTasks::setRemainingTimeForTesting(100);
    ASSERT_TRUE(std::make_shared<BackgroundSignin>()->run());
    ASSERT_TRUE(eventually([&] { return !commands_->commandsNamed("status_update").empty(); }));
    ASSERT_TRUE(log_->waitFor(EVENT_TRACKER));  // the run's last step
    EXPECT_EQ(lines("[QC] onBackground - Now In background"), 2u);
    EXPECT_TRUE(Server::get()->isTcpOnly());
    EXPECT_TRUE(hub_->signingIn());
    EXPECT_FALSE(hub_->signedIn());

    // A resend of the status is answered within the task's first wait.
    commands_->setSilent("status_update", false);
    ASSERT_TRUE(completes(1));
    EXPECT_TRUE(hub_->signedIn());
    ASSERT_TRUE(stepUntilEnded(20, 1));
    EXPECT_EQ(lines("[BL] Failed to signed in!"), 0u);
    EXPECT_EQ(lines("[BL] Calling server backgroundKeepAlive"), 1u);
    EXPECT_TRUE(capture_.contains("[BL] finished"));
}

// A task whose block starts only after the person came back (a busy machine starts
// its thread late) leaves the hub in the foreground: no "sleep" to the supernode, the
// tunnels kept.
TEST_F(BackgroundSignInTasksTest, ARunThatStartsOnceTheApplicationIsBackLeavesTheHubInTheForeground) {
    ASSERT_NO_FATAL_FAILURE(signIn());
    // The person is back.
    BackgroundTasks::setInBackground(false);
    TovikAppDelegate::sharedInstance().setBackgroundStart(std::nullopt);
    hub_->onForeground();
    ASSERT_FALSE(hub_->background());
    ASSERT_TRUE(std::make_shared<BackgroundSignin>()->run());
    ASSERT_TRUE(ended());
    EXPECT_FALSE(hub_->background());
    EXPECT_TRUE(capture_.contains("[QC] onBackground - the application is in the foreground again"));
    EXPECT_TRUE(commands_->commandsNamed("sleep").empty());
}

struct LeaveCase {
    const char* name;
    int lastError;
    int onlineStatus;
    bool everSignedIn;
};

class BackgroundSignInLeavesTest : public BackgroundSignInTasksTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(BackgroundSignInLeavesTest, AnAccountThatMayNotSignInIsLeftAlone) {
    const auto& c = GetParam();
    account_->setLastError(c.lastError);
    account_->setOnlineStatus(c.onlineStatus);
    account_->setEverSuccessfullyLoggedIn(c.everSignedIn);
    Server::get()->setWaitBackgroundKeepAlive(true);
    ASSERT_TRUE(std::make_shared<BackgroundSignin>()->run());
    ASSERT_TRUE(ended());
    // Once all is idle a sign-in the task had asked for would have started.
    ASSERT_TRUE(test::untilOtherThreadsIdle());
    EXPECT_EQ(log_->count(EVENT_SIGN_IN_STARTED), 0);
    // The early leave does not touch the transport.
    EXPECT_TRUE(Server::get()->waitBackgroundKeepAlive());
}

INSTANTIATE_TEST_SUITE_P(Accounts, BackgroundSignInLeavesTest,
                         ::testing::Values(LeaveCase{"RefusedPassword", CLIENT_ERROR_INVALID_PASSWORD, 1, true},
                                           LeaveCase{"Offline", CLIENT_ERROR_NONE, 0, true},
                                           LeaveCase{"NeverSignedIn", CLIENT_ERROR_NONE, 1, false}),
                         [](const auto& info) { return info.param.name; });

struct TimeCase {
    const char* name;
    double remaining;
    size_t signInWaits;
    size_t keepAliveWaits;
};

class BackgroundSignInTimeTest : public BackgroundSignInTasksTest, public ::testing::WithParamInterface<TimeCase> {};

TEST_P(BackgroundSignInTimeTest, TheWaitsStopWhenTheRemainingTimeRunsShort) {
    const auto& c = GetParam();
    // The supernode never answers the keep-alive, so only the time ends that wait.
    supernode_->setKeepAliveAnswer(testnet::Supernode::KeepAliveRoute::Nothing);
    BackgroundTasks::setRemainingTimeForTesting(c.remaining);
    ASSERT_TRUE(std::make_shared<BackgroundSignin>()->run());
    ASSERT_TRUE(eventually([&] { return lines("[BL] Waiting... Time remaining") >= 1; }));
    ASSERT_TRUE(completes(1));
    ASSERT_TRUE(stepUntilEnded(c.remaining + 1, 0.5));
    EXPECT_EQ(lines("[BL] Waiting... Time remaining"), c.signInWaits);
    if (c.keepAliveWaits == 0) {
        EXPECT_EQ(lines("[BL] Waiting for SN KA response"), 0u);
    } else {
        EXPECT_GE(lines("[BL] Waiting for SN KA response"), c.keepAliveWaits);
    }
    EXPECT_TRUE(capture_.contains("[BL] finished"));
    EXPECT_FALSE(Server::get()->waitBackgroundKeepAlive());
}

INSTANTIATE_TEST_SUITE_P(Remaining, BackgroundSignInTimeTest,
                         ::testing::Values(TimeCase{"TwentySeconds", 20, 1, 0},
                                           TimeCase{"FortySeconds", 40, 1, 1}),
                         [](const auto& info) { return info.param.name; });

TEST_F(BackgroundSignInTasksTest, TheExpiryEndsTheTaskAndASecondStartIsRefusedMeanwhile) {
    // The login server is gone: the sign-in never completes.
    hub_->setAutoReconnect(false);
    login().stop();
    BackgroundTasks::setRemainingTimeForTesting(100);
    ASSERT_TRUE(std::make_shared<BackgroundSignin>()->run());
    EXPECT_FALSE(std::make_shared<BackgroundKeepAliveTimeout>()->run());
    ASSERT_TRUE(stepUntilEnded(101, 1));
    EXPECT_TRUE(std::make_shared<BackgroundKeepAliveTimeout>()->run());
    EXPECT_TRUE(stepUntilEnded(2, 1));
    EXPECT_TRUE(eventually([&] { return !hub_->signingIn(); }));
}

TEST_F(BackgroundSignInTasksTest, WaitingForConnectivityStopsAtARefusedPassword) {
    Reachability::setStatusForTesting(Reachability::Status::NotReachable);
    account_->setLastError(CLIENT_ERROR_INVALID_PASSWORD);
    BackgroundTasks::setRemainingTimeForTesting(100);
    ASSERT_TRUE(std::make_shared<BackgroundWaitForConnectivity>()->run());
    ASSERT_TRUE(ended());
    EXPECT_FALSE(capture_.contains("[BGWFC] waiting..."));
    EXPECT_TRUE(capture_.contains("[BGWFC] [Exit]"));
}

TEST_F(BackgroundSignInTasksTest, WaitingForConnectivitySignsInOnlyWhenTheHubIsIdle) {
    BackgroundTasks::setRemainingTimeForTesting(100);
    ASSERT_TRUE(std::make_shared<BackgroundWaitForConnectivity>()->run());
    ASSERT_TRUE(eventually([&] { return capture_.contains("[BGWFC] waiting for signin"); }));
    // Stepped only while the task waits: it logs before it starts its wait, and a
    // jump made in between would be lost to it.
    ASSERT_TRUE(test::stepWhenIdle([&] { return log_->count(EVENT_SIGN_IN_STARTED) > 0; }, 30, 1, 1));
    ASSERT_TRUE(completes(1));
    ASSERT_TRUE(stepUntilEnded(30, 1));
    EXPECT_EQ(log_->count(EVENT_SIGN_IN_STARTED), 1);
}

TEST_F(BackgroundSignInTasksTest, TheLaunchTaskWaitsForTheSignInInOneSecondSteps) {
    // Signed in already: no wait at all.
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_TRUE(std::make_shared<BackgroundLogonStart>()->run());
    ASSERT_TRUE(ended());
    EXPECT_TRUE(capture_.contains("[BLS] AutoSignin: End of backgroundLoginStart"));
    // Signed out: one step a second until the bound.
    hub_->softSignOut(false);
    ASSERT_TRUE(log_->waitFor(EVENT_SIGN_OUT_COMPLETED));
    capture_.clear();
    ASSERT_TRUE(std::make_shared<BackgroundLogonStart>()->run());
    stepFor(BackgroundLogonStart::kWaitSteps - 2, 1);
    EXPECT_EQ(BackgroundTasks::openTasks(), 1u);
    EXPECT_TRUE(stepUntilEnded(BackgroundLogonStart::kWaitSteps, 1));
}

// Quit before the sign-in completes: the launch task stops waiting as the
// application ends, not 120 steps of the clock later.
TEST_F(BackgroundSignInTasksTest, TheLaunchTaskStopsWaitingAsTheApplicationEnds) {
    ASSERT_TRUE(std::make_shared<BackgroundLogonStart>()->run());
    BackgroundTasks::expireAll();
    EXPECT_TRUE(ended());
    EXPECT_TRUE(eventually([&] { return capture_.contains("[BLS] AutoSignin: End of backgroundLoginStart"); }));
}

TEST_F(BackgroundSignInTasksTest, TheLaunchTaskRunsALinkKeptBeforeTheSignInOnlyOnceSignedIn) {
    auto* config = TovikConfig::get();
    ASSERT_NO_FATAL_FAILURE(signIn());
    config->setInvitationCodeBeforeLogin("tovik://");
    ASSERT_TRUE(std::make_shared<BackgroundLogonStart>()->run());
    ASSERT_TRUE(ended());
    EXPECT_TRUE(eventually([&] {
        kit::RunLoop::main()->runUntilIdle();
        return !config->getInvitationCodeBeforeLogin();
    }));

    hub_->softSignOut(false);
    ASSERT_TRUE(log_->waitFor(EVENT_SIGN_OUT_COMPLETED));
    config->setInvitationCodeBeforeLogin("tovik://");
    ASSERT_TRUE(std::make_shared<BackgroundLogonStart>()->run());
    stepFor(BackgroundLogonStart::kWaitSteps - 2, 1);
    ASSERT_TRUE(stepUntilEnded(BackgroundLogonStart::kWaitSteps, 1));
    kit::RunLoop::main()->runUntilIdle();
    EXPECT_TRUE(config->getInvitationCodeBeforeLogin()) << "kept while signed out";
}

}  // namespace
}  // namespace tovik
