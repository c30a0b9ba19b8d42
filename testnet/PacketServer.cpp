/*
 * Listens on a loopback TCP port the system picks, cuts the bytes of each connection into packets
 * with a ProtocolParser and sends back what the handler returns. An accepted socket goes straight
 * into a Session, or first through a one-byte peek when TLS and plain are both allowed; the
 * Session then loops over reading, parsing, handling and queueing replies. Sockets and the handler
 * run on the single thread that start() launches, so other threads only set atomics or post work
 * to it.
 */
#include "testnet/PacketServer.h"

#include "wire/ProtocolParser.h"

#include <asio.hpp>
#include <asio/ssl.hpp>

#include <atomic>
#include <mutex>
#include <thread>

namespace tovik::testnet {

namespace {

using TlsStream = asio::ssl::stream<asio::ip::tcp::socket>;

asio::ip::tcp::socket& lowest(asio::ip::tcp::socket& socket) { return socket; }
asio::ip::tcp::socket& lowest(TlsStream& stream) { return stream.next_layer(); }

// What stop() needs of a connection of either kind.
class Closable {
public:
    virtual ~Closable() = default;
    virtual void close() = 0;
};

}  // namespace

struct PacketServer::Impl {
    SecureAwareHandler handler;
    bool plainToo = false;
    std::atomic<bool> refuseTls{false};
    std::atomic<bool> dead{false};
    // Before the I/O context, so that sessions still queued there go first.
    std::unique_ptr<asio::ssl::context> tlsContext;
    asio::io_context context;
    // Keeps run() from returning while no operation is pending; stop() lets it go.
    asio::executor_work_guard<asio::io_context::executor_type> work{context.get_executor()};
    asio::ip::tcp::acceptor acceptor{context};
    std::thread thread;
    std::atomic<int> port{0};
    std::atomic<int64_t> packets{0};
    std::mutex sessionsMutex;
    // Weak, because a session is owned by its own pending reads and writes: when the last of them
    // ends, it goes, and closeSessions() passes over its entry.
    std::vector<std::weak_ptr<Closable>> sessions;

    void accept();
    // I/O thread.
    void closeSessions();
    template <class Stream>
    void startSession(Stream stream);
    // Tells TLS from plain by the first byte without taking it off the socket.
    void sortByFirstByte(asio::ip::tcp::socket socket);
};

namespace {

// One accepted connection: feeds a parser exactly what it asks for, so that the
// bytes of the next packet stay for the next parser. I/O thread only.
template <class Stream>
class Session : public Closable, public std::enable_shared_from_this<Session<Stream>> {
public:
    Session(PacketServer::Impl& server, Stream stream) : server_(server), stream_(std::move(stream)) {}

    void start() {
        // The refusal is checked once, before the handshake, so the client sees its connection
        // closed and sessions already running go on.
        if constexpr (std::is_same_v<Stream, TlsStream>) {
            if (server_.refuseTls) return close();
            stream_.async_handshake(asio::ssl::stream_base::server,
                                    [self = this->shared_from_this()](const asio::error_code& code) {
                                        if (!code) self->readNext();
                                    });
        } else {
            readNext();
        }
    }

    // Closes the TCP socket under either kind of stream without a TLS shutdown. Pending operations
    // then complete with an error and drop their hold on the session.
    void close() override {
        asio::error_code ignored;
        lowest(stream_).close(ignored);
    }

private:
    void readNext() {
        stream_.async_read_some(asio::buffer(buffer_), [self = this->shared_from_this()](const asio::error_code& code,
                                                                                         size_t count) {
            if (code) return;
            self->pending_.insert(self->pending_.end(), self->buffer_.begin(), self->buffer_.begin() + count);
            self->consume();
            self->readNext();
        });
    }

    void consume() {
        while (!pending_.empty()) {
            // At least one byte is taken, so the loop moves on even if the parser reports nothing
            // missing. With 10 missing and 4 pending, 4 are written and the loop ends; the parser
            // keeps them, and the next read supplies the other 6.
            const auto want = static_cast<size_t>(std::max<int64_t>(parser_->getMissingLength(), 1));
            const size_t take = std::min(want, pending_.size());
            parser_->write(pending_, 0, static_cast<int64_t>(take));
            pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(take));
            // The bytes given to a failed parser are gone; a new one starts at the next pending
            // byte and the connection stays open.
            if (parser_->isFailed()) {
                parser_ = std::make_unique<ProtocolParser>();
                continue;
            }
            if (!parser_->isDone()) continue;
            ++server_.packets;
            // Runs on the I/O thread, so a slow handler holds up every connection. The packet it
            // is given is replaced right after the call, so it must not keep a reference.
            auto reply = server_.handler(*parser_, std::is_same_v<Stream, TlsStream>);
            parser_ = std::make_unique<ProtocolParser>();
            if (reply) write(std::move(*reply));
        }
    }

    // Answers go out one after another: a TLS stream takes one write at a time.
    void write(std::vector<uint8_t> data) {
        outgoing_.push_back(std::move(data));
        // A size of 1 means no write was under way; otherwise the completion of the current one
        // starts the next. Growing the queue moves the inner vectors but not their bytes, so the
        // buffer being sent stays valid.
        if (outgoing_.size() == 1) writeNext();
    }

