/*
 * Runs the client's profile requests against a local test server and compares what that server
 * received with what the request reports back. The fixture ties the two ends together: it installs
 * one key pair for the client, registers its public half with the server for the user alice, and
 * points the client's key and address settings at the server. Tests then call runSynch and read
 * the result, or only build a request and look at its bytes. The later ones swap in a scripted
 * connection or put a TLS listener in front of the server.
 */
#include "foundation/Constants.h"
#include "foundation/Deployment.h"
#include "foundation/RsaKeysImpl.h"
#include "hub/ClientKeyPairSource.h"
#include "hub/TovikClient.h"
#include "protocol/NetworkChannelCheckPath.h"
#include "protocol/NetworkDeleteProfileItem.h"
#include "protocol/NetworkGetProfileData.h"
#include "protocol/NetworkUpdateProfile.h"
#include "protocol/ProtocolParser.h"
#include "testnet/LoginServer.h"
#include "testnet/ProfileServer.h"
#include "testnet/Supernode.h"
#include "transport/NetworkAddress.h"

#include "FixedKeyPair.h"
#include "ScriptedConnection.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace tovik {
namespace {

using testing::FixedKeyPair;
using testing::parsedPacket;
using testing::ScriptedConnection;

// The values step by 7 and wrap at 256, so seed 1 starts 1, 8, 15 and seed 2 starts 2, 9, 16.
// Parts made with different seeds can be told apart if they are cut or stored in the wrong order.
std::vector<uint8_t> bytes(size_t count, uint8_t seed) {
    std::vector<uint8_t> data(count);
    for (size_t i = 0; i < count; ++i) data[i] = static_cast<uint8_t>(seed + i * 7);
    return data;
}

// The JSON text at the start of a request's body.
nlohmann::json jsonPart(const NetworkDialogueToProfileServer& request) {
    const auto data = request.packetData();
    // A length of 0 is taken to mean that the body is JSON alone. Where binary parts follow, the
    // parse has to stop at the reported length, because the parser rejects bytes after the end of
    // the value.
    const size_t length = request.jsonLength() > 0 ? request.jsonLength() : data.size();
    return nlohmann::json::parse(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(length));
}

class ProfileServerRequestsTest : public ::testing::Test {
protected:
    void SetUp() override {
        client_->setUsername("alice");
        // The source is shared by the process, so TearDown takes this pair out again and no later
        // test signs with it.
        ClientKeyPairSource::install(std::make_shared<FixedKeyPair>(pair_));
        ASSERT_TRUE(server_.start());
        // Key and address are read from the server only after its start. The client enciphers for
        // the login server key, so the test server's own key is put in that place to let it read
        // the packets.
        Constants::setLoginServerKey(server_.publicKeyText());
        Constants::setAlternateAddresses(nlohmann::json{{"profileServer", server_.address()}});
        server_.setUserKey("alice", pair_->getKeyPublic()->serialize().value_or(""));
    }
    void TearDown() override { ClientKeyPairSource::install(nullptr); }

    // The one request the server received.
    testnet::ProfileServer::Request received() const {
        const auto requests = server_.requests();
        // A function that returns a value can't use ASSERT, so a wrong count is recorded and the
        // caller goes on, with a blank request if the list is empty.
        EXPECT_EQ(requests.size(), 1u);
        return requests.empty() ? testnet::ProfileServer::Request() : requests.back();
    }

