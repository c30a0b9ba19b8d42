// The test network as the testnet program runs it, and its control's ops.
#include "testnet/NetworkControl.h"

#include "FakePipeClient.h"

#include "foundation/StringHelper.h"
#include "kit/audio/WavFile.h"
#include "requests/NetworkGetUserRepRank.h"
#include "support/Eventually.h"
#include "testnet/ChannelLocation.h"
#include "testnet/ContactPeer.h"
#include "testnet/LoginChannels.h"
#include "testnet/NetworkControlOps.h"
#include "testnet/SmartSupernode.h"
#include "testnet/ServedChannels.h"
#include "testnet/TestNetwork.h"
#include "wire/ProtocolParser.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace tovik::testnet {
namespace {

// Runs a whole test network for each test and talks to it through the control's reader. Tests
// check the replies, and where a switch has an effect they look for it in the network itself, in a
// client's socket or in the supernode's answers.
class NetworkControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed start is fatal here, so the test body does not run with control_ still null.
        // The quit callback just counts, which lets the test outlive a quit and read its answer.
        std::string error;
        ASSERT_TRUE(network_.start(&error)) << error;
        control_ = std::make_unique<NetworkControl>(network_, [this] { ++quits_; });
    }
    // Goes through the same reader that dispatches the ops, so an op's registration is tested
    // along with its effect. If nothing is written, parsing the empty string throws and the test
    // fails.
    nlohmann::json send(const nlohmann::json& request) {
        std::string written;
        control_->reader().handle(request.dump(), [&](const std::string& line) { written = line; });
        return nlohmann::json::parse(written);
    }
    // The supernode's answer to a client's request, as it comes down the pipe: its body.
    nlohmann::json supernodeAnswer(const std::vector<uint8_t>& request) {
        // The request is handed to the lists directly, marked as if it had come by pipe, so no
        // client has to connect. The counter gives each request a connection id of its own:
        // "asked-1", "asked-2" and so on.
        ReceivedRequest received;
        received.viaPipe = true;
        received.connectionId = "asked-" + std::to_string(++asked_);
        received.body.assign(request.begin(), request.end());
        const auto packets = network_.lists().answer(received);
        // No answer and an empty answer both become JSON null, which compares unequal to any
        // expected object instead of crashing on front().
        if (!packets || packets->empty()) return nullptr;
        const std::string packet(packets->front().begin(), packets->front().end());
        // The body starts two characters after the first empty line's "\n\n", and just the first
        // packet is looked at.
        return nlohmann::json::parse(packet.substr(packet.find("\n\n") + 2));
    }

    // Declared before the control, so it is destroyed after it and the control does not outlive
    // the network it was built on.
    TestNetwork network_{TestNetwork::Options{}};
    std::unique_ptr<NetworkControl> control_;
    int quits_ = 0;
    int asked_ = 0;
};

TEST_F(NetworkControlTest, QuitAnswersAndThenEndsTheProgram) {
    EXPECT_EQ(send({{"id", 1}, {"op", "quit"}}), (nlohmann::json{{"id", 1}, {"ok", true}}));
    EXPECT_EQ(quits_, 1);
}

TEST_F(NetworkControlTest, TheFirstLoginServerAnswersTheSecondIsDeadTheThirdSlowAndAllNameTheSupernode) {
    const auto deployment = network_.deployment();
    EXPECT_EQ("127.0.0.1:" + std::to_string(deployment.loginServerPort), network_.loginServers().at(0).hostAndPort());
    // Searching backwards from position 0 can match just at the start, so this is a prefix test;
    // the port after the colon is free to vary.
    EXPECT_EQ(deployment.profileServer.rfind("127.0.0.1:", 0), 0u);
    EXPECT_FALSE(deployment.contentServer.empty());
    EXPECT_EQ(network_.loginServers().at(2).behaviour().delaySeconds, TestNetwork::kSlowSeconds);
    EXPECT_EQ(network_.loginServers().at(0).behaviour().delaySeconds, 0);
    // The supernode's key goes out under its user name, as the sign-in asks for it.
    EXPECT_EQ(network_.loginServers().at(0).userKey(network_.subscriptions().username()),
              network_.subscriptions().publicKeyText());
    // The whole object is compared, so a field added to the records must be added here as well.
    // Empty lists are spelled json::array() because empty braces would not make a JSON array.
    EXPECT_EQ(send({{"id", 1}, {"op", "records"}}),
              (nlohmann::json{{"id", 1},
                              {"ok", true},
                              {"logons", {0, 0, 0}},
                              {"subscribes", 0},
                              {"reconnects", 0},
                              {"statusUpdates", 0},
                              {"kicks", 0},
                              {"pictureUploads", nlohmann::json::array()},
                              {"media", nlohmann::json::array()},
                              {"profile", nlohmann::json::array()},
                              {"presence", nlohmann::json::array()},
                              {"offline", {{"kept", 0}, {"refused", 0}, {"delivered", 0}, {"messages", nlohmann::json::array()}}},
                              {"relayedReceipts", nlohmann::json::array()}}));
}

