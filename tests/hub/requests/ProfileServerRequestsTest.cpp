#include "foundation/Constants.h"
#include "foundation/RsaKeysImpl.h"
#include "wire/ClientKeyPairSource.h"
#include "hub/TovikClient.h"
#include "requests/NetworkChannelCheckPath.h"
#include "requests/NetworkDeleteProfileItem.h"
#include "requests/NetworkGetProfileData.h"
#include "requests/NetworkUpdateProfile.h"
#include "testnet/LoginServer.h"
#include "testnet/ProfileServer.h"
#include "testnet/Supernode.h"
#include "foundation/NetworkAddress.h"

#include "support/TrustPki.h"

#include "wire/FixedKeyPair.h"
#include "ScriptedConnection.h"

#include "drivers/SourceFolders.h"
#include "support/Eventually.h"

#include <gtest/gtest.h>

#include <atomic>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace tovik {
namespace {

using testing::FixedKeyPair;
using testing::ScriptedConnection;

std::vector<uint8_t> bytes(size_t count, uint8_t seed) {
    std::vector<uint8_t> data(count);
    for (size_t i = 0; i < count; ++i) data[i] = static_cast<uint8_t>(seed + i * 7);
    return data;
}

// The JSON text at the start of a request's body.
nlohmann::json jsonPart(const NetworkDialogueToProfileServer& request) {
    const auto data = request.packetData();
    const size_t length = request.jsonLength() > 0 ? request.jsonLength() : data.size();
    return nlohmann::json::parse(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(length));
}

class ProfileServerRequestsTest : public ::testing::Test {
protected:
    void SetUp() override {
        client_->setUsername("alice");
        ClientKeyPairSource::install(std::make_shared<FixedKeyPair>(pair_));
        ASSERT_TRUE(server_.start(tls_));
        Constants::setLoginServerKey(server_.publicKeyText());
        Constants::setAlternateAddresses(nlohmann::json{{"profileServer", server_.address()}});
        server_.setUserKey("alice", pair_->getKeyPublic()->serialize().value_or(""));
    }
    void TearDown() override { ClientKeyPairSource::install(nullptr); }

    // The one request the server received.
    testnet::ProfileServer::Request received() const {
        const auto requests = server_.requests();
        EXPECT_EQ(requests.size(), 1u);
        return requests.empty() ? testnet::ProfileServer::Request() : requests.back();
    }

    // The identity of a TLS profile server; none: plain TCP.
    std::optional<testnet::TlsIdentity> tls_;
    std::shared_ptr<TovikClient> client_ = std::make_shared<TovikClient>();
    std::shared_ptr<RsaKeyPairImpl> pair_ = std::make_shared<RsaKeyPairImpl>(1024);
    testnet::ProfileServer server_;
};

// --- Update ---

TEST_F(ProfileServerRequestsTest, AnUpdateSendsItsJsonThenPictureThumbnailAndVoiceAtTheirOffsets) {
    const auto picture = bytes(1000, 1), thumbnail = bytes(100, 2), voice = bytes(5000, 3);
    auto request = std::make_shared<NetworkUpdateProfile>(client_, nlohmann::json{{"user", "alice"}, {"about", "hi"}},
                                                          picture, thumbnail, voice, false, false);
    request->runSynch();

    ASSERT_TRUE(request->success()) << request->errorString();
    EXPECT_EQ(request->className(), "Tovik_NetworkUpdateProfile");
    const auto sent = received();
    EXPECT_EQ(sent.headers.at("ct"), "j+");
    EXPECT_EQ(sent.headers.at("ki"), "1");
    EXPECT_EQ(sent.headers.at("jl"), std::to_string(request->jsonLength()));
    EXPECT_FALSE(sent.compressed);
    EXPECT_TRUE(sent.enciphered);
    EXPECT_TRUE(sent.signatureValid);
    EXPECT_EQ(sent.parts.size(), 6100u);
    EXPECT_EQ(sent.body["picture"], (nlohmann::json{{"offset", 0}, {"size", 1000}, {"type", "image/jpeg"}}));
    EXPECT_EQ(sent.body["picture_thumb"], (nlohmann::json{{"offset", 1000}, {"size", 100}, {"type", "image/jpeg"}}));
    EXPECT_EQ(sent.body["voice"], (nlohmann::json{{"offset", 1100}, {"size", 5000}, {"type", "audio/speex"}}));

    const auto stored = server_.items("alice", false);
    EXPECT_EQ(stored.picture, picture);
    EXPECT_EQ(stored.thumbnail, thumbnail);
    EXPECT_EQ(stored.voice, voice);
    const auto profile = request->profile();
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->value("user", ""), "alice");
    EXPECT_EQ(profile->value("about", ""), "hi");
    EXPECT_NE(profile->value("picture", "").find("g?t="), std::string::npos);
    EXPECT_FALSE(profile->value("voice", "").empty());
}

