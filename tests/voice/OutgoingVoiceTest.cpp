// Outgoing voice messages against the test network's voice peer, recorded from
// the virtual microphone on the manual clock.
#include "OutgoingVoiceSupport.h"

#include "config/TovikConfig.h"
#include "kit/log/Log.h"
#include "kit/net/Reachability.h"
#include "support/Eventually.h"
#include "voice/MessageTunnel.h"
#include "voice/NetworkMessageBegin.h"

#include <set>
#include <thread>

namespace tovik {
namespace {

using testnet::VoicePeer;

class OutgoingVoice : public test::OutgoingVoiceTest {
protected:
    // Starts a message to the contact and runs until it records.
    std::shared_ptr<MessageOutContext> startRecording(const std::shared_ptr<Contact>& contact) {
        client_->messageStart(contact, nullptr, std::nullopt, 0);
        EXPECT_TRUE(run([&] {
            const auto context = engine()->getActiveMessageOut();
            return context && context->startTime() > 0;
        }));
        return engine()->getActiveMessageOut();
    }
    // Ends the message and runs until the location took its end.
    void endAndDeliver(std::shared_ptr<VoicePeer> at = nullptr) {
        if (!at) at = peer;
        client_->messageEnd();
        EXPECT_TRUE(run([&] { return !at->ends().empty() && engine()->getBackgroundMessagesOut().empty(); }));
    }
    static std::vector<std::vector<uint8_t>> stored(const std::shared_ptr<MessageOutContext>& context) {
        std::vector<std::vector<uint8_t>> packets;
        for (const auto& packet : context->audioData()->queue()) packets.push_back(packet.value_or(std::vector<uint8_t>()));
        return packets;
    }
};

TEST_F(OutgoingVoice, ASpokenPhraseReachesThePeerInOrderAndDeciphered) {
    useSpeech(16000);
    const auto context = startRecording(bob);
    ASSERT_TRUE(context);
    run([] { return false; }, double(speech.size()) / 16000 + 0.3);
    endAndDeliver();

    const auto messages = peer->messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0]["codec"], "opus");
    EXPECT_EQ(messages[0]["message_id"], std::to_string(context->messageId()));
    EXPECT_EQ(messages[0]["uid"], context->getHistoryItem()->itemId().value());
    ASSERT_EQ(peer->messageKey(context->messageId()).size(), 32u) << "the key is unwrapped with the peer's own key";

    const auto packets = stored(context);
    const auto received = peer->voice(context->messageId());
    ASSERT_GE(packets.size(), size_t(double(speech.size()) / 16000 * 1000 / context->packetDuration()));
    ASSERT_EQ(received.size(), packets.size());
    for (size_t i = 0; i < received.size(); ++i) {
        EXPECT_EQ(received[i].packetId, int64_t(i));
        EXPECT_EQ(received[i].plain, packets[i]) << "packet " << i;
    }
    ASSERT_EQ(peer->ends().size(), 1u);
    EXPECT_EQ(peer->ends()[0]["size"], packets.size());

    // Recorded from the first packet, Sent once the end was acknowledged.
    EXPECT_TRUE(run([&] { return history->statusCodes() == std::vector<int32_t>{DeliveryStatus::Sent}; }));
    // Shown from the first packet, stored with its packets once recording ended.
    EXPECT_EQ(history->added, (std::vector<std::shared_ptr<HistoryItem>>(2, context->getHistoryItem())));
    EXPECT_TRUE(run([&] { return engine()->liveMessages() == 0; })) << "the context leaves the live count last";
}

