/*
 * Runs a supernode on one I/O thread that drives the UDP socket, the TCP and TLS acceptors and the
 * sessions. Datagrams and session streams both end in onPacket, which records the packet, notes
 * which pipe or address its user has, and picks an answer: scripted by a registered answerer, a
 * confirm, or the reply body. mutex_ guards the records and stored callbacks, sessionsMutex the
 * sessions and pipes, and answering_ is held shared while answerers and pipe listeners run, so
 * that removing one can wait for them. Callers read copies of the records, or block in waitUntil,
 * which noteEvent wakes.
 */
#include "testnet/Supernode.h"
#include "testnet/UserNames.h"

#include "kit/ThreadName.h"
#include "kit/clock/Clock.h"
#include "foundation/CryptoImpl.h"
#include "foundation/RsaKeys.h"
#include "wire/AudioPacketHeader.h"
#include "wire/ProtocolParser.h"
#include "wire/TovikProtocol.h"

#include <asio.hpp>
#include <asio/ssl.hpp>

#include <algorithm>
#include <cctype>
#include <deque>
#include <utility>

namespace tovik::testnet {

namespace {

// A session's packets have no datagram sender. A named object rather than a temporary
// std::nullopt: GCC 12 in Release takes the copy of an empty temporary for a read of
// its uninitialized string.
const std::optional<std::pair<std::string, int>> kNoDatagramSender;

// The most bytes one read hands to consume(); a longer packet builds up over several reads.
constexpr size_t kReadSize = 4096;

std::vector<uint8_t> bytesOf(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// A packet that came with a routing line ("QM\nto:a,b\n" and the rest of the
// packet): the packet without it and the line's entries; nullopt for another.
std::optional<std::pair<std::vector<uint8_t>, std::vector<std::string>>> withoutRoutingLine(
    const std::vector<uint8_t>& packet) {
    static const std::string kStart = "QM\nto:";
    // The size is checked first, so the comparison cannot run past the end of a short packet.
    if (packet.size() < kStart.size() || !std::equal(kStart.begin(), kStart.end(), packet.begin())) return std::nullopt;
    const auto end = std::find(packet.begin() + static_cast<std::ptrdiff_t>(kStart.size()), packet.end(), '\n');
    // A routing line without its closing newline counts as none.
    if (end == packet.end()) return std::nullopt;
    std::vector<std::string> targets;
    std::string entry;
    for (auto it = packet.begin() + static_cast<std::ptrdiff_t>(kStart.size()); it != end; ++it) {
        if (*it == ',') {
            targets.push_back(std::exchange(entry, {}));
        } else {
            entry += static_cast<char>(*it);
        }
    }
    // The last entry has no comma after it, so the loop leaves it in hand. An empty line therefore
    // gives one empty entry, not an empty list.
    targets.push_back(entry);
    // Keeps the three bytes of "QM\n" and goes on after the routing line's newline:
    // "QM\nto:a,b\ncl:0\n\n" becomes "QM\ncl:0\n\n" with the entries a and b.
    std::vector<uint8_t> rest(packet.begin(), packet.begin() + 3);
    rest.insert(rest.end(), end + 1, packet.end());
    return std::make_pair(std::move(rest), std::move(targets));
}

}  // namespace

// One accepted TCP connection, plain or TLS: parses the byte stream into packets
// and writes answers in order (in chunks when asked). I/O thread only, except write().
class Supernode::Session : public std::enable_shared_from_this<Session> {
public:
    virtual ~Session() = default;
    virtual void start() = 0;
    virtual void write(std::vector<uint8_t> data) = 0;
    virtual void close() = 0;
    virtual std::string remoteHost() = 0;
    // It carried a picture upload: the client's own connection for it, not a pipe.
    std::atomic<bool> uploadsOnly{false};
    // Its server-to-client direction is cut: writes are dropped.
    std::atomic<bool> cut{false};
};

// The context is declared first, so the work guard, sockets and acceptors built on it are
// destroyed before it.
struct Supernode::Impl {
    asio::io_context context;
    // Keeps context.run() from returning when nothing is pending; stop() ends it with
    // context.stop().
    asio::executor_work_guard<asio::io_context::executor_type> work{context.get_executor()};
    asio::ip::udp::socket udp{context};
    asio::ip::tcp::acceptor tcp{context};
    asio::ip::tcp::acceptor tls{context};
    std::vector<std::unique_ptr<asio::ip::tcp::acceptor>> moreTcp;
    std::unique_ptr<asio::ssl::context> tlsContext;
    // Larger than any UDP payload, so no datagram is cut short.
    std::vector<uint8_t> udpBuffer = std::vector<uint8_t>(65536);
    // Filled in by the receive in progress. Only one is outstanding at a time, so it still belongs
    // to the datagram in udpBuffer when the handler reads it.
    asio::ip::udp::endpoint udpSender;
    std::thread thread;
    std::mutex sessionsMutex;
    // In order of acceptance, which the searches from the back rely on to find the newest. The
    // pointers are weak: a session is kept alive by its own pending operations.
    std::vector<std::weak_ptr<Session>> sessions;
    // Lower-case user name -> the pipes of its clients, the one claimed last at the back.
    std::map<std::string, std::vector<std::weak_ptr<Session>>> pipes;
};

namespace {

// The same session over a plain or a TLS stream. Each pending read, write or timer holds a shared
// pointer to it, so it is destroyed once the last of them has finished and nobody else holds it.
template <class Stream>
class StreamSession : public Supernode::Session {
public:
    StreamSession(Supernode& owner, asio::io_context& context, Stream stream, size_t chunkBytes, int gapMilliseconds)
        : owner_(owner), stream_(std::move(stream)), timer_(context), chunkBytes_(chunkBytes), gap_(gapMilliseconds) {}

    void start() override {
        // A TLS stream can carry data only after its handshake, so reading starts from the
        // handshake's handler. If that fails no read is started, and the session goes away with
        // the handler.
        if constexpr (std::is_same_v<Stream, asio::ssl::stream<asio::ip::tcp::socket>>) {
            stream_.async_handshake(asio::ssl::stream_base::server, [self = shared()](const asio::error_code& code) {
                if (!code) self->readNext();
            });
        } else {
            readNext();
        }
    }

