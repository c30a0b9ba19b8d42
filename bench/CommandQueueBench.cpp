// The hub's queueCommand() until the worker starts on the command thread, against
// a bare perform on a kit run-loop thread. Each side's batch hands `batch` commands
// over and waits until the last one has started; the two sides take turns within
// every iteration, and the median of the repetitions' ratios of their times is
// printed at the end (target: 1.5 or less), with how often each consumer was woken
// per iteration.
//
// The reference is a bare perform of the same commands: each block carries its
// command, made as the hub's callers make it, and the thread takes its data out and
// runs the worker's work. Making a command and freeing it on the other thread (three
// heap blocks, read and let go on another core) costs more than the hand-off itself,
// and both sides pay it; the ratio against a block without a command is printed
// beside it, as that cost.
//
// Both sides' producer and consumer run on the same two CPUs, so that the ratio
// compares the same placement: unpinned, whether the two threads share a cache
// decides more of the time than either side's code. Every other thread of the
// process starts on the remaining CPUs: the hub's threads are started by the
// producer, and a thread started by a pinned producer would share its CPU.
//
// One command is handed to an idle thread, as in the client: each iteration waits
// until the consumer sleeps again. Without that wait the bare perform's consumer is
// often still awake when its next block comes (a few hundred ns without a wake-up
// against microseconds with one), while the hub's, whose producer does more, is
// always asleep: the ratio compared a wake-up with none.
#include "hub/TovikClient.h"

#include "kit/runloop/Thread.h"

#include "CpuPinning.h"
#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using tovik::Command;
using tovik::CommandValue;

// An id beyond the named ones, with the bench's row only.
constexpr int kBenchCommand = 200;

// The consumer's wake-ups per iteration, as a counter of the benchmark.
void countWakeups(benchmark::State& state, std::uint64_t wakeups) {
    state.counters["wakeups"] = benchmark::Counter(static_cast<double>(wakeups) / static_cast<double>(state.iterations()));
}

// The producer's and the consumer's CPU, then the others, taken in main() before
// anything is pinned: once this thread is pinned, its own affinity names one CPU
// only. Nothing is pinned when the process may use fewer than two.
std::vector<int> placement;

// The CPUs for every thread but the producer and the consumer; all of them when
// there are no others.
std::vector<int> otherCpus() {
    if (placement.size() <= 2) return placement;
    return {placement.begin() + 2, placement.end()};
}

// For one repetition: the calling thread (the producer) and the loop's thread on
// their two CPUs; on the way out the calling thread returns to the other CPUs, so
// that the threads the next repetition starts start there.
class PinnedProducerAndConsumer {
public:
    explicit PinnedProducerAndConsumer(tovik::kit::RunLoop& consumer) {
        if (placement.size() < 2) return;
        tovik::bench::pinCallingThread(placement[0]);
        consumer.performAndWait([] { tovik::bench::pinCallingThread(placement[1]); });
    }
    ~PinnedProducerAndConsumer() {
        if (placement.size() >= 2) tovik::bench::pinCallingThread(otherCpus());
    }
    PinnedProducerAndConsumer(const PinnedProducerAndConsumer&) = delete;
    PinnedProducerAndConsumer& operator=(const PinnedProducerAndConsumer&) = delete;
};

void untilAsleep(const tovik::kit::RunLoop& loop) {
    while (!loop.asleep()) std::this_thread::yield();
}

// One side of the comparison: its consumer's loop and how it hands command i over.
// Each batch's time and wake-ups add up.
struct Side {
    tovik::kit::RunLoop& loop;
    std::function<void(int)> handOver;
    std::chrono::steady_clock::duration time{};
    std::uint64_t wakeups = 0;

    // Hands `batch` commands over and waits until the last has started; `done` points
    // at the batch's latch meanwhile.
    void runBatch(int batch, std::latch*& done) {
        std::latch iteration(batch);
        done = &iteration;
        const std::uint64_t wakeupsBefore = loop.wakeups();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < batch; ++i) handOver(i);
        iteration.wait();
        time += std::chrono::steady_clock::now() - start;
        if (batch == 1) untilAsleep(loop);
        wakeups += loop.wakeups() - wakeupsBefore;
    }
    double microsecondsPer(benchmark::IterationCount iterations) const {
        return std::chrono::duration<double, std::micro>(time).count() / static_cast<double>(iterations);
    }
};

