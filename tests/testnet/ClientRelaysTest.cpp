// The relays between clients on the supernode: each client's own pipe, relay
// locations forwarding datagrams and routed pipe packets, the per-direction
// switches, presence naming the other's relay location, and the store for
// users without a pipe.
#include "FakePipeClient.h"
#include "testnet/ClientPresence.h"
#include "testnet/ClientRelays.h"
#include "testnet/LinkShaper.h"
#include "testnet/OfflineMessages.h"
#include "testnet/ReceiptRelay.h"
#include "testnet/SmartSupernode.h"
#include "testnet/SubscribeAnswerer.h"
#include "testnet/Supernode.h"

#include "foundation/JsonHelper.h"
#include "foundation/RsaKeysImpl.h"
#include "kit/clock/Clock.h"
#include "support/Eventually.h"
#include "wire/AudioPacketHeader.h"
#include "wire/ProtocolParser.h"
#include "wire/TovikProtocol.h"

#include <asio.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

namespace tovik::testnet {
namespace {

using nlohmann::json;
using Bytes = std::vector<uint8_t>;

Bytes bytesOf(const std::string& text) { return {text.begin(), text.end()}; }
std::string textOf(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

class ClientRelaysTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit::Clock::useManualTime(1700000000);
        std::string error;
        ASSERT_TRUE(supernode_.start(&error)) << error;
        alice_ = std::make_unique<FakeClient>(supernode_, "alice");
        bob_ = std::make_unique<FakeClient>(supernode_, "Bob");
        // A single request on a connection of its own does not take the pipe over.
        FakeClient(supernode_, "alice", false).pipeSend(
            Supernode::textPacket({{"ct", "json"}, {"un", "alice"}}, R"({"command":"check_user"})"));
        ASSERT_TRUE(supernode_.waitUntil([&] { return supernode_.requests().size() == 1; }));
    }
    static Bytes routed(const std::string& location, const std::string& rest) {
        // "UDP host:port rank" -> "host:port"
        const std::string target = location.substr(4, location.rfind(' ') - 4);
        return bytesOf("QM\nto:" + target + "\n" + rest);
    }

