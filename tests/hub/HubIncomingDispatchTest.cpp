// The incoming dispatch: the rows in their order, bulk commands, the commands
// whose sender the hub verifies, supernode pushes, and answers through the
// transport to a contact's addresses or, for what the supernode relayed, back
// through the pipe.
#include "hub/TovikClient.h"

#include "hub/HubIncomingDispatchFixture.h"
#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "foundation/RsaKeysImpl.h"
#include "foundation/Version.h"
#include "kit/log/Log.h"
#include "kit/runloop/RunLoop.h"
#include "wire/ProtocolParser.h"
#include "wire/CurrentSupernode.h"
#include "testnet/ContactPeer.h"
#include "testnet/SubscribeAnswerer.h"
#include "foundation/NetworkAddress.h"
#include "transport/QAsyncSocket.h"
#include "transport/Server.h"

#include "hub/requests/ScriptedConnection.h"
#include "wire/PacketStreams.h"
#include "support/Eventually.h"
#include "support/FixedSupernode.h"

#include <gtest/gtest.h>

namespace tovik {
namespace {

using Variant = IncomingCommandTable::Variant;
using test::HubIncomingDispatch;

// Hands packets to the hub and reads back what its dispatch did: which handlers ran, what was
// logged and what was sent on the connection. Cases on the plain fixture call onIncomingConnection
// with packetFrom, where the user name and the signing key are chosen apart, so a forged sender is
// a name with another's key. Plain handlers leave their command and id in handled, the verified
// family leaves records in verified, and both lists grow until a case clears them. The later
// fixture puts the transport engine between the hub and a test supernode, so its cases wait for
// arrivals before they read results.
TEST(IncomingCommandTable, RowsAreTriedInOrderByExactNameAndTheirTests) {
    IncomingCommandTable table;
    struct Case {
        const char* what;
        std::string command;
        nlohmann::json body;
        std::optional<Variant> variant;
        bool supernodeSigned;
    };
    const std::vector<Case> cases = {
        {"a plain row", "message", {}, Variant::Any, false},
        {"case counts", "ALERT", {}, std::nullopt, false},
        {"a receipt for a picture", "receipt", {{"for", "image"}}, Variant::ReceiptForPicture, false},
        {"a receipt for anything else", "receipt", {{"for", "images"}}, Variant::Any, false},
        {"a receipt without for", "receipt", {}, Variant::Any, false},
        {"a picture to a channel", "image", {{"channel", true}}, Variant::PictureToChannel, false},
        {"a picture to a user", "image", {{"channel", false}}, Variant::Any, false},
        {"a picture without channel", "image", {}, Variant::Any, false},
        {"a list edit's echo", "add_contact", {}, Variant::Any, true},
        {"an unreliable connection", "connection_unreliable", {}, Variant::Any, true},
        {"a push", "push", {}, Variant::Any, true},
        {"no such row", "ping", {}, std::nullopt, false},
    };
    for (const auto& c : cases) {
        // The body picks between rows of one name: a receipt whose for is exactly "image" gets
        // ReceiptForPicture, while "images", or no for at all, falls to the Any row. A missing
        // member must therefore not make the lookup fail.
        const auto row = table.find(c.command, c.body);
        ASSERT_EQ(row.has_value(), c.variant.has_value()) << c.what;
        if (!row) continue;
        EXPECT_EQ(row->variant, *c.variant) << c.what;
        EXPECT_EQ(row->supernodeSigned, c.supernodeSigned) << c.what;
    }
    EXPECT_FALSE(table.add("ping", [](TovikClient&, const auto&, const auto&, const auto&) {}));
}

TEST_F(HubIncomingDispatch, BulkCommandsAreUnpackedInOrderAlsoWhenNested) {
    // The inner bulk command is opened at its own place in the list, so 2 runs between 1 and 3.
    // The string, which is no command object, is skipped without ending the rest.
    const nlohmann::json bulk = {
        {"command", "bulk_command"},
        {"commands",
         {{{"command", "message"}, {"id", "1"}},
          {{"command", "bulk_command"}, {"commands", {{{"command", "status_update"}, {"id", "2"}}}}},
          "no dictionary",
          {{"command", "message"}, {"id", "3"}}}}};
    hub->onIncomingConnection(kNoConnection, packetFrom("bob", bulk));
    EXPECT_EQ(handled, (std::vector<std::string>{"message:1", "status_update:2", "message:3"}));

    handled.clear();
    // commands is a string here instead of an array: nothing runs, not even the message it names.
    hub->onIncomingConnection(kNoConnection, packetFrom("bob", {{"command", "bulk_command"}, {"commands", "message"}}));
    EXPECT_TRUE(handled.empty());
}

TEST_F(HubIncomingDispatch, BulkCommandsNestedPastEightLevelsAreDropped) {
    // Wraps one message in the given number of bulk commands: nested(2) is a bulk command holding
    // a bulk command holding message 2. The id repeats the depth, so handled tells which packet
    // got through.
    const auto nested = [](int levels) {
        nlohmann::json body = {{"command", "message"}, {"id", std::to_string(levels)}};
        for (int i = 0; i < levels; ++i) body = {{"command", "bulk_command"}, {"commands", {body}}};
        return body;
    };
    hub->onIncomingConnection(kNoConnection, packetFrom("bob", nested(8)));
    EXPECT_EQ(handled, std::vector<std::string>{"message:8"});
    kit::log::Capture capture;
    // Nine is the first depth past the limit and 200 lies far beyond it. The count below stays at
    // the one message from depth 8, so the innermost message of neither packet is run.
    hub->onIncomingConnection(kNoConnection, packetFrom("bob", nested(9)));
    hub->onIncomingConnection(kNoConnection, packetFrom("bob", nested(200)));
    EXPECT_EQ(handled.size(), 1u);
    EXPECT_TRUE(capture.contains("[QC] onBulkCommand: nested deeper than 8, dropped"));
}

TEST_F(HubIncomingDispatch, SupernodeSignedRowsRunOnlyForTheCurrentSupernodesSignature) {
    record("add_contact");
    const nlohmann::json edit = {{"command", "add_contact"}, {"id", "e"}};
    {
        // The capture lives only in this block, so the claim that no error is logged covers the
        // packet in bob's own name and not the forged one that follows.
        kit::log::Capture capture;
        hub->onIncomingConnection(kNoConnection, packetFrom("bob", edit, bobPair.get()));
        EXPECT_TRUE(capture.texts(kit::log::Error).empty()) << "another sender's edit is dropped without a log line";
    }
    // The supernode's name with bob's signature: the name alone does not open the row. The handler
    // runs for the next packet, where name and key both belong to the current supernode.
    hub->onIncomingConnection(kNoConnection, packetFrom(kSupernodeName, edit, bobPair.get()));
    EXPECT_TRUE(handled.empty());
    hub->onIncomingConnection(kNoConnection, packetFrom(kSupernodeName, edit, supernodePair.get()));
    EXPECT_EQ(handled, std::vector<std::string>{"add_contact:e"});
}

// Each case fails a check and must end with no handler run and no reply on its connection. A
// direct command is checked against the key of the contact it names as sender. One with on_behalf
// is checked against the supernode's key, so bob's own signature does not carry an alert relayed
// in his name.
TEST_F(HubIncomingDispatch, TheVerifiedFamilyDropsEveryCommandThatFailsACheckUnanswered) {
    struct Case {
        const char* what;
        std::string username;
        nlohmann::json body;
        const RsaKeyPairImpl* signer;
        // Null where the case makes no claim about the log, as for an alert that comes from a
        // channel.
        const char* log;
    };
    const std::vector<Case> cases = {
        {"no user name", "", {{"command", "alert"}}, bobPair.get(), "(missing username)"},
        {"a channel alert without author", "news", {{"command", "channel_alert"}, {"channel", "news"}},
         newsPair.get(), "((missing author) from channel news"},
        {"no signature", "bob", {{"command", "alert"}}, nullptr, "(missing signature) from user [bob]"},
        {"an unknown sender", "eve", {{"command", "alert"}}, bobPair.get(), "(unknown sender) from user  eve"},
        {"no key yet", "kim", {{"command", "alert"}}, bobPair.get(), "(missing contact key) from user kim"},
        {"a forged signature", "bob", {{"command", "alert"}}, newsPair.get(), "(invalid signature) from user bob"},
        {"an offline command without sender", kSupernodeName, {{"command", "alert"}, {"on_behalf", ""}},
         supernodePair.get(), "(missing sender) from sn vozudove1"},
        {"an offline command not signed by the supernode", kSupernodeName,
         {{"command", "alert"}, {"on_behalf", "bob"}}, bobPair.get(), "(invalid sn signature) from sn vozudove1"},
        {"an alert from a channel", "news", {{"command", "alert"}, {"channel", true}, {"author", "al"}},
         newsPair.get(), nullptr},
        {"a channel alert from a user", "bob", {{"command", "channel_alert"}, {"author", "al"}}, bobPair.get(),
         "(unknown sender) from channel"},
    };
    for (const auto& c : cases) {
        auto connection = std::make_shared<testing::ScriptedConnection>();
        kit::log::Capture capture;
        hub->onIncomingConnection(connection, packetFrom(c.username, c.body, c.signer));
        EXPECT_TRUE(verified.values().empty()) << c.what;
        EXPECT_TRUE(connection->sent().empty()) << c.what;
        if (c.log) {
            EXPECT_TRUE(capture.contains(c.log)) << c.what;
        }
    }
}

// A stored message that the supernode's signature no longer covers (changed on
// its way) is lost here: its sender and id are logged.
TEST_F(HubIncomingDispatch, AStoredMessageDroppedForItsSignatureIsNamedBySenderAndId) {
    kit::log::Capture capture;
    // The supernode is the named sender but bob's key signs, which gives a signature that does not
    // fit. on_behalf supplies the name in the log line, and cid-7 is the id the fixture puts on
    // its packets.
    const nlohmann::json location = {{"command", "send_location"}, {"on_behalf", "bob"}};
    hub->onIncomingConnection(kNoConnection, packetFrom(kSupernodeName, location, bobPair.get()));
    EXPECT_TRUE(verified.values().empty());
    EXPECT_TRUE(capture.contains("Dropped the stored send_location of bob (id cid-7)"));
}

// The accepted side of the checks above. The reply is verified against this client's own public
// key, so it has to be signed whether the command came from the contact or through the supernode.
TEST_F(HubIncomingDispatch, VerifiedCommandsReachTheirHandlerAndAreAnsweredSigned) {
    struct Case {
        const char* what;
        std::string username;
        nlohmann::json body;
        const RsaKeyPairImpl* signer;
        Kind kind;
        // The contact the handler is given. For a relayed command this is the on_behalf name, bob,
        // and not the packet's user name, which is the supernode's.
        std::string sender;
        bool fromSupernode;
        std::string author;
    };
    const std::vector<Case> cases = {
        {"an alert from a user", "bob", {{"command", "alert"}}, bobPair.get(), Kind::Alert, "bob", false, ""},
        {"a channel alert with its author", "news", {{"command", "channel_alert"}, {"author", "al"}},
         newsPair.get(), Kind::Alert, "news", false, "al"},
        {"a receipt without for", "bob", {{"command", "receipt"}}, bobPair.get(), Kind::Receipt, "bob", false, ""},
        {"an invitation", "bob", {{"command", "conversation_invite"}}, bobPair.get(), Kind::ConversationInvite,
         "bob", false, ""},
        {"a location", "bob", {{"command", "send_location"}}, bobPair.get(), Kind::SendLocation, "bob", false, ""},
        {"an offline alert relayed by the supernode", kSupernodeName, {{"command", "alert"}, {"on_behalf", "bob"}},
         supernodePair.get(), Kind::Alert, "bob", true, ""},
        // The store's word for a recipient who could not take a stored copy.
        {"a receipt the supernode gives on behalf of its recipient", kSupernodeName,
         {{"command", "receipt"}, {"status", "error_resend"}, {"on_behalf", "bob"}}, supernodePair.get(),
         Kind::Receipt, "bob", true, ""},
    };
    for (const auto& c : cases) {
        verified.clear();
        auto connection = std::make_shared<testing::ScriptedConnection>();
        hub->onIncomingConnection(connection, packetFrom(c.username, c.body, c.signer));
        ASSERT_EQ(verified.values().size(), 1u) << c.what;
        EXPECT_EQ(verified.values()[0].kind, c.kind) << c.what;
        EXPECT_EQ(verified.values()[0].contact->name(), c.sender) << c.what;
        EXPECT_EQ(verified.values()[0].fromSupernode, c.fromSupernode) << c.what;
        EXPECT_EQ(verified.values()[0].author, c.author) << c.what;
        ASSERT_EQ(connection->sent().size(), 1u) << c.what;
        const auto reply = testing::parsedPacket(connection->sent()[0]);
        EXPECT_EQ(*reply->getJson(), nlohmann::json({{"status", "success"}})) << c.what;
        EXPECT_TRUE(reply->verifySignature(ownPair->getKeyPublic())) << c.what;
    }
    // A receipt for a picture skips the verified family.
    verified.clear();
    // Signed by bob and so fit for the verified family, but for is image, which selects the
    // ReceiptForPicture row, and nothing arrives in verified.
    hub->onIncomingConnection(kNoConnection, packetFrom("bob", {{"command", "receipt"}, {"for", "image"}}, bobPair.get()));
    EXPECT_TRUE(verified.values().empty());
}

// A request enciphered to a key this client does not hold (an earlier session's)
// is never read: it is logged with its sender and id, and refused to a sender
// whose signature shows who it is, so that the sender sends it again or shows it
// failed; a sender it cannot vouch for hears nothing.
TEST_F(HubIncomingDispatch, ARequestSealedToAnotherKeyIsLoggedAndRefusedToASenderWhoseSignatureHolds) {
    // One key pair with two uses: every request here is enciphered to its public key, which the
    // hub's own pair cannot open, and the last two cases are also signed with it.
    const auto stranger = std::make_shared<RsaKeyPairImpl>(1024);
    const struct {
        const char* username;
        std::shared_ptr<RsaKeyPairImpl> signer;
        // The first bob and the supernode sign with the keys the hub knows for them. kim has no
        // key on record and the second bob is signed by the stranger, so neither of those two gets
        // an answer.
        bool answered;
    } cases[] = {{"bob", bobPair, true}, {kSupernodeName, supernodePair, true}, {"kim", stranger, false},
                 {"bob", stranger, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.username + std::string(c.answered ? " answered" : " unanswered"));
        // The packet takes its signature from the installed client key pair, so the sender's pair
        // stands in while it is built.
        ClientKeyPairSource::install(std::make_shared<testing::FixedKeyPair>(c.signer));
        const auto packet = TovikProtocol::getEncryptedPacket(
            0, std::optional(testing::bytes(R"({"command":"alert","to":"ann"})")), c.username, "cid-9", "rid-9", true,
            std::nullopt, "", -1, "", "", "", stranger->getKeyPublic(), nullptr, false);
        // The hub's own pair has to be back before the request comes in, or the hub would receive
        // and answer it with the sender's key.
        ClientKeyPairSource::install(std::make_shared<testing::FixedKeyPair>(ownPair));
        ASSERT_TRUE(packet);
        kit::log::Capture capture;
        verified.clear();
        auto connection = std::make_shared<testing::ScriptedConnection>();
        hub->onIncomingConnection(connection, std::shared_ptr<ProtocolParser>(testing::parsedPacket(*packet)));
        EXPECT_TRUE(verified.values().empty());
        EXPECT_TRUE(capture.contains("cannot open the request from " + std::string(c.username) + " (id cid-9)"));
        ASSERT_EQ(connection->sent().size(), c.answered ? 1u : 0u);
        if (!c.answered) continue;
        const auto reply = testing::parsedPacket(connection->sent()[0]);
        EXPECT_EQ(*reply->getJson(), nlohmann::json({{"error", "invalid"}}));
    }
}

TEST_F(HubIncomingDispatch, AChannelKnownOnlyAsAGroupChannelIsASenderInTheEnterpriseEditionOnly) {
    auto club = std::make_shared<Channel>(ContactTypeGroupChannel);
    club->setName("club");
    club->setPublicKey(newsPair->getKeyPublic());
    hub->getContactList()->add(club);
    const nlohmann::json alert = {{"command", "channel_alert"}, {"author", "al"}};
    for (bool enterprise : {false, true}) {
        // The edition is a process-wide setting, switched between two equal packets. Both are
        // signed with the key the channel holds, so the edition alone decides. It goes back to
        // false after the loop.
        Version::setMesh(enterprise);
        verified.clear();
        hub->onIncomingConnection(kNoConnection, packetFrom("club", alert, newsPair.get()));
        ASSERT_EQ(verified.values().size(), enterprise ? 1u : 0u) << enterprise;
        if (enterprise) {
            EXPECT_EQ(verified.values()[0].contact, club);
        }
    }
    Version::setMesh(false);
}

TEST_F(HubIncomingDispatch, AFeatureFlagsPushThatChangesTheFlagsIsAnnouncedAndTheStatusSentAgain) {
    class Recording : public EventListener {
    public:
        void onEvent(const std::shared_ptr<const Event>& event) override {
            if (event->type() == EVENT_FEATURE_FLAGS_CHANGED) ++announced;
        }
        int announced = 0;
    };
    const auto listener = std::make_shared<Recording>();
    hub->addListener(listener);
    // The status goes out on the command thread, whose supernode stage installs
    // itself: the test's stands in for it again.
    hub->start();
    // Once supernodes() is non-null the stage is in place. A fixed supernode installed earlier
    // could be replaced by the stage's own, and the pushes signed with supernodePair would then
    // fail the signature check.
    ASSERT_TRUE(test::eventually([&] { return hub->supernodes() != nullptr; }));
    CurrentSupernode::install(std::make_shared<test::FixedSupernode>(kSupernodeName, supernodePair->getKeyPublic()));
    hub->setSignedIn(true);
    struct Case {
        const char* what;
        nlohmann::json flags;
        // The flags after the push. With f 0 and foff 128 they are 219 with bit 128 cleared, 219 -
        // 128 = 91. The empty push brings 219 back, so each push is worked out afresh and not
        // taken off the last result. The second case is unchanged only because the first has just
        // set 91.
        int64_t featureFlags;
        bool changed;
    };
    const std::vector<Case> cases = {
        {"conversations and phone verification off", {{"f", 0}, {"foff", 128}}, 91, true},
        {"the same again", {{"f", 0}, {"foff", 128}}, 91, false},
        {"no members: phone verification back", nlohmann::json::object(), 219, true},
    };
    for (const auto& c : cases) {
        listener->announced = 0;
        kit::log::Capture capture;
        auto body = c.flags;
        body["command"] = "push";
        body["action"] = "update_feature_flags";
        hub->onIncomingConnection(kNoConnection, packetFrom(kSupernodeName, body, supernodePair.get()));
        kit::RunLoop::main()->runUntilIdle();
        EXPECT_EQ(hub->getFeatureFlags(), c.featureFlags) << c.what;
        EXPECT_EQ(listener->announced, c.changed ? 1 : 0) << c.what;
        // Queued, or left to the same command still waiting at the head of the queue.
        EXPECT_EQ(capture.contains("UPDATE_STATUS 15"), c.changed) << c.what;
        // Logged for an unchanged push as well, and with 0 for a member that the push lacks.
        EXPECT_TRUE(capture.contains("Updating client features. f: " + std::to_string(c.flags.value("f", 0)) +
                                     ", foff: " + std::to_string(c.flags.value("foff", 0))))
            << c.what;
    }
}

// The transport engine with the hub as its sink, against a supernode of the test
// network with the pipe to it installed.
class HubIncomingOverTheTransport : public HubIncomingDispatch {
protected:
    // The steps build on each other: the supernode has a port to connect to only once it has
    // started, the socket is made on the running engine, and it becomes the pipe only after the
    // supernode has accepted the connection.
    void SetUp() override {
        HubIncomingDispatch::SetUp();
        ASSERT_TRUE(supernode_.start());
        Server::get()->startWithUsername("ann", hub, nullptr, 0, false, "cookie", false, false);
        auto pipe = QAsyncSocket::create(Server::get());
        NetworkAddress address("127.0.0.1", supernode_.tcpPort(), true);
        ASSERT_TRUE(pipe->connectTo(address, 5));
        ASSERT_TRUE(supernode_.waitUntil([&] { return supernode_.tcpConnectionsAccepted() > 0; }));
        Server::get()->setSocketTcpPipe(pipe);
    }
    // The engine stops first, so that it no longer works on the pipe when the supernode at the far
    // end goes away.
    void TearDown() override {
        Server::get()->stop();
        supernode_.stop();
        HubIncomingDispatch::TearDown();
    }
    // The json requests that reached the supernode with this connection id.
    std::vector<testnet::ReceivedRequest> requestsWith(const std::string& connectionId) const {
        std::vector<testnet::ReceivedRequest> found;
        for (const auto& request : supernode_.requests())
            if (request.connectionId == connectionId) found.push_back(request);
        return found;
    }

