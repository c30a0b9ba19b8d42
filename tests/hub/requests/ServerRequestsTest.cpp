/*
 * Runs the hub's requests against scripted connections or test servers, and checks the bytes sent,
 * the replies accepted and the state left behind. The fixtures build on one another: the base one
 * installs the client's key pair, the next adds a login server that holds public keys, and the
 * next a supernode whose key that login server knows; a separate branch adds TLS certificates. The
 * current supernode, the key pair source, the login server's address and the protocol version are
 * shared by the whole process. A test therefore sets those it depends on before its request runs,
 * and the teardowns put some of them back.
 */
#include "config/TovikConfig.h"
#include "foundation/AesKey.h"
#include "foundation/Constants.h"
#include "foundation/RsaKeysImpl.h"
#include "signin/AccountManager.h"
#include "support/StoredAccount.h"
#include "foundation/TimeHelper.h"
#include "wire/ClientKeyPairSource.h"
#include "hub/TovikClient.h"
#include "kit/device/Device.h"
#include "requests/NetworkDialogueSupernodeOverTcp.h"
#include "requests/NetworkDialogueToForeignSupernode.h"
#include "requests/NetworkDialogueToMediaServer.h"
#include "requests/NetworkPublicKeyGet.h"
#include "requests/NetworkSupernodeSubscribe.h"
#include "wire/ProtocolParser.h"
#include "wire/CurrentSupernode.h"
#include "signin/LoginServerConnector.h"
#include "testnet/LoginServer.h"
#include "testnet/MediaServer.h"
#include "testnet/SubscribeSupernode.h"
#include "transport/AddressRank.h"
#include "foundation/NetworkAddress.h"
#include "transport/QAsyncSocket.h"
#include "transport/QualityOfService.h"
#include "transport/Server.h"

#include "ScriptedConnection.h"
#include "support/FixedSupernode.h"
#include "support/Eventually.h"
#include "support/TrustPki.h"

#include "wire/FixedKeyPair.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <future>

namespace tovik {
namespace {

using testing::jsonReply;
using testing::parsedPacket;
using testing::ScriptedConnection;

using testing::FixedKeyPair;

// The current supernode at a fixed address, over TLS or not.
std::shared_ptr<test::FixedSupernode> stage(bool tls, std::shared_ptr<RsaKeyPublic> key,
                                            std::string realm = "realm.example") {
    return std::make_shared<test::FixedSupernode>("vozudove1", std::move(key), "TCP 192.0.2.9:443", tls,
                                                  std::move(realm));
}

// A pipe request whose connection the test scripts.
class ScriptedPipeRequest : public NetworkSimple {
public:
    using NetworkSimple::NetworkSimple;
    // Exists as soon as the request does, so a test can queue replies before it runs the request.
    std::shared_ptr<ScriptedConnection> conn = std::make_shared<ScriptedConnection>();
    // Hands out the same connection on each call, so sent() and the remaining replies carry over
    // if the request connects again.
    std::shared_ptr<TovikConnection> createUdpConnection(const std::shared_ptr<Context>&) override { return conn; }
};

class ServerRequestsTest : public ::testing::Test {
protected:
    // The pair must be made before it is installed, since the source hands out this very pair;
    // tests later verify signatures with its public half.
    void SetUp() override {
        client_->setUsername("alice");
        pair_ = std::make_shared<RsaKeyPairImpl>(1024);
        ClientKeyPairSource::install(std::make_shared<FixedKeyPair>(pair_));
    }
    // Both installs are process-wide, so they are cleared here; otherwise the next test would
    // start with this test's keys and supernode.
    void TearDown() override {
        ClientKeyPairSource::install(nullptr);
        CurrentSupernode::install(nullptr);
    }
    std::shared_ptr<NetworkAddress> at(const std::string& text) { return std::make_shared<NetworkAddress>(text); }