    Supernode supernode_;
    SubscribeAnswerer signer_{supernode_};
    ClientRelays relays_{supernode_};
    ClientPresence presence_{supernode_, relays_, signer_};
    ReceiptRelay receipts_{supernode_, signer_};
    std::unique_ptr<FakeClient> alice_;
    std::unique_ptr<FakeClient> bob_;
};

TEST_F(ClientRelaysTest, EachClientsPushesGoDownItsOwnPipe) {
    ASSERT_TRUE(supernode_.sendToPipeOf("BOB", Supernode::textPacket({{"ct", "snal"}}, "")));
    ASSERT_TRUE(supernode_.sendToPipeOf("alice", Supernode::textPacket({{"ct", "clka"}}, "")));
    EXPECT_NE(textOf(bob_->readPipe().value_or(Bytes())).find("ct:snal"), std::string::npos);
    EXPECT_NE(textOf(alice_->readPipe().value_or(Bytes())).find("ct:clka"), std::string::npos);
    EXPECT_FALSE(supernode_.sendToPipeOf("carol", bytesOf("QM\ncl:0\n\n")));
}

// An accepted list edit is echoed to every client of the account: the sender hears
// the answer and the echo on its own pipe, its other device the echo alone, another
// user nothing; a rollback goes to the sender only.
TEST_F(ClientRelaysTest, AListEditsEchoReachesEveryPipeOfTheAccountAndNoOther) {
    SmartSupernode smart;
    smart.attachTo(supernode_);
    smart.setEchoSigner(std::make_shared<RsaKeyPairImpl>(1024), "sn-1");
    FakeClient otherDevice(supernode_, "ALICE");
    const auto commandOf = [](const std::optional<Bytes>& packet) {
        ProtocolParser parser;
        if (packet) parser.write(*packet, 0, static_cast<int64_t>(packet->size()));
        const auto body = json::parse(parser.getBodyString().value_or(""), nullptr, false);
        return body.is_object() ? body.value("command", std::string("(no command)")) : std::string("(none)");
    };
    const auto edit = [&](const std::string& ids) {
        alice_->pipeSend(Supernode::textPacket({{"ct", "json"}, {"un", "alice"}, {"cid", ids}, {"rid", ids}},
                                               R"({"command":"add_contact","name":"carol"})"));
    };
    edit("e1");
    EXPECT_EQ(commandOf(alice_->readPipe()), "(no command)");  // the answer: {"status":"success"}
    EXPECT_EQ(commandOf(alice_->readPipe()), "add_contact");
    EXPECT_EQ(commandOf(otherDevice.readPipe()), "add_contact");
    EXPECT_FALSE(bob_->readPipe(0.2));

    smart.rollBackNext("add_contact");
    edit("e2");
    alice_->readPipe();
    EXPECT_EQ(commandOf(alice_->readPipe()), "rollback");
    EXPECT_FALSE(otherDevice.readPipe(0.2));
    supernode_.setRequestAnswerer(nullptr);
}

TEST_F(ClientRelaysTest, ARelayEchoesItsKeepAliveAndForwardsDatagramsToTheOwnersAddress) {
    const std::string bobs = relays_.locationOf("bob");
    ASSERT_EQ(bobs.rfind("UDP 127.0.0.1:", 0), 0u);
    EXPECT_EQ(bobs.substr(bobs.rfind(' ') + 1), "30");
    EXPECT_EQ(relays_.locationOf("BOB"), bobs);
    EXPECT_NE(relays_.locationOf("alice"), bobs);

    bob_->datagramTo(bobs, bytesOf("RLcookie"));
    EXPECT_EQ(textOf(bob_->readDatagram().value_or(Bytes())), "RLcookie");
    alice_->datagramTo(bobs, bytesOf("\x01\x02voice"));
    EXPECT_EQ(textOf(bob_->readDatagram().value_or(Bytes())), "\x01\x02voice");
}

TEST_F(ClientRelaysTest, ADatagramToARelayWhoseOwnerSentNoneGoesDownItsPipeAsATextOrAsVoiceInThePipesForm) {
    const std::string bobs = relays_.locationOf("bob");
    const auto header = AudioPacketHeader::make(7, 3, 3).encode();
    Bytes voice(header.begin(), header.end());
    for (const char c : std::string("abc")) voice.push_back(uint8_t(c));
    Bytes cutShort = voice;
    cutShort.pop_back();
    // Neither a text nor a whole voice packet: dropped.
    alice_->datagramTo(bobs, bytesOf("\x01\x02voice"));
    alice_->datagramTo(bobs, cutShort);
    alice_->datagramTo(bobs, voice);
    alice_->datagramTo(bobs, Supernode::textPacket({{"ct", "json"}, {"un", "alice"}}, "{}"));
    EXPECT_EQ(textOf(bob_->readPipe().value_or(Bytes())), "QM\nct:a\nmid:7\npid:3\ndur:0\ncl:3\n\nabc");
    EXPECT_EQ(textOf(bob_->readPipe().value_or(Bytes())), textOf(Supernode::textPacket({{"ct", "json"}, {"un", "alice"}}, "{}")));
}

TEST_F(ClientRelaysTest, APacketRoutedToARelayComesOutOfItsOwnersPipeWithoutTheRoutingLine) {
    const std::string bobs = relays_.locationOf("bob");
    alice_->pipeSend(routed(bobs, "ct:a\nmid:7\npid:0\ndur:60\ncl:3\n\nabc"));
    EXPECT_EQ(textOf(bob_->readPipe().value_or(Bytes())), "QM\nct:a\nmid:7\npid:0\ndur:60\ncl:3\n\nabc");
    // Routed to an address no relay holds: nobody gets it.
    alice_->pipeSend(bytesOf("QM\nto:127.0.0.1:1\nct:a\nmid:7\npid:1\ndur:60\ncl:3\n\nabc"));
    EXPECT_FALSE(bob_->readPipe(0.2));
    EXPECT_FALSE(alice_->readPipe(0.1));
}

// An owner who keeps his relay alive takes voice as datagrams, whichever way it
// reached the relay; requests still come down his pipe.
TEST_F(ClientRelaysTest, VoiceRoutedToARelayKeptAliveComesOutAsADatagramAndARequestDownThePipe) {
    const std::string bobs = relays_.locationOf("bob");
    bob_->datagramTo(bobs, bytesOf("RLcookie"));
    ASSERT_TRUE(bob_->readDatagram());
    alice_->pipeSend(routed(bobs, "ct:a\nmid:7\npid:4\ndur:20\ncl:3\n\nabc"));
    const auto header = AudioPacketHeader::make(7, 4, 3).encode();
    EXPECT_EQ(textOf(bob_->readDatagram().value_or(Bytes())), textOf(Bytes(header.begin(), header.end())) + "abc");
    const std::string request = "ct:json\nun:alice\ncid:c7\nrid:r7\ncl:2\n\n{}";
    alice_->pipeSend(routed(bobs, request));
    EXPECT_EQ(textOf(bob_->readPipe().value_or(Bytes())), "QM\n" + request);
    EXPECT_FALSE(bob_->readDatagram(0.1));
}

// A pipe is a TCP stream: what its link loses comes out one retransmission later,
// and the packets behind it wait for it.
TEST_F(ClientRelaysTest, TheSwitchesIntoAUserDelayOnTheClockOnlyThatDirectionAndAPipeRetransmits) {
    const std::string bobs = relays_.locationOf("bob");
    const std::string alices = relays_.locationOf("alice");
    relays_.setFaults("bob", {.seed = 3, .loss = 0, .delayMs = 100, .jitterMs = 0});
    relays_.setFaults("alice", {.seed = 3, .loss = 1});
    alice_->pipeSend(routed(bobs, "ct:a\nmid:7\npid:0\ndur:60\ncl:1\n\nx"));
    bob_->pipeSend(routed(alices, "ct:a\nmid:8\npid:0\ndur:60\ncl:1\n\ny"));
    ASSERT_TRUE(supernode_.waitUntil([&] { return relays_.counts("bob").packets == 1 && relays_.counts("alice").packets == 1; }));
    EXPECT_FALSE(bob_->readPipe(0.1));
    kit::Clock::advance(0.1);
    EXPECT_TRUE(bob_->readPipe());
    EXPECT_FALSE(alice_->readPipe(0.1));
    EXPECT_EQ(relays_.counts("alice").lost, 0);
    EXPECT_EQ(relays_.counts("alice").retransmitted, 1);
    kit::Clock::advance(LinkShaper::kRetransmitMs / 1000);
    EXPECT_EQ(textOf(alice_->readPipe().value_or(Bytes())), "QM\nct:a\nmid:8\npid:0\ndur:60\ncl:1\n\ny");
    EXPECT_EQ(relays_.counts("bob").addedMs, std::vector<double>{100});
}

// The confirmation of a routed request stands for its delivery: the pipe into its
// owner delivers it, if late, so it is confirmed at once.
TEST_F(ClientRelaysTest, ARoutedRequestThatItsOwnersPipeLostIsConfirmedAndComesOutLater) {
    const std::string bobs = relays_.locationOf("bob");
    const std::string request = "ct:json\nun:alice\ncid:c7\nrid:r7\ncl:2\n\n{}";
    relays_.setFaults("bob", {.seed = 3, .loss = 1});
    alice_->pipeSend(routed(bobs, request));
    EXPECT_TRUE(alice_->readPipe() == TovikProtocol::getConfirm("c7", "r7"));
    EXPECT_FALSE(bob_->readPipe(0.1));
    kit::Clock::advance(LinkShaper::kRetransmitMs / 1000);
    EXPECT_EQ(textOf(bob_->readPipe().value_or(Bytes())), "QM\n" + request);
}

TEST_F(ClientRelaysTest, PresenceNamesTheOthersRelayLocationOnceEachNamesTheOther) {
    const auto send = [](FakeClient& client, const std::string& name, const json& body) {
        client.pipeSend(Supernode::textPacket({{"ct", "json"}, {"un", name}}, body.dump()));
    };
    send(*alice_, "alice", {{"command", "status_update"}, {"status", "online"}, {"codec", {"opus"}}});
    send(*bob_, "bob", {{"command", "status_update"}, {"status", "online"}});
    send(*bob_, "bob", {{"command", "subscribe"}, {"keep_existing", true}, {"users", {"alice"}}});
    EXPECT_FALSE(bob_->readPipe(0.2)) << "alice has not named bob yet";
    // Until she does, bob's naming her reaches her as his request.
    const auto request = alice_->readPipe();
    ASSERT_TRUE(request);
    EXPECT_NE(textOf(*request).find("\"username\":\"bob\""), std::string::npos);
    send(*alice_, "alice", {{"command", "subscribe"}, {"keep_existing", true}, {"awaiting_auth", {"Bob"}}});

    const auto heard = bob_->readPipe();
    ASSERT_TRUE(heard);
    ProtocolParser parser;
    parser.write(*heard, 0, static_cast<int64_t>(heard->size()));
    ASSERT_TRUE(parser.isDone());
    EXPECT_EQ(parser.username(), signer_.username());
    const auto body = json::parse(parser.getBodyString().value_or("null"));
    EXPECT_EQ(body["username"], "alice");
    EXPECT_EQ(body["location"], json::array({relays_.locationOf("alice")}));
    EXPECT_EQ(body["codec"], json::array({"opus"}));
    EXPECT_NE(textOf(*heard).find("\nsign:"), std::string::npos);
    const auto told = alice_->readPipe();
    ASSERT_TRUE(told);
    EXPECT_NE(textOf(*told).find(relays_.locationOf("bob")), std::string::npos);

    // A later status reaches the other; nobody hears of itself.
    send(*alice_, "alice", {{"command", "status_update"}, {"status", "away"}});
    const auto next = bob_->readPipe();
    ASSERT_TRUE(next);
    EXPECT_NE(textOf(*next).find("\"away\""), std::string::npos);
    EXPECT_FALSE(alice_->readPipe(0.1));
    EXPECT_EQ(presence_.pushes(), (std::vector<json>{{{"to", "alice"}, {"about", "bob"}},
                                                      {{"to", "alice"}, {"about", "bob"}},
                                                      {{"to", "bob"}, {"about", "alice"}},
                                                      {{"to", "bob"}, {"about", "alice"}}}));
}

// Alice and bob present and each in the other's list, the first pushes read.
class PresenceLeavingTest : public ClientRelaysTest {
protected:
    void SetUp() override {
        ClientRelaysTest::SetUp();
        send(*alice_, "alice", {{"command", "status_update"}, {"status", "online"}});
        send(*bob_, "bob", bobsStatus());
        send(*bob_, "bob", {{"command", "subscribe"}, {"users", {"alice"}}});
        ASSERT_TRUE(alice_->readPipe()) << "bob's request";
        send(*alice_, "alice", {{"command", "subscribe"}, {"users", {"bob"}}});
        ASSERT_TRUE(bob_->readPipe());
        ASSERT_TRUE(alice_->readPipe());
    }
    static void send(FakeClient& client, const std::string& name, const json& body) {
        client.pipeSend(Supernode::textPacket({{"ct", "json"}, {"un", name}}, body.dump()));
    }
    static json bobsStatus() {
        return {{"command", "status_update"}, {"status", "busy"}, {"f", 9}, {"v", 3}, {"codec", {"opus", "speex"}}};
    }
    static json bodyOf(const std::optional<Bytes>& packet) {
        if (!packet) return nullptr;
        ProtocolParser parser;
        parser.write(*packet, 0, static_cast<int64_t>(packet->size()));
        return json::parse(parser.getBodyString().value_or("null"), nullptr, false);
    }
};

// A user the push service can wake who loses his pipe is heard on standby at his
// relay location instead, where what is sent to him waits; not once he signed out.
TEST_F(PresenceLeavingTest, ListenersHearAUserWhoLeavesGoOfflineOrOnStandbyWithItsAbilities) {
    const struct {
        const char* name;
        bool signsOut;  // else its pipe closes
        bool wakeable;
        const char* status;
    } cases[] = {{"signed out", true, false, "offline"},
                 {"last pipe closed", false, false, "offline"},
                 {"wakeable, signed out", true, true, "offline"},
                 {"wakeable, last pipe closed", false, true, "standby"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        presence_.setStandbyWhenGone("Bob", c.wakeable);
        if (c.signsOut) send(*bob_, "bob", {{"command", "unsubscribe"}});
        else bob_.reset();
        const json gone = bodyOf(alice_->readPipe());
        EXPECT_EQ(gone["username"], "bob");
        EXPECT_EQ(gone["status"], c.status);
        if (c.wakeable && !c.signsOut) {
            EXPECT_EQ(gone["location"], json::array({relays_.locationOf("bob")}));
        } else {
            EXPECT_FALSE(gone.contains("location")) << gone.dump();
        }
        EXPECT_EQ(gone["f"], 9);
        EXPECT_EQ(gone["v"], 3);
        EXPECT_EQ(gone["codec"], json::array({"opus", "speex"}));
        // Told once: the pipe that closes after a sign-out tells nobody again.
        bob_.reset();
        EXPECT_FALSE(alice_->readPipe(0.2));

        // Back with a status of his own, bob is present again at his relay.
        bob_ = std::make_unique<FakeClient>(supernode_, "bob");
        send(*bob_, "bob", bobsStatus());
        const json back = bodyOf(alice_->readPipe());
        EXPECT_EQ(back["status"], "busy");
        EXPECT_EQ(back["location"], json::array({relays_.locationOf("bob")}));
    }
}

// A client whose subscription gave a push token can be woken: losing his pipe he
// is on standby without being set so, and offline once set otherwise.
TEST_F(PresenceLeavingTest, AUserWhoGaveAPushTokenIsOnStandbyWhenHisPipeClosesUnlessSetOtherwise) {
    send(*bob_, "bob", {{"command", "subscribe"}, {"connection_cookie", "c1"}, {"apn_voip_token", "token"}});
    ASSERT_TRUE(bob_->readPipe()) << "the subscribe's answer";
    for (const std::optional<bool> wakeable : {std::optional<bool>(), std::optional<bool>(false)}) {
        SCOPED_TRACE(wakeable ? "set not to be woken" : "as his token says");
        if (wakeable) presence_.setStandbyWhenGone("bob", *wakeable);
        bob_.reset();
        EXPECT_EQ(bodyOf(alice_->readPipe()).value("status", ""), wakeable ? "offline" : "standby");
        EXPECT_EQ(presence_.isOnStandby("bob"), !wakeable);
        bob_ = std::make_unique<FakeClient>(supernode_, "bob");
        send(*bob_, "bob", bobsStatus());
        ASSERT_EQ(bodyOf(alice_->readPipe()).value("status", ""), "busy");
    }
}

// An older client lacks features the client's status names ("f" 9 here): the
// network's switch relays his status without them, and without the switch again as
// his own.
TEST_F(PresenceLeavingTest, WithheldFeaturesAreLeftOutOfTheStatusListenersHear) {
    for (const auto& [withheld, heard] : {std::pair{8, 1}, std::pair{4, 9}, std::pair{0, 9}}) {
        SCOPED_TRACE(withheld);
        presence_.setWithheldFeatures("BOB", withheld);
        send(*bob_, "bob", bobsStatus());
        const json status = bodyOf(alice_->readPipe());
        EXPECT_EQ(status["status"], "busy");
        EXPECT_EQ(status["f"], heard);
        EXPECT_EQ(status["v"], 3);
    }
}

TEST_F(PresenceLeavingTest, AUserStaysPresentWhileAnotherOfItsPipesIsOpen) {
    auto second = std::make_unique<FakeClient>(supernode_, "bob");
    bob_.reset();
    EXPECT_FALSE(alice_->readPipe(0.3));
    second.reset();
    EXPECT_EQ(bodyOf(alice_->readPipe())["status"], "offline");
}

// Bob's client comes back after losing his pipe without signing out (its own
// subscription through a new pipe): alice hears him at once with the status he
// left with; after a sign-out only his next status of his own brings him back.
TEST_F(PresenceLeavingTest, AUserWhoLostItsPipeIsBackWithItsStatusWhenItSubscribesAgain) {
    signer_.setSubscribed([this](const std::string& user, bool anew) { presence_.resume(user, anew); });
    const struct {
        const char* name;
        bool signsOut;  // else its pipe closes
    } cases[] = {{"last pipe closed", false}, {"signed out", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.signsOut) send(*bob_, "bob", {{"command", "unsubscribe"}});
        bob_.reset();
        EXPECT_EQ(bodyOf(alice_->readPipe())["status"], "offline");

        bob_ = std::make_unique<FakeClient>(supernode_, "bob");
        send(*bob_, "bob", {{"command", "subscribe"}, {"connection_cookie", "c1"}});
        if (c.signsOut) {
            EXPECT_FALSE(alice_->readPipe(0.3));
            send(*bob_, "bob", bobsStatus());
        }
        const json back = bodyOf(alice_->readPipe());
        EXPECT_EQ(back["status"], "busy");
        EXPECT_EQ(back["location"], json::array({relays_.locationOf("bob")}));
    }
    signer_.setSubscribed(nullptr);
}

// What bob's pipe brings him, up to the status update about that user; null when
// none comes.
json statusAbout(FakeClient& client, const std::string& user) {
    for (auto packet = client.readPipe(0.5); packet; packet = client.readPipe(0.5)) {
        ProtocolParser parser;
        parser.write(*packet, 0, static_cast<int64_t>(packet->size()));
        const auto body = json::parse(parser.getBodyString().value_or("null"), nullptr, false);
        if (body.is_object() && body.value("command", "") == "status_update" && body.value("username", "") == user)
            return body;
    }
    return nullptr;
}

// A client that subscribes anew before its list is back (after signing in
// again), or asks after a contact, hears the contact's presence again; it hears
// nothing of a user who is not its contact.
TEST_F(PresenceLeavingTest, ASubscriptionAnewOrACheckBringsTheContactsPresenceAgain) {
    const json requests[] = {{{"command", "subscribe"}, {"users", json::array()}},
                             {{"command", "check_user"}, {"username", "Alice"}}};
    for (const auto& request : requests) {
        SCOPED_TRACE(request.dump());
        send(*bob_, "bob", request);
        const json heard = statusAbout(*bob_, "alice");
        EXPECT_EQ(heard.value("status", ""), "online") << heard.dump();
        EXPECT_EQ(heard["location"], json::array({relays_.locationOf("alice")}));
    }
    FakeClient carol(supernode_, "carol");
    send(carol, "carol", {{"command", "status_update"}, {"status", "online"}});
    send(carol, "carol", {{"command", "check_user"}, {"username", "alice"}});
    EXPECT_TRUE(statusAbout(carol, "alice").is_null());
}

// The store for users without a pipe, beside the relays.
class OfflineMessagesTest : public ClientRelaysTest {
protected:
    OfflineMessagesTest() {
        relays_.setStoreTaker([this](const std::string& owner, const Bytes& packet) {
            return offline_.takeAtRelay(owner, packet);
        });
    }
    ~OfflineMessagesTest() override { relays_.setStoreTaker(nullptr); }

    static Bytes request(const std::string& from, const std::string& id, const json& body) {
        return Supernode::textPacket({{"ct", "json"}, {"un", from}, {"cid", id}, {"rid", "r-" + id}}, body.dump());
    }
    static json bodyOf(const std::optional<Bytes>& packet, std::string* sender = nullptr) {
        if (!packet) return nullptr;
        ProtocolParser parser;
        parser.write(*packet, 0, static_cast<int64_t>(packet->size()));
        if (sender) *sender = parser.username();
        return json::parse(parser.getBodyString().value_or("null"), nullptr, false);
    }
    void askForStored(FakeClient& client, const std::string& name) {
        client.pipeSend(request(name, "get-" + name, {{"command", "offline_get"}, {"channel_alerts", true}}));
    }

    // Alice's request routed to the user's relay location: its answer.
    json sendRoutedFromAlice(const std::string& location, const std::string& id, const json& body) {
        const Bytes packet = request("alice", id, body);
        alice_->pipeSend(routed(location, std::string(packet.begin() + 3, packet.end())));
        const json answer = bodyOf(alice_->readPipe());
        alice_->readPipe();  // the transport's confirmation
        return answer;
    }
    // A voice packet of alice's routed to the relay location through her pipe.
    void pipeVoiceFromAlice(const std::string& location, int64_t messageId, int64_t packetId, const Bytes& payload) {
        const std::string target = location.substr(4, location.rfind(' ') - 4);
        auto piped =
            *TovikProtocol::getTcpAudioHeaderWithAddressString(target, messageId, packetId, 60, int64_t(payload.size()));
        piped.insert(piped.end(), payload.begin(), payload.end());
        alice_->pipeSend(piped);
    }
    // The user answers the voice begin handed to him with success.
    void takeBegin(FakeClient& client, const std::string& name, const Bytes& begin) {
        ProtocolParser parser;
        parser.write(begin, 0, static_cast<int64_t>(begin.size()));
        client.pipeSend(routed(relays_.locationOf("alice"),
                               "cid:" + parser.connectionId() + "\nun:" + name + "\nct:json\ncl:" +
                                   std::to_string(TovikProtocol::getSuccessMessage().size()) + "\n\n" +
                                   TovikProtocol::getSuccessMessage()));
    }
    // What follows a voice begin taken, up to its end: the audio payloads of the
    // message and the end (null when none came).
    struct VoiceAfterBegin {
        std::vector<Bytes> payloads;
        json end;
    };
    static VoiceAfterBegin readVoiceUntilItsEnd(FakeClient& client, int64_t messageId) {
        VoiceAfterBegin voice;
        while (voice.end.is_null()) {
            const auto next = client.readPipe();
            if (!next) break;
            ProtocolParser parser;
            parser.write(*next, 0, static_cast<int64_t>(next->size()));
            if (parser.contentType() == ContentTypeAudio) {
                EXPECT_EQ(parser.messageId(), messageId);
                voice.payloads.push_back(parser.getBodyCopy().value_or(Bytes()));
            } else if (parser.contentType() == ContentTypeJson && bodyOf(next).value("command", "") == "end_message") {
                voice.end = bodyOf(next);
            }
        }
        return voice;
    }

    // The key each user holds now, as the login servers know it.
    void setKey(const std::string& user, const std::string& key) {
        std::lock_guard lock(keysMutex_);
        keys_[user] = key;
    }

    std::mutex keysMutex_;
    std::map<std::string, std::string> keys_;
    OfflineMessages offline_{supernode_, relays_, signer_, [this](const std::string& user) {
                                 std::lock_guard lock(keysMutex_);
                                 return keys_.count(user) > 0 ? keys_[user] : std::string();
                             }};
};

TEST_F(OfflineMessagesTest, AReadableAlertForAUserWithoutAPipeWaitsAndComesOnBehalfOfItsSender) {
    const json alert = {{"command", "alert"}, {"message", "call me"}, {"to", "Carol"}, {"id", 4}, {"timestamp", 1}};
    alice_->pipeSend(request("alice", "c1", alert));
    EXPECT_EQ(bodyOf(alice_->readPipe()), json::parse(TovikProtocol::getSuccessMessage())) << "answered as carol would";
    EXPECT_EQ(offline_.keptFor("carol"), 1u);

    FakeClient carol(supernode_, "carol");
    askForStored(carol, "carol");
    std::string sender;
    json relayed = alert;
    relayed["on_behalf"] = "alice";
    EXPECT_EQ(bodyOf(carol.readPipe(), &sender), relayed);
    EXPECT_EQ(sender, signer_.username()) << "the supernode's own signed command";
    EXPECT_EQ(offline_.keptFor("carol"), 0u);
    EXPECT_EQ(offline_.counts().delivered, 1u);
    askForStored(carol, "carol");
    // Only the confirmations of the two asks follow.
    for (auto next = carol.readPipe(0.2); next; next = carol.readPipe(0.2))
        EXPECT_EQ(textOf(*next).find("alert"), std::string::npos) << "handed over once";
}

// The store's account of each message: kept or refused, handed over, and
// answered by its recipient.
TEST_F(OfflineMessagesTest, EachStoredMessageShowsWhetherItWasKeptDeliveredAndAcknowledged) {
    offline_.setRefusal("dave", "inbox full");
    alice_->pipeSend(request("alice", "c1", {{"command", "alert"}, {"message", ""}, {"to", "dave"}}));
    alice_->readPipe();
    alice_->pipeSend(request("alice", "c2", {{"command", "alert"}, {"message", "call me"}, {"to", "carol"}}));
    alice_->readPipe();
    const auto line = [this](size_t index) { return offline_.messages().at(index); };
    EXPECT_EQ(line(0), (json{{"from", "alice"}, {"to", "dave"}, {"command", "alert"}, {"kept", false},
                             {"refused", "inbox full"}, {"delivered", false}, {"acknowledged", false},
                             {"resend_asked", false}}));
    EXPECT_EQ(line(1).value("kept", false), true);
    EXPECT_EQ(line(1).value("delivered", true), false);

    FakeClient carol(supernode_, "carol");
    askForStored(carol, "carol");
    ProtocolParser delivered;
    const auto packet = carol.readPipe().value_or(Bytes());
    delivered.write(packet, 0, static_cast<int64_t>(packet.size()));
    EXPECT_TRUE(line(1).value("delivered", false));
    EXPECT_FALSE(line(1).value("acknowledged", true));
    // Another user's answer under the same id is not carol's.
    const auto answer = [&](FakeClient& client, const std::string& name) {
        client.pipeSend(request(name, delivered.connectionId(), json::parse(TovikProtocol::getSuccessMessage())));
    };
    const size_t seen = supernode_.requests().size();
    answer(*bob_, "bob");
    ASSERT_TRUE(supernode_.waitUntil([&] { return supernode_.requests().size() > seen; }));
    EXPECT_FALSE(line(1).value("acknowledged", true));
    answer(carol, "carol");
    EXPECT_TRUE(supernode_.waitUntil([&] { return line(1).value("acknowledged", false); })) << offline_.messages();
}

// A stored copy its recipient answers with an error, or not at all within the
// store's wait, is handed back to its sender with "error_resend" on the
// recipient's behalf, once; one he acknowledges is not. So is one the store
// cannot read but whose envelope names it, passed on as it came.
TEST_F(OfflineMessagesTest, AStoredCopyItsRecipientRefusesOrLeavesUnansweredIsHandedBackToItsSenderOnce) {
    struct Case {
        const char* name;
        std::optional<std::string> answer;  // nullopt: none
        double askedAfter;                  // seconds; negative: never
    };
    const Case cases[] = {
        {"unanswered", std::nullopt, OfflineMessages::kAnswerSeconds},
        {"refused", TovikProtocol::getErrorMessage("invalid signature"), 0},
        {"acknowledged", TovikProtocol::getSuccessMessage(), -1},
    };
    const auto receiptsAt = [&](FakeClient& client, double seconds) {
        std::vector<json> receipts;
        for (auto packet = client.readPipe(seconds); packet; packet = client.readPipe(0.2)) {
            std::string sender;
            const json body = bodyOf(packet, &sender);
            if (body.is_object() && body.value("command", "") == "receipt" && sender == signer_.username())
                receipts.push_back(body);
        }
        return receipts;
    };
    int number = 0;
    for (const bool sealed : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (sealed ? ", sealed" : ", readable"));
            const std::string uid = "h-" + std::to_string(++number);
            if (sealed) {
                // Routed to carol's relay, and named on its envelope only.
                const Bytes packet = Supernode::textPacket(
                    {{"ct", "json"}, {"id", uid}, {"un", "alice"}, {"cid", "c" + uid}, {"rid", "r" + uid}}, "sealed");
                alice_->pipeSend(routed(relays_.locationOf("carol"), std::string(packet.begin() + 3, packet.end())));
            } else {
                const json alert = {{"command", "alert"}, {"message", "call me"}, {"to", "carol"}, {"uid", uid}};
                alice_->pipeSend(request("alice", "c" + uid, alert));
            }
            alice_->readPipe();
            FakeClient carol(supernode_, "carol");
            askForStored(carol, "carol");
            ProtocolParser delivered;
            const auto packet = carol.readPipe().value_or(Bytes());
            delivered.write(packet, 0, static_cast<int64_t>(packet.size()));
            const auto line = [&] { return offline_.messages().back(); };
            if (c.answer) {
                // To a copy as it came carol answers its sender, through her relay.
                const Bytes answer = request("carol", delivered.connectionId(), json::parse(*c.answer));
                const std::string rest(answer.begin() + 3, answer.end());
                carol.pipeSend(sealed ? routed(relays_.locationOf("alice"), rest) : answer);
            }
            if (c.askedAfter < 0) {
                ASSERT_TRUE(supernode_.waitUntil([&] { return line().value("acknowledged", false); }));
            }

            if (c.askedAfter > 0) {
                kit::Clock::advance(c.askedAfter - 1);
                EXPECT_TRUE(receiptsAt(*alice_, 0.2).empty()) << "not before the wait is over";
                kit::Clock::advance(1);
            }
            const auto receipts = receiptsAt(*alice_, c.askedAfter < 0 ? 0.2 : test::kHangBoundSeconds);
            if (c.askedAfter < 0) {
                kit::Clock::advance(OfflineMessages::kAnswerSeconds);
                EXPECT_TRUE(receiptsAt(*alice_, 0.2).empty());
                EXPECT_TRUE(receipts.empty());
                EXPECT_FALSE(line().value("resend_asked", true));
                continue;
            }
            EXPECT_EQ(receipts, (std::vector<json>{{{"command", "receipt"}, {"id", uid}, {"status", "error_resend"},
                                                    {"on_behalf", "carol"}}}));
            EXPECT_TRUE(line().value("resend_asked", false));
            kit::Clock::advance(OfflineMessages::kAnswerSeconds);
            EXPECT_TRUE(receiptsAt(*alice_, 0.2).empty()) << "told once";
        }
    }
}

