#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>

namespace tovik::bench {

// One of the calls a benchmark makes in turn with others in every iteration, and the
// time it took over a repetition, so that their ratio comes from the same stretch of
// time however the machine's speed changes meanwhile.
struct TimedCall {
    std::function<bool()> call;
    std::chrono::steady_clock::duration time{};

    bool run() {
        const auto start = std::chrono::steady_clock::now();
        const bool done = call();
        time += std::chrono::steady_clock::now() - start;
        return done;
    }
    double microsecondsPer(benchmark::IterationCount iterations) const {
        return std::chrono::duration<double, std::micro>(time).count() / static_cast<double>(iterations);
    }
};

}  // namespace tovik::bench
