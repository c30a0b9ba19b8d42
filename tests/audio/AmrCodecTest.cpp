#include "audio/AmrCodec.h"
#include "audio/AmrDecoderInstance.h"
#include "audio/AmrEncoderInstance.h"
#include "audio/Gain.h"
#include "drivers/SpeechSample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace tovik {
namespace {

using Packet = std::vector<uint8_t>;
using Pcm = std::vector<int16_t>;

int frameType(uint8_t header) { return (header >> 3) & 0x0F; }

// The frame types of a packet, walked by each frame's size.
std::vector<int> frameTypes(const Packet& packet) {
    std::vector<int> types;
    for (size_t at = 0; at < packet.size(); at += size_t(AmrDecoderInstance::frameBytes(packet[at])))
        types.push_back(frameType(packet[at]));
    return types;
}

// Packets of framesPerPacket frames; the last entry is what close gave.
std::vector<Packet> encode(const Pcm& pcm, int32_t framesPerPacket, int32_t bitrate) {
    const int32_t handle = amrEncoderOpen(8000, framesPerPacket, bitrate, 0);
    EXPECT_NE(handle, 0);
    std::vector<Packet> packets;
    std::array<uint8_t, AmrEncoderInstance::kPacketBytes> out{};
    const size_t packetSamples = size_t(160 * framesPerPacket);
    for (size_t at = 0; at < pcm.size(); at += packetSamples) {
        const int32_t count = int32_t(std::min(packetSamples, pcm.size() - at));
        const int32_t length = amrEncoderEncode(handle, pcm.data() + at, count, out.data(), 0);
        if (length > 0) packets.emplace_back(out.begin(), out.begin() + length);
    }
    const int32_t last = amrEncoderClose(handle, out.data());
    packets.emplace_back(out.begin(), out.begin() + last);
    return packets;
}

TEST(AmrEncoder, TheBitrateChoosesTheLowestModeThatReachesIt) {
    const struct {
        int32_t bitrate, mode;
    } rows[] = {{12200, 7}, {0, 7},    {-1, 7},   {4750, 0},  {1, 0},     {4751, 1},
                {5150, 1},  {5900, 2}, {6000, 3}, {6700, 3},  {7400, 4},  {7950, 5},
                {8000, 6},  {10200, 6}, {10201, 7}, {15000, 7}};
    for (const auto& row : rows) EXPECT_EQ(AmrEncoderInstance::modeForBitrate(row.bitrate), row.mode) << row.bitrate;
}

TEST(AmrEncoder, RefusesOtherRatesAndPacketLengths) {
    EXPECT_EQ(amrEncoderOpen(8000, 11, 12200, 0), 0);
    EXPECT_EQ(amrEncoderOpen(8000, 0, 12200, 0), 0);
    EXPECT_EQ(amrEncoderOpen(16000, 10, 12200, 0), 0);
    const int32_t handle = amrEncoderOpen(8000, 10, 12200, 0);
    EXPECT_NE(handle, 0);
    std::array<uint8_t, 320> out{};
    EXPECT_EQ(amrEncoderClose(handle, out.data()), 0);
}

TEST(AmrEncoder, SilenceBecomesComfortNoiseAndNoData) {
    const auto packets = encode(Pcm(8000 * 2), 10, 12200);
    std::map<int, int> types;
    for (const Packet& packet : packets)
        for (const int type : frameTypes(packet)) ++types[type];
    EXPECT_GT(types[8], 0);   // comfort noise: a header and 5 bytes
    EXPECT_GT(types[15], 0);  // no data: the header alone
    EXPECT_EQ(types[8] + types[15] + types[7], 100);
    EXPECT_LT(types[7], 10);  // the speech frames before the silence is recognised
    // No-data frames carry the quality bit: the byte a missing packet is made of.
    for (const Packet& packet : packets)
        for (size_t at = 0; at < packet.size(); at += size_t(AmrDecoderInstance::frameBytes(packet[at])))
            if (frameType(packet[at]) == 15) {
                EXPECT_EQ(packet[at], 0x7C);
            }
}

TEST(AmrEncoder, CloseSendsTheWholeFramesOfAPartialPacket) {
    const Pcm speech = test::speechSample(8000);
    ASSERT_GT(speech.size(), 16000u);
    // Three frames and a half of loud speech from the middle of the phrase.
    const Pcm part(speech.begin() + 8000, speech.begin() + 8000 + 3 * 160 + 80);
    const auto packets = encode(part, 10, 12200);
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(frameTypes(packets.back()).size(), 3u);
    // Whole packets leave nothing to close.
    const auto whole = encode(Pcm(speech.begin(), speech.begin() + 3200), 10, 12200);
    ASSERT_EQ(whole.size(), 3u);
    EXPECT_TRUE(whole.back().empty());
}

TEST(AmrDecoder, DecodesAtMostTenFramesOfAPacket) {
    const Pcm speech = test::speechSample(8000);
    const auto packets = encode(Pcm(speech.begin() + 8000, speech.begin() + 8000 + 1600), 10, 12200);
    ASSERT_EQ(packets.front().size(), 320u);
    const Packet& speechPacket = packets.front();
    Packet twelve = speechPacket;
    twelve.insert(twelve.end(), speechPacket.begin(), speechPacket.begin() + 64);
    const struct {
        const char* name;
        Packet packet;
        int32_t samples;
    } rows[] = {
        {"ten speech frames", speechPacket, 1600},
        {"ten no-data frames", Packet(10, 0x7C), 1600},
        {"one no-data frame", Packet(1, 0x7C), 160},
        {"twelve frames", twelve, 1600},
        {"frames of types that carry nothing", Packet{0x4C, 0x54, 0x74}, 480},
        // A frame cut short by the packet's end is dropped, not read past the end.
        {"a speech frame cut short", Packet(speechPacket.begin(), speechPacket.begin() + 20), 0},
        {"a frame and a cut one", Packet(speechPacket.begin(), speechPacket.begin() + 40), 160},
        {"comfort noise cut short", Packet{0x44, 1, 2, 3}, 0},
    };
    for (const auto& row : rows) {
        const int32_t handle = amrDecoderOpen(0);
        Pcm out(1600, 0x1234);
        // An exact copy, so that the address checker sees a read past its end.
        const Packet exact(row.packet);
        EXPECT_EQ(amrDecoderDecode(handle, exact.data(), int32_t(exact.size()), out.data(), 0), row.samples) << row.name;
        amrDecoderClose(handle);
    }
    const int32_t handle = amrDecoderOpen(0);
    Pcm out(1600);
    EXPECT_EQ(amrDecoderDecode(handle, nullptr, 10, out.data(), 0), 0);
    EXPECT_EQ(amrDecoderDecode(handle, speechPacket.data(), 0, out.data(), 0), 0);
    EXPECT_EQ(amrDecoderDecode(handle, speechPacket.data(), -5, out.data(), 0), 0);
    amrDecoderClose(handle);
}

// Bytes placed at the very end of a readable page followed by an unreadable one, so
// that a read past their end faults even inside a library the address checker does
// not see into.
class GuardedBytes {
public:
    explicit GuardedBytes(const Packet& bytes) {
        const size_t page = size_t(sysconf(_SC_PAGESIZE));
        void* region = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        region_ = static_cast<uint8_t*>(region);
        mprotect(region_ + page, page, PROT_NONE);
        data_ = region_ + page - bytes.size();
        std::copy(bytes.begin(), bytes.end(), data_);
        size_ = 2 * page;
    }
    ~GuardedBytes() { munmap(region_, size_); }
    const uint8_t* data() const { return data_; }

private:
    uint8_t* region_;
    uint8_t* data_;
    size_t size_;
};

// Frame types 9 to 14 have no speech mode; handed to the library, a one-byte frame of
// them is read past its end (the fuzzer met the crash).
TEST(AmrDecoder, ReservedFrameTypesStaySilentAndAreNotReadPastTheirByte) {
    for (uint8_t type = 9; type <= 14; ++type) {
        const Packet frame{uint8_t(type << 3 | 4)};
        const GuardedBytes guarded(frame);
        const int32_t handle = amrDecoderOpen(0);
        Pcm out(160, 0x1234);
        EXPECT_EQ(amrDecoderDecode(handle, guarded.data(), 1, out.data(), 0), 160) << int(type);
        EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](int16_t s) { return s == 0; })) << int(type);
        amrDecoderClose(handle);
    }
}

TEST(AmrDecoder, AmplifiesSpeechAndConcealment) {
    const Pcm speech = test::speechSample(8000);
    auto packets = encode(Pcm(speech.begin() + 6400, speech.begin() + 6400 + 3 * 1600), 10, 12200);
    packets.back() = Packet(10, 0x7C);  // and a missing packet's marker
    const int32_t plain = amrDecoderOpen(0);
    const int32_t louder = amrDecoderOpen(6);
    Pcm a(1600), b(1600), expected(1600);
    for (const Packet& packet : packets) {
        const int32_t n = amrDecoderDecode(plain, packet.data(), int32_t(packet.size()), a.data(), 0);
        ASSERT_EQ(amrDecoderDecode(louder, packet.data(), int32_t(packet.size()), b.data(), 6), n);
        applyGain(a.data(), expected.data(), n, 1995);
        EXPECT_EQ(b, expected);
    }
    amrDecoderClose(plain);
    amrDecoderClose(louder);
}

}  // namespace
}  // namespace tovik
