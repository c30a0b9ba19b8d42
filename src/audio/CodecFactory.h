#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tovik {

// The codecs this client can encode and decode, as the status it reports names
// them. So far only the mask and the names; the encoders and decoders join it with
// the audio engine. Stateless: any thread.
class CodecFactory {
public:
    // Codec ids are bits of one mask.
    static constexpr int64_t kSpeex = 1;
    static constexpr int64_t kAmr = 2;
    static constexpr int64_t kOpus = 4;

    // The mask of supported codecs: Speex, AMR-NB and Opus.
    int64_t getSupportedCodecs() const { return kSpeex | kAmr | kOpus; }
    // "speex", "amr" or "opus"; nil for any other id (also for a mask of several).
    std::optional<std::string> getCodecName(int64_t codecId) const;
};

}  // namespace tovik
