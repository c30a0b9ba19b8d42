/*
 * Runs one client connection at a time as a state machine on an Asio strand: idle, connecting,
 * connected, and back to idle through a single closing routine. A plain connection's descriptor
 * leaves Asio once connected and is read by a thread of its own or by a caller that borrows the
 * reading, while a TLS connection stays with Asio and is read on the strand. Received bytes pass
 * through a held buffer to the queued reads unless a waiting caller's buffer can take them
 * directly, and outcomes are handed to the delegate in the order they arise. A generation number,
 * raised at the start and the end of a connection, lets late handlers and timers see that their
 * connection is gone. One mutex guards the read side and another the direct writes; where both are
 * held, the write mutex is taken first.
 */
#include "kit/net/TcpSocket.h"

#include "kit/ThreadName.h"
#include "kit/net/NameLookup.h"
#include "kit/net/NetService.h"
#include "kit/net/ReceivingThread.h"

#include <asio/connect.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/bind_executor.hpp>
#include <asio/post.hpp>
#include <asio/ssl.hpp>
#include <asio/strand.hpp>
#include <asio/write.hpp>
#include <openssl/ssl.h>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <future>
#include <thread>
#include <utility>
#include <variant>

namespace tovik::kit::net {

namespace {

// The most one receive call or one TLS read asks for at a time.
constexpr size_t kOwnReadBufferSize = 256 * 1024;
constexpr const char* kReceiverThreadName = "kit.net.tcp";

// An end of stream or a reset overrides the kind passed in: a handshake cut off by a reset is
// reported as PeerClosed, not as Tls.
SocketError errorOf(const asio::error_code& code, SocketError::Kind kind = SocketError::Kind::System) {
    if (code == asio::error::eof || code == asio::error::connection_reset) kind = SocketError::Kind::PeerClosed;
    return SocketError{kind, code.value(), code.message()};
}

// OpenSSL calls this in place of its own chain verification and takes 1 as accepted, 0 as refused.
// Settings without a verifyPeer function therefore refuse every chain.
int verifyTrampoline(X509_STORE_CTX* handshake, void* settings) {
    const auto* tls = static_cast<const TlsSettings*>(settings);
    return tls->verifyPeer && tls->verifyPeer(handshake) ? 1 : 0;
}

// A host name is whatever does not parse as an IPv4 or IPv6 literal. The empty string does not
// parse either, so it is ruled out separately.
bool isHostName(const std::string& host) {
    asio::error_code code;
    asio::ip::make_address(host, code);
    return code && !host.empty();
}

}  // namespace

// The TLS layer of one connection. Its pending operations hold it, so closing the
// connection may drop it while their aborted handlers are still to run.
struct TlsSession {
    // The stream keeps a reference to the socket, so the socket must outlive this object. The
    // pending operations' handlers hold the TcpSocket as well as this session, which keeps both in
    // place until the handlers have run.
    TlsSession(TlsSettings tlsSettings, asio::ip::tcp::socket& socket)
        : settings(std::move(tlsSettings)), context(asio::ssl::context::tls_client), stream(socket, context) {}
    TlsSettings settings;
    // Must stay declared before the stream: members are built in this order, and the stream is
    // made from the context.
    asio::ssl::context context;
    asio::ssl::stream<asio::ip::tcp::socket&> stream;
};

// Which member holds the connection depends on its stage: socket while connecting and for the
// whole of a TLS connection, descriptor for a plain one once connected. The writer is only ever a
// duplicate of descriptor, so closing it leaves the connection up.
struct TcpSocket::Impl {
    asio::strand<asio::io_context::executor_type> strand{ioContext().get_executor()};
    asio::ip::tcp::socket socket{ioContext()};
    std::shared_ptr<TlsSession> tls;
    // A plain connection's descriptor, once Asio let it go: in Asio's reactor, each
    // packet that comes would wake the I/O thread too, for nothing, since the
    // receiving thread reads it.
    int descriptor = -1;
    // A copy of it in the reactor only while writes wait for room. A socket, not a
    // plain descriptor: its sends pass MSG_NOSIGNAL, where a descriptor's writev to a
    // connection already shut down raises SIGPIPE and ends the program.
    asio::ip::tcp::socket writer{ioContext()};
};

std::shared_ptr<TcpSocket> TcpSocket::create(std::weak_ptr<TcpSocketDelegate> delegate,
                                             std::shared_ptr<DispatchQueue> delegateQueue) {
    // The constructor is private, which std::make_shared could not reach. The object has to be
    // owned by a shared_ptr from the start, since nearly every operation calls shared_from_this().
    return std::shared_ptr<TcpSocket>(new TcpSocket(std::move(delegate), std::move(delegateQueue)));
}

TcpSocket::TcpSocket(std::weak_ptr<TcpSocketDelegate> delegate, std::shared_ptr<DispatchQueue> delegateQueue)
    : impl_(std::make_unique<Impl>()), delegateQueue_(std::move(delegateQueue)), delegate_(std::move(delegate)) {}

// No lock is needed: handlers that touch this state hold a shared_ptr, so none is left when this
// runs. The timers hold weak references and would find nothing; cancelling them only spares the
// wake-ups. A plain connection's receiving thread holds a reference too, so dropping the owner's
// last one does not close such a connection; disconnect() does.
TcpSocket::~TcpSocket() {
    if (connectTimer_) Clock::cancel(connectTimer_);
    for (auto* operations : {&reads_, &writes_})
        for (auto& operation : *operations)
            if (operation.timer) Clock::cancel(operation.timer);
}

// A time-out question reads the delegate under the same mutex when its block runs, so one queued
// before this call goes to the new delegate.
void TcpSocket::setDelegate(std::weak_ptr<TcpSocketDelegate> delegate) {
    std::lock_guard lock(delegateMutex_);
    delegate_ = std::move(delegate);
}

// For callers that do not hold receiveMutex_. The mutex is not recursive, so code already under it
// must use toDelegateLocked().
void TcpSocket::toDelegate(Call call) {
    std::lock_guard lock(receiveMutex_);
    toDelegateLocked(std::move(call));
}

void TcpSocket::toDelegateLocked(Call call) {
    // The function passed along holds the socket, so it outlives calls that are still queued.
    receiver_.handOver(std::move(call), *delegateQueue_,
                       [self = shared_from_this()](std::vector<Call>& calls) { self->callDelegate(calls); });
}

void TcpSocket::callDelegate(std::vector<Call>& calls) {
    Receiver::callDelegate(*delegateQueue_, delegateMutex_, delegate_, *this, calls);
}

// False means that nothing was started and no callback will follow; true means that the outcome
// comes through the delegate. The arguments are checked before the state changes, so a refused
// call leaves an idle socket idle.
bool TcpSocket::connect(const std::string& host, int port, double timeoutSeconds, SocketError* error,
                        std::optional<TlsSettings> tls) {
    auto refuse = [error](std::string why) {
        if (error) *error = SocketError{SocketError::Kind::Refused, 0, std::move(why)};
        return false;
    };
    if (host.empty()) return refuse("no host to connect to");
    // Ports 1 and 65535 pass; 0 and 65536 are refused.
    if (port < 1 || port > 65535) return refuse("invalid port " + std::to_string(port));
    State idle = State::Idle;
    // The exchange is atomic, so of two threads that call connect() at once on an idle socket one
    // wins and the other is refused.
    if (!state_.compare_exchange_strong(idle, State::Connecting)) return refuse("already connected or connecting");
    asio::post(impl_->strand, [self = shared_from_this(), host, port, timeoutSeconds, tls = std::move(tls)]() mutable {
        uint64_t generation;
        {
            std::lock_guard lock(self->receiveMutex_);
            // The first connect makes this 1, its close 2, the next connect 3. A timer or handler
            // that captured 1 then no longer matches and does nothing. The lock is for readers on
            // other threads, since this is written on the strand only.
            generation = ++self->generation_;
        }
        self->startConnect(generation, host, port, timeoutSeconds, std::move(tls));
    });
    return true;
}

void TcpSocket::startConnect(uint64_t generation, std::string host, int port, double timeoutSeconds,
                             std::optional<TlsSettings> tls) {
    // One limit spans the name lookup and the TCP connect together.
    if (timeoutSeconds > 0) {
        // The timer holds the socket weakly, so a pending time-out does not keep an abandoned
        // socket alive.
        connectTimer_ = Clock::scheduleAfter(timeoutSeconds, [weak = weak_from_this(), generation] {
            if (auto self = weak.lock())
                asio::post(self->impl_->strand, [self, generation] {
                    // The timer may have fired just before the connect finished, with this step
                    // still queued behind it. The generation is the same then, so the state has to
                    // be checked too, or an established connection would be closed as timed out.
                    if (generation != self->generation_ || self->state_ != State::Connecting) return;
                    // The timer has fired, so the close must not find its id and cancel it.
                    self->connectTimer_ = 0;
                    self->closeWith(SocketError{SocketError::Kind::TimedOut, 0, "connect timed out"});
                });
        });
    }
    // An address needs no lookup; a name is looked up off the I/O thread, by itself.
    asio::error_code numeric;
    const asio::ip::address address = asio::ip::make_address(host, numeric);
    if (!numeric) return connectToAddresses(generation, host, port, {address.to_string()}, std::move(tls));
    // The lookup also holds the socket weakly, and its answer moves to the strand before it
    // touches any state.
    NameLookup::lookUp(host, [weak = weak_from_this(), generation, host, port, tls = std::move(tls)](
                                 NameLookup::Result result) mutable {
        const auto self = weak.lock();
        if (!self) return;
        asio::post(self->impl_->strand, [self, generation, host, port, result = std::move(result),
                                         tls = std::move(tls)]() mutable {
            // The connect may have timed out or been cancelled during the lookup; the answer then
            // belongs to nobody.
            if (generation != self->generation_) return;
            if (const auto* error = std::get_if<SocketError>(&result)) return self->closeWith(*error);
            self->connectToAddresses(generation, host, port, std::get<std::vector<std::string>>(result),
                                     std::move(tls));
        });
    });
}

void TcpSocket::connectToAddresses(uint64_t generation, const std::string& host, int port,
                                   const std::vector<std::string>& addresses, std::optional<TlsSettings> tls) {
    std::vector<asio::ip::tcp::endpoint> endpoints;
    for (const auto& text : addresses) {
        asio::error_code code;
        const auto address = asio::ip::make_address(text, code);
        // A text that does not parse as an address is skipped; the connect fails only when none is
        // left.
        if (!code) endpoints.emplace_back(address, static_cast<unsigned short>(port));
    }
    if (endpoints.empty()) return closeWith(SocketError{SocketError::Kind::System, 0, "no address for " + host});
    // Keep the lookup's order within each family; the preferred family first.
    bool v4First = preferIPv4_;
    // Comparing the two booleans with > puts the preferred family first. With IPv4 preferred, the
    // order 6a, 4a, 6b, 4b becomes 4a, 4b, 6a, 6b. The sort must be a stable one, or the lookup's
    // order within a family would be lost.
    std::stable_sort(endpoints.begin(), endpoints.end(), [v4First](const auto& a, const auto& b) {
        return (a.address().is_v4() == v4First) > (b.address().is_v4() == v4First);
    });
    // Tries the endpoints one after the other until one accepts. If none does, the error is that
    // of the last attempt.
    asio::async_connect(
        impl_->socket, endpoints,
        asio::bind_executor(impl_->strand, [self = shared_from_this(), generation, host, port, tls = std::move(tls)](
                                               const asio::error_code& connectCode,
                                               const asio::ip::tcp::endpoint& endpoint) {
            if (generation != self->generation_) return;
            if (connectCode) return self->closeWith(errorOf(connectCode));
            // Set before onConnectDone(), because pumpWrites() picks the protocol of the writer
            // from it.
            self->ipv4_ = endpoint.address().is_v4();
            self->onConnectDone(host, port, tls);
        }));
}

// Order matters here: the state and the onConnected call come before any byte is read, so that the
// delegate hears of the connection before its first data.
void TcpSocket::onConnectDone(const std::string& host, int port, std::optional<TlsSettings> tls) {
    // The limit ends with the TCP connect, before any handshake starts.
    if (connectTimer_) {
        Clock::cancel(connectTimer_);
        connectTimer_ = 0;
    }
    state_ = State::Connected;
    toDelegate([host, port](TcpSocketDelegate& delegate, TcpSocket& socket) { delegate.onConnected(socket, host, port); });
    // Before any read: the handshake's bytes are the TLS layer's.
    if (tls) {
        startHandshake(generation_, std::move(*tls));
    } else {
        asio::error_code code;
        // From here Asio neither watches nor owns the descriptor, and closeWith() has to close it
        // through impl_->descriptor. If the release fails, the socket still owns it and is closed
        // there.
        const int descriptor = impl_->socket.release(code);
        if (code) return closeWith(errorOf(code));
        impl_->descriptor = descriptor;
        {
            std::lock_guard lock(writeMutex_);
            // Opens the way for writes on the callers' threads. Writes queued while connecting
            // still count in queuedWrites_, so a new one lines up behind them instead of
            // overtaking them.
            directDescriptor_ = descriptor;
        }
        startReceiving(descriptor);
    }
    // Serves what was queued while connecting. Under TLS both calls return at once, since the
    // handshake is still running, and its handler makes them again.
    pumpReads();
    pumpWrites();
}

void TcpSocket::startReceiving(int descriptor) {
    std::lock_guard lock(receiveMutex_);
    receiveDescriptor_ = descriptor;
    receivePaused_ = false;
    // A thread still making the last connection's calls goes on with this one.
    if (receiver_.running()) return receiver_.wake();
    // Without a wake-up the thread could not be told of a close, so a failure here ends the
    // connection.
    if (!receiver_.open()) return failReceivingLocked(errorOf(asio::error_code(errno, asio::system_category())));
    // The thread holds the socket until it has made the last call after the close.
    std::thread([self = shared_from_this()] { self->receiveLoop(); }).detach();
}

// Each round does one thing: makes the queued calls, ends, or waits and then reads once. Queued
// calls go before the next wait, and the thread ends only when the descriptor is gone and no call
// is left.
void TcpSocket::receiveLoop() {
    setCurrentThreadName(kReceiverThreadName);
    for (;;) {
        std::vector<Call> calls;
        int descriptor = -1;
        int waitMs = -1;
        {
            std::lock_guard lock(receiveMutex_);
            // While borrowed, the borrower takes the calls and reads: this thread waits aside
            // until it is given back.
            if (!receiver_.borrowed()) {
                calls = receiver_.takeCalls();
                if (calls.empty() && receiveDescriptor_ < 0) {
                    // Closed, and every call made.
                    receiver_.end();
                    return;
                }
                // A descriptor of -1 means waiting without watching for bytes, which is how a full
                // buffer stops the reading.
                descriptor = pausedLocked() ? -1 : receiveDescriptor_;
            } else {
                waitMs = receiver_.asideWaitMs();
            }
            // Marked under the same lock under which the descriptor was read. A close that takes
            // the lock next therefore knows of this wait and can see it out before closing.
            if (calls.empty()) receiver_.waitBegins(descriptor, waitMs);
        }
        if (!calls.empty()) {
            // Made without receiveMutex_, so a callback can call read(), write() or takeHeld()
            // without locking up.
            callDelegate(calls);
            continue;
        }
        // While the wait lasts it holds the descriptor: the close signals the wake
        // descriptor and waits for the wait to end before it closes the connection.
        if (!receiver_.wait(descriptor, receiveMutex_, waitMs)) continue;
        std::lock_guard lock(receiveMutex_);
        // A close since the wait took the descriptor away, and may have closed it; a
        // borrower since reads instead.
        if (receiveDescriptor_ == descriptor && !receiver_.borrowed()) receiveLocked(descriptor);
    }
}

// The limit is tested before a read, not during one. With 262144 bytes held the reading pauses;
// with 262143 it goes on, and that one read may add up to 262144 more.
bool TcpSocket::pausedLocked() {
    receivePaused_ = held_.size() >= kHeldBytes;
    return receivePaused_;
}

// Takes turns like receiveLoop(), on the caller's thread: drain the calls, wait, read once. done()
// is called without receiveMutex_, so it may use the socket.
bool TcpSocket::receiveWhileWaiting(const std::function<bool()>& done, double timeoutSeconds) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(std::max(timeoutSeconds, 0.0));
    const int wake = receiving::threadWakeDescriptor();
    uint64_t generation;
    {
        std::lock_guard lock(receiveMutex_);
        // Checked and borrowed under one lock, so two threads cannot both take the reading over.
        if (wake < 0 || receiveDescriptor_ < 0 || !receiver_.borrowable()) return false;
        receiver_.borrow(wake);
        // Remembered because a callback below may see the connection closed and another one
        // opened, perhaps under the same descriptor number. Only the generation tells them apart.
        generation = generation_;
        // On a busy core the peer often runs between the request's write and this
        // wait, and its reply is here already: a read first saves the wait's call.
        if (!pausedLocked()) receiveLocked(receiveDescriptor_);
    }
    for (;;) {
        // Evaluated before the calls are taken, but acted on only when there are none. With a
        // time-out of 0 the read above still counts: if it completed a read, that callback is made
        // first, and the next round returns.
        const bool finished = done() || std::chrono::steady_clock::now() >= deadline;
        std::vector<Call> calls;
        int descriptor;
        {
            std::lock_guard lock(receiveMutex_);
            // The connection borrowed is gone: its last calls, the disconnect's among them,
            // are the receiving thread's, as they would be without a borrower.
            if (receiveDescriptor_ < 0 || generation_ != generation) {
                receiver_.giveBack();
                return true;
            }
            calls = receiver_.takeCalls();
            if (calls.empty() && finished) {
                receiver_.giveBack();
                return true;
            }
            descriptor = pausedLocked() ? -1 : receiveDescriptor_;
            if (calls.empty()) receiver_.waitBegins(descriptor);
        }
        if (!calls.empty()) {
            callDelegate(calls);
            continue;
        }
        // No spin before the sleep: on a busy machine it takes the core from the thread
        // that sends the bytes, and a round trip costs twice as long.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (!receiver_.waitBorrowed(descriptor, wake, static_cast<int>(std::max<int64_t>(left.count(), 0)),
                                    receiveMutex_))
            continue;
        std::lock_guard lock(receiveMutex_);
        if (receiveDescriptor_ == descriptor && generation_ == generation) receiveLocked(descriptor);
    }
}

