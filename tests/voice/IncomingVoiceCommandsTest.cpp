// The hub's "message", "end_message" and "connection_unreliable" handlers: what
// each outcome answers (signed, on the connection it came on) and logs.
#include "hub/TovikClient.h"

#include "hub/Recents.h"
#include "voice/IncomingVoiceCommandsFixture.h"
#include "audio/CodecId.h"
#include "contacts/Channel.h"
#include "contacts/ChannelUser.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "foundation/AesKey.h"
#include "foundation/CryptoImpl.h"
#include "foundation/RsaKeysImpl.h"
#include "hub/Command.h"
#include "hub/CommandValue.h"
#include "kit/log/Log.h"
#include "requests/CachedCommandList.h"
#include "voice/MessageInContext.h"
#include "voice/MessageManager.h"
#include "voice/MessageOutContext.h"
#include "voice/MessageTunnel.h"

#include "support/Eventually.h"

#include <gtest/gtest.h>

namespace tovik {
namespace {

using test::DispatchCase;
using test::IncomingVoiceCommandsTest;

// Runs packets through the fixture's dispatch(), which gives the hub a fresh connection, hands it
// the signed packet and reads back the last body sent, or null when the hub stays silent. A log
// capture around the dispatch shows which check decided the outcome, and lookups in the engine
// then show whether a message or tunnel was created. The rows of a table share one hub and run in
// order, so state left by one row is there for the next. The first tests cover messages, their
// ends and the connection warning, the later ones the tunnel commands.
TEST_F(IncomingVoiceCommandsTest, EachOutcomeOfAMessageIsAnsweredAndLogged) {
    // An id already taken by another contact: the engine refuses it.
    ASSERT_EQ(hub_->getMessageManager()->onMessageInBegin(news_, nullptr, 55, kCodecOpus, std::nullopt, 60, 0, nullptr,
                                                          std::nullopt, nullptr, 0, std::nullopt, std::nullopt, false),
              MessageManager::InBeginAccepted);
    // The rows use different ids so that the lookups after the run can tell them apart. A null
    // passed to with() erases the field, which is how the codec goes missing. A bad signature gets
    // no reply at all, while a correctly signed but unusable packet gets an error. In the stored
    // delivery the supernode is the sender and signer, and on_behalf names the real author; its
    // timestamp lies 30 seconds before the manual clock's 1e9.
    const std::vector<DispatchCase> cases = {
        {"accepted", "bob", message(4), bobPair_.get(), kSuccess, nullptr},
        {"an id as text", "bob", message("12"), bobPair_.get(), kSuccess, nullptr},
        {"no key: in the clear", "bob", message(13), bobPair_.get(), kSuccess, nullptr},
        {"an unknown sender", "eve", message(5), bobPair_.get(), error("authorise"), "from unknown user eve"},
        {"a forged signature", "bob", message(6), leePair_.get(), nullptr, "valid Signature: No"},
        {"no codec", "bob", with(message(7), {{"codec", nullptr}}), bobPair_.get(), error("invalid"), "malformed"},
        {"an empty id", "bob", message(""), bobPair_.get(), error("invalid"), "malformed"},
        {"an unsupported codec", "bob", with(message(8), {{"codec", "g729"}}), bobPair_.get(),
         error("unsupported codec"), "unsupported codec g729"},
        {"a key that does not unwrap", "bob", with(message(9), {{"key", "AAAA"}}), bobPair_.get(), error("invalid"),
         "with invalid key"},
        {"a disconnected channel", "old", with(message(10), {{"channel", true}}), oldPair_.get(), error("busy"),
         "from disconnected"},
        {"refused by the engine", "bob", message(55), bobPair_.get(), error("busy"), "(too many)"},
        {"a stored delivery", kSupernodeName, with(message(11), {{"on_behalf", "lee"}, {"timestamp", 1e9 - 30}}),
         supernodePair_.get(), kSuccess, "Offline message from lee"},
    };
    expectAnswers(cases);
    const auto engine = hub_->getMessageManager();
    // The id sent as the text "12" has to be found under the number 12. The second loop shows that
    // a refused begin leaves no message behind; the row with an empty id has nothing to look up.
    for (int32_t id : {4, 12, 13, 11}) EXPECT_NE(engine->findIncoming(id), nullptr) << id;
    for (int32_t id : {5, 6, 7, 8, 9, 10}) EXPECT_EQ(engine->findIncoming(id), nullptr) << id;
    // Bob's refused begin must not have taken id 55 over from the channel that began it first.
    EXPECT_TRUE(engine->findIncoming(55)->getContact()->isSame(news_));
    drain();
}

TEST_F(IncomingVoiceCommandsTest, AnUntrustedAuthorsMessageToAModeratedChannelGoesToTheAdminSubchannel) {
    const auto modsPair = std::make_shared<RsaKeyPairImpl>(1024);
    auto mods = Channel::initWithName("mods", true, true);  // the user's own: a moderator's view
    mods->setChannelOptions(ChannelOptionKurat);
    // Packets from the channel are signed with the channel's own key, not the author's. Without a
    // key set here the hub could not verify them, and the message would not be answered at once.
    mods->setPublicKey(modsPair->getKeyPublic());
    mods->setStatus(ContactStatusOnline);
    hub_->getContactList()->add(mods);
    struct Case {
        int32_t id;
        int role;
        const char* subChannel;
        const char* addressee;
    };
    // Both rows have the same author and channel, so the role alone decides. Role 0 puts message
    // 40 into "admin" with al as the channel user; role 1 leaves message 41 with neither.
    for (const Case& c : {Case{40, 0, "admin", "al"}, Case{41, 1, "", ""}}) {
        EXPECT_EQ(dispatch("mods", with(message(c.id), {{"channel", true}, {"author", "al"}, {"role", c.role}}),
                           modsPair.get()),
                  kSuccess)
            << c.id;
        const auto received = hub_->getMessageManager()->findIncoming(c.id);
        ASSERT_NE(received, nullptr) << c.id;
        EXPECT_EQ(received->getAuthorName(), "al");
        // An absent subchannel compares as an empty string here, and the next check treats an
        // absent channel user the same way.
        EXPECT_EQ(received->subChannel().value_or(""), c.subChannel) << c.id;
        EXPECT_EQ(received->channelUser() ? received->channelUser()->name() : "", c.addressee) << c.id;
    }
    drain();
}

TEST_F(IncomingVoiceCommandsTest, AStoredDeliveryIsListedInTheRecentsOnlyOnceTheSupernodeVouchedForIt) {
    // Forged: signed by someone else in the supernode's name.
    EXPECT_EQ(dispatch(kSupernodeName, with(message(20), {{"on_behalf", "lee"}}), bobPair_.get()), nullptr);
    // The forged packet has to go first: the genuine one below adds lee's row, after which this
    // check could no longer tell whether the forged one had added it.
    EXPECT_FALSE(Recents::hasEntry(lee_));
    // Genuine but refused later: the row stays.
    EXPECT_EQ(dispatch(kSupernodeName, with(message(21), {{"on_behalf", "lee"}, {"codec", "g729"}}),
                       supernodePair_.get()),
              error("unsupported codec"));
    // The row is there although the codec was refused, so the hub lists the delivery after
    // verifying the supernode's signature but before it looks at the codec.
    EXPECT_TRUE(Recents::hasEntry(lee_));
}

TEST_F(IncomingVoiceCommandsTest, AMessageFromAUserWithoutAKeyIsHeldAndAnsweredOnceTheKeyComes) {
    const auto kimPair = std::make_shared<RsaKeyPairImpl>(1024);
    EXPECT_EQ(dispatch("kim", message(30), kimPair.get()), nullptr);
    // Silence alone could also mean a dropped packet. The cached command shows that it is held,
    // and the lookup below that the engine has not been told of it yet.
    EXPECT_EQ(hub_->cachedCommandList()->size(), 1u);
    EXPECT_EQ(hub_->getMessageManager()->findIncoming(30), nullptr);

    kim_->setPublicKey(kimPair->getKeyPublic());
    hub_->cachedCommandList()->handleCachedCommandsFor(kim_, true);
    // The reply may come later than the call above, so it is polled for. It is expected on the
    // connection the packet first came on, which connection_ still holds because nothing has been
    // dispatched since.
    ASSERT_TRUE(test::eventually([&] { return !replyOf(*connection_).is_null(); }));
    EXPECT_EQ(replyOf(*connection_), kSuccess);
    EXPECT_NE(hub_->getMessageManager()->findIncoming(30), nullptr);
    drain();
}

TEST_F(IncomingVoiceCommandsTest, EachOutcomeOfAnEndIsAnsweredOrDropped) {
    const auto engine = hub_->getMessageManager();
    ASSERT_EQ(engine->onMessageInBegin(bob_, nullptr, 21, kCodecOpus, std::nullopt, 60, 0, nullptr, std::nullopt,
                                       nullptr, 0, std::nullopt, std::nullopt, false),
              MessageManager::InBeginAccepted);
    // Packet 19 is the single one to arrive. Counted from 0 it brings the message to 20 places,
    // while the end below announces a size of 40, so half is missing and bob's valid end is
    // answered with "lost packets".
    engine->onMessageInData(21, 19, std::vector<uint8_t>(20, 1));
    const nlohmann::json end = {{"command", "end_message"}, {"message_id", 21}, {"size", 40}};
    // Most refusals are silent and differ only in their log line, so the log text is what tells
    // these rows apart. "vozudove9" is handled as a supernode although it is not the current one.
    // The rows before "half the packets lost" that carry id 21 are all turned away, which leaves
    // message 21 open for bob's valid end. An end for an id the engine does not know, 77 or 78,
    // still counts as success.
    const std::vector<DispatchCase> cases = {
        {"no signature", "bob", end, nullptr, nullptr, "(missing signature)"},
        {"an id that is not a number", "bob", with(end, {{"message_id", "abc"}}), bobPair_.get(), nullptr,
         "(invalid msgId)"},
        {"a negative id", "bob", with(end, {{"message_id", "-3"}}), bobPair_.get(), nullptr, "(invalid msgId)"},
        {"a supernode without sender", "vozudove9", end, bobPair_.get(), nullptr, "(missing sender)"},
        {"not signed by the current supernode", kSupernodeName, with(end, {{"on_behalf", "bob"}}), bobPair_.get(),
         nullptr, "(invalid sn signature)"},
        {"the current supernode without sender", kSupernodeName, end, supernodePair_.get(), nullptr,
         "(unknown sender)"},
        {"an unknown sender", "eve", end, bobPair_.get(), nullptr, "(unknown sender)"},
        {"no key for the sender", "kim", end, bobPair_.get(), nullptr, "(missing contact key)"},
        {"a forged signature", "bob", end, leePair_.get(), nullptr, "(invalid signature)"},
        {"an offline channel", "old", with(end, {{"channel", "old"}}), oldPair_.get(), error("unknown"),
         "(contact is offline)"},
        {"an unknown message", "bob", with(end, {{"message_id", 77}}), bobPair_.get(), kSuccess, nullptr},
        {"half the packets lost", "bob", end, bobPair_.get(), error("lost packets"), nullptr},
        {"a stored delivery's end", kSupernodeName, with(end, {{"on_behalf", "bob"}, {"message_id", 78}}),
         supernodePair_.get(), kSuccess, nullptr},
    };
    expectAnswers(cases);
    drain();
}

TEST_F(IncomingVoiceCommandsTest, AStopRequestRelayedByTheSupernodeEndsTheOutgoingMessageAndIsAnswered) {
    const auto engine = hub_->getMessageManager();
    const auto out = MessageOutContext::initWithClient(hub_);
    out->setContact(bob_);
    out->setMessageId(33);
    // The stop is matched against the engine's current outgoing message, so the contact and id 33
    // are set to agree with the packets below.
    engine->setOutContext(out);
    const nlohmann::json stop = {{"command", "end_message"}, {"message_id", 33}};

    // Sent directly by the user it never stops the message.
    {
        // The inner scope closes this capture before the next one opens, so the line expected from
        // the relayed stop cannot be mixed up with this check. Bob's direct packet is handled as
        // the end of an incoming message 33, which does not exist, and so gets success just as an
        // unknown id does.
        kit::log::Capture capture;
        EXPECT_EQ(dispatch("bob", stop, bobPair_.get()), kSuccess);
        EXPECT_FALSE(capture.contains("Stopping outgoing message"));
    }
    kit::log::Capture capture;
    // Two things differ from the direct packet: the supernode signs it, and on_behalf names bob,
    // the contact the outgoing message goes to.
    EXPECT_EQ(dispatch(kSupernodeName, with(stop, {{"on_behalf", "bob"}}), supernodePair_.get()), kSuccess);
    EXPECT_TRUE(capture.contains("[QC]->ome Stopping outgoing message (receiving party request)"));
    drain();
}

TEST_F(IncomingVoiceCommandsTest, AnUnreliableConnectionSignsInAgainOnlyWhileSignedInAndOnlyForTheSupernode) {
    // The handler may run on the hub's command thread rather than in the test's own, hence the
    // atomic counter and the polling below.
    std::atomic<int> relogins{0};
    hub_->commandDispatchTable().add(InternalCommandId::RE_LOGIN,
                                     [&](TovikClient&, const CommandValue&) { ++relogins; });
    const nlohmann::json unreliable = {{"command", "connection_unreliable"}};
    struct Case {
        const char* name;
        bool signedIn;
        const RsaKeyPairImpl* signer;
        int relogins;
    };
    // The counter is not reset between rows, so the expected number is a running total: a row
    // added after the last one would have to count its re-login too.
    for (const Case& c : {Case{"signed out", false, supernodePair_.get(), 0},
                          Case{"not the supernode's signature", true, bobPair_.get(), 0},
                          Case{"from the supernode", true, supernodePair_.get(), 1}}) {
        hub_->setSignedIn(c.signedIn);
        kit::log::Capture capture;
        dispatch(kSupernodeName, unreliable, c.signer);
        // For the rows that expect 0 the wait below is satisfied at once, so this log check is
        // what shows that the command was ignored.
        EXPECT_EQ(capture.contains("[QC] Detected unreliable connection, should not happen!"), c.relogins > 0) << c.name;
        EXPECT_TRUE(test::eventually([&] { return relogins == c.relogins; })) << c.name;
    }
    // The accepted warning also leaves the hub on TCP only. The setting is kept per network type,
    // so the check reads the one for the network in use.
    EXPECT_TRUE(hub_->isNetworkTypeWiFi() ? hub_->tcpOnlyWiFi() : hub_->tcpOnlyMobile());
}

// ---- Tunnel commands ----------------------------------------------------------------------

nlohmann::json setup() {
    // The body carries no message id: the receiving side picks the tunnel's id and returns it in
    // the reply.
    return {{"command", "message_setup"},
            {"to", "ann"},
            {"codec", "opus"},
            {"duration", 60},
            {"codec_header", CryptoImpl::instance()->encodeBase64({0x80, 0x3E, 3, 20})},
            {"uid", "uid-1"}};
}

TEST_F(IncomingVoiceCommandsTest, EachOutcomeOfATunnelSetupIsAnsweredOrLeftUnanswered) {
    // Lee may use voice encryption and bob may not. The same wrapped key is therefore kept on
    // lee's tunnel and ignored on bob's, which the checks after the loop confirm.
    hub_->getContactList()->getUser("lee")->setFeatureFlags(ContactFeatureVoiceEncryption);
    const auto winPair = std::make_shared<RsaKeyPairImpl>(1024);
    auto win = User::initWithName("win");
    win->setPublicKey(winPair->getKeyPublic());
    win->setVersion(0);
    win->setPlatform(0x10000);
    hub_->getContactList()->add(win);
    win = hub_->getContactList()->getUser("win");
    const std::vector<uint8_t> keyBytes(32, 7);
    // The key is encrypted to the hub's own public key, because the hub has to unwrap it with its
    // private one.
    const auto wrapped = CryptoImpl::instance()->encodeBase64(*hub_->getRSAKeyPair()->getKeyPublic()->encrypt(keyBytes));
    struct SetupCase {
        const char* name;
        std::string username;
        nlohmann::json body;
        const RsaKeyPairImpl* signer;
        bool background;
        nlohmann::json reply;  // "tunnel": success with the sender's tunnel id
        const char* log;
    };
    // A tunnel's id is not known until its setup has been handled, so the table cannot hold the
    // full reply. For rows with this value the loop builds the expected reply from the tunnel it
    // finds.
    const nlohmann::json tunnel = "tunnel";
    // Bob's second setup finds his tunnel already open and is accepted again. The refused setups
    // that follow must leave the open tunnels as they are: lee's row with a bad key comes after
    // his good one, and his tunnel still has the good key at the end.
    const std::vector<SetupCase> cases = {
        {"accepted", "bob", setup(), bobPair_.get(), false, tunnel, "[MM] Creating tunnel in"},
        {"a key the contact may not use is ignored", "bob", with(setup(), {{"key", wrapped}}), bobPair_.get(), false,
         tunnel, nullptr},
        {"with a key", "lee", with(setup(), {{"key", wrapped}}), leePair_.get(), false, tunnel, nullptr},
        {"no username", "", setup(), bobPair_.get(), false, nullptr, "[QC] Skipping tunnel setup (missing username)"},
        {"an unknown sender", "eve", setup(), bobPair_.get(), false, nullptr,
         "[QC] Skipping tunnel setup (authorize) from eve"},
        {"a channel", "news", setup(), bobPair_.get(), false, nullptr, "[QC] Skipping tunnel setup (authorize) from news"},
        {"no signature", "bob", setup(), nullptr, false, error("missing signature"),
         "[QC] Skipping tunnel setup (missing signature) from bob"},
        {"in the background", "bob", setup(), bobPair_.get(), true, error("iOS in background"),
         "[QC] Skipping tunnel setup (in background) from bob"},
        {"a forged signature", "bob", setup(), leePair_.get(), false, error("invalid signature"),
         "[QC] Tunnel setup  invalid signature from bob"},
        {"an unsupported codec", "bob", with(setup(), {{"codec", "g729"}}), bobPair_.get(), false,
         error("unsupported codec"), "[QC] Skipping tunnel setup (unsupported codec g729 from bob"},
        {"no codec", "bob", with(setup(), {{"codec", nullptr}}), bobPair_.get(), false, error("unsupported codec"),
         nullptr},
        {"a key that does not unwrap", "lee", with(setup(), {{"key", "AAAA"}}), leePair_.get(), false,
         error("invalid block key"), "[QC] Skipping tunnel setup (invalid key) from lee"},
        {"an old desktop client", "win", setup(), winPair.get(), false, nullptr,
         "[QC] Skipping tunnel setup from old windows client from win"},
    };
    const auto& tunnels = hub_->getMessageManager()->tunnels();
    for (const auto& c : cases) {
        hub_->setBackground(c.background);
        kit::log::Capture capture;
        const auto reply = dispatch(c.username, c.body, c.signer);
        // Reset before the checks, since a failing ASSERT_NE returns from the test at once and
        // would leave the hub in the background.
        hub_->setBackground(false);
        if (c.reply == tunnel) {
            const auto in = tunnels.findTunnelIn(hub_->getContactList()->getUser(c.username));
            ASSERT_NE(in, nullptr) << c.name;
            EXPECT_EQ(reply, nlohmann::json({{"status", "success"}, {"message_id", in->tunnelId()}})) << c.name;
        } else {
            EXPECT_EQ(reply, c.reply) << c.name;
        }
        if (c.log) {
            EXPECT_TRUE(capture.contains(c.log)) << c.name;
        }
    }
    EXPECT_EQ(tunnels.findTunnelIn(bob_)->key(), nullptr);
    ASSERT_NE(tunnels.findTunnelIn(lee_)->key(), nullptr);
    EXPECT_EQ(tunnels.findTunnelIn(lee_)->key()->getKeyData(), keyBytes);
    EXPECT_EQ(tunnels.findTunnelIn(win), nullptr);
}

TEST_F(IncomingVoiceCommandsTest, PausesKeepAlivesAndCancelsAreAnsweredByWhatTheEngineFound) {
    const nlohmann::json pause = {{"command", "message_pause"}, {"uid", "uid-2"}, {"size", 2}};
    // The id is left out here and added by with() in the rows, because a keep-alive is accepted
    // only with the id of the sender's own tunnel.
    const nlohmann::json keepAlive = {{"command", "message_ka"}};
    const nlohmann::json cancel = {{"command", "message_cancel"}};
    const nlohmann::json cancelAll = {{"command", "message_cancel_all"}};
    // Before bob has a tunnel.
    expectAnswers({
        {"a pause without a tunnel", "bob", pause, bobPair_.get(), error("unknown"), "[MM] onTunnelPause from bob"},
        {"a keep-alive without a tunnel", "bob", with(keepAlive, {{"message_id", 1}}), bobPair_.get(), error("unknown"),
         nullptr},
        {"a cancel without a tunnel", "bob", cancel, bobPair_.get(), kSuccess, nullptr},
        {"a pause from nobody listed", "eve", pause, bobPair_.get(), nullptr,
         "[QC] Skipping tunnel pause (authorize) from eve"},
        {"a keep-alive unsigned", "bob", keepAlive, nullptr, error("missing signature"),
         "[QC] Skipping tunnel KA (missing signature) from bob"},
        {"a cancel forged", "bob", cancel, leePair_.get(), error("invalid signature"),
         "[QC] Skipping tunnel cancel (invalid signature) from bob"},
    });
    const auto engine = hub_->getMessageManager();
    // Opened directly on the engine so that the test has the tunnel and its id in hand. The second
    // table is built after this point because its keep-alive rows need that id.
    const auto tunnel = engine->onTunnelInCreate(bob_, kCodecOpus, {}, 60, nullptr, "uid-1");
    const int32_t id = tunnel->tunnelId();
    engine->onMessageInData(id, 0, std::vector<uint8_t>(20, 1));
    // The packet starts a message on the tunnel, and it has to be handled before the pause below
    // can find that message and count what it lacks.
    drain();
    // The two pauses are the same packet. The first announces 2 packets when 1 has come, so it
    // reports the loss and ends the message; the second finds no open message to measure and
    // succeeds. The cancel comes last because it removes the tunnel the other rows need.
    expectAnswers({
        {"a keep-alive without an id", "bob", keepAlive, bobPair_.get(), error("unknown"), nullptr},
        {"a keep-alive with another id", "bob", with(keepAlive, {{"message_id", id + 1}}), bobPair_.get(),
         error("unknown"), nullptr},
        {"a keep-alive", "bob", with(keepAlive, {{"message_id", id}}), bobPair_.get(), kSuccess, nullptr},
        // One of two packets came: half is lost.
        {"a pause after lost packets", "bob", pause, bobPair_.get(), error("lost packets"),
         "[MM] Pausing tunnel in"},
        {"a pause", "bob", pause, bobPair_.get(), kSuccess, nullptr},
        {"a cancel of all", "bob", cancelAll, bobPair_.get(), kSuccess, nullptr},
    });
    // The test's own pointer keeps the tunnel readable after the cancel removed it from the
    // engine. Its uid is now the one the pause carried, in place of "uid-1".
    EXPECT_EQ(tunnel->uid(), "uid-2");
    EXPECT_EQ(engine->tunnels().findTunnelIn(bob_), nullptr);
    drain();
}

}  // namespace
}  // namespace tovik
