#pragma once

#include "kit/clock/Clock.h"
#include "wire/ProtocolParser.h"
#include "support/Eventually.h"
#include "support/ProcessIdle.h"
#include "support/Recorder.h"
#include "testnet/Supernode.h"
#include "transport/ConnectionUdp.h"
#include "transport/NetworkResult.h"
#include "transport/Server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace tovik::test {

// Records what the transport engine tells the hub.
class RecordingEvents : public ServerEventsDelegate {
public:
    void onIncomingConnection(const std::shared_ptr<ConnectionUdp>& connection,
                              const std::shared_ptr<ProtocolParser>& parser) override {
        incoming.add(parser->connectionId() + (connection ? " with connection" : " without connection"));
    }
    void onIncomingAudio(int64_t messageId, int64_t packetId, const std::vector<uint8_t>& data) override {
        audio.add(std::to_string(messageId) + "/" + std::to_string(packetId) + ":" + std::string(data.begin(), data.end()));
    }
    void onReconnectRequired() override { reconnects.add(1); }
    void onServerTcpSocketChanged() override { pipeChanges.add(1); }
    Recorder<std::string> incoming;
    Recorder<std::string> audio;
    Recorder<int> reconnects;
    Recorder<int> pipeChanges;
};

// A subscription that records every report.
class RecordingSubscription : public Subscription {
public:
    void onSendComplete() override { events.add("send complete"); }
    void onTcpSendComplete() override { events.add("tcp send complete"); }
    void onSendError(int result) override { events.add("send error " + std::to_string(result)); }
    void onReadComplete(const std::shared_ptr<ProtocolParser>& packet) override {
        const auto data = packet->getDataCopy().value_or(std::vector<uint8_t>{});
        events.add("read " + std::string(data.begin(), data.end()));
    }
    void onReadError(int result) override { events.add("read error " + std::to_string(result)); }
    bool has(const std::string& event) const {
        auto all = events.values();
        return std::find(all.begin(), all.end(), event) != all.end();
    }
    Recorder<std::string> events;
};

// The engine started on the manual clock against a supernode of the test network
// in this process; the engine is stopped after each test.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit::Clock::useManualTime(1e9);
        ASSERT_TRUE(supernode_.start());
        startEngine();
    }
    void TearDown() override {
        Server::get()->stop();
        supernode_.stop();
    }

    void startEngine(int port = 0, bool tcpOnly = false) {
        Server::get()->startWithUsername("alice", events_, nullptr, port, tcpOnly, "cookie", false, false);
    }

    std::shared_ptr<NetworkAddress> supernodeUdp(int rank = 40) const {
        auto address = std::make_shared<NetworkAddress>();
        address->setHost("127.0.0.1");
        address->setPort(supernode_.udpPort());
        address->setRank(rank);
        return address;
    }
    std::shared_ptr<NetworkAddress> supernodeTcp(int rank = 40) const {
        auto address = supernodeUdp(rank);
        address->setPort(supernode_.tcpPort());
        address->setTcp(true);
        return address;
    }

    // Connects a pipe to the supernode and installs it, as sign-in does, once the
    // supernode has taken the connection (so that it can push through it).
    std::shared_ptr<QAsyncSocket> installPipe() {
        // Counted since the start: an earlier pipe may still be closing.
        const size_t accepted = supernode_.tcpConnectionsAccepted();
        auto pipe = QAsyncSocket::create(Server::get());
        EXPECT_TRUE(pipe->connectTo(*supernodeTcp(), 5));
        EXPECT_TRUE(supernode_.waitUntil([&] { return supernode_.tcpConnectionsAccepted() > accepted; }));
        Server::get()->setSocketTcpPipe(pipe);
        return pipe;
    }

    static std::vector<uint8_t> request(const std::optional<std::string>& connectionId,
                                        const std::optional<std::string>& confirmationId,
                                        const std::string& body = R"({"command":"ping"})") {
        return testnet::Supernode::textPacket(
            {{"ct", "json"}, {"cid", connectionId.value_or("")}, {"rid", confirmationId.value_or("")}}, body);
    }

    // The connection's reply into the parser, waited for while it is on its way: the
    // read's result.
    static int readReply(ConnectionUdp& connection, ProtocolParser& parser) {
        const int result = connection.readWithParser(&parser);
        if (result != NetworkResult::NR_InProgress || !eventually([&] { return connection.isReadFinished(); }))
            return result;
        return connection.readWithParser(&parser);
    }

    // Advances the clock a second at a time, each step once every other thread is
    // idle: the engine's passes and the supernode's answers have run by then, also
    // after the last step.
    static void advance(int seconds) {
        for (int i = 0; i < seconds; ++i) {
            untilOtherThreadsIdle();
            kit::Clock::advance(1);
        }
        untilOtherThreadsIdle();
    }

    testnet::Supernode supernode_;
    std::shared_ptr<RecordingEvents> events_ = std::make_shared<RecordingEvents>();
};

}  // namespace tovik::test
