// A picture download from the test network's media server through the engine
// (NetworkPictureDownload: its own TCP connection, the signed request, the reply
// read into the parser) against a bare blocking TCP client asking the same server
// the same request on a connection of its own. What is compared is the extra time
// a 150,000-byte picture takes over a 1,000-byte one, so that the fixed cost of a
// request (its thread hand-offs, measured by the pipe-request benchmark) drops out.
// The ratio of the two extra times, from the medians of the repetitions, is printed
// at the end (target: 2 or less).

#include "RatioReporter.h"

#include "foundation/RsaKeysImpl.h"
#include "wire/ClientKeyPairSource.h"
#include "hub/TovikClient.h"
#include "media/ImageMessage.h"
#include "media/NetworkPictureDownload.h"
#include "wire/ProtocolParser.h"
#include "wire/TovikProtocol.h"
#include "testnet/MediaServer.h"
#include "testnet/Supernode.h"
#include "transport/Server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using tovik::testnet::MediaServer;

constexpr int64_t kSmallBytes = 1000;
constexpr int64_t kLargeBytes = 150000;

std::string idOf(int64_t bytes) { return "p" + std::to_string(bytes); }

MediaServer& media() {
    static MediaServer* server = [] {
        auto* made = new MediaServer();
        if (!made->start()) {
            std::fprintf(stderr, "the media server cannot listen\n");
            std::exit(1);
        }
        for (int64_t bytes : {kSmallBytes, kLargeBytes}) {
            std::vector<uint8_t> jpeg(static_cast<size_t>(bytes));
            for (size_t i = 0; i < jpeg.size(); ++i) jpeg[i] = static_cast<uint8_t>(i * 131);
            made->setImage(idOf(bytes), std::move(jpeg));
        }
        return made;
    }();
    return *server;
}

class BenchKeys : public tovik::ClientKeyPairSource {
public:
    std::shared_ptr<tovik::RsaKeyPair> getRSAKeyPair() override { return pair_; }

private:
    std::shared_ptr<tovik::RsaKeyPair> pair_ = std::make_shared<tovik::RsaKeyPairImpl>(1024);
};

void BM_EngineDownload(benchmark::State& state) {
    tovik::ClientKeyPairSource::install(std::make_shared<BenchKeys>());
    auto client = std::make_shared<tovik::TovikClient>();
    client->setUsername("alice");
    tovik::Server::get()->startWithUsername("alice", {}, nullptr, 0, false, "cookie", false, false);
    auto im = std::make_shared<tovik::ImageMessage>(idOf(state.range(0)));
    im->setServerAddresses({media().address()});
    for (auto _ : state) {
        auto request = std::make_shared<tovik::NetworkPictureDownload>(client, im, false);
        request->runSynch();
        if (!request->success() || int64_t(request->jpegData().size()) != state.range(0)) {
            state.SkipWithError("download failed");
            break;
        }
    }
    tovik::Server::get()->stop();
}

void BM_BareDownload(benchmark::State& state) {
    const std::string body = R"({"command":"download_image","id":")" + idOf(state.range(0)) + R"(","wait":1})";
    const auto packet = tovik::testnet::Supernode::textPacket({{"ct", "json"}, {"un", "alice"}, {"cid", "c1"}, {"rid", "r1"}}, body);
    const std::string address = media().address();
    const int port = std::stoi(address.substr(address.rfind(':') + 1));
    std::vector<uint8_t> buffer(65536);
    for (auto _ : state) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in peer{};
        peer.sin_family = AF_INET;
        peer.sin_port = htons(static_cast<uint16_t>(port));
        ::inet_pton(AF_INET, "127.0.0.1", &peer.sin_addr);
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&peer), sizeof peer) != 0 ||
            ::write(fd, packet.data(), packet.size()) != static_cast<ssize_t>(packet.size())) {
            ::close(fd);
            state.SkipWithError("no connection");
            break;
        }
        tovik::ProtocolParser parser;
        while (!parser.isDone() && !parser.isFailed()) {
            const ssize_t count = ::read(fd, buffer.data(), buffer.size());
            if (count <= 0) break;
            parser.write(buffer.data(), static_cast<size_t>(count), 0, count);
        }
        ::close(fd);
        if (!parser.isDone() || int64_t(parser.getBodyCopy().value_or(std::vector<uint8_t>{}).size()) != state.range(0)) {
            state.SkipWithError("no picture");
            break;
        }
    }
}

BENCHMARK(BM_EngineDownload)->Arg(kSmallBytes)->Arg(kLargeBytes)->UseRealTime()->Repetitions(15);
BENCHMARK(BM_BareDownload)->Arg(kSmallBytes)->Arg(kLargeBytes)->UseRealTime()->Repetitions(15);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    tovik::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::string small = std::to_string(kSmallBytes), large = std::to_string(kLargeBytes);
    const double ours = reporter.median("BM_EngineDownload/" + large) - reporter.median("BM_EngineDownload/" + small);
    const double bare = reporter.median("BM_BareDownload/" + large) - reporter.median("BM_BareDownload/" + small);
    if (ours > 0 && bare > 0)
        std::printf("extra time of a 150,000-byte picture through the engine / through a bare TCP client: %.2f "
                    "(target <= 2)\n",
                    ours / bare);
    benchmark::Shutdown();
    return 0;
}
