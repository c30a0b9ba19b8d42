// A simplified sign-in (the user's key asked for, the stored list and supernodes
// reused) against a full one (logon_init and logon first) through the hub, on the
// loopback: a login server, a supernode answering the subscribe, the status and
// the presence commands. Each round ends in a soft sign-out, outside the timing.
#include "RatioReporter.h"

#include "BenchNetwork.h"

#include <cstdio>

namespace {

using namespace tovik;

using bench::kList;
using bench::network;

void BM_FullSignIn(benchmark::State& state) {
    const auto& net = network();
    for (auto _ : state) {
        state.PauseTiming();
        net.hub->resetRSAKeyPair();  // the login server no longer holds the client's key
        state.ResumeTiming();
        if (!net.signIn()) {
            state.SkipWithError("no sign-in");
            break;
        }
        state.PauseTiming();
        net.signOut();
        state.ResumeTiming();
    }
}

void BM_SimplifiedSignIn(benchmark::State& state) {
    const auto& net = network();
    if (!net.signIn()) return state.SkipWithError("no first sign-in");
    net.signOut();
    for (auto _ : state) {
        state.PauseTiming();
        // The list as a sign-out leaves it stored.
        net.hub->getContactList()->loadContacts(nlohmann::json::parse(kList), nullptr, nullptr);
        state.ResumeTiming();
        if (!net.signIn()) {
            state.SkipWithError("no sign-in");
            break;
        }
        state.PauseTiming();
        net.signOut();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_FullSignIn)->UseRealTime()->Repetitions(5)->Iterations(20);
BENCHMARK(BM_SimplifiedSignIn)->UseRealTime()->Repetitions(5)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    tovik::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double full = reporter.fastest("BM_FullSignIn/");
    const double simplified = reporter.fastest("BM_SimplifiedSignIn/");
    if (full > 0 && simplified > 0)
        std::printf("simplified sign-in / full sign-in: %.2f (target <= 0.5)\n", simplified / full);
    benchmark::Shutdown();
    std::fflush(stdout);
    // The hub's threads run to the end of the process: no static destruction under them.
    std::_Exit(0);
}
