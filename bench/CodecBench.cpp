// Encode and decode of a spoken phrase through our codec entry points against the
// bare library calls with the same settings, per codec, at 0 dB and +6 dB. The bare
// calls apply no gain of their own except Opus decoding, whose gain is a library
// setting. Prints, after the usual table, bare time / our time for each pair
// (1.0 is as fast as the bare library; the target is at least 0.9).
#include "RatioReporter.h"
#include "audio/AmrCodec.h"
#include "audio/OpusCodec.h"
#include "audio/SpeexCodec.h"
#include "drivers/SourceFolders.h"

#include <benchmark/benchmark.h>
#include <opencore-amrnb/interf_dec.h>
#include <opencore-amrnb/interf_enc.h>
#include <opus/opus.h>
#include <speex/speex.h>
#include <speex/speex_header.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace tovik;

using Pcm = std::vector<int16_t>;
using Packets = std::vector<std::vector<uint8_t>>;

// One Opus packet carries 320 samples, which at 16000 samples a second is the 20 ms named below.
// Changing the rate or the frame alone breaks that match, and 20 is also written out as a literal
// in the open and header calls.
constexpr int32_t kOpusRate = 16000;
constexpr int32_t kOpusFrame = 320;  // 20 ms, one frame a packet
constexpr int32_t kSpeexRate = 16000;
constexpr int32_t kSpeexFrames = 5;
constexpr int32_t kSpeexBitrate = 16800;
// 320 samples a frame times five frames gives 1600 samples a packet, 100 ms at 16 kHz. The AMR
// packet is 160 * 10 = 1600 samples too, but lasts 200 ms at 8 kHz.
constexpr int32_t kSpeexPacket = 320 * kSpeexFrames;
constexpr int32_t kAmrFrames = 10;
constexpr int32_t kAmrPacket = 160 * kAmrFrames;

// The test fixtures' phrase at a rate, made once in a temporary folder.
const Pcm& speech(int32_t rate) {
    // Callers keep references to a phrase while others are added, which std::map allows: inserting
    // a rate does not move the entries already there.
    static std::map<int32_t, Pcm> phrases;
    Pcm& pcm = phrases[rate];
    // An empty entry means either a first call or an earlier failure, so a failed phrase is tried
    // again on the next call. On failure the caller gets an empty phrase, not an exception.
    if (!pcm.empty()) return pcm;
    std::string folder = (std::filesystem::temp_directory_path() / "tovik-codec-bench-XXXXXX").string();
    // mkdtemp writes the real name over the X's in place, so from here on the string names the
    // folder that was made.
    if (mkdtemp(folder.data()) == nullptr) return pcm;
    const auto script = test::fixturesFolder() / "make-speech.sh";
    // The script receives the folder and the rate as its two arguments, and its result is looked
    // for there as speech-16000.raw for a rate of 16000. The quotes keep paths with spaces in one
    // piece.
    std::string command = "'";
    command.append(script.string()).append("' '").append(folder).append("' ");
    command.append(std::to_string(rate)).append(" >/dev/null 2>&1");
    if (std::system(command.c_str()) == 0) {
        std::ifstream in(std::filesystem::path(folder) / ("speech-" + std::to_string(rate) + ".raw"), std::ios::binary);
        // Raw samples are read two bytes at a time in the machine's own byte order. The first
        // incomplete read ends the loop, so a single odd byte at the end is dropped.
        for (int16_t sample; in.read(reinterpret_cast<char*>(&sample), sizeof sample);) pcm.push_back(sample);
    }
    // Reached whether or not the script succeeded, so the folder goes in both cases. The
    // error_code overload keeps a failed removal from throwing.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return pcm;
}

void countSamples(benchmark::State& state, size_t samples) {
    // Called after the timing loop, when iterations() holds the full number of passes. It feeds
    // the samples-per-second column only; the ratios printed by main come from the times.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(samples));
}

// Opus: VoIP, automatic bandwidth and bitrate, VBR, in-band FEC, complexity 10, 20 % loss.

void configureOpus(OpusEncoder* encoder) {
    opus_encoder_ctl(encoder, OPUS_SET_BANDWIDTH(OPUS_AUTO));
    opus_encoder_ctl(encoder, OPUS_SET_VBR(1));
    opus_encoder_ctl(encoder, OPUS_SET_INBAND_FEC(1));
    opus_encoder_ctl(encoder, OPUS_SET_COMPLEXITY(10));
    // Opus spends bits on in-band FEC only when the expected loss is above zero, so this setting
    // and the FEC one above work as a pair.
    opus_encoder_ctl(encoder, OPUS_SET_PACKET_LOSS_PERC(20));
}

