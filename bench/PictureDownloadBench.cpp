// A picture download from the test network's media server through the engine
// (NetworkPictureDownload: its own TCP connection, the signed request, the reply
// read into the parser) against a bare blocking TCP client asking the same server
// the same request on a connection of its own. What is compared is the extra time
// a 150,000-byte picture takes over a 1,000-byte one, so that the fixed cost of a
// request (its thread hand-offs, measured by the pipe-request benchmark) drops out.
//
// The extra time is a small difference of two larger times (about 40 µs of the bare
// client's 110), and this machine's speed flips between levels for seconds at a
// time: timed in separate runs, a slow spell over one of the four downloads alone
// moved the ratio between 0.9 and 3.4 from one run to the next with no code between
// them. So every iteration makes all four downloads, in turn and each time in the
// other order, and each repetition's ratio of the two extra times comes from the
// same stretch of time. The median of the repetitions' ratios is printed at the end
// (target: 2 or less).

#include "RatioReporter.h"
#include "TimedCall.h"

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

#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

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

// The engine's downloads, through the hub's server started for them.
class EngineDownloads {
public:
    EngineDownloads() {
        tovik::ClientKeyPairSource::install(std::make_shared<BenchKeys>());
        client_->setUsername("alice");
        tovik::Server::get()->startWithUsername("alice", {}, nullptr, 0, false, "cookie", false, false);
    }
    ~EngineDownloads() { tovik::Server::get()->stop(); }
    EngineDownloads(const EngineDownloads&) = delete;
    EngineDownloads& operator=(const EngineDownloads&) = delete;

    // A download of the picture of that size, whose message is made once, as the
    // hub keeps a picture's message while it downloads it.
    std::function<bool()> of(int64_t bytes) {
        auto im = std::make_shared<tovik::ImageMessage>(idOf(bytes));
        im->setServerAddresses({media().address()});
        return [client = client_, im, bytes] {
            auto request = std::make_shared<tovik::NetworkPictureDownload>(client, im, false);
            request->runSynch();
            return request->success() && int64_t(request->takeJpegData().size()) == bytes;
        };
    }

private:
    const std::shared_ptr<tovik::TovikClient> client_ = std::make_shared<tovik::TovikClient>();
};

// The same request, made once, written on a blocking socket of its own each time
// and the reply read into the protocol's parser through `buffer`.
std::function<bool()> bareDownloadOf(int64_t bytes, std::vector<uint8_t>& buffer) {
    const std::string body = R"({"command":"download_image","id":")" + idOf(bytes) + R"(","wait":1})";
    const auto packet = tovik::testnet::Supernode::textPacket({{"ct", "json"}, {"un", "alice"}, {"cid", "c1"}, {"rid", "r1"}}, body);
    const std::string address = media().address();
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(static_cast<uint16_t>(std::stoi(address.substr(address.rfind(':') + 1))));
    ::inet_pton(AF_INET, "127.0.0.1", &peer.sin_addr);
    return [packet, peer, bytes, &buffer] {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0 ||
            ::write(fd, packet.data(), packet.size()) != static_cast<ssize_t>(packet.size())) {
            ::close(fd);
            return false;
        }
        tovik::ProtocolParser parser;
        while (!parser.isDone() && !parser.isFailed()) {
            const ssize_t count = ::read(fd, buffer.data(), buffer.size());
            if (count <= 0) break;
            parser.write(buffer.data(), static_cast<size_t>(count), 0, count);
        }
        ::close(fd);
        return parser.isDone() && int64_t(parser.getBodyCopy().value_or(std::vector<uint8_t>{}).size()) == bytes;
    };
}

void BM_EngineAgainstBareDownload(benchmark::State& state) {
    EngineDownloads engine;
    std::vector<uint8_t> buffer(65536);
    std::array<tovik::bench::TimedCall, 4> downloads{{
        {engine.of(kSmallBytes)},
        {engine.of(kLargeBytes)},
        {bareDownloadOf(kSmallBytes, buffer)},
        {bareDownloadOf(kLargeBytes, buffer)},
    }};
    bool forward = true;
    bool failed = false;
    for (auto _ : state) {
        for (size_t i = 0; i < downloads.size() && !failed; ++i)
            failed = !downloads[forward ? i : downloads.size() - 1 - i].run();
        if (failed) {
            state.SkipWithError("download failed");
            break;
        }
        forward = !forward;
    }
    if (failed) return;
    const auto iterations = state.iterations();
    const double engineExtra = downloads[1].microsecondsPer(iterations) - downloads[0].microsecondsPer(iterations);
    const double bareExtra = downloads[3].microsecondsPer(iterations) - downloads[2].microsecondsPer(iterations);
    state.counters["engine_extra_us"] = engineExtra;
    state.counters["bare_extra_us"] = bareExtra;
    state.counters["ratio"] = bareExtra > 0 ? engineExtra / bareExtra : 0;
}

BENCHMARK(BM_EngineAgainstBareDownload)->UseRealTime()->Repetitions(15);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    tovik::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::string name = "BM_EngineAgainstBareDownload/";
    const double ratio = reporter.medianCounter(name, "ratio");
    if (ratio > 0)
        std::printf("extra time of a 150,000-byte picture through the engine (%.0f us) / through a bare TCP client "
                    "(%.0f us): %.2f (target <= 2)\n",
                    reporter.medianCounter(name, "engine_extra_us"), reporter.medianCounter(name, "bare_extra_us"),
                    ratio);
    benchmark::Shutdown();
    return 0;
}
