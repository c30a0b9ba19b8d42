// Two client programs signed in to the testnet program add each other, add,
// connect and disconnect a channel and open a conversation through their
// controls, on the classic road (login server protocol 1) and the smart
// supernode's (2); an add reaches the other as a contact request; a
// conversation invitation counts only with the supernode's signature.
#include "drivers/ControlledProgram.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

namespace tovik::test {
namespace {

using nlohmann::json;

// Each test runs once for each login protocol given at the bottom. gtest builds a new fixture for
// every run, so accounts, contacts and presence records from one run never reach the next.
class ContactsEndToEnd : public ::testing::TestWithParam<int> {
protected:
    // A fatal failure here keeps the test body from running, so no client is started against a
    // network that isn't ready.
    void SetUp() override {
        ASSERT_EQ(testnet_.ready().value("event", ""), "ready") << testnet_.log();
        // Servers 0 and 2 get the protocol under test before any client signs in; server 1 is left
        // as it was.
        for (size_t server : {0u, 2u}) ASSERT_TRUE(testnet_.switchLoginServer(server, {{"v", GetParam()}}));
        ASSERT_TRUE(ok(testnet_.send({{"op", "channel"}, {"name", "club"}, {"owner", "bob"}})));
    }

    // The clients are locals of the test bodies, so they are destroyed before this network program
    // they talk to.
    TestnetProgram testnet_;
};

TEST_P(ContactsEndToEnd, TwoClientsAddEachOtherAChannelAndAConversation) {
    ClientProgram ann("ann", testnet_.resources());
    ClientProgram bob("bob", testnet_.resources());
    ASSERT_EQ(ann.registerAndSignIn("ann"), "");
    ASSERT_EQ(bob.registerAndSignIn("bob"), "");

    ASSERT_TRUE(ok(ann.send({{"op", "add"}, {"username", "bob"}})));
    // The ok reply and the event are checked apart: the reply answers the command, the event tells
    // that the contact was added.
    EXPECT_FALSE(ann.wait("EVENT_CONTACT_ADDED").is_null()) << ann.log();
    ASSERT_TRUE(ok(bob.send({{"op", "add"}, {"username", "ann"}})));
    EXPECT_FALSE(bob.wait("EVENT_CONTACT_ADDED").is_null()) << bob.log();

    ASSERT_TRUE(ok(ann.send({{"op", "channeladd"}, {"channel", "club"}})));
    EXPECT_FALSE(ann.wait("EVENT_CHANNEL_ADDED").is_null()) << ann.log();
    EXPECT_TRUE(ok(ann.send({{"op", "channeldisconnect"}, {"channel", "club"}})));
    EXPECT_FALSE(ann.wait("EVENT_PENDING_MESSAGES_UPDATE").is_null()) << ann.log();
    EXPECT_TRUE(ok(ann.send({{"op", "channelconnect"}, {"channel", "club"}})));

    ASSERT_TRUE(ok(ann.send({{"op", "conversationcreate"}, {"users", {"bob"}}})));
    EXPECT_FALSE(ann.wait("EVENT_CONVERSATION_CREATED").is_null()) << ann.log();

    ASSERT_TRUE(ok(ann.send({{"op", "remove"}, {"username", "bob"}})));
    for (auto* client : {&ann, &bob}) {
        EXPECT_TRUE(ok(client->send({{"op", "quit"}})));
        EXPECT_EQ(client->finish(), 0) << client->log();
    }
}

// On the real clock: ann's add reaches bob as a contact request, bob's add of ann
// answers it, and from then on each hears the other's presence.
TEST_P(ContactsEndToEnd, AnAddCrossesAsARequestAndTheAnswerMakesThemContacts) {
    ClientProgram ann("ann", testnet_.resources(), {});
    ClientProgram bob("bob", testnet_.resources(), {});
    ASSERT_EQ(ann.registerAndSignIn("ann"), "");
    ASSERT_EQ(bob.registerAndSignIn("bob"), "");

    ASSERT_TRUE(ok(ann.send({{"op", "add"}, {"username", "bob"}})));
    // Waiting here orders the exact comparison below, which reads the records once without
    // polling.
    const auto request = bob.wait("EVENT_NOTIFICATION");
    ASSERT_FALSE(request.is_null()) << bob.log();
    // What presence told, leaving aside the echo test user, whom each new account lists.
    const auto presence = [&] {
        // Fetched anew on each call, so the loop below sees pushes as they arrive.
        const json records = testnet_.records();
        json told = json::array();
        for (const auto& push : records["presence"])
            if (push.value("about", "") != "echo") told.push_back(push);
        return told;
    };
    // Whole-array equality also rules out a duplicate and any push telling ann of bob before he
    // has answered.
    EXPECT_EQ(presence(), json::array({{{"to", "bob"}, {"about", "ann"}}}));
    ASSERT_TRUE(ok(bob.send({{"op", "add"}, {"username", "ann"}})));
    ASSERT_FALSE(bob.wait("EVENT_CONTACT_ADDED").is_null()) << bob.log();
    json heard;
    // Up to 100 looks 50 ms apart, about 5 seconds of sleeping at most. Three entries are the one
    // from before the answer plus two more; if they never come, the last snapshot goes to the
    // check below.
    for (int i = 0; i < 100; ++i) {
        heard = presence();
        if (heard.size() >= 3) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(std::find(heard.begin(), heard.end(), json{{"to", "ann"}, {"about", "bob"}}) != heard.end())
        << heard.dump();
    // The first notification was taken by the earlier wait, so one found now would be a second. A
    // passing run sits out the whole bound, hence a short one.
    EXPECT_TRUE(bob.wait("EVENT_NOTIFICATION", std::nullopt, 0.5).is_null()) << "the request came once";
    for (auto* client : {&ann, &bob}) {
        EXPECT_TRUE(ok(client->send({{"op", "quit"}})));
        EXPECT_EQ(client->finish(), 0) << client->log();
    }
}

TEST_P(ContactsEndToEnd, AnUnsignedInvitationIsDroppedAndTheSupernodesJoins) {
    // bob has an account but no client program here; the test pushes invitations on his behalf.
    ASSERT_TRUE(ok(testnet_.send({{"op", "account"}, {"username", "bob"}, {"password", "pw-bob"}})));
    ClientProgram ann("ann", testnet_.resources());
    ASSERT_EQ(ann.registerAndSignIn("ann"), "");
    ASSERT_TRUE(ok(ann.send({{"op", "add"}, {"username", "bob"}})));
    // bob must be ann's contact first, as an invitation from anyone else wouldn't count whatever
    // its signature.
    ASSERT_FALSE(ann.wait("EVENT_CONTACT_ADDED").is_null()) << ann.log();

    // Both pushes carry this same body, so the signature is the only difference between the
    // dropped invitation and the joined one.
    const json invite = {{"command", "conversation_invite"}, {"id", "c##50"}, {"on_behalf", "bob"},
                         {"conversation_name", "trip"}, {"participants", {"bob", "ann"}}, {"users_count", 2}};
    // The unsigned push goes first: once ann had joined c##50, a missing join event would prove
    // nothing.
    ASSERT_TRUE(ok(testnet_.send({{"op", "push"}, {"body", invite}, {"signed", false}})));
    EXPECT_TRUE(ann.wait("EVENT_CONVERSATION_JOINED", std::nullopt, 1).is_null()) << ann.log();
    ASSERT_TRUE(ok(testnet_.send({{"op", "push"}, {"body", invite}, {"signed", true}})));
    EXPECT_FALSE(ann.wait("EVENT_CONVERSATION_JOINED").is_null()) << ann.log();
    EXPECT_TRUE(ok(ann.send({{"op", "conversationleave"}, {"conversation", "c##50"}})));
    EXPECT_TRUE(ok(ann.send({{"op", "quit"}})));
    EXPECT_EQ(ann.finish(), 0) << ann.log();
}

INSTANTIATE_TEST_SUITE_P(Roads, ContactsEndToEnd, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // Every value but 1 is named SmartSupernode, so a third value needs
                             // its own name here: gtest requires the names to be unique.
                             return info.param == 1 ? std::string("Classic") : std::string("SmartSupernode");
                         });

}  // namespace
}  // namespace tovik::test
