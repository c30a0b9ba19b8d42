// QueueRunner's asynchronous hand-off against a bare std::mutex +
// std::condition_variable queue with one worker thread. Each iteration hands
// `batch` blocks over and waits until the last one has run; the ratio of the two
// times per iteration is printed at the end (target: 1.5 or less).
// --benchmark_enable_random_interleaving=true spreads the repetitions of both over time.
#include "foundation/QueueRunner.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <latch>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace {

// Times a batch of blocks from the first hand-over until the last has run, with one loop, handOff,
// serving both queues. Each benchmark passes it a function taking a std::function, so both sides
// pay for the same wrapping. In BareQueue, mutex_ guards blocks_ and stopping_, and the worker
// sleeps on wake_ until either changes. Destruction lets the worker finish what is queued before
// joining it.
class BareQueue {
public:
    BareQueue() : worker_([this] { work(); }) {}
    ~BareQueue() {
        {
            std::lock_guard lock(mutex_);
            // Set under the mutex, so the change cannot fall between the worker's test and its
            // sleep, where the wake-up would be lost.
            stopping_ = true;
        }
        wake_.notify_one();
        worker_.join();
    }
    void post(std::function<void()> block) {
        {
            std::lock_guard lock(mutex_);
            blocks_.push_back(std::move(block));
        }
        wake_.notify_one();
    }

private:
    void work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || !blocks_.empty(); });
            // Empty after the wait means stopping; blocks still queued at that point are run
            // first.
            if (blocks_.empty()) return;
            auto block = std::move(blocks_.front());
            blocks_.pop_front();
            // The block runs unlocked, so others can post meanwhile.
            lock.unlock();
            block();
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> blocks_;
    bool stopping_ = false;
    // Declared last because members are initialised in this order and the thread uses the others
    // at once.
    std::thread worker_;
};

template <class Post>
void handOff(benchmark::State& state, Post post) {
    const auto batch = static_cast<int>(state.range(0));
    // A plain long, so post must run the blocks one at a time.
    long sum = 0;
    for (auto _ : state) {
        std::latch done(batch);
        for (int i = 0; i < batch; ++i)
            post([&sum, &done, i] {
                sum += i;
                // Comes last: after the final count the loop may go on and destroy the latch.
                done.count_down();
            });
        done.wait();
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * batch);
}

void BM_QueueRunner(benchmark::State& state) {
    tovik::QueueRunner runner("bench");
    handOff(state, [&](std::function<void()> block) { runner.runAsync(std::move(block)); });
}

void BM_Bare(benchmark::State& state) {
    BareQueue queue;
    handOff(state, [&](std::function<void()> block) { queue.post(std::move(block)); });
}

BENCHMARK(BM_QueueRunner)->Arg(1)->Arg(1000)->UseRealTime()->Repetitions(10);
BENCHMARK(BM_Bare)->Arg(1)->Arg(1000)->UseRealTime()->Repetitions(10);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    tovik::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* batch : {"1", "1000"}) {
        double ours = reporter.fastest(std::string("BM_QueueRunner/") + batch);
        double bare = reporter.fastest(std::string("BM_Bare/") + batch);
        if (ours <= 0 || bare <= 0) continue;
        // Times, not rates: 3 us against 2 us prints 1.50.
        std::printf("QueueRunner / bare queue, batch %s: %.2f (target <= 1.5)\n", batch, ours / bare);
    }
    benchmark::Shutdown();
    return 0;
}