    std::shared_ptr<TovikClient> client_ = std::make_shared<TovikClient>();
    std::shared_ptr<RsaKeyPairImpl> pair_ = std::make_shared<RsaKeyPairImpl>(1024);
    testnet::ProfileServer server_;
};

// --- Update ---

TEST_F(ProfileServerRequestsTest, AnUpdateSendsItsJsonThenPictureThumbnailAndVoiceAtTheirOffsets) {
    // Offsets count from the end of the JSON, not from the start of the body: picture at 0,
    // thumbnail at 1000, voice at 1000 + 100 = 1100, and 6100 bytes of parts in all.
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
    // With binary parts the body isn't deflated; requests made of JSON alone, like the delete
    // further down, are compressed.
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
        // -1 means that no voice entry is expected, and the offset check is skipped.
        int64_t voiceOffset;
    };
    // A picture goes out only together with its thumbnail, so one alone leaves neither a key nor
    // bytes. A delete flag beats data given for the same item: with deletePicture set, the 10 + 4
    // picture bytes stay out and the voice moves up to offset 0.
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
        // The JSON object iterates its keys in alphabetical order, so the lists in the table must
        // be sorted too: "delete_picture" before "voice".
        for (const auto& [key, value] : json.items())
            if (key != "command" && key != "profile") keys.push_back(key);
        EXPECT_EQ(keys, c.keys) << c.name;
        const auto data = request.packetData();
        // An update has to report its JSON length even when no parts follow; were it 0, this range
        // would be the whole body instead of the empty one expected.
        EXPECT_EQ(std::vector<uint8_t>(data.begin() + request.jsonLength(), data.end()), c.parts) << c.name;
        // operator[] on a const JSON object requires the key to exist, so the entry is read only
        // in cases that expect it.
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
    // The update was the first request, so received(), which expects a single one, can't be used
    // here.
    const auto sent = server_.requests().back();
    EXPECT_EQ(sent.body, (nlohmann::json{{"command", "delete_picture"}}));
    EXPECT_TRUE(sent.compressed);
    EXPECT_TRUE(sent.signatureValid);
    EXPECT_EQ(sent.headers.count("ch"), 0u);

    auto again = std::make_shared<NetworkDeleteProfileItem>(client_, "", false, NetworkDialogueToProfileServer::kItemPicture);
    again->runSynch();
    EXPECT_FALSE(again->success());
    // Not found is a regular answer of the server: the request fails without counting as an error
    // and leaves no profile.
    EXPECT_FALSE(again->error());
    EXPECT_TRUE(again->isErrorNotFound());
    EXPECT_FALSE(again->profile());
}

TEST_F(ProfileServerRequestsTest, AChannelsVoiceGreetingIsDeletedByTheChannelInTheHeader) {
    // Stored as "News" and looked up below as "news", so the server's names must match in any
    // case.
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
    // No profile is stored for "dave"; the answer leaves that name out without failing, so four
    // names give three profiles.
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
    // Taken and not allowed both end without success and without error(), so an error text that
    // begins with "invalid" is what tells them apart here. "Daily-News" counts as taken by
    // "daily-news", which means that the comparison ignores case.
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
    client_->setSignedIn(true);
    // The server now holds the public half of an unrelated pair while the client still signs with
    // pair_, so the signature can't verify.
    server_.setUserKey("alice", RsaKeyPairImpl(1024).getKeyPublic()->serialize().value_or(""));

    auto request = std::make_shared<NetworkUpdateProfile>(client_, nlohmann::json{{"about", "x"}}, std::nullopt,
                                                          std::nullopt, std::nullopt, false, false);
    request->runSynch();
    EXPECT_FALSE(request->success());
    EXPECT_TRUE(request->error());
    EXPECT_EQ(request->errorString(), "unable to verify");
    EXPECT_EQ(client_->reLoginRequests(), 1);
    EXPECT_FALSE(request->profile());
    EXPECT_FALSE(server_.profile("alice", false));
}

TEST_F(ProfileServerRequestsTest, AnUpdateOfAnotherUsersProfileIsRefused) {
    // Validly signed by alice but naming someone else's profile, so the refusal is about the
    // content and not the signature: the text is "invalid", not "unable to verify".
    auto request = std::make_shared<NetworkUpdateProfile>(client_, nlohmann::json{{"user", "mallory"}}, std::nullopt,
                                                          std::nullopt, std::nullopt, false, false);
    request->runSynch();
    EXPECT_FALSE(request->success());
    EXPECT_EQ(request->errorString(), "invalid");
    EXPECT_FALSE(server_.profile("mallory", false));
}

