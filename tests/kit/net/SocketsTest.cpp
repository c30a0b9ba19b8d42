#include "kit/clock/Clock.h"
#include "kit/net/NameLookup.h"
#include "kit/net/TcpSocket.h"
#include "kit/net/UdpSocket.h"
#include "support/Eventually.h"
#include "support/Recorder.h"

#include <asio.hpp>
#include <gtest/gtest.h>

#include <array>
#include <future>
#include <map>
#include <memory>
#include <thread>

namespace tovik::kit::net {
namespace {

using test::eventually;

class RecordingUdp : public UdpSocketDelegate {
public:
    void onReceived(UdpSocket&, std::vector<uint8_t> data, const std::string& host, int port) override {
        received.add(std::string(data.begin(), data.end()) + "@" + host + ":" + std::to_string(port));
    }
    void onSent(UdpSocket&, long tag) override { sent.add(tag); }
    void onNotSent(UdpSocket&, long tag, const SocketError&) override { notSent.add(tag); }
    void onClosed(UdpSocket&, const std::optional<SocketError>& error) override { closed.add(error.has_value()); }
    test::Recorder<std::string> received;
    test::Recorder<long> sent, notSent;
    test::Recorder<bool> closed;
};

TEST(UdpSocketTest, BindsAnyPortReceivesSendsWithTagsAndCloses) {
    auto queue = DispatchQueue::makeSerial("udp");
    auto delegate = std::make_shared<RecordingUdp>();
    auto socket = UdpSocket::create(delegate, queue);
    EXPECT_FALSE(socket->beginReceiving());  // not bound yet
    ASSERT_TRUE(socket->bind(0));
    ASSERT_GT(socket->localPort(), 0);
    EXPECT_EQ(socket->localHost(), "0.0.0.0");
    ASSERT_TRUE(socket->beginReceiving());

    socket->send({'h', 'i'}, "127.0.0.1", socket->localPort(), 7);
    socket->send({'x'}, "127.0.0.1", 0, 8);  // no port
    ASSERT_TRUE(eventually([&] { return delegate->received.values().size() == 1 && !delegate->notSent.values().empty(); }));
    EXPECT_EQ(delegate->received.values()[0], "hi@127.0.0.1:" + std::to_string(socket->localPort()));
    EXPECT_EQ(delegate->sent.values(), std::vector<long>{7});
    EXPECT_EQ(delegate->notSent.values(), std::vector<long>{8});

    socket->close();
    ASSERT_TRUE(eventually([&] { return !delegate->closed.values().empty(); }));
    EXPECT_TRUE(socket->isClosed());
    EXPECT_EQ(delegate->closed.values(), std::vector<bool>{false});
}

// Every callback on the delegate queue, in the order of the events, also for a
// name target; after the close the socket is let go by its receiving thread.
TEST(UdpSocketTest, CallbacksComeInOrderOnTheDelegateQueueAndTheClosedSocketIsFreed) {
    auto queue = DispatchQueue::makeSerial("udp");
    static int queueKey;
    queue->setSpecific(&queueKey, &queueKey);
    class OnQueue : public RecordingUdp {
    public:
        void onReceived(UdpSocket& socket, std::vector<uint8_t> data, const std::string& host, int port) override {
            if (DispatchQueue::getSpecific(&queueKey) != &queueKey) offQueue.add(0);
            order.add("received " + std::string(data.begin(), data.end()));
            RecordingUdp::onReceived(socket, std::move(data), host, port);
        }
        void onSent(UdpSocket& socket, long tag) override {
            if (DispatchQueue::getSpecific(&queueKey) != &queueKey) offQueue.add(tag);
            order.add("sent " + std::to_string(tag));
            RecordingUdp::onSent(socket, tag);
        }
        void onClosed(UdpSocket& socket, const std::optional<SocketError>& error) override {
            order.add("closed");
            RecordingUdp::onClosed(socket, error);
        }
        test::Recorder<std::string> order;
        test::Recorder<long> offQueue;
    };
    auto delegate = std::make_shared<OnQueue>();
    auto socket = UdpSocket::create(delegate, queue);
    ASSERT_TRUE(socket->bind(0));
    ASSERT_TRUE(socket->beginReceiving());
    for (int i = 1; i <= 20; ++i) {
        socket->send({static_cast<uint8_t>('a' + i - 1)}, "127.0.0.1", socket->localPort(), i);
        ASSERT_TRUE(eventually([&] { return delegate->received.values().size() == static_cast<size_t>(i); }));
    }
    socket->send({'z'}, "localhost", socket->localPort(), 99);
    ASSERT_TRUE(eventually([&] { return delegate->received.values().size() == 21; }));
    ASSERT_TRUE(eventually([&] { return delegate->sent.values().size() == 21; }));
    EXPECT_EQ(delegate->received.values().back(), "z@127.0.0.1:" + std::to_string(socket->localPort()));
    // Each datagram was sent (and said so) before it came back.
    std::vector<std::string> order = delegate->order.values();
    for (int i = 1; i <= 20; ++i) {
        auto sent = std::find(order.begin(), order.end(), "sent " + std::to_string(i));
        auto received = std::find(order.begin(), order.end(), "received " + std::string(1, static_cast<char>('a' + i - 1)));
        ASSERT_NE(sent, order.end());
        EXPECT_LT(sent, received) << i;
    }
    std::weak_ptr<UdpSocket> held = socket;
    socket->close();
    socket.reset();
    ASSERT_TRUE(eventually([&] { return held.expired(); }));
    EXPECT_EQ(delegate->order.values().back(), "closed");
    EXPECT_TRUE(delegate->offQueue.values().empty());
}

TEST(UdpSocketTest, ABoundPortCannotBeBoundTwiceUntilTheReceivingSocketCloses) {
    auto queue = DispatchQueue::makeSerial("udp");
    auto first = UdpSocket::create({}, queue);
    ASSERT_TRUE(first->bind(0));
    ASSERT_TRUE(first->beginReceiving());
    auto second = UdpSocket::create({}, queue);
    SocketError error;
    EXPECT_FALSE(second->bind(first->localPort(), &error));
    EXPECT_FALSE(error.message.empty());
    first->close();
    EXPECT_TRUE(second->bind(first->localPort()));  // free as soon as close returns
}

// Senders on several threads while the socket receives its own datagrams and then
// closes: every send gets exactly one outcome, sent or not sent, and the close gets
// its one callback.
TEST(UdpSocketTest, SendsFromSeveralThreadsDuringACloseGetOneOutcomeEach) {
    auto queue = DispatchQueue::makeSerial("udp");
    class Counting : public RecordingUdp {
    public:
        void onReceived(UdpSocket&, std::vector<uint8_t>, const std::string&, int) override { ++received; }
        void onSent(UdpSocket&, long tag) override { outcome(tag); }
        void onNotSent(UdpSocket&, long tag, const SocketError&) override { outcome(tag); }
        void outcome(long tag) {
            std::lock_guard lock(mutex);
            ++outcomes[tag];
        }
        std::atomic<int> received{0};
        std::mutex mutex;
        std::map<long, int> outcomes;
    };
    auto delegate = std::make_shared<Counting>();
    auto socket = UdpSocket::create(delegate, queue);
    ASSERT_TRUE(socket->bind(0));
    ASSERT_TRUE(socket->beginReceiving());
    constexpr int kThreads = 4;
    constexpr int kSends = 200;
    const int port = socket->localPort();
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t)
        senders.emplace_back([&, t] {
            for (int i = 0; i < kSends; ++i) socket->send({'d'}, "127.0.0.1", port, t * kSends + i);
        });
    ASSERT_TRUE(eventually([&] { return delegate->received > 0; }));
    socket->close();
    for (auto& sender : senders) sender.join();
    auto outcomes = [&] {
        std::lock_guard lock(delegate->mutex);
        return delegate->outcomes;
    };
    ASSERT_TRUE(eventually([&] { return outcomes().size() == kThreads * kSends; }));
    for (const auto& [tag, count] : outcomes()) EXPECT_EQ(count, 1) << tag;
    // The close's callback is queued behind the outcomes of sends that were under
    // way when it came, so it may not have run yet when the last outcome is seen.
    ASSERT_TRUE(eventually([&] { return !delegate->closed.values().empty(); }));
    EXPECT_EQ(delegate->closed.values(), std::vector<bool>{false});
}

// A one-connection TCP peer on 127.0.0.1 driven by the test thread.
class Peer {
public:
    Peer() : acceptor_(context_, {asio::ip::make_address("127.0.0.1"), 0}) {}
    int port() const { return acceptor_.local_endpoint().port(); }
    asio::ip::tcp::socket& accept() {
        acceptor_.accept(socket_);
        return socket_;
    }

private:
    asio::io_context context_;
    asio::ip::tcp::acceptor acceptor_;
    asio::ip::tcp::socket socket_{context_};
};

class RecordingTcp : public TcpSocketDelegate {
public:
    void onConnected(TcpSocket&, const std::string& host, int port) override {
        events.add("connected " + host + ":" + std::to_string(port));
    }
    void onSecured(TcpSocket&) override { events.add("secured"); }
    void onRead(TcpSocket&, const std::vector<uint8_t>& data, long tag) override {
        events.add("read " + std::to_string(tag) + " " + std::string(data.begin(), data.end()));
    }
    void onReadInto(TcpSocket&, size_t count, long tag) override {
        events.add("read " + std::to_string(tag) + ": " + std::to_string(count) + " bytes");
    }
    void onWritten(TcpSocket&, long tag) override { events.add("written " + std::to_string(tag)); }
    double shouldTimeoutRead(TcpSocket&, long tag, double, size_t) override {
        events.add("read timeout " + std::to_string(tag));
        return extension;
    }
    double shouldTimeoutWrite(TcpSocket&, long, double, size_t) override { return 0; }
    void onDisconnected(TcpSocket&, const std::optional<SocketError>& error) override {
        if (!error) events.add("disconnected");
        else if (error->kind == SocketError::Kind::TimedOut) events.add("disconnected: timed out");
        else if (error->kind == SocketError::Kind::PeerClosed) events.add("disconnected: peer closed");
        else events.add("disconnected: error");
    }
    size_t countStartingWith(const std::string& prefix) const {
        auto all = events.values();
        return std::count_if(all.begin(), all.end(), [&](const auto& e) { return e.rfind(prefix, 0) == 0; });
    }
    bool has(const std::string& event) const {
        auto all = events.values();
        return std::find(all.begin(), all.end(), event) != all.end();
    }
    test::Recorder<std::string> events;
    std::atomic<double> extension{0};
};

class TcpSocketTest : public ::testing::Test {
protected:
    // Connects the socket to the peer and waits until it is up; answers the peer's
    // end, or null when that failed.
    asio::ip::tcp::socket* connectTo(Peer& peer, double timeoutSeconds = 5) {
        if (!socket_->connect("127.0.0.1", peer.port(), timeoutSeconds)) return nullptr;
        auto& remote = peer.accept();
        return eventually([&] { return socket_->isConnected(); }) ? &remote : nullptr;
    }

