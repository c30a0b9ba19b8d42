/*
 * Exercises the Opus codec header, the encoder and the decoder, which are reached through integer
 * handles where 0 means refused. Speech is encoded into packets, some are withheld, and the
 * decoder's output is compared with that of a bare libopus decoder that lost nothing. The decoder
 * runs one packet behind: a call returns the audio of the packet before, which is what lets it
 * rebuild a lost packet from the one after it. Tests that want the last packet's audio therefore
 * add one more call without a packet.
 */
#include "Signal.h"
#include "audio/OpusCodec.h"
#include "audio/OpusDecoderInstance.h"
#include "drivers/SpeechSample.h"

#include <gtest/gtest.h>
#include <opus/opus.h>

#include <array>
#include <string>
#include <vector>

namespace tovik {
namespace {

using Packet = std::vector<uint8_t>;
using Pcm = std::vector<int16_t>;

TEST(OpusCodecHeader, AcceptsTheRatesDurationsAndPacketLengthsOpusKnows) {
    const struct {
        // Bytes 0 and 1 are the rate, low byte first, then the frames per packet and the frame
        // length in ms: 80 3E 03 14 is 0x3E80 = 16000 Hz with 3 frames of 20 ms. Bytes after the
        // fourth are ignored.
        std::vector<uint8_t> bytes;
        bool accepted = false;
        // A packet may last 120 ms at most: 6 x 20 and 24 x 5 are accepted, 7 x 20 = 140 is not.
        int32_t sampleRate = 0, framesPerPacket = 0, frameMs = 0;
    } rows[] = {
        {{0x40, 0x1F, 0x01, 0x3C}, true, 8000, 1, 60},
        {{0x80, 0x3E, 0x03, 0x14}, true, 16000, 3, 20},
        {{0x80, 0x3E, 0x06, 0x14}, true, 16000, 6, 20},
        {{0x80, 0x3E, 0x07, 0x14}, false},
        {{0x80, 0xBB, 0x02, 0x3C}, true, 48000, 2, 60},
        {{0x80, 0x3E, 0x03, 0x28}, true, 16000, 3, 40},
        {{0xE0, 0x2E, 0x18, 0x05}, true, 12000, 24, 5},
        {{0xC0, 0x5D, 0x0C, 0x0A}, true, 24000, 12, 10},
        {{0x00, 0x7D, 0x01, 0x14}, false},  // 32000 Hz
        {{0x44, 0xAC, 0x01, 0x14}, false},  // 44100 Hz
        {{0x80, 0x3E, 0x01, 0x02}, false},  // 2 ms
        {{0x80, 0x3E, 0x01, 0x1E}, false},  // 30 ms
        {{0x80, 0x3E, 0x00, 0x14}, false},  // no frames
        {{0x80, 0x3E, 0xFF, 0x3C}, false},
        {{0x80, 0x3E, 0x03}, false},
        {{}, false},
        {{0x80, 0x3E, 0x03, 0x14, 0xFF}, true, 16000, 3, 20},
    };
    for (const auto& row : rows) {
        const auto header = OpusCodecHeader::read(row.bytes.data(), row.bytes.size());
        // Opened from the same bytes, so the parser and the decoder have to agree on what is
        // acceptable.
        const int32_t handle = opusDecoderOpen(row.bytes.data(), int32_t(row.bytes.size()));
        ASSERT_EQ(header.has_value(), row.accepted) << testing::PrintToString(row.bytes);
        EXPECT_EQ(handle != 0, row.accepted) << testing::PrintToString(row.bytes);
        // A refused row has neither a header to read nor a handle to close.
        if (!row.accepted) continue;
        EXPECT_EQ(header->sampleRate, row.sampleRate);
        EXPECT_EQ(header->framesPerPacket, row.framesPerPacket);
        EXPECT_EQ(header->frameMs, row.frameMs);
        EXPECT_EQ(opusDecoderSampleRate(handle), row.sampleRate);
        EXPECT_EQ(opusDecoderFramesPerPacket(handle), row.framesPerPacket);
        EXPECT_EQ(opusDecoderFrameSize(handle), row.frameMs);
        opusDecoderClose(handle);
        // A closed handle has to answer 0, not the rate it had.
        EXPECT_EQ(opusDecoderSampleRate(handle), 0);
    }
    // A null header is refused even though the length claims four bytes.
    EXPECT_EQ(opusDecoderOpen(nullptr, 4), 0);
}

TEST(OpusCodecHeader, WriterStoresTheLowBitsUnchecked) {
    const struct {
        int32_t sampleRate, framesPerPacket, frameMs;
        std::array<uint8_t, 4> bytes;
    } rows[] = {
        {8000, 1, 60, {0x40, 0x1F, 0x01, 0x3C}},
        {16000, 3, 20, {0x80, 0x3E, 0x03, 0x14}},
        {70000, 257, 300, {0x70, 0x11, 0x01, 0x2C}},
    };
    // In the last row 70000 is 0x11170 and keeps 0x1170, 257 is 0x101 and keeps 1, and 300 is
    // 0x12C and keeps 0x2C.
    for (const auto& row : rows) {
        // The fifth byte is a guard: it must still be 0xAA after the write.
        std::array<uint8_t, 5> out{0, 0, 0, 0, 0xAA};
        EXPECT_EQ(opusWriteCodecHeader(row.sampleRate, row.framesPerPacket, row.frameMs, out.data()), 4);
        EXPECT_EQ((std::array<uint8_t, 4>{out[0], out[1], out[2], out[3]}), row.bytes) << row.sampleRate;
        EXPECT_EQ(out[4], 0xAA);
    }
}

TEST(OpusEncoder, RefusesSettingsOpusCannotCarry) {
    const struct {
        int32_t sampleRate, framesPerPacket, frameMs;
    } refused[] = {{32000, 1, 20}, {44100, 1, 20}, {16000, 1, 30}, {16000, 1, 2}, {16000, 0, 20}, {16000, -1, 20},
                   {16000, 7, 20}, {48000, 3, 60}, {16000, INT32_MAX, 20}};
    // 7 x 20 and 3 x 60 ms are over 120 ms. INT32_MAX x 20 does not fit 32 bits, so the length
    // check must not wrap round to a small value.
    for (const auto& row : refused)
        EXPECT_EQ(opusEncoderOpen(row.sampleRate, row.framesPerPacket, row.frameMs, 0, 0), 0)
            << row.sampleRate << " Hz " << row.framesPerPacket << " x " << row.frameMs << " ms";
    // 2 x 60 ms is exactly the 120 ms limit and is accepted. Closing before any audio was given
    // has nothing to send, so it returns 0.
    const int32_t handle = opusEncoderOpen(48000, 2, 60, -1, 0);
    EXPECT_NE(handle, 0);
    std::array<uint8_t, 2 * 1277> out{};
    EXPECT_EQ(opusEncoderClose(handle, out.data()), 0);
}

using Packets = std::vector<Packet>;

// The phrase encoded at 16000 Hz in packets of one 20 ms frame, at the gain given.
Packets encodePhrase(int32_t gainDb) {
    const Pcm speech = test::speechSample(16000);
    EXPECT_FALSE(speech.empty());
    const int32_t encoder = opusEncoderOpen(16000, 1, 20, 0, 0);
    std::array<uint8_t, 1277> out{};
    Packets packets;
    // 320 samples are 20 ms at 16000 Hz. A tail shorter than a frame is left out, so no call
    // leaves samples waiting in the encoder.
    for (size_t at = 0; at + 320 <= speech.size(); at += 320) {
        const int32_t length = opusEncoderEncode(encoder, speech.data() + at, 320, out.data(), gainDb);
        // A single byte would be just the packet's table-of-contents byte, with no audio behind
        // it.
        EXPECT_GT(length, 1);
        // Copied out because the next call reuses the buffer.
        packets.emplace_back(out.begin(), out.begin() + length);
    }
    opusEncoderClose(encoder, out.data());
    return packets;
}

// Each packet's audio from a bare library decoder that is given every packet.
std::vector<Pcm> decodeLossFree(Packets::const_iterator begin, Packets::const_iterator end) {
    int error = 0;
    // One decoder serves the whole range, since Opus carries state from packet to packet. The same
    // packet decodes differently when decoding starts somewhere else.
    OpusDecoder* bare = opus_decoder_create(16000, 1, &error);
    std::vector<Pcm> audio;
    for (auto packet = begin; packet != end; ++packet) {
        Pcm samples(320);
        EXPECT_EQ(opus_decode(bare, packet->data(), int32_t(packet->size()), samples.data(), 320, 0), 320);
        audio.push_back(samples);
    }
    opus_decoder_destroy(bare);
    return audio;
}

int32_t openDecoder() {
    uint8_t header[4];
    // The same settings as encodePhrase, so its packets fit this decoder.
    opusWriteCodecHeader(16000, 1, 20, header);
    return opusDecoderOpen(header, 4);
}

// Decodes in a fresh decoder; each step gives a packet, or nullptr for a missing one.
std::vector<Pcm> decodeSteps(const std::vector<const Packet*>& steps) {
    const int32_t decoder = openDecoder();
    std::vector<Pcm> outputs;
    for (const Packet* packet : steps) {
        // The filler is not silence, so samples that are counted but not written would show up in
        // a comparison.
        Pcm out(6400, 0x7777);
        const int32_t samples = packet ? opusDecoderDecode(decoder, packet->data(), int32_t(packet->size()), out.data())
                                       : opusDecoderDecode(decoder, nullptr, 0, out.data());
        // Cut to the count returned: a call that plays nothing gives an empty vector, which the
        // tests tell apart from silence.
        out.resize(size_t(samples));
        outputs.push_back(out);
    }
    opusDecoderClose(decoder);
    return outputs;
}

// Compares exactly 320 samples, so both buffers must hold at least that many. The tests check the
// size first.
double squaredError(const Pcm& a, const Pcm& b) { return test::meanSquaredError(a.data(), b.data(), 320); }

// Four packets of loud speech in a row, A B C D, and their audio decoded from A on
// with nothing lost.
class OpusStream : public ::testing::Test {
protected:
    void SetUp() override {
        packets = encodePhrase(0);
        // With more than 20 packets the search below, which starts at packet 10, has several
        // windows to choose from.
        ASSERT_GT(packets.size(), 20u);
        const auto audio = decodeLossFree(packets.begin(), packets.end());
        const Pcm silence(320, 0);
        double loudest = -1;
        // Slides a window of four packets and keeps the one whose quietest packet is loudest.
        // Powers of 5, 9, 8, 7 lose to 6, 6, 6, 6, because one near-silent packet would make the
        // four hard to tell apart.
        for (size_t k = 10; k + 4 < packets.size(); ++k) {
            double quietest = 1e300;
            // The squared error against silence is the packet's mean power.
            for (size_t i = k; i < k + 4; ++i) quietest = std::min(quietest, squaredError(audio[i], silence));
            // The first window always wins over -1, so start is set even if the speech is silent.
            if (quietest > loudest) {
                loudest = quietest;
                start = k;
            }
        }
        // Decoded again from A instead of cut out of audio, which carries state from the packets
        // before A. decodeSteps also starts fresh at A, so its output can match sample for sample.
        reference = decodeLossFree(packets.begin() + long(start), packets.begin() + long(start) + 4);
    }

