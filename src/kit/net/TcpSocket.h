#pragma once

#include "kit/clock/Clock.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/net/HeldBytes.h"
#include "kit/net/ReceivingThread.h"
#include "kit/net/SocketError.h"

#include <openssl/x509.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace tovik::kit::net {

class TcpSocket;

// The callbacks of a TcpSocket, all made on its delegate queue, one at a time.
class TcpSocketDelegate {
public:
    virtual ~TcpSocketDelegate() = default;
    // The TCP connection is up (before any TLS handshake).
    virtual void onConnected(TcpSocket& socket, const std::string& host, int port) = 0;
    // The TLS handshake started with startTls() succeeded.
    virtual void onSecured(TcpSocket& socket) = 0;
    // A read into the socket's own buffer finished with these bytes.
    virtual void onRead(TcpSocket& socket, const std::vector<uint8_t>& data, long tag) = 0;
    // A read into the caller's buffer finished: count bytes were placed there.
    virtual void onReadInto(TcpSocket& socket, size_t count, long tag) = 0;
    virtual void onWritten(TcpSocket& socket, long tag) = 0;
    // A read or write reached its time-out: the answer is how many seconds more it
    // gets; 0 or less ends it, and with it the connection.
    virtual double shouldTimeoutRead(TcpSocket& socket, long tag, double elapsed, size_t bytesDone) = 0;
    virtual double shouldTimeoutWrite(TcpSocket& socket, long tag, double elapsed, size_t bytesDone) = 0;
    // The connection is gone: closed by disconnect() (no error), by the peer, or by
    // a failure. Every failed connect, handshake, read and write ends here, so a
    // caller that waits for one of those can wait for this.
    virtual void onDisconnected(TcpSocket& socket, const std::optional<SocketError>& error) = 0;
};

// TLS as the caller wants it: the caller decides the peer's trust itself.
struct TlsSettings {
    // Decides about the peer's certificate chain during the handshake; answering
    // false aborts it. Runs on the socket's internal queue.
    std::function<bool(X509_STORE_CTX*)> verifyPeer;
    // The OpenSSL security level of the handshake.
    int securityLevel = 1;
    // Sent as the server name indication when it is a host name.
    std::string serverName;
};

// An asynchronous TCP client socket on Asio, optionally with TLS over OpenSSL.
// Operations queue work on the socket's internal queue (an Asio strand) and
// return at once; outcomes come through the delegate on the delegate queue.
// Time-outs run on kit::Clock. One connection at a time; after the disconnect
// callback the socket may connect again. Any thread may call the operations.
//
// Over a plain connection a write that finds no other write pending goes out on
// the caller's thread (one non-blocking system call); what does not fit at once
// follows from the internal queue, in order. A thread of the connection's own
// ("kit.net.tcp") waits for its bytes and makes every callback itself, in turn
// with the delegate queue's other blocks (DispatchQueue::sync), so that a reply
// reaches its delegate without a hand-off between threads; once connected, Asio's
// reactor lets the plain descriptor go (it holds a copy only while writes wait for
// room), so that the bytes that come wake that thread alone. A thread that waits
// for a reply may take that thread's place meanwhile (receiveWhileWaiting). Over
// TLS the internal queue reads, and the callbacks are queued on the delegate queue.
//
// Once connected (and secured), the socket keeps reading whether or not the owner
// does: bytes that come meanwhile wait here (up to kHeldBytes) for the owner's
// next read, and a peer that closes is noticed at once.
class TcpSocket : public std::enable_shared_from_this<TcpSocket> {
public:
    // Received bytes held for the owner at most; beyond them the socket reads no more
    // until the owner does.
    static constexpr size_t kHeldBytes = 256 * 1024;

    static std::shared_ptr<TcpSocket> create(std::weak_ptr<TcpSocketDelegate> delegate,
                                             std::shared_ptr<DispatchQueue> delegateQueue);
    ~TcpSocket();

    void setDelegate(std::weak_ptr<TcpSocketDelegate> delegate);
    // Whether an IPv4 address of the host is tried before an IPv6 one.
    void setPreferIPv4(bool preferIPv4) { preferIPv4_ = preferIPv4; }

