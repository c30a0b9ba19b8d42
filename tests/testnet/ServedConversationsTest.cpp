// Group conversations carried between their members by the test network: who hears
// the supernode's invitation and updates after each command (once, however often
// the command is resent; nobody after a refused one), and the conversation served
// as a channel its members connect to on the smart road and that a leaver parts.
#include "FakePipeClient.h"
#include "testnet/ClientRelays.h"
#include "testnet/ServedChannels.h"
#include "testnet/ServedConversations.h"
#include "testnet/SmartSupernode.h"
#include "testnet/SubscribeAnswerer.h"
#include "testnet/Supernode.h"

#include "kit/clock/Clock.h"
#include "wire/ProtocolParser.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tovik::testnet {
namespace {

using nlohmann::json;

class ServedConversationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit::Clock::useManualTime(1700000000);
        std::string error;
        ASSERT_TRUE(supernode_.start(&error)) << error;
        signer_ = std::make_unique<SubscribeAnswerer>(supernode_);
        relays_ = std::make_unique<ClientRelays>(supernode_);
        channels_ = std::make_unique<ServedChannels>(supernode_, *relays_, *signer_,
                                                     [](const std::string&) { return std::string(); });
        conversations_ = std::make_unique<ServedConversations>(supernode_, smart_, *channels_, *signer_);
        for (const char* name : {"alice", "bob", "carol", "dave", "eve"})
            clients_[name] = std::make_unique<FakeClient>(supernode_, name);
    }
    void TearDown() override {
        conversations_.reset();
        channels_.reset();
        relays_.reset();
        signer_.reset();
        supernode_.stop();
    }
    // The user's request with these ids.
    void request(const std::string& user, const std::string& ids, const json& body) {
        clients_.at(user)->pipeSend(
            Supernode::textPacket({{"ct", "json"}, {"un", user}, {"cid", ids}, {"rid", ids}}, body.dump()));
    }
    // The commands the supernode pushed down the user's pipe: the count expected
    // (waited for), and any more that follow at once, in order, each body under the
    // supernode's name; answers to the user's own requests (without a command) are
    // passed over.
    std::vector<json> pushedTo(const std::string& user, size_t expected) {
        std::vector<json> pushed;
        const auto bound = [&] { return pushed.size() < expected ? test::kHangBoundSeconds : 0.1; };
        while (const auto packet = clients_.at(user)->readPipe(bound())) {
            ProtocolParser parser;
            parser.write(*packet, 0, static_cast<int64_t>(packet->size()));
            const auto body = parser.getJson();
            if (!body || !body->contains("command")) continue;
            EXPECT_EQ(parser.username(), signer_->username());
            EXPECT_FALSE(parser.signature().empty());
            pushed.push_back(*body);
        }
        return pushed;
    }
    std::string created() {
        const auto reply = clients_.at("alice")->readPipe();
        ProtocolParser parser;
        if (reply) parser.write(*reply, 0, static_cast<int64_t>(reply->size()));
        const auto body = parser.getJson();
        return body ? body->value("id", "") : "";
    }

    Supernode supernode_;
    SmartSupernode smart_;
    std::unique_ptr<SubscribeAnswerer> signer_;
    std::unique_ptr<ClientRelays> relays_;
    std::unique_ptr<ServedChannels> channels_;
    std::unique_ptr<ServedConversations> conversations_;
    std::map<std::string, std::unique_ptr<FakeClient>> clients_;
};

TEST_F(ServedConversationsTest, TheNewcomersHearTheirInvitationAndTheMembersEachChangeOnce) {
    // Resent, as the client's transport does until it hears back.
    for (int copy = 0; copy < 2; ++copy)
        request("alice", "c1", {{"command", "create_conversation"}, {"users", {"bob", "carol"}}});
    const std::string id = created();
    ASSERT_FALSE(id.empty());
    // Each change raises the set's time stamp from the clock's second, which stays.
    const auto invitation = [&](const json& participants, int64_t cts) {
        return json{{"command", "conversation_invite"}, {"id", id},
                    {"on_behalf", "alice"},             {"invited_on", 1700000000},
                    {"cts", cts},                       {"conversation_name", ""},
                    {"participants", participants},     {"users_count", participants.size()}};
    };
    const auto update = [&](const json& change, const json& participants, const std::string& title = "") {
        json body = change;
        body.update({{"command", "conversation_update"},
                     {"channel", id},
                     {"conversation_name", title},
                     {"participants", participants},
                     {"users_count", participants.size()}});
        return body;
    };
    const json three = {"alice", "bob", "carol"};
    EXPECT_EQ(pushedTo("bob", 1), std::vector<json>{invitation(three, 1700000000)});
    EXPECT_EQ(pushedTo("carol", 1), std::vector<json>{invitation(three, 1700000000)});
    EXPECT_EQ(pushedTo("alice", 0), std::vector<json>{});

    // bob, a member already, is named again: only dave is new.
    request("alice", "c2", {{"command", "add_to_conversation"}, {"id", id}, {"users", {"dave", "bob"}}});
    const json four = {"alice", "bob", "carol", "dave"};
    EXPECT_EQ(pushedTo("dave", 1), std::vector<json>{invitation(four, 1700000001)});
    const json added = update({{"new_users", {"dave"}}, {"invited_by", "alice"}}, four);
    for (const char* member : {"alice", "bob", "carol"})
        EXPECT_EQ(pushedTo(member, 1), std::vector<json>{added}) << member;

    // eve, no member, is refused: nobody hears of it.
    request("eve", "c3", {{"command", "rename_conversation"}, {"id", id}, {"conversation_name", "eve's"}});
    request("bob", "c4", {{"command", "rename_conversation"}, {"id", id}, {"conversation_name", "trip"}});
    const json renamed = update({{"renamed_by", "bob"}}, four, "trip");
    for (const char* member : {"alice", "bob", "carol", "dave"})
        EXPECT_EQ(pushedTo(member, 1), std::vector<json>{renamed}) << member;
    EXPECT_EQ(pushedTo("eve", 0), std::vector<json>{});

    request("carol", "c5", {{"command", "leave_conversation"}, {"id", id}});
    const json left = update({{"users_left", {"carol"}}}, {"alice", "bob", "dave"}, "trip");
    for (const char* member : {"alice", "bob", "dave"})
        EXPECT_EQ(pushedTo(member, 1), std::vector<json>{left}) << member;
    EXPECT_EQ(pushedTo("carol", 0), std::vector<json>{});
}

