// The player's tempo path at 1.5 against bare SoundTouch doing the same conversion
// (16-bit samples to floats, putSamples, receiveSamples, back to 16-bit). Each
// iteration plays a stream of 120 ms packets at 48 kHz through a Player on the virtual
// device and the manual clock, moved on until the stream has ended; the bare side
// converts the same packets. The throughput ratio of the fastest repetitions is
// printed at the end (target: at least 0.9).
#include "audio/Player.h"
#include "kit/audio/AudioDevice.h"
#include "kit/clock/Clock.h"

#include "RatioReporter.h"
#include "support/Eventually.h"
#include "support/PacedPlayback.h"

#include <benchmark/benchmark.h>
#include <soundtouch/SoundTouch.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

using namespace tovik;

constexpr int kRate = 48000;
constexpr int kPacketMs = 120;
// Half a packet: the player's queue buffers.
constexpr double kBufferSeconds = 0.06;
constexpr std::size_t kPacketSamples = kRate * kPacketMs / 1000;
constexpr int kPackets = 200;
constexpr float kTempo = 1.5f;

std::vector<PcmData> voice() {
    std::vector<PcmData> packets;
    for (int p = 0; p < kPackets; ++p) {
        auto bytes = std::make_shared<std::vector<std::uint8_t>>(kPacketSamples * 2);
        auto* samples = reinterpret_cast<int16_t*>(bytes->data());
        for (std::size_t i = 0; i < kPacketSamples; ++i) {
            const double t = static_cast<double>(p * kPacketSamples + i) / kRate;
            samples[i] = static_cast<int16_t>(std::lround(9000 * std::sin(2 * M_PI * 220 * t) + 3000 * std::sin(2 * M_PI * 1330 * t)));
        }
        packets.push_back(bytes);
    }
    return packets;
}

void BM_PlayerTempo(benchmark::State& state) {
    kit::Clock::useManualTime(0);
    kit::audio::AudioDevice::instance().virtualBackend()->discardOutput();
    const std::vector<PcmData> packets = voice();
    for (auto _ : state) {
        auto source = std::make_shared<test::PacketStream>(packets);
        auto player = Player::create();
        player->setDelegate(source);
        player->setTempo(kTempo);
        player->prepareWith(1, kRate, 16, kPacketMs);
        player->play();
        if (!test::PlaybackPacer(*player, *source, kBufferSeconds).playThrough(test::kHangBoundSeconds)) {
            state.SkipWithError("the stream did not end");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kPackets * static_cast<std::int64_t>(kPacketSamples));
}

void BM_BareSoundTouch(benchmark::State& state) {
    const std::vector<PcmData> packets = voice();
    std::vector<float> floats(kPacketSamples);
    std::vector<int16_t> out(kPacketSamples);
    for (auto _ : state) {
        soundtouch::SoundTouch touch;
        touch.setChannels(1);
        touch.setSampleRate(kRate);
        touch.setTempo(kTempo);
        for (const auto& packet : packets) {
            const auto* samples = reinterpret_cast<const int16_t*>(packet->data());
            for (std::size_t i = 0; i < kPacketSamples; ++i) floats[i] = samples[i];
            touch.putSamples(floats.data(), kPacketSamples);
            const unsigned got = touch.receiveSamples(floats.data(), static_cast<unsigned>(kPacketSamples / kTempo));
            for (unsigned i = 0; i < got; ++i)
                out[i] = static_cast<int16_t>(std::clamp(std::lround(floats[i]), -32768L, 32767L));
            benchmark::DoNotOptimize(out.data());
        }
        touch.flush();
        benchmark::DoNotOptimize(touch.receiveSamples(floats.data(), static_cast<unsigned>(kPacketSamples)));
    }
    state.SetItemsProcessed(state.iterations() * kPackets * static_cast<std::int64_t>(kPacketSamples));
}

BENCHMARK(BM_PlayerTempo)->UseRealTime()->Repetitions(10);
BENCHMARK(BM_BareSoundTouch)->UseRealTime()->Repetitions(10);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    tovik::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.fastest("BM_PlayerTempo/");
    const double bare = reporter.fastest("BM_BareSoundTouch/");
    if (ours > 0 && bare > 0)
        std::printf("Player tempo 1.5 / bare SoundTouch throughput: %.2f (target >= 0.9)\n", bare / ours);
    benchmark::Shutdown();
    return 0;
}