TEST_F(NetworkControlTest, TheStayingOnlineSwitchesTakeTheirChoicesAndRefuseOthers) {
    struct Case {
        nlohmann::json request;
        bool ok;
    };
    // The refused cases show the rules: "on" must be a boolean, so the text "no" fails; "reply"
    // must be more than a bare number; and an answer must be one of the known words.
    const std::vector<Case> cases = {
        {{{"op", "keepalive_answers"}, {"on", false}}, true},
        {{{"op", "keepalive_answers"}, {"on", "no"}}, false},
        {{{"op", "reconnect_answer"}, {"answer", "hang"}}, true},
        {{{"op", "reconnect_answer"}, {"answer", "accept"}, {"reply", {{"clts", 3}}}}, true},
        {{{"op", "reconnect_answer"}, {"answer", "accept"}, {"reply", 3}}, false},
        {{{"op", "reconnect_answer"}, {"answer", "maybe"}}, false},
        {{{"op", "web_lists"}, {"answer", "notjson"}}, true},
        {{{"op", "web_lists"}, {"answer", "listed"}}, true},
        {{{"op", "web_lists"}, {"answer", "broken"}}, false},
    };
    // The default is the opposite of what is expected, so a reply without "ok" fails in both
    // directions: for an expected true it reads as false, for an expected false as true.
    for (const auto& c : cases) EXPECT_EQ(send(c.request).value("ok", !c.ok), c.ok) << c.request.dump();
}

TEST_F(NetworkControlTest, TheLoginServersOpsAndTheSupernodesOpsShareOneReader) {
    EXPECT_EQ(send({{"op", "account"}, {"username", "ann"}, {"password", "pw"}}), (nlohmann::json{{"ok", true}}));
    EXPECT_EQ(network_.loginServers().accounts()->find("ann")->passwordHash, StringHelper::md5hex("pw"));
    EXPECT_EQ(send({{"op", "login_server"}, {"index", 1}, {"dead", false}}), (nlohmann::json{{"ok", true}}));
    EXPECT_EQ(send({{"op", "close_pipe"}}), (nlohmann::json{{"ok", true}}));
    EXPECT_EQ(send({{"op", "fail_command"}, {"command", "status_update"}, {"error", "invalid"}}),
              (nlohmann::json{{"ok", true}}));
    // Null is an accepted value for "error", but leaving the key out is not, as the third refused
    // request below shows.
    EXPECT_EQ(send({{"op", "fail_command"}, {"command", "status_update"}, {"error", nullptr}}),
              (nlohmann::json{{"ok", true}}));
    const std::string refusal = "\"command\" must be a text and \"error\" a text or null";
    for (const auto& request : {nlohmann::json{{"op", "fail_command"}, {"error", "x"}},
                                nlohmann::json{{"op", "fail_command"}, {"command", ""}, {"error", "x"}},
                                nlohmann::json{{"op", "fail_command"}, {"command", "status_update"}},
                                nlohmann::json{{"op", "fail_command"}, {"command", "status_update"}, {"error", 3}}})
        EXPECT_EQ(send(request), (nlohmann::json{{"ok", false}, {"error", refusal}})) << request.dump();
}

// The help's table names each op dispatched once, and no op that is not.
TEST_F(NetworkControlTest, TheOpsTableNamesEveryOpDispatchedAndNoOther) {
    // Duplicates are kept, so an op listed twice makes the lists differ in length. Sorting frees
    // the table to keep its own order, but the comparison needs opNames() to be sorted.
    std::vector<std::string> listed;
    for (const auto& op : networkControlOps()) listed.push_back(op.name);
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, control_->reader().opNames());
}