// Switched on, what the store hands over no longer matches the supernode's
// signature: a copy changed on its way.
TEST_F(OfflineMessagesTest, AnAlteredCopyCarriesAChangedBodyUnderTheSignatureOfTheOriginal) {
    const json alert = {{"command", "alert"}, {"message", "call me"}, {"to", "carol"}, {"timestamp", 100}};
    for (const bool altered : {false, true}) {
        SCOPED_TRACE(altered ? "altered" : "as signed");
        offline_.setAltered("Carol", altered);
        alice_->pipeSend(request("alice", altered ? "c2" : "c1", alert));
        alice_->readPipe();
        FakeClient carol(supernode_, "carol");
        askForStored(carol, "carol");
        const auto packet = carol.readPipe().value_or(Bytes());
        ProtocolParser parser;
        parser.write(packet, 0, static_cast<int64_t>(packet.size()));
        EXPECT_EQ(parser.verifySignature(signer_.publicKey()), !altered);
        const json body = bodyOf(packet);
        EXPECT_EQ(body.value("timestamp", 0), altered ? 3700 : 100);
        EXPECT_EQ(body.value("message", ""), "call me");
    }
}

// One kept as it came, which the store cannot sign again, comes with a byte of its
// body changed and its envelope as it was: its sender's signature no longer
// covers it.
TEST_F(OfflineMessagesTest, AnAlteredCopyKeptAsItCameHasItsBodyChangedUnderItsEnvelope) {
    const std::string body = "enciphered to carol";
    const Bytes sealed = Supernode::textPacket({{"ct", "json"}, {"id", "h-1"}, {"un", "alice"}, {"cid", "c1"}}, body);
    offline_.setAltered("carol", true);
    alice_->pipeSend(routed(relays_.locationOf("carol"), std::string(sealed.begin() + 3, sealed.end())));
    alice_->readPipe();
    FakeClient carol(supernode_, "carol");
    askForStored(carol, "carol");
    const std::string handed = textOf(carol.readPipe().value_or(Bytes()));
    const std::string original = textOf(sealed);
    ASSERT_EQ(handed.size(), original.size());
    const size_t bodyAt = original.size() - body.size();
    EXPECT_EQ(handed.substr(0, bodyAt), original.substr(0, bodyAt));
    EXPECT_NE(handed[bodyAt], original[bodyAt]);
    EXPECT_EQ(handed.substr(bodyAt + 1), original.substr(bodyAt + 1));
}