    std::shared_ptr<DispatchQueue> queue_ = DispatchQueue::makeSerial("tcp");
    std::shared_ptr<RecordingTcp> delegate_ = std::make_shared<RecordingTcp>();
    std::shared_ptr<TcpSocket> socket_ = TcpSocket::create(delegate_, queue_);
};

TEST_F(TcpSocketTest, ConnectsWritesReadsIntoABufferAndSeesThePeerClose) {
    Peer peer;
    ASSERT_TRUE(socket_->connect("127.0.0.1", peer.port(), 5));
    EXPECT_FALSE(socket_->connect("127.0.0.1", peer.port(), 5));  // not idle
    auto& remote = peer.accept();
    ASSERT_TRUE(eventually([&] { return delegate_->has("connected 127.0.0.1:" + std::to_string(peer.port())); }));
    EXPECT_TRUE(socket_->isIPv4());

    socket_->write({'p', 'i', 'n', 'g'}, 5, 3);
    std::array<char, 4> got{};
    asio::read(remote, asio::buffer(got));
    EXPECT_EQ(std::string(got.begin(), got.end()), "ping");
    ASSERT_TRUE(eventually([&] { return delegate_->has("written 3"); }));

    std::vector<uint8_t> buffer(8, '.');
    socket_->readInto(buffer.data(), 2, 3, 5, 11);
    asio::write(remote, asio::buffer(std::string("abcdef")));
    ASSERT_TRUE(eventually([&] { return delegate_->has("read 11: 3 bytes"); }));
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), "..abc...");
    socket_->read(5, 12);
    ASSERT_TRUE(eventually([&] { return delegate_->has("read 12 def"); }));

    socket_->read(5, 13);
    remote.close();
    ASSERT_TRUE(eventually([&] { return delegate_->has("disconnected: peer closed"); }));
    EXPECT_FALSE(socket_->isConnected());
}