TEST_F(NetworkControlTest, BreakPipeSendsBobBytesNoParserTakesOrCutsWhatGoesToHim) {
    const std::string refusal = "\"to\" must be a user name and \"fault\" \"garbage\" or \"cut\"";
    for (const auto& request : {nlohmann::json{{"op", "break_pipe"}, {"fault", "garbage"}},
                                nlohmann::json{{"op", "break_pipe"}, {"to", "bob"}, {"fault", "bent"}},
                                nlohmann::json{{"op", "break_pipe"}, {"to", "bob"}}})
        EXPECT_EQ(send(request), (nlohmann::json{{"ok", false}, {"error", refusal}})) << request.dump();
    // This request is well formed, so it gets past the check of its fields and fails because bob
    // has not connected yet.
    EXPECT_EQ(send({{"op", "break_pipe"}, {"to", "bob"}, {"fault", "cut"}}),
              (nlohmann::json{{"ok", false}, {"error", "the user holds no pipe"}}));

    // The constructor sends a keep-alive and reads its answer, so by now the supernode knows the
    // pipe as bob's and that answer is not mistaken for the garbage below.
    FakeClient bob(network_.supernode(), "bob");
    // The capital B is deliberate input: the user is found whatever the case of the name.
    EXPECT_EQ(send({{"op", "break_pipe"}, {"to", "Bob"}, {"fault", "garbage"}}), (nlohmann::json{{"ok", true}}));
    // Read as raw bytes, since waiting for a whole text packet would not end before the time bound
    // on bytes that form none.
    EXPECT_EQ(bob.readPipeBytes(Supernode::unparsableBytes().size()), Supernode::unparsableBytes());
    ProtocolParser parser;
    const auto garbage = Supernode::unparsableBytes();
    parser.write(garbage, 0, static_cast<int64_t>(garbage.size()));
    EXPECT_TRUE(parser.isFailed());

    EXPECT_EQ(send({{"op", "break_pipe"}, {"to", "bob"}, {"fault", "cut"}}), (nlohmann::json{{"ok", true}}));
    // The count is taken before the keep-alive is sent, so a rise proves that it arrived. Without
    // that wait, the empty read at the end could just mean that the supernode had not got to it
    // yet.
    const int64_t keepAlives = network_.supernode().keepAlivesReceived();
    const std::string keepAlive = "QM\nct:snka\nun:bob\ncl:0\n\n";
    bob.pipeSend({keepAlive.begin(), keepAlive.end()});
    EXPECT_TRUE(network_.supernode().waitUntil([&] { return network_.supernode().keepAlivesReceived() > keepAlives; }));
    // Its answer went out on a pipe cut on the way: he reads nothing.
    EXPECT_EQ(bob.readPipeBytes(1, 0.3), std::nullopt);
}