void TcpSocket::wakeBorrower() {
    std::lock_guard lock(receiveMutex_);
    receiver_.wakeBorrower();
}

void TcpSocket::receiveLocked(int descriptor) {
    // A read into a buffer that waits with nothing held before it takes the bytes
    // from the system itself; else they join the held ones.
    const Operation* waiting = nullptr;
    // The length must be above 0: recv() with a length of 0 returns 0, which below would be taken
    // for the peer's close.
    if (held_.empty() && !reads_.empty() && reads_.front().buffer && reads_.front().maxLength > 0)
        waiting = &reads_.front();
    const ssize_t count =
        waiting ? ::recv(descriptor, waiting->buffer, waiting->maxLength, MSG_DONTWAIT)
                : ::recv(descriptor, held_.spaceFor(kOwnReadBufferSize), kOwnReadBufferSize, MSG_DONTWAIT);
    if (count > 0) {
        // The bytes are already in the owner's buffer, so only the count is passed on.
        if (waiting) finishFrontReadLocked(static_cast<size_t>(count), {});
        else held_.commit(static_cast<size_t>(count));
        // Needed in both cases: to hand out bytes just held, or to start the time-out of the read
        // that is now in front.
        return serveReadsLocked();
    }
    // Nothing to take at the moment, or a signal came in between. The bytes stay with the system,
    // and the caller's loop waits again.
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    // Also while the owner reads nothing: a peer that closes ends the connection now.
    failReceivingLocked(
        errorOf(count == 0 ? asio::error_code(asio::error::eof) : asio::error_code(errno, asio::system_category())));
}

