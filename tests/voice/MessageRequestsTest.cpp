// The "message" and "end_message" commands and their answers.
#include "OutgoingVoiceSupport.h"

#include "contacts/Channel.h"
#include "contacts/User.h"
#include "foundation/AesKeyImpl.h"
#include "foundation/CryptoImpl.h"
#include "kit/log/Log.h"
#include "testnet/ContactPeer.h"
#include "voice/NetworkMessageBegin.h"

namespace tovik {
namespace {

using testnet::VoicePeer;

nlohmann::json bodyOf(const std::vector<uint8_t>& bytes) { return nlohmann::json::parse(bytes.begin(), bytes.end()); }

struct BeginCase {
    const char* name;
    const char* contactName;
    int status;
    bool key;
    bool retrying;
    std::optional<std::vector<uint8_t>> header;
    std::vector<const char*> present;
    std::vector<const char*> absent;
};

TEST(MessageBeginBody, CarriesTheKeysItsCaseCalls) {
    auto hub = std::make_shared<TovikClient>();
    hub->setPublicClientLocations({std::make_shared<NetworkAddress>("UDP 198.51.100.4:5000 40")});
    const RsaKeyPairImpl keys(1024);
    const BeginCase cases[] = {
        {"plain", "bob", ContactStatusOnline, false, false, std::vector<uint8_t>{1, 2, 3},
         {"command", "to", "message_id", "codec", "duration", "codec_header", "uid"},
         {"key", "public_key", "sts", "location"}},
        {"enciphered", "bob", ContactStatusOnline, true, false, std::vector<uint8_t>{1}, {"key"}, {"public_key"}},
        {"standby", "bob", ContactStatusStandby, true, false, std::vector<uint8_t>{1}, {"key", "public_key"}, {}},
        {"resend", "bob", ContactStatusOnline, false, true, std::vector<uint8_t>{1}, {"sts"}, {"location"}},
        {"echo", "echo", ContactStatusOnline, false, true, std::vector<uint8_t>{1}, {"location"}, {"sts"}},
        {"no header", "bob", ContactStatusOnline, false, false, std::nullopt, {"codec_header"}, {}},
    };
    for (const auto& c : cases) {
        auto user = User::initWithName(c.contactName);
        user->setStatus(c.status);
        user->setPublicKey(keys.getKeyPublic());
        const auto key = c.key ? AesKeyImpl::newKey() : nullptr;
        NetworkMessageBegin request(hub, user,
                                    {77, "opus", c.header, key, c.retrying, 1234.9, "HID", 60, std::nullopt, std::nullopt});
        const auto bytes = request.generateMessage();
        ASSERT_TRUE(bytes) << c.name;
        const auto body = bodyOf(*bytes);
        for (const char* key : c.present) EXPECT_TRUE(body.contains(key)) << c.name << " has " << key;
        for (const char* key : c.absent) EXPECT_FALSE(body.contains(key)) << c.name << " lacks " << key;
        EXPECT_EQ(body["command"], "message") << c.name;
        EXPECT_EQ(body["message_id"], "77") << c.name;
        EXPECT_EQ(body["codec_header"], c.header ? CryptoImpl::instance()->encodeBase64(*c.header) : "") << c.name;
        if (body.contains("sts")) {
            EXPECT_EQ(body["sts"], 1234) << c.name;
        }
        if (body.contains("location")) {
            EXPECT_EQ(body["location"], nlohmann::json::array({"UDP 198.51.100.4:5000 40"}));
        }
        if (body.contains("key")) {
            const auto unwrapped = keys.getKeyPrivate()->decrypt(CryptoImpl::instance()->decodeBase64(body["key"]));
            EXPECT_EQ(unwrapped, key->getKeyData()) << c.name;
        }
    }
}

TEST(MessageBeginBody, AChannelMessageNamesItsListenerAndSubChannel) {
    auto hub = std::make_shared<TovikClient>();
    auto user = User::initWithName("bob");
    NetworkMessageBegin request(hub, user, {1, "amr", std::nullopt, nullptr, false, 0, std::nullopt, 200, "carol", "admin"});
    const auto body = bodyOf(*request.generateMessage());
    EXPECT_EQ(body["for"], "carol");
    EXPECT_EQ(body["subchannel"], "admin");
    EXPECT_FALSE(body.contains("uid"));
}

TEST(MessageBeginBody, AKeyThatCannotBeWrappedGivesNoCommand) {
    auto hub = std::make_shared<TovikClient>();
    auto channel = Channel::initWithName("news");
    kit::log::Capture log;
    NetworkMessageBegin request(hub, channel, {1, "opus", std::nullopt, AesKeyImpl::newKey(), false, 0, {}, 60, {}, {}});
    EXPECT_FALSE(request.generateMessage());
    EXPECT_TRUE(log.contains("[NMB] Failed to serialize encryption key"));
}

class MessageRequests : public test::OutgoingVoiceTest {
protected:
    NetworkMessageBegin::Message message(int32_t id, std::shared_ptr<AesKey> key = nullptr) {
        return {id, "opus", std::vector<uint8_t>{9}, std::move(key), false, 0, std::nullopt, 60, std::nullopt,
                std::nullopt};
    }
    // Bob's peer answers every request of these cases, so the clock stays: moved
    // meanwhile, it would time a request out while the answer is on its way.
    bool finishes(const std::shared_ptr<NetworkDialogue>& request) { return runToCompletion(request); }
};

TEST_F(MessageRequests, AnswersToMessageSetTheOutcome) {
    struct Case {
        VoicePeer::MessageAnswer answer;
        std::string vid;
        bool success, inboxFull, idTaken;
    };
    const Case cases[] = {
        {VoicePeer::MessageAnswer::Success, "", true, false, false},
        {VoicePeer::MessageAnswer::Success, "v-9", true, false, false},
        {VoicePeer::MessageAnswer::InboxFull, "", false, true, false},
        {VoicePeer::MessageAnswer::Busy, "", false, false, true},
        {VoicePeer::MessageAnswer::UnsupportedCodec, "", false, false, false},
        {VoicePeer::MessageAnswer::Invalid, "", false, false, false},
    };
    int32_t id = 10;
    for (const auto& c : cases) {
        peer->setMessageAnswer(c.answer);
        peer->setVid(c.vid);
        const auto request = NetworkMessageBegin::initWithClient(client_, bob, message(++id));
        ASSERT_TRUE(request);
        ASSERT_TRUE(finishes(request));
        EXPECT_EQ(request->success(), c.success) << id;
        EXPECT_EQ(request->inboxFull(), c.inboxFull) << id;
        EXPECT_EQ(request->idTaken(), c.idTaken) << id;
        EXPECT_EQ(request->vid(), c.success ? c.vid : "") << id;
        if (c.success) {
            EXPECT_EQ(request->location()->port(), peer->port());
        }
    }
}

TEST_F(MessageRequests, ABeginUnderATakenIdGoesAgainToTheSameLocationsWithTheSameMessageUnderANewId) {
    const auto twin = add<VoicePeer>("bob", bobKeys);
    bob->setLocations(locationsOf({peer, twin}, 10));
    peer->setMessageAnswer(VoicePeer::MessageAnswer::Busy);
    twin->setMessageAnswer(VoicePeer::MessageAnswer::Busy);
    const auto key = AesKeyImpl::newKey();
    auto request = NetworkMessageBegin::initWithClient(client_, bob, message(20, key));
    ASSERT_TRUE(request);
    bob->setLocations(locationsOf({twin}, 10));  // the next begin goes where the first went, not to the list
    std::vector<std::shared_ptr<NetworkMessageBegin>> begins{request};
    for (int32_t id = 21; begins.back()->attempt() < NetworkMessageBegin::kIdAttempts; ++id) {
        ASSERT_TRUE(finishes(begins.back()));
        EXPECT_TRUE(begins.back()->idTaken());
        EXPECT_TRUE(begins.back()->beginsAgain()) << begins.back()->attempt();
        begins.push_back(begins.back()->underNewId(id));
        EXPECT_EQ(begins.back()->messageId(), id);
    }
    ASSERT_TRUE(finishes(begins.back()));
    EXPECT_TRUE(begins.back()->idTaken());
    EXPECT_FALSE(begins.back()->beginsAgain()) << "the last attempt's refusal stands";

    for (const auto& at : {peer, twin}) {
        const auto messages = at->messages();
        ASSERT_EQ(messages.size(), size_t(NetworkMessageBegin::kIdAttempts));
        for (int i = 0; i < NetworkMessageBegin::kIdAttempts; ++i) {
            EXPECT_EQ(messages[i]["message_id"], std::to_string(20 + i));
            EXPECT_EQ(at->messageKey(20 + i), key->getKeyData()) << "the message keeps its key";
            for (const char* field : {"codec", "codec_header", "duration", "to"})
                EXPECT_EQ(messages[i][field], messages[0][field]) << field;
        }
    }
}

TEST_F(MessageRequests, OnlyAUsersBusyIsATakenId) {
    const auto server = add<testnet::ContactPeer>("news");
    server->setReplyBody({{"error", "busy"}});
    auto news = Channel::initWithName("news", false, true);
    news->setStatus(ContactStatusOnline);
    news->setPublicKey(server->publicKey());
    news->setLocations(locationsOf({server}, 10));
    const auto request = NetworkMessageBegin::initWithClient(client_, news, message(30));
    ASSERT_TRUE(request);
    ASSERT_TRUE(finishes(request));
    EXPECT_TRUE(request->refused());
    EXPECT_FALSE(request->idTaken()) << "a channel's server speaks for itself, not for a client holding ids";
}

TEST_F(MessageRequests, TheUsersKeyIsReadWhenTheRequestRunsNotWhenItIsMade) {
    bob->setPublicKey(nullptr);
    const auto request = NetworkMessageBegin::initWithClient(client_, bob, message(5, AesKeyImpl::newKey()));
    ASSERT_TRUE(request);
    EXPECT_TRUE(request->packetData().empty()) << "nothing is fetched on the caller's thread";
    bob->setPublicKey(peer->publicKey());
    ASSERT_TRUE(finishes(request));
    EXPECT_TRUE(request->success());
    ASSERT_EQ(peer->messages().size(), 1u);
    EXPECT_EQ(peer->messageKey(5).size(), 32u);
}

TEST_F(MessageRequests, WithoutAnyKeyForTheUserNothingIsSent) {
    bob->setPublicKey(nullptr);
    const auto request = NetworkMessageBegin::initWithClient(client_, bob, message(6, AesKeyImpl::newKey()));
    ASSERT_TRUE(finishes(request));
    EXPECT_FALSE(request->success());
    EXPECT_TRUE(peer->messages().empty());
}

TEST_F(MessageRequests, AContactWithoutLocationsGetsNoRequest) {
    bob->setLocations(nullptr);
    EXPECT_FALSE(NetworkMessageBegin::initWithClient(client_, bob, message(7)));
}

TEST_F(MessageRequests, ARedirectionToAPublicUdpLocationAlsoTriesItsTcpTwin) {
    const auto location = std::make_shared<NetworkAddress>(peer->location(40));
    const auto request = NetworkMessageBegin::initWithOfflineLocation(client_, bob, message(8), location);
    ASSERT_EQ(request->addresses()->size(), 2);
    EXPECT_FALSE(request->addresses()->getAtIndex(0)->tcp());
    EXPECT_TRUE(request->addresses()->getAtIndex(1)->tcp());
}

TEST_F(MessageRequests, AnOfflineLocationIsFullPastItsCount) {
    peer->setOfflineLimit(1);
    const auto first = NetworkMessageBegin::initWithClient(client_, bob, message(20));
    ASSERT_TRUE(finishes(first));
    const auto second = NetworkMessageBegin::initWithClient(client_, bob, message(21));
    ASSERT_TRUE(finishes(second));
    EXPECT_TRUE(first->success());
    EXPECT_TRUE(second->inboxFull());
}

TEST_F(MessageRequests, EndMessageCountsPacketsAndReadsLostPacketsInAnyCase) {
    peer->setEndAnswer(VoicePeer::EndAnswer::FromCount);
    const auto location = std::make_shared<NetworkAddress>(peer->location(10));
    const auto end = NetworkMessageEnd::initWithLocation(client_, bob, 30, location, 12);
    EXPECT_FALSE(end->ignoreReply()) << "bob takes offline messages: his answer is awaited";
    ASSERT_TRUE(finishes(end));
    EXPECT_FALSE(end->success());
    EXPECT_TRUE(end->lostPackets()) << "none of the 12 packets came";
    EXPECT_EQ(peer->ends().back(), nlohmann::json::parse(R"({"command":"end_message","message_id":"30","to":"bob","size":12})"));

    peer->setEndAnswer(VoicePeer::EndAnswer::Success);
    auto addresses = std::make_shared<NetworkMessageBegin::Addresses>();
    addresses->add(location);
    const auto toAll = NetworkMessageEnd::initWithAddresses(client_, bob, 31, addresses);
    ASSERT_TRUE(finishes(toAll));
    EXPECT_TRUE(toAll->success());
    EXPECT_EQ(peer->ends().back()["size"], 0);
}

TEST(MessageEndRequest, AnEndToALiveOnlyContactSucceedsOnceSent) {
    auto hub = std::make_shared<TovikClient>();
    auto live = User::initWithName("carol");  // takes no offline messages
    const auto end = NetworkMessageEnd::initWithLocation(hub, live, 1, std::make_shared<NetworkAddress>("UDP 127.0.0.1:9 10"), 3);
    EXPECT_TRUE(end->ignoreReply());
}

}  // namespace
}  // namespace tovik