Packets opusPackets() {
    // Encoded once, by our encoder at 0 dB, and then handed out as copies. Both decode benchmarks
    // therefore work on identical packets, and no encoding falls into their timed loops.
    static Packets packets;
    if (!packets.empty()) return packets;
    const Pcm& pcm = speech(kOpusRate);
    const int32_t handle = opusEncoderOpen(kOpusRate, 1, 20, 0, 0);
    std::vector<uint8_t> out(1277);
    // Whole frames only: a phrase of 1000 samples gives frames at 0, 320 and 640, and the last 40
    // samples are left out. Adding to the offset, not subtracting from the size, keeps the
    // unsigned arithmetic right for a phrase shorter than a frame.
    for (size_t at = 0; at + kOpusFrame <= pcm.size(); at += kOpusFrame) {
        const int32_t length = opusEncoderEncode(handle, pcm.data() + at, kOpusFrame, out.data(), 0);
        // The buffer is reused for every frame, so the bytes are copied out before the next call
        // overwrites them. The returned length is used directly as the end of the range.
        packets.emplace_back(out.begin(), out.begin() + length);
    }
    opusEncoderClose(handle, out.data());
    return packets;
}

void OurOpusEncode(benchmark::State& state) {
    const Pcm& pcm = speech(kOpusRate);
    const auto gainDb = int32_t(state.range(0));
    std::vector<uint8_t> out(1277);
    for (auto _ : state) {
        // Opening and closing are inside the timed loop, as create and destroy are on the bare
        // side. Each pass thus starts with fresh codec state, and both sides pay for the set-up.
        const int32_t handle = opusEncoderOpen(kOpusRate, 1, 20, 0, gainDb);
        for (size_t at = 0; at + kOpusFrame <= pcm.size(); at += kOpusFrame)
            benchmark::DoNotOptimize(opusEncoderEncode(handle, pcm.data() + at, kOpusFrame, out.data(), gainDb));
        opusEncoderClose(handle, out.data());
    }
    countSamples(state, pcm.size());
}

// Registered for 0 and 6 dB like ours, but the argument is not read: the second run exists so that
// main finds a partner for our +6 dB run. That ratio therefore includes what our gain costs.
void BareOpusEncode(benchmark::State& state) {
    const Pcm& pcm = speech(kOpusRate);
    // The size of this buffer is also the limit passed to opus_encode, so a packet cannot outgrow
    // it.
    std::vector<uint8_t> out(1277);
    for (auto _ : state) {
        int error = 0;
        OpusEncoder* encoder = opus_encoder_create(kOpusRate, 1, OPUS_APPLICATION_VOIP, &error);
        configureOpus(encoder);
        for (size_t at = 0; at + kOpusFrame <= pcm.size(); at += kOpusFrame)
            benchmark::DoNotOptimize(opus_encode(encoder, pcm.data() + at, kOpusFrame, out.data(), int32_t(out.size())));
        opus_encoder_destroy(encoder);
    }
    countSamples(state, pcm.size());
}

void OurOpusDecode(benchmark::State& state) {
    const Packets packets = opusPackets();
    uint8_t header[4];
    opusWriteCodecHeader(kOpusRate, 1, 20, header);
    Pcm out(6400);
    for (auto _ : state) {
        const int32_t handle = opusDecoderOpen(header, 4);
        opusDecoderSetGain(handle, int32_t(state.range(0)));
        for (const auto& packet : packets)
            benchmark::DoNotOptimize(opusDecoderDecode(handle, packet.data(), int32_t(packet.size()), out.data()));
        // This extra call with a null packet has no counterpart in BareOpusDecode, so its time
        // counts on our side only.
        benchmark::DoNotOptimize(opusDecoderDecode(handle, nullptr, 0, out.data()));
        opusDecoderClose(handle);
    }
    countSamples(state, packets.size() * kOpusFrame);
}

void BareOpusDecode(benchmark::State& state) {
    const Packets packets = opusPackets();
    Pcm out(6400);
    for (auto _ : state) {
        int error = 0;
        OpusDecoder* decoder = opus_decoder_create(kOpusRate, 1, &error);
        // The library takes the gain in 1/256 dB steps: 6 dB becomes 1536, and 0 leaves the signal
        // as it is.
        opus_decoder_ctl(decoder, OPUS_SET_GAIN(int32_t(state.range(0)) * 256));
        for (const auto& packet : packets)
            benchmark::DoNotOptimize(
                opus_decode(decoder, packet.data(), int32_t(packet.size()), out.data(), kOpusFrame, 0));
        opus_decoder_destroy(decoder);
    }
    countSamples(state, packets.size() * kOpusFrame);
}

