#include "config/TovikConfig.h"
#include "foundation/Constants.h"
#include "hub/Tovik.h"
#include "kit/clock/Clock.h"
#include "kit/net/Reachability.h"
#include "wire/TovikProtocol.h"
#include "signin/AccountManager.h"
#include "support/StoredAccount.h"
#include "support/Eventually.h"
#include "testnet/Supernode.h"
#include "transport/QAsyncSocket.h"
#include "transport/QualityOfService.h"
#include "transport/Server.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tovik::test {
namespace {

using kit::net::Reachability;

// A UDP port that was free a moment ago.
int freeUdpPort() {
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

TEST(TovikClientTransportTest, TcpOnlyInTheBackgroundOrWithAlternateAddressesElseByTheHubsNetworkTypeFlag) {
    struct Case {
        const char* what;
        bool background;
        bool alternate;
        Reachability::Status network;
        bool tcpOnlyWiFi;
        bool tcpOnlyMobile;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"Wi-Fi option", false, false, Reachability::Status::WiFi, false, true, false},
        {"Wi-Fi option set", false, false, Reachability::Status::WiFi, true, false, true},
        {"mobile option", false, false, Reachability::Status::Cellular, true, false, false},
        {"mobile option set", false, false, Reachability::Status::Cellular, false, true, true},
        {"background", true, false, Reachability::Status::WiFi, false, false, true},
        {"alternate addresses", false, true, Reachability::Status::WiFi, false, false, true},
    };
    const auto& client = Tovik::getClient();
    for (const auto& c : cases) {
        client->setBackground(c.background);
        if (c.alternate)
            Constants::setAlternateAddresses(nlohmann::json{{"loginServer", "alt-login.example"}});
        else
            Constants::clearAlternateAddresses();
        Reachability::setStatusForTesting(c.network);
        TovikConfig::get()->setTcpOnlyWiFi(c.tcpOnlyWiFi);
        TovikConfig::get()->setTcpOnlyMobile(c.tcpOnlyMobile);
        // The hub's own flags follow the settings (signed out: no re-login).
        client->doUpdateTcp();
        EXPECT_EQ(client->shouldUseTcpOnly(), c.expected) << c.what;
    }
    Constants::clearAlternateAddresses();
}

TEST(TovikClientTransportTest, TheEngineStartsWithTheHubsMeterPortAndCookie) {
    kit::Clock::useManualTime(1e9);
    testnet::Supernode supernode;
    ASSERT_TRUE(supernode.start());
    const auto& client = Tovik::getClient();
    const auto qos = client->getQualityOfService();
    ASSERT_NE(qos, nullptr);
    test::activateStoredAccount(std::make_shared<AccountEntry>("alice", "tovik", false));
    client->setConnectionCookie("hub-cookie");
    Reachability::setStatusForTesting(Reachability::Status::WiFi);
    TovikConfig::get()->setTcpOnlyWiFi(false);
    client->doUpdateTcp();
    const int port = freeUdpPort();
    (*TovikConfig::get()->getConfig())["clientListeningPort"] = port;

    auto events = std::make_shared<ServerEventsDelegate>();
    client->startTransport(events);
    auto server = Server::get();
    ASSERT_TRUE(server->isRunning());
    EXPECT_FALSE(server->isTcpOnly());
    EXPECT_EQ(server->localPort(), port);

    // A keep-alive answer is measured by the hub's own meter.
    NetworkAddress pipeAddress("TCP 127.0.0.1:" + std::to_string(supernode.tcpPort()) + " 40");
    auto pipe = QAsyncSocket::create(server);
    ASSERT_TRUE(pipe->connectTo(pipeAddress, 5));
    server->setSocketTcpPipe(pipe);
    kit::Clock::advance(0.25);
    supernode.sendDatagram("127.0.0.1", port, {'S', 'N'});
    ASSERT_TRUE(eventually([&] { return qos->isRelevant(); }));
    EXPECT_EQ(qos->supernodeKeepAlive(), 250);

    // The relay keep-alive carries the hub's connection cookie.
    server->setRlAddr(std::make_shared<NetworkAddress>("UDP 127.0.0.1:" + std::to_string(supernode.udpPort()) + " 30"));
    server->backgroundKeepAlive();
    const auto relayKeepAlive = TovikProtocol::getRlKeepAlive("hub-cookie");
    EXPECT_TRUE(supernode.waitUntil([&] {
        auto datagrams = supernode.datagrams();
        return std::find(datagrams.begin(), datagrams.end(), relayKeepAlive) != datagrams.end();
    }));
    server->stop();
    supernode.stop();
}

}  // namespace
}  // namespace tovik::test