// A datagram at the relay of a user held for the store (on standby without his
// pipe) waits there, answered to its sender, and comes to him as it came; one
// not held goes on as a datagram, which nobody takes here.
TEST_F(OfflineMessagesTest, ADatagramAtTheRelayOfAUserHeldForTheStoreWaitsForHim) {
    relays_.setHeld([](const std::string& owner) { return owner == "carol"; });
    const std::string sealed = "enciphered to him";
    for (const char* user : {"carol", "dave"}) {
        SCOPED_TRACE(user);
        const bool held = std::string(user) == "carol";
        const Bytes packet =
            Supernode::textPacket({{"ct", "json"}, {"id", "h-1"}, {"un", "alice"}, {"cid", "c1"}}, sealed);
        alice_->datagramTo(relays_.locationOf(user), packet);
        const auto answer = alice_->readDatagram(held ? test::kHangBoundSeconds : 0.3);
        if (held) {
            EXPECT_EQ(bodyOf(answer), json::parse(TovikProtocol::getSuccessMessage()));
        } else {
            EXPECT_FALSE(answer);
        }
        ASSERT_EQ(offline_.keptFor(user), held ? 1u : 0u);
        if (!held) continue;
        FakeClient carol(supernode_, user);
        askForStored(carol, user);
        EXPECT_EQ(textOf(carol.readPipe().value_or(Bytes())), textOf(packet));
    }
}