    void write(std::vector<uint8_t> data) override {
        // Checked when write() is called, so pieces queued before the cut still go out.
        if (cut) return;
        // Posted to the I/O context, so pending_ and writing_ are touched on the I/O thread alone,
        // whichever thread calls.
        asio::post(timer_.get_executor(), [self = shared(), data = std::move(data)]() mutable {
            // With 4-byte chunks, 10 bytes are queued as pieces of 4, 4 and 2. A chunk size of 0
            // makes one piece of the whole; empty data then gives a step of 0, but the loop does
            // not run for it.
            size_t piece = self->chunkBytes_ == 0 ? data.size() : self->chunkBytes_;
            for (size_t at = 0; at < data.size(); at += piece)
                self->pending_.emplace_back(data.begin() + static_cast<std::ptrdiff_t>(at),
                                            data.begin() + static_cast<std::ptrdiff_t>(std::min(data.size(), at + piece)));
            // Two async_write calls must not overlap on one stream. While one is under way the new
            // pieces just wait in the queue.
            if (!self->writing_) self->writeNext();
        });
    }

    void close() override {
        // Only posts the work, so closePipes() and closeStalePipes() may call it from outside the
        // I/O thread. Closing the socket makes the pending read fail, and that leads to
        // onSessionEnded.
        asio::post(timer_.get_executor(), [self = shared()] {
            asio::error_code ignored;
            lowest(self->stream_).close(ignored);
        });
    }

    std::string remoteHost() override {
        asio::error_code code;
        auto endpoint = lowest(stream_).remote_endpoint(code);
        // Empty once the socket is no longer connected.
        return code ? std::string() : endpoint.address().to_string();
    }

private:
    // The base class hands out a pointer to Session; the handlers need the private members of this
    // class.
    std::shared_ptr<StreamSession> shared() { return std::static_pointer_cast<StreamSession>(shared_from_this()); }

    // The TCP socket at the bottom of either kind of stream, for closing it and asking for its
    // peer.
    static asio::ip::tcp::socket& lowest(asio::ip::tcp::socket& socket) { return socket; }
    static asio::ip::tcp::socket& lowest(asio::ssl::stream<asio::ip::tcp::socket>& stream) {
        return stream.next_layer();
    }

    void readNext() {
        // The next read starts only after consume() has returned, so buffer_ is not overwritten
        // while it is being parsed. An error, which includes the peer closing, ends the chain of
        // reads and reports the session as ended.
        stream_.async_read_some(asio::buffer(buffer_), [self = shared()](const asio::error_code& code, size_t count) {
            if (code) return self->owner_.onSessionEnded(self);
            self->consume(count);
            self->readNext();
        });
    }

    // Splits what one read brought into packets. Reads do not follow packet borders: 16 bytes that
    // hold a packet of 10 and one of 6 go round the outer loop twice and give two onPacket calls.
    void consume(size_t count) {
        size_t position = 0;
        while (position < count) {
            while (parser_.getMissingLength() >= 1 && position < count) {
                // The parser is given no more than it says it still lacks, so the bytes of a
                // following packet stay in the buffer for the next round.
                auto wanted = std::min<size_t>(static_cast<size_t>(parser_.getMissingLength()), count - position);
                parser_.write(buffer_.data(), count, static_cast<int64_t>(position), static_cast<int64_t>(wanted));
                packet_.insert(packet_.end(), buffer_.begin() + static_cast<std::ptrdiff_t>(position),
                               buffer_.begin() + static_cast<std::ptrdiff_t>(position + wanted));
                position += wanted;
            }
            // What is left of this read is dropped with the failed packet, and parsing starts
            // afresh with the first byte of the next read.
            if (parser_.isFailed()) {
                parser_.reset();
                packet_.clear();
                return;
            }
            // The read ended inside a packet. parser_ and packet_ keep the part so far and go on
            // with the next read.
            if (!parser_.isDone()) return;
            // The raw bytes are handed on, and onPacket parses them again with a parser of its own
            // that can hold the key pair.
            owner_.onPacket(packet_, shared_from_this(), kNoDatagramSender);
            parser_.reset();
            packet_.clear();
        }
    }

    void writeNext() {
        if (pending_.empty()) {
            writing_ = false;
            return;
        }
        writing_ = true;
        // The buffer refers to the front piece without copying it, so the piece must stay in the
        // queue until the write has finished; the handler removes it. Appending to a deque does
        // not move its elements.
        asio::async_write(stream_, asio::buffer(pending_.front()), [self = shared()](const asio::error_code& code, size_t) {
            self->pending_.pop_front();
            if (code) {
                // After a failed write the pieces still queued are dropped, not tried again.
                self->pending_.clear();
                self->writing_ = false;
                return;
            }
            if (self->pending_.empty() || self->gap_ <= 0) return self->writeNext();
            // writing_ stays true during the gap, so a write() in that time only queues its pieces
            // and cannot start a second chain.
            self->timer_.expires_after(std::chrono::milliseconds(self->gap_));
            self->timer_.async_wait([self](const asio::error_code&) { self->writeNext(); });
        });
    }

