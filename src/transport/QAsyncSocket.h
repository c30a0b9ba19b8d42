#pragma once

#include "foundation/QueueRunner.h"
#include "foundation/TovikTrustManager.h"
#include "kit/net/TcpSocket.h"
#include "wire/BlockingStreamReader.h"
#include "foundation/NetworkAddress.h"
#include "transport/Synchronizer.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tovik {

class QAsyncSocket;

// The callbacks of a QAsyncSocket, on its runner queue. All are optional: the
// defaults do nothing and answer 0 (time out).
class QAsyncSocketDelegate {
public:
    virtual ~QAsyncSocketDelegate() = default;
    virtual void onSocketDidConnectToHost(QAsyncSocket& /*socket*/, const std::string& /*host*/, int /*port*/) {}
    // The bytes of a readDataWithTimeout; a syncRead's go to its caller only.
    virtual void onSocketDidReadData(QAsyncSocket& /*socket*/, const std::vector<uint8_t>& /*data*/, long /*tag*/) {}
    virtual void onSocketDidDisconnect(QAsyncSocket& /*socket*/) {}
    // Extra seconds for a read or write that reached its time-out; 0 ends it.
    virtual double onSocketShouldTimeoutRead(QAsyncSocket& /*socket*/, long /*tag*/, double /*elapsed*/,
                                             size_t /*bytesDone*/) {
        return 0;
    }
    virtual double onSocketShouldTimeoutWrite(QAsyncSocket& /*socket*/, long /*tag*/, double /*elapsed*/,
                                              size_t /*bytesDone*/) {
        return 0;
    }
};

// The system's TCP socket: an asynchronous socket with a blocking connect and a
// blocking read on top, TLS checked against the pinned root of the address's TLS
// realm, the VoIP mark (TCP_NODELAY) and the voice type of service.
//
// Every callback runs on the socket's own serial runner queue. The blocking
// operations (connectTo, syncRead) park the calling thread until a callback on that
// queue wakes it, so they refuse to run on that queue or inside a delegate callback.
// Everything else may be called from any thread.
class QAsyncSocket : public kit::net::TcpSocketDelegate,
                     public BlockingStreamReader,
                     public std::enable_shared_from_this<QAsyncSocket> {
public:
    // The OpenSSL security level of the handshake: level 1 admits the service's
    // roots and servers; the distribution's default (2) would refuse older ones.
    static constexpr int kTlsSecurityLevel = 1;
    static constexpr int kVoiceTypeOfService = 184;  // DSCP 46, expedited forwarding
    static constexpr double kDefaultSyncReadTimeout = 20;

    static std::shared_ptr<QAsyncSocket> create(std::weak_ptr<QAsyncSocketDelegate> delegate = {});
    // Clears both delegates and closes the connection.
    ~QAsyncSocket() override;

    void setDelegate(std::weak_ptr<QAsyncSocketDelegate> delegate);
    std::shared_ptr<QAsyncSocketDelegate> delegate() const;

    bool isSecure() const { return socket_->isSecure(); }
    bool isConnected() const { return connected_; }
    // Runs the block on the runner queue and waits for it (inline when there).
    void performBlock(const std::function<void()>& block) { runner_.runSync(block); }

    // Blocking connect, securing the connection when the address has TLS; without a
    // time limit of its own, or with the given one. Answers whether connected. The
    // reason of a connect that cannot start goes to error.
    bool connectTo(const NetworkAddress& address, kit::net::SocketError* error = nullptr);
    bool connectTo(const NetworkAddress& address, double timeoutSeconds, kit::net::SocketError* error = nullptr);
    void disconnect();
    void writeData(std::vector<uint8_t> data, double timeoutSeconds, long tag);
    void readDataWithTimeout(double timeoutSeconds, long tag);
    // Puts bytes taken off this connection back in front of it, for the next read.
    void unreadData(std::vector<uint8_t> data) { socket_->unread(std::move(data)); }
    // Blocking read of at most maxLength bytes into buffer: the count, or -1 when not
    // connected, on a disconnect or on a refused call. Bytes already received are
    // taken at once on the calling thread; else it waits for the next ones.
    int64_t syncRead(uint8_t* buffer, size_t maxLength) override {
        return syncRead(buffer, static_cast<int64_t>(maxLength), kDefaultSyncReadTimeout);
    }
    int64_t syncRead(uint8_t* buffer, int64_t maxLength, double timeoutSeconds);
    // The calling thread reads the connection itself while it waits, until done()
    // or the time-out (kit::net::TcpSocket::receiveWhileWaiting): false at once when
    // it cannot, also on the runner queue, whose callbacks it would make.
    bool receiveWhileWaiting(const std::function<bool()>& done, double timeoutSeconds);
    // Ends such a wait of another thread, for it to ask done() again.
    void wakeReceivingWaiter() { socket_->wakeBorrower(); }

    // Marks the connection's voice traffic (IP_TOS 184 on IPv4) or clears the mark;
    // kept and applied again at every connect.
    void enableVoiceTrafficClass(bool enable);
    void enableVoIP() { voip_ = true; }
    bool voip() const { return voip_; }

    std::optional<NetworkAddress> remoteAddr() const;
    QueueRunner& runner() { return runner_; }

    // The TCP socket's callbacks (runner queue).
    void onConnected(kit::net::TcpSocket& socket, const std::string& host, int port) override;
    void onSecured(kit::net::TcpSocket& socket) override;
    void onRead(kit::net::TcpSocket& socket, const std::vector<uint8_t>& data, long tag) override;
    void onReadInto(kit::net::TcpSocket& socket, size_t count, long tag) override;
    void onWritten(kit::net::TcpSocket& socket, long tag) override;
    double shouldTimeoutRead(kit::net::TcpSocket& socket, long tag, double elapsed, size_t bytesDone) override;
    double shouldTimeoutWrite(kit::net::TcpSocket& socket, long tag, double elapsed, size_t bytesDone) override;
    void onDisconnected(kit::net::TcpSocket& socket, const std::optional<kit::net::SocketError>& error) override;

    QAsyncSocket(const QAsyncSocket&) = delete;
    QAsyncSocket& operator=(const QAsyncSocket&) = delete;

private:
    QAsyncSocket();
    bool connectWith(const NetworkAddress& address, double timeoutSeconds, kit::net::SocketError* error);
    bool isOnRunner() const;
    void signalConnected(bool connected);
    void applyNoDelay();
    std::string name() const;

    QueueRunner runner_;
    Synchronizer syncho_;
    std::shared_ptr<kit::net::TcpSocket> socket_;
    mutable std::mutex mutex_;  // guards remoteAddr_, tm_ and the delegate
    std::optional<NetworkAddress> remoteAddr_;
    std::optional<TovikTrustManager> tm_;
    std::weak_ptr<QAsyncSocketDelegate> delegate_;
    std::atomic<bool> voip_{false};
    std::atomic<bool> enableIPQoS_{false};
    std::atomic<bool> connected_{false};
    std::atomic<long> connectTag_{0};
};

}  // namespace tovik