    testnet::Supernode supernode_;
};

TEST_F(HubIncomingOverTheTransport, AnAnswerToAnAddressRankedAboveTenGoesOverTcpToo) {
    struct Case {
        // Ten itself is not above ten: rank 40 gives an answer over UDP and a routed one through
        // the pipe, rank 10 the UDP answer alone.
        int rank;
        bool viaPipeToo;
    };
    for (const Case c : {Case{40, true}, Case{10, false}}) {
        const std::string id = "cid-" + std::to_string(c.rank);
        // The only address bob is given is the supernode's UDP port, so the direct answer lands
        // where the test can see it.
        auto address = std::make_shared<NetworkAddress>("127.0.0.1", supernode_.udpPort(), false);
        address->setRank(c.rank);
        auto locations = std::make_shared<Contact::AddressQueue>();
        locations->add(address);
        bob->setLocations(locations);
        const std::shared_ptr<ProtocolParser> request = testing::parsedPacket(
            testnet::SubscribeAnswerer::signedPacket(bobPair.get(), "bob", id, "rid", R"({"command":"alert"})"));
        // Taken before the reply, since the count runs on from the round with rank 40, which has
        // already added a routed packet.
        const size_t routedBefore = supernode_.routedPackets().size();
        hub->replyWithMessage(bob, nullptr, request, std::nullopt);
        ASSERT_TRUE(supernode_.waitUntil([&] { return !requestsWith(id).empty(); })) << c.rank;
        EXPECT_FALSE(requestsWith(id)[0].viaPipe) << c.rank;
        if (c.viaPipeToo) {
            EXPECT_TRUE(supernode_.waitUntil([&] { return supernode_.routedPackets().size() > routedBefore; }));
        } else {
            EXPECT_EQ(supernode_.routedPackets().size(), routedBefore) << c.rank;
        }
    }
}

TEST_F(HubIncomingOverTheTransport, AnAlertFromAPeerIsAnsweredToItsReplyToAddress) {
    testnet::ContactPeer peer("bob", bobPair);
    ASSERT_TRUE(peer.start());
    peer.setBehaviour(testnet::ContactPeer::Behaviour::ConfirmOnly);
    peer.sendCommand("127.0.0.1", Server::get()->localPort(), {{"command", "alert"}}, "p-1");
    // The answer reaches the peer as a request of its own, carrying the connection id p-1 that the
    // alert was sent with. The test waits for it before reading verified, because the exchange
    // runs over the network.
    ASSERT_TRUE(peer.waitForRequests(1));
    ASSERT_EQ(verified.values().size(), 1u);
    EXPECT_EQ(verified.values()[0].contact, bob);
    EXPECT_FALSE(verified.values()[0].fromSupernode);
    const auto answer = peer.requests()[0];
    EXPECT_EQ(answer.connectionId, "p-1");
    EXPECT_TRUE(answer.signedBySender);
    EXPECT_EQ(answer.body, nlohmann::json({{"status", "success"}}));
}

TEST_F(HubIncomingOverTheTransport, AnOfflineAlertTheSupernodeRelayedIsAnsweredThroughThePipe) {
    testnet::SubscribeAnswerer identity(supernode_, kSupernodeName);
    // The alert below is signed with identity's key and not with supernodePair. The hub has to
    // know that key as the current supernode's, or it drops the relayed command for an invalid
    // signature.
    CurrentSupernode::install(std::make_shared<test::FixedSupernode>(kSupernodeName, identity.publicKey()));
    const nlohmann::json alert = {{"command", "alert"}, {"on_behalf", "bob"}};
    ASSERT_TRUE(supernode_.sendToPipe(identity.signedPacket(alert, "c-off", "r-off")));
    ASSERT_TRUE(supernode_.waitUntil([&] { return !requestsWith("c-off").empty(); }));
    ASSERT_EQ(verified.values().size(), 1u);
    EXPECT_TRUE(verified.values()[0].fromSupernode);
    EXPECT_EQ(verified.values()[0].contact, bob);
    const auto answer = requestsWith("c-off")[0];
    EXPECT_TRUE(answer.viaPipe);
    EXPECT_EQ(nlohmann::json::parse(answer.body), nlohmann::json({{"status", "success"}}));
}

}  // namespace
}  // namespace tovik