// Runs under receiveMutex_, which closeWith() takes itself, and off the strand, where closeWith()
// must run. Hence the post. Clearing the descriptor at once keeps anyone from reading the failed
// connection again before the close.
void TcpSocket::failReceivingLocked(const SocketError& failure) {
    receiveDescriptor_ = -1;
    asio::post(impl_->strand, [self = shared_from_this(), generation = generation_, failure] {
        if (generation == self->generation_) self->closeWith(failure);
    });
}

// Goes through the strand, so a connect() made earlier has started by the time the close runs, and
// is undone by it. Writes that have not gone out by then are dropped.
void TcpSocket::disconnect() {
    asio::post(impl_->strand, [self = shared_from_this()] { self->closeWith(std::nullopt); });
}

// The strand owns the whole handshake; reads and writes wait behind handshaking_ until it ends.
void TcpSocket::startHandshake(uint64_t generation, TlsSettings settings) {
    auto tls = std::make_shared<TlsSession>(std::move(settings), impl_->socket);
    SSL_CTX* context = tls->context.native_handle();
    SSL_CTX_set_security_level(context, tls->settings.securityLevel);
    // OpenSSL keeps the bare pointer to the settings. It stays valid because the settings live in
    // the session, which the handshake's handler holds.
    SSL_CTX_set_cert_verify_callback(context, verifyTrampoline, &tls->settings);
    // The connection took its verify mode from the context when it was made.
    SSL_set_verify(tls->stream.native_handle(), SSL_VERIFY_PEER, nullptr);
    // The server name indication carries host names only, so an address literal is not sent.
    if (isHostName(tls->settings.serverName))
        SSL_set_tlsext_host_name(tls->stream.native_handle(), tls->settings.serverName.c_str());
    impl_->tls = tls;
    handshaking_ = true;
    tls->stream.async_handshake(asio::ssl::stream_base::client,
                              asio::bind_executor(impl_->strand, [self = shared_from_this(), generation, session = tls](
                                                                   const asio::error_code& code) {
                                  if (generation != self->generation_) return;
                                  self->handshaking_ = false;
                                  if (code) return self->closeWith(errorOf(code, SocketError::Kind::Tls));
                                  // Set before onSecured is handed over, so isSecure() answers
                                  // true inside that callback.
                                  self->secure_ = true;
                                  self->toDelegate([](TcpSocketDelegate& delegate, TcpSocket& socket) {
                                      delegate.onSecured(socket);
                                  });
                                  self->pumpReads();
                                  self->pumpWrites();
                              }));
}

