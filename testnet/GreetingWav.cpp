/*
 * Decodes a recorded Speex greeting into mono PCM and encodes that as a WAV file. The input is a
 * run of blocks, each led by four bytes whose first two give the length: the codec header first,
 * then the packets.
 */
#include "testnet/GreetingWav.h"

#include "audio/SpeexCodecHeader.h"
#include "audio/SpeexDecoderInstance.h"
#include "kit/audio/WavFile.h"

#include <array>

namespace tovik::testnet {

namespace {

// The little-endian 16-bit value at the offset.
int32_t u16At(const std::vector<uint8_t>& bytes, size_t offset) {
    // The bytes 0x34 0x12 give 0x1234. The caller must make sure that both bytes exist.
    return int32_t(bytes[offset]) | int32_t(bytes[offset + 1]) << 8;
}

}  // namespace

std::optional<std::vector<uint8_t>> greetingAsWav(const std::vector<uint8_t>& recorded) {
    constexpr size_t kPair = 4;
    if (recorded.size() < kPair) return std::nullopt;
    const auto headerLength = size_t(u16At(recorded, 0));
    if (recorded.size() < kPair + headerLength) return std::nullopt;
    SpeexDecoderInstance decoder;
    if (!decoder.configure(recorded.data() + kPair, int32_t(headerLength))) return std::nullopt;
    kit::audio::WavAudio audio{static_cast<double>(decoder.sampleRate()), 1, {}};
    std::array<int16_t, SpeexCodecHeader::kMaxPacketSamples> pcm{};
    for (size_t at = kPair + headerLength; at + kPair <= recorded.size();) {
        const auto length = size_t(u16At(recorded, at));
        at += kPair;
        // A zero length or a packet cut off by the end of the data stops the loop, but the audio
        // decoded so far is kept.
        if (length == 0 || at + length > recorded.size()) break;
        const int32_t samples = decoder.decode(recorded.data() + at, int32_t(length), pcm.data(), 0);
        audio.samples.insert(audio.samples.end(), pcm.begin(), pcm.begin() + samples);
        at += length;
    }
    if (audio.samples.empty()) return std::nullopt;
    return kit::audio::WavFile::encode(audio);
}

}  // namespace tovik::testnet
