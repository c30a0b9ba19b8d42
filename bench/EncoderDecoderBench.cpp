// The per-packet path of the encoder and decoder classes against the bare Opus
// library on the same spoken phrase: Encoder::onSetData with a listener that keeps
// each packet, and DecoderOpus::onGetData with a listener serving the packets from
// memory. Prints, after the usual table, bare time / our time (1.0 is as fast as the
// bare library; the target is at least 0.9).
#include "RatioReporter.h"
#include "audio/Decoder.h"
#include "audio/DecoderListener.h"
#include "audio/DecoderOpus.h"
#include "audio/EncoderListener.h"
#include "audio/EncoderOpus.h"
#include "audio/OpusCodec.h"

#include <benchmark/benchmark.h>
#include <opus/opus.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using namespace tovik;

// Both sides of each pair take the rate, frame length and block count from here, so they handle
// the same audio. 320 samples at 16000 a second are 20 ms, and 150 such blocks are 48,000 samples.
constexpr int32_t kRate = 16000;
constexpr int32_t kFrame = 320;  // 20 ms, one frame a packet
constexpr int kBlocks = 150;     // three seconds

// A voiced, gliding signal: speech-like enough for the encoder's work to be typical.
const std::vector<int16_t>& signal() {
    // Built on the first call and kept, so the later calls get the same samples by reference and
    // both encoders see identical input.
    static const std::vector<int16_t> pcm = [] {
        std::vector<int16_t> samples(std::size_t(kFrame) * kBlocks);
        double phase = 0;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const double pitch = 140 + 60 * std::sin(double(i) / 4000.0);
            // The phase is summed step by step because the pitch glides between 80 and 200 Hz;
            // working it out afresh from the time and the current pitch would make it jump. At 140
            // Hz a step is about 0.055 radians.
            phase += 2 * M_PI * pitch / kRate;
            const double envelope = 0.5 + 0.5 * std::sin(double(i) / 1800.0);
            // The envelope is at most 1 and the three sines together at most 1.6, so the value
            // stays within 14,400 either way and fits an int16_t.
            samples[i] = int16_t(9000 * envelope * (std::sin(phase) + 0.4 * std::sin(3 * phase) + 0.2 * std::sin(5 * phase)));
        }
        return samples;
    }();
    return pcm;
}

// Cuts the signal into the byte blocks that onSetData takes: 320 samples of two bytes make 640
// bytes, in the machine's own byte order.
std::vector<std::vector<uint8_t>> blocks() {
    std::vector<std::vector<uint8_t>> all;
    const auto& pcm = signal();
    for (int b = 0; b < kBlocks; ++b) {
        std::vector<uint8_t> bytes(kFrame * 2);
        std::memcpy(bytes.data(), pcm.data() + std::size_t(b) * kFrame, bytes.size());
        all.push_back(std::move(bytes));
    }
    return all;
}

// The phrase is encoded once and the result kept, so both decoder benchmarks get the same packets.
// The vector is returned by value, but its elements are shared pointers, so the packet bytes are
// not copied.
std::vector<PacketData> packets() {
    static std::vector<PacketData> made;
    if (!made.empty()) return made;
    const int32_t handle = opusEncoderOpen(kRate, 1, 20, 0, 0);
    std::vector<uint8_t> out(1277);
    for (int b = 0; b < kBlocks; ++b) {
        // One encoder makes all the packets in order, since Opus carries state from frame to
        // frame. The buffer is used again for the next block, so the returned length of bytes is
        // copied out first.
        const int32_t length = opusEncoderEncode(handle, signal().data() + std::size_t(b) * kFrame, kFrame, out.data(), 0);
        made.push_back(std::make_shared<const std::vector<uint8_t>>(out.begin(), out.begin() + length));
    }
    opusEncoderClose(handle, out.data());
    return made;
}

// The encoder entry point's settings: VoIP, automatic bandwidth and bitrate, VBR,
// in-band FEC, complexity 10, 20 % loss.
void configureOpus(OpusEncoder* encoder) {
    // These calls must stay in step with the encoder under test, or the ratio would compare
    // different work. The bitrate has no call because a new Opus encoder already chooses it
    // automatically.
    opus_encoder_ctl(encoder, OPUS_SET_BANDWIDTH(OPUS_AUTO));
    opus_encoder_ctl(encoder, OPUS_SET_VBR(1));
    // Opus adds this redundancy only when it also expects loss, so this line works together with
    // the loss percentage below.
    opus_encoder_ctl(encoder, OPUS_SET_INBAND_FEC(1));
    opus_encoder_ctl(encoder, OPUS_SET_COMPLEXITY(10));
    opus_encoder_ctl(encoder, OPUS_SET_PACKET_LOSS_PERC(20));
}

class KeepingListener : public EncoderListener {
public:
    void onEncoderReady() override {}
    void onEncoderStart() override {}
    // Keeps a shared pointer to the packet, so the listener adds no copy of the bytes to the
    // measured time.
    void onEncoderData(const PacketData& data, std::int32_t) override { kept.push_back(data); }
    void onEncoderStop() override {}
    void onEncoderErrorMicrophoneDevice() override {}
    void onEncoderErrorCodecImplementation() override {}
    std::vector<PacketData> kept;
};