// Speex: wideband, five frames a packet, constant 16.8 kbit/s, complexity 1, loss tuning 10.

Packets speexPackets() {
    static Packets packets;
    if (!packets.empty()) return packets;
    const Pcm& pcm = speech(kSpeexRate);
    const int32_t handle = speexEncoderOpen(kSpeexRate, kSpeexFrames, kSpeexBitrate, 0);
    std::vector<uint8_t> out(2048);
    for (size_t at = 0; at + kSpeexPacket <= pcm.size(); at += kSpeexPacket) {
        const int32_t length = speexEncoderEncode(handle, pcm.data() + at, kSpeexPacket, out.data(), 0);
        packets.emplace_back(out.begin(), out.begin() + length);
    }
    speexEncoderClose(handle, out.data());
    return packets;
}

void OurSpeexEncode(benchmark::State& state) {
    const Pcm& pcm = speech(kSpeexRate);
    const auto gainDb = int32_t(state.range(0));
    std::vector<uint8_t> out(2048);
    for (auto _ : state) {
        const int32_t handle = speexEncoderOpen(kSpeexRate, kSpeexFrames, kSpeexBitrate, gainDb);
        for (size_t at = 0; at + kSpeexPacket <= pcm.size(); at += kSpeexPacket)
            benchmark::DoNotOptimize(speexEncoderEncode(handle, pcm.data() + at, kSpeexPacket, out.data(), gainDb));
        speexEncoderClose(handle, out.data());
    }
    countSamples(state, pcm.size());
}

void BareSpeexEncode(benchmark::State& state) {
    const Pcm& pcm = speech(kSpeexRate);
    std::vector<char> out(2048);
    Pcm frame(320);
    for (auto _ : state) {
        void* encoder = speex_encoder_init(speex_lib_get_mode(SPEEX_MODEID_WB));
        // The control calls read their setting through a pointer, so one variable serves them all
        // and must be set anew before each call.
        spx_int32_t value = 1;
        speex_encoder_ctl(encoder, SPEEX_SET_COMPLEXITY, &value);
        value = kSpeexRate;
        speex_encoder_ctl(encoder, SPEEX_SET_SAMPLING_RATE, &value);
        value = 0;
        speex_encoder_ctl(encoder, SPEEX_SET_VBR, &value);
        value = 10;
        speex_encoder_ctl(encoder, SPEEX_SET_PLC_TUNING, &value);
        value = kSpeexBitrate;
        // The library looks for the highest quality whose rate does not exceed this figure and
        // works that rate out from the sampling rate, which is why the sampling rate is set
        // earlier.
        speex_encoder_ctl(encoder, SPEEX_SET_BITRATE, &value);
        SpeexBits bits;
        speex_bits_init(&bits);
        for (size_t at = 0; at + kSpeexPacket <= pcm.size(); at += kSpeexPacket) {
            // Five frames are appended to the same bit buffer before anything is written, which
            // makes them one packet. For the packet at 1600, frame 2 starts at sample 1600 + 640 =
            // 2240.
            for (int32_t f = 0; f < kSpeexFrames; ++f) {
                // The library may work on its input in place: give it a copy, as ours does.
                std::copy_n(pcm.begin() + long(at) + f * 320, 320, frame.begin());
                speex_encode_int(encoder, frame.data(), &bits);
            }
            // Frames need not end on a byte boundary. The terminator fills the last byte with a
            // pattern that a decoder does not take for another frame.
            speex_bits_insert_terminator(&bits);
            benchmark::DoNotOptimize(speex_bits_write(&bits, out.data(), int(out.size())));
            // Without the reset the next packet would also contain all earlier frames. The encoder
            // itself is kept, since its state runs on from packet to packet.
            speex_bits_reset(&bits);
        }
        speex_bits_destroy(&bits);
        speex_encoder_destroy(encoder);
    }
    countSamples(state, pcm.size());
}

std::vector<uint8_t> speexHeader() {
    std::vector<uint8_t> header(SpeexCodecHeader::kLength);
    speexWriteCodecHeader(kSpeexRate, kSpeexFrames, header.data());
    return header;
}

