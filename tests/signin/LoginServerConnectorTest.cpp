#include "config/TovikConfig.h"
#include "foundation/Constants.h"
#include "foundation/RsaKeysImpl.h"
#include "foundation/Trigger.h"
#include "wire/ClientKeyPairSource.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/clock/Clock.h"
#include "kit/log/Log.h"
#include "wire/ProtocolParser.h"
#include "signin/AccountManager.h"
#include "signin/LoginServerConnector.h"
#include "testnet/LoginServer.h"
#include "foundation/NetworkAddress.h"
#include "transport/QAsyncSocket.h"

#include "wire/FixedKeyPair.h"
#include "support/Eventually.h"
#include "support/TrustPki.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace tovik {
namespace {

using test::eventually;

// A connector of a hub that never starts, talking to one testnet login server that
// speaks TLS and plain on one port.
class LoginServerConnectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pki_.make());
        ASSERT_TRUE(server_.start(pki_.identity("service")));
        userPair_ = std::make_shared<RsaKeyPairImpl>(1024);
        ClientKeyPairSource::install(std::make_shared<testing::FixedKeyPair>(userPair_));
        // The consumer network's built-in key is this server's.
        Constants::setLoginServerKey(server_.ownKey());
        Constants::setLoginServer(std::make_shared<NetworkAddress>(server_.address()));
        connector_->setAccount(std::make_shared<AccountEntry>("ann", "", false));
    }
    void TearDown() override { ClientKeyPairSource::install(nullptr); }

    std::shared_ptr<NetworkAddress> serverAddress(bool tls) const {
        auto address = std::make_shared<NetworkAddress>(server_.address());
        address->setTls(tls);
        address->setTlsRealm(pki_.serviceName());
        return address;
    }
    std::optional<std::string> send(const nlohmann::json& command, bool isSigned, bool isEncrypted,
                                    bool isCompressed, bool isConsumer, bool exposeUsername,
                                    LoginServerError* error = nullptr) {
        return connector_->sendCommand(command.dump(), isSigned, isEncrypted, isCompressed, isConsumer,
                                       exposeUsername, error, nullptr);
    }

    test::TrustPki pki_;
    testnet::LoginServer server_;
    std::shared_ptr<RsaKeyPairImpl> userPair_;
    std::shared_ptr<TovikClient> hub_ = std::make_shared<TovikClient>();
    std::shared_ptr<LoginServerConnector> connector_ = std::make_shared<LoginServerConnector>(hub_);
};

TEST_F(LoginServerConnectorTest, HeaderLinesFollowTheFlagsAndTheConnection) {
    struct Case {
        bool tls, mesh, isSigned, isEncrypted, isCompressed, isConsumer, expose;
        bool encrypted, compressed, named, signedHeader;
    };
    const std::vector<Case> cases = {
        // tls  mesh   S      E      C      cons   expose   key    icl    un     sign
        {false, false, false, true, true, false, true, true, true, true, false},     // "logon"
        {false, false, false, true, false, false, false, true, false, false, false}, // "logon_init" racing
        {true, false, false, true, true, false, true, false, true, true, false},     // TLS: body in clear
        {true, true, false, true, true, false, true, false, false, true, false},     // enterprise: no deflate
        {true, true, false, true, true, true, true, false, true, true, false},       // unless marked consumer
        {true, false, true, true, true, false, true, false, true, true, true},       // signed with the name
        {true, false, true, true, true, false, false, false, true, false, false},    // unsigned without it
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(index++);
        connector_->setAccount(std::make_shared<AccountEntry>("ann", "", c.mesh));
        ASSERT_TRUE(connector_->connectTo(serverAddress(c.tls), nullptr));
        ASSERT_EQ(connector_->socket()->isSecure(), c.tls);
        const nlohmann::json command = {{"command", "get_public_key"}, {"username", "bob"}};
        LoginServerError error;
        const auto answer = send(command, c.isSigned, c.isEncrypted, c.isCompressed, c.isConsumer, c.expose, &error);
        connector_->disconnect();
        ASSERT_TRUE(answer) << error.domain;
        EXPECT_EQ(nlohmann::json::parse(*answer), nlohmann::json({{"error", "not found"}}));
        const auto received = server_.requests().back();
        EXPECT_EQ(received.body, command.dump());
        EXPECT_EQ(received.tls, c.tls);
        EXPECT_EQ(received.encrypted, c.encrypted);
        EXPECT_EQ(received.compressed, c.compressed);
        EXPECT_EQ(received.username, c.named ? "ann" : "");
        EXPECT_EQ(received.signedHeader, c.signedHeader);
        EXPECT_EQ(received.network, "");
    }
}

