// A spoken phrase sent by a voice peer of the test network over UDP: "message"
// with a wrapped key, the enciphered Opus packets, "end_message"; the client
// answers, stores, deciphers and plays it into the virtual loudspeaker, on the
// manual clock.
#include "audio/Decoder.h"
#include "audio/Signal.h"
#include "contacts/ContactList.h"
#include "foundation/Constants.h"
#include "hub/HubAudioHost.h"
#include "hub/Tovik.h"
#include "kit/audio/AudioDevice.h"
#include "hub/requests/PeerNetwork.h"
#include "wire/CurrentSupernode.h"
#include "testnet/SubscribeAnswerer.h"
#include "voice/MessageOutContext.h"
#include "support/ClockSteps.h"
#include "support/Eventually.h"
#include "drivers/SpeechSample.h"
#include "testnet/VoicePeer.h"
#include "voice/MessageInContext.h"
#include "voice/MessageManager.h"
#include "support/FixedSupernode.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tovik {
namespace {

using kit::audio::AudioDevice;

constexpr int32_t kSampleRate = 16000;
constexpr int32_t kPacketSamples = kSampleRate * 60 / 1000;

struct Scenario {
    const char* name;
    testnet::VoicePeer::Faults faults;
    double minCorrelation;
};

void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.name; }

class IncomingVoicePlayback : public testing::PeerNetworkTest, public ::testing::WithParamInterface<Scenario> {
protected:
    void SetUp() override {
        Constants::setRsaSize(1024);
        events_ = client_;  // the transport hands what arrives to the hub
        PeerNetworkTest::SetUp();
        // The accessor's hub and application come first: the test's hub then serves the audio layer.
        Tovik::getClient();
        Tovik::getApp();
        audioHost_ = std::make_shared<HubAudioHost>(*client_, client_->getPlayerRecorderRunloop());
        AudioHost::install(audioHost_);
        peer_ = add<testnet::VoicePeer>("bob", bobKeys_);
        peer_->setBehaviour(testnet::ContactPeer::Behaviour::ConfirmOnly);
        auto bob = User::initWithName("bob");
        bob->setStatus(ContactStatusOnline);
        bob->setPublicKey(peer_->publicKey());
        auto locations = std::make_shared<Contact::AddressQueue>();
        locations->add(std::make_shared<NetworkAddress>(peer_->location(10)));
        bob->setLocations(locations);
        client_->getContactList()->add(bob);
        signers_->add("bob", ContactTypeUser, peer_->publicKey());
        client_->setSignedIn(true);
        client_->makeClientQueue();
    }
    void TearDown() override {
        if (const auto current = engine()->getActiveMessageIn()) current->close();
        AudioHost::install(nullptr);
        audioHost_->detach();
        PeerNetworkTest::TearDown();
    }
    const std::shared_ptr<MessageManager>& engine() const { return client_->getMessageManager(); }
    // Moves the clock in steps, each once every other thread is idle: the transport,
    // the engine, the audio callbacks and the player's fills on its own queue have
    // taken their turns, else under load a buffer comes late and the loudspeaker
    // plays silence in its place.
    static bool run(const std::function<bool()>& done, double bound = 20, double step = 0.02) {
        return test::stepWhenIdle(done, bound, step);
    }

    std::shared_ptr<HubAudioHost> audioHost_;
    std::shared_ptr<RsaKeyPairImpl> bobKeys_ = std::make_shared<RsaKeyPairImpl>(1024);
    std::shared_ptr<testnet::VoicePeer> peer_;
};

