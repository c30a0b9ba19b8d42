/*
 * Runs one engine thread around a run loop and drives the network traffic in passes.
 * startWithUsername() resets the state, starts the thread and waits until processingLoop() has
 * published its loop. From then on queueProcessEvent(), a repeating timer and the resend chain all
 * lead to processEvent(), which works through input, sends and reads, then keep-alives, and arms
 * the chain again. stop() closes sockets and timers on the engine thread, drops the queues and
 * fails the sends left in them. startStop_ keeps start and stop from overlapping, while separate
 * mutexes guard the sinks, the run loop, the queues and the engine state.
 */
#include "transport/Server.h"

#include "foundation/Constants.h"
#include "kit/ThreadName.h"
#include "kit/log/Log.h"
#include "wire/ProtocolParser.h"
#include "wire/TovikProtocol.h"

#include <fmt/format.h>

#include <algorithm>

namespace tovik {

namespace {

std::atomic<int64_t> networkOperationTimeout{Constants::networkOperationTimeout()};

const char* yesNo(bool value) { return value ? "Yes" : "No"; }

}  // namespace

const std::shared_ptr<Server>& Server::get() {
    // The engine lives until the process ends.
    static auto* server = new std::shared_ptr<Server>(new Server());
    return *server;
}

void Server::setNetworkOperationTimeout(int64_t seconds) { networkOperationTimeout = seconds; }

int64_t Server::getNetworkOperationTimeout() { return networkOperationTimeout; }

std::shared_ptr<ServerEventsDelegate> Server::events() const {
    std::lock_guard lock(sinkMutex_);
    return events_.lock();
}

std::shared_ptr<kit::RunLoop> Server::runLoop() const {
    std::lock_guard lock(runLoopMutex_);
    return runLoop_;
}

// Hands out a shared copy, so a caller can finish with queues that stop() drops meanwhile. It is
// null before the first start and after a stop, which callers have to test.
std::shared_ptr<Server::Queues> Server::queues() const {
    std::lock_guard lock(queuesMutex_);
    return queues_;
}

void Server::performOnEngine(std::function<void()> block) {
    // Without a run loop the block is dropped silently.
    if (auto loop = runLoop()) loop->perform(std::move(block));
}

// Catches what derives from std::exception; anything else passes through. The sink is fetched
// first and called without sinkMutex_ held, so it may call back into events().
void Server::guarded(const char* context, const std::function<void()>& block) const {
    try {
        block();
    } catch (const std::exception& exception) {
        std::string text = fmt::format("{} Exception: {}", context, exception.what());
        TLOG_ERROR("{}", text);
        if (const auto sink = events()) sink->onException(exception, text);
    }
}

void Server::startWithUsername(const std::string& username, std::weak_ptr<ServerEventsDelegate> serverEvents,
                               std::shared_ptr<QualityOfService> qos, int port, bool tcpOnly,
                               const std::optional<std::string>& connectionCookie, bool isBackground,
                               bool enableIPQoS) {
    std::lock_guard guard(startStop_);
    TLOG_INFO("[SVR] startWithUsername: (after sync) starting processing thread tcpOnly: {}", yesNo(tcpOnly));
    // A start while running changes nothing: the new user name, delegate and options are ignored
    // until a stop.
    if (threadProcessing_) {
        TLOG_INFO("[SVR] Server already running - socketTcpPipe: {}", yesNo(socketTcpPipe() != nullptr));
        return;
    }
    tcpOnly_ = tcpOnly;
    enableIPQoS_ = enableIPQoS;
    tcpMode_ = true;
    sendRlka_ = !tcpOnly;
    {
        std::lock_guard lock(sinkMutex_);
        username_ = username;
        events_ = std::move(serverEvents);
        qos_ = std::move(qos);
    }
    resetTimeouts();
    defaultClientPort_ = port;
    {
        std::lock_guard lock(runLoopMutex_);
        // Cleared before the thread starts, since the wait at the end takes any non-null loop for
        // the new one.
        runLoop_.reset();
    }
    {
        std::lock_guard lock(engineSync_);
        tcpPipeParser_ = std::make_shared<ProtocolParser>();
    }
    {
        std::lock_guard lock(queuesMutex_);
        queues_ = std::make_shared<Queues>();
    }
    lastReadScanSecond_ = -1;
    // A pass queued on the last run loop may have been cut short by the stop or
    // never run at all: the new loop has none, and a stale mark would hold every
    // request of this run back until a timed pass. Nor is a chain armed on it.
    passQueued_ = false;
    resendChainArmed_ = false;
    if (!isBackground) startAsyncUdpSocket();
    const double now = kit::Clock::nowSinceReferenceDate();
    epTime_ = now;
    {
        std::lock_guard lock(blockedSync_);
        epTimeLastBlockCheck_ = now;
        blocked_.clear();
    }
    keepAlive_.prepare(TovikProtocol::getSnKeepAlive(username).value_or(std::vector<uint8_t>()),
                       TovikProtocol::getRlKeepAlive(connectionCookie), now);
    {
        std::lock_guard lock(engineSync_);
        if (!threadProcessing_) {
            cancelled_ = false;
            threadProcessing_ = kit::Thread::start(kThreadStartName, [this] { processingLoop(); });
        }
    }
    std::unique_lock lock(runLoopMutex_);
    // The predicate covers a loop published before this wait began, whose notification would
    // otherwise be missed. A time-out is logged and the start goes on, so callers may still meet a
    // null runLoop().
    if (!kit::Clock::waitFor(runLoopPublished_, lock, kRunLoopWait, [this] { return runLoop_ != nullptr; }))
        TLOG_ERROR("[SVR] Wait on runloop to complete timed out");
    TLOG_VERBOSE("[SVR] Server started");
}

void Server::processingLoop() {
    auto loop = kit::RunLoop::current();
    // Both flags are set before the loop is published: once start sees the loop,
    // queueProcessEvent() and processEvent() must not turn work away because of an earlier stop.
    running_ = true;
    stopping_ = false;
    kit::setCurrentThreadName(kThreadName);
    resendTimer_ = kit::RunLoopTimer::schedule(loop, kResendCheckInterval, true, [this] { checkForUdpResends(); });
    {
        std::lock_guard lock(runLoopMutex_);
        runLoop_ = loop;
    }
    runLoopPublished_.notify_all();
    // run() blocks until stop() ends the loop from a block on this thread; the test skips it when
    // the engine was cancelled before getting here.
    if (running_ && !isCancelled()) loop->run();
    TLOG_INFO("[SVR] processingLoop ending...");
}

void Server::checkForUdpResends() {
    if (!running_) {
        TLOG_VERBOSE("[SVR] checkForUdpResends, Thread is now stopped");
        return;
    }
    TLOG_VERBOSE("[SVR] checkForUdpResends...");
    processEvent();
}

// While sends are pending, one chain of passes runs beside the 10 s timer: the next
// when the earliest resend falls due, at most a second after this one, so a resend
// goes out on its 2 s mark (not up to a second later) and a send out of passes fails
// within a second. An armed chain is never later than a new send's next pass, which
// falls due 2 s after its first.
void Server::armResendChain() {
    auto q = queues();
    if (!q || (resendChain_ && resendChain_->isValid())) return;
    double delay = kResendChainInterval;
    {
        std::lock_guard lock(q->send);
        if (q->send.size() == 0) return;
        const double now = kit::Clock::nowSinceReferenceDate();
        for (int64_t index = 0; index < q->send.size(); ++index)
            if (const auto due = std::static_pointer_cast<ServerSend>(q->send.getAtIndex(index))->nextPassDue())
                delay = std::min(delay, std::max(*due - now, kResendChainLeast));
    }
    TLOG_VERBOSE("[SVR] checkForUdpResends, Something to do...");
    if (auto loop = runLoop()) {
        resendChainArmed_ = true;
        // The timer fires once. Its pass ends in armResendChain(), which sets up the next one
        // until the send queue is empty.
        resendChain_ = kit::RunLoopTimer::schedule(loop, delay, false, [this] {
            resendChainArmed_ = false;
            checkForUdpResends();
        });
    }
}

void Server::processEvent() {
    if (stopping_) return;
    // Cleared before the queues are read: a request that arrives during the pass can then queue
    // another one. Clearing it at the end would wipe that mark and leave the request to a timed
    // pass.
    passQueued_ = false;
    processInputQueue();
    processSendRequests();
    processReadRequests();
    epTime_ = kit::Clock::nowSinceReferenceDate();
    checkSupernodeKeepAlive();
    checkRelayKeepAlive();
    checkForBlockedPackets();
    startStatusUpdateDrain();
    armResendChain();
}

void Server::queueProcessEvent() {
    guarded("queueProcessEvent", [this] {
        auto loop = runLoop();
        // The exchange comes last, so the mark is not set when there is no loop to run the pass.
        // It also merges calls: ten requests before the next pass queue one block, not ten.
        if (!loop || !running_ || passQueued_.exchange(true)) return;
        // A block the loop did not accept will not clear the mark, so it is taken back here;
        // otherwise later requests would be held up.
        if (!loop->perform([this] { processEvent(); })) passQueued_ = false;
    });
}

void Server::stop() {
    std::lock_guard guard(startStop_);
    TLOG_INFO("[SVR] Stop: stopping processing thread");
    std::shared_ptr<Queues> dropped;
    guarded("Server stop:", [&] {
        auto loop = runLoop();
        if (!threadProcessing_ && !loop) {
            TLOG_INFO("[SVR] Stop: Not Running");
            return;
        }
        TLOG_INFO("[SVR] Stop: (after sync) stopping processing thread");
        {
            std::lock_guard lock(engineSync_);
            socketRlka_.reset();
        }
        // Set before the engine thread is asked to finish, so passes that still come up return at
        // once.
        stopping_ = true;
        waitBackgroundKeepAlive_ = false;
        if (threadProcessing_) {
            // Sockets and timers are shut down on the engine thread, so no pass is running at the
            // same time, and the loop is stopped last.
            threadProcessing_->performAndWait([this] {
                stopSockets();
                running_ = false;
                cancelled_ = true;
                if (resendTimer_) resendTimer_->invalidate();
                if (resendChain_) resendChain_->invalidate();
                resendChainArmed_ = false;
                kit::RunLoop::current()->stop();
            });
            threadProcessing_->stop();
        } else {
            TLOG_ERROR("[SVR] Stop: Thread is nil!!!!!");
        }
        // Taken after performAndWait() has returned, because stopSockets() needs the same lock on
        // the engine thread; holding it across the wait would deadlock.
        std::lock_guard lock(engineSync_);
        threadProcessing_.reset();
        resendTimer_.reset();
        resendChain_.reset();
        {
            std::lock_guard loopLock(runLoopMutex_);
            runLoop_.reset();
        }
        {
            std::lock_guard queuesLock(queuesMutex_);
            // Moved out so that the remaining sends report their errors further down, after the
            // engine and queue locks are released.
            dropped = std::move(queues_);
            queues_.reset();
        }
        localPort_ = -1;
        localAddress_.reset();
        tcpPipeParser_.reset();
    });
    // Sends that stop cut short fail, so their owners do not wait out their time-outs.
    if (dropped)
        for (int64_t i = 0; i < dropped->send.size(); ++i)
            std::static_pointer_cast<ServerSend>(dropped->send.getAtIndex(i))->reportError();
}

void Server::stopSockets() {
    std::lock_guard lock(engineSync_);
    if (socketUdp_) {
        TLOG_INFO("[SVR] Stop: closing UDP socket");
        // The delegate is cleared before the close, so a deliberate stop is not reported back as a
        // lost connection. The pipe below is treated the same way.
        socketUdp_->setDelegate({});
        socketUdp_->close();
        socketUdp_.reset();
        setRlAddr(addrRl_);
    }
    if (auto pipe = socketTcpPipe()) {
        TLOG_INFO("[SVR] Stop: closing TCP socket");
        pipe->setDelegate({});
        pipe->disconnect();
        // Locked after the disconnect, to cover just the reset; the local copy keeps the pipe
        // alive until the block ends.
        std::lock_guard pipeLock(tcpPipeSync_);
        socketTcpPipe_.reset();
    }
}

bool Server::isTLS() const {
    auto pipe = socketTcpPipe();
    return pipe && pipe->isSecure();
}

std::shared_ptr<NetworkAddress> Server::localAddress() const {
    std::lock_guard lock(engineSync_);
    return localAddress_;
}

std::shared_ptr<AudioStream> Server::createAudioStream(const std::shared_ptr<NetworkAddress>& address,
                                                       int32_t messageId, int32_t packetDuration) {
    if (!address) return nullptr;
    std::lock_guard lock(engineSync_);
    std::shared_ptr<kit::net::UdpSocket> udp =
        socketUdp_ && !socketUdp_->isClosed() && !address->tcp() ? socketUdp_ : nullptr;
    return std::make_shared<AudioStream>(address, messageId, packetDuration, socketTcpPipe(), udp);
}

}  // namespace tovik