// Bytes that come while the owner reads nothing wait for its next reads, behind
// bytes put back; a peer that closes meanwhile is noticed without a read.
TEST_F(TcpSocketTest, HoldsBytesForTheNextReadsAndSeesThePeerCloseWithoutARead) {
    Peer peer;
    auto* remote = connectTo(peer);
    ASSERT_TRUE(remote);
    asio::write(*remote, asio::buffer(std::string("world")));
    socket_->unread({'h', 'e', 'l', 'l', 'o', ' '});
    std::vector<uint8_t> buffer(4, '.');
    socket_->readInto(buffer.data(), 0, 4, 5, 1);
    ASSERT_TRUE(eventually([&] { return delegate_->has("read 1: 4 bytes"); }));
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), "hell");
    // The rest in order, in one read or, when "world" came after the put-back, two.
    socket_->read(5, 2);
    ASSERT_TRUE(eventually([&] { return delegate_->has("read 2 o world") || delegate_->has("read 2 o "); }));
    if (!delegate_->has("read 2 o world")) {
        socket_->read(5, 3);
        ASSERT_TRUE(eventually([&] { return delegate_->has("read 3 world"); }));
    }

    remote->close();
    ASSERT_TRUE(eventually([&] { return delegate_->has("disconnected: peer closed"); }));
    EXPECT_FALSE(socket_->isConnected());
}

// More than the connection takes at once: the writes that do not fit follow from
// the socket's queue, and the peer gets every byte in order.
TEST_F(TcpSocketTest, WritesBeyondTheSendBufferArriveWholeAndInOrder) {
    Peer peer;
    auto* remote = connectTo(peer);
    ASSERT_TRUE(remote);
    constexpr int kWrites = 64;
    constexpr size_t kSize = 64 * 1024;
    for (int i = 0; i < kWrites; ++i) socket_->write(std::vector<uint8_t>(kSize, static_cast<uint8_t>(i)), 5, i);
    std::vector<uint8_t> got(kWrites * kSize);
    asio::read(*remote, asio::buffer(got));
    for (int i = 0; i < kWrites; ++i) {
        ASSERT_EQ(got[i * kSize], static_cast<uint8_t>(i)) << i;
        ASSERT_EQ(got[(i + 1) * kSize - 1], static_cast<uint8_t>(i)) << i;
    }
    ASSERT_TRUE(eventually([&] { return delegate_->has("written " + std::to_string(kWrites - 1)); }));
    EXPECT_EQ(delegate_->countStartingWith("written "), kWrites);
}