TEST_F(OfflineMessagesTest, AnotherRequestRoutedToTheRelayOfAUserWithoutAPipeComesAsItCame) {
    const std::string daves = relays_.locationOf("dave");
    const Bytes sealed = request("alice", "c2", {{"command", "ping"}, {"to", "dave"}});
    alice_->pipeSend(routed(daves, std::string(sealed.begin() + 3, sealed.end())));
    EXPECT_EQ(bodyOf(alice_->readPipe()), json::parse(TovikProtocol::getSuccessMessage()));
    // Bob holds a pipe: what is routed to him goes on at once, nothing is kept.
    alice_->pipeSend(routed(relays_.locationOf("bob"), std::string(sealed.begin() + 3, sealed.end())));
    EXPECT_EQ(textOf(bob_->readPipe().value_or(Bytes())), textOf(sealed));
    EXPECT_EQ(offline_.counts().kept, 1u);

    FakeClient dave(supernode_, "dave");
    askForStored(dave, "dave");
    std::string sender;
    const auto stored = dave.readPipe();
    EXPECT_EQ(bodyOf(stored, &sender)["command"], "ping");
    EXPECT_EQ(sender, "alice") << "neither an alert nor a location: passed on as it came";
}

// A user who signed out took his key pair with him: what is enciphered to him is
// refused, for its sender to send it again once he is back under his new key,
// while what the store reads itself is still kept. One who only lost his pipe
// keeps his key, and what is routed to him is kept.
TEST_F(OfflineMessagesTest, WhatIsEncipheredToAUserWhoSignedOutIsRefusedForItsSenderToSendAgain) {
    const std::string daves = relays_.locationOf("dave");
    const auto leave = [this](const json& last) {
        FakeClient dave(supernode_, "dave");
        dave.pipeSend(request("dave", "last", last));
    };
    const auto sendSealed = [&](const std::string& id) {
        const Bytes sealed = request("alice", id, {{"command", "ping"}});
        alice_->pipeSend(routed(daves, std::string(sealed.begin() + 3, sealed.end())));
        // The answer, then the transport's confirmation of the routed packet.
        const json answer = bodyOf(alice_->readPipe());
        alice_->readPipe();
        return answer;
    };
    const json success = json::parse(TovikProtocol::getSuccessMessage());

    leave({{"command", "unsubscribe"}});
    ASSERT_TRUE(supernode_.waitUntil([&] { return !supernode_.hasPipeOf("dave"); }));
    EXPECT_EQ(sendSealed("c1"), json::parse(TovikProtocol::getErrorMessage("invalid")));
    alice_->pipeSend(request("alice", "c2", {{"command", "alert"}, {"message", "call me"}, {"to", "dave"}}));
    EXPECT_EQ(bodyOf(alice_->readPipe()), success);
    EXPECT_EQ(offline_.keptFor("dave"), 1u);
    EXPECT_EQ(offline_.messages().at(0).value("refused", ""), "invalid");

    leave({{"command", "status_update"}, {"status", "online"}});
    ASSERT_TRUE(supernode_.waitUntil([&] { return !supernode_.hasPipeOf("dave"); }));
    EXPECT_EQ(sendSealed("c3"), success);
    EXPECT_EQ(offline_.keptFor("dave"), 2u);
}