TEST_P(IncomingVoicePlayback, APhraseFromThePeerPlaysInOrderIntoTheLoudspeaker) {
    const std::vector<int16_t> speech = test::speechSample(kSampleRate);
    ASSERT_FALSE(speech.empty());
    const auto packets = testnet::VoicePeer::encodeOpus(speech);
    ASSERT_GT(packets.size(), 20u);
    const int port = Server::get()->localPort();
    peer_->setFaults(GetParam().faults);

    testnet::VoicePeer::OutgoingMessage message;
    message.messageId = 3;
    message.header = testnet::VoicePeer::opusHeader();
    message.recipientKey = client_->getRSAKeyPair()->getKeyPublic();
    peer_->sendMessage("127.0.0.1", port, message);
    ASSERT_TRUE(run([&] { return !peer_->requests().empty(); }));
    EXPECT_EQ(peer_->requests()[0].body, nlohmann::json({{"status", "success"}}));
    const auto context = engine()->findIncoming(3);
    ASSERT_NE(context, nullptr);

    // A live stream: two packets at a time, 120 ms apart on the clock. The
    // datagrams come in real time; a lost one never comes.
    constexpr size_t kBurst = 2;
    for (size_t first = 0; first < packets.size(); first += kBurst) {
        const size_t end = std::min(packets.size(), first + kBurst);
        peer_->sendVoice("127.0.0.1", port, 3, {packets.begin() + long(first), packets.begin() + long(end)},
                         int64_t(first));
        // What the peer sent is in (a lost datagram never comes) before the clock moves.
        ASSERT_TRUE(test::untilOtherThreadsIdle());
        run([] { return false; }, 0.06 * double(end - first));
    }
    peer_->sendEnd("127.0.0.1", port, 3, int32_t(packets.size()));
    ASSERT_TRUE(run([&] { return context->isComplete() && engine()->getActiveMessageIn() == nullptr; }))
        << context->description();
    EXPECT_FALSE(context->decoderError());
    EXPECT_EQ(context->lostPackets() > 0, GetParam().faults.loss > 0);

    const auto segments = AudioDevice::instance().virtualBackend()->outputSegments();
    ASSERT_FALSE(segments.empty());
    std::vector<int16_t> played = segments.back().samples;
    EXPECT_EQ(segments.back().format.sampleRate, kSampleRate);
    const auto first = std::find_if(played.begin(), played.end(), [](int16_t s) { return s != 0; });
    played.erase(played.begin(), first);
    // Every packet, lost ones concealed, takes its place: the length holds.
    EXPECT_NEAR(double(played.size()), double(packets.size() * kPacketSamples), 2.0 * kPacketSamples);
    // Aligned within two packets: the loudest stretch of the phrase is heard in its place.
    EXPECT_GE(test::alignedCorrelation(speech, played, 2 * kPacketSamples, kSampleRate / 10, kSampleRate / 8000),
              GetParam().minCorrelation);
}

using RelayedCommands = IncomingVoicePlayback;

TEST_F(RelayedCommands, AStopRequestRelayedThroughThePipeIsAnsweredThroughThePipe) {
    const auto supernodeKeys = std::make_shared<RsaKeyPairImpl>(1024);
    CurrentSupernode::install(std::make_shared<test::FixedSupernode>("vozudove1", supernodeKeys->getKeyPublic()));
    const auto out = MessageOutContext::initWithClient(client_);
    out->setContact(client_->getContactList()->getUser("bob"));
    out->setMessageId(33);
    engine()->setOutContext(out);

    const std::string body = R"({"command":"end_message","message_id":33,"on_behalf":"bob"})";
    ASSERT_TRUE(supernode_.sendToPipe(
        testnet::SubscribeAnswerer::signedPacket(supernodeKeys.get(), "vozudove1", "cid-stop", "rid-stop", body)));
    const auto answered = [&] {
        for (const auto& request : supernode_.requests())
            if (request.connectionId == "cid-stop") return true;
        return false;
    };
    ASSERT_TRUE(run(answered, 5));
    for (const auto& request : supernode_.requests()) {
        if (request.connectionId != "cid-stop") continue;
        EXPECT_TRUE(request.viaPipe);
        EXPECT_EQ(nlohmann::json::parse(request.body), nlohmann::json({{"status", "success"}}));
    }
    engine()->setOutContext(nullptr);
    CurrentSupernode::install(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Paths, IncomingVoicePlayback,
                         ::testing::Values(Scenario{"Clean", {}, 0.7},
                                           Scenario{"FivePercentLoss", {0.05, false, false, 7}, 0.5},
                                           Scenario{"DuplicatedAndReordered", {0, true, true, 3}, 0.7}),
                         [](const ::testing::TestParamInfo<Scenario>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tovik