// The hub's queueCommand() and a bare perform of the same command take turns, one
// batch each per iteration, which first alternating: what a command made on one
// core and read and freed on the other costs flips between two levels, about four
// times apart, for seconds at a time and on both sides at once (also for a block
// without a command, about two times), so the two sides are compared only within
// the same stretch of time. The ratio of their summed times is a counter of each
// repetition.
void BM_QueueCommandAgainstBarePerform(benchmark::State& state) {
    const auto batch = static_cast<int>(state.range(0));
    std::latch* done = nullptr;
    long sum = 0;
    const auto hub = std::make_shared<tovik::TovikClient>("bench");
    hub->commandDispatchTable().add(kBenchCommand, [&](tovik::TovikClient&, const CommandValue& data) {
        sum += data["n"].asInteger();
        done->count_down();
    });
    hub->start();
    const auto thread = tovik::kit::Thread::start("bench");
    const auto hubLoop = hub->getClientRunloop();
    const PinnedProducerAndConsumer pinnedHub(*hubLoop);
    const PinnedProducerAndConsumer pinnedBare(*thread->runLoop());
    // Each command's data differs from its predecessor's, so that none is dropped as a repeat.
    Side queue{*hubLoop, [&](int i) {
                   hub->queueCommand(std::make_shared<Command>(kBenchCommand, CommandValue::Dictionary{{"n", i}}));
               }};
    Side bare{*thread->runLoop(), [&](int i) {
                  thread->perform([&sum, &done,
                                   command = std::make_shared<Command>(kBenchCommand, CommandValue::Dictionary{{"n", i}})] {
                      const CommandValue data = command->takeCommandData();
                      sum += data["n"].asInteger();
                      done->count_down();
                  });
              }};
    bool queueFirst = true;
    for (auto _ : state) {
        Side& first = queueFirst ? queue : bare;
        Side& second = queueFirst ? bare : queue;
        first.runBatch(batch, done);
        second.runBatch(batch, done);
        queueFirst = !queueFirst;
    }
    state.counters["queue_us"] = queue.microsecondsPer(state.iterations());
    state.counters["bare_us"] = bare.microsecondsPer(state.iterations());
    state.counters["ratio"] = queue.microsecondsPer(state.iterations()) / bare.microsecondsPer(state.iterations());
    state.counters["queue_wakeups"] = static_cast<double>(queue.wakeups) / static_cast<double>(state.iterations());
    state.counters["bare_wakeups"] = static_cast<double>(bare.wakeups) / static_cast<double>(state.iterations());
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * batch * 2);
}

// Hands each iteration's blocks, block(i, sum, iteration) each, to a kit thread of
// its own and waits until the last has started.
template <class MakeBlock>
void performBatches(benchmark::State& state, MakeBlock block) {
    const auto batch = static_cast<int>(state.range(0));
    const auto thread = tovik::kit::Thread::start("bench");
    const PinnedProducerAndConsumer pinned(*thread->runLoop());
    long sum = 0;
    const std::uint64_t wakeupsBefore = thread->runLoop()->wakeups();
    for (auto _ : state) {
        std::latch iteration(batch);
        for (int i = 0; i < batch; ++i) thread->perform(block(i, sum, iteration));
        iteration.wait();
        if (batch == 1) untilAsleep(*thread->runLoop());
    }
    countWakeups(state, thread->runLoop()->wakeups() - wakeupsBefore);
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * batch);
}

// A block without a command: what the bare hand-off costs when nothing is made for it.
void BM_BareBlock(benchmark::State& state) {
    performBatches(state, [](int i, long& sum, std::latch& iteration) {
        return [&sum, &iteration, i] {
            sum += i;
            iteration.count_down();
        };
    });
}

BENCHMARK(BM_QueueCommandAgainstBarePerform)->Arg(1)->Arg(1000)->UseRealTime()->Repetitions(10);
BENCHMARK(BM_BareBlock)->Arg(1)->Arg(1000)->UseRealTime()->Repetitions(10);

}  // namespace

int main(int argc, char** argv) {
    // The repetitions of the benchmarks run interleaved in a random order: the machine
    // gives two pinned threads a slow spell of seconds now and then (on a virtual
    // machine, where its host places them), which one benchmark's repetitions in a
    // row could all fall into while the other's all missed it. The ratio to the block
    // without a command still compares two benchmarks' fastest repetitions.
    std::vector<char*> arguments(argv, argv + argc);
    char interleaved[] = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, interleaved);
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    placement = tovik::bench::allowedCpus();
    if (placement.size() >= 2) tovik::bench::pinCallingThread(otherCpus());
    tovik::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* batch : {"1", "1000"}) {
        const std::string paired = std::string("BM_QueueCommandAgainstBarePerform/") + batch;
        const double ratio = reporter.medianCounter(paired, "ratio");
        if (ratio <= 0) continue;
        std::printf("queueCommand / bare perform, batch %s: %.2f (target <= 1.5) %s\n", batch, ratio,
                    ratio <= 1.5 ? "ok" : "BELOW");
        const double ours = reporter.leastCounter(paired, "queue_us") * 1000;
        const double block = reporter.fastest(std::string("BM_BareBlock/") + batch);
        if (block > 0)
            std::printf("queueCommand / bare perform of a block without a command, batch %s: %.2f (the command's "
                        "making and freeing included)\n",
                        batch, ours / block);
    }
    benchmark::Shutdown();
    return 0;
}