void OurSpeexDecode(benchmark::State& state) {
    const Packets packets = speexPackets();
    const auto header = speexHeader();
    const auto gainDb = int32_t(state.range(0));
    Pcm out(6400);
    for (auto _ : state) {
        const int32_t handle = speexDecoderOpen(header.data(), int32_t(header.size()), gainDb);
        for (const auto& packet : packets)
            benchmark::DoNotOptimize(
                speexDecoderDecode(handle, packet.data(), int32_t(packet.size()), out.data(), gainDb));
        speexDecoderClose(handle);
    }
    countSamples(state, packets.size() * kSpeexPacket);
}

void BareSpeexDecode(benchmark::State& state) {
    const Packets packets = speexPackets();
    const auto header = speexHeader();
    Pcm out(6400);
    for (auto _ : state) {
        // The header is read for the mode, as ours does.
        SpeexHeader* parsed = speex_packet_to_header(const_cast<char*>(reinterpret_cast<const char*>(header.data())),
                                                     int(header.size()));
        // The mode is needed before the parsed header is freed in the next statement; the library
        // allocated that header, and the caller has to release it.
        void* decoder = speex_decoder_init(speex_lib_get_mode(parsed->mode));
        speex_header_free(parsed);
        spx_int32_t value = 0;
        // Speex decoders start with perceptual enhancement on, so it has to be switched off
        // explicitly.
        speex_decoder_ctl(decoder, SPEEX_SET_ENH, &value);
        SpeexBits bits;
        speex_bits_init(&bits);
        for (const auto& packet : packets) {
            speex_bits_read_from(&bits, reinterpret_cast<const char*>(packet.data()), int(packet.size()));
            // Each call takes the next frame from the same bit buffer. The fifth writes samples
            // 1280 to 1599, well inside the output.
            for (int32_t f = 0; f < kSpeexFrames; ++f) benchmark::DoNotOptimize(speex_decode_int(decoder, &bits, out.data() + f * 320));
        }
        speex_bits_destroy(&bits);
        speex_decoder_destroy(decoder);
    }
    countSamples(state, packets.size() * kSpeexPacket);
}

// AMR-NB: 12.2 kbit/s with discontinuous transmission, ten frames a packet.

Packets amrPackets() {
    static Packets packets;
    if (!packets.empty()) return packets;
    const Pcm& pcm = speech(8000);
    const int32_t handle = amrEncoderOpen(8000, kAmrFrames, 12200, 0);
    // Room for exactly ten frames of 32 bytes, the size of a 12.2 kbit/s speech frame with its
    // header byte. Discontinuous transmission makes packets with pauses shorter, so packet sizes
    // vary.
    std::vector<uint8_t> out(320);
    for (size_t at = 0; at + kAmrPacket <= pcm.size(); at += kAmrPacket) {
        const int32_t length = amrEncoderEncode(handle, pcm.data() + at, kAmrPacket, out.data(), 0);
        packets.emplace_back(out.begin(), out.begin() + length);
    }
    amrEncoderClose(handle, out.data());
    return packets;
}

void OurAmrEncode(benchmark::State& state) {
    const Pcm& pcm = speech(8000);
    const auto gainDb = int32_t(state.range(0));
    std::vector<uint8_t> out(320);
    for (auto _ : state) {
        const int32_t handle = amrEncoderOpen(8000, kAmrFrames, 12200, gainDb);
        for (size_t at = 0; at + kAmrPacket <= pcm.size(); at += kAmrPacket)
            benchmark::DoNotOptimize(amrEncoderEncode(handle, pcm.data() + at, kAmrPacket, out.data(), gainDb));
        amrEncoderClose(handle, out.data());
    }
    countSamples(state, pcm.size());
}

void BareAmrEncode(benchmark::State& state) {
    const Pcm& pcm = speech(8000);
    std::vector<uint8_t> out(320);
    Pcm frame(160);
    for (auto _ : state) {
        // The argument 1 turns discontinuous transmission on.
        void* encoder = Encoder_Interface_init(1);
        for (size_t at = 0; at + kAmrPacket <= pcm.size(); at += kAmrPacket) {
            // Counts the packet's bytes and is also the write position: after two speech frames of
            // 32 bytes, the third goes to offset 64.
            int length = 0;
            for (int32_t f = 0; f < kAmrFrames; ++f) {
                // The library filters its input in place, const or not: left on the
                // phrase, it would wear the phrase down to silence over the runs.
                std::copy_n(pcm.begin() + long(at) + f * 160, 160, frame.begin());
                length += Encoder_Interface_Encode(encoder, MR122, frame.data(), out.data() + length, 0);
            }
            benchmark::DoNotOptimize(length);
        }
        Encoder_Interface_exit(encoder);
    }
    countSamples(state, pcm.size());
}

