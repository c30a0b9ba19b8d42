// A request and its confirmation over UDP on loopback through the transport engine,
// against a bare Asio UDP round trip of the same datagram to a bare Asio echo. One
// peer plays both: for the engine it answers each datagram with the confirmation
// packet the bench built for that request, for the bare loop it echoes. Prints the
// ratio of the median round trips; target: at most 2.
#include "kit/ThreadName.h"
#include "wire/TovikProtocol.h"
#include "transport/Server.h"

#include <asio.hpp>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Answers every datagram where it came from: with the answer set last, else with
// the datagram itself. The answer is set before its request is sent, so the peer
// spends no more time on a confirmation than on an echo.
class Peer {
public:
    // Port 0 lets the system pick a free port, which port() reads back. The thread starts in the
    // body, when every member it uses has been constructed.
    Peer() : socket_(context_, asio::ip::udp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {
        thread_ = std::thread([this] {
            tovik::kit::setCurrentThreadName("peer");
            std::vector<uint8_t> buffer(65536);
            asio::ip::udp::endpoint from;
            asio::error_code code;
            while (true) {
                size_t count = socket_.receive_from(asio::buffer(buffer), from, 0, code);
                // An empty datagram is the destructor's stop signal, so zero bytes end the thread
                // just as a receive error does.
                if (code || count == 0) return;
                // Taken only after the receive, so setAnswer() never waits for a datagram to come;
                // held through the send, so the answer cannot be replaced while it goes out.
                std::lock_guard lock(answerMutex_);
                if (answer_.empty())
                    socket_.send_to(asio::buffer(buffer.data(), count), from, 0, code);
                else
                    socket_.send_to(asio::buffer(answer_), from, 0, code);
            }
        });
    }
    // An empty vector puts the peer back to echoing.
    void setAnswer(std::vector<uint8_t> answer) {
        std::lock_guard lock(answerMutex_);
        answer_ = std::move(answer);
    }
    // The thread blocks in receive_from, so it is woken by a datagram to its own port and joined
    // before the socket and the mutex it uses are destroyed.
    ~Peer() {
        asio::error_code code;
        asio::ip::udp::socket stopper(context_, asio::ip::udp::v4());
        stopper.send_to(asio::buffer(std::string()), socket_.local_endpoint(), 0, code);  // empty: stop
        thread_.join();
    }
    int port() const { return socket_.local_endpoint().port(); }

private:
    // Declared before the socket, which is built on it and must be destroyed first.
    asio::io_context context_;
    asio::ip::udp::socket socket_;
    std::mutex answerMutex_;
    std::vector<uint8_t> answer_;
    std::thread thread_;
};

// Made at the first call and shared by both benchmarks, so the answer one of them sets stays for
// the next until it is cleared.
Peer& peer() {
    static Peer instance;
    return instance;
}

// Both benchmarks build their datagram here, header first and then the body, so the two loops
// carry the same kind of packet.
std::vector<uint8_t> request(const std::string& connectionId, const std::string& confirmationId) {
    std::string body = R"({"command":"ping"})";
    auto packet = *tovik::TovikProtocol::getCommandHeader(std::vector<uint8_t>(body.begin(), body.end()), "bench",
                                                          connectionId, confirmationId, false, "", std::string());
    packet.insert(packet.end(), body.begin(), body.end());
    return packet;
}

// One entry per iteration in microseconds, kept outside the benchmark library because main()
// compares medians.
std::vector<double> engineTrips, bareTrips;

// Turns the engine's callbacks into a blocking wait. A send error also counts as done, so the loop
// goes on after one.
class Waiter : public tovik::Subscription {
public:
    void onSendComplete() override {
        std::lock_guard lock(mutex_);
        done_ = true;
        condition_.notify_one();
    }
    void onTcpSendComplete() override {}
    void onSendError(int) override { onSendComplete(); }
    void onReadComplete(const std::shared_ptr<tovik::ProtocolParser>&) override {}
    void onReadError(int) override {}
    void wait() {
        std::unique_lock lock(mutex_);
        // The predicate covers a completion that comes before the wait begins; clearing the flag
        // afterwards readies the same object for the next iteration.
        condition_.wait(lock, [this] { return done_; });
        done_ = false;
    }

private:
    std::mutex mutex_;
    std::condition_variable condition_;
    bool done_ = false;
};

void BM_EngineRequestConfirmed(benchmark::State& state) {
    auto server = tovik::Server::get();
    server->startWithUsername("bench", {}, nullptr, 0, false, std::nullopt, false, false);
    auto target = std::make_shared<tovik::NetworkAddress>("UDP 127.0.0.1:" + std::to_string(peer().port()) + " 40");
    std::vector<std::shared_ptr<tovik::NetworkAddress>> targets{target};
    auto waiter = std::make_shared<Waiter>();
    for (auto _ : state) {
        std::string connectionId = tovik::Server::generateUniqueId();
        std::string confirmationId = tovik::Server::generateUniqueId();
        auto packet = request(connectionId, confirmationId);
        // The confirmation carries this request's two ids, so it is made anew each time, and
        // before the clock starts.
        peer().setAnswer(*tovik::TovikProtocol::getConfirm(connectionId, confirmationId));
        auto started = Clock::now();
        server->sendWithConnectionId(connectionId, confirmationId, &targets, packet, waiter, true, 10);
        waiter->wait();
        engineTrips.push_back(std::chrono::duration<double, std::micro>(Clock::now() - started).count());
        // Outside the measured trip, as is the building of the packet.
        server->cancel(connectionId);
    }
    server->stop();
    // Back to echoing: otherwise the bare loop would receive the last confirmation instead of its
    // own datagram.
    peer().setAnswer({});
}

void BM_BareRoundTrip(benchmark::State& state) {
    asio::io_context context;
    asio::ip::udp::socket socket(context, asio::ip::udp::endpoint(asio::ip::udp::v4(), 0));
    asio::ip::udp::endpoint target(asio::ip::make_address("127.0.0.1"), static_cast<uint16_t>(peer().port()));
    std::vector<uint8_t> answer(65536);
    for (auto _ : state) {
        auto packet = request(tovik::Server::generateUniqueId(), tovik::Server::generateUniqueId());
        auto started = Clock::now();
        socket.send_to(asio::buffer(packet), target);
        asio::ip::udp::endpoint from;
        socket.receive_from(asio::buffer(answer), from);
        bareTrips.push_back(std::chrono::duration<double, std::micro>(Clock::now() - started).count());
    }
}

// A fixed count spares the library's trial runs, whose trips would also land in the vectors. The
// engine's benchmark is registered first and so runs first.
BENCHMARK(BM_EngineRequestConfirmed)->UseRealTime()->Iterations(3000);
BENCHMARK(BM_BareRoundTrip)->UseRealTime()->Iterations(3000);

// Takes a copy, since nth_element reorders it. With an even count it gives the upper of the two
// middle values: 4, 1, 3, 2 gives index 2, which is 3.
double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    double ours = median(engineTrips);
    double bare = median(bareTrips);
    // A benchmark filtered out on the command line leaves its vector empty and its median 0; then
    // no ratio is printed and nothing is divided by zero.
    if (ours > 0 && bare > 0)
        std::printf("Engine request confirmed / bare UDP round trip, median of %zu and %zu: %.1f us / %.1f us = %.2f "
                    "(target <= 2)\n",
                    engineTrips.size(), bareTrips.size(), ours, bare, ours / bare);
    benchmark::Shutdown();
    return 0;
}