// A pipe's writer waits for no write: its writes are unreported, on the caller's
// thread and through the socket's queue once the send buffer is full alike, and
// arrive as reported ones do.
TEST_F(TcpSocketTest, UnreportedWritesArriveInOrderWithoutACallback) {
    Peer peer;
    auto* remote = connectTo(peer);
    ASSERT_TRUE(remote);
    constexpr int kWrites = 32;
    constexpr size_t kSize = 64 * 1024;  // more than the send buffer takes at once
    socket_->write({'a'}, 5, 100, false);
    for (int i = 0; i < kWrites; ++i)
        socket_->write(std::vector<uint8_t>(kSize, static_cast<uint8_t>(i)), 5, i, i == kWrites - 1);
    std::vector<uint8_t> got(1 + kWrites * kSize);
    asio::read(*remote, asio::buffer(got));
    EXPECT_EQ(got[0], 'a');
    for (int i = 0; i < kWrites; ++i) ASSERT_EQ(got[1 + (i + 1) * kSize - 1], static_cast<uint8_t>(i)) << i;
    ASSERT_TRUE(eventually([&] { return delegate_->has("written " + std::to_string(kWrites - 1)); }));
    EXPECT_EQ(delegate_->countStartingWith("written "), 1u);
    // Past a full send buffer the socket writes on, and reads, as before.
    socket_->write({'z'}, 5, 200);
    std::array<char, 1> last{};
    asio::read(*remote, asio::buffer(last));
    EXPECT_EQ(last[0], 'z');
    socket_->read(5, 12);
    asio::write(*remote, asio::buffer(std::string("ok")));
    EXPECT_TRUE(eventually([&] { return delegate_->has("read 12 ok"); }));
}

// Writers on several threads at once, some on the caller's thread, some through the
// socket's queue once the send buffer is full: each thread's writes reach the peer
// whole and in the order it made them, and each is reported written.
TEST_F(TcpSocketTest, WritesFromSeveralThreadsArriveWholeAndInEachThreadsOrder) {
    Peer peer;
    auto* remote = connectTo(peer);
    ASSERT_TRUE(remote);
    constexpr int kThreads = 4;
    constexpr int kWrites = 100;
    constexpr size_t kSize = 4096;  // byte 0: the thread, bytes 1-2: the index, the rest: the thread
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t)
        writers.emplace_back([this, t] {
            for (int i = 0; i < kWrites; ++i) {
                std::vector<uint8_t> record(kSize, static_cast<uint8_t>(t));
                record[1] = static_cast<uint8_t>(i >> 8);
                record[2] = static_cast<uint8_t>(i);
                socket_->write(std::move(record), 5, t * kWrites + i);
            }
        });
    std::vector<uint8_t> got(kThreads * kWrites * kSize);
    asio::read(*remote, asio::buffer(got));
    for (auto& writer : writers) writer.join();
    std::vector<int> next(kThreads, 0);
    for (size_t at = 0; at < got.size(); at += kSize) {
        const int t = got[at];
        ASSERT_LT(t, kThreads) << at;
        EXPECT_EQ((got[at + 1] << 8) | got[at + 2], next[t]++) << "thread " << t;
        EXPECT_EQ(std::count(got.begin() + at + 3, got.begin() + at + kSize, t), kSize - 3) << at;
    }
    ASSERT_TRUE(eventually([&] { return delegate_->countStartingWith("written ") == kThreads * kWrites; }));
}

// A disconnect while other threads write (some of it on their own threads): the
// connection ends with the callback, and the socket connects again.
TEST_F(TcpSocketTest, ADisconnectWhileOtherThreadsWriteEndsTheConnectionAndItConnectsAgain) {
    Peer peer;
    ASSERT_TRUE(connectTo(peer));  // reads nothing: the send buffer fills
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([this] {
            for (int i = 0; i < 200; ++i) socket_->write(std::vector<uint8_t>(16 * 1024, 'w'), 5, i);
        });
    socket_->disconnect();
    for (auto& writer : writers) writer.join();
    ASSERT_TRUE(eventually([&] { return delegate_->has("disconnected"); }));
    EXPECT_FALSE(socket_->isConnected());
    Peer next;
    EXPECT_TRUE(connectTo(next));
}

// Bytes taken at once wait behind a read that waits and behind a put-back: every
// byte reaches the owner once and in order.
TEST_F(TcpSocketTest, BytesTakenAtOnceComeAfterAWaitingReadAndAPutBack) {
    Peer peer;
    auto* remote = connectTo(peer);
    ASSERT_TRUE(remote);
    std::array<uint8_t, 16> taken{};
    EXPECT_EQ(socket_->takeHeld(taken.data(), taken.size()), 0u);  // nothing held
    std::vector<uint8_t> first(4, '.');
    socket_->readInto(first.data(), 0, first.size(), 5, 1);
    asio::write(*remote, asio::buffer(std::string("abcdefgh")));
    ASSERT_TRUE(eventually([&] { return delegate_->has("read 1: 4 bytes"); }));
    EXPECT_EQ(std::string(first.begin(), first.end()), "abcd");

    socket_->unread({'x', 'y'});
    std::string rest;
    ASSERT_TRUE(eventually([&] {
        rest.append(taken.begin(), taken.begin() + socket_->takeHeld(taken.data(), taken.size()));
        return rest.size() >= 6;
    }));
    EXPECT_EQ(rest, "xyefgh");
    EXPECT_EQ(delegate_->countStartingWith("read "), 1u);
}

