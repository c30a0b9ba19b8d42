// Each codec through its entry points on a spoken phrase: packets, sample counts
// and how close the decoded voice stays to the input.
#include "Signal.h"
#include "audio/AmrCodec.h"
#include "audio/AmrDecoderInstance.h"
#include "audio/OpusCodec.h"
#include "audio/SpeexCodec.h"
#include "drivers/SpeechSample.h"

#include <gtest/gtest.h>
#include <opus/opus.h>

#include <functional>
#include <string>
#include <vector>

namespace tovik {
namespace {

using Packet = std::vector<uint8_t>;
using Pcm = std::vector<int16_t>;

struct Encoded {
    std::vector<Packet> packets;
    // Stays at -1 until the codec is closed, so a close that was never reached can't pass for the
    // 0 the test expects.
    int32_t closeLength = -1;
};

// Feeds one packet's worth of samples per call, as the encoder classes do.
template <class Encode, class Close>
Encoded encodeAll(const Pcm& pcm, int32_t packetSamples, Encode encode, Close close) {
    // Samples after the last whole packet are not fed: 1000 samples in packets of 480 give two
    // calls and leave 40 over, so a caller that needs them all must pass whole packets.
    Encoded result;
    std::vector<uint8_t> out(8192);
    for (size_t at = 0; at + packetSamples <= pcm.size(); at += packetSamples) {
        const int32_t length = encode(pcm.data() + at, packetSamples, out.data());
        // The buffer is reused by the next call, so the bytes are copied out. An encode that
        // returns 0 or less adds no packet and shows later as a wrong packet count.
        if (length > 0) result.packets.emplace_back(out.begin(), out.begin() + length);
    }
    result.closeLength = close(out.data());
    return result;
}

// Hides the differences between the codecs behind three calls, so one test body serves all rows.
// The functions capture their settings by value, since they run after the factory function that
// made them has returned.
struct Codec {
    std::function<Encoded(const Pcm&)> encode;
    std::function<Pcm(const std::vector<Packet>&)> decode;
    // Checks the codec's own packet form; the samples the packets carry.
    std::function<size_t(const std::vector<Packet>&)> checkPackets;
};

Codec opus(int32_t rate, int32_t framesPerPacket, int32_t frameMs) {
    // Multiplies before dividing, so the result stays exact: 16000 * 20 / 1000 is 320 samples a
    // frame, and 3 frames make 960.
    const int32_t packetSamples = rate * frameMs / 1000 * framesPerPacket;
    Codec codec;
    codec.encode = [=](const Pcm& pcm) {
        const int32_t handle = opusEncoderOpen(rate, framesPerPacket, frameMs, 0, 0);
        EXPECT_NE(handle, 0);
        return encodeAll(
            pcm, packetSamples,
            [&](const int16_t* in, int32_t count, uint8_t* out) { return opusEncoderEncode(handle, in, count, out, 0); },
            [&](uint8_t* out) { return opusEncoderClose(handle, out); });
    };
    codec.decode = [=](const std::vector<Packet>& packets) {
        uint8_t header[4];
        opusWriteCodecHeader(rate, framesPerPacket, frameMs, header);
        const int32_t handle = opusDecoderOpen(header, 4);
        EXPECT_NE(handle, 0);
        Pcm pcm;
        Pcm out(6400);
        auto decodeOne = [&](const uint8_t* packet, size_t length) {
            const int32_t samples = opusDecoderDecode(handle, packet, int32_t(length), out.data());
            pcm.insert(pcm.end(), out.begin(), out.begin() + samples);
        };
        for (const Packet& packet : packets) decodeOne(packet.data(), packet.size());
        decodeOne(nullptr, 0);  // the last packet comes out one call behind
        opusDecoderClose(handle);
        return pcm;
    };
    codec.checkPackets = [=](const std::vector<Packet>& packets) {
        // A frame whose configuration differs from the packet's first (the encoder
        // settles its bandwidth on the first frames) cannot join it and is left out.
        size_t samples = 0, fullPackets = 0;
        for (const Packet& packet : packets) {
            EXPECT_GT(packet.size(), 1u);
            EXPECT_LE(packet.size(), size_t(framesPerPacket) * 1277);
            const int carried = opus_packet_get_nb_samples(packet.data(), int32_t(packet.size()), rate);
            // A packet may be short by whole frames only: with three 20 ms frames at 16000 Hz,
            // 320, 640 and 960 samples pass.
            EXPECT_GE(carried, packetSamples / framesPerPacket);
            EXPECT_LE(carried, packetSamples);
            EXPECT_EQ(carried % (packetSamples / framesPerPacket), 0);
            fullPackets += carried == packetSamples;
            // libopus answers a malformed packet with a negative code, which must not wrap round
            // into a huge count.
            samples += size_t(std::max(carried, 0));
        }
        // Up to two packets may be short. The 2 is added on the left because subtracting it from
        // an unsigned size below 2 would wrap.
        EXPECT_GE(fullPackets + 2, packets.size());
        return samples;
    };
    return codec;
}

Codec speex(int32_t rate, int32_t framesPerPacket, int32_t bitrate) {
    const int32_t frameSize = rate / 50;
    Codec codec;
    codec.encode = [=](const Pcm& pcm) {
        const int32_t handle = speexEncoderOpen(rate, framesPerPacket, bitrate, 0);
        EXPECT_NE(handle, 0);
        return encodeAll(
            pcm, frameSize * framesPerPacket,
            [&](const int16_t* in, int32_t count, uint8_t* out) { return speexEncoderEncode(handle, in, count, out, 0); },
            [&](uint8_t* out) { return speexEncoderClose(handle, out); });
    };
    codec.decode = [=](const std::vector<Packet>& packets) {
        uint8_t header[SpeexCodecHeader::kLength];
        EXPECT_EQ(speexWriteCodecHeader(rate, framesPerPacket, header), SpeexCodecHeader::kLength);
        const int32_t handle = speexDecoderOpen(header, SpeexCodecHeader::kLength, 0);
        EXPECT_NE(handle, 0);
        EXPECT_EQ(speexDecoderSampleRate(handle), rate);
        Pcm pcm;
        // Ten frames of 640 samples at 32000 Hz fill this exactly; a longer packet needs a larger
        // buffer.
        Pcm out(6400);
        for (const Packet& packet : packets) {
            // Unlike Opus above, the packet's samples come out of the same call, so there is no
            // closing call with null.
            const int32_t samples = speexDecoderDecode(handle, packet.data(), int32_t(packet.size()), out.data(), 0);
            EXPECT_EQ(samples, frameSize * framesPerPacket);
            pcm.insert(pcm.end(), out.begin(), out.begin() + samples);
        }
        speexDecoderClose(handle);
        return pcm;
    };
    codec.checkPackets = [=](const std::vector<Packet>& packets) {
        // Constant bitrate: every packet is as long as the first.
        for (const Packet& packet : packets) EXPECT_EQ(packet.size(), packets.front().size());
        return packets.size() * size_t(frameSize * framesPerPacket);
    };
    return codec;
}

// The mode is the frame type that the bitrate must produce, 7 for 12200 and 0 for 4750. Only
// checkPackets uses it, so a mismatched pair shows up there.
Codec amr(int32_t framesPerPacket, int32_t bitrate, int32_t mode) {
    Codec codec;
    codec.encode = [=](const Pcm& pcm) {
        const int32_t handle = amrEncoderOpen(8000, framesPerPacket, bitrate, 0);
        EXPECT_NE(handle, 0);
        return encodeAll(
            pcm, 160 * framesPerPacket,
            [&](const int16_t* in, int32_t count, uint8_t* out) { return amrEncoderEncode(handle, in, count, out, 0); },
            [&](uint8_t* out) { return amrEncoderClose(handle, out); });
    };
    codec.decode = [=](const std::vector<Packet>& packets) {
        const int32_t handle = amrDecoderOpen(0);
        EXPECT_EQ(amrDecoderSampleRate(handle), 8000);
        Pcm pcm;
        Pcm out(1600);
        for (const Packet& packet : packets) {
            const int32_t samples = amrDecoderDecode(handle, packet.data(), int32_t(packet.size()), out.data(), 0);
            pcm.insert(pcm.end(), out.begin(), out.begin() + samples);
        }
        amrDecoderClose(handle);
        return pcm;
    };
    codec.checkPackets = [=](const std::vector<Packet>& packets) {
        // A frame's first byte holds its type in bits 3 to 6, so mode 7 gives the byte 0x38, from
        // which frameBytes tells the length of a speech frame.
        const int32_t speechFrameBytes = AmrDecoderInstance::frameBytes(uint8_t(mode << 3));
        size_t wholeSpeechPackets = 0;
        for (const Packet& packet : packets) {
            size_t at = 0;
            int frames = 0, speechFrames = 0;
            while (at < packet.size()) {
                const int type = (packet[at] >> 3) & 0x0F;
                // In silence the encoder may send comfort noise (type 8) or no data (type 15)
                // instead of speech.
                EXPECT_TRUE(type == mode || type == 8 || type == 15) << "frame type " << type;
                speechFrames += type == mode;
                at += size_t(AmrDecoderInstance::frameBytes(packet[at]));
                ++frames;
            }
            // Walking by frame lengths must end exactly at the packet's end; going past it means
            // that a frame was cut short.
            EXPECT_EQ(at, packet.size());
            EXPECT_EQ(frames, framesPerPacket);
            if (speechFrames == framesPerPacket) {
                EXPECT_EQ(packet.size(), size_t(framesPerPacket * speechFrameBytes));
                ++wholeSpeechPackets;
            }
        }
        // Without this, packets of nothing but silence frames would pass the checks above, since
        // only all-speech packets have their size compared.
        EXPECT_GT(wholeSpeechPackets, packets.size() / 2);
        return packets.size() * size_t(160 * framesPerPacket);
    };
    return codec;
}

// packetSamples must match the arguments given to the codec, as in 16000 / 50 * 5 = 1600 for five
// Speex frames; the test trims and counts by it.
struct RoundTrip {
    std::string name;
    int32_t sampleRate;
    int32_t packetSamples;
    Codec codec;
    double minCorrelation;
};

std::vector<RoundTrip> roundTrips() {
    return {
        {"Opus8000Hz1x60ms", 8000, 480, opus(8000, 1, 60), 0.8},
        {"Opus16000Hz3x20ms", 16000, 960, opus(16000, 3, 20), 0.75},
        {"Opus24000Hz2x40ms", 24000, 1920, opus(24000, 2, 40), 0.8},
        {"Opus48000Hz1x20ms", 48000, 960, opus(48000, 1, 20), 0.8},
        {"Speex8000Hz1Frame", 8000, 160, speex(8000, 1, 8000), 0.75},
        {"Speex16000Hz5Frames", 16000, 1600, speex(16000, 5, 16800), 0.8},
        {"Speex32000Hz10Frames", 32000, 6400, speex(32000, 10, 24000), 0.8},
        {"Amr12200bps10Frames", 8000, 1600, amr(10, 12200, 7), 0.75},
        {"Amr4750bps5Frames", 8000, 800, amr(5, 4750, 0), 0.7},
    };
}

class CodecRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(CodecRoundTrip, CarriesSpeech) {
    const RoundTrip& row = GetParam();
    Pcm speech = test::speechSample(row.sampleRate);
    ASSERT_FALSE(speech.empty());
    // Rounds down to whole packets, so encodeAll leaves nothing out and the packet count is exact:
    // 5000 samples at 960 a packet become 4800.
    speech.resize(speech.size() / size_t(row.packetSamples) * size_t(row.packetSamples));

