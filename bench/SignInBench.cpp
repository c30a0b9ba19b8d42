// A simplified sign-in (the user's key asked for, the stored list and supernodes
// reused) against a full one (logon_init and logon first) through the hub, on the
// loopback: a login server, a supernode answering the subscribe, the status and
// the presence commands. Each round ends in a soft sign-out, outside the timing.
// Each repetition reports its slowest sign-in (target: none above 1 s). With
// --trace, every log line of a sign-in that took more than 1 s is printed with its
// time since the sign-in began.
#include "RatioReporter.h"

#include "BenchNetwork.h"
#include "kit/clock/Clock.h"
#include "kit/log/Log.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

using namespace tovik;

using bench::kList;
using bench::network;

constexpr double kSlowSignInSeconds = 1.0;

std::unique_ptr<kit::log::Capture> trace;  // set by --trace
double slowestOfAll = 0;                    // seconds, over every timed sign-in

void printTrace(const char* kind, double began, double seconds) {
    std::fprintf(stderr, "--- %s sign-in took %.3f s; its log:\n", kind, seconds);
    for (const auto& message : trace->messages())
        if (message.timestamp >= began - 0.001)
            std::fprintf(stderr, "%+9.3f %-20.20s:%-4d %s\n", message.timestamp - began, message.file, message.line,
                         message.text.c_str());
    std::fflush(stderr);
}

// One sign-in, its time kept in the repetition's slowest and, when traced and slow,
// its log printed.
bool timedSignIn(const char* kind, double& slowest) {
    if (trace) trace->clear();
    const double began = kit::Clock::now();
    const bool signedIn = network().signIn();
    const double seconds = kit::Clock::now() - began;
    slowest = std::max(slowest, seconds);
    slowestOfAll = std::max(slowestOfAll, seconds);
    if (trace && seconds > kSlowSignInSeconds) printTrace(kind, began, seconds);
    return signedIn;
}

void BM_FullSignIn(benchmark::State& state) {
    const auto& net = network();
    double slowest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        net.hub->resetRSAKeyPair();  // the login server no longer holds the client's key
        state.ResumeTiming();
        if (!timedSignIn("full", slowest)) {
            state.SkipWithError("no sign-in");
            break;
        }
        state.PauseTiming();
        net.signOut();
        state.ResumeTiming();
    }
    state.counters["slowest_ms"] = slowest * 1000;
}

void BM_SimplifiedSignIn(benchmark::State& state) {
    const auto& net = network();
    if (!net.signIn()) return state.SkipWithError("no first sign-in");
    net.signOut();
    double slowest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The list as a sign-out leaves it stored.
        net.hub->getContactList()->loadContacts(nlohmann::json::parse(kList), nullptr, nullptr);
        state.ResumeTiming();
        if (!timedSignIn("simplified", slowest)) {
            state.SkipWithError("no sign-in");
            break;
        }
        state.PauseTiming();
        net.signOut();
        state.ResumeTiming();
    }
    state.counters["slowest_ms"] = slowest * 1000;
}

BENCHMARK(BM_FullSignIn)->UseRealTime()->Repetitions(5)->Iterations(20);
BENCHMARK(BM_SimplifiedSignIn)->UseRealTime()->Repetitions(5)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--trace") == 0) trace = std::make_unique<tovik::kit::log::Capture>();
        else argv[kept++] = argv[i];
    }
    argc = kept;
    benchmark::Initialize(&argc, argv);
    tovik::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double full = reporter.fastest("BM_FullSignIn/");
    const double simplified = reporter.fastest("BM_SimplifiedSignIn/");
    if (full > 0 && simplified > 0)
        std::printf("simplified sign-in / full sign-in: %.2f (target <= 0.5)\n", simplified / full);
    std::printf("slowest sign-in: %.0f ms (target <= %.0f)\n", slowestOfAll * 1000, kSlowSignInSeconds * 1000);
    benchmark::Shutdown();
    std::fflush(stdout);
    // The hub's threads run to the end of the process: no static destruction under them.
    std::_Exit(0);
}