// A voice message for a user without a pipe waits with its audio, whether a
// packet came to his relay as a datagram or through the sender's pipe; he is
// handed the begin on its sender's behalf, and only once he took it the packets
// and the end. An end without a kept begin is refused.
TEST_F(OfflineMessagesTest, AVoiceMessageForAUserWithoutAPipeWaitsWithItsAudio) {
    const std::string daves = relays_.locationOf("dave");
    const json success = json::parse(TovikProtocol::getSuccessMessage());
    EXPECT_EQ(sendRoutedFromAlice(daves, "e0", {{"command", "end_message"}, {"message_id", "6"}}),
              json::parse(TovikProtocol::getErrorMessage("unknown")))
        << "an end without its begin";
    const json begin = {{"command", "message"}, {"message_id", "7"}, {"codec", "opus"}, {"uid", "u-7"}};
    ASSERT_EQ(sendRoutedFromAlice(daves, "b1", begin), success);
    const Bytes first = {1, 2, 3}, second = {4, 5, 6, 7};
    Bytes datagram;
    const auto header = AudioPacketHeader::make(7, 0, int64_t(first.size())).encode();
    datagram.insert(datagram.end(), header.begin(), header.end());
    datagram.insert(datagram.end(), first.begin(), first.end());
    alice_->datagramTo(daves, datagram);
    // The relay echoes a keep-alive sent after it once the datagram was taken.
    alice_->datagramTo(daves, bytesOf("RL"));
    ASSERT_TRUE(alice_->readDatagram(test::kHangBoundSeconds));
    pipeVoiceFromAlice(daves, 7, 1, second);
    ASSERT_EQ(sendRoutedFromAlice(daves, "e1", {{"command", "end_message"}, {"message_id", 7}, {"size", 2}}), success);
    EXPECT_EQ(offline_.keptFor("dave"), 1u) << "the packets and the end join their begin";

    FakeClient dave(supernode_, "dave");
    askForStored(dave, "dave");
    std::string sender;
    const auto handed = dave.readPipe();
    ASSERT_TRUE(handed);
    json relayed = bodyOf(handed, &sender);
    EXPECT_EQ(sender, signer_.username());
    EXPECT_EQ(relayed.value("on_behalf", ""), "alice");
    EXPECT_TRUE(relayed.contains("timestamp")) << relayed.dump();
    for (auto next = dave.readPipe(0.3); next; next = dave.readPipe(0.3))
        EXPECT_EQ(textOf(*next).find("ct:a"), std::string::npos) << "no packet before the begin is taken";
    takeBegin(dave, "dave", *handed);
    const auto voice = readVoiceUntilItsEnd(dave, 7);
    EXPECT_EQ(voice.payloads, (std::vector<Bytes>{first, second}));
    EXPECT_EQ(voice.end.value("on_behalf", ""), "alice");
    EXPECT_TRUE(offline_.messages().at(1).value("acknowledged", false)) << offline_.messages().dump();
}