TEST_F(LoginServerConnectorTest, AnAnswerUnderTheUsersKeyIsOpenedWithThePair) {
    server_.setUserKey("ann", *userPair_->getKeyPublic()->serialize());
    server_.setAnswer("get_user_info", {{"username", "ann"}, {"email", "ann@example.com"}});
    ASSERT_TRUE(connector_->connectTo(serverAddress(false), nullptr));
    const auto answer = send({{"command", "get_user_info"}}, false, true, true, false, true);
    ASSERT_TRUE(answer);
    EXPECT_EQ(nlohmann::json::parse(*answer).value("email", ""), "ann@example.com");
}

TEST_F(LoginServerConnectorTest, AStrangersCertificateIsRefusedWithoutFallingBackToPlain) {
    testnet::LoginServer stranger;
    ASSERT_TRUE(stranger.start(pki_.identity("stranger")));
    auto address = std::make_shared<NetworkAddress>(stranger.address());
    address->setTls(true);
    address->setTlsRealm(pki_.serviceName());
    EXPECT_FALSE(connector_->connectTo(address, nullptr));
    EXPECT_TRUE(address->tls());
    EXPECT_TRUE(connector_->getUseTLS() == TovikConfig::get()->tls());
    // Nothing reached the server in plain, and nothing can be sent.
    LoginServerError error;
    EXPECT_FALSE(send({{"command", "logon_init"}}, false, true, false, false, true, &error));
    EXPECT_TRUE(stranger.requests().empty());
}

TEST_F(LoginServerConnectorTest, WithoutAServerKeyNothingIsWrittenOffTls) {
    connector_->setAccount(std::make_shared<AccountEntry>("ann", "acme", true));
    // An enterprise server's own key comes over TLS only.
    connector_->setUseTLS(false);
    ASSERT_TRUE(connector_->connectTo(serverAddress(false), nullptr));
    LoginServerError error;
    EXPECT_FALSE(send({{"command", "logon_init"}}, false, true, false, false, true, &error));
    EXPECT_EQ(error.domain, "Can't get server key");
    EXPECT_EQ(error.code, 0);
    EXPECT_TRUE(server_.requests().empty());
}

TEST_F(LoginServerConnectorTest, AnEnterpriseServersKeyIsFetchedFromItOverTls) {
    connector_->setAccount(std::make_shared<AccountEntry>("ann", "acme", true));
    connector_->setUseTLS(true);
    const auto key = LoginServerConnector::getLoginServerPublicKey(true, *serverAddress(true), true);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->serialize(), server_.ownKey());
    EXPECT_EQ(LoginServerConnector::getLoginServerPublicKey(true, *serverAddress(false), false), nullptr);
}

TEST_F(LoginServerConnectorTest, NoWholeAnswerIsAParserFailure) {
    for (const bool garbage : {true, false}) {
        SCOPED_TRACE(garbage);
        kit::Clock::useManualTime();
        testnet::LoginServer::Behaviour behaviour;
        behaviour.garbage = garbage;
        behaviour.silent = !garbage;
        server_.setBehaviour(behaviour);
        ASSERT_TRUE(connector_->connectTo(serverAddress(true), nullptr));
        auto sent = std::async(std::launch::async, [&] {
            LoginServerError error;
            send({{"command", "logon_init"}}, false, true, false, false, true, &error);
            return error.domain;
        });
        if (!garbage) {
            ASSERT_TRUE(eventually([&] { return !server_.requests().empty(); }));
            while (sent.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) kit::Clock::advance(1);
        }
        EXPECT_EQ(sent.get(), "Parser failed");
        connector_->disconnect();
    }
}

