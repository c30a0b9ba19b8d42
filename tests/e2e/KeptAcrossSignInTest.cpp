// What the service keeps for a user across a sign-out and sign-in (the window's
// Status Offline, then Available: the control's "signout", then "signin" alone)
// and across her program's start again, with client programs on the testnet
// program: a contact request waiting for her answer shows again, one she sent
// still waits, and a conversation she connected is online again while one she
// disconnected stays off.
#include "drivers/ControlledProgram.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace tovik::test {
namespace {

using nlohmann::json;

// How a user's session ends and a new one begins.
struct Anew {
    const char* name;
    std::function<void(std::unique_ptr<ClientProgram>& client, const std::string& user, const std::string& resources)>
        comes;
};

const Anew kSignsOutAndIn{"SignsOutAndIn", [](auto& client, const std::string&, const std::string&) {
                              ASSERT_TRUE(ok(client->send({{"op", "signout"}})));
                              ASSERT_FALSE(client->wait("EVENT_SIGN_OUT_COMPLETED").is_null()) << client->log();
                              ASSERT_TRUE(ok(client->send({{"op", "signin"}})));
                              ASSERT_FALSE(client->wait("EVENT_SIGN_IN_COMPLETED").is_null()) << client->log();
                          }};
// Quit, and a new program on the same data folder, which signs in by itself.
const Anew kStartsAgain{"StartsAgain", [](auto& client, const std::string& user, const std::string& resources) {
                            ASSERT_TRUE(ok(client->send({{"op", "quit"}})));
                            ASSERT_EQ(client->finish(), 0) << client->log();
                            client = std::make_unique<ClientProgram>(user, resources);
                            ASSERT_FALSE(client->wait("EVENT_SIGN_IN_COMPLETED").is_null()) << client->log();
                        }};
// Killed, as in a crash, without signing out; then a new program as above.
const Anew kCrashesAndStartsAgain{"CrashesAndStartsAgain",
                                  [](auto& client, const std::string& user, const std::string& resources) {
                                      client->crash();
                                      client = std::make_unique<ClientProgram>(user, resources);
                                      ASSERT_FALSE(client->wait("EVENT_SIGN_IN_COMPLETED").is_null()) << client->log();
                                  }};

// Whether the check holds within the hang bound, asked again every 50 ms.
bool comesToHold(const std::function<bool()>& check) {
    return eventually([&] {
        if (check()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return false;
    });
}

class KeptAcrossSignIn : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(testnet_.ready().value("event", ""), "ready") << testnet_.log(); }
    std::unique_ptr<ClientProgram> signedIn(const std::string& name) {
        auto client = std::make_unique<ClientProgram>(name, testnet_.resources());
        EXPECT_EQ(client->registerAndSignIn(name), "");
        return client;
    }
    static void quit(ClientProgram& client) {
        EXPECT_TRUE(ok(client.send({{"op", "quit"}})));
        EXPECT_EQ(client.finish(), 0) << client.log();
    }

    TestnetProgram testnet_;
};

struct RequestCase {
    // Who comes anew: zoe, whom frank asked, or frank.
    const char* who;
    Anew anew;
};
void PrintTo(const RequestCase& c, std::ostream* out) { *out << c.who << c.anew.name; }

class RequestKept : public KeptAcrossSignIn, public ::testing::WithParamInterface<RequestCase> {};

// frank adds zoe, who has not answered when one of them comes anew; then she
// accepts, and the network tells frank her presence: they are contacts.
TEST_P(RequestKept, TheRequestStillWaitsAndHerAcceptMakesThemContacts) {
    auto frank = signedIn("frank");
    auto zoe = signedIn("zoe");
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(ok(frank->send({{"op", "add"}, {"username", "zoe"}})));
    ASSERT_TRUE(testnet_.awaitPresence("zoe", "frank")) << zoe->log();

    const std::string who = GetParam().who;
    GetParam().anew.comes(who == "zoe" ? zoe : frank, who, testnet_.resources());
    if (HasFatalFailure()) return;
    EXPECT_TRUE(ok(frank->send({{"op", "select"}, {"user", "zoe"}}))) << "frank's list keeps her, awaiting her answer";
    // Her client takes the request in as the network tells it again.
    ASSERT_TRUE(comesToHold([&] { return ok(zoe->send({{"op", "accept"}, {"username", "frank"}})); }))
        << "no request from frank waits\n"
        << zoe->log();
    EXPECT_TRUE(testnet_.awaitPresence("frank", "zoe")) << frank->log();
    quit(*frank);
    quit(*zoe);
}