TEST_F(OutgoingVoice, AnAsynchronousMessageRecordsBeforeTheAnswerAndDeliversInTheBackground) {
    useSpeech(16000);
    peer->setAnswerDelay(0.6);
    const auto context = startRecording(bob);
    ASSERT_TRUE(context);
    EXPECT_TRUE(context->isAsynchronous());
    run([] { return false; }, 0.4);
    EXPECT_GT(context->getDataSize(), 2) << "recording goes on before the answer";
    EXPECT_TRUE(peer->voice(context->messageId()).empty());
    EXPECT_TRUE(run([&] { return !context->isConnecting() && context->sendPosition() == context->getDataSize(); }))
        << "the stored packets are caught up with";
    endAndDeliver();
    const auto received = peer->voice(context->messageId());
    ASSERT_EQ(received.size(), size_t(context->getDataSize()));
    for (size_t i = 0; i < received.size(); ++i) EXPECT_EQ(received[i].packetId, int64_t(i));
}

TEST_F(OutgoingVoice, OfSeveralLocationsTheFirstGoodAnswerTakesTheStream) {
    useSpeech(16000);
    auto refusing = add<VoicePeer>("bob");
    refusing->setMessageAnswer(VoicePeer::MessageAnswer::Busy);
    auto locations = std::make_shared<Contact::AddressQueue>();
    locations->add(std::make_shared<NetworkAddress>(refusing->location(10)));
    locations->add(std::make_shared<NetworkAddress>(peer->location(10)));
    bob->setLocations(locations);

    const auto context = startRecording(bob);
    ASSERT_TRUE(context);
    run([] { return false; }, 0.6);
    endAndDeliver();
    EXPECT_EQ(refusing->messages().size(), 1u);
    EXPECT_TRUE(refusing->voice(context->messageId()).empty());
    EXPECT_EQ(peer->voice(context->messageId()).size(), size_t(context->getDataSize()));
}

TEST_F(OutgoingVoice, AFullInboxEndsALiveMessageWithItsCodes) {
    client_->setHistory(nullptr);  // no history: the message waits for its answer
    peer->setMessageAnswer(VoicePeer::MessageAnswer::InboxFull);
    client_->messageStart(bob, nullptr, std::nullopt, 0);
    // The codes come as two events, beside the engine letting the message go.
    ASSERT_TRUE(run([&] { return eventLog->errorCodes().size() >= 2 && !engine()->getActiveMessageOut(); }));
    EXPECT_EQ(eventLog->errorCodes(), (std::vector<int>{CLIENT_ERROR_MESSAGE_INBOX_FULL, CLIENT_ERROR_MESSAGE_FAILED}));
    EXPECT_FALSE(bob->isVoiceInboxEnabled());
}

TEST_F(OutgoingVoice, AnOfflineContactGetsAnAmrMessageStoredForLater) {
    useSpeech(8000);
    bob->setStatus(ContactStatusOffline);
    const auto context = startRecording(bob);
    ASSERT_TRUE(context);
    EXPECT_EQ(context->messageType(), MessageOutTypeOffline);
    EXPECT_EQ(context->codecName(), "amr");
    EXPECT_EQ(context->packetDuration(), 200);
    run([] { return false; }, 1.0);
    client_->messageEnd();
    ASSERT_TRUE(run([&] { return !engine()->getActiveMessageOut(); }));
    EXPECT_TRUE(peer->messages().empty()) << "an offline message is only stored";
    EXPECT_EQ(history->addedCount(), 2u);
    ASSERT_EQ(history->resendList().size(), 1u) << "and handed to the resend";
}

TEST_F(OutgoingVoice, AnOnlineContactWithoutLocationsGoesOfflineInTheChosenCodec) {
    useSpeech(16000);
    bob->setLocations(nullptr);
    kit::log::Capture log;
    const auto context = startRecording(bob);
    ASSERT_TRUE(context);
    EXPECT_TRUE(log.contains("[MM]->SM No locations"));
    EXPECT_EQ(context->messageType(), MessageOutTypeOffline);
    EXPECT_EQ(context->codecName(), "opus");
}

