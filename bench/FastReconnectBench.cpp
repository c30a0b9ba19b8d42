// The fast reconnect to the current supernode against the full re-login it spares,
// through the hub on the loopback, each from a signed-in session to the next.
#include "RatioReporter.h"

#include "BenchNetwork.h"

#include <cstdio>

namespace {

using namespace tovik;

using bench::network;

bool waitUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 100000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::microseconds(100));
    return done();
}

bool signedInOnce() {
    const auto& net = network();
    return net.hub->signedIn() || net.signIn();
}

void BM_FastReconnect(benchmark::State& state) {
    if (!signedInOnce()) return state.SkipWithError("no sign-in");
    const auto& hub = network().hub;
    for (auto _ : state) {
        hub->onReconnectRequired();
        if (!waitUntil([&] { return !hub->isFastReconnect(); }) || !hub->signedIn()) {
            state.SkipWithError("no reconnect");
            break;
        }
    }
}

void BM_ReLogin(benchmark::State& state) {
    if (!signedInOnce()) return state.SkipWithError("no sign-in");
    const auto& hub = network().hub;
    for (auto _ : state) {
        // A completed sign-in stamps its time.
        const double before = hub->signInTime();
        hub->reLogin();
        if (!waitUntil([&] { return hub->signInTime() != before && hub->signedIn() && !hub->inRelogin(); })) {
            state.SkipWithError("no re-login");
            break;
        }
    }
}

BENCHMARK(BM_FastReconnect)->UseRealTime()->Repetitions(5)->Iterations(20);
BENCHMARK(BM_ReLogin)->UseRealTime()->Repetitions(5)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    tovik::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double relogin = reporter.fastest("BM_ReLogin/");
    const double reconnect = reporter.fastest("BM_FastReconnect/");
    if (relogin > 0 && reconnect > 0)
        std::printf("fast reconnect / full re-login: %.2f (target <= 0.3)\n", reconnect / relogin);
    benchmark::Shutdown();
    std::fflush(stdout);
    // The hub's threads run to the end of the process: no static destruction under them.
    std::_Exit(0);
}
