// Server-pushed settings while the client runs: TCP-only per network type, the
// UDP switch at the supernode, and the settings event.
#include "hub/HubNetworkTest.h"

#include "contacts/User.h"
#include "history/HistoryItemLocation.h"
#include "transport/QualityOfService.h"

namespace tovik {
namespace {

using test::eventually;
using test::json;
using test::Reachability;

class ServerSettingsTest : public test::HubNetworkTest {};

struct TcpCase {
    const char* name;
    Reachability::Status network;
    bool hubTcpOnlyMobile;  // before the settings arrive
    json settings;
    bool transportTcpOnly;
    bool disablesUdp;
    bool tcpOnlyMobileAfter;
};

class ServerTcpSettingsTest : public test::HubNetworkTest, public ::testing::WithParamInterface<TcpCase> {};

TEST_P(ServerTcpSettingsTest, TcpOnlyFromTheServerSwitchesTheCurrentNetworkOnlyOnAndNeverReLogsIn) {
    const auto& c = GetParam();
    Reachability::setStatusForTesting(c.network);
    auto* config = TovikConfig::get();
    config->setTcpOnlyWiFi(false);
    config->setTcpOnlyMobile(c.hubTcpOnlyMobile);
    hub_->doUpdateTcp();
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_EQ(Server::get()->isTcpOnly(), c.hubTcpOnlyMobile && c.network == Reachability::Status::Cellular);

    hub_->setServerSettings(c.settings);
    EXPECT_EQ(Server::get()->isTcpOnly(), c.transportTcpOnly);
    EXPECT_EQ(hub_->tcpOnlyMobile(), c.tcpOnlyMobileAfter);
    EXPECT_FALSE(hub_->tcpOnlyWiFi());
    if (c.disablesUdp) {
        EXPECT_TRUE(eventually([&] { return !commands_->commandsNamed("disable_udp").empty(); }));
    }
    drain();
    EXPECT_EQ(commands_->commandsNamed("disable_udp").empty(), !c.disablesUdp);
    EXPECT_EQ(log_->count(EVENT_SIGN_IN_STARTED), 1);
    EXPECT_EQ(log_->count(EVENT_SAVE_SETTINGS), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, ServerTcpSettingsTest,
    ::testing::Values(
        TcpCase{"OnMobile", Reachability::Status::Cellular, false, {{"tcpOnly", true}}, true, true, true},
        TcpCase{"OnWiFi", Reachability::Status::WiFi, false, {{"tcpOnly", true}}, false, false, true},
        TcpCase{"FalseLeavesItOn", Reachability::Status::Cellular, true, {{"tcpOnly", false}}, true, false, true}),
    [](const auto& info) { return info.param.name; });

TEST_F(ServerSettingsTest, NilSettingsClearWithoutAnEventAndADictionaryEvenEmptyIsAnnounced) {
    hub_->setServerSettings({{"tcpOnly", true}});
    ASSERT_NE(TovikConfig::get()->getServerSettings(), nullptr);
    ASSERT_NE(account_->serverSettings(), nullptr);
    hub_->setServerSettings(json());
    EXPECT_EQ(TovikConfig::get()->getServerSettings(), nullptr);
    EXPECT_EQ(account_->serverSettings(), nullptr);
    hub_->setServerSettings(json::object());
    drain();
    EXPECT_EQ(log_->count(EVENT_SAVE_SETTINGS), 2);
}

TEST_F(ServerSettingsTest, TurningWiFiTcpOnlyOffWhileSignedInEnablesUdpAndReLogsIn) {
    TovikConfig::get()->setTcpOnlyWiFi(true);
    hub_->doUpdateTcp();
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_TRUE(Server::get()->isTcpOnly());
    TovikConfig::get()->setTcpOnlyWiFi(false);
    hub_->updateTcp();
    EXPECT_TRUE(eventually([&] { return !commands_->commandsNamed("enable_udp").empty(); }));
    ASSERT_TRUE(completes(2));
}

TEST_F(ServerSettingsTest, LocationsForbiddenTwiceDropThePendingLocationRetriesOnTheChangeOnly) {
    const auto bob = User::initWithName("bob");
    hub_->getContactList()->add(bob);
    const auto pendingLocation = [] {
        return HistoryItemLocation::initWithTimestamp(0, false, std::string("bob"), false, nullptr, 1, 2, std::nullopt, 3);
    };
    bob->addRetryHistoryItem(pendingLocation());
    hub_->setServerSettings({{"enableSendLocation", false}});
    EXPECT_EQ(bob->getRetryHistoryItemsCopy()->size(), 0);
    bob->addRetryHistoryItem(pendingLocation());
    hub_->setServerSettings({{"enableSendLocation", false}});
    EXPECT_EQ(bob->getRetryHistoryItemsCopy()->size(), 1) << "no change, nothing dropped";
    hub_->setServerSettings({{"enableSendLocation", true}});
    EXPECT_EQ(bob->getRetryHistoryItemsCopy()->size(), 1);
}

TEST_F(ServerSettingsTest, TheQualityMeterReportsToTheHub) {
    hub_->getQualityOfService()->onSignedIn();
    hub_->getQualityOfService()->onSupernodeKeepAlive(100);
    EXPECT_TRUE(log_->waitFor(EVENT_QUALITY_OF_SERVICE));
}

}  // namespace
}  // namespace tovik