TEST_F(OutgoingVoice, ARedirectedMessageSendsAgainFromTheFirstPacketToTheOfflineLocation) {
    useSpeech(16000);
    auto offline = add<VoicePeer>("bob", bobKeys);
    offline->setOfflineLimit(5);
    const auto context = startRecording(bob);
    ASSERT_TRUE(context);
    ASSERT_TRUE(run([&] { return peer->voice(context->messageId()).size() >= 4; }));
    bob->setAltLocation(std::make_shared<NetworkAddress>(offline->location(10)));
    engine()->redirectMessagesOutToOffline(bob);
    ASSERT_TRUE(run([&] { return offline->voice(context->messageId()).size() >= 6; }));
    EXPECT_TRUE(context->isAlternate());
    const auto again = offline->voice(context->messageId());
    for (size_t i = 0; i < again.size(); ++i) EXPECT_EQ(again[i].packetId, int64_t(i));
    EXPECT_EQ(again[0].plain, stored(context)[0]);
    endAndDeliver(offline);
    EXPECT_EQ(offline->ends()[0]["size"], context->getDataSize());
    EXPECT_TRUE(peer->ends().empty()) << "the first location hears no end";
}

TEST_F(OutgoingVoice, ResettingTheStreamContinuesThePacketIds) {
    useSpeech(16000);
    const auto context = startRecording(bob);
    ASSERT_TRUE(context);
    ASSERT_TRUE(run([&] { return peer->voice(context->messageId()).size() >= 3; }));
    TovikConfig::get()->setTcpOnlyWiFi(true);
    TovikConfig::get()->setTcpOnlyMobile(true);
    client_->setSignedIn(false);
    client_->doUpdateTcp();
    client_->setSignedIn(true);
    const auto before = context->audioStream();
    client_->onServerTcpSocketChanged();
    ASSERT_NE(context->audioStream(), before);
    run([] { return false; }, 0.4);
    endAndDeliver();
    const auto received = peer->voice(context->messageId());
    ASSERT_EQ(received.size(), size_t(context->getDataSize()));
    for (size_t i = 0; i < received.size(); ++i) EXPECT_EQ(received[i].packetId, int64_t(i));
}

TEST_F(OutgoingVoice, ANewPipeMovesTheLiveStreamOnlyOnATcpOnlyNetworkWhileSignedIn) {
    using kit::net::Reachability;
    using Status = Reachability::Status;
    struct Case {
        const char* name;
        Status network;
        bool tcpOnlyWiFi, tcpOnlyMobile, signedIn, signingOut;
        bool moved;
    };
    const std::vector<Case> cases = {
        {"TCP-only on Wi-Fi", Status::WiFi, true, false, true, false, true},
        {"TCP-only on mobile, on Wi-Fi", Status::WiFi, false, true, true, false, false},
        {"TCP-only on mobile", Status::Cellular, false, true, true, false, true},
        {"TCP-only on Wi-Fi, on mobile", Status::Cellular, true, false, true, false, false},
        {"signing out", Status::WiFi, true, true, true, true, false},
        {"not signed in", Status::WiFi, true, true, false, false, false},
    };
    useSpeech(16000);
    const auto context = startRecording(bob);
    ASSERT_TRUE(context);
    ASSERT_TRUE(run([&] { return context->audioStream() != nullptr; }));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reachability::setStatusForTesting(c.network);
        TovikConfig::get()->setTcpOnlyWiFi(c.tcpOnlyWiFi);
        TovikConfig::get()->setTcpOnlyMobile(c.tcpOnlyMobile);
        client_->setSignedIn(false);
        client_->doUpdateTcp();  // takes the flags without a re-login while signed out
        client_->setSignedIn(c.signedIn);
        client_->setSigningOut(c.signingOut);
        const auto before = context->audioStream();
        client_->onServerTcpSocketChanged();
        EXPECT_EQ(context->audioStream() != before, c.moved);
    }
    client_->setSigningOut(false);
    client_->setSignedIn(true);
    endAndDeliver();
}