TEST_F(ProfileServerRequestsTest, TheUpdateBodyDescribesOnlyTheItemsItCarries) {
    const std::vector<uint8_t> picture = bytes(10, 1), thumbnail = bytes(4, 2), voice = bytes(6, 3);
    using Bytes = std::optional<std::vector<uint8_t>>;
    struct Case {
        const char* name;
        Bytes picture, thumbnail, voice;
        bool deletePicture, deleteVoice;
        std::vector<std::string> keys;  // besides "command" and "profile"
        std::vector<uint8_t> parts;
        int64_t voiceOffset;
    };
    const std::vector<Case> cases = {
        {"voice only", {}, {}, voice, false, false, {"voice"}, voice, 0},
        {"picture without thumbnail", picture, {}, {}, false, false, {}, {}, -1},
        {"delete picture, new voice", picture, thumbnail, voice, true, false, {"delete_picture", "voice"}, voice, 0},
        {"delete voice", {}, {}, voice, false, true, {"delete_voice"}, {}, -1},
    };
    for (const auto& c : cases) {
        NetworkUpdateProfile request(client_, nlohmann::json{{"user", "alice"}}, c.picture, c.thumbnail, c.voice,
                                     c.deletePicture, c.deleteVoice);
        const auto json = jsonPart(request);
        std::vector<std::string> keys;
        for (const auto& [key, value] : json.items())
            if (key != "command" && key != "profile") keys.push_back(key);
        EXPECT_EQ(keys, c.keys) << c.name;
        const auto data = request.packetData();
        EXPECT_EQ(std::vector<uint8_t>(data.begin() + request.jsonLength(), data.end()), c.parts) << c.name;
        if (c.voiceOffset >= 0) {
            EXPECT_EQ(json["voice"]["offset"], c.voiceOffset) << c.name;
        }
        if (c.deletePicture) {
            EXPECT_EQ(json["delete_picture"], true) << c.name;
        }
    }
}

// --- Delete ---

TEST_F(ProfileServerRequestsTest, DeletingAPictureDropsItAndASecondDeleteIsNotFound) {
    auto update = std::make_shared<NetworkUpdateProfile>(client_, nlohmann::json{{"about", "x"}}, bytes(20, 1),
                                                         bytes(5, 2), std::nullopt, false, false);
    update->runSynch();
    ASSERT_TRUE(update->success()) << update->errorString();
    ASSERT_FALSE(server_.items("alice", false).picture.empty());

    auto remove = std::make_shared<NetworkDeleteProfileItem>(client_, "", false, NetworkDialogueToProfileServer::kItemPicture);
    remove->runSynch();
    ASSERT_TRUE(remove->success()) << remove->errorString();
    EXPECT_EQ(remove->className(), "Tovik_NetworkDeleteProfileItem");
    ASSERT_TRUE(remove->profile());
    EXPECT_FALSE(remove->profile()->contains("picture"));
    EXPECT_FALSE(remove->profile()->contains("picture_thumb"));
    EXPECT_TRUE(server_.items("alice", false).picture.empty());
    const auto sent = server_.requests().back();
    EXPECT_EQ(sent.body, (nlohmann::json{{"command", "delete_picture"}}));
    EXPECT_TRUE(sent.compressed);
    EXPECT_TRUE(sent.signatureValid);
    EXPECT_EQ(sent.headers.count("ch"), 0u);

    auto again = std::make_shared<NetworkDeleteProfileItem>(client_, "", false, NetworkDialogueToProfileServer::kItemPicture);
    again->runSynch();
    EXPECT_FALSE(again->success());
    EXPECT_FALSE(again->error());
    EXPECT_TRUE(again->isErrorNotFound());
    EXPECT_FALSE(again->profile());
}

TEST_F(ProfileServerRequestsTest, AChannelsVoiceGreetingIsDeletedByTheChannelInTheHeader) {
    server_.setProfile({{"channel", "News"}, {"voice", "http://x/voice.spx"}, {"about", "daily"}});
    auto remove = std::make_shared<NetworkDeleteProfileItem>(client_, "News", true, NetworkDialogueToProfileServer::kItemVoice);
    remove->runSynch();
    ASSERT_TRUE(remove->success()) << remove->errorString();
    EXPECT_EQ(server_.requests().back().headers.at("ch"), "News");
    EXPECT_EQ(server_.requests().back().body, (nlohmann::json{{"command", "delete_voice"}}));
    EXPECT_FALSE(server_.profile("news", true)->contains("voice"));
    EXPECT_EQ(remove->profile()->value("about", ""), "daily");
}

