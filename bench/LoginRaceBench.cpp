// The parallel "logon_init" over three login servers (one dead, one slow, one fast)
// against the same exchange by one connector with the fast server alone: the
// race's own cost, as its tasks and hand-offs add to the one connection's.
#include "RatioReporter.h"

#include "config/TovikConfig.h"
#include "foundation/Constants.h"
#include "signin/AccountManager.h"
#include "signin/LoginServerConnector.h"
#include "signin/LoginServers.h"
#include "signin/MutliLoginConnector.h"
#include "testnet/LoginServer.h"
#include "foundation/NetworkAddress.h"
#include "transport/QAsyncSocket.h"

#include <cstdio>

namespace {

using namespace tovik;

// Both benchmarks send this same string, so the request itself adds nothing to the ratio.
constexpr const char* kCommand = R"({"command":"logon_init","username":"ann","platform":"ios","f":223})";

// Index 0 is the dead server, 1 the slow one and 2 the fast one; both benchmarks rely on these
// positions.
struct Servers {
    testnet::LoginCluster cluster{3};
    Servers() {
        TovikConfig::get()->setTls(false);
        cluster.start();
        Constants::setLoginServerKey(cluster.at(0).ownKey());
        testnet::LoginServer::Behaviour slow;
        // 50 ms is far more than a loopback exchange needs, so a race that waited for this server
        // would show it plainly in the ratio.
        slow.delaySeconds = 0.05;
        cluster.at(1).setBehaviour(slow);
        // The address is taken while the server still runs and kept apart, so the race can still
        // be given it after the stop.
        dead = std::make_shared<NetworkAddress>(cluster.at(0).address());
        cluster.at(0).stop();
    }
    std::shared_ptr<NetworkAddress> address(size_t index) {
        return std::make_shared<NetworkAddress>(cluster.at(index).address());
    }
    std::shared_ptr<NetworkAddress> dead;
};

Servers& servers() {
    static Servers made;
    return made;
}

void BM_RaceOverThreeServers(benchmark::State& state) {
    auto account = std::make_shared<AccountEntry>("ann", "", false);
    for (auto _ : state) {
        std::vector<std::shared_ptr<LoginServerEntry>> list = {
            std::make_shared<LoginServerEntry>(servers().dead, nullptr),
            std::make_shared<LoginServerEntry>(servers().address(1), nullptr),
            std::make_shared<LoginServerEntry>(servers().address(2), nullptr)};
        // The entries and the connector are made anew for every race, so their construction is
        // part of the measured time.
        auto race = std::make_shared<MutliLoginConnector>(list, account, kCommand);
        if (!race->multiLogonSendCommand(nullptr)) {
            state.SkipWithError("no winner");
            break;
        }
        // Closing the winner's socket ends this race's connection before the next iteration opens
        // its own.
        if (const auto socket = race->socket()) socket->disconnect();
    }
}

void BM_OneConnectorWithTheFastServer(benchmark::State& state) {
    // One connector serves all iterations, with an empty client pointer; the account has to be set
    // before the loop uses it.
    LoginServerConnector connector{std::weak_ptr<TovikClient>()};
    connector.setAccount(std::make_shared<AccountEntry>("ann", "", false));
    const auto fast = servers().address(2);
    for (auto _ : state) {
        // The command is sent only if the connection succeeded, and either failure ends the run
        // with an error.
        if (!connector.connectTo(fast, nullptr) ||
            !connector.sendCommand(kCommand, false, true, false, false, false, nullptr, nullptr)) {
            state.SkipWithError("no answer");
            break;
        }
        // Without this the next iteration would not start from a closed connection, as each race
        // does.
        connector.disconnect();
    }
}

// Wall-clock time is needed because much of an exchange is spent waiting on the network, which the
// calling thread's CPU time would leave out.
BENCHMARK(BM_RaceOverThreeServers)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_OneConnectorWithTheFastServer)->UseRealTime()->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    tovik::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double race = reporter.fastest("BM_RaceOverThreeServers/");
    const double alone = reporter.fastest("BM_OneConnectorWithTheFastServer/");
    // Here the times are divided directly, so lower is better: 300 us against 200 us gives 1.50,
    // just within the target.
    if (race > 0 && alone > 0)
        std::printf("logon_init race over three servers / one connector with the fast one: %.2f (target <= 1.5)\n",
                    race / alone);
    benchmark::Shutdown();
    return 0;
}