TEST_F(OutgoingVoice, SigningOutTurnsALiveMessageIntoAnOfflineOne) {
    useSpeech(16000);
    const auto context = startRecording(bob);
    ASSERT_TRUE(context);
    ASSERT_EQ(engine()->liveMessages(), 1);
    ASSERT_TRUE(run([&] { return client_->liveMessageOutActive(); })) << "history retries pause";
    engine()->reset(true);
    ASSERT_TRUE(run([&] { return context->messageType() == MessageOutTypeOffline; }));
    EXPECT_EQ(engine()->getActiveMessageOut(), context) << "it goes on recording";
    EXPECT_TRUE(run([&] { return engine()->liveMessages() == 0; })) << "the context leaves the live count last";
    EXPECT_TRUE(run([&] { return !client_->liveMessageOutActive(); })) << "history retries resume";
}

// The ids of the begins the peer was sent, in order.
std::vector<int32_t> beginIds(const VoicePeer& at) {
    std::vector<int32_t> ids;
    for (const auto& message : at.messages()) ids.push_back(std::stoi(message["message_id"].get<std::string>()));
    return ids;
}

TEST_F(OutgoingVoice, ABeginUnderAnIdHeldAtTheReceiverForAnotherSenderGoesAgainUnderANewIdAndArrivesWhole) {
    struct Case {
        const char* what;
        bool withHistory;  // without one the message waits for its answer before it records
        int idsHeld;
    };
    const Case cases[] = {
        {"recording before the answer", true, 1},
        {"waiting for the answer", false, 1},
        {"waiting, all but the last attempt refused", false, NetworkMessageBegin::kIdAttempts - 1},
    };
    useSpeech(16000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto at = add<VoicePeer>("bob", bobKeys);
        bob->setLocations(locationsOf({at}, 10));
        client_->setHistory(c.withHistory ? history : nullptr);
        at->holdNextIds(c.idsHeld);
        kit::log::Capture log;
        const size_t errors = eventLog->errorCodes().size();
        const auto context = startRecording(bob);
        ASSERT_TRUE(context);
        run([] { return false; }, 0.6);
        endAndDeliver(at);

        const auto ids = beginIds(*at);
        ASSERT_EQ(ids.size(), size_t(c.idsHeld + 1));
        EXPECT_EQ(std::set<int32_t>(ids.begin(), ids.end()).size(), ids.size()) << "each begin has an id of its own";
        EXPECT_EQ(context->messageId(), ids.back());
        for (size_t i = 0; i + 1 < ids.size(); ++i) EXPECT_TRUE(at->voice(ids[i]).empty()) << "nothing under " << ids[i];
        const auto packets = stored(context);
        ASSERT_GE(packets.size(), 8u) << "recording went on as long as the press";
        const auto received = at->voice(ids.back());
        ASSERT_EQ(received.size(), packets.size());
        for (size_t i = 0; i < received.size(); ++i) {
            EXPECT_EQ(received[i].packetId, int64_t(i));
            EXPECT_EQ(received[i].plain, packets[i]) << "packet " << i;
        }
        ASSERT_EQ(at->ends().size(), 1u);
        EXPECT_EQ(at->ends()[0]["message_id"], std::to_string(ids.back()));
        EXPECT_EQ(at->ends()[0]["size"], packets.size());
        EXPECT_EQ(eventLog->errorCodes().size(), errors) << "no failure is told";
        EXPECT_FALSE(log.contains("[QC] onNetworkErrorResponse")) << "nor the refusal, which lets go of the talk button";
    }
}