// The numbered bytes a peer sends in 16 KiB chunks, from another thread; `sent`
// counts what went out.
constexpr size_t kChunk = 16 * 1024;
std::thread sendNumbered(asio::ip::tcp::socket& remote, size_t total, std::atomic<size_t>& sent) {
    return std::thread([&remote, total, &sent] {
        for (size_t at = 0; at < total; at += kChunk) {
            std::vector<uint8_t> chunk(kChunk);
            for (size_t i = 0; i < kChunk; ++i) chunk[i] = static_cast<uint8_t>((at + i) % 251);
            asio::error_code failed;
            asio::write(remote, asio::buffer(chunk), failed);
            if (failed) return;  // the socket under test let the connection go
            sent += kChunk;
        }
    });
}

void expectNumbered(const std::vector<uint8_t>& bytes, size_t total) {
    ASSERT_EQ(bytes.size(), total);
    for (size_t i = 0; i < total; ++i) ASSERT_EQ(bytes[i], static_cast<uint8_t>(i % 251)) << i;
}

// The peer sends much more than the socket holds for its owner, on a thread of its
// own, while the owner reads nothing.
class TcpSocketFloodTest : public TcpSocketTest {
protected:
    static constexpr size_t kTotal = 64 * kChunk;

    // Once twice what the socket holds has gone, readAll() reads in its own way until
    // it has kTotal bytes, or gives up with a failure: what it read must be every byte
    // sent, whole and in order.
    template <class ReadAll>
    void expectTheWholeFloodInOrder(ReadAll readAll) {
        Peer peer;
        auto* remote = connectTo(peer);
        ASSERT_TRUE(remote);
        std::atomic<size_t> sent{0};
        std::thread writer = sendNumbered(*remote, kTotal, sent);
        EXPECT_TRUE(eventually([&] { return sent >= 2 * TcpSocket::kHeldBytes; }));
        const std::vector<uint8_t> bytes = readAll();
        // A read that gave up leaves the writer waiting for room: the close ends it.
        if (bytes.size() < kTotal) socket_->disconnect();
        writer.join();
        expectNumbered(bytes, kTotal);
    }
};

// The rest waits in the connection, and once the owner reads, every byte comes to it
// whole and in order.
TEST_F(TcpSocketFloodTest, MoreThanItHoldsWaitsUntilTheOwnerReadsAndThenComesWholeAndInOrder) {
    class Collecting : public RecordingTcp {
    public:
        void onRead(TcpSocket&, const std::vector<uint8_t>& data, long) override {
            std::lock_guard lock(mutex);
            bytes.insert(bytes.end(), data.begin(), data.end());
            ++reads;
        }
        std::mutex mutex;
        std::vector<uint8_t> bytes;
        int reads = 0;
    };
    auto collecting = std::make_shared<Collecting>();
    socket_->setDelegate(collecting);
    expectTheWholeFloodInOrder([&] {
        int issued = 0;
        auto received = [&] {
            std::lock_guard lock(collecting->mutex);
            return collecting->bytes.size();
        };
        while (received() < kTotal) {
            socket_->read(5, ++issued);
            if (!eventually([&] {
                    std::lock_guard lock(collecting->mutex);
                    return collecting->reads == issued;
                })) {
                ADD_FAILURE() << received() << " of " << kTotal;
                break;
            }
        }
        std::lock_guard lock(collecting->mutex);
        return collecting->bytes;
    });
}

// The same through takes at once and reads into a buffer in turn, as a blocking
// read uses them: a read that waits gets the bytes straight from the system, a take
// gets those held, and none is lost, doubled or out of place.
TEST_F(TcpSocketFloodTest, MoreThanItHoldsComesWholeAndInOrderToTakesAndReadsIntoABuffer) {
    class Counting : public RecordingTcp {
    public:
        void onReadInto(TcpSocket&, size_t count, long) override {
            lastCount = count;
            ++reads;
        }
        std::atomic<size_t> lastCount{0};
        std::atomic<int> reads{0};
    };
    auto counting = std::make_shared<Counting>();
    socket_->setDelegate(counting);
    expectTheWholeFloodInOrder([&] {
        // An odd size, so that takes and reads end inside the peer's chunks.
        std::vector<uint8_t> buffer(3 * kChunk + 5);
        std::vector<uint8_t> bytes;
        while (bytes.size() < kTotal) {
            size_t count = socket_->takeHeld(buffer.data(), buffer.size());
            if (count == 0) {
                const int issued = counting->reads + 1;
                socket_->readInto(buffer.data(), 0, buffer.size(), 5, issued);
                if (!eventually([&] { return counting->reads == issued; })) {
                    ADD_FAILURE() << bytes.size() << " of " << kTotal;
                    break;
                }
                count = counting->lastCount;
            }
            bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(count));
        }
        return bytes;
    });
}

