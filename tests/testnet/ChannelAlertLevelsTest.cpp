// The channel alert levels as the testnet program's supernode keeps them.
#include "FakePipeClient.h"

#include "testnet/TestNetwork.h"
#include "wire/ProtocolParser.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace tovik::testnet {
namespace {

using nlohmann::json;

// Each test gets a network of its own, so levels set in one test are not seen by another. asked_
// counts up over all the clients of a test, which keeps the ids of their requests apart.
class ChannelAlertLevelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(network_.start(&error)) << error;
    }
    std::unique_ptr<FakeClient> signIn(const std::string& user) {
        return std::make_unique<FakeClient>(network_.supernode(), user);
    }
    // The supernode's answer to the user's request: the first packet down his pipe
    // that is no command of its own.
    json ask(FakeClient& client, const std::string& user, const json& body) {
        // One fresh id serves as both "cid" and "rid": the first request carries "alerts-1" twice,
        // the next "alerts-2".
        const std::string ids = "alerts-" + std::to_string(++asked_);
        client.pipeSend(Supernode::textPacket({{"ct", "json"}, {"un", user}, {"cid", ids}, {"rid", ids}}, body.dump()));
        while (const auto packet = client.readPipe()) {
            ProtocolParser parser;
            parser.write(*packet, 0, static_cast<int64_t>(packet->size()));
            const auto answer = parser.getJson();
            // Commands the supernode pushes by itself carry "command" and are passed over, as is a
            // packet that yields no JSON.
            if (answer && !answer->contains("command")) return *answer;
        }
        // Reached when the pipe brings no further packet. A null equals none of the expected
        // answers and contains no "error", so a missing answer fails the expectation at the call.
        return nullptr;
    }
    static json get(const std::string& channel) { return {{"command", "get_channel_alert"}, {"name", channel}}; }
    static json set(const std::string& channel, json level) {
        return {{"command", "set_channel_alert"}, {"name", channel}, {"level", std::move(level)}};
    }

    TestNetwork network_{TestNetwork::Options{}};
    int asked_ = 0;
};

TEST_F(ChannelAlertLevelsTest, EachUserKeepsHisLevelPerChannelAcrossSignIns) {
    auto alice = signIn("alice");
    auto bob = signIn("bob");
    EXPECT_EQ(ask(*alice, "alice", get("news")), (json{{"level", 1}})) << "never set";
    EXPECT_EQ(ask(*alice, "alice", set("news", 0)), (json{{"status", "success"}}));
    EXPECT_EQ(ask(*bob, "bob", set("news", 3)), (json{{"status", "success"}}));

    struct Refused {
        const char* what;
        // Alice's level is 0 by now, so a refused value that was stored after all would show in
        // the reads further down.
        json level;
    } refused[] = {{"above 3", 4}, {"below 0", -1}, {"not a number", "2"}, {"absent", nullptr}};
    for (const Refused& r : refused) {
        json request = set("news", r.level);
        // Null only marks the "absent" row: the key is taken out, so that the request has no
        // "level" at all instead of a null one.
        if (r.level.is_null()) request.erase("level");
        EXPECT_TRUE(ask(*alice, "alice", request).contains("error")) << r.what;
    }

    // The new client is made before the old one is destroyed, and the table below must take
    // alice.get() after this line, since the former pointer is gone.
    alice = signIn("alice");  // signed in again: a new pipe
    struct Read {
        const char* what;
        FakeClient* client;
        std::string user;
        std::string channel;
        int level;
    } reads[] = {{"her level, kept over a refused set and a new sign-in", alice.get(), "alice", "news", 0},
                 {"the name in another case", alice.get(), "Alice", "news", 0},
                 {"another user's own level", bob.get(), "bob", "news", 3},
                 {"another channel, never set", alice.get(), "alice", "sports", 1}};
    for (const Read& r : reads) EXPECT_EQ(ask(*r.client, r.user, get(r.channel)), (json{{"level", r.level}})) << r.what;
    // The same level read straight from the network's own store, not through a pipe.
    EXPECT_EQ(network_.alerts().level("alice", "news"), 0);
}

}  // namespace
}  // namespace tovik::testnet