TEST_F(OutgoingVoice, AStoredMessageSentAgainUnderAnIdHeldAtTheReceiverGoesUnderANewOne) {
    peer->holdNextIds(1);
    auto item = std::make_shared<HistoryItemAudioOut>();
    item->setItemId(std::string("H2"));
    item->setCodec(std::string("amr"));
    auto packets = std::make_shared<MessageManager::Packets>();
    for (uint8_t i = 0; i < 9; ++i) packets->add(std::vector<uint8_t>{i, 1, 2});
    std::atomic<bool> done{false};
    engine()->resendMessage(bob, item, std::vector<uint8_t>{5, 5}, 200, packets, [&] { done = true; }, {});
    ASSERT_TRUE(run([&] { return done.load(); }));
    const auto ids = beginIds(*peer);
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_EQ(peer->voice(ids[1]).size(), 9u);
    ASSERT_EQ(peer->ends().size(), 1u);
    EXPECT_EQ(peer->ends()[0]["message_id"], std::to_string(ids[1]));
    EXPECT_TRUE(history->resendList().empty()) << "delivered, not handed back to the history";
    EXPECT_EQ(history->statusCodes().back(), DeliveryStatus::Sent);
}

TEST_F(OutgoingVoice, AMessageWhoseEveryBeginFindsItsIdHeldFailsAsARefusedOne) {
    struct Case {
        const char* what;
        std::function<void(VoicePeer&)> refuse;
        int begins;
    };
    const Case cases[] = {
        {"every id held", [](VoicePeer& at) { at.holdNextIds(NetworkMessageBegin::kIdAttempts); },
         NetworkMessageBegin::kIdAttempts},
        {"another refusal", [](VoicePeer& at) { at.setMessageAnswer(VoicePeer::MessageAnswer::Invalid); }, 1},
    };
    client_->setHistory(nullptr);  // no history: the message waits for its answer
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto at = add<VoicePeer>("bob", bobKeys);
        bob->setLocations(locationsOf({at}, 10));
        c.refuse(*at);
        kit::log::Capture log;
        const size_t errors = eventLog->errorCodes().size();
        client_->messageStart(bob, nullptr, std::nullopt, 0);
        ASSERT_TRUE(run([&] { return eventLog->errorCodes().size() > errors && !engine()->getActiveMessageOut(); }));
        run([] { return false; }, 0.5);
        const auto ids = beginIds(*at);
        EXPECT_EQ(ids.size(), size_t(c.begins));
        EXPECT_EQ(std::set<int32_t>(ids.begin(), ids.end()).size(), ids.size());
        const auto codes = eventLog->errorCodes();
        EXPECT_EQ(std::vector<int>(codes.begin() + long(errors), codes.end()), std::vector<int>{CLIENT_ERROR_MESSAGE_FAILED});
        EXPECT_TRUE(log.contains("[QC] onNetworkErrorResponse bob")) << "the last refusal is the contact's";
    }
}

}  // namespace
}  // namespace tovik

namespace tovik {
namespace {

TEST_F(OutgoingVoice, PacketsKeepTheirIdsWhenTheRecorderAndTheDeliveryTimerSendAtOnce) {
    client_->setHistory(nullptr);
    auto context = MessageOutContext::initWithClient(client_);
    context->setMessageId(900);
    const auto request = NetworkMessageBegin::initWithClient(
        client_, bob, {900, "amr", std::nullopt, nullptr, false, 0, std::nullopt, 200, std::nullopt, std::nullopt});
    context->configureLive(bob, std::nullopt, nullptr, 0, nullptr, request, std::string());
    context->onConnectSuccedeed(request, std::make_shared<NetworkAddress>(peer->location(10)), std::nullopt);
    constexpr int kPackets = 400;
    std::atomic<bool> recording{true};
    std::thread timer([&] {
        while (recording) context->send();
    });
    // In bursts the peer's receive buffer holds even when a loaded machine runs its
    // receiver late: a datagram that finds the buffer full is dropped.
    constexpr int kBurst = 40;
    bool received = true;
    for (int i = 0; i < kPackets && received; ++i) {
        auto packet = std::make_shared<const std::vector<uint8_t>>(std::vector<uint8_t>{uint8_t(i & 0xFF), uint8_t(i >> 8), 7});
        context->onEncoderData(packet, 3);
        if (i % kBurst == kBurst - 1) received = test::eventually([&] { return peer->voice(900).size() + kBurst > size_t(i); });
    }
    recording = false;
    timer.join();
    ASSERT_TRUE(received);
    while (context->sendPosition() < kPackets) context->send();
    ASSERT_TRUE(run([&] { return peer->voice(900).size() == kPackets; }));
    for (const auto& packet : peer->voice(900)) {
        ASSERT_EQ(packet.plain.size(), 3u);
        EXPECT_EQ(packet.packetId, packet.plain[0] | packet.plain[1] << 8) << "the id is the packet's position";
    }
    context->close();
}

}  // namespace
}  // namespace tovik