// Connection after connection on one socket: each one's callbacks come in order,
// none of them after the next connection's, and once closed the socket is let go.
TEST_F(TcpSocketTest, EachConnectionsCallbacksComeInOrderAndTheClosedSocketIsFreed) {
    for (const char* word : {"one", "two", "three"}) {
        Peer peer;
        auto* remote = connectTo(peer);
        ASSERT_TRUE(remote) << word;
        socket_->read(5, 1);
        asio::write(*remote, asio::buffer(std::string(word)));
        ASSERT_TRUE(eventually([&] { return delegate_->has("read 1 " + std::string(word)); })) << word;
        if (std::string(word) == "two") {
            remote->close();
            ASSERT_TRUE(eventually([&] { return delegate_->has("disconnected: peer closed"); }));
        } else {
            socket_->disconnect();
            ASSERT_TRUE(eventually([&] { return delegate_->countStartingWith("disconnected") == (word[0] == 'o' ? 1u : 3u); }));
        }
    }
    std::vector<std::string> kinds;  // each peer's port left out
    for (const auto& event : delegate_->events.values())
        kinds.push_back(event.rfind("connected ", 0) == 0 ? "connected" : event);
    EXPECT_EQ(kinds, (std::vector<std::string>{"connected", "read 1 one", "disconnected", "connected", "read 1 two",
                                               "disconnected: peer closed", "connected", "read 1 three",
                                               "disconnected"}));
    std::weak_ptr<TcpSocket> held = socket_;
    socket_.reset();
    ASSERT_TRUE(eventually([&] { return held.expired(); }));
}

// A thread that waits for what the bytes bring and reads them itself meanwhile
// (receiveWhileWaiting): which thread made each read's callback.
class TcpSocketBorrowerTest : public TcpSocketTest {
protected:
    class ThreadRecording : public RecordingTcp {
    public:
        void onRead(TcpSocket& socket, const std::vector<uint8_t>& data, long tag) override {
            readers.add(std::this_thread::get_id());
            RecordingTcp::onRead(socket, data, tag);
        }
        void onDisconnected(TcpSocket& socket, const std::optional<SocketError>& error) override {
            disconnecters.add(std::this_thread::get_id());
            RecordingTcp::onDisconnected(socket, error);
        }
        test::Recorder<std::thread::id> readers;
        test::Recorder<std::thread::id> disconnecters;
    };

    TcpSocketBorrowerTest() {
        delegate_ = recording_;
        socket_ = TcpSocket::create(delegate_, queue_);
    }

    // On a thread of its own: reads in the receiving thread's stead until done()
    // (asked again whenever woken), retrying until the receiving thread waits and
    // lets it; `borrowing` is set once it reads.
    std::thread borrowUntil(std::function<bool()> done, double timeoutSeconds = 30) {
        return std::thread([this, done = std::move(done), timeoutSeconds] {
            borrower_ = std::this_thread::get_id();
            const auto doneOrBorrowing = [&] {
                borrowing_ = true;
                return done();
            };
            while (!socket_->receiveWhileWaiting(doneOrBorrowing, timeoutSeconds)) std::this_thread::yield();
            returned_ = true;
        });
    }

    std::shared_ptr<ThreadRecording> recording_ = std::make_shared<ThreadRecording>();
    std::atomic<std::thread::id> borrower_;
    std::atomic<bool> borrowing_{false};
    std::atomic<bool> returned_{false};
};

// The waiting thread gets the read's callback itself, and stops once it is done; a
// second thread meanwhile is refused; once given back, the receiving thread reads
// what comes later (a push with nobody waiting), and the next wait reads again.
TEST_F(TcpSocketBorrowerTest, TheWaitingThreadReadsItsReplyItselfAndHandsTheReadingBack) {
    Peer peer;
    auto* remote = connectTo(peer);
    ASSERT_TRUE(remote);
    for (const char* reply : {"pong", "again"}) {
        borrowing_ = returned_ = false;
        socket_->read(5, 1);
        std::thread waiter = borrowUntil([&, reply] { return recording_->has("read 1 " + std::string(reply)); });
        ASSERT_TRUE(eventually([&] { return borrowing_.load(); }));
        EXPECT_FALSE(socket_->receiveWhileWaiting([] { return false; }, 5)) << "a second reader";
        asio::write(*remote, asio::buffer(std::string(reply)));
        ASSERT_TRUE(eventually([&] { return returned_.load(); })) << reply;
        waiter.join();
        EXPECT_EQ(recording_->readers.values().back(), borrower_.load()) << reply;

        socket_->read(5, 2);
        asio::write(*remote, asio::buffer(std::string("push")));
        ASSERT_TRUE(eventually([&] { return recording_->countStartingWith("read 2 push") == 1; })) << reply;
        recording_->events.clear();
        EXPECT_NE(recording_->readers.values().back(), borrower_.load()) << reply;
    }
}