    std::shared_ptr<TovikClient> client_ = std::make_shared<TovikClient>();
    std::shared_ptr<RsaKeyPairImpl> pair_;
};

// --- The pipe ---

TEST_F(ServerRequestsTest, APipePacketIsClearAndUnsignedOverTlsEncipheredAndSignedOtherwise) {
    // The supernode's pair is separate from the client's pair_: a packet is enciphered for the
    // supernode's public key but signed with the client's own key.
    auto supernodeKeys = std::make_shared<RsaKeyPairImpl>(1024);
    for (bool tls : {true, false}) {
        CurrentSupernode::install(stage(tls, supernodeKeys->getKeyPublic()));
        auto request = std::make_shared<ScriptedPipeRequest>(client_, "sleep");
        request->conn->queueReply(jsonReply({{"status", "success"}}));
        request->runSynch();
        EXPECT_TRUE(request->success()) << tls;
        // Stops the test here if nothing was sent, because the next step indexes the first packet.
        ASSERT_EQ(request->conn->sent().size(), 1u);
        auto parser = parsedPacket(request->conn->sent()[0]);
        ASSERT_TRUE(parser->isDone());
        // The expected value is the TLS flag itself: with true both the signature and the cipher
        // key must be empty, with false neither may be.
        EXPECT_EQ(parser->signature().empty(), tls) << tls;
        EXPECT_EQ(parser->cryptKey().empty(), tls) << tls;
        // Only the clear packet can be compared as text; the other body is enciphered for the
        // supernode.
        if (tls) {
            EXPECT_EQ(parser->getBodyString().value_or(""), R"({"command":"sleep"})");
        }
    }
}

TEST_F(ServerRequestsTest, GoodRepliesAndFailuresReportRoundTripsUnlessDisabled) {
    // With manual time the clock moves only through the advance calls inside the reads, so the
    // round trips come out exact: 0.25 s is reported as 250 ms.
    kit::Clock::useManualTime();
    auto qos = std::make_shared<QualityOfService>();
    client_->setQualityOfService(qos);
    auto good = std::make_shared<ScriptedPipeRequest>(client_, "wake");
    good->conn->queueReply(jsonReply({{"status", "success"}}));
    good->conn->duringRead = [] { kit::Clock::advance(0.25); };
    good->tick();
    EXPECT_TRUE(good->success());
    EXPECT_EQ(qos->lastResponseTime(), 250);

    // The last argument switches the report off. This read takes 0.5 s and would report 500, so a
    // value still at 250 shows that nothing was written.
    auto quiet = std::make_shared<ScriptedPipeRequest>(client_, std::vector<uint8_t>{'{', '}'}, true);
    quiet->conn->queueReply(jsonReply({{"status", "success"}}));
    quiet->conn->duringRead = [] { kit::Clock::advance(0.5); };
    quiet->tick();
    EXPECT_TRUE(quiet->success());
    EXPECT_EQ(qos->lastResponseTime(), 250);

    auto failing = std::make_shared<ScriptedPipeRequest>(client_, "wake");
    // The read fails after 2.5 s have passed inside it, so a failure is reported as a round trip
    // as well, here 2500 ms.
    failing->conn->readResult = NetworkResult::NR_NetworkError;
    failing->conn->duringRead = [] { kit::Clock::advance(2.5); };
    failing->tick();
    EXPECT_EQ(failing->errorString(), "read error");
    EXPECT_EQ(qos->lastResponseTime(), 2500);  // the whole time from the connection to the failure
}

TEST_F(ServerRequestsTest, AnErrorReplyLeavesNoSuccessAndOnErrorKeepsTheFirstText) {
    auto request = std::make_shared<ScriptedPipeRequest>(client_, "check_user");
    request->conn->queueReply(jsonReply({{"error", "invalid username"}}));
    request->runSynch();
    EXPECT_FALSE(request->success());
    EXPECT_EQ(request->errorString(), "invalid username");

    auto other = std::make_shared<ScriptedPipeRequest>(client_, "check_user");
    // Called directly on a request that never ran, so that no network result can set the text
    // first.
    other->onError("first");
    other->onError("second");
    EXPECT_EQ(other->errorString(), "first");
    EXPECT_TRUE(other->error());
}

// --- Foreign supernodes and the login server ---

TEST_F(ServerRequestsTest, ARefusedForeignSupernodeFailsWithAConnectError) {
    // Starting a server and stopping it again yields an address with a port that was just in use
    // but on which nothing listens any more, so the connection is refused.
    testnet::LoginServer closed;
    ASSERT_TRUE(closed.start());
    const std::string address = closed.address();
    closed.stop();
    auto request = std::make_shared<NetworkDialogueToForeignSupernode>(client_, at(address));
    request->setPacketData({'{', '}'});
    request->runSynch();
    EXPECT_TRUE(request->error());
    EXPECT_EQ(request->errorString(), "connect error");
}

class KeyFetchTest : public ServerRequestsTest {
protected:
    // The base setup must come first, because alice's registered key is taken from pair_. Each
    // name or address has a different key, so a test can tell from the key which lookup was
    // answered. Only bob's entry is given a timestamp.
    void SetUp() override {
        ServerRequestsTest::SetUp();
        ASSERT_TRUE(login_.start());
        login_.setOwnKey(*ownKey_->getKeyPublic()->serialize());
        login_.setUserKey("bob", *userKey_->getKeyPublic()->serialize(), 1234);
        login_.setUserKey("alice", *pair_->getKeyPublic()->serialize());
        login_.setIpKey("192.0.2.5", *ipKey_->getKeyPublic()->serialize());
    }
    void TearDown() override {
        // The version is static and the signed-header test leaves it at 2, so it goes back to 1
        // for the tests that follow.
        LoginServerConnector::setServerProtocolVersion(1);
        ServerRequestsTest::TearDown();
    }
    std::shared_ptr<RsaKeyPublic> fetch(NetworkPublicKeyGet& request) { return request.fetchKeySync(); }