namespace tovik {
namespace {

// A message over the tunnel, from the press to the pause the peer took.
struct TunnelMessage {
    std::shared_ptr<MessageOutContext> context;
    nlohmann::json pause;
};

class OutgoingTunnel : public OutgoingVoice {
protected:
    // Talks for a while and releases; runs until the peer had the message's pause
    // (or, without a tunnel, its end).
    TunnelMessage talk() {
        const size_t pauses = pausesSoFar().size();
        const auto context = startRecording(bob);
        EXPECT_TRUE(context);
        if (!context) return {};
        run([] { return false; }, 0.6);
        if (!context->isTunneled()) {
            endAndDeliver();
            // The end's answer gives the tunnel back to the next message.
            EXPECT_TRUE(run([&] { return bob->isTunnelEnabled(); }));
            return {context, nullptr};
        }
        client_->messageEnd();
        // The peer has the pause when it records it; the tunnel is the next message's once its answer came.
        EXPECT_TRUE(run([&] {
            return pausesSoFar().size() > pauses && engine()->getBackgroundMessagesOut().empty() &&
                   bob->isTunnelEnabled();
        }));
        const auto all = pausesSoFar();
        return {context, all.size() > pauses ? all.back() : nlohmann::json()};
    }
    std::vector<nlohmann::json> pausesSoFar() const {
        std::vector<nlohmann::json> pauses;
        for (const auto& command : peer->tunnelCommands())
            if (command.value("command", "") == "message_pause") pauses.push_back(command);
        return pauses;
    }
};

TEST_F(OutgoingTunnel, TheNextMessagesToAUserGoOverTheTunnelWithoutABeginAndJumpTheirPacketIds) {
    useSpeech(16000);
    const auto first = talk();
    ASSERT_TRUE(first.context);
    EXPECT_FALSE(first.context->isTunneled());
    const auto commands = peer->tunnelCommands();
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands[0]["command"], "message_setup");
    EXPECT_EQ(commands[0]["codec"], "opus");
    const auto tunnel = engine()->tunnels().findTunnelOut(bob);
    ASSERT_NE(tunnel, nullptr);
    EXPECT_TRUE(tunnel->isWorking());
    EXPECT_EQ(tunnel->tunnelId(), peer->tunnelId());

