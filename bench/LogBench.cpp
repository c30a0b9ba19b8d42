// The log facade against spdlog's asynchronous logger, both writing to spdlog's
// file sink through queues of the same size: 100,000 Info lines in bursts of 1,000,
// from one writer and from four at once. Measured: the writer's cost per line (each
// writer's own time inside the burst), the time from a burst's end until its last
// line is in the sink, and how often a writer wakes the sleeping log thread during a
// burst. Targets: the writer cost at most half of spdlog's with one and with four
// writers; at most 3 wake-ups per burst of 1,000.
//
// Every thread runs on a CPU of its own, the same for both loggers: the two loggers'
// threads on one, each writer on another. Unpinned, whether a writer and its log
// thread share a cache decides more of the time than either logger's code, and the
// fastest repetitions of the two loggers could come from different placements.
#include "CpuPinning.h"
#include "RatioReporter.h"

#include "kit/log/Log.h"

#include <spdlog/async.h>
#include <spdlog/details/file_helper.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace tlog = tovik::kit::log;
using Clock = std::chrono::steady_clock;

constexpr int kBurst = 1000;
constexpr int kBursts = 100;
constexpr int kMostWriters = 4;
// The facade's ring holds 4,096 lines; spdlog's queue gets as many.
constexpr std::size_t kQueueSize = 4096;

// The CPUs the threads run on, by place: the loggers' threads, the writers, this
// benchmark's own thread. Empty, and nothing pinned, when the process may use fewer.
enum Place { kLoggerThreads = 0, kFirstWriter = 1, kBenchThread = kFirstWriter + kMostWriters, kPlaces };
std::vector<int> placement;

void pinTo(int place) {
    const auto index = static_cast<std::size_t>(place);
    if (index < placement.size()) tovik::bench::pinCallingThread(placement[index]);
}

std::string sinkPath(const char* name) {
    return (std::filesystem::temp_directory_path() / (std::string("tovik-logbench-") + name + ".log")).string();
}

// spdlog's file sink (its class is final, so its two steps are repeated here),
// counting the lines it has written, so that a burst's drain is seen to end in the
// same way for both loggers.
class CountingFileSink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    explicit CountingFileSink(const std::string& path) { file_.open(path, true); }
    std::atomic<std::size_t> written{0};

protected:
    void sink_it_(const spdlog::details::log_msg& message) override {
        spdlog::memory_buf_t formatted;
        formatter_->format(message, formatted);
        file_.write(formatted);
        written.fetch_add(1, std::memory_order_release);
    }
    void flush_() override { file_.flush(); }

private:
    spdlog::details::file_helper file_;
};

// The facade's lines into spdlog's file sink, formatted there as spdlog's own are.
class SinkLogger final : public tlog::Logger {
public:
    explicit SinkLogger(std::shared_ptr<CountingFileSink> sink)
        : logger_(std::make_shared<spdlog::logger>("facade-sink", std::move(sink))) {}
    void logMessage(const tlog::Message& message) override { logger_->info(message.text); }
    std::string loggerName() const override { return "bench.sink"; }

private:
    std::shared_ptr<spdlog::logger> logger_;
};

struct Subject {
    std::shared_ptr<CountingFileSink> sink;
    std::function<void(int writer, int line)> write;
    // The least mean drain time of a burst among the repetitions, by writer count.
    std::map<int, double> drainSeconds;
};

Subject& facade() {
    static Subject* subject = [] {
        auto* made = new Subject{std::make_shared<CountingFileSink>(sinkPath("facade")), {}, {}};
        tlog::addLogger(std::make_shared<SinkLogger>(made->sink));
        made->write = [](int writer, int line) {
            TLOG_INFO("[BENCH] writer {} wrote line {} of its burst, with some words as a real line has", writer, line);
        };
        return made;
    }();
    return *subject;
}

Subject& spdlogAsync() {
    static Subject* subject = [] {
        auto* made = new Subject{std::make_shared<CountingFileSink>(sinkPath("spdlog")), {}, {}};
        spdlog::init_thread_pool(kQueueSize, 1);
        auto logger = std::make_shared<spdlog::async_logger>("async", made->sink, spdlog::thread_pool(),
                                                             spdlog::async_overflow_policy::block);
        made->write = [logger](int writer, int line) {
            logger->info("[BENCH] writer {} wrote line {} of its burst, with some words as a real line has", writer,
                         line);
        };
        return made;
    }();
    return *subject;
}

void waitForSink(const Subject& subject, std::size_t lines) {
    while (subject.sink->written.load(std::memory_order_acquire) < lines) std::this_thread::yield();
}