    testnet::LoginServer login_;
    std::shared_ptr<RsaKeyPairImpl> ownKey_ = std::make_shared<RsaKeyPairImpl>(1024);
    std::shared_ptr<RsaKeyPairImpl> userKey_ = std::make_shared<RsaKeyPairImpl>(1024);
    std::shared_ptr<RsaKeyPairImpl> ipKey_ = std::make_shared<RsaKeyPairImpl>(1024);
};

TEST_F(KeyFetchTest, KeysComeByUserNameByAddressOrAsTheLoginServersOwn) {
    NetworkPublicKeyGet byName(client_, std::string("bob"), "", false, false, at(login_.address()));
    auto key = byName.fetchKeySync();
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->serialize(), userKey_->getKeyPublic()->serialize());
    EXPECT_EQ(byName.getContactListTimestamp(), 1234.0);

    // With neither a user name nor an address in the body, the login server answers with its own
    // key. That reply has no contact list timestamp, which shows as -1.
    NetworkPublicKeyGet own(client_, std::nullopt, "", false, false, at(login_.address()));
    ASSERT_NE(own.fetchKeySync(), nullptr);
    EXPECT_EQ(own.key()->serialize(), ownKey_->getKeyPublic()->serialize());
    EXPECT_EQ(own.getContactListTimestamp(), -1.0);

    // The two-argument form takes no server address, so the login server must be set in Constants
    // before the fetch.
    Constants::setLoginServer(at(login_.address()));
    NetworkPublicKeyGet byIp(client_, "192.0.2.5");
    ASSERT_NE(byIp.fetchKeySync(), nullptr);
    EXPECT_EQ(byIp.key()->serialize(), ipKey_->getKeyPublic()->serialize());