    void writeNext() {
        asio::async_write(stream_, asio::buffer(outgoing_.front()),
                          [self = this->shared_from_this()](const asio::error_code& code, size_t) {
                              // The failed reply stays at the front, so write() only queues from
                              // then on and starts nothing more.
                              if (code) return;
                              self->outgoing_.erase(self->outgoing_.begin());
                              if (!self->outgoing_.empty()) self->writeNext();
                          });
    }

    PacketServer::Impl& server_;
    Stream stream_;
    std::array<uint8_t, 4096> buffer_{};
    std::vector<uint8_t> pending_;
    std::vector<std::vector<uint8_t>> outgoing_;
    std::unique_ptr<ProtocolParser> parser_ = std::make_unique<ProtocolParser>();
};

constexpr uint8_t kTlsHandshakeRecord = 0x16;

}  // namespace

template <class Stream>
void PacketServer::Impl::startSession(Stream stream) {
    // start() calls shared_from_this(), so the session must already be held by a shared_ptr. After
    // this function returns, only its pending operations keep it.
    auto session = std::make_shared<Session<Stream>>(*this, std::move(stream));
    {
        std::lock_guard lock(sessionsMutex);
        sessions.push_back(session);
    }
    session->start();
}

void PacketServer::Impl::sortByFirstByte(asio::ip::tcp::socket socket) {
    // Socket and byte are shared with the completion handler, since both must outlive this call
    // until the peek ends.
    auto held = std::make_shared<asio::ip::tcp::socket>(std::move(socket));
    auto first = std::make_shared<uint8_t>(0);
    held->async_receive(asio::buffer(first.get(), 1), asio::socket_base::message_peek,
                        [this, held, first](const asio::error_code& code, size_t count) {
                            if (code || count == 0) return;
                            if (*first == kTlsHandshakeRecord) startSession(TlsStream(std::move(*held), *tlsContext));
                            else startSession(std::move(*held));
                        });
}

void PacketServer::Impl::accept() {
    acceptor.async_accept([this](const asio::error_code& code, asio::ip::tcp::socket socket) {
        // An error ends the accept loop, as when stop() closes the acceptor.
        if (code) return;
        // While dead, the port still accepts: a client connects and is then closed at once, rather
        // than refused.
        if (dead) {
            asio::error_code ignored;
            socket.close(ignored);
        } else if (tlsContext && plainToo) sortByFirstByte(std::move(socket));
        else if (tlsContext) startSession(TlsStream(std::move(socket), *tlsContext));
        else startSession(std::move(socket));
        accept();
    });
}

PacketServer::PacketServer(Handler handler) : impl_(std::make_unique<Impl>()) {
    impl_->handler = [handler = std::move(handler)](ProtocolParser& packet, bool) { return handler(packet); };
}

PacketServer::PacketServer(SecureAwareHandler handler) : impl_(std::make_unique<Impl>()) {
    impl_->handler = std::move(handler);
}

bool PacketServer::start(const std::optional<TlsIdentity>& tls, bool plainToo) {
    impl_->plainToo = plainToo;
    return start(tls);
}

void PacketServer::setRefuseTls(bool refuse) { impl_->refuseTls = refuse; }

void PacketServer::Impl::closeSessions() {
    std::lock_guard lock(sessionsMutex);
    for (auto& weak : sessions)
        if (auto session = weak.lock()) session->close();
}

// The flag is set before the closing is posted, so connections accepted later are closed as well.
// Taking it back lets new connections in but revives no old one.
void PacketServer::setDead(bool dead) {
    impl_->dead = dead;
    if (dead && impl_->thread.joinable()) asio::post(impl_->context, [this] { impl_->closeSessions(); });
}

PacketServer::~PacketServer() { stop(); }

// False means no thread was started, and stop() then does nothing. The first accept is queued
// before the thread runs.
bool PacketServer::start(const std::optional<TlsIdentity>& tls) {
    if (tls) {
        asio::error_code code;
        impl_->tlsContext = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_server);
        impl_->tlsContext->use_certificate_chain_file(tls->certificateChainFile, code);
        if (!code) impl_->tlsContext->use_private_key_file(tls->privateKeyFile, asio::ssl::context::pem, code);
        if (code) return false;
    }
    asio::error_code code;
    const asio::ip::tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
    impl_->acceptor.open(endpoint.protocol(), code);
    if (!code) impl_->acceptor.bind(endpoint, code);
    if (!code) impl_->acceptor.listen(asio::socket_base::max_listen_connections, code);
    if (code) return false;
    impl_->port = impl_->acceptor.local_endpoint().port();
    impl_->accept();
    impl_->thread = std::thread([this] { impl_->context.run(); });
    return true;
}

// Must be called from a thread other than the I/O thread, which it joins. A second call finds
// nothing to join and returns.
void PacketServer::stop() {
    if (!impl_->thread.joinable()) return;
    asio::post(impl_->context, [this] {
        asio::error_code ignored;
        impl_->acceptor.close(ignored);
        impl_->closeSessions();
        // A connection still being sorted by its first byte holds no session yet.
        impl_->context.stop();
    });
    impl_->work.reset();
    impl_->thread.join();
}

// 0 until start() has bound the listener.
int PacketServer::port() const { return impl_->port; }

std::string PacketServer::address() const { return "TCP 127.0.0.1:" + std::to_string(port()); }

// Counts completed packets over all connections, including those the handler left unanswered.
int64_t PacketServer::packets() const { return impl_->packets; }

}  // namespace tovik::testnet