    // Starts connecting; timeoutSeconds of 0 or less sets no time limit of its own.
    // With TLS settings the handshake follows the connect at once (onConnected,
    // then onSecured); reads and writes queued meanwhile run once it is secured.
    // Answers false at once, with the reason, when it cannot start: not idle, no
    // host or no valid port.
    bool connect(const std::string& host, int port, double timeoutSeconds, SocketError* error = nullptr,
                 std::optional<TlsSettings> tls = std::nullopt);
    // Closes the connection; the disconnect callback follows (none when idle).
    void disconnect();

    // Queues the bytes; timeoutSeconds of 0 or less: no time limit. An unreported
    // write makes no onWritten callback, for an owner that waits for none: the
    // callback of a write made on the caller's thread wakes the receiving thread,
    // which a reply may be waiting for. A failed write still ends the connection.
    void write(std::vector<uint8_t> data, double timeoutSeconds, long tag, bool reported = true);
    // Reads whatever arrives next.
    void read(double timeoutSeconds, long tag);
    // Puts bytes back in front of what was received: the next reads get them first.
    // For a connection whose earlier reader took more than it used.
    void unread(std::vector<uint8_t> data);
    // Reads what arrives next into buffer + offset, at most maxLength bytes. The
    // buffer must stay valid until the read callback or the disconnect callback.
    // While the buffer waits with nothing held, the bytes are received straight into it.
    // Over a plain connection a read that no earlier read or put-back waits before
    // joins the receiving thread's reads on the caller's thread.
    void readInto(uint8_t* buffer, size_t offset, size_t maxLength, double timeoutSeconds, long tag);
    // Takes up to maxLength of the bytes already held into buffer at once, on the
    // caller's thread and without a callback, when no earlier read or put-back is
    // still to be served: the count taken, 0 when there is none to take.
    size_t takeHeld(uint8_t* buffer, size_t maxLength);

    // Over a plain connection, a thread that waits for what the bytes will bring (a
    // reply) reads them itself meanwhile, in the receiving thread's stead: it waits
    // for the bytes and makes the callbacks they bring, and any others, on this
    // thread and in turn as that thread would, so that the bytes it waits for wake it
    // with no hand-off between threads. It asks done() before each wait, and stops,
    // giving the reading back, once done() answers true, the time-out has passed
    // (real time) or the connection is gone (whose last callbacks are the receiving
    // thread's). Answers false at once when it cannot: over TLS, not connected, or
    // another thread reads already, the receiving thread itself while it makes
    // callbacks; true once it has stopped.
    bool receiveWhileWaiting(const std::function<bool()>& done, double timeoutSeconds);
    // Ends the wait of the thread that reads through receiveWhileWaiting(), from
    // another thread, so that it asks done() again; nothing when none reads so.
    void wakeBorrower();

    bool isConnected() const { return state_ == State::Connected; }
    bool isIPv4() const { return ipv4_ && isConnected(); }
    bool isIPv6() const { return !ipv4_ && isConnected(); }
    bool isSecure() const { return secure_; }

    // Runs the block on the socket's internal queue with the native descriptor (-1
    // when not connected) and whether it is IPv4, and waits for it; inline when
    // already there.
    void performWithDescriptor(const std::function<void(int descriptor, bool ipv4)>& block);

    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

private:
    struct Impl;
    using Receiver = ReceivingThread<TcpSocketDelegate, TcpSocket>;
    using Call = Receiver::Call;
    enum class State { Idle, Connecting, Connected };
    struct Operation {
        uint64_t id = 0;
        long tag = 0;
        double timeout = 0;
        double started = 0;
        size_t bytesDone = 0;
        Clock::TimerId timer = 0;
        std::vector<uint8_t> data;  // what to write
        uint8_t* buffer = nullptr;  // where to read to; null: an own buffer
        size_t maxLength = 0;
        bool waiting = false;  // a read at the front whose time-out runs
        bool reported = true;  // a write that ends in onWritten
    };

    TcpSocket(std::weak_ptr<TcpSocketDelegate> delegate, std::shared_ptr<DispatchQueue> delegateQueue);

