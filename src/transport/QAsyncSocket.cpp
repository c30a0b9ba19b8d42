/*
 * Puts blocking calls on top of an asynchronous TCP socket. A caller obtains a tag from syncho_,
 * starts the operation and waits on the tag; the socket's callbacks, which run on the runner
 * queue, signal it with or without a byte count. Tags are issued and released on that same queue,
 * which orders them against connects and disconnects. A disconnect wakes every waiter, and what
 * the delegate hears comes from the same callbacks. The address, trust manager and delegate are
 * guarded by mutex_, the flags are atomics.
 */
#include "transport/QAsyncSocket.h"

#include "kit/log/Log.h"
#include "kit/net/TypeOfService.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cstdio>

namespace tovik {

namespace {

// The key under which each socket marks its runner queue.
const char kRunnerKey = 0;

}  // namespace

// Built in two steps because the inner socket takes this object as its delegate, and no shared
// pointer to it exists yet inside the constructor. Until create() returns nobody else holds the
// object, so delegate_ is set without the lock.
std::shared_ptr<QAsyncSocket> QAsyncSocket::create(std::weak_ptr<QAsyncSocketDelegate> delegate) {
    std::shared_ptr<QAsyncSocket> made(new QAsyncSocket());
    made->delegate_ = std::move(delegate);
    made->socket_ = kit::net::TcpSocket::create(made, made->runner_.queue());
    return made;
}

QAsyncSocket::QAsyncSocket() { runner_.queue()->setSpecific(&kRunnerKey, this); }

QAsyncSocket::~QAsyncSocket() {
    if (!socket_) return;
    // The delegate goes first, so the disconnect has no half-destroyed object to call back.
    socket_->setDelegate({});
    socket_->disconnect();
}

void QAsyncSocket::setDelegate(std::weak_ptr<QAsyncSocketDelegate> delegate) {
    std::lock_guard lock(mutex_);
    delegate_ = std::move(delegate);
}

std::shared_ptr<QAsyncSocketDelegate> QAsyncSocket::delegate() const {
    std::lock_guard lock(mutex_);
    return delegate_.lock();
}

std::optional<NetworkAddress> QAsyncSocket::remoteAddr() const {
    std::lock_guard lock(mutex_);
    return remoteAddr_;
}

std::string QAsyncSocket::name() const {
    auto address = remoteAddr();
    return address ? address->toString() : std::string("<no address>");
}

// All sockets share the key but each stores its own address under it, so another socket's runner
// queue answers false here and may make blocking calls on this one.
bool QAsyncSocket::isOnRunner() const { return kit::DispatchQueue::getSpecific(&kRunnerKey) == this; }

bool QAsyncSocket::connectTo(const NetworkAddress& address, kit::net::SocketError* error) {
    return connectWith(address, 0, error);
}

bool QAsyncSocket::connectTo(const NetworkAddress& address, double timeoutSeconds, kit::net::SocketError* error) {
    return connectWith(address, timeoutSeconds, error);
}

bool QAsyncSocket::connectWith(const NetworkAddress& address, double timeoutSeconds, kit::net::SocketError* error) {
    if (isOnRunner()) {
        TLOG_ERROR("{} connectTo: refused on the socket's own queue, it would wait for itself", address.toString());
        if (error) *error = {kit::net::SocketError::Kind::Refused, 0, "blocking connect on the socket's queue"};
        return false;
    }
    {
        // The trust manager must be in place before the connect starts, since the handshake's
        // verifyPeer reads tm_ on another thread and refuses the peer when it is empty.
        std::lock_guard lock(mutex_);
        remoteAddr_ = address;
        tm_.emplace(address.tlsRealm());
    }
    long tag = 0;
    runner_.runSync([&] {
        tag = syncho_.nextTag();
        // Stored before the connect starts, so that even an immediate callback signals the tag
        // this thread is about to wait for.
        connectTag_ = tag;
    });
    std::optional<kit::net::TlsSettings> tls;
    if (address.tls()) {
        tls.emplace();
        tls->securityLevel = kTlsSecurityLevel;
        tls->serverName = address.host();
        // Captures a weak pointer: the inner socket receives this function, and a strong one could
        // keep its owner alive through its own member. If the owner is gone, the peer is refused.
        tls->verifyPeer = [weak = weak_from_this()](X509_STORE_CTX* handshake) {
            auto self = weak.lock();
            if (!self) return false;
            std::lock_guard lock(self->mutex_);
            return self->tm_ && self->tm_->checkTrust(handshake);
        };
    }
    // A connect that could not start brings no callback, so waiting for it could block for good.
    // Otherwise the wait ends on success, after the handshake for TLS, or on a disconnect, and
    // connected_ tells which it was.
    if (socket_->connect(address.host(), address.port(), timeoutSeconds, error, std::move(tls))) syncho_.wait(tag);
    runner_.runSync([&] { syncho_.releaseTag(tag); });
    return connected_;
}

void QAsyncSocket::disconnect() { socket_->disconnect(); }

void QAsyncSocket::writeData(std::vector<uint8_t> data, double timeoutSeconds, long tag) {
    // Only an issued tag may be waited for: the writes of the others (the pipe's
    // packets, 0) need no callback.
    socket_->write(std::move(data), timeoutSeconds, tag, syncho_.isIssued(tag));
}

void QAsyncSocket::readDataWithTimeout(double timeoutSeconds, long tag) { socket_->read(timeoutSeconds, tag); }

int64_t QAsyncSocket::syncRead(uint8_t* buffer, int64_t maxLength, double timeoutSeconds) {
    if (!connected_) return -1;
    if (isOnRunner()) {
        TLOG_ERROR("{} syncRead: refused on the socket's own queue, it would wait for itself", name());
        return -1;
    }
    size_t wanted = maxLength < 0 ? 0 : static_cast<size_t>(maxLength);
    // Bytes already held are handed over without a tag or a trip to the runner queue. Zero taken
    // means nothing was there, and the call goes on to wait.
    if (wanted > 0)
        if (const size_t taken = socket_->takeHeld(buffer, wanted)) return static_cast<int64_t>(taken);
    long tag = 0;
    // Issued only while connected: a disconnect that comes later wakes the tag, one
    // that came earlier left connected_ false (both run on the runner queue).
    runner_.runSync([&] {
        if (connected_) tag = syncho_.nextTag();
    });
    if (tag == 0) return -1;
    // The bytes are written straight into the caller's buffer, which stays valid because this
    // thread is parked until the tag is signalled.
    socket_->readInto(buffer, 0, wanted, timeoutSeconds, tag);
    syncho_.wait(tag);
    std::optional<int64_t> result = syncho_.getResult(tag);
    runner_.runSync([&] { syncho_.releaseTag(tag); });
    // A disconnect wakes the tag without a count, which leaves no result and becomes -1.
    int64_t count = result.value_or(-1);
    // Keeps the answer within the requested length: for a wanted 100 and a reported 120, the
    // caller gets 100.
    if (wanted > 0 && count > static_cast<int64_t>(wanted)) {
        std::fprintf(stderr, "%s XXXXXXXXXX Read data overflow: %lld > %lld\n", name().c_str(),
                     static_cast<long long>(count), static_cast<long long>(wanted));
        return static_cast<int64_t>(wanted);
    }
    return count;
}

bool QAsyncSocket::receiveWhileWaiting(const std::function<bool()>& done, double timeoutSeconds) {
    return !isOnRunner() && socket_->receiveWhileWaiting(done, timeoutSeconds);
}

void QAsyncSocket::enableVoiceTrafficClass(bool enable) {
    socket_->performWithDescriptor([this, enable](int descriptor, bool ipv4) {
        // The wish is stored before the connection is tested, so a call made while disconnected
        // still counts: onConnected() applies it later.
        enableIPQoS_ = enable;
        if (descriptor < 0 || !ipv4 || !socket_->isConnected()) return;
        kit::net::setTypeOfService(descriptor, enable ? kVoiceTypeOfService : 0, "TCP");
    });
}

void QAsyncSocket::applyNoDelay() {
    socket_->performWithDescriptor([this](int descriptor, bool) {
        // Backgrounding for VoIP is the platform's; a desktop socket needs nothing for it.
        TLOG_DEBUG("{} enabled VoIP: {}", name(), "Success");
        // Stays -1 without a descriptor, so that case is logged as an error too. TCP_NODELAY turns
        // off Nagle's algorithm, which would hold small packets back to merge them.
        int result = -1;
        if (descriptor >= 0) {
            int one = 1;
            result = setsockopt(descriptor, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        }
        if (result == 0) TLOG_VERBOSE("Set TCP_NODELAY");
        else TLOG_ERROR("Error setting TCP_NODELAY: {}", result);
    });
}

// The flag is set before the signal, because the woken connectWith() returns connected_ as its
// answer.
void QAsyncSocket::signalConnected(bool connected) {
    connected_ = connected;
    syncho_.signal(connectTag_);
}

void QAsyncSocket::onConnected(kit::net::TcpSocket&, const std::string& host, int port) {
    std::optional<NetworkAddress> address = remoteAddr();
    bool tls = address && address->tls();
    TLOG_INFO("{} didConnectToHost using {} {}", name(), socket_->isIPv6() ? "IPv6" : "IPv4", tls ? "TLS" : "");
    if (voip_) applyNoDelay();
    if (enableIPQoS_) enableVoiceTrafficClass(true);
    // A TLS connection is up once secured (the handshake started with the connect).
    if (!tls) signalConnected(true);
    // With TLS the delegate is told at the TCP connect, before onSecured(), so isConnected() can
    // still be false in this callback.
    if (auto target = delegate()) target->onSocketDidConnectToHost(*this, host, port);
}

void QAsyncSocket::onSecured(kit::net::TcpSocket&) { signalConnected(true); }

void QAsyncSocket::onRead(kit::net::TcpSocket&, const std::vector<uint8_t>& data, long tag) {
    syncho_.signal(tag, static_cast<int64_t>(data.size()));
    if (auto target = delegate()) target->onSocketDidReadData(*this, data, tag);
}

void QAsyncSocket::onReadInto(kit::net::TcpSocket&, size_t count, long tag) {
    syncho_.signal(tag, static_cast<int64_t>(count));
}

void QAsyncSocket::onWritten(kit::net::TcpSocket&, long tag) { syncho_.signal(tag); }

double QAsyncSocket::shouldTimeoutRead(kit::net::TcpSocket&, long tag, double elapsed, size_t bytesDone) {
    auto target = delegate();
    return target ? target->onSocketShouldTimeoutRead(*this, tag, elapsed, bytesDone) : 0;
}

double QAsyncSocket::shouldTimeoutWrite(kit::net::TcpSocket&, long tag, double elapsed, size_t bytesDone) {
    auto target = delegate();
    return target ? target->onSocketShouldTimeoutWrite(*this, tag, elapsed, bytesDone) : 0;
}

void QAsyncSocket::onDisconnected(kit::net::TcpSocket&, const std::optional<kit::net::SocketError>& error) {
    // connected_ turns false before all tags are woken. A syncRead() that asks for a tag
    // afterwards sees false and gets none, while one issued earlier is woken here, so no reader is
    // left waiting.
    signalConnected(false);
    syncho_.signalAll();
    if (!error || error->kind == kit::net::SocketError::Kind::PeerClosed)
        TLOG_DEBUG("{} socketDidDisconnect, with error {}", name(), error ? error->description() : "(null)");
    else
        TLOG_ERROR("{} socketDidDisconnect, with error {}", name(), error->description());
    if (auto target = delegate()) target->onSocketDidDisconnect(*this);
}

}  // namespace tovik
