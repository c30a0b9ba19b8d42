#include "audio/CodecFactory.h"
#include "config/TovikConfig.h"
#include "contacts/Contact.h"
#include "contacts/ProfileList.h"
#include "contacts/UserProfile.h"
#include "foundation/RsaKeysImpl.h"
#include "foundation/SystemHelper.h"
#include "wire/ClientKeyPairSource.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/device/Device.h"
#include "requests/NetworkKick.h"
#include "requests/NetworkLocationGet.h"
#include "requests/NetworkSendSettings.h"
#include "requests/NetworkStatusUpdate.h"
#include "wire/ProtocolParser.h"
#include "testnet/SupernodeCommands.h"
#include "transport/EngineFixture.h"
#include "foundation/NetworkAddress.h"

#include "wire/FixedKeyPair.h"
#include "ScriptedConnection.h"

#include <gtest/gtest.h>

namespace tovik {
namespace {

using nlohmann::json;

json bodyOf(const std::vector<uint8_t>& bytes) { return json::parse(bytes.begin(), bytes.end()); }

class PresenceBodyTest : public ::testing::Test {
protected:
    void SetUp() override { client_->setUsername("alice"); }
    void TearDown() override { ClientKeyPairSource::install(nullptr); }
    std::shared_ptr<TovikClient> client_ = std::make_shared<TovikClient>();
};

TEST_F(PresenceBodyTest, TheCodecFactoryNamesEachSupportedCodec) {
    CodecFactory factory;
    EXPECT_EQ(factory.getSupportedCodecs(), 7);
    const std::vector<std::pair<int64_t, std::optional<std::string>>> names = {
        {1, "speex"}, {2, "amr"}, {4, "opus"}, {0, std::nullopt}, {3, std::nullopt}, {8, std::nullopt}};
    for (const auto& [id, name] : names) EXPECT_EQ(factory.getCodecName(id), name) << id;
}

TEST_F(PresenceBodyTest, TheStatusBodyReportsStatusCapabilitiesKeyAndProfileStamp) {
    auto pair = std::make_shared<RsaKeyPairImpl>(1024);
    ClientKeyPairSource::install(std::make_shared<testing::FixedKeyPair>(pair));
    auto profile = UserProfile::initWithContactName("alice");
    profile->setTimeStamp(1234.75);
    Tovik::getProfileList()->addProfile(profile, false);
    client_->setConnectionRank(40);
    client_->setFeatureFlags(223);

    NetworkStatusUpdate request(client_, ContactStatusBusy, "at lunch");
    EXPECT_EQ(request.className(), "Tovik_NetworkStatusUpdate");
    EXPECT_EQ(request.getTimeout(), 5);
    const json expected = {
        {"command", "status_update"},
        {"status_message", "at lunch"},
        {"status", "busy"},
        {"cr", 40},
        {"language", SystemHelper::getLanguageId()},
        {"did", client_->getDeviceId()},
        {"images", TovikConfig::get()->allowImageMessage()},
        {"platform", {"mobile", "ios"}},
        {"v", 1},
        {"f", 223},
        {"codec", {"speex", "amr", "opus"}},
        {"public_key", *pair->getKeyPublic()->serialize()},
        {"profile_ts", 1234},
    };
    EXPECT_EQ(bodyOf(request.packetData()), expected);
}

TEST_F(PresenceBodyTest, StatusWordsAndWhatIsLeftOutWithoutProfileOrKey) {
    const std::vector<std::pair<int, std::string>> words = {
        {0, "offline"}, {1, "online"}, {2, "busy"}, {3, "away"}, {4, "headphones"}, {5, "online"}, {6, "standby"}};
    for (const auto& [status, word] : words) {
        const json body = bodyOf(NetworkStatusUpdate(client_, status, std::nullopt).packetData());
        EXPECT_EQ(body["status"], word) << status;
        EXPECT_EQ(body["status_message"], "") << status;
        EXPECT_FALSE(body.contains("profile_ts"));
        EXPECT_FALSE(body.contains("public_key"));
    }
}

TEST_F(PresenceBodyTest, SettingsCarryTheBuiltInKeepAliveTimeOutsAndNoVoipTokenWithoutOne) {
    TovikConfig::get()->setApnToken("apn-1");
    client_->setConnectionCookie("cookie-1");
    NetworkSendSettings request(client_);
    EXPECT_EQ(request.className(), "Tovik_NetworkSendSettings");
    const json body = bodyOf(request.packetData());
    EXPECT_EQ(body["command"], "subscribe");
    EXPECT_EQ(body["keep_existing"], true);
    EXPECT_EQ(body["final_part"], true);
    EXPECT_EQ(body["sf"], 7);
    EXPECT_EQ(body["apn_token"], "apn-1");
    EXPECT_EQ(body["apn_message"], SystemHelper::localize("apn_message"));
    EXPECT_EQ(body["apn_location_message_default"],
              SystemHelper::localize("apn_location_message_default", "%default%",
                                     SystemHelper::localize("send_location_default")));
    EXPECT_EQ(body["connection_cookie"], "cookie-1");
    // Not the configured interval the supernode subscription sends.
    EXPECT_EQ(body["timeout"], client_->snkaTimeout());
    EXPECT_EQ(body["udp_timeout"], client_->rlkaTimeout());
    EXPECT_FALSE(body.contains("apn_voip_token"));
    EXPECT_FALSE(body.contains("always_on"));
}

void setPlatformMajorVersion(int version) {
    auto facts = kit::Device::facts();
    facts.platformMajorVersion = version;
    kit::Device::setFacts(facts);
}

TEST_F(PresenceBodyTest, AVoipTokenIsSentOnlyAbovePlatformVersionSeven) {
    setPlatformMajorVersion(8);
    TovikConfig::get()->setVoIPApnToken("voip-1");
    TovikConfig::get()->setAlwaysOn(true);
    const json body = bodyOf(NetworkSendSettings(client_).packetData());
    EXPECT_EQ(body["apn_voip_token"], "voip-1");
    EXPECT_EQ(body["always_on"], true);
}

TEST_F(PresenceBodyTest, TheDefaultPlatformSendsTheVoipTokenWhateverTheKernelRelease) {
    // A kernel release of 6 once stood for the platform's version and kept the token back.
    auto facts = kit::Device::facts();
    facts.systemVersion = "6.1.0";
    kit::Device::setFacts(facts);
    TovikConfig::get()->setVoIPApnToken("voip-1");
    const json body = bodyOf(NetworkSendSettings(client_).packetData());
    EXPECT_EQ(body["apn_voip_token"], "voip-1");
}

TEST_F(PresenceBodyTest, NoVoipTokenOnPlatformVersionSeven) {
    setPlatformMajorVersion(7);
    TovikConfig::get()->setVoIPApnToken("voip-1");
    const json body = bodyOf(NetworkSendSettings(client_).packetData());
    EXPECT_FALSE(body.contains("apn_voip_token"));
    EXPECT_FALSE(body.contains("always_on"));
}

TEST_F(PresenceBodyTest, TheKickNamesEachLocationInFullAndLocateAsksForTheUser) {
    auto locations = std::make_shared<NetworkKick::Addresses>();
    locations->add(std::make_shared<NetworkAddress>("UDP 203.0.113.5:5000 40"));
    locations->add(std::make_shared<NetworkAddress>("TCP 192.0.2.7:443 20"));
    EXPECT_EQ(bodyOf(NetworkKick::generateMessage(locations)),
              (json{{"command", "status_update"},
                    {"status", "online"},
                    {"redirect_to", {"UDP 203.0.113.5:5000 40", "TCP 192.0.2.7:443 20"}}}));
    EXPECT_EQ(bodyOf(NetworkKick::generateMessage(std::make_shared<NetworkKick::Addresses>())),
              (json{{"command", "status_update"}, {"status", "online"}, {"redirect_to", json::array()}}));
    NetworkLocationGet locate(client_, "bob", std::make_shared<NetworkAddress>("TCP 192.0.2.9:443"));
    EXPECT_EQ(bodyOf(locate.packetData()), (json{{"command", "find_node"}, {"username", "bob"}, {"find_channel", false}}));
    EXPECT_EQ(locate.className(), "Tovik_NetworkLocationGet");
}

// --- Against the test network's supernode ---

class PresencePipeTest : public test::EngineTest {
protected:
    void SetUp() override {
        test::EngineTest::SetUp();
        installPipe();
        client_->setUsername("alice");
    }
    std::shared_ptr<NetworkAddress> supernodeAddress() const {
        return std::make_shared<NetworkAddress>("127.0.0.1", supernode_.tcpPort(), true);
    }
    std::shared_ptr<TovikClient> client_ = std::make_shared<TovikClient>();
    testnet::SupernodeCommands commands_{supernode_};
};

TEST_F(PresencePipeTest, AStatusUpdateSucceedsOnlyOnAGoodReply) {
    auto good = std::make_shared<NetworkStatusUpdate>(client_, ContactStatusAway, "back soon");
    good->runSynch();
    EXPECT_TRUE(good->success());
    EXPECT_EQ(commands_.status()["status"], "away");
    EXPECT_EQ(commands_.status()["status_message"], "back soon");

    commands_.failRequest(2, "invalid");
    auto refused = std::make_shared<NetworkStatusUpdate>(client_, ContactStatusBusy, std::nullopt);
    refused->runSynch();
    EXPECT_FALSE(refused->success());
    EXPECT_EQ(refused->errorString(), "invalid");
    EXPECT_EQ(commands_.status()["status"], "away");
}

TEST_F(PresencePipeTest, AFailingCommandRefusesEveryStatusUntilTakenBack) {
    commands_.failCommand("status_update", "db error");
    for (int status : {ContactStatusAway, ContactStatusBusy}) {
        auto refused = std::make_shared<NetworkStatusUpdate>(client_, status, std::nullopt);
        refused->runSynch();
        EXPECT_FALSE(refused->success());
        EXPECT_EQ(refused->errorString(), "db error");
    }
    EXPECT_TRUE(commands_.status().is_null());
    commands_.failCommand("status_update", std::nullopt);
    auto accepted = std::make_shared<NetworkStatusUpdate>(client_, ContactStatusAway, std::nullopt);
    accepted->runSynch();
    EXPECT_TRUE(accepted->success());
    EXPECT_EQ(commands_.status()["status"], "away");
}

TEST_F(PresencePipeTest, SettingsSleepWakeAndUnsubscribeReachTheSupernode) {
    client_->setConnectionCookie("cookie-2");
    auto settings = std::make_shared<NetworkSendSettings>(client_);
    settings->runSynch();
    EXPECT_TRUE(settings->success());
    EXPECT_EQ(commands_.settings()["connection_cookie"], "cookie-2");
    EXPECT_EQ(commands_.settings()["timeout"], client_->snkaTimeout());

    for (const auto& [command, asleep] : std::vector<std::pair<std::string, bool>>{{"sleep", true}, {"wake", false}}) {
        auto request = std::make_shared<NetworkSimple>(client_, command);
        request->runSynch();
        EXPECT_TRUE(request->success()) << command;
        EXPECT_EQ(commands_.asleep(), asleep) << command;
    }
}

TEST_F(PresencePipeTest, LocateKeepsOnlyValidClientAddressesAndKickRedirects) {
    client_->setUsername("someone-else");
    commands_.setLocations("alice", {"UDP 10.0.0.2:6000 10", "0.0.0.0:5000", "UDP 198.51.100.7:0 40"});
    auto locate = std::make_shared<NetworkLocationGet>(client_, "alice", supernodeAddress());
    locate->runSynch();
    EXPECT_FALSE(locate->success());  // callers read only the locations
    EXPECT_FALSE(locate->error());
    ASSERT_EQ(locate->locations()->size(), 1);
    EXPECT_EQ(locate->locations()->getAtIndex(0)->toString(false), "UDP 10.0.0.2:6000 10");
    // The header names the given user, not the signed-in one.
    EXPECT_EQ(testing::parsedPacket(supernode_.requests().back().packet)->username(), "alice");

    auto kick = std::make_shared<NetworkKick>(client_, "alice", locate->locations(), supernodeAddress());
    kick->runSynch();
    EXPECT_FALSE(kick->success());
    EXPECT_FALSE(kick->error());
    EXPECT_EQ(commands_.redirects(), (std::vector<std::vector<std::string>>{{"UDP 10.0.0.2:6000 10"}}));

    auto unknown = std::make_shared<NetworkLocationGet>(client_, "nobody", supernodeAddress());
    unknown->runSynch();
    EXPECT_EQ(unknown->locations()->size(), 0);
}

}  // namespace
}  // namespace tovik
