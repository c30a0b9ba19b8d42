// A request to the current supernode through the engine and the pipe (NetworkSimple
// over the transport's TCP pipe to the loopback supernode, reply and all) against a
// bare TCP round trip of the same bytes to the same supernode on loopback: a
// blocking socket writes the request packet and reads the whole reply.
//
// Timed in separate runs, a slow spell of a loaded machine over one of the two moved
// the ratio between 1.9 and 5 from one run to the next with no code between them (the
// bare round trip had repetitions of 110 µs against its usual 31). So every iteration
// makes both, in turn and each time in the other order, and each repetition's ratio
// comes from the same stretch of time. The median of the repetitions' ratios is
// printed at the end (target: 2 or less).

#include "RatioReporter.h"
#include "TimedCall.h"

#include "hub/TovikClient.h"
#include "requests/NetworkDialogueSupernodeOverTcp.h"
#include "wire/ProtocolParser.h"
#include "testnet/Supernode.h"
#include "foundation/NetworkAddress.h"
#include "transport/QAsyncSocket.h"
#include "transport/Server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using tovik::testnet::Supernode;

Supernode& supernode() {
    static Supernode* node = [] {
        auto* made = new Supernode();
        std::string error;
        if (!made->start(&error)) {
            std::fprintf(stderr, "supernode: %s\n", error.c_str());
            std::exit(1);
        }
        made->setAnswer(Supernode::Answer::Reply);
        made->setReplyBody(R"({"status":"success"})");
        return made;
    }();
    return *node;
}

// The engine's requests to the supernode over the hub's server and its pipe.
class EngineRequests {
public:
    EngineRequests() {
        client_->setUsername("alice");
        server_->startWithUsername("alice", {}, nullptr, 0, false, "cookie", false, false);
        auto pipe = tovik::QAsyncSocket::create(server_);
        tovik::NetworkAddress address("127.0.0.1", supernode().tcpPort(), true);
        connected_ = pipe->connectTo(address, 5);
        if (connected_) server_->setSocketTcpPipe(pipe);
    }
    ~EngineRequests() { server_->stop(); }
    EngineRequests(const EngineRequests&) = delete;
    EngineRequests& operator=(const EngineRequests&) = delete;

    bool connected() const { return connected_; }
    bool request() {
        auto request = std::make_shared<tovik::NetworkSimple>(client_, "ping");
        request->runSynch();
        return request->success();
    }

private:
    const std::shared_ptr<tovik::TovikClient> client_ = std::make_shared<tovik::TovikClient>();
    const std::shared_ptr<tovik::Server>& server_ = tovik::Server::get();
    bool connected_ = false;
};

// The same round trip on a blocking socket of the benchmark's own.
class BareRoundTrips {
public:
    BareRoundTrips() : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in peer{};
        peer.sin_family = AF_INET;
        peer.sin_port = htons(static_cast<uint16_t>(supernode().tcpPort()));
        ::inet_pton(AF_INET, "127.0.0.1", &peer.sin_addr);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&peer), sizeof peer) == 0;
        int one = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    ~BareRoundTrips() { ::close(fd_); }
    BareRoundTrips(const BareRoundTrips&) = delete;
    BareRoundTrips& operator=(const BareRoundTrips&) = delete;

    bool connected() const { return connected_; }
    bool roundTrip() {
        if (::write(fd_, packet_.data(), packet_.size()) != static_cast<ssize_t>(packet_.size())) return false;
        tovik::ProtocolParser parser;
        while (!parser.isDone() && !parser.isFailed()) {
            const ssize_t count = ::read(fd_, buffer_, sizeof buffer_);
            if (count <= 0) break;
            parser.write(buffer_, static_cast<size_t>(count), 0, count);
        }
        return parser.isDone();
    }

private:
    const int fd_;
    bool connected_ = false;
    // Ids as long as the engine's (eight hex digits each), so that both requests and
    // both replies are of the same length and the supernode reads the same bytes.
    const std::vector<uint8_t> packet_ = Supernode::textPacket(
        {{"ct", "json"}, {"un", "alice"}, {"cid", "c0ffee01"}, {"rid", "d00dfeed"}}, R"({"command":"ping"})");
    uint8_t buffer_[2048];
};

void BM_EngineAgainstBareRequest(benchmark::State& state) {
    EngineRequests engine;
    BareRoundTrips bare;
    if (!engine.connected() || !bare.connected()) {
        state.SkipWithError("no connection");
        return;
    }
    tovik::bench::TimedCall engineTrip{[&engine] { return engine.request(); }};
    tovik::bench::TimedCall bareTrip{[&bare] { return bare.roundTrip(); }};
    bool engineFirst = true;
    for (auto _ : state) {
        const bool done = engineFirst ? engineTrip.run() && bareTrip.run() : bareTrip.run() && engineTrip.run();
        if (!done) {
            state.SkipWithError("a round trip failed");
            return;
        }
        engineFirst = !engineFirst;
    }
    const auto iterations = state.iterations();
    const double engineUs = engineTrip.microsecondsPer(iterations);
    const double bareUs = bareTrip.microsecondsPer(iterations);
    state.counters["engine_us"] = engineUs;
    state.counters["bare_us"] = bareUs;
    state.counters["ratio"] = bareUs > 0 ? engineUs / bareUs : 0;
}

BENCHMARK(BM_EngineAgainstBareRequest)->UseRealTime()->Repetitions(15);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    tovik::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::string name = "BM_EngineAgainstBareRequest/";
    const double ratio = reporter.medianCounter(name, "ratio");
    if (ratio > 0)
        std::printf("pipe request through the engine (%.0f us) / bare TCP round trip (%.0f us): %.2f (target <= 2)\n",
                    reporter.medianCounter(name, "engine_us"), reporter.medianCounter(name, "bare_us"), ratio);
    benchmark::Shutdown();
    return 0;
}
