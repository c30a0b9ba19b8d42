#pragma once

#include "kit/dispatch/DispatchQueue.h"
#include "kit/net/ReceivingThread.h"
#include "kit/net/SocketError.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tovik::kit::net {

class UdpSocket;

// The callbacks of a UdpSocket, all made on its delegate queue, one at a time.
class UdpSocketDelegate {
public:
    virtual ~UdpSocketDelegate() = default;
    virtual void onReceived(UdpSocket& socket, std::vector<uint8_t> data, const std::string& host, int port) = 0;
    virtual void onSent(UdpSocket& socket, long tag) = 0;
    virtual void onNotSent(UdpSocket& socket, long tag, const SocketError& error) = 0;
    // The socket closed: by close() (no error) or by a receive failure.
    virtual void onClosed(UdpSocket& socket, const std::optional<SocketError>& error) = 0;
};

// An asynchronous IPv4 UDP socket: bind, receive continuously once begun, send
// datagrams with a tag. Operations may be called from any thread; callbacks come on
// the delegate queue, in the order of the events. A closed socket stays closed.
//
// A datagram to a numeric address leaves on the sender's thread (one non-blocking
// system call; a full send buffer drops it with onNotSent, as the network would);
// a name is resolved on the kit's I/O thread first. Once receiving, a thread of the
// socket's own ("kit.net.udp") waits for datagrams and makes every callback itself,
// in turn with the delegate queue's other blocks (DispatchQueue::sync), so that a
// datagram reaches its delegate without a hand-off between threads.
class UdpSocket : public std::enable_shared_from_this<UdpSocket> {
public:
    static std::shared_ptr<UdpSocket> create(std::weak_ptr<UdpSocketDelegate> delegate,
                                             std::shared_ptr<DispatchQueue> delegateQueue);
    ~UdpSocket();

    void setDelegate(std::weak_ptr<UdpSocketDelegate> delegate);

    // Binds to the port (0: one the system chooses) on all local addresses and waits
    // for the outcome. Answers false, with the reason, on failure.
    bool bind(int port, SocketError* error = nullptr);
    // Starts receiving: every datagram comes to onReceived until the socket closes.
    bool beginReceiving(SocketError* error = nullptr);
    // Sends one datagram to the host (a numeric address or a name) and port.
    // The outcome comes to onSent or onNotSent.
    void send(std::vector<uint8_t> data, const std::string& host, int port, long tag);
    // Closes at once: the port is free when it returns. onClosed follows.
    void close();
    bool isClosed() const { return closed_; }

    // The bound address: "0.0.0.0" and the port, or "" and -1 before a bind.
    std::string localHost() const;
    int localPort() const { return localPort_; }

    // Runs the block on the socket's internal queue with its native descriptor (-1
    // when not open) and whether it is IPv4, and waits for it; inline when already
    // there.
    void performWithDescriptor(const std::function<void(int descriptor, bool ipv4)>& block);

    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

private:
    struct Impl;
    using Receiver = ReceivingThread<UdpSocketDelegate, UdpSocket>;
    using Call = Receiver::Call;
    UdpSocket(std::weak_ptr<UdpSocketDelegate> delegate, std::shared_ptr<DispatchQueue> delegateQueue);

    // The receiving thread: waits for datagrams, queued calls or the close, and
    // makes the calls on the delegate queue.
    void receiveLoop();
    // Sends on the calling thread; ipv4 in host byte order.
    void sendToAddress(const std::vector<uint8_t>& payload, uint32_t ipv4, int port, long tag);
    void closeWith(std::optional<SocketError> error);
    // The call goes to the receiving thread while it runs, else to the delegate queue.
    void toDelegate(Call call);
    void toDelegateLocked(Call call);
    // Makes the calls on the delegate queue, on this thread, in order.
    void callDelegate(std::vector<Call>& calls);
    // Runs the block on the strand and waits for it.
    void runOnStrand(const std::function<void()>& block);

    std::unique_ptr<Impl> impl_;
    std::shared_ptr<DispatchQueue> delegateQueue_;
    std::mutex delegateMutex_;
    std::weak_ptr<UdpSocketDelegate> delegate_;
    std::atomic<bool> closed_{false};
    std::atomic<int> localPort_{-1};

    // Guards the descriptor's number against a close while the sending and the
    // receiving threads use it (a closed number may be reused at once), and the
    // calls waiting for the receiving thread.
    std::mutex stateMutex_;
    int descriptor_ = -1;  // -1 when not bound, or closed
    Receiver receiver_;    // its wake-up, the calls handed to it, its wait
};

}  // namespace tovik::kit::net