// Woken from another thread, the waiting thread asks done() again and stops, with
// the bytes it had not waited for left to the receiving thread.
TEST_F(TcpSocketBorrowerTest, AWakeFromAnotherThreadEndsTheWaitWhenDone) {
    Peer peer;
    auto* remote = connectTo(peer);
    ASSERT_TRUE(remote);
    std::atomic<bool> told{false};
    std::thread waiter = borrowUntil([&] { return told.load(); });
    ASSERT_TRUE(eventually([&] { return borrowing_.load(); }));
    told = true;
    socket_->wakeBorrower();
    ASSERT_TRUE(eventually([&] { return returned_.load(); }, 10));
    waiter.join();
    socket_->read(5, 3);
    asio::write(*remote, asio::buffer(std::string("late")));
    ASSERT_TRUE(eventually([&] { return recording_->has("read 3 late"); }));
    EXPECT_NE(recording_->readers.values().back(), borrower_.load());
}

// The connection ends while a thread reads in the receiving thread's stead: the
// thread stops at once, the disconnect comes once (from the receiving thread), and
// the socket connects and reads again.
TEST_F(TcpSocketBorrowerTest, AConnectionThatEndsWhileAThreadReadsStopsItAndReportsTheDisconnectOnce) {
    struct Case {
        const char* name;
        bool byPeer;
        const char* disconnect;
    };
    for (const Case& c : {Case{"peer closes", true, "disconnected: peer closed"},
                          Case{"disconnect", false, "disconnected"}}) {
        recording_->events.clear();
        borrowing_ = returned_ = false;
        Peer peer;
        auto* remote = connectTo(peer);
        ASSERT_TRUE(remote) << c.name;
        socket_->read(5, 1);
        std::thread waiter = borrowUntil([] { return false; });
        ASSERT_TRUE(eventually([&] { return borrowing_.load(); })) << c.name;
        if (c.byPeer) remote->close();
        else socket_->disconnect();
        ASSERT_TRUE(eventually([&] { return returned_.load(); }, 10)) << c.name;
        waiter.join();
        ASSERT_TRUE(eventually([&] { return recording_->countStartingWith("disconnected") == 1; })) << c.name;
        EXPECT_TRUE(recording_->has(c.disconnect)) << c.name;
        EXPECT_NE(recording_->disconnecters.values().back(), borrower_.load()) << c.name;
        EXPECT_FALSE(socket_->receiveWhileWaiting([] { return false; }, 5)) << c.name << ": not connected";
    }
    Peer peer;
    auto* remote = connectTo(peer);
    ASSERT_TRUE(remote);
    socket_->read(5, 4);
    asio::write(*remote, asio::buffer(std::string("back")));
    EXPECT_TRUE(eventually([&] { return recording_->has("read 4 back"); }));
}

TEST_F(TcpSocketTest, RefusesBadArgumentsAtOnceAndReportsAFailedConnectAsADisconnect) {
    SocketError error;
    EXPECT_FALSE(socket_->connect("", 80, 0, &error));
    EXPECT_EQ(error.kind, SocketError::Kind::Refused);
    EXPECT_FALSE(socket_->connect("127.0.0.1", 70000, 0, &error));
    // A port bound but not listening refuses connects, and no other test can take it.
    asio::io_context context;
    asio::ip::tcp::socket bound(context, {asio::ip::make_address("127.0.0.1"), 0});
    ASSERT_TRUE(socket_->connect("127.0.0.1", bound.local_endpoint().port(), 0));
    ASSERT_TRUE(eventually([&] { return delegate_->has("disconnected: error"); }));
}

TEST_F(TcpSocketTest, AReadTimeOutAsksTheDelegateWhichMayExtendItOnTheClock) {
    Clock::useManualTime(0);
    Peer peer;
    ASSERT_TRUE(connectTo(peer, 0));
    delegate_->extension = 15;
    socket_->read(10, 5);
    ASSERT_TRUE(eventually([] { return Clock::pendingTimers() > 0; }));
    Clock::advance(10);
    ASSERT_TRUE(eventually([&] { return delegate_->has("read timeout 5"); }));
    ASSERT_TRUE(eventually([] { return Clock::pendingTimers() > 0; }));  // extended
    EXPECT_TRUE(socket_->isConnected());
    delegate_->extension = 0;
    Clock::advance(15);
    ASSERT_TRUE(eventually([&] { return delegate_->has("disconnected: timed out"); }));
}

// A listener on 127.0.0.1 that never answers a connect: its accept queue holds one
// connection, which a first client fills, and the kernel drops the requests that
// find it full, so a connect stays pending however long it waits.
class UnansweredPeer {
public:
    UnansweredPeer() {
        acceptor_.open(asio::ip::tcp::v4());
        acceptor_.bind({asio::ip::make_address("127.0.0.1"), 0});
        acceptor_.listen(0);
        filler_.connect(acceptor_.local_endpoint());
    }
    int port() const { return acceptor_.local_endpoint().port(); }

private:
    asio::io_context context_;
    asio::ip::tcp::acceptor acceptor_{context_};
    asio::ip::tcp::socket filler_{context_};
};