    // The requests are kept in the order of the fetches above. Comparing parsed JSON ignores the
    // order of the keys, but an extra or missing field still fails.
    const auto requests = login_.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(nlohmann::json::parse(requests[0].body), (nlohmann::json{{"command", "get_public_key"}, {"username", "bob"}}));
    EXPECT_EQ(nlohmann::json::parse(requests[1].body), (nlohmann::json{{"command", "get_public_key"}}));
    EXPECT_EQ(nlohmann::json::parse(requests[2].body), (nlohmann::json{{"command", "get_public_key"}, {"ip", "192.0.2.5"}}));
    EXPECT_FALSE(requests[2].signedHeader);
}

TEST_F(KeyFetchTest, AnUnknownUserGivesNoKey) {
    NetworkPublicKeyGet request(client_, std::string("carol"), "", false, false, at(login_.address()));
    EXPECT_EQ(request.fetchKeySync(), nullptr);
    // Tells an unknown user from other failures, which a null key alone would not.
    EXPECT_TRUE(request.isErrorNotFound());
}

TEST_F(KeyFetchTest, OnlyTheOwnKeyIsAskedForSignedAndOnlyFromVersionTwo) {
    struct Case {
        std::string user;
        int64_t version;
        bool signedHeader;
    };
    // The client is alice. The first case meets both conditions, her own key and version 2, and
    // each of the others drops one of them: the version for the second, the user for the third.
    for (const Case& c : std::vector<Case>{{"alice", 2, true}, {"alice", 1, false}, {"bob", 2, false}}) {
        LoginServerConnector::setServerProtocolVersion(c.version);
        NetworkPublicKeyGet request(client_, c.user, "", true, false, at(login_.address()));
        // The key itself does not matter here; the check looks at the header of the request the
        // server received last.
        request.fetchKeySync();
        EXPECT_EQ(login_.requests().back().signedHeader, c.signedHeader) << c.user << c.version;
    }
}

TEST_F(KeyFetchTest, TheHubValidatesItsOwnKeyAgainstTheLoginServer) {
    test::activateStoredAccount(std::make_shared<AccountEntry>("alice", "", false));
    Constants::setLoginServer(at(login_.address()));
    EXPECT_TRUE(client_->validatePublicKey());
    // Replacing alice's key on the login server with another valid one makes the comparison with
    // the client's own key fail, although the fetch still works.
    login_.setUserKey("alice", *userKey_->getKeyPublic()->serialize());
    EXPECT_FALSE(client_->validatePublicKey());
}

// --- Supernode subscription ---

class SubscribeTest : public KeyFetchTest {
protected:
    // The supernode's key is registered under its user name because the subscription gets it from
    // the login server to check the signed reply. The five locations end in 10, 15, 20, 30 and 40;
    // the subscription body keeps just those with 10 and 20.
    void SetUp() override {
        KeyFetchTest::SetUp();
        ASSERT_TRUE(supernode_.start());
        login_.setUserKey(supernode_.username(), supernode_.publicKeyText());
        Constants::setLoginServer(at(login_.address()));
        locations_->add(at("UDP 10.0.0.2:5000 10"));
        locations_->add(at("UDP 192.0.2.20:5000 15"));
        locations_->add(at("UDP 10.0.0.3:5000 20"));
        locations_->add(at("UDP 192.0.2.21:5000 30"));
        locations_->add(at("UDP 192.0.2.22:5000 40"));
    }
    // Runs the request to its end before returning it, so the caller can check the outcome at
    // once. The returned request also holds the connected socket.
    std::shared_ptr<NetworkSupernodeSubscribe> subscribe() {
        auto request = std::make_shared<NetworkSupernodeSubscribe>(client_, at(supernode_.address()), "ignored", locations_);
        request->runSynch();
        return request;
    }

