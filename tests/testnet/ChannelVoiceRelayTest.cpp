// A channel's location that relays voice passes a member's message on to the other
// members as the channel's own, with the message key wrapped anew for each, so
// that the voice packets that follow decipher there; the end follows too. A
// message from someone who is no member, or whose key the channel cannot open,
// goes nowhere. A member's text alert and picture notice reach the other members
// as the channel's, naming him as their author, an alert stamped by the channel; a
// stranger's go nowhere.
#include "testnet/ChannelLocation.h"

#include "foundation/RsaKeysImpl.h"
#include "kit/clock/Clock.h"
#include "support/Eventually.h"
#include "testnet/VoicePeer.h"
#include "wire/TovikProtocol.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tovik::testnet {
namespace {

using nlohmann::json;

constexpr const char* kHost = "127.0.0.1";

class ChannelVoiceRelayTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (ContactPeer* peer : peers()) ASSERT_TRUE(peer->start());
        location->relayVoiceAmong([this] {
            return std::vector<ChannelLocation::Member>{{"ben", kHost, ben.port(), ben.publicKey(), 0},
                                                        {"olga", kHost, olga.port(), olga.publicKey(), 1}};
        });
    }
    void TearDown() override {
        for (ContactPeer* peer : peers()) peer->stop();
    }
    std::vector<ContactPeer*> peers() { return {location.get(), &ben, &olga, &eve}; }
    // The answer the sender had from the channel to its "message".
    static json answerTo(const VoicePeer& sender) {
        json answer;
        test::eventually([&] {
            for (const auto& request : sender.requests())
                if (request.body && !request.body->contains("command")) answer = *request.body;
            return !answer.is_null();
        });
        return answer;
    }
    VoicePeer::OutgoingMessage message(int32_t id, std::shared_ptr<RsaKeyPublic> wrappedFor) const {
        VoicePeer::OutgoingMessage made;
        made.messageId = id;
        made.header = VoicePeer::opusHeader();
        made.recipientKey = std::move(wrappedFor);
        return made;
    }

    std::shared_ptr<RsaKeyPairImpl> keys = std::make_shared<RsaKeyPairImpl>(1024);
    std::shared_ptr<ChannelLocation> location = std::make_shared<ChannelLocation>("news", keys);
    VoicePeer ben{"ben"};
    VoicePeer olga{"olga"};
    VoicePeer eve{"eve"};
};

TEST_F(ChannelVoiceRelayTest, AMembersMessageWithItsVoteIdItsVoiceAndItsEndReachTheOtherMembersUnderTheirOwnKeys) {
    ben.sendMessage(kHost, location->port(), message(7, keys->getKeyPublic()));
    const json answer = answerTo(ben);
    EXPECT_EQ(answer.value("status", ""), "success") << answer.dump();
    ASSERT_TRUE(test::eventually([&] { return olga.messages().size() == 1; }));
    const auto passed = olga.messages()[0];
    // One vote id, told to the speaker and the members, so that they rate the message.
    EXPECT_FALSE(passed.value("vid", "").empty()) << passed.dump();
    EXPECT_EQ(answer.value("vid", ""), passed.value("vid", "")) << answer.dump();
    EXPECT_EQ(passed.value("channel", false), true);
    EXPECT_EQ(passed.value("author", ""), "ben");
    EXPECT_EQ(passed.value("role", -1), 0) << "ben's own roles";
    EXPECT_EQ(passed.value("message_id", json()), json("7")) << passed.dump();
    EXPECT_FALSE(olga.messageKey(7).empty()) << "wrapped with olga's key";

    const std::vector<std::vector<uint8_t>> packets{{1, 2, 3, 4}, {5, 6, 7, 8, 9}};
    ben.sendVoice(kHost, location->port(), 7, packets);
    ASSERT_TRUE(test::eventually([&] { return olga.voice(7).size() == packets.size(); }));
    for (size_t i = 0; i < packets.size(); ++i) EXPECT_EQ(olga.voice(7)[i].plain, packets[i]) << "packet " << i;

    ben.sendEnd(kHost, location->port(), 7, 2);
    ASSERT_TRUE(test::eventually([&] { return olga.ends().size() == 1; }));
    EXPECT_EQ(olga.ends()[0].value("channel", ""), "news");
    EXPECT_TRUE(ben.messages().empty() && ben.ends().empty()) << "the speaker hears nothing of his own";
}

