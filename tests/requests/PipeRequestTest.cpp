#include "requests/NetworkDialogueSupernodeOverTcp.h"

#include "foundation/JsonHelper.h"
#include "foundation/NetworkAddress.h"
#include "requests/Context.h"
#include "support/Eventually.h"
#include "support/Recorder.h"
#include "testnet/Supernode.h"
#include "transport/QAsyncSocket.h"
#include "transport/Server.h"
#include "transport/TovikConnection.h"
#include "wire/ProtocolParser.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tovik {
namespace {

using test::eventually;

// Records what the transport engine tells the hub.
class RecordingEvents : public ServerEventsDelegate {
public:
    void onIncomingConnection(const std::shared_ptr<ConnectionUdp>&, const std::shared_ptr<ProtocolParser>& parser) override {
        incoming.add(parser->connectionId());
    }
    void onIncomingAudio(int64_t, int64_t, const std::vector<uint8_t>&) override {}
    void onReconnectRequired() override { reconnects.add(1); }
    void onServerTcpSocketChanged() override {}
    test::Recorder<std::string> incoming;
    test::Recorder<int> reconnects;
};

// A request over the pipe whose reply names the connection it answers: it notes
// whether the reply it got was its own.
class OwnReplyRequest : public NetworkSimple {
public:
    OwnReplyRequest() : NetworkSimple(nullptr, "ping") {}
    bool onReadComplete(const std::shared_ptr<Context>& context) override {
        const auto json = context->parser()->getJson();
        const auto conn = context->conn();
        ownReply = json && conn && JsonHelper::stringForKey(*json, "for") == conn->connectionId();
        return NetworkSimple::onReadComplete(context);
    }
    std::atomic<bool> ownReply{false};
};

// The engine on the real clock with a plain pipe to a supernode of the test network
// in this process, as sign-in leaves it; requests wait for their replies reading
// the pipe themselves.
class PipeRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(supernode_.start());
        Server::get()->startWithUsername("alice", events_, nullptr, 0, false, "cookie", false, false);
        NetworkAddress address("127.0.0.1", supernode_.tcpPort(), true);
        pipe_ = QAsyncSocket::create(Server::get());
        ASSERT_TRUE(pipe_->connectTo(address, 5));
        ASSERT_TRUE(supernode_.waitUntil([&] { return supernode_.tcpConnectionsAccepted() > 0; }));
        Server::get()->setSocketTcpPipe(pipe_);
    }
    void TearDown() override {
        Server::get()->stop();
        supernode_.stop();
    }

    static std::vector<uint8_t> replyFor(const testnet::ReceivedRequest& request) {
        return testnet::Supernode::replyTo(request, R"({"for":")" + request.connectionId + R"("})");
    }

    testnet::Supernode supernode_;
    std::shared_ptr<RecordingEvents> events_ = std::make_shared<RecordingEvents>();
    std::shared_ptr<QAsyncSocket> pipe_;
};

// Two requests wait at once, one of them reading the pipe: the supernode answers
// only once both have come, the later one first, and each gets its own reply. Then,
// with nobody waiting, a packet the supernode pushes still reaches the engine, and
// a request after it gets its reply.
TEST_F(PipeRequestTest, TwoRequestsWaitingAtOnceEachGetTheirOwnReplyAndPushesStillArriveAfter) {
    std::mutex mutex;
    std::vector<uint8_t> held;
    supernode_.setRequestAnswerer(
        [&](const testnet::ReceivedRequest& request) -> std::optional<std::vector<std::vector<uint8_t>>> {
            std::lock_guard lock(mutex);
            if (held.empty()) {
                held = replyFor(request);
                return std::vector<std::vector<uint8_t>>{};
            }
            return std::vector<std::vector<uint8_t>>{replyFor(request), std::exchange(held, {})};
        });
    auto first = std::make_shared<OwnReplyRequest>();
    auto second = std::make_shared<OwnReplyRequest>();
    std::thread one([&] { first->runSynch(); });
    std::thread two([&] { second->runSynch(); });
    one.join();
    two.join();
    for (const auto& request : {first, second}) {
        EXPECT_TRUE(request->success());
        EXPECT_TRUE(request->ownReply);
    }

    supernode_.setRequestAnswerer(
        [](const testnet::ReceivedRequest& request) -> std::optional<std::vector<std::vector<uint8_t>>> {
            return std::vector<std::vector<uint8_t>>{replyFor(request)};
        });
    ASSERT_TRUE(supernode_.sendToPipe(testnet::Supernode::textPacket({{"ct", "json"}, {"cid", "0000beef"}, {"rid", "1"}},
                                                                     R"({"command":"pushed"})")));
    ASSERT_TRUE(eventually([&] { return !events_->incoming.values().empty(); }));
    EXPECT_EQ(events_->incoming.values(), std::vector<std::string>{"0000beef"});
    auto third = std::make_shared<OwnReplyRequest>();
    third->runSynch();
    EXPECT_TRUE(third->success());
    EXPECT_TRUE(third->ownReply);
}

// The pipe closes while a request waits reading it: the engine hears of it once,
// and the request ends when canceled.
TEST_F(PipeRequestTest, APipeThatClosesWhileARequestReadsItIsReportedAndTheRequestEnds) {
    supernode_.setAnswer(testnet::Supernode::Answer::Nothing);
    auto request = std::make_shared<OwnReplyRequest>();
    std::thread waiting([&] { request->runSynch(); });
    EXPECT_TRUE(supernode_.waitUntil([&] { return !supernode_.requests().empty(); }));
    supernode_.closePipes();
    EXPECT_TRUE(eventually([&] { return !events_->reconnects.values().empty(); }));
    request->cancel();
    waiting.join();
    EXPECT_FALSE(request->success());
    EXPECT_EQ(events_->reconnects.values().size(), 1u);
}

}  // namespace
}  // namespace tovik
