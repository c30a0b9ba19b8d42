// The hub's queueCommand() until the worker starts on the command thread, against
// a bare perform on a kit run-loop thread. Each iteration hands `batch` commands
// (blocks) over and waits until the last one has started; the ratio of the two
// times per iteration is printed at the end (target: 1.5 or less).
#include "hub/TovikClient.h"

#include "kit/runloop/Thread.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <latch>
#include <memory>
#include <string>

namespace {

using tovik::Command;
using tovik::CommandValue;

// An id beyond the named ones, with the bench's row only.
constexpr int kBenchCommand = 200;

void BM_QueueCommand(benchmark::State& state) {
    const auto batch = static_cast<int>(state.range(0));
    const auto hub = std::make_shared<tovik::TovikClient>("bench");
    std::latch* done = nullptr;
    long sum = 0;
    hub->commandDispatchTable().add(kBenchCommand, [&](tovik::TovikClient&, const CommandValue& data) {
        sum += data["n"].asInteger();
        done->count_down();
    });
    for (auto _ : state) {
        std::latch iteration(batch);
        done = &iteration;
        // Each command's data differs from its predecessor's, so that none is dropped as a repeat.
        for (int i = 0; i < batch; ++i)
            hub->queueCommand(std::make_shared<Command>(kBenchCommand, CommandValue::Dictionary{{"n", i}}));
        iteration.wait();
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * batch);
}

void BM_BarePerform(benchmark::State& state) {
    const auto batch = static_cast<int>(state.range(0));
    const auto thread = tovik::kit::Thread::start("bench");
    long sum = 0;
    for (auto _ : state) {
        std::latch iteration(batch);
        for (int i = 0; i < batch; ++i)
            thread->perform([&sum, &iteration, i] {
                sum += i;
                iteration.count_down();
            });
        iteration.wait();
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * batch);
}

BENCHMARK(BM_QueueCommand)->Arg(1)->Arg(1000)->UseRealTime()->Repetitions(10);
BENCHMARK(BM_BarePerform)->Arg(1)->Arg(1000)->UseRealTime()->Repetitions(10);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    tovik::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* batch : {"1", "1000"}) {
        const double ours = reporter.fastest(std::string("BM_QueueCommand/") + batch);
        const double bare = reporter.fastest(std::string("BM_BarePerform/") + batch);
        if (ours <= 0 || bare <= 0) continue;
        std::printf("queueCommand / bare perform, batch %s: %.2f (target <= 1.5) %s\n", batch, ours / bare,
                    ours / bare <= 1.5 ? "ok" : "BELOW");
    }
    benchmark::Shutdown();
    return 0;
}
