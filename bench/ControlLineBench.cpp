// The control's input refusing one line past its bound, read from a pipe as
// `tovik --control` reads stdin: the time per byte of a 50 MB line against a 5 MB
// one, from the first byte written to the refusal's reply. A ratio near 1 shows
// the reading linear in the line's length (target 0.5 to 1.5).
#include "RatioReporter.h"

#include "control/ControlInput.h"
#include "kit/runloop/RunLoop.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

namespace {

constexpr size_t kChunk = 65536;

void BM_RefuseLongLine(benchmark::State& state) {
    const auto length = static_cast<size_t>(state.range(0));
    const std::string chunk(kChunk, 'x');
    const tovik::ControlLineReader reader;
    for (auto _ : state) {
        int fds[2];
        if (pipe(fds) != 0) return state.SkipWithError("no pipe");
        std::atomic<int> replies{0};
        tovik::ControlInput input(
            fds[0], reader, [&](const std::string&) { ++replies; }, tovik::kit::RunLoop::main(), [] {});
        input.start();
        std::thread writer([&] {
            for (size_t written = 0; written < length; written += kChunk)
                if (write(fds[1], chunk.data(), chunk.size()) != static_cast<ssize_t>(chunk.size())) return;
            [[maybe_unused]] const auto end = write(fds[1], "\n", 1);
        });
        tovik::kit::RunLoop::main()->runUntil([&] { return replies == 1; }, 60);
        writer.join();
        close(fds[1]);
        tovik::kit::RunLoop::main()->runUntilIdle();
        close(fds[0]);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(length));
}
BENCHMARK(BM_RefuseLongLine)
    ->Arg(5'000'000)
    ->Arg(50'000'000)
    ->Repetitions(9)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    tovik::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double small = reporter.fastest("BM_RefuseLongLine/5000000");
    const double large = reporter.fastest("BM_RefuseLongLine/50000000");
    if (small > 0 && large > 0)
        std::printf("time per byte, 50 MB line / 5 MB line = %.2f (target 0.5 to 1.5)\n",
                    (large / 50) / (small / 5));
    benchmark::Shutdown();
    return 0;
}