// The user may come back while the sender still talks: with his pipe open before
// her end comes, or having asked for his messages already. Her end and her later
// packets still join the message and follow its begin as the store's, once he
// takes it.
TEST_F(OfflineMessagesTest, AVoiceMessageWhoseRecipientIsBackBeforeItsEndStillEndsWhole) {
    for (const bool askedBeforeTheEnd : {false, true}) {
        SCOPED_TRACE(askedBeforeTheEnd ? "asked for his messages before the end" : "back before the end");
        const std::string name = askedBeforeTheEnd ? "erin" : "dave";
        const std::string location = relays_.locationOf(name);
        const json success = json::parse(TovikProtocol::getSuccessMessage());
        const json begin = {{"command", "message"}, {"message_id", "9"}, {"codec", "opus"}, {"uid", "u-9"}};
        ASSERT_EQ(sendRoutedFromAlice(location, "b-" + name, begin), success);
        const Bytes first = {1, 2, 3}, second = {4, 5, 6, 7};
        pipeVoiceFromAlice(location, 9, 0, first);

        FakeClient back(supernode_, name);
        std::optional<Bytes> handed;
        if (askedBeforeTheEnd) {
            askForStored(back, name);
            handed = back.readPipe();
        }
        pipeVoiceFromAlice(location, 9, 1, second);
        ASSERT_EQ(sendRoutedFromAlice(location, "e-" + name, {{"command", "end_message"}, {"message_id", 9}}),
                  success);
        if (!askedBeforeTheEnd) {
            askForStored(back, name);
            handed = back.readPipe();
        }
        ASSERT_TRUE(handed);
        EXPECT_EQ(bodyOf(handed).value("command", ""), "message") << "the begin comes first";
        EXPECT_EQ(bodyOf(handed).value("on_behalf", ""), "alice");
        takeBegin(back, name, *handed);
        EXPECT_EQ(bodyOf(alice_->readPipe()), success) << "his answer to the begin reaches her";
        const auto voice = readVoiceUntilItsEnd(back, 9);
        EXPECT_EQ(voice.payloads, (std::vector<Bytes>{first, second}));
        EXPECT_EQ(voice.end.value("on_behalf", ""), "alice") << voice.end.dump();
    }
}

// A copy only its recipient's key opens waits for the key it was enciphered to:
// the one he held when it came, or the one a voice begin wrapping its message key
// names. When he asks for his messages under another (a program that ended and
// signed in anew) it is dropped and its sender hears "error_resend" at once; what
// the store reads itself, or what waits for the key he holds, is handed over.
TEST_F(OfflineMessagesTest, ACopyForAnotherKeyThanTheRecipientHoldsIsDroppedAndHandedBackAtOnce) {
    struct Case {
        const char* name;
        json body;        // null: enciphered to carol
        bool keyChanges;  // carol comes back under another key
        bool dropped;
    };
    const json begin = {{"command", "message"}, {"message_id", "7"}, {"key", "wrapped"}, {"public_key", "key-0"}};
    const Case cases[] = {
        {"enciphered, another key", nullptr, true, true},
        {"enciphered, the same key", nullptr, false, false},
        {"a begin wrapped to an older key", begin, false, true},
        {"a readable alert, another key", {{"command", "alert"}, {"message", "call me"}, {"to", "carol"}}, true, false},
    };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string uid = "k-" + std::to_string(++number);
        setKey("carol", "key-1");
        json body = c.body;
        if (!body.is_null()) body["uid"] = uid;
        // Routed to carol's relay; an enciphered one is named on its envelope only.
        const Bytes packet = Supernode::textPacket(
            {{"ct", "json"}, {"id", uid}, {"un", "alice"}, {"cid", "c" + uid}, {"rid", "r" + uid}},
            body.is_null() ? std::string("sealed") : body.dump());
        alice_->pipeSend(routed(relays_.locationOf("carol"), std::string(packet.begin() + 3, packet.end())));
        alice_->readPipe();
        ASSERT_EQ(offline_.keptFor("carol"), 1u);
        if (c.keyChanges) setKey("carol", "key-2");

        FakeClient carol(supernode_, "carol");
        askForStored(carol, "carol");
        bool handed = false;
        for (auto next = carol.readPipe(0.3); next; next = carol.readPipe(0.3))
            handed = handed || textOf(*next).find(uid) != std::string::npos;
        std::vector<json> receipts;
        for (auto packet = alice_->readPipe(c.dropped ? test::kHangBoundSeconds : 0.3); packet;
             packet = alice_->readPipe(0.2)) {
            const json body = bodyOf(packet);
            if (body.is_object() && body.value("command", "") == "receipt") receipts.push_back(body);
        }
        EXPECT_EQ(handed, !c.dropped);
        EXPECT_EQ(offline_.messages().back().value("dropped", false), c.dropped) << offline_.messages().dump();
        if (c.dropped) {
            EXPECT_EQ(receipts, (std::vector<json>{{{"command", "receipt"}, {"id", uid}, {"status", "error_resend"},
                                                    {"on_behalf", "carol"}}}));
        } else {
            EXPECT_TRUE(receipts.empty());
        }
        EXPECT_EQ(offline_.keptFor("carol"), 0u);
    }
}

