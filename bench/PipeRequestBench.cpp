// A request to the current supernode through the engine and the pipe (NetworkSimple
// over the transport's TCP pipe to the loopback supernode, reply and all) against a
// bare TCP round trip of the same bytes to the same supernode on loopback: a
// blocking socket writes the request packet and reads the whole reply. The ratio
// of the two times per round trip is printed at the end (target: 2 or less).

#include "RatioReporter.h"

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

void BM_EnginePipeRequest(benchmark::State& state) {
    auto client = std::make_shared<tovik::TovikClient>();
    client->setUsername("alice");
    const auto& server = tovik::Server::get();
    server->startWithUsername("alice", {}, nullptr, 0, false, "cookie", false, false);
    auto pipe = tovik::QAsyncSocket::create(server);
    tovik::NetworkAddress address("127.0.0.1", supernode().tcpPort(), true);
    if (!pipe->connectTo(address, 5)) {
        state.SkipWithError("no pipe");
        return;
    }
    server->setSocketTcpPipe(pipe);
    for (auto _ : state) {
        auto request = std::make_shared<tovik::NetworkSimple>(client, "ping");
        request->runSynch();
        if (!request->success()) {
            state.SkipWithError("request failed");
            break;
        }
    }
    server->stop();
}

void BM_BareTcpRoundTrip(benchmark::State& state) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(static_cast<uint16_t>(supernode().tcpPort()));
    ::inet_pton(AF_INET, "127.0.0.1", &peer.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&peer), sizeof peer) != 0) {
        state.SkipWithError("no connection");
        return;
    }
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // Ids as long as the engine's (eight hex digits each), so that both requests and
    // both replies are of the same length and the supernode reads the same bytes.
    const auto packet = Supernode::textPacket(
        {{"ct", "json"}, {"un", "alice"}, {"cid", "c0ffee01"}, {"rid", "d00dfeed"}}, R"({"command":"ping"})");
    uint8_t buffer[2048];
    for (auto _ : state) {
        if (::write(fd, packet.data(), packet.size()) != static_cast<ssize_t>(packet.size())) {
            state.SkipWithError("write failed");
            break;
        }
        tovik::ProtocolParser parser;
        while (!parser.isDone() && !parser.isFailed()) {
            const ssize_t count = ::read(fd, buffer, sizeof buffer);
            if (count <= 0) break;
            parser.write(buffer, static_cast<size_t>(count), 0, count);
        }
        if (!parser.isDone()) {
            state.SkipWithError("no reply");
            break;
        }
    }
    ::close(fd);
}

BENCHMARK(BM_EnginePipeRequest)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_BareTcpRoundTrip)->UseRealTime()->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    tovik::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.fastest("BM_EnginePipeRequest/");
    const double bare = reporter.fastest("BM_BareTcpRoundTrip/");
    if (ours > 0 && bare > 0)
        std::printf("pipe request through the engine / bare TCP round trip: %.2f (target <= 2)\n", ours / bare);
    benchmark::Shutdown();
    return 0;
}