TEST_F(ServedConversationsTest, ItsMembersConnectToItOnTheSmartRoadAndALeaverPartsIt) {
    request("alice", "c1", {{"command", "create_conversation"}, {"users", {"bob"}}});
    const std::string id = created();
    ASSERT_FALSE(id.empty());
    ASSERT_NE(channels_->location(id), nullptr);
    pushedTo("bob", 1);

    // The channel's last status among the pushes expected.
    const auto statusOf = [&](const std::string& user, size_t expected) {
        json heard;
        for (const auto& body : pushedTo(user, expected))
            if (body.value("command", "") == "status_update" && body.value("name", "") == id) heard = body;
        return heard;
    };
    for (const char* member : {"alice", "bob"}) {
        request(member, std::string("connect-") + member, {{"command", "channel_connect"}, {"name", id}});
        EXPECT_EQ(statusOf(member, 1).value("status", ""), "online") << member;
    }
    const json told = statusOf("alice", 1);
    EXPECT_EQ(told.value("users_online", 0), 2) << "told again as bob joins";
    EXPECT_EQ(told.value("role", -1), 0) << "a conversation has no owner";

    request("bob", "c2", {{"command", "leave_conversation"}, {"id", id}});
    EXPECT_EQ(statusOf("bob", 1).value("status", ""), "offline");
    // The update of who left, and the status with one member less.
    EXPECT_EQ(statusOf("alice", 2).value("users_online", 0), 1);
}

// The supernode keeps a member's "channel_connect" of a conversation as his standing
// connection: at each sign-in of his (his first own status after a sign-out, or
// after his program ended) he is told its status again, since his client connects
// no conversation at sign-in; until he disconnects it or leaves it.
TEST_F(ServedConversationsTest, EachSignInTellsTheConversationsConnectedUntilDisconnectedOrLeft) {
    const json status = {{"command", "status_update"}, {"status", "online"}};
    request("bob", "s1", status);
    // Told in name order, so the kept one's status comes last.
    std::vector<std::string> ids;
    for (int i = 0; i < 3; ++i) {
        request("alice", "c" + std::to_string(i), {{"command", "create_conversation"}, {"users", {"bob"}}});
        ids.push_back(created());
        ASSERT_FALSE(ids.back().empty());
        request("bob", "connect-" + ids.back(), {{"command", "channel_connect"}, {"name", ids.back()}});
        pushedTo("bob", 2);  // the invitation and the status
    }
    ASSERT_LT(ids[0], ids[1]);
    ASSERT_LT(ids[1], ids[2]);
    const std::string& disconnected = ids[0];
    const std::string& left = ids[1];
    const std::string& kept = ids[2];
    // The conversations whose status bob is told, up to the kept one's.
    const auto toldUntilTheKeptOne = [&] {
        std::map<std::string, std::string> told;
        while (told.count(kept) == 0) {
            const auto pushed = pushedTo("bob", 1);
            if (pushed.empty()) break;
            for (const auto& body : pushed)
                if (body.value("command", "") == "status_update") told[body.value("name", "")] = body.value("status", "");
        }
        return told;
    };
    int signIns = 0;
    const std::function<void()> comingAnew[] = {
        [&] {
            request("bob", "out-" + std::to_string(++signIns), {{"command", "unsubscribe"}});
            request("bob", "in-" + std::to_string(signIns), status);
        },
        [&] {
            clients_.erase("bob");
            ASSERT_TRUE(supernode_.waitUntil([&] { return !supernode_.hasPipeOf("bob"); }, test::kHangBoundSeconds));
            clients_["bob"] = std::make_unique<FakeClient>(supernode_, "bob");
            request("bob", "in-" + std::to_string(++signIns), status);
        }};
    for (const auto& comes : comingAnew) {
        comes();
        EXPECT_EQ(toldUntilTheKeptOne(),
                  (std::map<std::string, std::string>{{disconnected, "online"}, {left, "online"}, {kept, "online"}}));
    }
    request("bob", "off", {{"command", "channel_disconnect"}, {"name", disconnected}});
    request("bob", "leave", {{"command", "leave_conversation"}, {"id", left}});
    pushedTo("bob", 2);  // both offline
    for (const auto& comes : comingAnew) {
        comes();
        EXPECT_EQ(toldUntilTheKeptOne(), (std::map<std::string, std::string>{{kept, "online"}}));
    }
}

}  // namespace
}  // namespace tovik::testnet