TEST_F(OfflineMessagesTest, AScriptedRefusalAnswersTheSenderAndKeepsNothing) {
    for (const char* error : {"authorise", "inbox full", "no recipient"}) {
        offline_.setRefusal("carol", error);
        alice_->pipeSend(request("alice", error, {{"command", "alert"}, {"message", ""}, {"to", "carol"}}));
        EXPECT_EQ(bodyOf(alice_->readPipe()), json::parse(TovikProtocol::getErrorMessage(std::string(error))));
    }
    EXPECT_EQ(offline_.keptFor("carol"), 0u);
    offline_.setRefusal("carol", std::nullopt);
    alice_->pipeSend(request("alice", "c3", {{"command", "alert"}, {"message", ""}, {"to", "carol"}}));
    EXPECT_EQ(bodyOf(alice_->readPipe()), json::parse(TovikProtocol::getSuccessMessage()));
    EXPECT_EQ(offline_.counts().refused, 3u);
}

// A retried receipt sent to the supernode, enciphered for its key, reaches the
// user it names through that user's pipe, signed by the supernode on the
// sender's behalf; one for a user without a pipe is refused.
TEST_F(ClientRelaysTest, AReceiptForTheSupernodeGoesOnToItsRecipientOnBehalfOfItsSender) {
    RsaKeyPublicImpl supernodeKey;
    ASSERT_TRUE(supernodeKey.deserialize(signer_.publicKeyText()));
    const auto sendReceipt = [&](const std::string& to, const std::string& connectionId) {
        const json body = {{"command", "receipt"}, {"for", "audio"}, {"to", to}, {"id", "h-1"},
                           {"ts", 1.5},            {"status", "received"}};
        const auto bytes = JsonHelper::JSONData(body).value_or(Bytes());
        const auto key = std::make_shared<RsaKeyPublicImpl>(supernodeKey);
        const auto packet = TovikProtocol::getEncryptedPacket(0, bytes, std::string("bob"), connectionId, "f-1", false,
                                                              std::string(), "", -1, "", "", "", key, nullptr, false);
        ASSERT_TRUE(packet);
        bob_->pipeSend(*packet);
    };
    const auto answerOf = [](const Bytes& packet) {
        ProtocolParser parser;
        parser.write(packet, 0, static_cast<int64_t>(packet.size()));
        return json::parse(parser.getBodyString().value_or("null"), nullptr, false);
    };

    sendReceipt("alice", "c-1");
    const auto relayed = alice_->readPipe();
    ASSERT_TRUE(relayed);
    ProtocolParser parser;
    parser.write(*relayed, 0, static_cast<int64_t>(relayed->size()));
    ASSERT_TRUE(parser.isDone());
    EXPECT_EQ(parser.username(), signer_.username());
    EXPECT_NE(textOf(*relayed).find("\nsign:"), std::string::npos);
    const auto body = json::parse(parser.getBodyString().value_or("null"));
    EXPECT_EQ(body["on_behalf"], "bob");
    EXPECT_EQ(body["id"], "h-1");
    EXPECT_EQ(body["status"], "received");
    const auto answer = bob_->readPipe();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answerOf(*answer), (json{{"status", "success"}}));

    sendReceipt("carol", "c-2");
    const auto refused = bob_->readPipe();
    ASSERT_TRUE(refused);
    EXPECT_EQ(answerOf(*refused), (json{{"error", "no recipient"}}));
    EXPECT_EQ(receipts_.relayed().size(), 1u);
}

TEST(LinkShaperTest, TheSwitchesDecideBySeedAndCountWhatTheyDid) {
    struct Case {
        LinkFaults faults;
        double lostShare;
        double duplicatedShare;
        double leastMs;
        double mostMs;
    };
    const std::vector<Case> cases = {
        {{.seed = 1}, 0, 0, 0, 0},
        {{.seed = 2, .loss = 0.05}, 0.05, 0, 0, 0},
        {{.seed = 3, .delayMs = 10, .jitterMs = 40}, 0, 0, 10, 50},
        {{.seed = 4, .duplicate = 0.5}, 0, 0.5, 0, 0},
        {{.seed = 5, .jitterMs = 10, .reorder = 1}, 0, 0, 20, 30},
    };
    for (const auto& c : cases) {
        LinkShaper shaper;
        shaper.setFaults(c.faults);
        std::vector<std::vector<double>> decided;
        for (int i = 0; i < 2000; ++i) decided.push_back(shaper.next());
        const auto counts = shaper.counts();
        EXPECT_EQ(counts.packets, 2000);
        EXPECT_NEAR(double(counts.lost) / 2000, c.lostShare, 0.02) << c.faults.seed;
        EXPECT_NEAR(double(counts.duplicated) / 2000, c.duplicatedShare, 0.04) << c.faults.seed;
        for (double ms : counts.addedMs) {
            EXPECT_GE(ms, c.leastMs) << c.faults.seed;
            EXPECT_LE(ms, c.mostMs) << c.faults.seed;
        }
        // The same seed decides the same again.
        shaper.setFaults(c.faults);
        for (int i = 0; i < 50; ++i) EXPECT_EQ(shaper.next(), decided[size_t(i)]) << c.faults.seed;
    }
}

TEST(LinkShaperTest, AStreamLosesNothingAndKeepsItsOrder) {
    LinkShaper shaper;
    shaper.setFaults({.seed = 6, .loss = 0.2, .delayMs = 10, .jitterMs = 40, .reorder = 0.5, .duplicate = 0.5});
    double lastDueAt = 0;
    for (int i = 0; i < 500; ++i) {
        const double now = i * 0.005;  // a packet every 5 ms
        const double delay = shaper.nextOnStream(now);
        EXPECT_GE(delay, 0.010) << i;
        EXPECT_GE(now + delay, lastDueAt) << i << ": overtook the packet ahead";
        lastDueAt = now + delay;
    }
    const auto counts = shaper.counts();
    EXPECT_EQ(counts.lost, 0);
    EXPECT_EQ(counts.duplicated, 0);
    EXPECT_NEAR(double(counts.retransmitted) / 500, 0.2, 0.05);
    const double longest = *std::max_element(counts.addedMs.begin(), counts.addedMs.end());
    EXPECT_GE(longest, 10 + LinkShaper::kRetransmitMs);
}

}  // namespace
}  // namespace tovik::testnet