void OurAmrDecode(benchmark::State& state) {
    const Packets packets = amrPackets();
    const auto gainDb = int32_t(state.range(0));
    Pcm out(1600);
    for (auto _ : state) {
        const int32_t handle = amrDecoderOpen(gainDb);
        for (const auto& packet : packets)
            benchmark::DoNotOptimize(amrDecoderDecode(handle, packet.data(), int32_t(packet.size()), out.data(), gainDb));
        amrDecoderClose(handle);
    }
    countSamples(state, packets.size() * kAmrPacket);
}

// The frame sizes of the storage format, walked as ours does.
constexpr int kAmrFrameBytes[16] = {13, 14, 16, 18, 20, 21, 27, 32, 6, 1, 1, 1, 1, 1, 1, 1};

void BareAmrDecode(benchmark::State& state) {
    const Packets packets = amrPackets();
    Pcm out(1600);
    for (auto _ : state) {
        void* decoder = Decoder_Interface_init();
        for (const auto& packet : packets) {
            size_t at = 0;
            // The second condition ends the walk when a packet holds fewer than ten frames.
            for (int32_t f = 0; f < kAmrFrames && at < packet.size(); ++f) {
                Decoder_Interface_Decode(decoder, packet.data() + at, out.data() + f * 160, 0);
                // The decoder does not report how much it read, so the step comes from the frame
                // type in bits 3 to 6 of the header byte: 0x3C gives type 7 and a step of 32. The
                // table's sizes include that byte, and none is zero, so the walk always advances.
                at += size_t(kAmrFrameBytes[(packet[at] >> 3) & 0x0F]);
            }
            benchmark::DoNotOptimize(out.data());
        }
        Decoder_Interface_exit(decoder);
    }
    countSamples(state, packets.size() * kAmrPacket);
}

// The arguments become part of the benchmark names, such as OurOpusEncode/6, and main puts the
// same names together to find the results.
#define CODEC_BENCHMARK(name) BENCHMARK(name)->Arg(0)->Arg(6)->Unit(benchmark::kMillisecond)->Repetitions(5)
CODEC_BENCHMARK(OurOpusEncode);
CODEC_BENCHMARK(BareOpusEncode);
CODEC_BENCHMARK(OurOpusDecode);
CODEC_BENCHMARK(BareOpusDecode);
CODEC_BENCHMARK(OurSpeexEncode);
CODEC_BENCHMARK(BareSpeexEncode);
CODEC_BENCHMARK(OurSpeexDecode);
CODEC_BENCHMARK(BareSpeexDecode);
CODEC_BENCHMARK(OurAmrEncode);
CODEC_BENCHMARK(BareAmrEncode);
CODEC_BENCHMARK(OurAmrDecode);
CODEC_BENCHMARK(BareAmrDecode);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Makes both phrases before any timing starts. Speex is covered by the first check only
    // because its rate equals the Opus one; a different Speex rate would need its own.
    if (speech(kOpusRate).empty() || speech(8000).empty()) {
        std::fprintf(stderr, "codec bench: the speech fixture could not be made (espeak-ng, sox)\n");
        return 1;
    }
    tovik::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // These words must match the function names above piece by piece, or the pair drops out of the
    // report without a message.
    for (const char* codec : {"Opus", "Speex", "Amr"}) {
        for (const char* direction : {"Encode", "Decode"}) {
            for (const char* gain : {"0", "6"}) {
                const std::string suffix = std::string(codec) + direction + "/" + gain;
                const double ours = reporter.fastest("Our" + suffix);
                const double bare = reporter.fastest("Bare" + suffix);
                // Pairs lacking a positive time on either side are skipped, which also rules out a
                // division by zero below.
                if (ours <= 0 || bare <= 0) continue;
                // With 9 ms bare and 10 ms ours this prints 0.90. The target is only printed: a
                // lower ratio does not change the exit code.
                std::printf("%s %s at %s dB, throughput against the bare library: %.2f (target >= 0.9)\n", codec,
                            direction, gain, bare / ours);
            }
        }
    }
    benchmark::Shutdown();
    return 0;
}
