// The engine's UDP socket: start and stop, IP QoS marking, the mode changes that
// open or close it, and the socket's bookkeeping callbacks.
#include "transport/Server.h"

#include "kit/log/Log.h"
#include "kit/net/TypeOfService.h"

namespace tovik {

// Opens the engine's socket, binds it and starts receiving, with engineSync_ held throughout. That
// lock must be recursive, because enableUdpSocketVoiceTrafficClass takes it again on the same
// thread.
void Server::startAsyncUdpSocket() {
    std::lock_guard lock(engineSync_);
    if (socketUdp_) {
        // A second socket could not bind the same fixed port while the first is
        // open, and the first would stay open unowned: close it first.
        TLOG_ERROR("[SVR] Tried to start UDP socket twice twice");
        // The delegate goes first, so that the closing of this socket is no longer reported to the
        // server.
        socketUdp_->setDelegate({});
        socketUdp_->close();
        socketUdp_.reset();
        setRlAddr(addrRl_);
    }
    if (tcpOnly_) {
        TLOG_ERROR("[SVR] Don't start UDP socket in TCP only mode");
        sendRlka_ = !tcpOnly_;
        return;
    }
    TLOG_INFO("[SVR] started listening for udp notifications");
    udpSocketQueue_ = kit::DispatchQueue::makeSerial(kUdpQueueName);
    auto socket = kit::net::UdpSocket::create(weak_from_this(), udpSocketQueue_);
    kit::net::SocketError error;
    if (!socket->bind(defaultClientPort_, &error)) {
        // The engine goes on over the pipe; the next start, foreground or mode change tries again.
        TLOG_ERROR("[SVR] Error when binding socket: {}", error.description());
        return;
    }
    // Stored before the marking, which works on the member and would find no socket otherwise.
    socketUdp_ = socket;
    enableUdpSocketVoiceTrafficClass(enableIPQoS_);
    localPort_ = socket->localPort();
    localAddress_ = std::make_shared<NetworkAddress>();
    localAddress_->setHost(socket->localHost());
    localAddress_->setPort(socket->localPort());
    // A socket that is bound but cannot receive is given up whole, so that openUdpSocket does not
    // hand it out.
    if (!socket->beginReceiving(&error)) {
        TLOG_ERROR("[SVR] Error when starting to receive: {}", error.description());
        socket->setDelegate({});
        socket->close();
        socketUdp_.reset();
        return;
    }
    TLOG_INFO("[SVR] Listening on port: {}", localPort_.load());
    setRlAddr(addrRl_);
    sendRlka_ = !tcpOnly_;
}

void Server::stopUdpSocket() {
    std::lock_guard lock(engineSync_);
    if (!socketUdp_) return;
    TLOG_INFO("[SVR] Stop: closing UDP socket");
    socketUdp_->setDelegate({});
    socketUdp_->close();
    socketUdp_.reset();
    udpSocketQueue_.reset();
    setRlAddr(addrRl_);
}

// The caller shares ownership, so the socket object outlives a stop on another thread, though it
// may be closed by then. Null means that there is no UDP at the moment.
std::shared_ptr<kit::net::UdpSocket> Server::openUdpSocket() const {
    std::lock_guard lock(engineSync_);
    return socketUdp_ && !socketUdp_->isClosed() ? socketUdp_ : nullptr;
}

void Server::enableUdpSocketVoiceTrafficClass(bool enable) {
    std::lock_guard lock(engineSync_);
    if (!socketUdp_) return;
    socketUdp_->performWithDescriptor([enable](int descriptor, bool ipv4) {
        // Only an open IPv4 descriptor is marked.
        if (descriptor < 0 || !ipv4) return;
        kit::net::setTypeOfService(descriptor, enable ? QAsyncSocket::kVoiceTypeOfService : 0, "UDP");
    });
}

void Server::enableIPQoS(bool enable) {
    // The exchange stores the new value and compares the old one in a single step, so of two equal
    // calls at once only one goes on to mark the sockets.
    if (enableIPQoS_.exchange(enable) == enable) return;
    performOnEngine([this, enable] {
        std::lock_guard lock(engineSync_);
        enableUdpSocketVoiceTrafficClass(enable);
        if (auto pipe = socketTcpPipe()) pipe->enableVoiceTrafficClass(enable);
    });
}

// Leaving TCP-only mode in the background changes the flags only; the socket is opened later by
// onForeground.
void Server::setTcpOnly(bool tcpOnly, bool isBackground) {
    TLOG_DEBUG("[SVR] setTcpOnly: {} background: {}", tcpOnly, isBackground);
    if (tcpOnly == tcpOnly_) return;
    tcpOnly_ = tcpOnly;
    tcpMode_ = true;
    sendRlka_ = !tcpOnly;
    resetTimeouts();
    if (tcpOnly) {
        performOnEngine([this] { stopUdpSocket(); });
        return;
    }
    if (isBackground) return;
    performOnEngine([this] { startAsyncUdpSocket(); });
}

void Server::onBackground() {
    sendRlka_ = false;
    // The next bind asks for the port in use now: a socket that got 51000 comes back on 51000. A
    // negative port is not taken over.
    if (localPort_ >= 0) defaultClientPort_ = localPort_.load();
    performOnEngine([this] { stopUdpSocket(); });
}

void Server::onForeground() {
    // In TCP-only mode this opens nothing, since startAsyncUdpSocket checks the mode itself.
    performOnEngine([this] { startAsyncUdpSocket(); });
}

void Server::onSent(kit::net::UdpSocket&, long) { TLOG_VERBOSE("[SVR] didSendDataWithTag Entry"); }

void Server::onNotSent(kit::net::UdpSocket&, long, const kit::net::SocketError&) {}

void Server::onClosed(kit::net::UdpSocket&, const std::optional<kit::net::SocketError>&) {
    TLOG_INFO("[SVR] onUdpSocketDidClose Entry");
}

}  // namespace tovik