    const Packet* packet(int i) const { return &packets[start + size_t(i)]; }

    // Which of A B C D the audio is closest to.
    int closestReference(const Pcm& audio) const {
        // On a tie the earlier packet is kept.
        int closest = 0;
        for (int i = 1; i < 4; ++i)
            if (squaredError(audio, reference[size_t(i)]) < squaredError(audio, reference[size_t(closest)]))
                closest = i;
        return closest;
    }

    Packets packets;
    size_t start = 0;
    std::vector<Pcm> reference;
};

TEST_F(OpusStream, DecodesOnePacketBehind) {
    // The closing nullptr brings C out, since a packet's audio comes one call after it was given.
    const auto outputs = decodeSteps({packet(0), packet(1), packet(2), nullptr});
    ASSERT_EQ(outputs.size(), 4u);
    EXPECT_TRUE(outputs[0].empty());
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(outputs[i + 1], reference[i]) << "packet " << i;
}

TEST_F(OpusStream, FillsEveryGapWithTheLostPacketsLength) {
    constexpr int kMissing = -1;
    const struct {
        std::string name;
        std::vector<int> steps;
        std::vector<size_t> samples;
        // The packet an output plays in its turn; -1 for none, a concealment or a repair.
        std::vector<int> plays;
    } rows[] = {
        {"A B C then missing", {0, 1, 2, kMissing}, {0, 320, 320, 320}, {-1, 0, 1, 2}},
        {"A missing C D", {0, kMissing, 2, 3}, {0, 320, 320, 320}, {-1, 0, -1, 2}},
        {"A missing missing D", {0, kMissing, kMissing, 3}, {0, 320, 320, 320}, {-1, 0, -1, -1}},
        {"missing first", {kMissing, 0, 1}, {0, 0, 320}, {-1, -1, 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<const Packet*> steps;
        // A missing packet is still a call of its own, because the decoder counts time by calls.
        for (const int step : row.steps) steps.push_back(step == kMissing ? nullptr : packet(step));
        const auto outputs = decodeSteps(steps);
        // Take A, missing, missing, D: call 0 plays nothing, call 1 plays A, and calls 2 and 3
        // fill the two gaps. D itself would need a fifth call. With the first packet missing
        // nothing is held yet, so call 1 is empty as well.
        for (size_t i = 0; i < outputs.size(); ++i) {
            EXPECT_EQ(outputs[i].size(), row.samples[i]) << "call " << i;
            // A gap filler has no packet to match, and the size check keeps the 320-sample
            // comparison within the buffer.
            if (row.plays[i] >= 0 && outputs[i].size() == 320) {
                EXPECT_EQ(closestReference(outputs[i]), row.plays[i]) << "call " << i;
            }
        }
    }
}

TEST_F(OpusStream, RepairsLossesFromTheNextPacketsErrorCorrection) {
    // Every seventh packet lost alone (repaired from the next packet's error
    // correction) against the same packets lost together with the next one (the
    // first of the two can only be concealed).
    const auto lossFree = decodeLossFree(packets.begin(), packets.end());
    std::vector<const Packet*> single, twice;
    for (size_t i = 0; i < packets.size(); ++i) {
        single.push_back(i % 7 == 3 ? nullptr : &packets[i]);
        twice.push_back(i % 7 == 3 || i % 7 == 4 ? nullptr : &packets[i]);
    }
    // Pushes out the last held packet. From here on output i + 1 belongs to packet i in both runs.
    single.push_back(nullptr);
    twice.push_back(nullptr);
    const auto repaired = decodeSteps(single);
    const auto concealed = decodeSteps(twice);
    double repairError = 0, concealError = 0;
    // Packet 3 comes out of call 4. In the first run that call brings packet 4 with its copy of
    // packet 3, in the second run it brings nothing. The next loss is packet 10.
    for (size_t lost = 3; lost + 1 < packets.size(); lost += 7) {
        // The lost packet comes out of the call after the next packet was given.
        ASSERT_EQ(repaired[lost + 1].size(), 320u);
        ASSERT_EQ(concealed[lost + 1].size(), 320u);
        repairError += squaredError(repaired[lost + 1], lossFree[lost]);
        concealError += squaredError(concealed[lost + 1], lossFree[lost]);
    }
    EXPECT_LT(repairError, concealError / 2);
}

TEST_F(OpusStream, APacketTooLongToHoldIsRepairedLikeAMissingOne) {
    // Exactly kHeldPacketBytes is already too long to be held.
    const Packet tooLong(OpusDecoderInstance::kHeldPacketBytes, 0x55);
    const Packet empty;
    const auto missing = decodeSteps({packet(0), nullptr, packet(2), packet(3)});
    for (const Packet* unusable : {&tooLong, &empty}) {
        const auto outputs = decodeSteps({packet(0), unusable, packet(2), packet(3)});
        // Not the held A played again: the same repair as for a missing packet.
        EXPECT_EQ(outputs, missing) << unusable->size() << " bytes";
    }
}

TEST(OpusDecoder, GainIsSentInTheLibrarysSteps) {
    // Quiet enough that 6 dB more does not reach the decoder's soft clipping.
    const Packets packets = encodePhrase(-12);
    const int32_t plain = openDecoder();
    const int32_t louder = openDecoder();
    // The two decoders get the same packets and differ only in this gain, so their samples can be
    // compared one to one.
    opusDecoderSetGain(louder, 6);
    // Beyond the library's range: refused, the decoder stays at 0 dB.
    opusDecoderSetGain(plain, INT32_MAX);
    Pcm a(6400), b(6400);
    size_t compared = 0;
    for (const Packet& packet : packets) {
        const int32_t n = opusDecoderDecode(plain, packet.data(), int32_t(packet.size()), a.data());
        // Both decoders must advance on the same packet, or the samples below would not line up.
        ASSERT_EQ(opusDecoderDecode(louder, packet.data(), int32_t(packet.size()), b.data()), n);
        for (size_t s = 0; s < size_t(n); ++s) {
            // Near zero the tolerance of 2 would accept almost any gain. At 200 a gain of 6 dB
            // adds about 199, so a wrong one shows.
            if (std::abs(a[s]) < 200) continue;
            // 6 dB is 6 * 256 in the library's 1/256 dB.
            EXPECT_NEAR(b[s], a[s] * 1.99526, 2.0) << "sample " << s;
            ++compared;
        }
    }
    // Without this the test would pass if both decoders returned nothing or only quiet samples.
    EXPECT_GT(compared, 1000u);
    opusDecoderClose(plain);
    opusDecoderClose(louder);
}

TEST(OpusEncoder, GivesOnePacketPerPacketOfSamples) {
    const int32_t handle = opusEncoderOpen(16000, 3, 20, 0, 0);
    // A packet is 3 x 320 = 960 samples, so 1440 is one and a half.
    Pcm pcm(1440);
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = int16_t((i * 37) % 4000 - 2000);
    std::array<uint8_t, 3 * 1277> out{};
    // Half a packet more than one packet's worth: the rest of the call is dropped.
    const int32_t first = opusEncoderEncode(handle, pcm.data(), 1440, out.data(), 0);
    ASSERT_GT(first, 1);
    EXPECT_EQ(opus_packet_get_nb_samples(out.data(), first, 16000), 960);
    // The dropped 480 samples were not kept for later, so closing finds nothing to send.
    EXPECT_EQ(opusEncoderClose(handle, out.data()), 0);
}

TEST(OpusEncoder, CloseSendsTheFramesOfAPartialPacket) {
    const int32_t handle = opusEncoderOpen(16000, 3, 20, 0, 0);
    Pcm pcm(960);
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = int16_t((i * 53) % 6000 - 3000);
    std::array<uint8_t, 3 * 1277> out{};
    ASSERT_GT(opusEncoderEncode(handle, pcm.data(), 960, out.data(), 0), 1);
    // One frame of three: the encoder keeps it and returns 0 until the packet is full.
    EXPECT_EQ(opusEncoderEncode(handle, pcm.data(), 320, out.data(), 0), 0);
    EXPECT_EQ(opusEncoderEncode(handle, pcm.data() + 320, 320, out.data(), 0), 0);
    const int32_t last = opusEncoderClose(handle, out.data());
    ASSERT_GT(last, 1);
    // Two frames were waiting, so the last packet is 2 x 320 samples long and is not filled up to
    // three frames.
    EXPECT_EQ(opus_packet_get_nb_samples(out.data(), last, 16000), 640);
    // The handle is closed by now, so a full packet of samples gives nothing.
    EXPECT_EQ(opusEncoderEncode(handle, pcm.data(), 960, out.data(), 0), 0);
}

TEST(OpusEncoder, CloseCompletesAPartialFrame) {
    const int32_t handle = opusEncoderOpen(8000, 1, 20, 16000, 0);
    // 100 samples of the 160 that a 20 ms frame needs at 8000 Hz.
    Pcm pcm(100, 1000);
    std::array<uint8_t, 1277> out{};
    EXPECT_EQ(opusEncoderEncode(handle, pcm.data(), 100, out.data(), 0), 0);
    const int32_t last = opusEncoderClose(handle, out.data());
    ASSERT_GT(last, 1);
    // The 60 samples that were not given are made up, since Opus codes whole frames only.
    EXPECT_EQ(opus_packet_get_nb_samples(out.data(), last, 8000), 160);
}

TEST(OpusEncoder, AppliesEachCallsGain) {
    // The same input at +6 dB decodes louder than at 0 dB; the open's gain is ignored.
    const auto energyAt = [](int32_t openGainDb, int32_t callGainDb) {
        const int32_t encoder = opusEncoderOpen(16000, 1, 20, 0, openGainDb);
        uint8_t header[4];
        opusWriteCodecHeader(16000, 1, 20, header);
        const int32_t decoder = opusDecoderOpen(header, 4);
        Pcm pcm(320), out(6400);
        std::array<uint8_t, 1277> packet{};
        double energy = 0;
        for (int frame = 0; frame < 25; ++frame) {
            for (size_t i = 0; i < pcm.size(); ++i)
                pcm[i] = int16_t(3000 * std::sin(double(frame * 320 + int(i)) * 2 * M_PI * 440 / 16000));
            const int32_t length = opusEncoderEncode(encoder, pcm.data(), 320, packet.data(), callGainDb);
            const int32_t n = opusDecoderDecode(decoder, packet.data(), length, out.data());
            // The first ten frames, 200 ms, are left out so that the codec's start does not weigh
            // on the ratio.
            if (frame >= 10)
                for (int32_t s = 0; s < n; ++s) energy += double(out[size_t(s)]) * out[size_t(s)];
        }
        opusEncoderClose(encoder, packet.data());
        opusDecoderClose(decoder);
        return energy;
    };
    const double plain = energyAt(0, 0);
    // 6 dB is 1.995 times the amplitude, and energy goes with the square: 3.98.
    EXPECT_NEAR(energyAt(0, 6) / plain, 3.98, 0.4);
    // If the gain given at open were applied, 12 dB would make this about 15.8.
    EXPECT_NEAR(energyAt(12, 0) / plain, 1.0, 0.1);
}

}  // namespace
}  // namespace tovik
