/*
 * Carries the codec-independent half of decoding: it opens the native instance, passes the
 * stream's format to the player, stores the gain and copies decoded samples out. The handle and
 * the gain are guarded by one mutex, and a handle below 1 means that nothing is open.
 */
#include "audio/NativeDecoder.h"

#include <algorithm>
#include <cstring>

namespace tovik {

NativeDecoder::NativeDecoder(std::size_t outSamples, void (*closeEntry)(std::int32_t handle))
    : outBuffer(outSamples), closeEntry_(closeEntry) {}

NativeDecoder::~NativeDecoder() {
    std::lock_guard lock(decoderSync);
    // Closing goes through a stored function pointer, since a virtual call from here would no
    // longer reach the codec's class.
    if (decoderId > 0) closeEntry_(decoderId);
    decoderId = 0;
}

void NativeDecoder::prepareAsync(const std::vector<std::uint8_t>& header, std::int32_t gain) {
    StreamParameters stream;
    {
        std::lock_guard lock(decoderSync);
        setStarted(true);
        gainDb = gain;
        decoderId = openNative(header, gain);
        if (decoderId < 1) {
            onOpenFailed(decoderId, header);
            tellListener([](DecoderListener& target, const std::shared_ptr<void>& context) {
                target.onDecoderError(context);
            });
            return;
        }
        stream = readStreamParameters();
    }
    // stream is a local copy, so the player is prepared without decoderSync held.
    player()->prepareWith(1, stream.sampleRate, 16, stream.packetDuration);
}

void NativeDecoder::setGain(std::int32_t gain) {
    std::lock_guard lock(decoderSync);
    gainDb = std::clamp(gain, -40, 40);
}

std::int32_t NativeDecoder::gain() {
    std::lock_guard lock(decoderSync);
    return gainDb;
}

PcmData NativeDecoder::samplesOut(std::int32_t samples) const {
    const std::size_t count = std::min(static_cast<std::size_t>(samples), outBuffer.size());
    // Two bytes per sample: 960 samples become 1920 bytes.
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(count * 2);
    std::memcpy(bytes->data(), outBuffer.data(), bytes->size());
    return bytes;
}

}  // namespace tovik