    Supernode& owner_;
    Stream stream_;
    asio::steady_timer timer_;
    size_t chunkBytes_;
    int gap_;
    std::array<uint8_t, kReadSize> buffer_{};
    ProtocolParser parser_;
    // The bytes already given to parser_ for the current packet; the two are filled and reset
    // together.
    std::vector<uint8_t> packet_;
    std::deque<std::vector<uint8_t>> pending_;
    // True from the start of the first piece until the queue is found empty, gaps included.
    bool writing_ = false;
};

}  // namespace

Supernode::Supernode(SupernodeOptions options)
    : options_(std::move(options)), impl_(std::make_unique<Impl>()), replyBody_(TovikProtocol::getSuccessMessage()) {}

// The I/O thread's handlers use this object, so the thread has to end before the members go.
Supernode::~Supernode() { stop(); }

// Opens every socket on the caller's thread and starts the I/O thread only when all of them are
// listening. A taken port, a bad address or an unreadable certificate file is caught, described in
// error when one is given, and gives false.
bool Supernode::start(std::string* error) {
    auto fail = [error](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    try {
        auto address = asio::ip::make_address(options_.host);
        impl_->tcp.open(address.is_v4() ? asio::ip::tcp::v4() : asio::ip::tcp::v6());
        // Lets the port be bound again while connections of an earlier run still linger in the
        // system.
        impl_->tcp.set_option(asio::socket_base::reuse_address(true));
        impl_->tcp.bind({address, static_cast<uint16_t>(options_.tcpPort)});
        impl_->tcp.listen();
        // Port 0 lets the system choose, so the real number is read back from the socket.
        tcpPort_ = impl_->tcp.local_endpoint().port();
        impl_->udp.open(address.is_v4() ? asio::ip::udp::v4() : asio::ip::udp::v6());
        // Needs the TCP port already bound: if TCP asked for 0 and got 50123, kSameAsTcp binds UDP
        // to 50123 as well.
        int udpPort = options_.udpPort == SupernodeOptions::kSameAsTcp ? tcpPort_.load() : options_.udpPort;
        impl_->udp.bind({address, static_cast<uint16_t>(udpPort)});
        udpPort_ = impl_->udp.local_endpoint().port();
        for (int port : options_.moreTcpPorts) {
            auto acceptor = std::make_unique<asio::ip::tcp::acceptor>(impl_->context);
            acceptor->open(address.is_v4() ? asio::ip::tcp::v4() : asio::ip::tcp::v6());
            acceptor->set_option(asio::socket_base::reuse_address(true));
            acceptor->bind({address, static_cast<uint16_t>(port)});
            acceptor->listen();
            impl_->moreTcp.push_back(std::move(acceptor));
        }
        // A negative port means no TLS. tlsContext then stays null, which keeps the thread below
        // from accepting on that socket.
        if (options_.tlsPort >= 0) {
            impl_->tlsContext = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_server);
            impl_->tlsContext->use_certificate_chain_file(options_.certificateChainFile);
            impl_->tlsContext->use_private_key_file(options_.privateKeyFile, asio::ssl::context::pem);
            impl_->tls.open(address.is_v4() ? asio::ip::tcp::v4() : asio::ip::tcp::v6());
            impl_->tls.set_option(asio::socket_base::reuse_address(true));
            impl_->tls.bind({address, static_cast<uint16_t>(options_.tlsPort)});
            impl_->tls.listen();
            tlsPort_ = impl_->tls.local_endpoint().port();
        }
    } catch (const std::exception& exception) {
        return fail(exception.what());
    }

    // Receiving datagrams.
    auto receive = std::make_shared<std::function<void()>>();
    *receive = [this, weakReceive = std::weak_ptr<std::function<void()>>(receive)] {
        // Starts one receive; its handler starts the next one after the datagram has been dealt
        // with.
        impl_->udp.async_receive_from(asio::buffer(impl_->udpBuffer), impl_->udpSender,
                                      [this, weakReceive](const asio::error_code& code, size_t count) {
                                          // The function refers to itself weakly, because a shared
                                          // pointer to itself would be a cycle that is not freed.
                                          // The thread's lambda holds the strong one.
                                          auto next = weakReceive.lock();
                                          // Closing the socket aborts the receive and ends the
                                          // loop. Other errors only skip the datagram, and
                                          // receiving goes on.
                                          if (code == asio::error::operation_aborted || !next) return;
                                          if (!code) {
                                              std::vector<uint8_t> datagram(impl_->udpBuffer.begin(),
                                                                            impl_->udpBuffer.begin() + count);
                                              // A null session is what marks the packet as a
                                              // datagram in onPacket.
                                              onPacket(datagram, nullptr,
                                                       std::make_pair(impl_->udpSender.address().to_string(),
                                                                      static_cast<int>(impl_->udpSender.port())));
                                          }
                                          (*next)();
                                      });
    };
    // Accepting plain and TLS connections.
    using Accept = std::function<void(asio::ip::tcp::acceptor&, bool)>;
    auto accept = std::make_shared<Accept>();
    *accept = [this, weakAccept = std::weak_ptr<Accept>(accept)](asio::ip::tcp::acceptor& acceptor, bool secure) {
        // The acceptor is captured by reference. It has to outlive its pending accept, which holds
        // since the acceptors are members of Impl or owned there through unique pointers that keep
        // their address.
        acceptor.async_accept([this, weakAccept, &acceptor, secure](const asio::error_code& code,
                                                                     asio::ip::tcp::socket socket) {
            auto next = weakAccept.lock();
            if (code == asio::error::operation_aborted || !next) return;
            if (!code) {
                size_t chunk;
                int gap;
                {
                    std::lock_guard lock(mutex_);
                    chunk = chunkBytes_;
                    gap = chunkGapMilliseconds_;
                }
                // With Nagle's algorithm on, the system could hold back the small pieces of a
                // chunked write and join them.
                socket.set_option(asio::ip::tcp::no_delay(true));
                std::shared_ptr<Session> session;
                if (secure) {
                    auto stream = asio::ssl::stream<asio::ip::tcp::socket>(std::move(socket), *impl_->tlsContext);
                    auto tls = std::make_shared<StreamSession<asio::ssl::stream<asio::ip::tcp::socket>>>(
                        *this, impl_->context, std::move(stream), chunk, gap);
                    session = tls;
                } else {
                    session = std::make_shared<StreamSession<asio::ip::tcp::socket>>(*this, impl_->context,
                                                                                     std::move(socket), chunk, gap);
                }
                {
                    // Listed before it starts, so the session can be found by the time its first
                    // packet is handled.
                    std::lock_guard lock(impl_->sessionsMutex);
                    impl_->sessions.push_back(session);
                }
                session->start();
                // Wakes a waitUntil that counts connections.
                noteEvent();
            }
            (*next)(acceptor, secure);
        });
    };
    // The loops keep their own function objects alive while the thread runs.
    impl_->thread = std::thread([this, receive, accept] {
        kit::setCurrentThreadName("testnet");
        (*receive)();
        (*accept)(impl_->tcp, false);
        // One function serves every acceptor; each call starts a separate chain of accepts.
        for (auto& acceptor : impl_->moreTcp) (*accept)(*acceptor, false);
        if (impl_->tlsContext) (*accept)(impl_->tls, true);
        impl_->context.run();
    });
    return true;
}

// Does nothing when the thread was not started or has already been joined, so it may be called
// twice. It must not be called on the I/O thread, for instance from an answerer, since a thread
// cannot join itself.
void Supernode::stop() {
    if (!impl_->thread.joinable()) return;
    // Asio sockets must not be used by two threads at once, so they are closed on the thread that
    // works with them.
    asio::post(impl_->context, [this] {
        asio::error_code ignored;
        impl_->udp.close(ignored);
        impl_->tcp.close(ignored);
        impl_->tls.close(ignored);
        for (auto& acceptor : impl_->moreTcp) acceptor->close(ignored);
        std::lock_guard lock(impl_->sessionsMutex);
        for (auto& weak : impl_->sessions)
            if (auto session = weak.lock()) session->close();
        // Ends run() although the work guard is still held; without this the join below would wait
        // forever.
        impl_->context.stop();
    });
    impl_->thread.join();
}

void Supernode::setReplyBody(std::string body) {
    std::lock_guard lock(mutex_);
    replyBody_ = std::move(body);
}

// A session copies these values when it is accepted, so they apply to later connections only. With
// 0 bytes each packet is written whole.
void Supernode::setWriteChunks(size_t bytes, int gapMilliseconds) {
    std::lock_guard lock(mutex_);
    chunkBytes_ = bytes;
    chunkGapMilliseconds_ = gapMilliseconds;
}

// Closes every live session, including those no user has claimed as a pipe.
void Supernode::closePipes() {
    std::lock_guard lock(impl_->sessionsMutex);
    for (auto& weak : impl_->sessions)
        if (auto session = weak.lock()) session->close();
}

void Supernode::closeStalePipes() {
    std::lock_guard lock(impl_->sessionsMutex);
    bool newest = true;
    // Goes from the newest to the oldest and spares the first one still alive. Of A, B and C
    // accepted in that order, with C already gone, B stays and A is closed.
    for (auto it = impl_->sessions.rbegin(); it != impl_->sessions.rend(); ++it) {
        auto session = it->lock();
        if (!session) continue;
        if (!newest) session->close();
        newest = false;
    }
}

// Set together under one lock, so that answerKeepAlive does not combine an old route with a new
// port. The port matters only for a keep-alive that came over a session and is answered by
// datagram.
void Supernode::setKeepAliveAnswer(KeepAliveRoute route, int clientUdpPort, double delaySeconds) {
    std::lock_guard lock(mutex_);
    keepAliveRoute_ = route;
    keepAliveClientPort_ = clientUdpPort;
    keepAliveDelay_ = delaySeconds;
}

// Sends a push a second time after pushRepeatDelay_ seconds, or not at all when that is 0 or less.
void Supernode::repeatPush(std::function<void()> push) {
    if (pushRepeatDelay_ <= 0) return;
    // The pushes capture a bare this, so the scheduled call first checks through alive_ that the
    // supernode still exists.
    kit::Clock::scheduleAfter(pushRepeatDelay_, [alive = std::weak_ptr<int>(alive_), push = std::move(push)] {
        if (alive.lock()) push();
    });
}

void Supernode::sendDatagram(const std::string& host, int port, std::vector<uint8_t> data) {
    // Called before the direct send, because its lambda copies the data that the next line moves
    // away.
    repeatPush([this, host, port, data] { sendDatagramNow(host, port, data); });
    sendDatagramNow(host, port, std::move(data));
}

void Supernode::sendDatagramNow(const std::string& host, int port, std::vector<uint8_t> data) {
    asio::post(impl_->context, [this, host, port, data = std::move(data)] {
        asio::error_code code;
        auto address = asio::ip::make_address(host, code);
        // Only a numeric address is understood; with anything else, such as a host name, the
        // datagram is dropped silently.
        if (code) return;
        // The error code keeps a failed send from throwing on the I/O thread; the caller is not
        // told of it.
        impl_->udp.send_to(asio::buffer(data), asio::ip::udp::endpoint(address, static_cast<uint16_t>(port)), 0, code);
    });
}

// The result tells whether a session was there for the first write. The repeat looks for the last
// session anew, so it may go down a newer connection.
bool Supernode::sendToPipe(std::vector<uint8_t> data) {
    if (!writeToLastSession(data)) return false;
    repeatPush([this, data] { writeToLastSession(data); });
    return true;
}

bool Supernode::writeToLastSession(std::vector<uint8_t> data) {
    std::shared_ptr<Session> last;
    {
        std::lock_guard lock(impl_->sessionsMutex);
        // Searches from the newest back. Sessions that are gone or carried a picture upload leave
        // last empty, and so the loop goes on to an older one.
        for (auto it = impl_->sessions.rbegin(); it != impl_->sessions.rend() && !last; ++it) {
            last = it->lock();
            if (last && last->uploadsOnly) last.reset();
        }
    }
    if (!last) return false;
    last->write(std::move(data));
    return true;
}

bool Supernode::sendToPipeOf(const std::string& username, std::vector<uint8_t> data) {
    if (!writeToPipeOf(username, data)) return false;
    // Reached only if the first write found a pipe; the repeat then takes whichever pipe the user
    // has at that time.
    repeatPush([this, username, data] { writeToPipeOf(username, data); });
    return true;
}

bool Supernode::writeToPipeOf(const std::string& username, std::vector<uint8_t> data) {
    const auto pipe = pipeOf(username);
    if (!pipe) return false;
    pipe->write(std::move(data));
    return true;
}

bool Supernode::breakPipeOf(const std::string& username, PipeFault fault) {
    const auto pipe = pipeOf(username);
    if (!pipe) return false;
    // Cutting leaves the connection open and still read; only what would be sent down it is
    // dropped from now on.
    if (fault == PipeFault::Cut) pipe->cut = true;
    else pipe->write(unparsableBytes());
    return true;
}

std::vector<uint8_t> Supernode::unparsableBytes() { return std::vector<uint8_t>(AudioPacketHeader::kSize * 2, 0xff); }

bool Supernode::hasPipeOf(const std::string& username) const { return pipeOf(username) != nullptr; }

// The pipe the user claimed last, whatever the case of the name; null for an unknown user or when
// that pipe has gone. The shared pointer keeps the session alive for the caller after the lock is
// released.
std::shared_ptr<Supernode::Session> Supernode::pipeOf(const std::string& username) const {
    std::lock_guard lock(impl_->sessionsMutex);
    const auto found = impl_->pipes.find(lowerCase(username));
    if (found == impl_->pipes.end() || found->second.empty()) return nullptr;
    return found->second.back().lock();
}

std::optional<std::vector<uint8_t>> Supernode::unrouted(const std::vector<uint8_t>& packet) {
    auto routed = withoutRoutingLine(packet);
    if (!routed) return std::nullopt;
    return std::move(routed->first);
}

// The excepted connection is given as the session's address in number form, as in
// ReceivedRequest::connection. A value of 0 matches no session, so all of the user's pipes get the
// data.
void Supernode::sendToOtherPipesOf(const std::string& username, const std::vector<uint8_t>& data,
                                   std::uintptr_t exceptConnection) {
    // The pipes are collected under the lock and written to after it is released.
    std::vector<std::shared_ptr<Session>> targets;
    {
        std::lock_guard lock(impl_->sessionsMutex);
        const auto found = impl_->pipes.find(lowerCase(username));
        if (found == impl_->pipes.end()) return;
        for (const auto& weak : found->second)
            if (auto pipe = weak.lock(); pipe && reinterpret_cast<std::uintptr_t>(pipe.get()) != exceptConnection)
                targets.push_back(std::move(pipe));
    }
    for (const auto& pipe : targets) pipe->write(data);
}

// The address the user's latest datagram came from, or nullopt if none of that name has been seen.
std::optional<std::pair<std::string, int>> Supernode::datagramSenderOf(const std::string& username) const {
    std::lock_guard lock(mutex_);
    const auto found = datagramSenders_.find(lowerCase(username));
    if (found == datagramSenders_.end()) return std::nullopt;
    return found->second;
}

void Supernode::setPipeRouter(PipeRouter router) {
    std::lock_guard lock(mutex_);
    router_ = std::move(router);
}

void Supernode::setVoiceListener(VoiceListener listener) {
    std::lock_guard lock(mutex_);
    voiceListener_ = std::move(listener);
}

void Supernode::notePacketOwner(const std::string& username, const std::shared_ptr<Session>& session,
                                const std::optional<std::pair<std::string, int>>& sender) {
    // A packet without a user name claims nothing, or all nameless clients would share one entry.
    if (username.empty()) return;
    if (session) {
        // A connection used for a picture upload stays out of the pipes even if it later sends a
        // keep-alive.
        if (session->uploadsOnly) return;
        std::lock_guard lock(impl_->sessionsMutex);
        auto& pipes = impl_->pipes[lowerCase(username)];
        // Drops dead entries and any earlier one for this session, so a session stands once per
        // user and moves to the back: with pipes A and B, a packet from A gives B, A, and pipeOf
        // returns A.
        std::erase_if(pipes, [&](const std::weak_ptr<Session>& pipe) {
            const auto held = pipe.lock();
            return !held || held == session;
        });
        pipes.push_back(session);
    } else if (sender) {
        std::lock_guard lock(mutex_);
        // Overwrites the earlier address, so a client that changes its port is followed.
        datagramSenders_[lowerCase(username)] = *sender;
    }
}

// Builds a packet in the text form: the line "QM", one "key:value" line per header, the body's
// length as "cl", an empty line and the body. The header ct:snka with an empty body gives
// "QM\nct:snka\ncl:0\n\n".
std::vector<uint8_t> Supernode::textPacket(const std::vector<std::pair<std::string, std::string>>& headers,
                                           const std::string& body) {
    std::string text = "QM\n";
    for (const auto& [key, value] : headers) text += key + ":" + value + "\n";
    // size() counts bytes, not characters, so the length also fits a body with multi-byte UTF-8.
    text += "cl:" + std::to_string(body.size()) + "\n\n" + body;
    return bytesOf(text);
}

namespace {

std::vector<uint8_t> jsonReply(const std::string& connectionId, const std::string& confirmationId,
                               const std::string& body,
                               const std::vector<std::pair<std::string, std::string>>& extraHeaders) {
    // The two ids are those of the request; extra headers follow them, and textPacket adds the
    // length last.
    std::vector<std::pair<std::string, std::string>> headers{
        {"ct", "json"}, {"cid", connectionId}, {"rid", confirmationId}};
    headers.insert(headers.end(), extraHeaders.begin(), extraHeaders.end());
    return Supernode::textPacket(headers, body);
}

}  // namespace

std::vector<uint8_t> Supernode::replyTo(const ReceivedRequest& request, const std::string& body,
                                       const std::vector<std::pair<std::string, std::string>>& extraHeaders) {
    return jsonReply(request.connectionId, request.confirmationId, body, extraHeaders);
}

std::vector<uint8_t> Supernode::replyTo(const ProtocolParser& request, const std::string& body,
                                       const std::vector<std::pair<std::string, std::string>>& extraHeaders) {
    return jsonReply(request.connectionId(), request.confirmationId(), body, extraHeaders);
}

// The main port first, then the additional ones in the order of the options. An acceptor that has
// been closed has no endpoint and is left out.
std::vector<int> Supernode::tcpPorts() const {
    std::vector<int> ports{tcpPort_};
    for (const auto& acceptor : impl_->moreTcp) {
        asio::error_code code;
        const auto endpoint = acceptor->local_endpoint(code);
        if (!code) ports.push_back(endpoint.port());
    }
    return ports;
}

// Replaces every answerer, also those from addRequestAnswerer; an empty function leaves none.
void Supernode::setRequestAnswerer(RequestAnswerer answerer) {
    {
        std::lock_guard lock(mutex_);
        answerers_.clear();
        if (answerer) answerers_.emplace_back(++answerersAdded_, std::move(answerer));
    }
    // Waits until answerers now running have returned, as they hold answering_ shared. mutex_ must
    // be free by then: onPacket takes it while holding answering_, so keeping both would deadlock.
    // For the same reason an answerer must not call this itself.
    std::unique_lock wait(answering_);
}

// The answerer is asked after those already there. The number returned is what
// removeRequestAnswerer takes.
int Supernode::addRequestAnswerer(RequestAnswerer answerer) {
    std::lock_guard lock(mutex_);
    answerers_.emplace_back(++answerersAdded_, std::move(answerer));
    return answerersAdded_;
}

void Supernode::removeRequestAnswerer(int number) {
    {
        std::lock_guard lock(mutex_);
        std::erase_if(answerers_, [number](const auto& entry) { return entry.first == number; });
    }
    // The I/O thread may be calling it right now: its owner goes away after this.
    std::unique_lock wait(answering_);
}

// Numbers come from the counter the answerers use too, so no two registrations of either kind
// share one.
int Supernode::addPipeListener(PipeListeners& listeners, PipesClosed listener) {
    std::lock_guard lock(mutex_);
    listeners.emplace_back(++answerersAdded_, std::move(listener));
    return answerersAdded_;
}

void Supernode::removePipeListener(PipeListeners& listeners, int number) {
    {
        std::lock_guard lock(mutex_);
        std::erase_if(listeners, [number](const auto& entry) { return entry.first == number; });
    }
    // As with answerers, waits for listeners now being called, so a listener must not remove
    // itself from inside its own call.
    std::unique_lock wait(answering_);
}

void Supernode::tellPipeListeners(const PipeListeners& listeners, const std::vector<std::string>& usernames) {
    // Taken before the copy is made: a removal either comes first and the listener is not copied,
    // or it waits here until the calls are over.
    std::shared_lock calling(answering_);
    PipeListeners copies;
    {
        std::lock_guard lock(mutex_);
        // The listeners are called from a copy with mutex_ released, so they may use methods that
        // lock it.
        copies = listeners;
    }
    for (const auto& username : usernames)
        for (const auto& [number, listener] : copies) listener(username);
}

int Supernode::addPipesClosedListener(PipesClosed listener) {
    return addPipeListener(pipesClosedListeners_, std::move(listener));
}

void Supernode::removePipesClosedListener(int number) { removePipeListener(pipesClosedListeners_, number); }

int Supernode::addPipeOpenedListener(PipeOpened listener) {
    return addPipeListener(pipeOpenedListeners_, std::move(listener));
}

void Supernode::removePipeOpenedListener(int number) { removePipeListener(pipeOpenedListeners_, number); }

void Supernode::openPipe(const std::string& username, const std::shared_ptr<Session>& session) {
    // The pipe is claimed before the listeners hear of it, so that one of them can already send to
    // the user through it.
    notePacketOwner(username, session, std::nullopt);
    tellPipeListeners(pipeOpenedListeners_, {username});
}

// Takes an ended session out of the pipes and tells the listeners about users left without any. If
// a user has pipes A and B, the end of B tells nobody, and the end of A after it does. The names
// passed on are the map's lower-case keys.
void Supernode::onSessionEnded(const std::shared_ptr<Session>& session) {
    std::vector<std::string> gone;
    {
        std::lock_guard lock(impl_->sessionsMutex);
        for (auto& [username, pipes] : impl_->pipes) {
            bool held = false;
            std::erase_if(pipes, [&](const std::weak_ptr<Session>& pipe) {
                const auto live = pipe.lock();
                // An expired entry locks to null and so does not equal the session; it is removed,
                // but does not count as this session's.
                held = held || live == session;
                return !live || live == session;
            });
            if (held && pipes.empty()) gone.push_back(username);
        }
    }
    // Told after sessionsMutex is released, since a listener may ask hasPipeOf(), which locks it.
    if (!gone.empty()) tellPipeListeners(pipesClosedListeners_, gone);
}

void Supernode::setKeyPair(std::shared_ptr<RsaKeyPair> keys) {
    std::lock_guard lock(mutex_);
    keys_ = std::move(keys);
}

namespace {

// Whether the body is plain or enciphered to this pair. A body for a peer stays
// closed: the parser would otherwise try the process's own client key.
bool opensWith(const std::shared_ptr<RsaKeyPair>& keys, const std::string& cryptKey) {
    if (cryptKey.empty()) return true;
    // Without a private key nothing enciphered can be opened.
    if (!keys || !keys->getKeyPrivate()) return false;
    // Only the packet's key is tried here; the body itself is deciphered by the parser when it is
    // read.
    return keys->getKeyPrivate()->decrypt(CryptoImpl::instance()->decodeBase64(cryptKey)).has_value();
}

// The value of a header line ("key:value") of a text packet; "" without one.
std::string headerValue(const std::vector<uint8_t>& packet, const std::string& key) {
    const std::string text(packet.begin(), packet.end());
    const size_t end = text.find("\n\n");
    // Limits the search to the headers, so a similar line in the body is not found. Without an
    // empty line end is npos and the whole text is searched.
    const std::string header = text.substr(0, end);
    // The newline in front makes the key match from the start of its line: for "id", the line
    // "cid:5" is passed over and "id:7" gives 7.
    const std::string wanted = "\n" + key + ":";
    const size_t at = header.find(wanted);
    if (at == std::string::npos) return "";
    const size_t from = at + wanted.size();
    const size_t to = header.find('\n', from);
    return header.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

}  // namespace

// Handles one whole packet from either transport, on the I/O thread. The order is: record it, note
// its owner, act by content type, pass it on if it has a routing line, open the pipe if it asked
// for one, and wake the waiters.
void Supernode::onPacket(const std::vector<uint8_t>& packet, const std::shared_ptr<Session>& session,
                         const std::optional<std::pair<std::string, int>>& sender) {
    const bool viaPipe = session != nullptr;
    if (!viaPipe) {
        std::lock_guard lock(mutex_);
        // Recorded before any parsing, so datagrams() also holds those that cannot be parsed.
        datagrams_.push_back(packet);
    }
    // Packets starting with "RL" are not given to the parser; they are at most echoed to their
    // sender.
    if (!viaPipe && packet.size() >= 2 && packet[0] == 'R' && packet[1] == 'L') {
        if (relayEcho_) answer(packet, nullptr, sender);  // the relay echoes its keep-alive
        return noteEvent();
    }
    ProtocolParser parser;
    std::shared_ptr<RsaKeyPair> keys;
    {
        std::lock_guard lock(mutex_);
        keys = keys_;
    }
    if (keys) parser.setKeyPair(keys);
    parser.write(packet, 0, static_cast<int64_t>(packet.size()));
    // An incomplete or failed packet goes no further, but waiters are still woken, as a datagram
    // has been recorded by now.
    if (!parser.isDone() || parser.isFailed()) return noteEvent();
    const bool readable = opensWith(keys, parser.cryptKey());
    if (!parser.to().empty()) {
        std::lock_guard lock(mutex_);
        routed_.push_back(packet);
    }
    // The mark stays on the connection, which keeps it out of writeToLastSession and of the user's
    // pipes from then on.
    if (session && parser.contentType() == ContentTypeJpeg) session->uploadsOnly = true;
    // Any datagram updates its user's address, while on a TCP connection only a keep-alive claims
    // the pipe at this point.
    if (!session || parser.contentType() == ContentTypeSnka) notePacketOwner(parser.username(), session, sender);
    // A subscription or fast reconnect makes its connection the pipe only once its
    // answer is written: the client takes the first packet there as the answer,
    // so nothing for the user may go down it before.
    std::function<void()> pipeOpened;
    // Captures a copy of the name, because the parser ends with this call while a delayed answer
    // may run the claim later.
    if (session && readable && opensPipe(parser))
        pipeOpened = [this, username = parser.username(), weakSession = std::weak_ptr<Session>(session)] {
            if (const auto opened = weakSession.lock()) openPipe(username, opened);
        };
    switch (parser.contentType()) {
        case ContentTypeAudio: {
            // Voice that cannot be deciphered is still counted, with an empty body.
            VoicePacket voice{viaPipe, parser.packetId(),
                              readable ? parser.getBodyCopy().value_or(std::vector<uint8_t>()) : std::vector<uint8_t>()};
            VoiceListener listener;
            {
                std::lock_guard lock(mutex_);
                voice_[parser.messageId()].push_back(std::move(voice));
                if (!viaPipe) listener = voiceListener_;
            }
            // Gets the raw packet, and only for voice that came by datagram. It is called without
            // mutex_, so it may use the getters.
            if (listener) listener(packet);
            break;
        }
        case ContentTypeSnka:
            answerKeepAlive(session, sender);
            break;
        case ContentTypeConfirm: {
            std::lock_guard lock(mutex_);
            ++confirmations_;
            break;
        }
        case ContentTypeJpeg:
        case ContentTypeJson: {
            ReceivedRequest request{viaPipe, parser.connectionId(), parser.confirmationId(), parser.to(),
                                    readable ? parser.getBodyString().value_or("") : std::string(), packet, false,
                                    "", "", parser.username()};
            // Identifies the connection for sendToOtherPipesOf; 0 for a datagram.
            request.connection = reinterpret_cast<std::uintptr_t>(session.get());
            request.uid = headerValue(packet, "id");
            if (parser.contentType() == ContentTypeJpeg) {
                // The bytes as sent: the text reading would re-encode what is not UTF-8.
                const auto bytes = readable ? parser.getBodyCopy().value_or(std::vector<uint8_t>()) : std::vector<uint8_t>();
                request.body.assign(bytes.begin(), bytes.end());
                request.picture = true;
                request.command = headerValue(packet, "cmd");
            }
            std::string body;
            std::vector<std::pair<int, RequestAnswerer>> answerers;
            // Held while the copies run: a removed answerer is never called after its removal returns.
            std::shared_lock calling(answering_);
            {
                std::lock_guard lock(mutex_);
                // Recorded before the answerers run, so requests() already contains it when one of
                // them looks.
                requests_.push_back(request);
                body = replyBody_;
                answerers = answerers_;
            }
            std::optional<std::vector<std::vector<uint8_t>>> scripted;
            // Asked in the order they were added. The first that returns a value wins, and the
            // later ones are not asked.
            for (const auto& entry : answerers) {
                if (entry.second) scripted = entry.second(request);
                if (scripted) break;
            }
            // Released before answering: delivering the last reply can run pipeOpened, which locks
            // answering_ again in tellPipeListeners, and a thread must not lock a shared mutex it
            // already holds.
            calling.unlock();
            // Routed packets are for peers; what the supernode itself is asked, it answers.
            if (!scripted && (request.picture || !request.to.empty() || request.connectionId.empty())) break;
            // Counts only requests that would get an answer. A dropped one stays in the records
            // and its answerer has already run.
            if (dropNext_ > 0) {
                --dropNext_;
                break;
            }
            // An answerer that answers with nothing leaves the request unanswered.
            if (scripted) {
                if (scripted->empty()) break;
                // Only the last reply carries pipeOpened. Of three replies two go out plainly, and
                // the pipe opens after the third has been handed over. The exchange empties
                // pipeOpened so that it does not run again at the end.
                auto last = std::move(scripted->back());
                scripted->pop_back();
                for (auto& reply : *scripted) answer(std::move(reply), session, sender);
                answer(std::move(last), session, sender, 0, std::exchange(pipeOpened, nullptr));
            } else if (answer_ == Answer::Confirm)
                answer(*TovikProtocol::getConfirm(request.connectionId, request.confirmationId), session, sender);
            else if (answer_ == Answer::Reply)
                answer(replyTo(request, body), session, sender);
            break;
        }
        default:
            break;
    }
    // routeOnward does the passing on, so it stands first: voice and pictures are routed too,
    // though only JSON gets a confirm, and only when the router took the packet.
    if (viaPipe && routeOnward(packet) && parser.contentType() == ContentTypeJson)
        if (const auto confirm = TovikProtocol::getConfirm(parser.connectionId(), parser.confirmationId());
            confirm && !parser.connectionId().empty())
            answer(*confirm, session, sender);
    // Empty when there was nothing to open or the last scripted reply took it over.
    if (pipeOpened) pipeOpened();
    noteEvent();
}

bool Supernode::opensPipe(ProtocolParser& parser) {
    // A client's own connection becomes its pipe with its subscription or fast
    // reconnect, and stays one by its keep-alives; its other connections to the
    // supernode (single requests) never are.
    if (parser.contentType() != ContentTypeJson) return false;
    // Parsing without exceptions: invalid JSON gives a discarded value, which is no object, and so
    // the answer is false.
    const auto body = nlohmann::json::parse(parser.getBodyString().value_or(""), nullptr, false);
    if (!body.is_object()) return false;
    const auto command = body.find(TovikProtocol::command());
    if (command == body.end() || !command->is_string()) return false;
    // A subscribe counts only with a connection cookie in its body; a reconnect counts by its
    // command alone.
    return (*command == TovikProtocol::subscribe() && body.contains(TovikProtocol::connectionCookie())) ||
           *command == TovikProtocol::reconnect();
}

// True only if a router is set, the packet has a routing line and the router accepts it. The
// router gets the packet without that line, and the entries apart.
bool Supernode::routeOnward(const std::vector<uint8_t>& packet) {
    PipeRouter router;
    {
        std::lock_guard lock(mutex_);
        router = router_;
    }
    if (!router) return false;
    const auto routed = withoutRoutingLine(packet);
    return routed && router(routed->first, routed->second);
}

void Supernode::answerKeepAlive(const std::shared_ptr<Session>& session,
                                const std::optional<std::pair<std::string, int>>& sender) {
    KeepAliveRoute route;
    int clientPort;
    double delay;
    {
        std::lock_guard lock(mutex_);
        route = keepAliveRoute_;
        clientPort = keepAliveClientPort_;
        delay = keepAliveDelay_;
    }
    if (route != KeepAliveRoute::Nothing) {
        // A keep-alive that came by datagram is answered to its sender whichever route is set. One
        // from a session is answered either down that session or with a datagram to the session's
        // host at the configured client port.
        if (!session) answer(bytesOf("SN"), nullptr, sender, delay);
        else if (route == KeepAliveRoute::Pipe) answer(textPacket({{"ct", "snka"}}, ""), session, sender, delay);
        else answer(bytesOf("SN"), nullptr, std::make_pair(session->remoteHost(), clientPort), delay);
    }
    // Counted once answered (a delayed answer is scheduled by then).
    std::lock_guard lock(mutex_);
    ++keepAlives_;
}

// Sends a packet down the session, or to the datagram sender when there is no session, now or
// after a delay, and then runs the follow-up.
void Supernode::answer(std::vector<uint8_t> packet, const std::shared_ptr<Session>& session,
                       const std::optional<std::pair<std::string, int>>& sender, double extraDelay,
                       std::function<void()> then) {
    int copies = duplicate_ ? 2 : 1;
    // A delayed answer must not keep its session past the I/O context it runs on.
    auto deliver = [this, packet = std::move(packet), weakSession = std::weak_ptr<Session>(session),
                    viaSession = session != nullptr, sender, copies, then = std::move(then)] {
        auto target = weakSession.lock();
        for (int i = 0; i < copies; ++i) {
            if (target) target->write(packet);
            else if (!viaSession && sender) sendDatagramNow(sender->first, sender->second, packet);
        }
        // Runs once, whatever the number of copies, and also when the session has gone.
        if (then) then();
    };
    // Both are in seconds and add up: a general delay of 0.5 and an extra one of 0.2 deliver after
    // 0.7.
    const double delay = answerDelay_ + extraDelay;
    if (delay > 0)
        kit::Clock::scheduleAfter(delay, [alive = std::weak_ptr<int>(alive_), deliver] {
            if (alive.lock()) deliver();
        });
    else
        deliver();
}

void Supernode::noteEvent() {
    { std::lock_guard lock(mutex_); }
    changed_.notify_all();
}

// Returns a copy, like the other getters, because the I/O thread goes on appending to the records.
std::vector<ReceivedRequest> Supernode::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<std::vector<uint8_t>> Supernode::datagrams() const {
    std::lock_guard lock(mutex_);
    return datagrams_;
}

// Feeds in a packet as if the UDP socket had received it. It is posted so that onPacket runs on
// the I/O thread here too.
void Supernode::takeDatagram(std::vector<uint8_t> packet, std::pair<std::string, int> sender) {
    asio::post(impl_->context, [this, packet = std::move(packet), sender = std::move(sender)] {
        onPacket(packet, nullptr, sender);
    });
}

std::vector<std::vector<uint8_t>> Supernode::routedPackets() const {
    std::lock_guard lock(mutex_);
    return routed_;
}

std::vector<Supernode::VoicePacket> Supernode::voicePackets(int32_t messageId) const {
    std::lock_guard lock(mutex_);
    // Uses find, so asking for an unknown message id adds no entry; it gives an empty list.
    auto found = voice_.find(messageId);
    return found == voice_.end() ? std::vector<VoicePacket>() : found->second;
}

int64_t Supernode::udpVoicePackets(int32_t messageId) const {
    return static_cast<int64_t>(udpVoicePacketIds(messageId).size());
}

// The packet ids in order of arrival, repeats included, leaving out voice that came through a
// pipe.
std::vector<int64_t> Supernode::udpVoicePacketIds(int32_t messageId) const {
    std::vector<int64_t> ids;
    for (const auto& packet : voicePackets(messageId)) {
        if (!packet.viaPipe) ids.push_back(packet.packetId);
    }
    return ids;
}

int64_t Supernode::pipeVoicePackets(int32_t messageId) const {
    const auto packets = voicePackets(messageId);
    return std::count_if(packets.begin(), packets.end(), [](const VoicePacket& packet) { return packet.viaPipe; });
}

int64_t Supernode::confirmationsReceived() const {
    std::lock_guard lock(mutex_);
    return confirmations_;
}

int64_t Supernode::keepAlivesReceived() const {
    std::lock_guard lock(mutex_);
    return keepAlives_;
}

size_t Supernode::tcpConnections() const {
    std::lock_guard lock(impl_->sessionsMutex);
    // Counts sessions not yet destroyed; one that was closed still counts until its last pending
    // operation has ended.
    return static_cast<size_t>(std::count_if(impl_->sessions.begin(), impl_->sessions.end(),
                                             [](const auto& weak) { return !weak.expired(); }));
}

size_t Supernode::tcpConnectionsAccepted() const {
    std::lock_guard lock(impl_->sessionsMutex);
    // Entries stay in the list after their session has gone, so its size is the number of
    // connections accepted so far.
    return impl_->sessions.size();
}

bool Supernode::waitUntil(const std::function<bool()>& done, double boundSeconds) const {
    // Real time on purpose: the bound only keeps a broken test from hanging.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                           std::chrono::duration<double>(boundSeconds));
    // Called without mutex_, because the condition may use getters that lock it, and the mutex
    // cannot be locked twice by one thread. It is checked at least once, even with a bound of 0.
    while (!done()) {
        // One last check, so a condition that became true just before the deadline still counts.
        if (std::chrono::steady_clock::now() >= deadline) return done();
        std::unique_lock lock(mutex_);
        // The short wait also catches changes that come without noteEvent, such as a session
        // ending.
        changed_.wait_for(lock, std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace tovik::testnet