TEST_F(ProfileServerRequestsTest, WithoutAValidLoginServerKeyNothingIsSentInTheClear) {
    // With no usable key the body can't be enciphered, so the request has to give up before
    // anything is written; the server's empty list is the proof.
    Constants::setLoginServerKey(std::string("not a key"));
    auto request = std::make_shared<NetworkGetProfileData>(client_, std::vector<std::string>{"bob"},
                                                           std::vector<std::string>{});
    request->runSynch();
    EXPECT_TRUE(request->error());
    EXPECT_EQ(request->errorString(), "connect error");
    EXPECT_TRUE(server_.requests().empty());
}

// Stands outside the fixture, whose SetUp would supply a profile server address and so hide the
// case under test.
TEST(ProfileServerAddressTest, WithoutAProfileServerTheRequestEndsAtOnceSendingNothing) {
    const auto folder = std::filesystem::path(std::getenv("TOVIK_HOME")) / "resources";
    std::filesystem::create_directories(folder);
    auto deployment = nlohmann::json::parse(std::ifstream(std::filesystem::path(TOVIK_RESOURCES_DIR) / "deployment.json"));
    deployment["hosts"]["profileServer"] = "";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the variable points the client to its folder.
    std::ofstream(folder / "deployment.json") << deployment.dump();
    setenv("TOVIK_RESOURCES", folder.c_str(), 1);

    auto request = std::make_shared<NetworkGetProfileData>(std::make_shared<TovikClient>(),
                                                           std::vector<std::string>{"bob"}, std::vector<std::string>{});
    // With a blank host there is no context to try, and the request finishes at once as neither a
    // success nor an error.
    EXPECT_TRUE(request->contexts()->empty());
    request->runSynch();
    EXPECT_TRUE(request->finished());
    EXPECT_FALSE(request->success());
    EXPECT_FALSE(request->error());
}

// --- The packet over TLS and odd replies, on a scripted connection ---

template <class Request>
class Scripted : public Request {
public:
    using Request::Request;
    // Made together with the request, so a test can queue replies before the run and read the sent
    // packets afterwards. Every context gets this one connection.
    std::shared_ptr<ScriptedConnection> conn = std::make_shared<ScriptedConnection>();
    std::shared_ptr<TovikConnection> createConnection(const std::shared_ptr<Context>&) override { return conn; }
};

TEST_F(ProfileServerRequestsTest, OverTlsTheBodyIsDeflatedButNeitherEncipheredNorSignedExceptTheUpdatesSignature) {
    client_->setUseTLS(true);
    auto check = std::make_shared<Scripted<NetworkChannelCheckPath>>(client_, "weekly");
    check->conn->queueReply(testing::jsonReply({{"available", true}}));
    const auto address = check->contexts()->getAtIndex(0)->address();
    EXPECT_TRUE(address->tls());
    EXPECT_TRUE(address->tlsRealm().has_value());
    check->runSynch();
    EXPECT_TRUE(check->success());
    const auto sent = check->conn->sent().at(0);
    auto packet = parsedPacket(sent);
    EXPECT_TRUE(packet->cryptKey().empty());
    EXPECT_TRUE(packet->signature().empty());
    EXPECT_GT(packet->inflatedDataSize(), 0);
    EXPECT_EQ(packet->getJson().value_or(nullptr), (nlohmann::json{{"command", "channel_check_path"}, {"path", "weekly"}}));
    const std::string raw(sent.begin(), sent.end());
    // The line breaks on both sides make this match a whole header line and not a piece of
    // another.
    EXPECT_NE(raw.find("\nki:1\n"), std::string::npos);

    auto update = std::make_shared<Scripted<NetworkUpdateProfile>>(client_, nlohmann::json{{"about", "x"}}, std::nullopt,
                                                                   std::nullopt, bytes(3, 1), false, false);
    update->conn->queueReply(testing::jsonReply({{"profile", {{"user", "alice"}}}}));
    update->runSynch();
    packet = parsedPacket(update->conn->sent().at(0));
    EXPECT_TRUE(packet->cryptKey().empty());
    // The update stays signed over TLS: the signature, not the connection, shows whose update it
    // is.
    EXPECT_FALSE(packet->signature().empty());
    EXPECT_EQ(packet->inflatedDataSize(), 0);
    EXPECT_EQ(update->profile(), (nlohmann::json{{"user", "alice"}}));
}