TEST_F(LoginServerConnectorTest, AFiredTriggerEndsABlockedConnectOrReadAtOnce) {
    // Trigger blocks run on the client queue of the process's hub.
    Tovik::getClient()->start();
    ASSERT_TRUE(eventually([] { return Tovik::getClient()->running(); }));
    // A plain listener never answers a TLS handshake: the connect blocks.
    testnet::LoginServer plainOnly;
    ASSERT_TRUE(plainOnly.start());
    auto blockedTls = std::make_shared<NetworkAddress>(plainOnly.address());
    blockedTls->setTls(true);
    blockedTls->setTlsRealm(pki_.serviceName());
    {
        auto trigger = std::make_shared<Trigger>();
        auto connecting = std::async(std::launch::async, [&] { return connector_->connectTo(blockedTls, trigger); });
        EXPECT_EQ(connecting.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
        trigger->setState();
        EXPECT_FALSE(connecting.get());
    }
    {
        testnet::LoginServer::Behaviour silent;
        silent.silent = true;
        server_.setBehaviour(silent);
        auto trigger = std::make_shared<Trigger>();
        ASSERT_TRUE(connector_->connectTo(serverAddress(true), trigger));
        auto reading = std::async(std::launch::async, [&] {
            LoginServerError error;
            connector_->sendCommand(R"({"command":"logon_init"})", false, true, false, false, true, &error, trigger);
            return error.domain;
        });
        ASSERT_TRUE(eventually([&] { return !server_.requests().empty(); }));
        trigger->setState();
        EXPECT_EQ(reading.get(), "Parser failed");
        LoginServerError error;
        EXPECT_TRUE(LoginServerConnector::checkSignInCancel(trigger, &error));
        EXPECT_EQ(error.domain, "user cancelled");
    }
}

TEST_F(LoginServerConnectorTest, UserNamesWithQuotesOrControlsAreRefused) {
    for (const auto& [name, valid] : std::vector<std::pair<std::string, bool>>{
             {"ann.lee", true}, {"", true}, {"ann\n", false}, {"a\rb", false}, {"a\tb", false}, {"o'neil", false},
             {"say\"hi", false}})
        EXPECT_EQ(LoginServerConnector::verifyUsername(name), valid) << name;
}

TEST_F(LoginServerConnectorTest, SupernodeKeysAndFailuresAreCachedForThreeHundredSeconds) {
    kit::Clock::useManualTime(1'700'000'000);
    const auto supernodePair = std::make_shared<RsaKeyPairImpl>(512);
    server_.setIpKey("192.0.2.7", *supernodePair->getKeyPublic()->serialize());
    connector_->setUseTLS(false);
    auto known = std::make_shared<NetworkAddress>("TCP 192.0.2.7:443");
    auto unknown = std::make_shared<NetworkAddress>("TCP 192.0.2.8:443");
    const auto requests = [&] { return server_.requests().size(); };

    ASSERT_NE(connector_->getSupernodePublicKeyByAddr(known), nullptr);
    EXPECT_EQ(connector_->getSupernodePublicKeyByAddr(known)->serialize(), supernodePair->getKeyPublic()->serialize());
    EXPECT_EQ(connector_->getSupernodePublicKeyByAddr(unknown), nullptr);
    EXPECT_EQ(connector_->getSupernodePublicKeyByAddr(unknown), nullptr);
    EXPECT_EQ(requests(), 2u);

    EXPECT_EQ(connector_->getSupernodePublicKeyByAddr(std::make_shared<NetworkAddress>()), nullptr);
    EXPECT_EQ(connector_->getSupernodePublicKeyByAddr(nullptr), nullptr);
    EXPECT_EQ(requests(), 2u);

    kit::Clock::advance(301);
    EXPECT_NE(connector_->getSupernodePublicKeyByAddr(known), nullptr);
    EXPECT_EQ(connector_->getSupernodePublicKeyByAddr(unknown), nullptr);
    EXPECT_EQ(requests(), 4u);
}

}  // namespace
}  // namespace tovik
