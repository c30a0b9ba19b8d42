#pragma once

#include "foundation/Queue.h"
#include "kit/net/UdpSocket.h"
#include "kit/runloop/RunLoop.h"
#include "kit/runloop/RunLoopTimer.h"
#include "kit/runloop/Thread.h"
#include "transport/AudioStream.h"
#include "transport/KeepAliveMonitor.h"
#include "foundation/NetworkAddress.h"
#include "transport/QAsyncSocket.h"
#include "transport/ServerEventsDelegate.h"
#include "transport/ServerInput.h"
#include "transport/ServerRead.h"
#include "transport/ServerSend.h"
#include "transport/ServerBlock.h"
#include "transport/Subscription.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tovik {

class ProtocolParser;
class QualityOfService;

// The transport engine: one process-wide object (Server::get()) that owns the
// thread "Tovik_Server" with its run loop, the client's UDP socket, the TCP pipe to
// the current supernode and the queues of sends, reads and received packets. Every
// request packet is queued here and resent until confirmed or timed out; every
// received packet enters here and is handed on from the engine thread.
//
// Threads: start, stop and the mode changes run on the caller (the hub's command
// thread); event passes, resends, socket starts and stops after start, and the
// deliveries of what others send on the engine thread; datagrams arrive on the
// queue "UdpAsyncSocket", the pipe's bytes on the pipe's own queue, and the replies
// and confirmations of the client's own requests are delivered there, without a
// hand-off; sends (which make their first pass at once), reads, cancels and audio
// streams come from any thread.
//
// Locks: startStop_ serializes start and stop; the engine lock (engineSync_)
// guards the UDP socket, the relay address and audio-stream creation; tcpPipeSync_
// the pipe; each queue's object lock its compound steps, never two queue locks at
// once. Subscriptions and the sink are called after those locks are released,
// except that a read call hands buffered packets over under the read queue's lock.
// The engine's pieces live in Server*.cpp by concern.
class Server : public std::enable_shared_from_this<Server>,
               public kit::net::UdpSocketDelegate,
               public QAsyncSocketDelegate {
public:
    static constexpr const char* kThreadName = "Tovik_Server";
    static constexpr const char* kThreadStartName = "Server processingLoop";
    static constexpr const char* kUdpQueueName = "UdpAsyncSocket";
    static constexpr double kResendCheckInterval = 10;
    static constexpr double kResendChainInterval = 1;
    // The least step of the chain, for a send queued while a pass ran (its own
    // wake-up pass sends it).
    static constexpr double kResendChainLeast = 0.01;
    static constexpr double kRunLoopWait = 15;  // thirty waits of half a second
    static constexpr long kPipeTag = 8855;
    static constexpr double kPipeReadTimeout = 3600;
    static constexpr double kPipeTimeoutExtension = 15;
    static constexpr long kConfirmTag = 9966;
    static constexpr long kRelayKeepAliveTag = 9966;
    static constexpr double kKeepAliveWriteTimeout = 5;
    // Datagrams this short are looked at for keep-alive answers before parsing.
    static constexpr int64_t kPreProcessMaxLength = 20;
    // Each received-packet queue holds at most maxQueuedInputs() (this by default);
    // past it new ones are dropped.
    static constexpr int64_t kDefaultMaxQueuedInputs = 4096;
    static constexpr int64_t kDroppedInputsLogEvery = 1000;
    // A reply-to address ranked this low or lower reaches its sender through the relay.
    static constexpr int kRelayRankCeiling = 14;
    static constexpr double kBlockCheckInterval = 5;

    static const std::shared_ptr<Server>& get();
    static void setNetworkOperationTimeout(int64_t seconds);
    static int64_t getNetworkOperationTimeout();

    // --- Lifecycle and modes (Server.cpp, ServerUdp.cpp) ---
    void startWithUsername(const std::string& username, std::weak_ptr<ServerEventsDelegate> serverEvents,
                           std::shared_ptr<QualityOfService> qos, int port, bool tcpOnly,
                           const std::optional<std::string>& connectionCookie, bool isBackground, bool enableIPQoS);
    void stop();
    void setTcpOnly(bool tcpOnly, bool isBackground);
    void enableIPQoS(bool enable);
    void onBackground();
    void onForeground();

    bool isRunning() const { return running_; }
    bool isStopping() const { return stopping_; }
    bool isTcpMode() const { return tcpMode_; }
    bool isTcpOnly() const { return tcpOnly_; }
    bool isTLS() const;
    int localPort() const { return localPort_; }
    std::shared_ptr<NetworkAddress> localAddress() const;

    // A stream to the address for one outgoing message; none without an address.
    std::shared_ptr<AudioStream> createAudioStream(const std::shared_ptr<NetworkAddress>& address, int32_t messageId,
                                                   int32_t packetDuration);
    // Asks the engine thread for an event pass, without waiting. Any thread.
    void queueProcessEvent();
    // The engine thread's run loop; none while the engine is not running. Blocks
    // performed on it run in order on the engine thread. Any thread.
    std::shared_ptr<kit::RunLoop> runLoop() const;

    // --- Sends and reads (ServerSendRead.cpp) ---
    // YES when queued. addresses: none means the current supernode through the pipe.
    bool sendWithConnectionId(const std::string& connectionId, const std::optional<std::string>& confirmationId,
                              const std::vector<std::shared_ptr<NetworkAddress>>* addresses,
                              const std::vector<uint8_t>& data, std::shared_ptr<Subscription> subscription,
                              bool confirmDelivery, int64_t timeoutSeconds);
    bool readWithConnectionId(const std::string& connectionId, std::shared_ptr<Subscription> subscription,
                              int64_t timeoutSeconds);
    bool cancel(const std::string& connectionId);
    bool detach(const std::string& connectionId);
    // Eight lower-case hexadecimal digits of a random 32-bit number, from the
    // cryptographic generator (OpenSSL's RAND_bytes), drawn a batch at a time.
    static std::string generateUniqueId();

    // --- The pipe and the relay address (ServerPipe.cpp) ---
    void setSocketTcpPipe(std::shared_ptr<QAsyncSocket> socket);
    std::shared_ptr<QAsyncSocket> socketTcpPipe() const;
    void setRlAddr(const std::shared_ptr<NetworkAddress>& address);

    // --- Keep-alives (ServerKeepAlive.cpp) ---
    // Chooses the intervals (Wi-Fi or mobile, from the sink) and clears the times.
    void resetTimeouts();
    // Sends a supernode keep-alive through the pipe now, in one event pass that the
    // caller waits for; restartSilence counts the supernode's silence from now.
    // Never on the engine thread.
    void backgroundKeepAlive(bool restartSilence = false);
    // Set by a background keep-alive until the supernode answers through the pipe.
    bool waitBackgroundKeepAlive() const { return waitBackgroundKeepAlive_; }
    void setWaitBackgroundKeepAlive(bool wait) { waitBackgroundKeepAlive_ = wait; }

    // --- Received packets before dispatch (ServerPreProcess.cpp, ServerDispatch.cpp) ---
    // YES when the datagram was taken here: out of range, a keep-alive answer or
    // the contact-list notice (each from its own server only, else dropped).
    bool preProcessUdpPacket(const SocketDataBuffer& buffer);
    // A json packet whose "command" is "status_update".
    static bool isStatusUpdate(ServerInput& input);
    // Where a confirmation and a reply to the packet go; none without a sender name.
    std::shared_ptr<NetworkAddress> getReplyAddress(ServerInput& input);
    // Packets dropped because their queue was full, since the process started.
    int64_t droppedInputs() const { return droppedInputs_; }
    // The bound of each received-packet queue; tests lower it. Any thread.
    int64_t maxQueuedInputs() const { return maxQueuedInputs_; }
    void setMaxQueuedInputs(int64_t count) { maxQueuedInputs_ = count; }

    // --- Socket callbacks (ServerIncoming.cpp, ServerPipe.cpp, ServerUdp.cpp) ---
    void onReceived(kit::net::UdpSocket& socket, std::vector<uint8_t> data, const std::string& host, int port) override;
    void onSent(kit::net::UdpSocket& socket, long tag) override;
    void onNotSent(kit::net::UdpSocket& socket, long tag, const kit::net::SocketError& error) override;
    void onClosed(kit::net::UdpSocket& socket, const std::optional<kit::net::SocketError>& error) override;
    void onSocketDidConnectToHost(QAsyncSocket& socket, const std::string& host, int port) override;
    void onSocketDidReadData(QAsyncSocket& socket, const std::vector<uint8_t>& data, long tag) override;
    void onSocketDidDisconnect(QAsyncSocket& socket) override;
    double onSocketShouldTimeoutRead(QAsyncSocket& socket, long tag, double elapsed, size_t bytesDone) override;
    double onSocketShouldTimeoutWrite(QAsyncSocket& socket, long tag, double elapsed, size_t bytesDone) override;

    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

private:
    using SendQueue = Queue<ServerItem::Pointer>;

    Server() = default;

    // Engine thread (Server.cpp).
    void processingLoop();
    void checkForUdpResends();
    void armResendChain();
    void processEvent();
    void stopSockets();
    bool isCancelled() const { return cancelled_; }
    // Runs the block, catching what it throws: logged as "<context> Exception: ..."
    // and reported to the sink.
    void guarded(const char* context, const std::function<void()>& block) const;

    // UDP socket (ServerUdp.cpp).
    void startAsyncUdpSocket();
    void stopUdpSocket();
    void enableUdpSocketVoiceTrafficClass(bool enable);
    std::shared_ptr<kit::net::UdpSocket> openUdpSocket() const;

    // Sends and reads on the engine thread (ServerSendRead.cpp).
    void processSendRequests();
    void processReadRequests();
    void processDelivery(ProtocolParser& parser, bool useSmartMode);
    void confirmDelivery(ServerInput& input);
    std::shared_ptr<ServerRead> findRead(const std::string& connectionId) const;
    // Acts on the send, then the read, of exactly this id, each under its queue's
    // lock; NO without queues.
    bool forSendAndRead(const std::string& connectionId,
                        const std::function<void(SendQueue&, const ServerItem::Pointer&, int64_t)>& act);

    // Incoming packets (ServerIncoming.cpp).
    // On the receiving queue: completes the requests its leading packets answer and
    // queues the rest for the engine thread.
    void takeInput(std::shared_ptr<ServerInput> input);
    // YES when the parser's current packet answers a pending send or read of the
    // client's own (a confirmation, or a text packet a read waits for) and has been
    // handed over.
    bool completeOwnRequest(ServerInput& input);
    void enqueueInput(std::shared_ptr<ServerInput> input);
    void processInputQueue();
    void processPacket(ServerInput& input);
    void processIncoming(ServerInput& input);
    // A text packet taken in, on whichever thread: its sender's reply address kept, its
    // receipt confirmed, and the send it answers done.
    void receiveText(ServerInput& input);
    // A request handed on within the last 30 s, here again (its pair is recorded now
    // when not).
    bool isResent(ServerInput& input);
    void handToRead(ServerRead& read, ServerInput& input);
    void processData(ServerInput& input);

    std::shared_ptr<ServerEventsDelegate> events() const;
    // Queues the block on the engine thread when it exists, without waiting.
    void performOnEngine(std::function<void()> block);

    mutable std::recursive_mutex tcpPipeSync_;
    std::shared_ptr<QAsyncSocket> socketTcpPipe_;
    std::shared_ptr<kit::net::UdpSocket> socketUdp_;
    std::shared_ptr<kit::net::UdpSocket> socketRlka_;
    std::shared_ptr<kit::DispatchQueue> udpSocketQueue_;
    std::shared_ptr<NetworkAddress> addrRl_;
    std::shared_ptr<NetworkAddress> localAddress_;
    std::atomic<int> localPort_{-1};
    std::atomic<int> defaultClientPort_{0};
    mutable std::recursive_mutex engineSync_;

    mutable std::mutex sinkMutex_;
    std::string username_;
    std::weak_ptr<ServerEventsDelegate> events_;
    std::shared_ptr<QualityOfService> qos_;

    std::atomic<bool> enableIPQoS_{false};
    std::atomic<bool> running_{false};
    std::atomic<bool> stopping_{false};
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> sendRlka_{false};
    std::atomic<bool> tcpMode_{false};
    std::atomic<bool> tcpOnly_{false};
    std::atomic<bool> passQueued_{false};
    std::atomic<double> lastTcpDisconnect_{kit::Clock::nowSinceReferenceDate()};

    std::recursive_mutex startStop_;
    mutable std::mutex runLoopMutex_;
    std::condition_variable runLoopPublished_;
    std::shared_ptr<kit::RunLoop> runLoop_;
    std::shared_ptr<kit::Thread> threadProcessing_;
    std::shared_ptr<kit::RunLoopTimer> resendTimer_;
    std::shared_ptr<kit::RunLoopTimer> resendChain_;  // engine thread only
    // The chain is scheduled and has not fired yet: a send made meanwhile is seen by
    // its pass, so its sender need not wake the engine. Set and cleared on the
    // engine thread, read by senders.
    std::atomic<bool> resendChainArmed_{false};

    std::shared_ptr<ProtocolParser> tcpPipeParser_;  // the pipe's queue, under engineSync_
    // The whole second of the last scan for failed reads (engine thread).
    double lastReadScanSecond_ = -1;
    // The queues exist between a start and the following stop; swapped under
    // queuesMutex_ and read through queues().
    struct Queues {
        SendQueue send;
        SendQueue read;
        Queue<std::shared_ptr<ServerInput>> incoming;
        Queue<std::shared_ptr<ServerInput>> statusUpdate;
        bool statusUpdateDrainActive = false;  // under statusUpdate's lock
    };
    std::shared_ptr<Queues> queues() const;
    mutable std::mutex queuesMutex_;
    std::shared_ptr<Queues> queues_;

    // Keep-alives (ServerKeepAlive.cpp); the engine thread, answers from the UDP and pipe queues.
    void checkSupernodeKeepAlive();
    void checkRelayKeepAlive();
    void onSupernodeKeepAliveAnswer(bool viaPipe);
    void onRelayEcho();
    void onReverseKeepAlive();
    std::shared_ptr<QualityOfService> quality() const;
    KeepAliveMonitor keepAlive_;
    std::atomic<bool> waitBackgroundKeepAlive_{false};
    std::atomic<double> epTime_{0};

    // Before dispatch (ServerPreProcess.cpp, ServerDispatch.cpp).
    bool isFromPipeSupernode(const NetworkAddress& sender) const;
    bool isFromRelay(const NetworkAddress& sender) const;
    void confirmContactList(const NetworkAddress& address, const std::vector<uint8_t>& data);
    // NO (and counted) when the queue is full.
    bool appendBounded(Queue<std::shared_ptr<ServerInput>>& queue, std::shared_ptr<ServerInput> input);
    // YES when the pair was handed on within 30 s; else it is recorded now.
    bool isHandedOnAlready(const std::string& connectionId, const std::string& confirmationId);
    void checkForBlockedPackets();
    void startStatusUpdateDrain();
    void processStatusUpdateQueue(const std::shared_ptr<Queues>& queues);
    void processStatusUpdatePacket(const std::shared_ptr<ServerInput>& input);
    std::atomic<int64_t> droppedInputs_{0};
    std::atomic<int64_t> maxQueuedInputs_{kDefaultMaxQueuedInputs};
    std::mutex blockedSync_;
    std::unordered_map<std::string, ServerBlock> blocked_;  // under blockedSync_, keyed by the folded pair
    double epTimeLastBlockCheck_ = 0;                      // under blockedSync_
};

}  // namespace tovik