void OurEncoderOnSetData(benchmark::State& state) {
    const auto input = blocks();
    auto listener = std::make_shared<KeepingListener>();
    auto encoder = EncoderOpus::make(EncoderConfig::initWithFramesPerPacket(1, -1, kRate, 20));
    encoder->setListener(listener);
    encoder->prepareAsync(0);
    for (auto _ : state) {
        // Clearing keeps the vector's capacity, so after the first iteration the list itself need
        // not grow. The bare loop does the same.
        listener->kept.clear();
        for (const auto& block : input) encoder->onSetData(block);
        benchmark::DoNotOptimize(listener->kept.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kBlocks);
}

void BareOpusEncode(benchmark::State& state) {
    const auto& pcm = signal();
    int error = 0;
    OpusEncoder* encoder = opus_encoder_create(kRate, 1, OPUS_APPLICATION_VOIP, &error);
    configureOpus(encoder);
    std::vector<uint8_t> out(1277);
    std::vector<std::vector<uint8_t>> kept;
    for (auto _ : state) {
        kept.clear();
        for (int b = 0; b < kBlocks; ++b) {
            const int length = opus_encode(encoder, pcm.data() + std::size_t(b) * kFrame, kFrame, out.data(), 1277);
            // Each packet gets a vector of its own, because the next encode overwrites the buffer.
            kept.emplace_back(out.begin(), out.begin() + length);
        }
        benchmark::DoNotOptimize(kept.data());
    }
    opus_encoder_destroy(encoder);
    state.SetItemsProcessed(int64_t(state.iterations()) * kBlocks);
}

// Serves the packets in a ring once opened (the player's priming gets nothing).
class ServingListener : public DecoderListener {
public:
    explicit ServingListener(std::vector<PacketData> packets) : packets_(std::move(packets)) {}
    PacketData onDecoderData(const std::shared_ptr<void>&) override {
        // Returning before the index moves means that requests made too early use up no packet:
        // the first one served is packet 0. After packet 149 the index goes back to 0.
        if (!serving) return nullptr;
        PacketData next = packets_[at_];
        at_ = (at_ + 1) % packets_.size();
        return next;
    }
    void onDecoderReady(const std::shared_ptr<void>&) override { ready = true; }
    void onDecoderStart(const std::shared_ptr<void>&) override {}
    void onDecoderStop(const std::shared_ptr<void>&) override {}
    void onDecoderError(const std::shared_ptr<void>&) override {}
    void onPlayerPlaybackError(const std::shared_ptr<void>&) override {}
    // Atomic because the callbacks may come on another thread than the one that polls ready and
    // sets serving.
    std::atomic<bool> serving{false}, ready{false};

private:
    std::vector<PacketData> packets_;
    std::size_t at_ = 0;
};

void OurDecoderOnGetData(benchmark::State& state) {
    auto listener = std::make_shared<ServingListener>(packets());
    auto decoder = DecoderOpus::make();
    decoder->setListener(listener);
    std::vector<uint8_t> header(4);
    // The decoder learns the format from this header, so its rate and frame length must match
    // those the packets were encoded with.
    opusWriteCodecHeader(kRate, 1, 20, header.data());
    decoder->prepareAsync(header, 0);
    while (!listener->ready) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Opened only after the decoder has reported itself ready, so that the preparation stays out
    // of the measurement.
    listener->serving = true;
    for (auto _ : state) {
        for (int b = 0; b < kBlocks; ++b) benchmark::DoNotOptimize(decoder->onGetData());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kBlocks);
}

void BareOpusDecode(benchmark::State& state) {
    const auto all = packets();
    int error = 0;
    OpusDecoder* decoder = opus_decoder_create(kRate, 1, &error);
    std::vector<int16_t> out(5760);
    for (auto _ : state) {
        // Each packet decodes to 320 samples, well within the output buffer. The last argument, 0,
        // asks for a normal decode and not for the redundant data.
        for (const auto& packet : all)
            benchmark::DoNotOptimize(opus_decode(decoder, packet->data(), int32_t(packet->size()), out.data(), 5760, 0));
    }
    opus_decoder_destroy(decoder);
    state.SetItemsProcessed(int64_t(state.iterations()) * kBlocks);
}

// Repetitions adds a part after a slash to the reported name, which is why main looks the results
// up with a trailing slash.
BENCHMARK(OurEncoderOnSetData)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BareOpusEncode)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(OurDecoderOnGetData)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BareOpusDecode)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    tovik::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const struct {
        const char* what;
        const char* ours;
        const char* bare;
    } pairs[] = {{"Encoder.onSetData (Opus)", "OurEncoderOnSetData/", "BareOpusEncode/"},
                 {"DecoderOpus.onGetData", "OurDecoderOnGetData/", "BareOpusDecode/"}};
    for (const auto& pair : pairs) {
        // With 9 ms for the bare library and 10 ms for ours the printed ratio is 0.90. The check
        // on ours avoids a division by zero.
        const double ours = reporter.fastest(pair.ours), bare = reporter.fastest(pair.bare);
        if (ours > 0)
            std::printf("%s, throughput against the bare library: %.2f (target >= 0.9)\n", pair.what, bare / ours);
    }
    benchmark::Shutdown();
    return 0;
}