TEST_F(ChannelVoiceRelayTest, AMessageFromAStrangerOrWithAKeyTheChannelCannotOpenGoesNowhere) {
    struct Case {
        const char* name;
        VoicePeer& sender;
        std::shared_ptr<RsaKeyPublic> wrappedFor;
        const char* error;
    };
    const Case cases[] = {
        {"no member", eve, keys->getKeyPublic(), "authorise"},
        {"a key for another", ben, olga.publicKey(), "invalid"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.sender.sendMessage(kHost, location->port(), message(9, c.wrappedFor));
        EXPECT_EQ(answerTo(c.sender), json::parse(TovikProtocol::getErrorMessage(c.error)));
    }
    ben.sendVoice(kHost, location->port(), 9, {{1, 2, 3}});
    // A message after them from the same sockets: once it and its voice are there,
    // anything of theirs would be too.
    ben.sendMessage(kHost, location->port(), message(10, keys->getKeyPublic()));
    ASSERT_TRUE(test::eventually([&] { return !olga.messages().empty(); }));
    ben.sendVoice(kHost, location->port(), 10, {{4, 5, 6}});
    ASSERT_TRUE(test::eventually([&] { return olga.voice(10).size() == 1; }));
    EXPECT_EQ(olga.messages().size(), 1u);
    EXPECT_EQ(olga.messages()[0].value("message_id", json()), json("10"));
    EXPECT_TRUE(olga.voice(9).empty()) << "the voice of a message that went nowhere";
}

// The commands with the word that reached the peer, in arrival order.
std::vector<json> received(const ContactPeer& peer, const std::string& word) {
    std::vector<json> found;
    for (const auto& request : peer.requests())
        if (request.body && request.body->value("command", "") == word) found.push_back(*request.body);
    return found;
}

TEST_F(ChannelVoiceRelayTest, AMembersAlertAndPictureNoticeReachTheOtherMembersAsTheChannelsNamingHim) {
    struct Case {
        const char* word;
        json body;
        json channel;
        json answer;
        // The vote id the others are given; null: none.
        json vid;
    };
    location->setPictureReply({{"status", "success"}, {"vid", "v1"}});
    const Case cases[] = {
        {"channel_alert", {{"command", "channel_alert"}, {"to", "news"}, {"message", "Kick-off at eight"}, {"level", 2}},
         "news", {{"status", "success"}, {"recipients", 1}}, nullptr},
        {"image", {{"command", "image"}, {"to", "news"}, {"id", "p1"}, {"server", "127.0.0.1:1"}}, true,
         {{"status", "success"}, {"vid", "v1"}}, "v1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        const size_t answersBefore = ben.requests().size();
        ben.sendCommand(kHost, location->port(), c.body, std::string("b-") + c.word);
        ASSERT_TRUE(test::eventually([&] { return received(olga, c.word).size() == 1; }));
        const auto passed = received(olga, c.word)[0];
        EXPECT_EQ(passed.value("author", ""), "ben");
        EXPECT_EQ(passed.value("role", -1), 0);
        EXPECT_EQ(passed["channel"], c.channel);
        EXPECT_FALSE(passed.contains("to"));
        EXPECT_EQ(passed.contains("vid") ? passed["vid"] : json(), c.vid) << "the picture's vote id";
        for (const auto& [key, value] : c.body.items())
            if (key != "to") {
                EXPECT_EQ(passed[key], value) << key;
            }
        ASSERT_TRUE(test::eventually([&] { return ben.requests().size() > answersBefore; }));
        EXPECT_EQ(*ben.requests().back().body, c.answer);
        EXPECT_TRUE(received(ben, c.word).empty()) << "the sender hears nothing of his own";
    }
    // An alert is stamped by the channel as the service stamps it, which its members
    // keep as its id: a second one within the same second still comes later.
    ben.sendCommand(kHost, location->port(), cases[0].body, "b-alert-again");
    ASSERT_TRUE(test::eventually([&] { return received(olga, "channel_alert").size() == 2; }));
    const auto alerts = received(olga, "channel_alert");
    ASSERT_TRUE(alerts[0].contains("ts") && alerts[0]["ts"].is_number_integer()) << alerts[0].dump();
    EXPECT_NEAR(alerts[0]["ts"].get<double>(), kit::Clock::now(), 5);
    EXPECT_GT(alerts[1].value("ts", int64_t(0)), alerts[0]["ts"].get<int64_t>());
    EXPECT_FALSE(received(olga, "image")[0].contains("ts")) << "a picture notice keeps its own fields";
    eve.sendCommand(kHost, location->port(), cases[0].body, "e-alert");
    EXPECT_EQ(answerTo(eve), json::parse(TovikProtocol::getErrorMessage("authorise")));
    EXPECT_EQ(received(olga, "channel_alert").size(), 2u) << "a stranger's alert goes nowhere";
}

}  // namespace
}  // namespace tovik::testnet
