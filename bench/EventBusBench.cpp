// The hub's sendEvent to 20 listeners until every listener has the event, against
// 20 bare main-queue tasks that hand the same event to the same listeners. Both
// drain the main run loop on this (the main) thread. The ratio of the two times per
// iteration is printed at the end (target: 1.5 or less).
#include "BenchHome.h"
#include "RatioReporter.h"

#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/runloop/RunLoop.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kListeners = 20;

class Counting : public tovik::EventListener {
public:
    void onEvent(const std::shared_ptr<const tovik::Event>& event) override { received += event->type() + 1; }
    long received = 0;
};

std::vector<std::shared_ptr<Counting>> makeListeners() {
    std::vector<std::shared_ptr<Counting>> listeners;
    for (int i = 0; i < kListeners; ++i) listeners.push_back(std::make_shared<Counting>());
    return listeners;
}

long total(const std::vector<std::shared_ptr<Counting>>& listeners) {
    long sum = 0;
    for (const auto& listener : listeners) sum += listener->received;
    return sum;
}

void BM_SendEvent(benchmark::State& state) {
    const auto& client = tovik::Tovik::getClient();
    auto listeners = makeListeners();
    for (const auto& listener : listeners) client->addListener(listener);
    auto event = tovik::Event::initWithType(tovik::EVENT_CONTACT_ADDED);
    for (auto _ : state) {
        client->sendEvent(event);
        tovik::kit::RunLoop::main()->runUntilIdle();
    }
    if (total(listeners) != static_cast<long>(state.iterations()) * kListeners * (tovik::EVENT_CONTACT_ADDED + 1))
        state.SkipWithError("an event was not delivered to every listener");
    for (const auto& listener : listeners) client->removeListener(listener);
}

void BM_BareMainQueueTasks(benchmark::State& state) {
    auto listeners = makeListeners();
    std::shared_ptr<const tovik::Event> event = tovik::Event::initWithType(tovik::EVENT_CONTACT_ADDED);
    for (auto _ : state) {
        for (const auto& listener : listeners)
            tovik::kit::DispatchQueue::main()->async([listener = listener.get(), &event] { listener->onEvent(event); });
        tovik::kit::RunLoop::main()->runUntilIdle();
    }
    benchmark::DoNotOptimize(total(listeners));
}

BENCHMARK(BM_SendEvent)->UseRealTime()->Repetitions(10);
BENCHMARK(BM_BareMainQueueTasks)->UseRealTime()->Repetitions(10);

}  // namespace

int main(int argc, char** argv) {
    // The hub keeps its files under a data folder of this run's own.
    const tovik::bench::BenchHome benchHome;
    if (!benchHome.made()) return 1;

    benchmark::Initialize(&argc, argv);
    tovik::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.fastest("BM_SendEvent/");
    const double bare = reporter.fastest("BM_BareMainQueueTasks/");
    if (ours > 0 && bare > 0)
        std::printf("sendEvent to %d listeners / %d bare main-queue tasks: %.2f (target <= 1.5)\n", kListeners,
                    kListeners, ours / bare);
    benchmark::Shutdown();
    return 0;
}