// --- Profile data ---

TEST_F(ProfileServerRequestsTest, ProfileDataComesUsersFirstThenChannelsUnsignedAndDeflated) {
    server_.setProfile({{"user", "bob"}, {"name", "Bob"}});
    server_.setProfile({{"user", "carol"}, {"name", "Carol"}});
    server_.setProfile({{"channel", "news"}, {"path", "news"}});
    auto request = std::make_shared<NetworkGetProfileData>(client_, std::vector<std::string>{"bob", "carol", "dave"},
                                                           std::vector<std::string>{"news"});
    request->runSynch();

    ASSERT_TRUE(request->success()) << request->errorString();
    const auto profiles = request->profiles();
    ASSERT_EQ(profiles.size(), 3u);
    EXPECT_EQ(profiles[0].value("user", ""), "bob");
    EXPECT_EQ(profiles[1].value("user", ""), "carol");
    EXPECT_EQ(profiles[2].value("channel", ""), "news");
    const auto sent = received();
    EXPECT_TRUE(sent.compressed);
    EXPECT_TRUE(sent.enciphered);
    EXPECT_EQ(sent.headers.count("sign"), 0u);
    EXPECT_EQ(sent.headers.at("ki"), "1");
}

TEST_F(ProfileServerRequestsTest, AMetadataRequestNamesOnlyTheListsItHas) {
    NetworkGetProfileData channelsOnly(client_, {}, {"a", "b"});
    EXPECT_EQ(jsonPart(channelsOnly),
              (nlohmann::json{{"command", "get_metadata"}, {"channels", {"a", "b"}}}));
    NetworkGetProfileData usersOnly(client_, {"u"}, {});
    EXPECT_EQ(jsonPart(usersOnly), (nlohmann::json{{"command", "get_metadata"}, {"users", {"u"}}}));
}

// --- Channel path ---

TEST_F(ProfileServerRequestsTest, APathIsFreeTakenOrNotAllowed) {
    server_.setProfile({{"channel", "news"}, {"path", "daily-news"}});
    struct Case {
        std::string path;
        bool free;
        bool invalid;
    };
    for (const auto& c : std::vector<Case>{{"weekly", true, false}, {"Daily-News", false, false}, {"no/way", false, true}}) {
        auto request = std::make_shared<NetworkChannelCheckPath>(client_, c.path);
        request->runSynch();
        EXPECT_EQ(request->className(), "Tovik_NetworkCheckChannelPath");
        EXPECT_EQ(request->success(), c.free) << c.path;
        EXPECT_EQ(request->errorString().rfind("invalid", 0) == 0, c.invalid) << c.path << ": " << request->errorString();
        EXPECT_FALSE(request->error()) << c.path;
        EXPECT_EQ(server_.requests().back().body.value("path", ""), c.path);
    }
}

// --- Failures ---

TEST_F(ProfileServerRequestsTest, AnUpdateSignedWithAStaleKeyAsksTheHubToSignInAgain) {
    testnet::LoginServer login;
    ASSERT_TRUE(login.start());
    Constants::setLoginServer(std::make_shared<NetworkAddress>(login.address()));
    std::atomic<int> relogins{0};
    client_->commandDispatchTable().add(InternalCommandId::RE_LOGIN,
                                        [&relogins](TovikClient&, const CommandValue&) { ++relogins; });
    client_->setSignedIn(true);
    server_.setUserKey("alice", RsaKeyPairImpl(1024).getKeyPublic()->serialize().value_or(""));

    auto request = std::make_shared<NetworkUpdateProfile>(client_, nlohmann::json{{"about", "x"}}, std::nullopt,
                                                          std::nullopt, std::nullopt, false, false);
    request->runSynch();
    EXPECT_FALSE(request->success());
    EXPECT_TRUE(request->error());
    EXPECT_EQ(request->errorString(), "unable to verify");
    EXPECT_TRUE(test::eventually([&] { return relogins == 1; }));
    EXPECT_FALSE(request->profile());
    EXPECT_FALSE(server_.profile("alice", false));
}

TEST_F(ProfileServerRequestsTest, AnUpdateOfAnotherUsersProfileIsRefused) {
    auto request = std::make_shared<NetworkUpdateProfile>(client_, nlohmann::json{{"user", "mallory"}}, std::nullopt,
                                                          std::nullopt, std::nullopt, false, false);
    request->runSynch();
    EXPECT_FALSE(request->success());
    EXPECT_EQ(request->errorString(), "invalid");
    EXPECT_FALSE(server_.profile("mallory", false));
}