// Each iteration is one burst of kBurst lines shared among the writers; its time is
// the writers' mean time inside the burst, per line. The drain is timed apart.
void runBursts(benchmark::State& state, Subject& subject) {
    const int writers = static_cast<int>(state.range(0));
    const int linesEach = kBurst / writers;
    std::barrier start(writers + 1);
    std::barrier end(writers + 1);
    std::vector<double> seconds(static_cast<size_t>(writers));
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w)
        threads.emplace_back([&, w] {
            pinTo(kFirstWriter + w);
            for (;;) {
                start.arrive_and_wait();
                if (stop) return;
                const auto began = Clock::now();
                for (int i = 0; i < linesEach; ++i) subject.write(w, i);
                seconds[static_cast<size_t>(w)] = std::chrono::duration<double>(Clock::now() - began).count();
                end.arrive_and_wait();
            }
        });
    double drainSeconds = 0;
    for (auto _ : state) {
        const std::size_t before = subject.sink->written.load();
        start.arrive_and_wait();
        end.arrive_and_wait();
        const auto ended = Clock::now();
        waitForSink(subject, before + static_cast<std::size_t>(linesEach * writers));
        drainSeconds += std::chrono::duration<double>(Clock::now() - ended).count();
        double sum = 0;
        for (double s : seconds) sum += s;
        state.SetIterationTime(sum / writers / linesEach);
    }
    stop = true;
    start.arrive_and_wait();
    for (auto& thread : threads) thread.join();
    const double meanDrain = drainSeconds / static_cast<double>(state.iterations());
    state.counters["drain_us"] = meanDrain * 1e6;
    auto [kept, first] = subject.drainSeconds.emplace(writers, meanDrain);
    if (!first) kept->second = std::min(kept->second, meanDrain);
}

void BM_Facade(benchmark::State& state) { runBursts(state, facade()); }
void BM_SpdlogAsync(benchmark::State& state) { runBursts(state, spdlogAsync()); }

BENCHMARK(BM_Facade)->Arg(1)->Arg(kMostWriters)->Iterations(kBursts)->UseManualTime()->Repetitions(5);
BENCHMARK(BM_SpdlogAsync)->Arg(1)->Arg(kMostWriters)->Iterations(kBursts)->UseManualTime()->Repetitions(5);

// Wake-ups of the log thread in bursts that each find it asleep; answers the most
// and the median.
std::pair<std::uint64_t, std::uint64_t> wakeupsPerBurst() {
    Subject& subject = facade();
    std::vector<std::uint64_t> counts;
    for (int burst = 0; burst < 20; ++burst) {
        tlog::flush();
        // Long enough for the drained log thread to be asleep.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const std::uint64_t before = tlog::logThreadWakeups();
        for (int i = 0; i < kBurst; ++i) subject.write(0, i);
        tlog::flush();
        counts.push_back(tlog::logThreadWakeups() - before);
    }
    std::sort(counts.begin(), counts.end());
    return {counts.back(), counts[counts.size() / 2]};
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const std::vector<int> cpus = tovik::bench::allowedCpus();
    if (cpus.size() >= kPlaces) placement.assign(cpus.begin(), cpus.begin() + kPlaces);
    // Both loggers' threads start from here, on their CPU.
    pinTo(kLoggerThreads);
    facade();
    spdlogAsync();
    pinTo(kBenchThread);
    tovik::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const int writers : {1, kMostWriters}) {
        // The time per iteration is the manual time: one line's writer cost.
        const double ours = reporter.fastest("BM_Facade/" + std::to_string(writers));
        const double theirs = reporter.fastest("BM_SpdlogAsync/" + std::to_string(writers));
        if (ours <= 0 || theirs <= 0) continue;
        const double ratio = ours / theirs;
        std::printf("writer cost per line, %d writer(s): %.0f ns against spdlog async %.0f ns, ratio %.2f (target <= 0.5) %s\n",
                    writers, ours, theirs, ratio, ratio <= 0.5 ? "ok" : "BELOW");
        std::printf("drain of a burst of %d, %d writer(s): %.0f us against spdlog async %.0f us\n", kBurst, writers,
                    facade().drainSeconds[writers] * 1e6, spdlogAsync().drainSeconds[writers] * 1e6);
    }
    if (placement.empty()) std::printf("(threads not pinned: the process may use fewer than %d CPUs)\n", kPlaces);
    const auto [most, median] = wakeupsPerBurst();
    std::printf("log thread wake-ups per burst of %d: median %llu, most %llu (target <= 3) %s\n", kBurst,
                static_cast<unsigned long long>(median), static_cast<unsigned long long>(most),
                most <= 3 ? "ok" : "BELOW");
    spdlog::shutdown();
    std::filesystem::remove(sinkPath("facade"));
    std::filesystem::remove(sinkPath("spdlog"));
    benchmark::Shutdown();
    return 0;
}
