// Network loss and return, the radio's rank, the background entry's "sleep" and
// the watch's batched sleep, against testnet through the shell's reachability.
#include "hub/HubNetworkTest.h"

#include "app/TovikAppDelegate.h"
#include "audio/CodecId.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "kit/background/BackgroundTasks.h"
#include "wire/TovikProtocol.h"
#include "ptt/WatchKitManager.h"
#include "signin/SignInError.h"
#include "voice/MessageInContext.h"
#include "voice/MessageManager.h"
#include "voice/MessageTunnel.h"

namespace tovik {
namespace {

using test::eventually;
using test::json;
using test::Reachability;

class ConnectivityTest : public test::HubNetworkTest {
protected:
    void SetUp() override {
        HubNetworkTest::SetUp();
        TovikAppDelegate::sharedInstance().startWatchingReachability();
    }
    void TearDown() override {
        TovikAppDelegate::sharedInstance().stopWatchingReachability();
        HubNetworkTest::TearDown();
    }
    size_t sleeps() const { return commands_->commandsNamed("sleep").size(); }
};

TEST_F(ConnectivityTest, LosingTheNetworkSignsOutSoftlyAndItsReturnSignsInInTheForeground) {
    ASSERT_NO_FATAL_FAILURE(signIn());
    Reachability::setStatusForTesting(Reachability::Status::NotReachable);
    ASSERT_TRUE(log_->waitFor(EVENT_SIGN_OUT_COMPLETED));
    EXPECT_TRUE(log_->all<SignOutCompletedEvent>().back()->soft());
    EXPECT_TRUE(hub_->forceDisconnected());
    // A second report of the loss changes nothing.
    hub_->onNetworkConnectivityChanged(false);
    drain();
    EXPECT_EQ(log_->count(EVENT_NETWORK_CONNECTIVITY_CHANGED), 1);

    Reachability::setStatusForTesting(Reachability::Status::WiFi);
    ASSERT_TRUE(completes(2));
    EXPECT_FALSE(hub_->forceDisconnected());
    EXPECT_EQ(log_->count(EVENT_NETWORK_CONNECTIVITY_CHANGED), 2);
}

TEST_F(ConnectivityTest, InTheBackgroundTheReturnSignsInThroughABackgroundTask) {
    ASSERT_NO_FATAL_FAILURE(signIn());
    kit::BackgroundTasks::setInBackground(true);
    hub_->onBackground();
    Reachability::setStatusForTesting(Reachability::Status::NotReachable);
    ASSERT_TRUE(log_->waitFor(EVENT_SIGN_OUT_COMPLETED));
    Reachability::setStatusForTesting(Reachability::Status::WiFi);
    ASSERT_TRUE(completes(2));
    kit::BackgroundTasks::setInBackground(false);
}

struct FailureCase {
    const char* name;
    int code;
    bool signsIn;
};

class NetworkReturnAfterFailureTest : public ConnectivityTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(NetworkReturnAfterFailureTest, OnlyACodeRetryingCanCureSignsInWhenTheNetworkReturns) {
    const auto& c = GetParam();
    hub_->setAutoReconnect(false);
    hub_->handleSignInError(SignInError{"failed", c.code});
    ASSERT_EQ(hub_->lastErrorCode(), c.code);
    Reachability::setStatusForTesting(Reachability::Status::NotReachable);
    Reachability::setStatusForTesting(Reachability::Status::WiFi);
    // Once all is idle a sign-in the returning network starts has started.
    ASSERT_TRUE(test::untilOtherThreadsIdle());
    EXPECT_EQ(log_->count(EVENT_SIGN_IN_STARTED), c.signsIn ? 1 : 0);
    if (c.signsIn) {
        EXPECT_TRUE(completes(1));
    }
    EXPECT_EQ(hub_->forceDisconnected(), false);
}

INSTANTIATE_TEST_SUITE_P(Codes, NetworkReturnAfterFailureTest,
                         ::testing::Values(FailureCase{"CannotConnect", CLIENT_ERROR_NO_SUPERNODE_REACHABLE, true},
                                           FailureCase{"NoInternet", CLIENT_ERROR_NO_INTERNET, true},
                                           FailureCase{"RefusedPassword", CLIENT_ERROR_INVALID_PASSWORD, false},
                                           FailureCase{"Kicked", CLIENT_ERROR_KICKED, false}),
                         [](const auto& info) { return info.param.name; });

TEST_F(ConnectivityTest, FromWiFiToLteTheRankFallsTo40AndTheStatusGoesAgain) {
    ASSERT_NO_FATAL_FAILURE(signIn());
    EXPECT_EQ(hub_->connectionRank(), 80);
    const auto statuses = commands_->commandsNamed("status_update").size();
    Reachability::setRadioAccessTechnologyForTesting("CTRadioAccessTechnologyLTE");
    Reachability::setStatusForTesting(Reachability::Status::Cellular);
    EXPECT_EQ(hub_->connectionRank(), 40);
    EXPECT_TRUE(eventually([&] { return commands_->commandsNamed("status_update").size() > statuses; }));
    // Another technology of the same rank sends nothing.
    drain();
    const auto after = commands_->commandsNamed("status_update").size();
    Reachability::setRadioAccessTechnologyForTesting("LTE");
    drain();
    EXPECT_EQ(commands_->commandsNamed("status_update").size(), after);
}

struct BackgroundCase {
    const char* name;
    bool watchAwake;
    size_t sleeps;
};

class BackgroundEntryTest : public ConnectivityTest, public ::testing::WithParamInterface<BackgroundCase> {};

TEST_P(BackgroundEntryTest, GoingToTheBackgroundSleepsUnlessTheWatchIsAwake) {
    const auto& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(signIn());
    if (c.watchAwake) {
        // A watch request makes the watch active.
        const auto& watch = TovikAppDelegate::sharedInstance().getWatchKitManager();
        watch->handleWatchKitExtensionRequest({{"request", "getSignInState"}}, [](std::optional<nlohmann::json>) {});
        TovikAppDelegate::sharedInstance().setWatchKitWake();
    }
    hub_->onBackground();
    // Sent synchronously: it has arrived when onBackground returns.
    EXPECT_EQ(sleeps(), c.sleeps);
    EXPECT_TRUE(hub_->background());
    hub_->onBackground();
    EXPECT_EQ(sleeps(), c.sleeps);
    EXPECT_EQ(log_->count(EVENT_APP_VISIBILITY_CHANGED), 1);
    hub_->onForeground();
    EXPECT_TRUE(log_->waitFor(EVENT_WILL_ENTER_FOREGROUND));
    EXPECT_FALSE(hub_->background());
}

INSTANTIATE_TEST_SUITE_P(Watch, BackgroundEntryTest,
                         ::testing::Values(BackgroundCase{"Asleep", false, 1}, BackgroundCase{"WatchAwake", true, 0}),
                         [](const auto& info) { return info.param.name; });

struct TransportCase {
    const char* name;
    bool tcpOnly;  // else the relay's echo takes the transport to UDP
};

class BackgroundTransportTest : public ConnectivityTest, public ::testing::WithParamInterface<TransportCase> {};

TEST_P(BackgroundTransportTest, GoingToTheBackgroundOverUdpCancelsTunnelsAndReleasesPushToTalk) {
    const auto& c = GetParam();
    Reachability::setStatusForTesting(Reachability::Status::WiFi);
    TovikConfig::get()->setTcpOnlyWiFi(c.tcpOnly);
    hub_->doUpdateTcp();
    // The supernode's own UDP port is the relay, whose echo takes the transport off the pipe.
    using P = TovikProtocol;
    answerer_->setSubscribeReply({{P::location(), {"UDP 127.0.0.1:" + std::to_string(supernode_->udpPort()) + " 30"}},
                                  {P::mediaKey(), "MDEyMzQ1Njc4OWFiY2RlZg=="},
                                  {P::timeStamp(), 1700000000},
                                  {P::serverFeatures(), 3}});
    ASSERT_NO_FATAL_FAILURE(signIn());
    if (!c.tcpOnly) {
        ASSERT_TRUE(eventually([&] {
            kit::Clock::advance(1);
            return !Server::get()->isTcpMode();
        }));
    }
    kit::log::Capture lines;
    hub_->onBackground();
    EXPECT_TRUE(lines.contains("[QC] onBackground - Canceling all tunnels"));
    EXPECT_EQ(lines.contains("[QC] onBackground - Canceling all tunnels -- not using TCP"), !c.tcpOnly);
    EXPECT_EQ(lines.contains("[PTTController] pttUp [going background, TCP off]"), !c.tcpOnly);
}

INSTANTIATE_TEST_SUITE_P(
    Transport, BackgroundTransportTest,
    ::testing::Values(TransportCase{"OverUdp", false}, TransportCase{"OverThePipe", true}),
    [](const auto& info) { return info.param.name; });

TEST_F(ConnectivityTest, GoingToTheBackgroundOverThePipeKeepsTunnelsWhileATunneledMessageComesIn) {
    Reachability::setStatusForTesting(Reachability::Status::WiFi);
    TovikConfig::get()->setTcpOnlyWiFi(true);
    hub_->doUpdateTcp();
    ASSERT_NO_FATAL_FAILURE(signIn());
    auto bob = User::initWithName("bob");
    bob->setStatus(ContactStatusOnline);
    hub_->getContactList()->add(bob);
    bob = hub_->getContactList()->getUser("bob");
    const auto& engine = hub_->getMessageManager();
    const auto tunnel = engine->onTunnelInCreate(bob, kCodecOpus, {0x80, 0x3E, 3, 20}, 60, nullptr, "uid-1");
    ASSERT_NE(tunnel, nullptr);
    engine->onMessageInData(tunnel->tunnelId(), 0, std::vector<uint8_t>(20, 1));
    ASSERT_TRUE(eventually([&] {
        const auto current = engine->getActiveMessageIn();
        return current && current->isTunneled();
    }));
    kit::log::Capture lines;
    hub_->onBackground();
    EXPECT_TRUE(lines.contains("[QC] onBackground - Keeping tunnels as we have active messages going"));
    EXPECT_FALSE(lines.contains("[QC] onBackground - Canceling all tunnels"));
    EXPECT_EQ(engine->tunnels().findTunnelIn(bob), tunnel);
    engine->getActiveMessageIn()->close();
}

TEST_F(ConnectivityTest, ThreeWatchSleepsWithinTenSecondsGiveOneSleep) {
    ASSERT_NO_FATAL_FAILURE(signIn());
    TovikAppDelegate::sharedInstance().setBackgroundStart(kit::Clock::nowSinceReferenceDate());
    for (int i = 0; i < 3; ++i) {
        hub_->watchKitSleep();
        kit::Clock::advance(2);
    }
    EXPECT_EQ(sleeps(), 0u);
    kit::Clock::advance(4);
    EXPECT_TRUE(eventually([&] { return sleeps() == 1; }));
    // A wake drops a pending sleep.
    hub_->watchKitSleep();
    hub_->watchKitWake();
    EXPECT_TRUE(eventually([&] { return !commands_->commandsNamed("wake").empty(); }));
    kit::Clock::advance(10);
    drain();
    EXPECT_EQ(sleeps(), 1u);
    TovikAppDelegate::sharedInstance().setBackgroundStart(std::nullopt);
}

}  // namespace
}  // namespace tovik
