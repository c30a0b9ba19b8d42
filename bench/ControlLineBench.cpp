// The control's line splitter refusing one line past its bound: the time per byte
// of a 50 MB line against a 5 MB one, fed in the 64 KiB chunks the control reads.
// A ratio near 1 shows the refusal linear in the line's length (target <= 1.5).
#include "RatioReporter.h"

#include "control/ControlLineSplitter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

constexpr size_t kChunk = 65536;

void BM_RefuseLongLine(benchmark::State& state) {
    const auto length = static_cast<size_t>(state.range(0));
    const std::string chunk(kChunk, 'x');
    for (auto _ : state) {
        tovik::ControlLineSplitter splitter;
        size_t refused = 0;
        for (size_t fed = 0; fed < length; fed += kChunk) refused += splitter.append(chunk).size();
        refused += splitter.append("\n").size();
        benchmark::DoNotOptimize(refused);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(length));
}
BENCHMARK(BM_RefuseLongLine)->Arg(5'000'000)->Arg(50'000'000)->Repetitions(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    tovik::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double small = reporter.fastest("BM_RefuseLongLine/5000000");
    const double large = reporter.fastest("BM_RefuseLongLine/50000000");
    if (small > 0 && large > 0)
        std::printf("time per byte, 50 MB line / 5 MB line = %.2f (target <= 1.5)\n", (large / 50) / (small / 5));
    benchmark::Shutdown();
    return 0;
}