TEST_F(NetworkControlTest, TheLinkSwitchesTakeNumbersInRangeAndCountIntoTheirUser) {
    struct Case {
        nlohmann::json request;
        bool ok;
    };
    // A loss is a share, so 0.05 passes and 1.5 does not; a number given as text is refused, and
    // both ops need to know whose link is meant.
    const std::vector<Case> cases = {
        {{{"op", "link"}, {"to", "bob"}, {"loss", 0.05}, {"jitter_ms", 40}, {"seed", 7}}, true},
        {{{"op", "link"}, {"to", "bob"}, {"delay_ms", 10}, {"reorder", 0.1}, {"duplicate", 0.1}}, true},
        {{{"op", "link"}, {"to", "bob"}, {"loss", 1.5}}, false},
        {{{"op", "link"}, {"to", "bob"}, {"jitter_ms", "40"}}, false},
        {{{"op", "link"}, {"loss", 0.1}}, false},
        {{{"op", "link_counts"}}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(send(c.request).value("ok", !c.ok), c.ok) << c.request.dump();
    // Setting a link's switches sends nothing, so the counts stay at zero whether they are read
    // from the relays or through the control.
    EXPECT_EQ(network_.relays().counts("bob").packets, 0);
    const auto counts = send({{"op", "link_counts"}, {"to", "bob"}});
    EXPECT_EQ(counts["packets"], 0);
    EXPECT_EQ(counts["added_ms"], nlohmann::json::array());
    EXPECT_FALSE(send({{"op", "push"}, {"to", "bob"}, {"body", {{"command", "x"}}}, {"signed", true}}).value("ok", true));
}

TEST_F(NetworkControlTest, AReputationSetThroughTheControlIsWhatTheSupernodeAnswers) {
    // A valid request that the cases vary one part at a time. For example, changing "rep" to 1.5
    // leaves the name ann and "rep6m" at 1, so the error can come from nothing else.
    const nlohmann::json ann = {{"op", "reputation"}, {"username", "ann"}, {"rep", 1}, {"rep6m", 1}};
    const auto with = [&](nlohmann::json changes) {
        auto request = ann;
        // update() replaces or adds keys but cannot remove one, which is why the case without
        // "rep6m" is written out in full.
        request.update(changes);
        return request;
    };
    const std::string figures = "\"rep\" and \"rep6m\" must be integers";
    const std::string ranks = "\"rank\" and \"rank6m\" must be integers or absent";
    struct Refusal {
        nlohmann::json request;
        std::string error;
    };
    // A rank may be left out, but a null rank is refused. The exact error text is compared, so
    // each case must fail for its own reason and not at an earlier check.
    const std::vector<Refusal> refusals = {
        {with({{"username", ""}}), "\"username\" must be a text, not empty"},
        {with({{"username", 7}}), "\"username\" must be a text, not empty"},
        {with({{"channel", ""}}), "\"channel\" must be a text, not empty, or absent for the service-wide figures"},
        {with({{"rep", 1.5}}), figures},
        {with({{"rep6m", "3"}}), figures},
        {{{"op", "reputation"}, {"username", "ann"}, {"rep", 1}}, figures},
        {with({{"rank", "first"}}), ranks},
        {with({{"rank6m", nullptr}}), ranks},
    };
    for (const auto& r : refusals)
        EXPECT_EQ(send(r.request), (nlohmann::json{{"ok", false}, {"error", r.error}})) << r.request.dump();

    // Figures for a channel and service-wide figures are kept apart. Ann's last request raises her
    // lobby figure from 12 to 15 after her service-wide 40 was set, and the answers below must
    // show 15 for the lobby and 40 here.
    for (const auto& request : {with({{"channel", "lobby"}, {"rep", 12}, {"rep6m", 3}, {"rank", 2}}),
                                with({{"username", "bob"}, {"channel", "lobby"}, {"rep", 30}, {"rep6m", 4}, {"rank", 1}}),
                                with({{"rep", 40}, {"rep6m", 9}, {"rank", 30}, {"rank6m", 8}}),
                                // Set again: the new figures replace the old.
                                with({{"channel", "lobby"}, {"rep", 15}, {"rep6m", 5}, {"rank", 2}})})
        EXPECT_EQ(send(request), (nlohmann::json{{"ok", true}})) << request.dump();

    // The channel's top users, best first, and ann's service-wide figures.
    EXPECT_EQ(supernodeAnswer(NetworkGetUserRepRank::generateMessageTopUsers("lobby")),
              (nlohmann::json{{"data", {{{"to", "bob"}, {"rep", 30}, {"rank", 1}}, {{"to", "ann"}, {"rep", 15}, {"rank", 2}}}}}));
    // No channel is named, so the service-wide set is asked for, and the answer carries the
    // six-month figures that the channel's top list leaves out.
    EXPECT_EQ(supernodeAnswer(NetworkGetUserRepRank::generateMessageReputation("ann", std::nullopt, false)),
              (nlohmann::json{{"data", {{{"to", "ann"}, {"rep", 40}, {"rank", 30}, {"rep6m", 9}, {"rank6m", 8}}}}}));
}

TEST_F(NetworkControlTest, TheVoicePeerIsOneUserAndTalksOnlyWhatItCan) {
    // TOVIK_HOME must be set, as the path is built straight from getenv's result. The file holds
    // 1600 samples at 16000 a second, a tenth of a second of silence.
    const auto wav = std::filesystem::path(std::getenv("TOVIK_HOME")) / "said.wav";
    ASSERT_TRUE(kit::audio::WavFile::write(wav, {16000, 1, std::vector<int16_t>(1600)}));
    const auto stereo = std::filesystem::path(std::getenv("TOVIK_HOME")) / "stereo.wav";
    // Two channels of 1600 samples each give 3200 values, so this file lasts as long as the mono
    // one and differs just in its channel count.
    ASSERT_TRUE(kit::audio::WavFile::write(stereo, {16000, 2, std::vector<int16_t>(3200)}));
    const nlohmann::json talk = {{"op", "voice_peer_talk"}, {"to", "bob"}, {"wav", wav.string()}};
    const auto with = [&](nlohmann::json changes) {
        auto request = talk;
        request.update(changes);
        return request;
    };
    struct Case {
        nlohmann::json request;
        std::string error;  // empty: it succeeds
    };
    // The order matters, as the cases share one network. The same talk request is refused first
    // for want of a peer and last for want of bob's key. Carol is made in between; asking for
    // "Carol" succeeds again as the same user, while dave is refused because the peer already
    // exists.
    const std::vector<Case> cases = {
        {talk, "no voice peer: \"voice_peer\" makes it"},
        {{{"op", "voice_peer"}}, "\"username\" must be a user name"},
        {{{"op", "voice_peer"}, {"username", "carol"}}, ""},
        {{{"op", "voice_peer"}, {"username", "Carol"}}, ""},
        {{{"op", "voice_peer"}, {"username", "dave"}}, "the voice peer cannot start under that name"},
        {with({{"lateness_ms", -1}}), "\"lateness_ms\" must be 0 to 10000 and \"seed\" a number of 0 or more"},
        {with({{"seed", "7"}}), "\"lateness_ms\" must be 0 to 10000 and \"seed\" a number of 0 or more"},
        {with({{"wav", stereo.string()}}), "the voice peer talks 16 kHz mono"},
        // Bob never registered: no key to send him the message key with.
        {talk, "the login servers know no key of bob"},
    };
    for (const auto& c : cases) {
        const auto answer = send(c.request);
        // An empty error stands for success and is checked through "ok"; otherwise the error text
        // must match exactly.
        if (c.error.empty()) EXPECT_TRUE(answer.value("ok", false)) << c.request.dump() << answer.dump();
        else EXPECT_EQ(answer.value("error", ""), c.error) << c.request.dump();
    }
    // Its key is on the login servers, where presence and clients find it.
    ASSERT_TRUE(network_.existingVoicePeer());
    EXPECT_FALSE(network_.loginServers().at(0).userKey("carol").empty());
}

// A channel's owner mutes in any channel, moderated or not, and the restriction lists
// the screens read again come from the directory.
TEST_F(NetworkControlTest, WhatAChannelsOwnerGrantsAtItsLocationIsKeptModeratedOrNot) {
    ContactPeer owner("olga");
    ASSERT_TRUE(owner.start());
    // Both rounds run on the same network and with the same owner, so the channels need different
    // names: lobby is the plain one, club the moderated one.
    for (const bool moderated : {false, true}) {
        SCOPED_TRACE(moderated ? "moderated" : "plain");
        const std::string name = moderated ? "club" : "lobby";
        ASSERT_EQ(send({{"op", "channel"}, {"name", name}, {"owner", "olga"}, {"moderated", moderated}}).value("ok", false),
                  true);
        // The mute is sent to the port of the channel's own location, so the channel must already
        // be served when the control has answered.
        const auto location = network_.servedChannels().location(name);
        ASSERT_NE(location, nullptr);
        // The command comes from the owner's peer and not through the control, so it is the
        // location that has to accept olga's right to mute.
        owner.sendCommand("127.0.0.1", location->port(), {{"command", "channel_mute"}, {"username", "ben"}},
                          "cid-" + name);
        // The command travels over the network and is handled in its own time, so the directory is
        // polled. The channel and the list's size are checked before the first entry is read, and
        // a size of exactly one rules out a duplicate.
        EXPECT_TRUE(test::eventually([&] {
            const auto kept = network_.loginServers().channels()->find(name);
            return kept && kept->muted.size() == 1 && kept->muted[0].value("n", "") == "ben";
        }));
    }
    owner.stop();
}

}  // namespace
}  // namespace tovik::testnet