TEST_F(ProfileServerRequestsTest, WithoutAValidLoginServerKeyNothingIsSentInTheClear) {
    Constants::setLoginServerKey(std::string("not a key"));
    auto request = std::make_shared<NetworkGetProfileData>(client_, std::vector<std::string>{"bob"},
                                                           std::vector<std::string>{});
    request->runSynch();
    EXPECT_TRUE(request->error());
    EXPECT_EQ(request->errorString(), "connect error");
    EXPECT_TRUE(server_.requests().empty());
}

TEST(ProfileServerAddressTest, WithoutAProfileServerTheRequestEndsAtOnceSendingNothing) {
    const auto folder = std::filesystem::path(std::getenv("TOVIK_HOME")) / "resources";
    std::filesystem::create_directories(folder);
    auto deployment = nlohmann::json::parse(std::ifstream(test::resourcesFolder() / "deployment.json"));
    deployment["hosts"]["profileServer"] = "";
    std::ofstream(folder / "deployment.json") << deployment.dump();
    setenv("TOVIK_RESOURCES", folder.c_str(), 1);

    auto request = std::make_shared<NetworkGetProfileData>(std::make_shared<TovikClient>(),
                                                           std::vector<std::string>{"bob"}, std::vector<std::string>{});
    EXPECT_TRUE(request->contexts()->empty());
    request->runSynch();
    EXPECT_TRUE(request->finished());
    EXPECT_FALSE(request->success());
    EXPECT_FALSE(request->error());
}

// --- Odd replies, on a scripted connection ---

template <class Request>
class Scripted : public Request {
public:
    using Request::Request;
    std::shared_ptr<ScriptedConnection> conn = std::make_shared<ScriptedConnection>();
    std::shared_ptr<TovikConnection> createConnection(const std::shared_ptr<Context>&) override { return conn; }
};

TEST_F(ProfileServerRequestsTest, AReplyThatIsNotJsonLeavesNoResponseAndNoSuccess) {
    auto request = std::make_shared<Scripted<NetworkGetProfileData>>(client_, std::vector<std::string>{"bob"},
                                                                     std::vector<std::string>{});
    request->conn->queueReply(testnet::Supernode::textPacket({{"ct", "image/jpeg"}}, "\xff\xd8"));
    request->runSynch();
    EXPECT_FALSE(request->success());
    EXPECT_FALSE(request->jsonResponse());
    EXPECT_TRUE(request->profiles().empty());
}

// --- Over TLS ---

class ProfileServerOverTlsTest : public ProfileServerRequestsTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(pki_.make());
        tls_ = pki_.identity("service");
        client_->setUseTLS(true);
        ProfileServerRequestsTest::SetUp();
    }
    test::TrustPki pki_;
};

TEST_F(ProfileServerOverTlsTest, AnUpdateGoesOverTlsSignedButNotEnciphered) {
    const auto picture = bytes(300, 1), thumbnail = bytes(30, 2);
    auto request = std::make_shared<NetworkUpdateProfile>(client_, nlohmann::json{{"location", "Tartu"}}, picture,
                                                          thumbnail, std::nullopt, false, false);
    request->runSynch();
    ASSERT_TRUE(request->success()) << request->errorString();
    const auto sent = received();
    EXPECT_FALSE(sent.enciphered);
    EXPECT_FALSE(sent.compressed);
    EXPECT_TRUE(sent.signatureValid);
    EXPECT_EQ(server_.items("alice", false).thumbnail, thumbnail);
    EXPECT_EQ(request->profile()->value("location", ""), "Tartu");
}

TEST_F(ProfileServerOverTlsTest, ProfileDataComesOverTlsWithAPlainDeflatedUnsignedBody) {
    server_.setProfile({{"user", "bob"}, {"name", "Bob"}});
    auto request = std::make_shared<NetworkGetProfileData>(client_, std::vector<std::string>{"bob"},
                                                           std::vector<std::string>{});
    request->runSynch();
    ASSERT_TRUE(request->success()) << request->errorString();
    ASSERT_EQ(request->profiles().size(), 1u);
    EXPECT_EQ(request->profiles()[0].value("name", ""), "Bob");
    const auto sent = received();
    EXPECT_FALSE(sent.enciphered);
    EXPECT_TRUE(sent.compressed);
    EXPECT_EQ(sent.headers.count("sign"), 0u);
    EXPECT_EQ(sent.headers.at("ki"), "1");
}

}  // namespace
}  // namespace tovik
