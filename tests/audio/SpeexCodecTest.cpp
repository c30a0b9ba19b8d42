#include "audio/Gain.h"
#include "audio/SpeexCodec.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace tovik {
namespace {

using Pcm = std::vector<int16_t>;

Pcm tone(size_t count, double amplitude = 6000) {
    Pcm pcm(count);
    for (size_t i = 0; i < count; ++i) pcm[i] = int16_t(amplitude * std::sin(double(i) * 0.07) * std::sin(double(i) * 0.0011));
    return pcm;
}

std::array<uint8_t, SpeexCodecHeader::kLength> header(int32_t sampleRate, int32_t framesPerPacket) {
    std::array<uint8_t, SpeexCodecHeader::kLength> bytes{};
    EXPECT_EQ(speexWriteCodecHeader(sampleRate, framesPerPacket, bytes.data()), SpeexCodecHeader::kLength);
    return bytes;
}

int32_t readInt(const uint8_t* bytes, size_t offset) {
    return int32_t(uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 | uint32_t(bytes[offset + 2]) << 16 |
                   uint32_t(bytes[offset + 3]) << 24);
}

constexpr size_t kModeOffset = 40;             // after the two strings, version id, header size and rate
constexpr size_t kFramesPerPacketOffset = 64;  // after channels, bitrate, frame size and VBR

TEST(SpeexCodec, TheRateChoosesModeAndFrameSize) {
    const struct {
        int32_t sampleRate, mode, frameSize;
    } rows[] = {{8000, 0, 160}, {12500, 0, 160}, {12501, 1, 320}, {16000, 1, 320}, {25000, 1, 320}, {32000, 2, 640}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.sampleRate);
        EXPECT_EQ(SpeexCodecHeader::modeForSampleRate(row.sampleRate), row.mode);
        const auto bytes = header(row.sampleRate, 1);
        const auto parsed = SpeexCodecHeader::read(bytes.data(), int32_t(bytes.size()));
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->mode, row.mode);
        EXPECT_EQ(parsed->frameSize, row.frameSize);
        // One frame per packet: a frame's samples less one finish nothing, one more finishes it.
        const int32_t handle = speexEncoderOpen(row.sampleRate, 1, 0, 0);
        const Pcm pcm = tone(size_t(row.frameSize));
        std::array<uint8_t, 2048> out{};
        EXPECT_EQ(speexEncoderEncode(handle, pcm.data(), row.frameSize - 1, out.data(), 0), 0);
        EXPECT_GT(speexEncoderEncode(handle, pcm.data() + row.frameSize - 1, 1, out.data(), 0), 0);
        EXPECT_EQ(speexEncoderClose(handle, out.data()), 0);
    }
}

TEST(SpeexCodecHeader, RoundTripsModeAndFramesPerPacket) {
    const auto bytes = header(16000, 5);
    EXPECT_EQ(std::memcmp(bytes.data(), "Speex   ", 8), 0);
    EXPECT_EQ(readInt(bytes.data(), kModeOffset), 1);
    EXPECT_EQ(readInt(bytes.data(), kFramesPerPacketOffset), 5);
    const int32_t handle = speexDecoderOpen(bytes.data(), int32_t(bytes.size()), 0);
    ASSERT_NE(handle, 0);
    EXPECT_EQ(speexDecoderSampleRate(handle), 16000);
    EXPECT_EQ(speexDecoderFramesPerPacket(handle), 5);
    speexDecoderClose(handle);
    EXPECT_EQ(speexDecoderSampleRate(handle), 0);
}

TEST(SpeexCodecHeader, RefusesHeadersItCannotDecode) {
    const auto withInt = [](int32_t sampleRate, size_t offset, int32_t value) {
        auto bytes = header(sampleRate, 1);
        for (size_t i = 0; i < 4; ++i) bytes[offset + i] = uint8_t(uint32_t(value) >> (8 * i));
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    };
    auto unsigned_ = header(16000, 1);
    unsigned_[0] = 's';
    const auto whole = header(16000, 1);
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        bool accepted;
    } rows[] = {
        {"one wideband frame", std::vector<uint8_t>(whole.begin(), whole.end()), true},
        {"no frames", withInt(16000, kFramesPerPacketOffset, 0), false},
        {"negative frames", withInt(16000, kFramesPerPacketOffset, -3), false},
        {"79 bytes", std::vector<uint8_t>(whole.begin(), whole.end() - 1), false},
        {"no identification", std::vector<uint8_t>(unsigned_.begin(), unsigned_.end()), false},
        {"mode 3", withInt(16000, kModeOffset, 3), false},
        {"mode -1", withInt(16000, kModeOffset, -1), false},
        // The decoders hold 6400 samples: ten ultra-wideband, twenty wideband or forty narrowband frames.
        {"10 ultra-wideband frames", withInt(32000, kFramesPerPacketOffset, 10), true},
        {"11 ultra-wideband frames", withInt(32000, kFramesPerPacketOffset, 11), false},
        {"20 wideband frames", withInt(16000, kFramesPerPacketOffset, 20), true},
        {"21 wideband frames", withInt(16000, kFramesPerPacketOffset, 21), false},
        {"40 narrowband frames", withInt(8000, kFramesPerPacketOffset, 40), true},
        {"41 narrowband frames", withInt(8000, kFramesPerPacketOffset, 41), false},
        {"2^30 narrowband frames", withInt(8000, kFramesPerPacketOffset, 1 << 30), false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(SpeexCodecHeader::read(row.bytes.data(), int32_t(row.bytes.size())).has_value(), row.accepted)
            << row.name;
        const int32_t handle = speexDecoderOpen(row.bytes.data(), int32_t(row.bytes.size()), 0);
        EXPECT_EQ(handle != 0, row.accepted) << row.name;
        speexDecoderClose(handle);
    }
    EXPECT_EQ(speexDecoderOpen(nullptr, 80, 0), 0);
}