    // All of these run on the strand.
    void startConnect(uint64_t generation, std::string host, int port, double timeoutSeconds,
                      std::optional<TlsSettings> tls);
    // Connects to the first of the addresses that answers.
    void connectToAddresses(uint64_t generation, const std::string& host, int port,
                            const std::vector<std::string>& addresses, std::optional<TlsSettings> tls);
    void onConnectDone(const std::string& host, int port, std::optional<TlsSettings> tls);
    void startHandshake(uint64_t generation, TlsSettings settings);
    // Serves the owner's reads from the held bytes and keeps the socket reading.
    void pumpReads();
    // TLS: the internal queue's read finished.
    void onBytesReceived(uint64_t generation, const std::error_code& code, size_t count);
    // Plain: hands the descriptor to the receiving thread, starting one when none runs.
    void startReceiving(int descriptor);
    void pumpWrites();
    void armTimer(Operation& operation, bool isRead, double seconds);
    void onTimerDue(uint64_t generation, uint64_t operationId, bool isRead);
    void closeWith(std::optional<SocketError> error);
    bool ioReady() const;

    // The receiving thread: waits for the plain connection's bytes, queued calls or
    // the close, and makes the calls on the delegate queue.
    void receiveLoop();
    // Whether the reading pauses, kHeldBytes held; notes it for the owner's next read.
    bool pausedLocked();
    // Takes what has arrived on the descriptor, straight into the waiting read's
    // buffer or else behind the held bytes; a failure or the peer's close ends the
    // connection.
    void receiveLocked(int descriptor);
    // Reading failed: the receiving thread lets the descriptor go, and the connection
    // closes with the failure on the strand, unless a later one has replaced it.
    void failReceivingLocked(const SocketError& failure);
    // Hands the owner's reads the bytes held for them, in order.
    void serveReadsLocked();
    // The front read is done with count bytes (in its buffer, or these for an own one).
    void finishFrontReadLocked(size_t count, std::vector<uint8_t> data);
    // The receiving thread, or the TLS read, goes on once the owner took held bytes.
    void resumeReceivingLocked();
    // The call goes to the receiving thread while one runs, else to the delegate queue.
    void toDelegate(Call call);
    void toDelegateLocked(Call call);
    // Makes the calls on the delegate queue, on this thread, in order.
    void callDelegate(std::vector<Call>& calls);

    std::unique_ptr<Impl> impl_;
    std::shared_ptr<DispatchQueue> delegateQueue_;
    std::mutex delegateMutex_;
    std::weak_ptr<TcpSocketDelegate> delegate_;
    std::atomic<bool> preferIPv4_{false};
    std::atomic<State> state_{State::Idle};
    std::atomic<bool> ipv4_{true};
    std::atomic<bool> secure_{false};

    std::atomic<uint64_t> nextOperationId_{0};
    // Strand-only state.
    Clock::TimerId connectTimer_ = 0;
    bool handshaking_ = false;
    bool readInFlight_ = false;  // the TLS connection's own read
    bool writeInFlight_ = false;
    std::deque<Operation> writes_;
    std::vector<uint8_t> readBuffer_;

    // The read side, which the strand and the receiving thread both serve, under
    // receiveMutex_; the generation is written on the strand only.
    std::mutex receiveMutex_;
    uint64_t generation_ = 0;
    std::deque<Operation> reads_;
    HeldBytes held_;             // received, not yet read by the owner
    size_t queuedReads_ = 0;     // reads and put-backs handed to the strand, not yet in place
    int receiveDescriptor_ = -1;  // the plain connection's, for the receiving thread
    Receiver receiver_;           // its wake-up, the calls handed to it, its wait
    bool receivePaused_ = false;  // it waits with kHeldBytes held, not reading

    // Writes on the caller's thread: the plain connection's descriptor (-1 when none
    // or TLS) and the writes handed to the strand and not yet done, under writeMutex_.
    void finishQueuedWrites(size_t count);
    std::mutex writeMutex_;
    int directDescriptor_ = -1;
    size_t queuedWrites_ = 0;
};

}  // namespace tovik::kit::net
