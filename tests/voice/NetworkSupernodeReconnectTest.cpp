#include "voice/NetworkSupernodeReconnect.h"

#include "foundation/Constants.h"
#include "foundation/RsaKeysImpl.h"
#include "wire/ClientKeyPairSource.h"
#include "hub/TovikClient.h"
#include "wire/FixedKeyPair.h"
#include "wire/ProtocolParser.h"
#include "wire/TovikProtocol.h"
#include "wire/CurrentSupernode.h"
#include "support/TrustPki.h"
#include "testnet/SubscribeSupernode.h"
#include "foundation/NetworkAddress.h"
#include "transport/QAsyncSocket.h"
#include "support/FixedSupernode.h"

#include <gtest/gtest.h>

#include <future>

namespace tovik {
namespace {

std::shared_ptr<RsaKeyPublic> keyOf(const testnet::SubscribeSupernode& supernode) {
    auto key = std::make_shared<RsaKeyPublicImpl>();
    key->deserialize(supernode.publicKeyText());
    return key;
}

class NetworkSupernodeReconnectTest : public ::testing::Test {
protected:
    void SetUp() override {
        client_->setUsername("alice");
        ClientKeyPairSource::install(std::make_shared<testing::FixedKeyPair>(client_->getRSAKeyPair()));
    }
    void TearDown() override {
        ClientKeyPairSource::install(nullptr);
        CurrentSupernode::install(nullptr);
    }
    // Starts the supernode (over TLS or plain TCP) and names it the current one.
    void startSupernode(bool tls, std::shared_ptr<RsaKeyPublic> key) {
        if (tls) {
            ASSERT_TRUE(pki_.make());
        }
        ASSERT_TRUE(supernode_.start(tls ? std::optional(pki_.identity("service")) : std::nullopt));
        // As the sign-in left it: the test's supernode at its address.
        CurrentSupernode::install(std::make_shared<test::FixedSupernode>("vozudove1", std::move(key), supernode_.address(),
                                                                        tls, pki_.serviceName()));
    }
    std::shared_ptr<NetworkSupernodeReconnect> reconnect() {
        auto request = std::make_shared<NetworkSupernodeReconnect>(client_);
        std::promise<void> done;
        request->runAsync([&done] { done.set_value(); });
        done.get_future().wait();
        return request;
    }

    std::shared_ptr<TovikClient> client_ = std::make_shared<TovikClient>();
    test::TrustPki pki_;
    testnet::SubscribeSupernode supernode_;
};

TEST_F(NetworkSupernodeReconnectTest, TheSignedBodyCarriesTheCookieAndAnEmptyLastCidBeforeAnyStatus) {
    startSupernode(false, keyOf(supernode_));
    supernode_.setReplyBody(R"({"clts":5})");
    reconnect();
    const auto packets = supernode_.packets();
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(packets[0].body),
              (nlohmann::json{{"command", "reconnect"}, {"connection_cookie", client_->connectionCookie()}, {"lcid", ""}}));
    const auto& bytes = packets[0].signedBytes;
    EXPECT_TRUE(client_->getRSAKeyPair()->getKeyPublic()->verify(bytes, 0, static_cast<int64_t>(bytes.size()),
                                                                 packets[0].signature));
}

struct ReplyCase {
    const char* name;
    bool tls;
    bool sign;
    bool knownKey;
    const char* body;
    bool success;
    double clts;
    int32_t cts;
};

class ReconnectReplyTest : public NetworkSupernodeReconnectTest, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(ReconnectReplyTest, AnAcceptedReplyHandsTheSocketOverWithItsTimestamps) {
    const auto& c = GetParam();
    startSupernode(c.tls, c.knownKey ? keyOf(supernode_) : nullptr);
    supernode_.setSignReplies(c.sign);
    supernode_.setReplyBody(c.body);
    const auto request = reconnect();
    EXPECT_EQ(request->success(), c.success);
    EXPECT_EQ(request->contactListTimestamp(), c.clts);
    EXPECT_EQ(request->conversationsTimestamp(), c.cts);
    const auto socket = request->socketTcp();
    EXPECT_EQ(socket != nullptr, c.success);
    if (socket) {
        EXPECT_TRUE(socket->isConnected());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Replies, ReconnectReplyTest,
    ::testing::Values(ReplyCase{"SignedOverTcp", false, true, true, R"({"clts":1700000000,"cts":42})", true, 1700000000.0, 42},
                      ReplyCase{"WithoutClts", false, true, true, R"({"status":"success"})", true, 0.0, 0},
                      ReplyCase{"UnsignedOverTls", true, false, false, R"({"clts":7,"cts":3})", true, 7.0, 3},
                      ReplyCase{"UnsignedOverTcp", false, false, true, R"({"clts":7})", false, -1.0, 0},
                      ReplyCase{"UnknownSupernodeKey", false, true, false, R"({"clts":7})", false, -1.0, 0},
                      ReplyCase{"Refused", false, true, true, R"({"error":"unknown connection"})", false, -1.0, 0}),
    [](const auto& info) { return info.param.name; });

TEST_F(NetworkSupernodeReconnectTest, NoRequestLeavesWithoutAValidKeyPairOrACurrentSupernode) {
    startSupernode(false, keyOf(supernode_));
    {
        const auto rsaSize = Constants::getRsaSize();
        Constants::setRsaSize(0);
        client_->resetRSAKeyPair();
        ASSERT_FALSE(client_->getRSAKeyPair()->isValid());
        const auto request = reconnect();
        Constants::setRsaSize(rsaSize);
        EXPECT_FALSE(request->success());
        EXPECT_EQ(request->contactListTimestamp(), -1.0);
    }
    CurrentSupernode::install(nullptr);
    EXPECT_FALSE(reconnect()->success());
    EXPECT_TRUE(supernode_.packets().empty());
}

}  // namespace
}  // namespace tovik
