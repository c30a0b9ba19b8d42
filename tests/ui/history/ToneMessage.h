#pragma once

// A voice message of bob's as his peer sends it to the signed-in client: a tone of the
// seconds given, encoded as the client's own Opus packets, enciphered for its key.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/RsaKeys.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "testnet/VoicePeer.h"

namespace tovik::test {

struct ToneMessage {
    testnet::VoicePeer::OutgoingMessage message;
    std::vector<std::vector<uint8_t>> packets;
};

inline ToneMessage toneMessage(int32_t id, double seconds) {
    std::vector<int16_t> tone(static_cast<size_t>(16000 * seconds));
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = int16_t(6000 * std::sin(double(i) * 0.3));
    ToneMessage made;
    made.packets = testnet::VoicePeer::encodeOpus(tone);
    made.message.messageId = id;
    made.message.header = testnet::VoicePeer::opusHeader();
    made.message.recipientKey = Tovik::getClient()->getRSAKeyPair()->getKeyPublic();
    return made;
}

}  // namespace tovik::test