INSTANTIATE_TEST_SUITE_P(Cases, RequestKept,
                         ::testing::Values(RequestCase{"zoe", kSignsOutAndIn}, RequestCase{"zoe", kStartsAgain},
                                           RequestCase{"zoe", kCrashesAndStartsAgain},
                                           RequestCase{"frank", kSignsOutAndIn}, RequestCase{"frank", kStartsAgain}),
                         [](const ::testing::TestParamInfo<RequestCase>& info) {
                             return std::string(info.param.who) + info.param.anew.name;
                         });

class ConversationsKept : public KeptAcrossSignIn, public ::testing::WithParamInterface<Anew> {
protected:
    // The conversation as the user's client has it: online or not.
    static bool online(ClientProgram& client, const std::string& conversation) {
        return client.send({{"op", "select"}, {"channel", conversation}}).value("online", false);
    }
};
void PrintTo(const Anew& anew, std::ostream* out) { *out << anew.name; }

// ann makes two conversations with bob, her contact, whose client connects to each
// as it joins; he switches the first off. When he comes anew, the second is online
// again by itself, the first stays off.
TEST_P(ConversationsKept, TheConnectedOneIsOnlineAgainAndTheDisconnectedOneStaysOff) {
    auto ann = signedIn("ann");
    auto bob = signedIn("bob");
    ASSERT_FALSE(HasFailure());
    // An invitation counts from a contact only.
    ASSERT_TRUE(ok(ann->send({{"op", "add"}, {"username", "bob"}})));
    ASSERT_TRUE(ok(bob->send({{"op", "add"}, {"username", "ann"}})));
    ASSERT_TRUE(testnet_.awaitPresence("bob", "ann")) << bob->log();
    std::string kept, off;
    for (std::string* conversation : {&off, &kept}) {
        ASSERT_TRUE(ok(ann->send({{"op", "conversationcreate"}, {"users", {"bob"}}})));
        const json created = ann->wait("EVENT_CONVERSATION_CREATED");
        ASSERT_TRUE(created.is_object()) << ann->log();
        *conversation = created.value("contact", "");
        const json joined = bob->wait("EVENT_CONVERSATION_JOINED");
        ASSERT_TRUE(joined.is_object()) << bob->log();
        ASSERT_EQ(joined.value("contact", ""), *conversation);
        ASSERT_TRUE(comesToHold([&] { return online(*bob, *conversation); })) << bob->log();
    }
    ASSERT_TRUE(ok(bob->send({{"op", "channeldisconnect"}, {"channel", off}})));
    ASSERT_TRUE(comesToHold([&] { return !online(*bob, off); })) << bob->log();

    GetParam().comes(bob, "bob", testnet_.resources());
    if (HasFatalFailure()) return;
    EXPECT_TRUE(comesToHold([&] { return online(*bob, kept); })) << "still disconnected\n" << bob->log();
    // The network tells a sign-in its conversations at once, in the order they were
    // made: had it told the first, that would have come before.
    EXPECT_FALSE(online(*bob, off));
    quit(*ann);
    quit(*bob);
}

INSTANTIATE_TEST_SUITE_P(Cases, ConversationsKept, ::testing::Values(kSignsOutAndIn, kStartsAgain, kCrashesAndStartsAgain),
                         [](const ::testing::TestParamInfo<Anew>& info) { return std::string(info.param.name); });

class AlertLevelKept : public KeptAcrossSignIn, public ::testing::WithParamInterface<Anew> {};

// zoe picks a channel's alert level on its profile; when she comes anew the profile
// reads back from the network the level she picked.
TEST_P(AlertLevelKept, TheLevelSetIsReadBack) {
    ASSERT_TRUE(ok(testnet_.send({{"op", "channel"}, {"name", "news"}, {"owner", "olga"}}))) << testnet_.log();
    auto zoe = signedIn("zoe");
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(ok(zoe->send({{"op", "channeladd"}, {"channel", "news"}}))) << zoe->log();
    // Level 0, unlike the level of a channel never set.
    // Once the channel is in her list.
    json set;
    ASSERT_TRUE(comesToHold([&] {
        return ok(set = zoe->send({{"op", "alertlevel"}, {"channel", "news"}, {"level", 0}}));
    })) << set.dump() << "\n" << zoe->log();

    GetParam().comes(zoe, "zoe", testnet_.resources());
    if (HasFatalFailure()) return;
    json read;
    EXPECT_TRUE(comesToHold([&] { return ok(read = zoe->send({{"op", "alertlevel"}, {"channel", "news"}})); }))
        << read.dump() << "\n"
        << zoe->log();
    EXPECT_EQ(read.value("level", -1), 0);
    quit(*zoe);
}

INSTANTIATE_TEST_SUITE_P(Cases, AlertLevelKept, ::testing::Values(kSignsOutAndIn, kStartsAgain),
                         [](const ::testing::TestParamInfo<Anew>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tovik::test