    testnet::SubscribeSupernode supernode_;
    std::shared_ptr<NetworkSupernodeSubscribe::Addresses> locations_ = std::make_shared<NetworkSupernodeSubscribe::Addresses>();
};

TEST_F(SubscribeTest, TheBodyOffersOnlyLocalAndUpnpLocationsAndNoVoipFieldsWithoutAToken) {
    // The message is generated without running the request, so nothing goes over the network.
    NetworkSupernodeSubscribe request(client_, at(supernode_.address()), "ignored", locations_);
    const auto body = nlohmann::json::parse(request.generateMessage());
    EXPECT_EQ(body["command"], "subscribe");
    EXPECT_EQ(body["location"], (nlohmann::json{"UDP 10.0.0.2:5000 10", "UDP 10.0.0.3:5000 20"}));
    EXPECT_EQ(body["sf"], 7);
    EXPECT_EQ(body["enable_offline"], true);
    // Without a token always_on is left out too: the two fields go together.
    EXPECT_FALSE(body.contains("apn_voip_token"));
    EXPECT_FALSE(body.contains("always_on"));
}

// The platform's major version is read once per process: one case per process.
struct VoipCase {
    int platformMajorVersion;
    const char* token;
    bool sent;
};

class SubscribeVoipTest : public SubscribeTest, public ::testing::WithParamInterface<VoipCase> {};

TEST_P(SubscribeVoipTest, TheVoipTokenGoesAboveVersionSevenWhenOneIsSetWithAlwaysOn) {
    // Starts from the present facts and changes just the version. They must be set before the
    // message is generated, as the version is kept once it has been read.
    auto facts = kit::Device::facts();
    facts.platformMajorVersion = GetParam().platformMajorVersion;
    kit::Device::setFacts(facts);
    TovikConfig::get()->setVoIPApnToken(GetParam().token);
    // Set in each case, so that a missing always_on can only come from the version or the token,
    // not from the setting itself.
    TovikConfig::get()->setAlwaysOn(true);
    NetworkSupernodeSubscribe request(client_, at(supernode_.address()), "ignored", locations_);
    const auto body = nlohmann::json::parse(request.generateMessage());
    EXPECT_EQ(body.contains("apn_voip_token"), GetParam().sent);
    EXPECT_EQ(body.contains("always_on"), GetParam().sent);
    if (GetParam().sent) {
        EXPECT_EQ(body["apn_voip_token"], GetParam().token);
        EXPECT_EQ(body["always_on"], true);
    }
}

// Versions 8 and 7 stand on either side of the limit: with the same token, 8 sends it and 7 does
// not.
INSTANTIATE_TEST_SUITE_P(Versions, SubscribeVoipTest,
                         ::testing::Values(VoipCase{8, "voip-token", true}, VoipCase{7, "voip-token", false},
                                           VoipCase{16, "", false}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(SubscribeTest, ASignedReplyIsAcceptedAndTheSocketOutlivesTheRequestAsThePipe) {
    // Declared outside the block so that it outlives the request: at the closing brace the request
    // is released, and this shared pointer keeps the socket alive for the checks that follow.
    std::shared_ptr<QAsyncSocket> socket;
    {
        auto request = subscribe();
        ASSERT_TRUE(request->success()) << request->errorString();
        EXPECT_EQ(request->supernodeUsername(), "vozudove1");
        ASSERT_NE(request->supernodePublicKey(), nullptr);
        ASSERT_EQ(request->locations()->size(), 1);
        EXPECT_EQ(request->locations()->getAtIndex(0)->toString(), "UDP 198.51.100.7:40000 40");
        ASSERT_NE(request->mediaKey(), nullptr);
        EXPECT_EQ(request->mediaKey()->getKeyData().size(), 16u);
        EXPECT_EQ(request->supernodeFeatureFlags(), 3);
        socket = request->socketTcp();
    }
    ASSERT_NE(socket, nullptr);
    ASSERT_TRUE(socket->isConnected());
    // A JSON request on the kept connection is answered there.
    const std::string body = R"({"command":"wake"})";
    // The header is computed for the body's bytes, and the body is then appended, so both go out
    // in one write.
    auto packet = *TovikProtocol::getCommandHeader(std::vector<uint8_t>(body.begin(), body.end()), "alice", "c9", "r9",
                                                   false, "", std::nullopt);
    packet.insert(packet.end(), body.begin(), body.end());
    socket->writeData(packet, 5, 0);
    ProtocolParser parser;
    ASSERT_TRUE(ProtocolParser::readFromStream(*socket, parser, 5));
    EXPECT_EQ(parser.getBodyString().value_or(""), R"({"status":"success"})");
    // The subscription came first, so the last request recorded is the one written to the kept
    // socket.
    EXPECT_EQ(supernode_.requests().back(), body);
}

TEST_F(SubscribeTest, RepliesFromOtherThanASignedSupernodeOrWithoutLocationsAreRejected) {
    struct Case {
        const char* name;
        std::function<void(testnet::SubscribeSupernode&)> script;
    };
    const std::vector<Case> cases = {
        {"empty user name", [](auto& s) { s.setReplyUsername(""); }},
        {"not a supernode", [](auto& s) { s.setReplyUsername("bob"); }},
        {"unsigned", [](auto& s) { s.setSignReplies(false); }},
        {"no valid location",
         [](auto& s) { s.setSubscribeReply({{"location", {"UDP 0.0.0.0:5000 40", "UDP [::]:5000 40", "UDP 192.0.2.1"}}}); }},
    };
    for (const auto& c : cases) {
        testnet::SubscribeSupernode fresh;
        c.script(supernode_);
        auto request = subscribe();
        EXPECT_FALSE(request->success()) << c.name;
        // A rejected reply sets neither flag, so a caller must look at success() and not take a
        // missing error for a good subscription.
        EXPECT_FALSE(request->error()) << c.name;
        EXPECT_EQ(request->socketTcp(), nullptr) << c.name;
        // The cases share supernode_, so the defaults are put back after each one; otherwise the
        // next case would be rejected for the previous case's reason.
        supernode_.setReplyUsername(supernode_.username());
        supernode_.setSignReplies(true);
        supernode_.setSubscribeReply({{"location", {"UDP 198.51.100.7:40000 40"}}});
    }
}

TEST_F(SubscribeTest, ATimestampOfZeroLeavesTheTimeCorrection) {
    // A correction 42 seconds off the present clock is a value that a reply's time would visibly
    // replace.
    TimeHelper::setTimeCorrection(kit::Clock::now() - 42);
    const double before = TimeHelper::getTimeCorrection();
    supernode_.setSubscribeReply({{"location", {"UDP 198.51.100.7:40000 40"}}, {"timestamp", 0}});
    auto request = subscribe();
    // The reply must have been accepted, or an unchanged correction would only show that the reply
    // was rejected as a whole.
    ASSERT_TRUE(request->success());
    EXPECT_DOUBLE_EQ(TimeHelper::getTimeCorrection(), before);
}

// --- Media servers ---

class PictureGet : public NetworkDialogueToMediaServer {
public:
    // The packet is built here, so a PictureGet is ready to run once it is constructed.
    PictureGet(std::shared_ptr<TovikClient> client, const std::vector<std::string>& servers, const std::string& id)
        : NetworkDialogueToMediaServer(std::move(client), servers) {
        const std::string body = nlohmann::json{{"command", "image_get"}, {"id", id}}.dump();
        setPacketData(std::vector<uint8_t>(body.begin(), body.end()));
    }
    // The base check comes first and its refusal is passed on unchanged. A reply of another
    // content type also returns false, with the picture empty and success unset. Success is set
    // last, after the picture has been copied out of the parser. A JPEG reply without a body still
    // counts as a success with an empty picture.
    bool onReadComplete(const std::shared_ptr<Context>& context) override {
        if (!NetworkDialogueToMediaServer::onReadComplete(context)) return false;
        const auto parser = context->parser();
        if (parser->contentType() != ContentTypeJpeg) return false;
        picture = parser->getBodyCopy().value_or(std::vector<uint8_t>{});
        setSuccess(true);
        return true;
    }
    std::vector<uint8_t> picture;
};

TEST_F(ServerRequestsTest, MediaServersAreTriedInTurnUntilOneAnswers) {
    testnet::MediaServer refusing, answering;
    ASSERT_TRUE(refusing.start());
    ASSERT_TRUE(answering.start());
    const std::string refused = refusing.address();
    refusing.stop();
    answering.setImage("p1", {0xFF, 0xD8, 0xFF, 0xD9});

    // The refused address is listed twice, so the request has to move on after more than one
    // failure before it reaches the answering server.
    PictureGet found(client_, {refused, refused, answering.address()}, "p1");
    found.runSynch();
    EXPECT_TRUE(found.success());
    EXPECT_EQ(found.picture, (std::vector<uint8_t>{0xFF, 0xD8, 0xFF, 0xD9}));

    PictureGet missing(client_, {refused, answering.address(), answering.address()}, "p2");
    missing.runSynch();
    EXPECT_FALSE(missing.success());
    EXPECT_TRUE(missing.isErrorNotFound());
    // One request came from "p1" and one from "p2". A third would mean that the second listing of
    // the same server had been asked after the "not found" reply.
    EXPECT_EQ(answering.requests(), 2);  // the "not found" server ends it

    // With no servers there is nothing to try: the request finishes at once and has no error text.
    PictureGet none(client_, {}, "p1");
    none.runSynch();
    EXPECT_TRUE(none.finished());
    EXPECT_EQ(none.errorString(), "");
}

TEST_F(ServerRequestsTest, MediaServersTakeTheSupernodesTlsAndWaitTwentySeconds) {
    CurrentSupernode::install(stage(true, nullptr));
    PictureGet request(client_, {"192.0.2.30:8000", "192.0.2.31:8000"}, "p1");
    // The constructor already turns the first server into a context, which leaves one of the two
    // in serverAddresses(). Nothing is run, so no connection is made to these addresses.
    const auto first = request.contexts()->getAtIndex(0)->address();
    EXPECT_TRUE(first->tls());
    EXPECT_TRUE(first->tcp());
    EXPECT_EQ(first->tlsRealm(), std::optional<std::string>("realm.example"));
    EXPECT_EQ(request.serverAddresses().size(), 1u);
    EXPECT_EQ(request.getTimeout(), 20);
}

// Plain TCP, so that the send is written at once and the only time-out that falls
// due at the deadline is the read's.
TEST_F(ServerRequestsTest, AMediaServerThatDoesNotAnswerIsLeftThirtySecondsAfterTheSend) {
    // Manual time must be on before the request starts, so that its timers are set on the clock
    // the test moves.
    kit::Clock::useManualTime(std::floor(kit::Clock::now()));
    CurrentSupernode::install(stage(false, nullptr));
    testnet::MediaServer silent, answering;
    // The server still takes in and counts the request, but sends no reply, so only the time-out
    // can end the wait.
    silent.setAnswering(false);
    ASSERT_TRUE(silent.start());
    ASSERT_TRUE(answering.start());
    answering.setImage("p1", {0xFF, 0xD8, 0xFF, 0xD9});

    auto request = std::make_shared<PictureGet>(client_, std::vector<std::string>{silent.address(), answering.address()},
                                                "p1");
    // The completion owns its promise: a failed check ends the test while the
    // request may still run.
    auto completed = std::make_shared<std::promise<void>>();
    auto ended = completed->get_future();
    request->runAsync([completed] { completed->set_value(); });
    // The request's arrival at the server is not enough to go on: the client may not have started
    // its read yet, hence the second wait.
    ASSERT_TRUE(test::eventually([&] { return silent.requests() == 1; }));
    // Time moves only once the read waits: its time-out counts from when it begins.
    ASSERT_TRUE(test::eventually([] {
        // Time stands still here, so a pending delay within 0.5 of 30 is the read's full time-out,
        // just armed.
        const auto delays = kit::Clock::pendingTimerDelays();
        return std::any_of(delays.begin(), delays.end(), [](double delay) { return std::abs(delay - 30) < 0.5; });
    }));
    kit::Clock::advance(29);
    // The future waits in real time, whatever the manual clock shows. These 200 ms give the
    // request's thread a chance to end too early, which would fail the check.
    EXPECT_EQ(ended.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    EXPECT_EQ(answering.requests(), 0);
    // 29 + 1 reaches the 30 second deadline: the read gives up and the request goes on to the
    // second server.
    kit::Clock::advance(1);
    ASSERT_EQ(ended.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_TRUE(request->success());
    EXPECT_EQ(answering.requests(), 1);
}

// --- Over TLS, and the pipe a subscription leaves ---

// Loopback servers presenting certificates of throw-away roots that the client pins.
class TlsServersTest : public ServerRequestsTest {
protected:
    // The certificates must exist before a test asks for an identity or the service name.
    void SetUp() override {
        ServerRequestsTest::SetUp();
        ASSERT_TRUE(pki_.make());
    }
    // An address made from text has no TLS settings here, so both are added: the flag, and as
    // realm the service name that belongs to the "service" identity.
    std::shared_ptr<NetworkAddress> secured(const std::string& text) const {
        auto address = std::make_shared<NetworkAddress>(text);
        address->setTls(true);
        address->setTlsRealm(pki_.serviceName());
        return address;
    }
    std::shared_ptr<test::FixedSupernode> tlsStage() const { return stage(true, nullptr, pki_.serviceName()); }

    test::TrustPki pki_;
};

TEST_F(TlsServersTest, OverTlsASupernodeWhoseKeyCannotBeHadIsStillAccepted) {
    testnet::LoginServer login;  // knows no supernode key
    testnet::SubscribeSupernode supernode;
    ASSERT_TRUE(login.start());
    ASSERT_TRUE(supernode.start(pki_.identity("service")));
    // The login server runs on plain TCP here; only the connection to the supernode uses TLS.
    Constants::setLoginServer(at(login.address()));
    auto request = std::make_shared<NetworkSupernodeSubscribe>(
        client_, secured(supernode.address()), "ignored", std::make_shared<NetworkSupernodeSubscribe::Addresses>());
    request->runSynch();
    EXPECT_TRUE(request->success());
    // The null key shows that the lookup gave nothing, so the subscription was accepted on the
    // strength of the TLS connection alone.
    EXPECT_EQ(request->supernodePublicKey(), nullptr);
    EXPECT_NE(request->socketTcp(), nullptr);
}

// Subscribes over TLS (login server too) or plain TCP, keeps the connection as the
// transport's pipe and names the supernode the current one; then a pipe request.
class PipeTest : public TlsServersTest, public ::testing::WithParamInterface<bool> {
protected:
    // The transport server is shared by the whole process and holds the pipe, so it is stopped
    // before the base teardown removes the keys and the current supernode.
    void TearDown() override {
        Server::get()->stop();
        TlsServersTest::TearDown();
    }
    // The order matters: the supernode's key must be registered before the subscription looks it
    // up, and the transport must be started before it is given the pipe. The supernode becomes the
    // current one last, with the key that the subscription obtained.
    void subscribeAndKeepThePipe() {
        const bool tls = GetParam();
        // Both servers start with the same identity; without one they speak plain TCP.
        const std::optional<testnet::TlsIdentity> identity =
            tls ? std::optional(pki_.identity("service")) : std::nullopt;
        ASSERT_TRUE(login_.start(identity));
        ASSERT_TRUE(supernode_.start(identity));
        login_.setUserKey(supernode_.username(), supernode_.publicKeyText());
        Constants::setLoginServer(at(login_.address()));
        // Must match the way the login server was started, because its address above carries no
        // TLS setting.
        client_->setUseTLS(tls);
        auto subscribe = std::make_shared<NetworkSupernodeSubscribe>(
            client_, tls ? secured(supernode_.address()) : at(supernode_.address()), "ignored",
            std::make_shared<NetworkSupernodeSubscribe::Addresses>());
        subscribe->runSynch();
        ASSERT_TRUE(subscribe->success());
        ASSERT_NE(subscribe->supernodePublicKey(), nullptr);
        const auto& server = Server::get();
        server->startWithUsername("alice", {}, nullptr, 0, false, "cookie", false, false);
        const auto pipe = subscribe->socketTcp();
        // The subscription is done with the socket, so the transport takes over as its delegate
        // before the socket becomes the pipe.
        pipe->setDelegate(server);
        server->setSocketTcpPipe(pipe);
        CurrentSupernode::install(stage(tls, subscribe->supernodePublicKey()));
    }

    testnet::LoginServer login_;
    testnet::SubscribeSupernode supernode_;
};

TEST_P(PipeTest, ARequestGoesClearAndUnsignedOverTlsEncipheredAndSignedOverPlainTcp) {
    const bool tls = GetParam();
    subscribeAndKeepThePipe();
    auto request = std::make_shared<NetworkSimple>(client_, "sleep");
    request->runSynch();
    EXPECT_TRUE(request->success()) << request->errorString();
    const auto packets = supernode_.packets();
    // Must hold before the last packet is examined; with one packet, back() would be the
    // subscription.
    ASSERT_EQ(packets.size(), 2u);  // the subscription, then the request
    const auto& packet = packets.back();
    EXPECT_EQ(packet.body, R"({"command":"sleep"})");  // over plain TCP read with the supernode's own key
    EXPECT_EQ(packet.enciphered, !tls);
    EXPECT_EQ(packet.signature.empty(), tls);
    if (!tls) {
        // The signature covers signedBytes and must verify with the public half of the client's
        // pair, which shows that the client itself signed the packet.
        EXPECT_TRUE(pair_->getKeyPublic()->verify(packet.signedBytes, 0, static_cast<int64_t>(packet.signedBytes.size()),
                                                  packet.signature));
    }
}

// The suite runs once for each transport, and the generator names the two runs after it.
INSTANTIATE_TEST_SUITE_P(TlsOrPlain, PipeTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Tls" : "PlainTcp"; });

TEST_F(TlsServersTest, MediaServersAreTriedInTurnOverTlsUntilOneAnswers) {
    CurrentSupernode::install(tlsStage());
    testnet::MediaServer closed, stranger, answering;
    ASSERT_TRUE(closed.start(pki_.identity("service")));
    const std::string refused = closed.address();
    closed.stop();
    ASSERT_TRUE(stranger.start(pki_.identity("stranger")));
    ASSERT_TRUE(answering.start(pki_.identity("service")));
    // The stranger offers a different picture under the same id, so an answer taken from it would
    // show up in the comparison below.
    stranger.setImage("p1", {0x01});
    answering.setImage("p1", {0xFF, 0xD8, 0xFF, 0xD9});

    // The first server fails at the connection and the second at its certificate; the request must
    // pass both to reach the third.
    PictureGet request(client_, {refused, stranger.address(), answering.address()}, "p1");
    request.runSynch();
    EXPECT_TRUE(request.success());
    EXPECT_EQ(request.picture, (std::vector<uint8_t>{0xFF, 0xD8, 0xFF, 0xD9}));
    EXPECT_EQ(stranger.requests(), 0);  // its certificate is refused before anything is sent
}

}  // namespace
}  // namespace tovik
