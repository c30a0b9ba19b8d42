// Incoming commands through the hub: the dispatch by name, the commands held until
// their sender's key is known, and the signed replies.
#include "hub/TovikClient.h"

#include "contacts/User.h"
#include "foundation/RsaKeysImpl.h"
#include "wire/ClientKeyPairSource.h"
#include "kit/clock/Clock.h"
#include "kit/log/Log.h"
#include "kit/runloop/RunLoop.h"
#include "requests/CachedCommandList.h"
#include "wire/ProtocolParser.h"
#include "wire/TovikProtocol.h"
#include "signin/AccountManager.h"
#include "support/StoredAccount.h"
#include "foundation/NetworkAddress.h"

#include "wire/FixedKeyPair.h"
#include "wire/PacketStreams.h"
#include "hub/requests/ScriptedConnection.h"

#include "support/Eventually.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tovik {
namespace {

class AnsweringConnection : public testing::ScriptedConnection {
public:
    void detach() override { ++detaches; }
    int detaches = 0;
};

// A parsed packet with the body, as the transport hands it over.
std::shared_ptr<ProtocolParser> packetFrom(const std::string& username, const nlohmann::json& body) {
    const auto bodyBytes = testing::bytes(body.dump());
    const auto header = TovikProtocol::getCommandHeader(bodyBytes, username, "cid-7", "rid-7", false, "", "");
    EXPECT_TRUE(header);
    const auto packet = testing::concat(header.value_or(std::vector<uint8_t>()), bodyBytes);
    auto parser = std::make_shared<ProtocolParser>();
    parser->write(packet, 0, static_cast<int64_t>(packet.size()));
    return parser;
}

class HubIncomingCommands : public ::testing::Test {
protected:
    void SetUp() override {
        kit::Clock::useManualTime(1'700'000'000);
        test::activateStoredAccount(std::make_shared<AccountEntry>("ann", "", false));
        ClientKeyPairSource::install(std::make_shared<testing::FixedKeyPair>(ownPair));
        hub->incomingCommandTable().add("message", [this](TovikClient&, const std::shared_ptr<TovikConnection>& c,
                                                         const std::shared_ptr<ProtocolParser>& p,
                                                         const nlohmann::json& json) {
            handled.push_back(json.value("id", std::string()));
            handledConnections.push_back(c);
            handledParsers.push_back(p);
        });
    }
    void TearDown() override { ClientKeyPairSource::install(nullptr); }

    // Lets the command thread run what was posted to it so far.
    void drainCommandThread() { ASSERT_TRUE(hub->getClientRunloop()->performAndWait([] {})); }

    std::shared_ptr<RsaKeyPairImpl> ownPair = std::make_shared<RsaKeyPairImpl>(1024);
    std::shared_ptr<TovikClient> hub = std::make_shared<TovikClient>("device-1");
    std::shared_ptr<User> alice = User::initWithName("alice");
    std::vector<std::string> handled;
    std::vector<std::shared_ptr<TovikConnection>> handledConnections;
    std::vector<std::shared_ptr<ProtocolParser>> handledParsers;
};

TEST_F(HubIncomingCommands, OnlyACommandWithARowReachesAHandlerAndNothingIsAnswered) {
    struct Case {
        const char* what;
        nlohmann::json body;
        bool handled;
        const char* log;
    } cases[] = {
        {"a row", {{"command", "message"}, {"id", "m1"}}, true, nullptr},
        {"no dictionary", nlohmann::json::array({{{"command", "message"}}}), false,
         "[QC] OnIncommingConnection No data"},
        {"no command", {{"id", "m2"}}, false, "[QC] OnIncomingConnection: No command: {\"id\":\"m2\"}"},
        {"empty command", {{"command", ""}}, false, "[QC] OnIncomingConnection: No command:"},
        {"no text", {{"command", 7}}, false, "[QC] OnIncomingConnection: No command:"},
        {"other case", {{"command", "MESSAGE"}}, false, nullptr},
        {"no row", {{"command", "alert"}}, false, nullptr},
    };
    for (const auto& c : cases) {
        handled.clear();
        auto connection = std::make_shared<AnsweringConnection>();
        kit::log::Capture capture;
        hub->onIncomingConnection(connection, packetFrom("alice", {}), c.body);
        EXPECT_EQ(handled.size(), c.handled ? 1u : 0u) << c.what;
        if (c.log) {
            EXPECT_TRUE(capture.contains(c.log)) << c.what;
        }
        EXPECT_TRUE(connection->sent().empty()) << c.what;
    }
}

TEST_F(HubIncomingCommands, TheParsersBodyIsWhatIsDispatched) {
    const auto parser = packetFrom("alice", {{"command", "message"}, {"id", "m1"}});
    const auto connection = std::make_shared<AnsweringConnection>();
    hub->onIncomingConnection(connection, parser);
    EXPECT_EQ(handled, std::vector<std::string>{"m1"});
    EXPECT_EQ(handledParsers.at(0), parser);
    EXPECT_EQ(handledConnections.at(0), connection);

    kit::log::Capture capture;
    hub->onIncomingConnection(connection, nullptr);
    EXPECT_TRUE(capture.contains("[QC] OnIncommingConnection No data"));
    EXPECT_EQ(handled.size(), 1u);
}

TEST_F(HubIncomingCommands, AHeldCommandIsReplayedThroughTheDispatchWhenItsSenderIsKnown) {
    hub->start();
    const auto parser = packetFrom("alice", {{"command", "message"}, {"id", "m1"}});
    const auto connection = std::make_shared<AnsweringConnection>();
    ASSERT_TRUE(hub->cachedCommandList()->hold(alice, connection, parser, *parser->getJson()));
    drainCommandThread();
    kit::Clock::advance(4);
    drainCommandThread();
    EXPECT_TRUE(handled.empty());

    hub->cachedCommandList()->handleCachedCommandsFor(alice, true);
    EXPECT_EQ(handled, std::vector<std::string>{"m1"});
    EXPECT_EQ(handledConnections.at(0), connection);
    EXPECT_EQ(hub->cachedCommandList()->size(), 0u);
    EXPECT_TRUE(connection->sent().empty());
}

TEST_F(HubIncomingCommands, AHeldCommandGoesUnansweredWhenTheHoldRunsOut) {
    hub->start();
    const auto parser = packetFrom("alice", {{"command", "message"}, {"id", "m1"}});
    const auto connection = std::make_shared<AnsweringConnection>();
    ASSERT_TRUE(hub->cachedCommandList()->hold(alice, connection, parser, *parser->getJson()));
    drainCommandThread();
    kit::Clock::advance(CachedCommandList::kHoldSeconds);
    drainCommandThread();
    EXPECT_EQ(hub->cachedCommandList()->size(), 0u);
    hub->cachedCommandList()->handleCachedCommandsFor(alice, true);
    EXPECT_TRUE(handled.empty());
    EXPECT_TRUE(connection->sent().empty());
}

TEST_F(HubIncomingCommands, ARefusedCommandIsAnsweredSignedOnItsConnection) {
    hub->start();
    // The hub installs its own key pair as it starts: sign with the test's again.
    ASSERT_TRUE(test::eventually([&] { return hub->running(); }));
    ClientKeyPairSource::install(std::make_shared<testing::FixedKeyPair>(ownPair));
    const auto parser = packetFrom("alice", {{"command", "message"}, {"id", "m1"}});
    const auto connection = std::make_shared<AnsweringConnection>();
    connection->setConnectionId("cid-7");
    connection->setConfirmationId("rid-9");
    ASSERT_TRUE(hub->cachedCommandList()->hold(alice, connection, parser, *parser->getJson()));
    kit::log::Capture capture;
    hub->cachedCommandList()->handleCachedCommandsFor(alice, false);
    EXPECT_TRUE(handled.empty());

    ASSERT_EQ(connection->sent().size(), 1u);
    const auto reply = testing::parsedPacket(connection->sent()[0]);
    ASSERT_TRUE(reply->isDone());
    EXPECT_EQ(reply->username(), "ann");
    EXPECT_EQ(reply->connectionId(), "cid-7");
    EXPECT_EQ(reply->confirmationId(), "rid-9");
    ASSERT_NE(reply->getJson(), nullptr);
    EXPECT_EQ(*reply->getJson(), nlohmann::json({{"error", "invalid signature"}}));
    EXPECT_TRUE(reply->verifySignature(ownPair->getKeyPublic()));
    EXPECT_EQ(connection->detaches, 1);
    EXPECT_TRUE(capture.contains("[QC] Reply to incoming request:message from alice message: "
                                 "{\"error\":\"invalid signature\"}"));
}

TEST_F(HubIncomingCommands, WithoutACommandThreadAHoldIsRefusedAtOnce) {
    const auto parser = packetFrom("alice", {{"command", "message"}});
    const auto connection = std::make_shared<AnsweringConnection>();
    EXPECT_FALSE(hub->cachedCommandList()->hold(alice, connection, parser, *parser->getJson()));
    EXPECT_EQ(hub->cachedCommandList()->size(), 0u);
    ASSERT_EQ(connection->sent().size(), 1u);
    EXPECT_EQ(*testing::parsedPacket(connection->sent()[0])->getJson(), nlohmann::json({{"error", "invalid signature"}}));
}

TEST_F(HubIncomingCommands, ARepliesBodyDefaultsToSuccessAndNeedsAConnectionAndAContact) {
    const auto parser = packetFrom("alice", {{"command", "alert"}});
    const auto connection = std::make_shared<AnsweringConnection>();
    hub->replyWithMessage(alice, connection, parser, std::nullopt);
    ASSERT_EQ(connection->sent().size(), 1u);
    EXPECT_EQ(*testing::parsedPacket(connection->sent()[0])->getJson(), nlohmann::json({{"status", "success"}}));

    kit::log::Capture capture;
    hub->replyWithMessage(alice, nullptr, parser, "{}");
    EXPECT_TRUE(capture.contains("[QC] Reply to incoming request from alice Connection is NIL!")) << "no address";

    auto address = std::make_shared<NetworkAddress>("127.0.0.1", 5000, false);
    address->setRank(40);
    auto locations = std::make_shared<Contact::AddressQueue>();
    locations->add(address);
    alice->setLocations(locations);
    hub->replyWithMessage(alice, nullptr, parser, "{}");
    EXPECT_TRUE(capture.contains("[QC] Reply to incoming request:alert from alice message: {}"))
        << "to the contact's address";
    hub->replyWithMessage(nullptr, connection, parser, "{}");
    EXPECT_TRUE(capture.contains("[QC] Reply to incoming request from contact is NIL!"));
    EXPECT_EQ(connection->sent().size(), 1u);
}

}  // namespace
}  // namespace tovik
