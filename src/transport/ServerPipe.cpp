// The TCP pipe to the current supernode (installed by sign-in, read here, lost on
// its disconnect) and the relay address.
#include "transport/Server.h"

#include "kit/log/Log.h"
#include "wire/ProtocolParser.h"

namespace tovik {

std::shared_ptr<QAsyncSocket> Server::socketTcpPipe() const {
    std::lock_guard lock(tcpPipeSync_);
    return socketTcpPipe_;
}

// Installs a new pipe or, given null, just clears the current one. A new pipe turns on TCP mode,
// gets a fresh parser if there was one, and only then starts reading, so its first bytes cannot
// reach the old parser.
void Server::setSocketTcpPipe(std::shared_ptr<QAsyncSocket> socket) {
    {
        // This lock is released before engineSync_ is taken below. onSocketDidDisconnect takes
        // engineSync_ first and this one inside it, so nesting them the other way round here could
        // deadlock.
        std::lock_guard lock(tcpPipeSync_);
        if (socketTcpPipe_)
            TLOG_DEBUG("[SVR] setSocketTcpPipe: we already have a [tcpPipe {}] newSocket: {}",
                       static_cast<const void*>(socketTcpPipe_.get()), static_cast<const void*>(socket.get()));
        socketTcpPipe_ = socket;
        if (!socket) return;
        tcpMode_ = true;
    }
    {
        // A new pipe is a new byte stream: half a packet of the old one must not
        // run into its first packet.
        std::lock_guard lock(engineSync_);
        if (tcpPipeParser_) tcpPipeParser_ = std::make_shared<ProtocolParser>();
    }
    socket->enableVoiceTrafficClass(enableIPQoS_);
    socket->readDataWithTimeout(-1, kPipeTag);
    if (auto sink = events()) sink->onServerTcpSocketChanged();
}

void Server::setRlAddr(const std::shared_ptr<NetworkAddress>& address) {
    std::lock_guard lock(engineSync_);
    // A missing or invalid address leaves the previous relay and its socket in place; the monitor
    // is told in either case.
    if (address && address->isValidClientAddress()) {
        addrRl_ = address;
        // Stores the UDP socket of this moment; if socketUdp_ is replaced later, relay checks keep
        // this one until the next valid address.
        socketRlka_ = socketUdp_;
    }
    keepAlive_.onRelayAddressSet(kit::Clock::nowSinceReferenceDate());
}

void Server::onSocketDidConnectToHost(QAsyncSocket&, const std::string& host, int port) {
    TLOG_INFO("[SVR] TCP didConnectToHost:{} Port:{}", host, port);
    // The read starts on the installed pipe, not on the socket that reported the connection; with
    // no pipe installed nothing happens.
    if (auto pipe = socketTcpPipe()) pipe->readDataWithTimeout(-1, kPipeTag);
}

void Server::onSocketDidDisconnect(QAsyncSocket& socket) {
    TLOG_INFO("[SVR] TCP onSocketDidDisconnect Entry");
    bool lost = false;
    {
        std::lock_guard lock(engineSync_);
        auto pipe = socketTcpPipe();
        if (!pipe) return;
        // A replaced socket may report its end late. Without this comparison that report would
        // clear its successor and cause a needless reconnect.
        if (pipe.get() != &socket) {
            TLOG_INFO("[SVR] TCP onSocketDidDisconnect - this [{}] is not our current socket [{}] continue on!",
                      static_cast<const void*>(&socket), static_cast<const void*>(pipe.get()));
            return;
        }
        setSocketTcpPipe(nullptr);
        double now = kit::Clock::nowSinceReferenceDate();
        TLOG_INFO("[SVR] TCP onSocketDidDisconnect - Calling onReconnetRequired - lastDisconnect: {} seconds ago",
                  now - lastTcpDisconnect_);
        lastTcpDisconnect_ = now;
        lost = true;
    }
    // Called once engineSync_ is released, so the sink can call back into the engine or wait for
    // another thread that needs the lock.
    if (auto sink = events(); sink && lost) sink->onReconnectRequired();
}

double Server::onSocketShouldTimeoutRead(QAsyncSocket&, long, double, size_t) {
    TLOG_INFO("[SVR] TCP shouldTimeoutReadWithTag Entry");
    // The answer is the same for each read, whatever its tag, elapsed time or byte count.
    return kPipeTimeoutExtension;
}

double Server::onSocketShouldTimeoutWrite(QAsyncSocket&, long, double, size_t) {
    TLOG_INFO("[SVR] TCP shouldTimeoutWriteWithTag Entry");
    return kPipeTimeoutExtension;
}

}  // namespace tovik