    int64_t expectedFirst = 0;
    for (int message = 0; message < 2; ++message) {
        SCOPED_TRACE(message);
        const std::string uid = tunnel->uid();
        const auto over = talk();
        ASSERT_TRUE(over.context);
        ASSERT_TRUE(over.context->isTunneled());
        EXPECT_EQ(over.context->messageId(), peer->tunnelId());
        EXPECT_EQ(over.context->getHistoryItem()->itemId().value_or(""), uid) << "the id the last set-up or pause named";
        EXPECT_EQ(peer->messages().size(), 1u) << "no begin request";
        EXPECT_EQ(over.pause["size"], over.context->getDataSize());
        EXPECT_EQ(over.pause["uid"], tunnel->uid());
        EXPECT_NE(tunnel->uid(), uid);
        // The tunnel's packets decipher with its key and number on from the last message.
        const auto packets = stored(over.context);
        std::vector<VoicePeer::Packet> received;
        for (const auto& packet : peer->voice(peer->tunnelId()))
            if (packet.packetId >= expectedFirst && packet.packetId < expectedFirst + int64_t(packets.size()))
                received.push_back(packet);
        ASSERT_EQ(received.size(), packets.size());
        for (size_t i = 0; i < packets.size(); ++i) {
            EXPECT_EQ(received[i].packetId, expectedFirst + int64_t(i));
            EXPECT_EQ(received[i].plain, packets[i]);
        }
        expectedFirst += int64_t(packets.size()) - 1 + MessageTunnelOut::kPacketIdJump;
    }
    EXPECT_TRUE(run([&] { return history->statusCodes().size() >= 3; }));
    EXPECT_TRUE(run([&] { return engine()->liveMessages() == 0; })) << "the context leaves the live count last";
}

TEST_F(OutgoingTunnel, ATunnelIsNotReusedForAnotherCodecNorWhileTheContactTurnedItOff) {
    useSpeech(16000);
    ASSERT_TRUE(talk().context);
    ASSERT_TRUE(engine()->tunnels().findTunnelOut(bob));
    struct Case {
        const char* name;
        std::function<void()> change, undo;
    };
    const std::vector<Case> cases = {
        {"another codec", [&] { bob->setCodecs(2); }, [&] { bob->setCodecs(7); }},
        {"turned off by the contact", [&] { bob->disableTunnel(true); }, [&] { bob->disableTunnel(false); }},
        {"no history", [&] { client_->setHistory(nullptr); }, [&] { client_->setHistory(history); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        const auto context = startRecording(bob);
        ASSERT_TRUE(context);
        EXPECT_FALSE(context->isTunneled());
        client_->messageEnd();
        run([&] { return engine()->getActiveMessageOut() == nullptr; });
        c.undo();
    }
}

TEST_F(OutgoingTunnel, ATunnelBrokenWhileRecordingTurnsTheMessageOfflineOrStopsIt) {
    useSpeech(16000);
    ASSERT_TRUE(talk().context);
    for (const bool offline : {true, false}) {
        SCOPED_TRACE(offline);
        bob->setFeatureFlags(offline ? ContactFeatureOfflineAudio | ContactFeatureVoiceEncryption
                                     : ContactFeatureVoiceEncryption);
        const auto tunnel = engine()->tunnels().findTunnelOut(bob);
        ASSERT_TRUE(tunnel && tunnel->isWorking());
        const auto context = startRecording(bob);
        ASSERT_TRUE(context && context->isTunneled());
        ASSERT_EQ(engine()->liveMessages(), 1);
        kit::log::Capture capture;
        // A halt waits on the recorder's queue for the recorder's end, which only
        // the clock lets pass: no waiting on that queue meanwhile.
        const auto advance = [](const std::function<bool()>& done) {
            for (int step = 0; step < 200 && !done(); ++step) {
                kit::Clock::advance(0.02);
                test::untilOtherThreadsIdle();
            }
            return done();
        };
        tunnel->setIsWorking(false);
        ASSERT_TRUE(advance([&] { return !context->isTunneled() || engine()->getActiveMessageOut() == nullptr; }));
        if (offline) {
            EXPECT_TRUE(capture.contains("[MOC]->OED Switching tunnel message to offline due to broken tunnel"));
            EXPECT_EQ(context->messageType(), MessageOutTypeOffline);
            EXPECT_EQ(engine()->liveMessages(), 0);
            client_->messageEnd();
        } else {
            EXPECT_TRUE(capture.contains("[MOC]->OED Halting outgoing message due to broken tunnel"));
        }
        EXPECT_TRUE(advance([&] { return engine()->getActiveMessageOut() == nullptr; }));
        // A new tunnel for the next round.
        tunnel->setIsWorking(true);
    }
}

}  // namespace
}  // namespace tovik