TEST(SpeexEncoder, FinishesAPacketEveryFramesPerPacketFrames) {
    const int32_t handle = speexEncoderOpen(16000, 5, 16800, 0);
    const Pcm pcm = tone(3200);
    std::array<uint8_t, 2048> out{};
    EXPECT_GT(speexEncoderEncode(handle, pcm.data(), 1600, out.data(), 0), 0);
    EXPECT_EQ(speexEncoderEncode(handle, pcm.data() + 1600, 800, out.data(), 0), 0);
    EXPECT_GT(speexEncoderEncode(handle, pcm.data() + 2400, 800, out.data(), 0), 0);
    EXPECT_EQ(speexEncoderClose(handle, out.data()), 0);
    EXPECT_EQ(speexEncoderOpen(16000, 0, 16800, 0), 0);
}

TEST(SpeexEncoder, CloseCompletesAPartialPacketWithRepeatsOfTheLastFrame) {
    const int32_t encoder = speexEncoderOpen(16000, 5, 16800, 0);
    const Pcm pcm = tone(640);
    std::array<uint8_t, 2048> out{};
    EXPECT_EQ(speexEncoderEncode(encoder, pcm.data(), 640, out.data(), 0), 0);
    const int32_t length = speexEncoderClose(encoder, out.data());
    ASSERT_GT(length, 0);
    const auto bytes = header(16000, 5);
    const int32_t decoder = speexDecoderOpen(bytes.data(), int32_t(bytes.size()), 0);
    Pcm decoded(6400);
    EXPECT_EQ(speexDecoderDecode(decoder, out.data(), length, decoded.data(), 0), 5 * 320);
    // Frames three to five repeat the second: they decode to sound, not silence.
    double lastFrames = 0;
    for (size_t i = 2 * 320; i < 5 * 320; ++i) lastFrames += std::abs(decoded[i]);
    EXPECT_GT(lastFrames / (3 * 320), 100);
    speexDecoderClose(decoder);
}

TEST(SpeexDecoder, StopsAtTheTerminator) {
    // Packets of three frames read by a decoder that expects five.
    const int32_t encoder = speexEncoderOpen(16000, 3, 16800, 0);
    const Pcm pcm = tone(960);
    std::array<uint8_t, 2048> out{};
    const int32_t length = speexEncoderEncode(encoder, pcm.data(), 960, out.data(), 0);
    ASSERT_GT(length, 0);
    speexEncoderClose(encoder, out.data() + 1024);
    const auto bytes = header(16000, 5);
    const int32_t decoder = speexDecoderOpen(bytes.data(), int32_t(bytes.size()), 0);
    Pcm decoded(6400);
    EXPECT_EQ(speexDecoderDecode(decoder, out.data(), length, decoded.data(), 0), 3 * 320);
    speexDecoderClose(decoder);
}

TEST(SpeexDecoder, AmplifiesSpeechButNotConcealment) {
    const int32_t encoder = speexEncoderOpen(8000, 2, 8000, 0);
    const Pcm pcm = tone(1600, 3000);
    std::vector<std::vector<uint8_t>> packets;
    std::array<uint8_t, 2048> out{};
    for (size_t at = 0; at < pcm.size(); at += 320) {
        const int32_t length = speexEncoderEncode(encoder, pcm.data() + at, 320, out.data(), 0);
        ASSERT_GT(length, 0);
        packets.emplace_back(out.begin(), out.begin() + length);
    }
    speexEncoderClose(encoder, out.data());
    const auto bytes = header(8000, 2);
    const int32_t plain = speexDecoderOpen(bytes.data(), int32_t(bytes.size()), 0);
    const int32_t louder = speexDecoderOpen(bytes.data(), int32_t(bytes.size()), 0);
    Pcm a(6400), b(6400), expected(6400);
    for (const auto& packet : packets) {
        const int32_t n = speexDecoderDecode(plain, packet.data(), int32_t(packet.size()), a.data(), 0);
        ASSERT_EQ(n, 320);
        ASSERT_EQ(speexDecoderDecode(louder, packet.data(), int32_t(packet.size()), b.data(), 6), n);
        applyGain(a.data(), expected.data(), n, gainFactorFromDb(6));
        EXPECT_TRUE(std::equal(b.begin(), b.begin() + n, expected.begin()));
    }
    // A missing packet, or one whose first frame does not decode, is concealed at the
    // level of what came before.
    const std::vector<uint8_t> damaged = {0xFF, 0xFF, 0xFF, 0xFF};
    for (const auto* packet : {static_cast<const std::vector<uint8_t>*>(nullptr), &damaged}) {
        const uint8_t* data = packet ? packet->data() : nullptr;
        const int32_t length = packet ? int32_t(packet->size()) : 0;
        const int32_t n = speexDecoderDecode(plain, data, length, a.data(), 0);
        EXPECT_EQ(n, 2 * 160);
        EXPECT_EQ(speexDecoderDecode(louder, data, length, b.data(), 12), n);
        EXPECT_TRUE(std::equal(b.begin(), b.begin() + n, a.begin()));
    }
    speexDecoderClose(plain);
    speexDecoderClose(louder);
}

}  // namespace
}  // namespace tovik
