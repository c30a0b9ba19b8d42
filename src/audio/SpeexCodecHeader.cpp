#include "audio/SpeexCodecHeader.h"

#include <speex/speex.h>
#include <speex/speex_header.h>

#include <cstring>

namespace tovik {

int32_t SpeexCodecHeader::modeForSampleRate(int32_t sampleRate) {
    if (sampleRate <= 12500) return SPEEX_MODEID_NB;
    if (sampleRate <= 25000) return SPEEX_MODEID_WB;
    return SPEEX_MODEID_UWB;
}

std::optional<SpeexCodecHeader> SpeexCodecHeader::read(const uint8_t* bytes, int32_t length) {
    // Checked here too, so that the library never reads past a short header.
    if (bytes == nullptr || length < kLength) return std::nullopt;
    // The library only copies from the packet; its signature just lacks the const.
    SpeexHeader* parsed = speex_packet_to_header(const_cast<char*>(reinterpret_cast<const char*>(bytes)), length);
    if (parsed == nullptr) return std::nullopt;
    SpeexCodecHeader header;
    header.mode = parsed->mode;
    header.framesPerPacket = parsed->frames_per_packet;
    speex_header_free(parsed);
    if (header.mode < 0 || header.mode >= SPEEX_NB_MODES || header.framesPerPacket < 1) return std::nullopt;
    int frameSize = 0;
    if (speex_mode_query(speex_lib_get_mode(header.mode), SPEEX_MODE_FRAME_SIZE, &frameSize) != 0 || frameSize < 1)
        return std::nullopt;
    header.frameSize = frameSize;
    if (int64_t{header.framesPerPacket} * frameSize > kMaxPacketSamples) return std::nullopt;
    return header;
}

int32_t speexWriteCodecHeader(int32_t sampleRate, int32_t framesPerPacket, uint8_t* out) {
    SpeexHeader header;
    speex_init_header(&header, sampleRate, 1, speex_lib_get_mode(SpeexCodecHeader::modeForSampleRate(sampleRate)));
    header.vbr = 0;
    header.frames_per_packet = framesPerPacket;
    header.nb_channels = 1;
    int length = 0;
    char* packet = speex_header_to_packet(&header, &length);
    if (packet == nullptr) return 0;
    if (length >= 1) std::memcpy(out, packet, static_cast<size_t>(length));
    speex_header_free(packet);
    return length;
}

}  // namespace tovik