TEST_F(TcpSocketTest, AConnectTimeOutEndsInTheDisconnectCallback) {
    Clock::useManualTime(0);
    UnansweredPeer peer;
    const size_t timersBefore = Clock::pendingTimers();
    ASSERT_TRUE(socket_->connect("127.0.0.1", peer.port(), 3));
    // The time-out runs once the socket's queue has started the connect.
    ASSERT_TRUE(eventually([&] { return Clock::pendingTimers() > timersBefore; }));
    Clock::advance(2.9);
    EXPECT_GT(Clock::pendingTimers(), timersBefore);  // not due yet
    Clock::advance(0.1);
    ASSERT_TRUE(eventually([&] { return delegate_->has("disconnected: timed out"); }));
    EXPECT_EQ(delegate_->events.values(), std::vector<std::string>{"disconnected: timed out"});
    EXPECT_FALSE(socket_->isConnected());
}

TEST_F(TcpSocketTest, DisconnectWhileConnectedReportsNoError) {
    Peer peer;
    ASSERT_TRUE(connectTo(peer, 0));
    int descriptor = -1;
    socket_->performWithDescriptor([&](int fd, bool ipv4) {
        descriptor = fd;
        EXPECT_TRUE(ipv4);
    });
    EXPECT_GE(descriptor, 0);
    socket_->disconnect();
    ASSERT_TRUE(eventually([&] { return delegate_->has("disconnected"); }));
    // It may connect again.
    ASSERT_TRUE(socket_->connect("127.0.0.1", peer.port(), 0));
}

// Names looked up by a stand-in: "slow.test" is answered only when the test lets
// it, any other name at once with 127.0.0.1, and "missing.test" not at all. Each
// lookup holds its own copy of the stand-in, which may still be returning from a
// released wait when the test ends, so the stand-in owns what it reads.
class HeldNameLookup {
public:
    HeldNameLookup() {
        NameLookup::setResolverForTesting([held = held_](const std::string& host) -> NameLookup::Result {
            if (host == "missing.test") return SocketError{SocketError::Kind::System, 0, "no such name"};
            if (host == "slow.test") {
                held->entered = true;
                held->released.wait();
            }
            return std::vector<std::string>{"127.0.0.1"};
        });
    }
    ~HeldNameLookup() {
        release();
        NameLookup::setResolverForTesting({});
    }
    bool slowOneEntered() const { return held_->entered; }
    void release() {
        if (!held_->releasedOnce.exchange(true)) held_->release.set_value();
    }

private:
    struct Held {
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        std::atomic<bool> entered{false};
        std::atomic<bool> releasedOnce{false};
    };
    std::shared_ptr<Held> held_ = std::make_shared<Held>();
};

// A name server that takes seconds over one name holds up no other connect: not
// one to an address, which needs no lookup, nor one to another name.
TEST_F(TcpSocketTest, AConnectDoesNotWaitForAnotherSocketsNameLookup) {
    HeldNameLookup names;
    Peer slowPeer, addressPeer, namePeer;
    auto slowDelegate = std::make_shared<RecordingTcp>();
    auto slow = TcpSocket::create(slowDelegate, DispatchQueue::makeSerial("slow"));
    ASSERT_TRUE(slow->connect("slow.test", slowPeer.port(), 0));
    ASSERT_TRUE(eventually([&] { return names.slowOneEntered(); }));

    ASSERT_TRUE(connectTo(addressPeer, 0));
    auto namedDelegate = std::make_shared<RecordingTcp>();
    auto named = TcpSocket::create(namedDelegate, DispatchQueue::makeSerial("named"));
    ASSERT_TRUE(named->connect("fast.test", namePeer.port(), 0));
    namePeer.accept();
    ASSERT_TRUE(eventually([&] { return namedDelegate->has("connected fast.test:" + std::to_string(namePeer.port())); }));
    EXPECT_FALSE(slow->isConnected());

    names.release();
    slowPeer.accept();
    ASSERT_TRUE(eventually([&] { return slow->isConnected(); }));
}

TEST_F(TcpSocketTest, ANameWithoutAddressEndsInTheDisconnectCallbackAndADisconnectDropsALateLookup) {
    HeldNameLookup names;
    ASSERT_TRUE(socket_->connect("missing.test", 80, 0));
    ASSERT_TRUE(eventually([&] { return delegate_->has("disconnected: error"); }));

    // Disconnected while its name is looked up: the late answer connects nothing.
    UnansweredPeer peer;
    ASSERT_TRUE(socket_->connect("slow.test", peer.port(), 0));
    ASSERT_TRUE(eventually([&] { return names.slowOneEntered(); }));
    socket_->disconnect();
    ASSERT_TRUE(eventually([&] { return delegate_->has("disconnected"); }));
    names.release();
    Peer other;
    ASSERT_TRUE(connectTo(other, 0));
    ASSERT_TRUE(eventually([&] { return delegate_->countStartingWith("connected") > 0; }));
    EXPECT_EQ(delegate_->countStartingWith("connected"), 1u);
}

TEST_F(TcpSocketTest, ConnectsToAHostNameThroughTheSystemsLookup) {
    Peer peer;
    ASSERT_TRUE(socket_->connect("localhost", peer.port(), 0));
    peer.accept();
    ASSERT_TRUE(eventually([&] { return delegate_->has("connected localhost:" + std::to_string(peer.port())); }));
}

}  // namespace
}  // namespace tovik::kit::net