    const Encoded encoded = row.codec.encode(speech);
    EXPECT_EQ(encoded.packets.size(), speech.size() / size_t(row.packetSamples));
    EXPECT_EQ(encoded.closeLength, 0);
    const size_t carried = row.codec.checkPackets(encoded.packets);
    // Leaves room for one packet's worth of samples, because Opus may leave out early frames.
    EXPECT_GE(carried + size_t(row.packetSamples), speech.size());

    const Pcm decoded = row.codec.decode(encoded.packets);
    EXPECT_EQ(decoded.size(), carried);
    // The three middle arguments grow with the rate so that they span the same time: 640, 1600 and
    // 2 at 16000 Hz, 320, 800 and 1 at 8000 Hz.
    EXPECT_GE(test::alignedCorrelation(speech, decoded, row.sampleRate / 25, row.sampleRate / 10, row.sampleRate / 8000), row.minCorrelation);
}

// The row names become test names, so they must be unique and made of letters and digits. Building
// the rows opens no codec, since handles are opened inside the functions.
INSTANTIATE_TEST_SUITE_P(Codecs, CodecRoundTrip, ::testing::ValuesIn(roundTrips()),
                         [](const ::testing::TestParamInfo<RoundTrip>& info) { return info.param.name; });

}  // namespace
}  // namespace tovik
