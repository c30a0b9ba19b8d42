#include "kit/log/Log.h"
#include "transport/ConnectionTcp.h"
#include "transport/EngineFixture.h"
#include "transport/NetworkResult.h"
#include "transport/PipeRoutingHeader.h"

#include <future>
#include <thread>

namespace tovik::test {
namespace {

std::shared_ptr<NetworkAddress> address(const std::string& text) { return std::make_shared<NetworkAddress>(text); }

TEST(ConnectionUdpTest, OpensOnceSendsOnlyWithAConfirmationIdAndNamesItsTargets) {
    auto connection = std::make_shared<ConnectionUdp>();
    EXPECT_TRUE(connection->isSendFinished());  // a new connection has no failure
    ASSERT_EQ(connection->connect(address("UDP 192.0.2.1:5000 40")), NetworkResult::NR_Success);
    auto first = connection->connectionId();
    kit::log::Capture capture;
    EXPECT_EQ(connection->connect(nullptr), NetworkResult::NR_NetworkError);
    EXPECT_TRUE(capture.contains("ConnectionUDP.connect: already connected"));
    EXPECT_EQ(connection->toString(), "ConnectionUDP: UDP 192.0.2.1:5000 40");
    EXPECT_EQ(connection->send({'x'}, true), NetworkResult::NR_UnknownServerError);
    EXPECT_TRUE(capture.contains("ConnectionUDP.send: disconnected"));
    EXPECT_EQ(connection->send({}, true), NetworkResult::NR_Error);

    connection->disconnect();
    EXPECT_TRUE(connection->isSendFailed());  // a reset connection reports failure
    Queue<std::shared_ptr<NetworkAddress>> none;
    ASSERT_EQ(connection->connectAddresses(&none), NetworkResult::NR_Success);
    EXPECT_NE(connection->connectionId(), first);
    EXPECT_EQ(connection->toString(), "ConnectionUDP: <empty>");
}

TEST(ConnectionUdpTest, QueuedRepliesAreReadInArrivalOrderWithoutTheEngine) {
    auto connection = std::make_shared<ConnectionUdp>();
    connection->connect(address("UDP 192.0.2.1:5000 40"));
    auto reply = [](const std::string& body) {
        const auto bytes = testnet::Supernode::textPacket({{"ct", "json"}, {"cid", "c"}}, body);
        auto packet = std::make_shared<ProtocolParser>();
        packet->write(bytes, 0, static_cast<int64_t>(bytes.size()));
        return packet;
    };
    connection->onReadComplete(reply(R"({"n":1})"));
    connection->onReadComplete(reply(R"({"n":2})"));
    EXPECT_TRUE(connection->isReadFinished());
    for (int n = 1; n <= 2; ++n) {
        ProtocolParser parser;
        ASSERT_EQ(connection->readWithParser(&parser), NetworkResult::NR_Success);
        EXPECT_EQ(parser.getJson()->at("n"), n);
    }
    EXPECT_FALSE(connection->isReadFinished());
}

TEST(ConnectionUdpTest, APipeWriteCompletesOnlyASendToTheSupernode) {
    auto toPeer = std::make_shared<ConnectionUdp>();
    toPeer->connect(address("UDP 192.0.2.1:5000 40"));
    toPeer->onSendError(NetworkResult::NR_InProgress);  // as if a send were pending
    toPeer->onTcpSendComplete();
    EXPECT_FALSE(toPeer->isSendFinished());
    auto toSupernode = std::make_shared<ConnectionUdp>();
    toSupernode->connect(nullptr);
    toSupernode->onSendError(NetworkResult::NR_InProgress);
    toSupernode->onTcpSendComplete();
    EXPECT_TRUE(toSupernode->isSendFinished());
}

TEST_F(EngineTest, OneFlagCoversBothDirectionsOfAUdpConnection) {
    supernode_.setAnswer(testnet::Supernode::Answer::Nothing);
    auto connection = std::make_shared<ConnectionUdp>();
    connection->connect(supernodeUdp());
    connection->createConfirmationId();
    ASSERT_EQ(connection->send(request(connection->connectionId(), connection->confirmationId()), true),
              NetworkResult::NR_InProgress);
    kit::log::Capture capture;
    EXPECT_EQ(connection->send({'x'}, true), NetworkResult::NR_NetworkError);
    EXPECT_TRUE(capture.contains("ConnectionUDP.send: busy"));
    ProtocolParser parser;
    EXPECT_EQ(connection->readWithParser(&parser), NetworkResult::NR_NetworkError);
    EXPECT_TRUE(capture.contains("ConnectionUDP.read: busy"));
    advance(11);
    EXPECT_TRUE(connection->isSendFailed());  // past its 10 s
}

TEST(PipeRoutingHeaderTest, NamesQualifyingTargetsOnceAndRefusesForgedHosts) {
    EXPECT_TRUE(PipeRoutingHeader::qualifies(NetworkAddress("TCP 192.0.2.1:5000 40"), true));
    EXPECT_FALSE(PipeRoutingHeader::qualifies(NetworkAddress("TCP 192.0.2.1:5000 10"), true));
    EXPECT_FALSE(PipeRoutingHeader::qualifies(NetworkAddress("UDP 192.0.2.1:5000 40"), true));
    EXPECT_TRUE(PipeRoutingHeader::qualifies(NetworkAddress("UDP 192.0.2.1:5000 40"), false));
    PipeRoutingHeader routing;
    EXPECT_TRUE(routing.add(NetworkAddress("TCP 192.0.2.1:5000 40")));
    EXPECT_TRUE(routing.add(NetworkAddress("UDP 192.0.2.1:5000 30")));  // same text
    EXPECT_TRUE(routing.add(NetworkAddress("TCP host.example 40")));
    NetworkAddress forged("TCP 192.0.2.9:1 40");
    forged.setHost("192.0.2.9\rcl:0");
    EXPECT_FALSE(routing.add(forged));
    std::vector<uint8_t> header = routing.header();
    EXPECT_EQ(std::string(header.begin(), header.end()), "QM\nto:192.0.2.1:5000,host.example\n");
    EXPECT_TRUE(PipeRoutingHeader::fits({'Q', 'M', '\n'}));
    EXPECT_FALSE(PipeRoutingHeader::fits({'Q', 'M'}));
    EXPECT_FALSE(PipeRoutingHeader::fits({0x05, 0, 1, 0}));
}

// A TCP connection of its own to the supernode's plain listener.
class ConnectionTcpTest : public EngineTest {
protected:
    std::shared_ptr<ConnectionTcp> connected() {
        auto connection = std::make_shared<ConnectionTcp>();
        EXPECT_EQ(connection->connect(supernodeTcp()), NetworkResult::NR_Success);
        EXPECT_TRUE(supernode_.waitUntil([&] { return supernode_.tcpConnections() == 1; }));
        return connection;
    }
    static std::vector<uint8_t> reply(const std::string& id) {
        return testnet::Supernode::textPacket({{"ct", "json"}, {"cid", id}}, R"({"id":")" + id + "\"}");
    }
};

TEST_F(ConnectionTcpTest, ReadsAReplyThatArrivesInSmallChunks) {
    supernode_.setAnswer(testnet::Supernode::Answer::Reply);
    supernode_.setWriteChunks(7, 2);
    auto connection = connected();
    EXPECT_EQ(connection->toString(), "ConnectionTcP: " + supernodeTcp()->toString());
    ASSERT_EQ(connection->send(request("c", "r"), true), NetworkResult::NR_Success);
    ProtocolParser parser;
    ASSERT_EQ(connection->readWithParser(&parser), NetworkResult::NR_Success);
    EXPECT_TRUE(parser.isDone());
    EXPECT_EQ(parser.confirmationId(), "r");
}

TEST_F(ConnectionTcpTest, KeepsTheBytesOfTheNextPacketThatCameInTheSameChunk) {
    auto connection = connected();
    auto both = reply("a");
    auto second = reply("b");
    both.insert(both.end(), second.begin(), second.end());
    ASSERT_TRUE(supernode_.sendToPipe(both));
    for (const char* id : {"a", "b"}) {
        ProtocolParser parser;
        ASSERT_EQ(connection->readWithParser(&parser), NetworkResult::NR_Success) << id;
        ASSERT_TRUE(parser.isDone()) << id;
        EXPECT_EQ(parser.connectionId(), id);
    }
}

TEST_F(ConnectionTcpTest, ASocketClosedInTheMiddleOfAPacketIsANetworkError) {
    auto connection = connected();
    auto packet = reply("a");
    packet.resize(packet.size() - 3);
    ASSERT_TRUE(supernode_.sendToPipe(packet));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    supernode_.closePipes();
    ProtocolParser parser;
    EXPECT_EQ(connection->readWithParser(&parser), NetworkResult::NR_NetworkError);
    EXPECT_FALSE(parser.isDone());
}

// What follows a framing fault cannot be a reply: the read ends at once (the
// manual clock stands still), after the reply that came whole before it.
TEST_F(ConnectionTcpTest, BytesThatDoNotParseEndTheReadAtOnceWithANetworkError) {
    auto connection = connected();
    auto stream = reply("a");
    const auto garbage = testnet::Supernode::unparsableBytes();
    stream.insert(stream.end(), garbage.begin(), garbage.end());
    ASSERT_TRUE(supernode_.sendToPipe(stream));
    auto read = std::async(std::launch::async, [&] {
        std::vector<std::string> results;
        for (int i = 0; i < 2; ++i) {
            ProtocolParser parser;
            const int result = connection->readWithParser(&parser);
            results.push_back(std::to_string(result) + (parser.isFailed() ? " failed " : " ") + parser.connectionId());
        }
        return results;
    });
    ASSERT_EQ(read.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(read.get(), (std::vector<std::string>{std::to_string(NetworkResult::NR_Success) + " a",
                                                    std::to_string(NetworkResult::NR_NetworkError) + " failed "}));
}

TEST_F(ConnectionTcpTest, AReadWithNothingComingEndsWithItsTimeOut) {
    auto connection = connected();
    int timers = static_cast<int>(kit::Clock::pendingTimers());
    auto result = std::async(std::launch::async, [&] {
        ProtocolParser parser;
        return connection->readWithParser(&parser);
    });
    ASSERT_TRUE(eventually([&] { return static_cast<int>(kit::Clock::pendingTimers()) > timers; }));
    kit::Clock::advance(10);
    ASSERT_EQ(result.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(result.get(), NetworkResult::NR_NetworkError);
}

TEST_F(ConnectionTcpTest, ADetachedSocketOutlivesTheConnection) {
    auto connection = connected();
    EXPECT_EQ(connection->connect(supernodeTcp()), NetworkResult::NR_NetworkError);  // has a socket
    auto socket = connection->detachSocket();
    connection->disconnect();
    EXPECT_FALSE(connection->isOpened());
    ASSERT_TRUE(socket);
    EXPECT_TRUE(socket->isConnected());
    EXPECT_EQ(supernode_.tcpConnections(), 1u);
}

// The subscription's reply and the first packet of the pipe in one chunk: the
// packet read past the reply goes with the socket to the engine's pipe.
TEST_F(ConnectionTcpTest, BytesReadPastTheLastPacketGoWithTheDetachedSocketToThePipe) {
    auto connection = connected();
    auto both = reply("subscribed");
    auto first = request("pushed", "p1");
    both.insert(both.end(), first.begin(), first.end());
    ASSERT_TRUE(supernode_.sendToPipe(both));
    ProtocolParser parser;
    ASSERT_EQ(connection->readWithParser(&parser), NetworkResult::NR_Success);
    EXPECT_EQ(parser.connectionId(), "subscribed");
    auto socket = connection->detachSocket();
    connection->disconnect();
    socket->setDelegate(Server::get());
    Server::get()->setSocketTcpPipe(socket);
    ASSERT_TRUE(eventually([&] { return !events_->incoming.values().empty(); }));
    EXPECT_EQ(events_->incoming.values(), std::vector<std::string>{"pushed without connection"});
}

// Closed by the peer while nobody reads: noticed at once, the next read fails at once.
TEST_F(ConnectionTcpTest, APeerThatClosesBetweenReadsIsNoticedAtOnce) {
    auto connection = connected();
    auto socket = connection->socket();
    supernode_.closePipes();
    ASSERT_TRUE(eventually([&] { return !socket->isConnected(); }));
    ProtocolParser parser;
    EXPECT_EQ(connection->readWithParser(&parser), NetworkResult::NR_NetworkError);
}

TEST_F(ConnectionTcpTest, AConnectThatFailsLeavesTheSocketUntilDisconnect) {
    auto closed = std::make_shared<NetworkAddress>(*supernodeTcp());
    supernode_.stop();
    auto connection = std::make_shared<ConnectionTcp>();
    EXPECT_EQ(connection->connect(closed), NetworkResult::NR_ConnectionError);
    EXPECT_TRUE(connection->isOpened());
    ProtocolParser parser;
    EXPECT_EQ(connection->readWithParser(&parser), NetworkResult::NR_NetworkError);
    connection->disconnect();
    EXPECT_EQ(connection->readWithParser(&parser), NetworkResult::NR_UnknownServerError);
    EXPECT_EQ(connection->connect(nullptr), NetworkResult::NR_UnknownServerError);
}

}  // namespace
}  // namespace tovik::test
