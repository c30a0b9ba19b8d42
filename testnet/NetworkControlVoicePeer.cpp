// The control's ops for the third sender, a voice peer that talks to a client
// with lateness of its own.
#include "testnet/NetworkControl.h"

#include "kit/audio/WavFile.h"
#include "testnet/TestNetwork.h"

namespace tovik::testnet {

namespace {

// Speech is not resampled on its way to the encoder, so a file at another rate is refused below.
constexpr uint32_t kPeerRate = 16000;
// The refusal text of "voice_peer_talk" spells this limit out, so the two must change together.
constexpr double kMostLatenessMs = 10000;

}  // namespace

void NetworkControl::addVoicePeerOps() {
    reader_.addOp("voice_peer", [this](const nlohmann::json& request, const auto& reply) {
        const auto username = ControlLineReader::text(request, "username");
        if (!username || username->empty()) return reply->fail("\"username\" must be a user name");
        // The op succeeds only once the network really has its peer, so a "voice_peer_talk" may
        // follow the reply at once.
        if (!network_.voicePeer(*username)) return reply->fail("the voice peer cannot start under that name");
        reply->succeed();
    });
    reader_.addOp("voice_peer_talk", [this](const nlohmann::json& request, const auto& reply) {
        const auto to = ControlLineReader::text(request, "to");
        const auto wav = ControlLineReader::text(request, "wav");
        // Without "lateness_ms" the bound is 0, and without "seed" the seed is 1.
        const auto lateness = numberAt(request, "lateness_ms", kMostLatenessMs);
        const auto seed = numberAt(request, "seed", 4294967295.0, 1);
        if (!to || to->empty() || !wav) return reply->fail("\"to\" must be a user name and \"wav\" a WAV file path");
        if (!lateness || !seed)
            return reply->fail("\"lateness_ms\" must be 0 to 10000 and \"seed\" a number of 0 or more");
        std::string error;
        const auto speech = kit::audio::WavFile::read(*wav, error);
        if (!speech) return reply->fail(error);
        // Checked before the peer and the destination are looked up, so a wrong file is reported
        // even when no peer exists.
        if (speech->sampleRate != kPeerRate || speech->channels != 1)
            return reply->fail("the voice peer talks 16 kHz mono");
        // Only looks for the peer and does not make one, as the op has no user name to give it.
        const auto peer = network_.existingVoicePeer();
        if (!peer) return reply->fail("no voice peer: \"voice_peer\" makes it");
        const auto destination = network_.voiceDestinationOf(*to, &error);
        if (!destination) return reply->fail(error);

        VoicePeer::OutgoingMessage message;
        // Counted up after the last check, so refused ops use up no id: the first message sent is
        // 1, the next 2. The header's rule of one caller at a time keeps the count right without a
        // lock.
        message.messageId = ++voicePeerMessages_;
        message.header = VoicePeer::opusHeader();
        message.recipientKey = destination->key;
        const auto packets = VoicePeer::encodeOpus(speech->samples);
        // The talk's result is the lateness reported as "added_ms". The seed fits the cast because
        // numberAt() has held it to the range of uint32_t.
        const auto added =
            peer->talk(destination->host, destination->port, message, packets, *lateness, uint32_t(*seed));
        reply->succeed({{"packets", packets.size()}, {"added_ms", added}});
    });
}

}  // namespace tovik::testnet