// Example: of 1000 bytes the system takes 600 at once. Those are erased, and the other 400 go to
// the strand as one operation with the same tag, so the owner sees a single onWritten.
void TcpSocket::write(std::vector<uint8_t> data, double timeoutSeconds, long tag, bool reported) {
    {
        // Held across the send for two reasons: writes from several threads do not mix their
        // bytes, and closeWith() needs this mutex before it closes the descriptor, so the number
        // cannot come to mean another connection during the call.
        std::lock_guard lock(writeMutex_);
        // An empty write goes to the strand too and is reported from there, in turn with the
        // others.
        if (directDescriptor_ >= 0 && queuedWrites_ == 0 && !data.empty()) {
            ssize_t sent = ::send(directDescriptor_, data.data(), data.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
            if (sent == static_cast<ssize_t>(data.size())) {
                if (reported)
                    toDelegate([tag](TcpSocketDelegate& delegate, TcpSocket& socket) {
                        delegate.onWritten(socket, tag);
                    });
                return;
            }
            // The rest, or the whole on a full buffer or a failure (the strand's write
            // reports it), in turn.
            if (sent > 0) data.erase(data.begin(), data.begin() + sent);
        }
        // Counted under the same lock as the attempt above, so no later write can slip in front of
        // the remaining bytes.
        ++queuedWrites_;
    }
    asio::post(impl_->strand, [self = shared_from_this(), data = std::move(data), timeoutSeconds, tag,
                                reported]() mutable {
        // Closed meanwhile: the write is dropped without onWritten, and only its count is taken
        // back.
        if (self->state_ == State::Idle) return self->finishQueuedWrites(1);
        Operation operation;
        operation.id = ++self->nextOperationId_;
        operation.tag = tag;
        operation.timeout = timeoutSeconds;
        operation.data = std::move(data);
        operation.reported = reported;
        self->writes_.push_back(std::move(operation));
        self->pumpWrites();
    });
}

// The null buffer marks a read whose bytes are delivered in a vector through onRead.
void TcpSocket::read(double timeoutSeconds, long tag) { readInto(nullptr, 0, 0, timeoutSeconds, tag); }

void TcpSocket::unread(std::vector<uint8_t> data) {
    if (data.empty()) return;
    {
        std::lock_guard lock(receiveMutex_);
        // While this is above 0, readInto() and takeHeld() take no shortcut, so a read made right
        // after the put-back cannot miss these bytes.
        ++queuedReads_;
    }
    asio::post(impl_->strand, [self = shared_from_this(), data = std::move(data)] {
        {
            std::lock_guard lock(self->receiveMutex_);
            // The count drops and the bytes go in under one lock. Otherwise a read could slip
            // between the two and get later bytes first.
            --self->queuedReads_;
            if (self->state_ == State::Idle) return;
            self->held_.prepend(data);
        }
        self->pumpReads();
    });
}

// Two ways in: straight into the line when a plain connection is being received and nothing is on
// its way through the strand, else by the strand. Under TLS or while still connecting it is the
// strand's way.
void TcpSocket::readInto(uint8_t* buffer, size_t offset, size_t maxLength, double timeoutSeconds, long tag) {
    Operation operation;
    operation.tag = tag;
    operation.timeout = timeoutSeconds;
    operation.buffer = buffer ? buffer + offset : nullptr;
    operation.maxLength = maxLength;
    {
        // The receiving thread serves a plain connection's reads: the strand would
        // only put this one in their line, its thread woken for each read (a pipe
        // reads again after every packet). A close or a failure lets the receiving
        // thread's descriptor go under this lock before the reads are emptied.
        std::lock_guard lock(receiveMutex_);
        if (receiveDescriptor_ >= 0 && queuedReads_ == 0) {
            // The counter is atomic because ids are drawn here on any thread and on the strand as
            // well.
            operation.id = ++nextOperationId_;
            reads_.push_back(std::move(operation));
            // May finish the read at once from held bytes; the callback is then only handed over,
            // not made inside this call.
            serveReadsLocked();
            if (receivePaused_ && held_.size() < kHeldBytes) receiver_.wake();
            return;
        }
        ++queuedReads_;
    }
    asio::post(impl_->strand, [self = shared_from_this(), operation = std::move(operation)]() mutable {
        // No connection to read from: the read is dropped without a callback.
        if (self->state_ == State::Idle) {
            std::lock_guard lock(self->receiveMutex_);
            --self->queuedReads_;
            return;
        }
        operation.id = ++self->nextOperationId_;
        {
            std::lock_guard lock(self->receiveMutex_);
            --self->queuedReads_;
            self->reads_.push_back(std::move(operation));
        }
        self->pumpReads();
    });
}

// Example: with 300000 bytes held, taking 10000 leaves 290000, and the reading stays paused.
// Taking 30000 more leaves 260000, below 262144, and it resumes.
size_t TcpSocket::takeHeld(uint8_t* buffer, size_t maxLength) {
    std::lock_guard lock(receiveMutex_);
    // An earlier read or put-back comes first: it is served in turn, on the strand.
    if (!reads_.empty() || queuedReads_ > 0 || held_.empty()) return 0;
    const bool wasFull = held_.size() >= kHeldBytes;
    const size_t count = held_.take(buffer, maxLength);
    if (wasFull) resumeReceivingLocked();
    return count;
}

// Leaves receivePaused_ as it is; the reading thread works it out anew in pausedLocked() once
// woken.
void TcpSocket::resumeReceivingLocked() {
    if (held_.size() >= kHeldBytes) return;
    if (receivePaused_) return receiver_.wake();
    // Over TLS the strand reads, and stopped at the limit.
    if (secure_) asio::post(impl_->strand, [self = shared_from_this()] { self->pumpReads(); });
}

// Reads handshaking_, which belongs to the strand, so ask this only there.
bool TcpSocket::ioReady() const { return state_ == State::Connected && !handshaking_; }

// Called after whatever may let reads move on: a connect, a handshake, a new read, a put-back,
// arrived bytes, freed room. Calling it once too often does no harm.
void TcpSocket::pumpReads() {
    if (!ioReady()) return;
    std::lock_guard lock(receiveMutex_);
    serveReadsLocked();
    if (!impl_->tls) {
        // The receiving thread reads; one that stopped at the limit goes on.
        if (receivePaused_ && held_.size() < kHeldBytes) receiver_.wake();
        return;
    }
    // One TLS read at a time, since each of them fills the same readBuffer_. At the limit none is
    // started, and resumeReceivingLocked() calls back here once there is room.
    if (readInFlight_ || held_.size() >= kHeldBytes) return;
    readInFlight_ = true;
    readBuffer_.resize(kOwnReadBufferSize);
    impl_->tls->stream.async_read_some(
        asio::buffer(readBuffer_),
        asio::bind_executor(impl_->strand, [self = shared_from_this(), generation = generation_, tls = impl_->tls](
                                               const asio::error_code& code, size_t count) {
            self->onBytesReceived(generation, code, count);
        }));
}

// Example: 1500 bytes are held, and the line has a read into a 1000-byte buffer and then two reads
// without one. The first gets 1000, the second the other 500, and the third waits with its
// time-out running.
void TcpSocket::serveReadsLocked() {
    while (!reads_.empty()) {
        Operation& front = reads_.front();
        // A read into a buffer of length 0 needs no bytes and finishes at once with a count of 0,
        // whatever is held.
        const bool emptyTarget = front.buffer && front.maxLength == 0;
        if (held_.empty() && !emptyTarget) break;
        if (front.buffer) {
            finishFrontReadLocked(held_.take(front.buffer, front.maxLength), {});
        } else {
            std::vector<uint8_t> data = held_.takeAll();
            finishFrontReadLocked(data.size(), std::move(data));
        }
    }
    // A read's time-out starts when it reaches the front with nothing to give it, not when it was
    // made. The flag keeps later passes from starting it again.
    if (!reads_.empty() && !reads_.front().waiting) {
        Operation& waiting = reads_.front();
        waiting.waiting = true;
        waiting.started = Clock::monotonic();
        armTimer(waiting, true, waiting.timeout);
    }
}

// The callback is handed over under the lock under which the read leaves the line, so callbacks
// keep the order of the reads.
void TcpSocket::finishFrontReadLocked(size_t count, std::vector<uint8_t> data) {
    Operation finished = std::move(reads_.front());
    reads_.pop_front();
    // If the timer has already fired, onTimerDue() finds another id in front, or none, and does
    // nothing.
    if (finished.timer) Clock::cancel(finished.timer);
    if (finished.buffer)
        return toDelegateLocked([count, tag = finished.tag](TcpSocketDelegate& delegate, TcpSocket& socket) {
            delegate.onReadInto(socket, count, tag);
        });
    toDelegateLocked([data = std::move(data), tag = finished.tag](TcpSocketDelegate& delegate, TcpSocket& socket) {
        delegate.onRead(socket, data, tag);
    });
}

void TcpSocket::onBytesReceived(uint64_t generation, const std::error_code& code, size_t count) {
    // Comes before readInFlight_ is touched: by now that flag may belong to a read of the next
    // connection.
    if (generation != generation_) return;
    readInFlight_ = false;
    // Also while the owner reads nothing: a peer that closes ends the connection now.
    if (code) return closeWith(errorOf(code));
    {
        std::lock_guard lock(receiveMutex_);
        held_.append(readBuffer_.data(), count);
    }
    // Hands the new bytes out and starts the next read, which keeps a TLS connection reading.
    pumpReads();
}

// One write at a time: async_write may send in several pieces, and two running together would mix
// theirs.
void TcpSocket::pumpWrites() {
    if (!ioReady() || writeInFlight_ || writes_.empty()) return;
    // The reference and its data stay valid while the write runs, because adding to the back of a
    // deque does not move its elements.
    Operation& operation = writes_.front();
    writeInFlight_ = true;
    operation.started = Clock::monotonic();
    armTimer(operation, false, operation.timeout);
    auto done = asio::bind_executor(
        impl_->strand, [self = shared_from_this(), generation = generation_, tls = impl_->tls](
                           const asio::error_code& code, size_t) {
            if (generation != self->generation_) return;
            self->writeInFlight_ = false;
            if (code) return self->closeWith(errorOf(code));
            Operation finished = std::move(self->writes_.front());
            self->writes_.pop_front();
            if (self->writes_.empty() && self->impl_->writer.is_open()) {
                asio::error_code ignored;
                self->impl_->writer.close(ignored);
            }
            if (finished.timer) Clock::cancel(finished.timer);
            if (finished.reported)
                self->toDelegate([tag = finished.tag](TcpSocketDelegate& delegate, TcpSocket& socket) {
                    delegate.onWritten(socket, tag);
                });
            // Lowered only after onWritten was handed over. A direct write can go out once the
            // count is 0, and its callback must not come before this one.
            self->finishQueuedWrites(1);
            self->pumpWrites();
        });
    if (impl_->tls) return asio::async_write(impl_->tls->stream, asio::buffer(operation.data), std::move(done));
    if (!impl_->writer.is_open()) {
        asio::error_code code;
        // A second descriptor for the same connection, so Asio can wait for room on it and close
        // it without ending the connection.
        const int copy = ::dup(impl_->descriptor);
        if (copy >= 0) impl_->writer.assign(ipv4_ ? asio::ip::tcp::v4() : asio::ip::tcp::v6(), copy, code);
        if (copy < 0 || code) {
            // When assign() fails, the writer has not taken the copy over, so it is closed here.
            if (copy >= 0) ::close(copy);
            writeInFlight_ = false;
            return closeWith(errorOf(copy < 0 ? asio::error_code(errno, asio::system_category()) : code));
        }
    }
    asio::async_write(impl_->writer, asio::buffer(operation.data), std::move(done));
}

void TcpSocket::finishQueuedWrites(size_t count) {
    std::lock_guard lock(writeMutex_);
    // Clamped because the count is unsigned and would wrap round below 0.
    queuedWrites_ -= std::min(count, queuedWrites_);
}

// Does not touch operation.started, so an extension adds up: a read given 10 seconds and then 5
// more is asked about again with about 15 elapsed.
void TcpSocket::armTimer(Operation& operation, bool isRead, double seconds) {
    if (seconds <= 0) return;
    operation.timer = Clock::scheduleAfter(
        seconds, [weak = weak_from_this(), generation = generation_, id = operation.id, isRead] {
            if (auto self = weak.lock())
                asio::post(self->impl_->strand,
                           [self, generation, id, isRead] { self->onTimerDue(generation, id, isRead); });
        });
}

// Goes from the strand to the delegate queue and back, since the delegate is asked on its own
// queue. The read or write may finish in between, so generation and id are checked again on
// return. Comparing the front alone is enough: only a front operation has a timer.
void TcpSocket::onTimerDue(uint64_t generation, uint64_t operationId, bool isRead) {
    std::lock_guard lock(receiveMutex_);
    auto& operations = isRead ? reads_ : writes_;
    if (generation != generation_ || operations.empty() || operations.front().id != operationId) return;
    Operation& operation = operations.front();
    operation.timer = 0;
    double elapsed = Clock::monotonic() - operation.started;
    delegateQueue_->async([self = shared_from_this(), generation, operationId, isRead, elapsed, tag = operation.tag,
                           done = operation.bytesDone] {
        std::shared_ptr<TcpSocketDelegate> delegate;
        {
            // Held only to fetch the delegate, not while asking it, so the answer may itself call
            // setDelegate().
            std::lock_guard lock(self->delegateMutex_);
            delegate = self->delegate_.lock();
        }
        // Without a delegate nobody can grant more time, so the operation times out.
        double extra = 0;
        if (delegate)
            extra = isRead ? delegate->shouldTimeoutRead(*self, tag, elapsed, done)
                           : delegate->shouldTimeoutWrite(*self, tag, elapsed, done);
        asio::post(self->impl_->strand, [self, generation, operationId, isRead, extra] {
            {
                std::lock_guard lock(self->receiveMutex_);
                auto& pending = isRead ? self->reads_ : self->writes_;
                if (generation != self->generation_ || pending.empty() || pending.front().id != operationId) return;
                if (extra > 0) return self->armTimer(pending.front(), isRead, extra);
            }
            // Outside the block above, because closeWith() locks receiveMutex_ itself.
            self->closeWith(SocketError{SocketError::Kind::TimedOut, 0, isRead ? "read timed out" : "write timed out"});
        });
    });
}

// The one way back to idle. The steps go in this order: stop direct writes, stop the reading and
// wait it out, make old handlers stale, close the descriptors, and only then tell the delegate.
void TcpSocket::closeWith(std::optional<SocketError> error) {
    // The first cause wins: a second close of the same connection ends here, so onDisconnected
    // comes once.
    if (state_ == State::Idle) return;
    if (connectTimer_) {
        Clock::cancel(connectTimer_);
        connectTimer_ = 0;
    }
    {
        // No write on the caller's thread from here on: the descriptor closes below.
        std::lock_guard lock(writeMutex_);
        directDescriptor_ = -1;
        // Takes off just the writes that are in line. Of 3 counted with 2 in writes_, 1 remains;
        // that one is still on its way through the strand and is taken off there.
        queuedWrites_ -= std::min(writes_.size(), queuedWrites_);
    }
    {
        std::unique_lock lock(receiveMutex_);
        for (auto* operations : {&reads_, &writes_}) {
            for (auto& operation : *operations)
                if (operation.timer) Clock::cancel(operation.timer);
            operations->clear();
        }
        // Bytes the owner has not read by now are lost with the connection.
        held_.clear();
        if (receiveDescriptor_ >= 0) {
            receiveDescriptor_ = -1;
            receiver_.wakeAll();
        }
        // The descriptor closes below: no wait of the receiving thread may hold it then.
        receiver_.awaitNoWait(lock);
        // Handlers aborted by the closes below run later, find another number and leave the next
        // connection alone.
        ++generation_;
    }
    asio::error_code ignored;
    impl_->socket.close(ignored);
    impl_->writer.close(ignored);
    // Set to -1 in the same step, so a second close cannot hit a number the system has given out
    // again.
    if (impl_->descriptor >= 0) ::close(std::exchange(impl_->descriptor, -1));
    impl_->tls.reset();
    handshaking_ = readInFlight_ = writeInFlight_ = false;
    secure_ = false;
    // Comes before the callback is handed over, so the delegate can call connect() from inside
    // onDisconnected.
    state_ = State::Idle;
    toDelegate([error = std::move(error)](TcpSocketDelegate& delegate, TcpSocket& socket) {
        delegate.onDisconnected(socket, error);
    });
}

// The descriptor is good only inside the block: closing also happens on the strand and so cannot
// overlap it, but may follow at once.
void TcpSocket::performWithDescriptor(const std::function<void(int descriptor, bool ipv4)>& block) {
    auto run = [this, &block] {
        // A plain connection's descriptor is looked for first, since Asio's socket is empty once
        // it was released. Under TLS the socket still has it.
        int descriptor = state_ != State::Connected ? -1
                         : impl_->descriptor >= 0 ? impl_->descriptor
                         : impl_->socket.is_open() ? impl_->socket.native_handle()
                                                   : -1;
        block(descriptor, ipv4_);
    };
    // Waiting here for the strand from the strand itself would never end.
    if (impl_->strand.running_in_this_thread()) return run();
    std::promise<void> done;
    // Capturing the locals by reference works because this function does not return before the
    // block has run.
    asio::post(impl_->strand, [&run, &done] {
        run();
        done.set_value();
    });
    done.get_future().wait();
}

}  // namespace tovik::kit::net