TEST_F(ProfileServerRequestsTest, AReplyThatIsNotJsonLeavesNoResponseAndNoSuccess) {
    auto request = std::make_shared<Scripted<NetworkGetProfileData>>(client_, std::vector<std::string>{"bob"},
                                                                     std::vector<std::string>{});
    request->conn->queueReply(testnet::Supernode::textPacket({{"ct", "image/jpeg"}}, "\xff\xd8"));
    request->runSynch();
    EXPECT_FALSE(request->success());
    EXPECT_FALSE(request->jsonResponse());
    EXPECT_TRUE(request->profiles().empty());
}

// --- Over TLS, to the TLS listener of a supernode that hands packets to the profile server ---

class ProfileServerOverTlsTest : public ProfileServerRequestsTest {
protected:
    void SetUp() override {
        // Throw-away roots as the bundled ones, before anything loads them.
        const auto folder = std::filesystem::path(std::getenv("TOVIK_HOME")) / "pki";
        // Has to run first: it fills the folder into which the next step copies the deployment and
        // from which the listener reads its certificate and key.
        const std::string command = std::string("'") + TOVIK_TEST_FIXTURES_DIR + "/make-trust-pki.sh' '" +
                                    folder.string() + "' 'tls.tovik.example' acme.example";
        ASSERT_EQ(std::system(command.c_str()), 0);
        std::filesystem::copy_file(std::filesystem::path(TOVIK_RESOURCES_DIR) / "deployment.json",
                                   folder / "deployment.json");
        setenv("TOVIK_RESOURCES", folder.c_str(), 1);
        // Makes sure that the name given to the script is the one the client expects from a TLS
        // service; otherwise the handshake would fail for a reason unrelated to the test.
        ASSERT_EQ(Deployment::get().serviceTlsNames.at(0), "tls.tovik.example");
        // Runs after the environment is changed, so that nothing in it loads the default resources
        // first.
        ProfileServerRequestsTest::SetUp();

        testnet::SupernodeOptions options;
        options.tlsPort = 0;
        options.certificateChainFile = (folder / "service.pem").string();
        options.privateKeyFile = (folder / "service.key").string();
        listener_ = std::make_unique<testnet::Supernode>(options);
        ASSERT_TRUE(listener_->start());
        // Passes each packet on to the fixture's profile server. A missing reply becomes an empty
        // list of packets, not an empty optional. The callback may use server_ for as long as the
        // listener exists, since listener_ belongs to the derived class and is destroyed before
        // the base's members.
        listener_->setRequestAnswerer([this](const testnet::ReceivedRequest& request) {
            auto reply = server_.answer(request.packet);
            return std::optional<std::vector<std::vector<uint8_t>>>(
                reply ? std::vector<std::vector<uint8_t>>{*reply} : std::vector<std::vector<uint8_t>>{});
        });
        Constants::setAlternateAddresses(
            nlohmann::json{{"profileServer", "127.0.0.1:" + std::to_string(listener_->tlsPort())}});
        client_->setUseTLS(true);
    }
    std::unique_ptr<testnet::Supernode> listener_;
};

TEST_F(ProfileServerOverTlsTest, ProfileDataComesOverTlsWithAPlainDeflatedBody) {
    server_.setProfile({{"user", "bob"}, {"name", "Bob"}});
    auto request = std::make_shared<NetworkGetProfileData>(client_, std::vector<std::string>{"bob"},
                                                           std::vector<std::string>{});
    request->runSynch();
    ASSERT_TRUE(request->success()) << request->errorString();
    ASSERT_EQ(request->profiles().size(), 1u);
    EXPECT_EQ(request->profiles()[0].value("name", ""), "Bob");
    const auto sent = received();
    // The same request is enciphered when it goes without TLS; here the connection does that and
    // the packet is only deflated.
    EXPECT_FALSE(sent.enciphered);
    EXPECT_TRUE(sent.compressed);
    EXPECT_EQ(sent.headers.count("sign"), 0u);
    EXPECT_EQ(sent.headers.at("ki"), "1");
}

}  // namespace
}  // namespace tovik
