#pragma once

#include "audio/CodecId.h"
#include "audio/Decoder.h"
#include "audio/Encoder.h"
#include "audio/EncoderConfig.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tovik {

// The one place that knows the codecs: which ones this client supports, prefers
// and records offline messages with, their wire names, and the encoders (with the
// parameters of a connection rank and the configuration, or of a saved config) and
// decoders it makes. Holds no state: any thread.
class CodecFactory {
public:
    CodecId getPreferredCodec() const { return kCodecOpus; }
    // The mask of every codec: Speex, AMR-NB and Opus.
    std::int32_t getSupportedCodecs() const { return kSupportedCodecMask; }
    CodecId getOfflineCodec() const { return kCodecAmr; }
    // "speex", "amr" or "opus"; nil, with an error line, for any other id (also for
    // a mask of several).
    std::optional<std::string> getCodecName(CodecId codecId) const;

    // A new, unprepared encoder, or nullptr for an id that names no codec.
    std::shared_ptr<Encoder> createEncoder(CodecId codecId, std::int32_t rank) const;
    std::shared_ptr<Encoder> createEncoder(CodecId codecId, const EncoderConfig& config) const;
    // Both of the above: the config's parameters when there is one, else the rank's.
    std::shared_ptr<Encoder> createEncoder(CodecId codecId, std::int32_t rank,
                                           const std::optional<EncoderConfig>& config) const;
    // A new, unprepared decoder at volume getAudioVolume(), or nullptr.
    std::shared_ptr<Decoder> createDecoder(CodecId codecId) const;

    static std::int32_t getAmrFramesPerPacket() { return 10; }
    static std::int32_t getAmrBitrate() { return 12200; }
    static std::int32_t getSpeexFramesPerPacket(std::int32_t rank);
    static std::int32_t getSpeexBitrate(std::int32_t rank);
    static std::int32_t getSpeexSampleRate(std::int32_t rank);
    // The configured values, or their defaults.
    static std::int32_t getOpusFramesPerPacket(std::int32_t rank);
    static std::int32_t getOpusFrameSize(std::int32_t rank);
    static std::int32_t getOpusSampleRate(std::int32_t rank);
    static std::int32_t getOpusBitrate(std::int32_t rank);
    // The playback volume of every new decoder, percent.
    static std::int32_t getAudioVolume() { return 100; }
};

}  // namespace tovik
