// Feeds arbitrary bytes to the codec header readers, as a peer's voice message brings
// them. A header that opens a decoder is followed by packets (a 16-bit little-endian
// length, then the packet; a length of zero is a missing packet), which that decoder
// decodes. The whole input is also decoded as one AMR-NB packet, which has no header.
#include "audio/AmrCodec.h"
#include "audio/OpusCodec.h"
#include "audio/SpeexCodec.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace {

using namespace tovik;

std::array<int16_t, 6400> pcm;

void forEachPacket(const uint8_t* data, size_t size, const std::function<void(const uint8_t*, int32_t)>& decode) {
    for (size_t at = 0; at + 2 <= size;) {
        const size_t length = std::min<size_t>(data[at] | data[at + 1] << 8, size - at - 2);
        at += 2;
        decode(length ? data + at : nullptr, int32_t(length));
        at += length;
    }
    decode(nullptr, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto length = static_cast<int32_t>(std::min<size_t>(size, INT32_MAX));
    if (OpusCodecHeader::read(data, size)) {
        const int32_t decoder = opusDecoderOpen(data, length);
        if (decoder == 0) __builtin_trap();
        opusDecoderSetGain(decoder, data[3] % 81 - 40);
        forEachPacket(data + OpusCodecHeader::kLength, size - OpusCodecHeader::kLength,
                      [&](const uint8_t* packet, int32_t bytes) {
                          const int32_t samples = opusDecoderDecode(decoder, packet, bytes, pcm.data());
                          if (samples > 5760) __builtin_trap();
                      });
        opusDecoderClose(decoder);
    }
    if (const auto header = SpeexCodecHeader::read(data, length)) {
        const int32_t decoder = speexDecoderOpen(data, length, 0);
        if (decoder == 0) __builtin_trap();
        forEachPacket(data + SpeexCodecHeader::kLength, size - SpeexCodecHeader::kLength,
                      [&](const uint8_t* packet, int32_t bytes) {
                          const int32_t samples = speexDecoderDecode(decoder, packet, bytes, pcm.data(), 6);
                          if (samples > header->framesPerPacket * header->frameSize) __builtin_trap();
                      });
        speexDecoderClose(decoder);
    }
    const int32_t amr = amrDecoderOpen(0);
    if (amrDecoderDecode(amr, data, length, pcm.data(), 6) > 1600) __builtin_trap();
    amrDecoderClose(amr);
    return 0;
}
