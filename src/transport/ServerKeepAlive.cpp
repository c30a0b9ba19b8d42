// The supernode and relay keep-alives on the engine: the checks of each event
// pass, the answers from the UDP socket and the pipe, TCP mode and the background
// keep-alive. KeepAliveMonitor decides; this file sends and tells the hub.
#include "transport/Server.h"

#include "foundation/Constants.h"
#include "kit/log/Log.h"
#include "wire/TovikProtocol.h"
#include "transport/QualityOfService.h"

namespace tovik {

using Outcome = KeepAliveMonitor::Outcome;

std::shared_ptr<QualityOfService> Server::quality() const {
    // The pointer is copied under sinkMutex_ and used after its release, so the callers report
    // their measurements without holding that lock.
    std::lock_guard lock(sinkMutex_);
    return qos_;
}

void Server::resetTimeouts() {
    auto sink = events();
    // Without a sink the network counts as mobile, so the mobile intervals apply.
    const bool wifi = sink && sink->isNetworkTypeWiFi();
    KeepAliveMonitor::Intervals intervals;
    intervals.snKeepAlive = static_cast<double>(wifi ? Constants::getSnkaIntervalWiFi() : Constants::getSnkaIntervalMobile());
    intervals.snDeath = static_cast<double>(wifi ? Constants::getSnkaTimeoutWiFi() : Constants::getSnkaTimeoutMobile());
    intervals.rlKeepAlive = static_cast<double>(wifi ? Constants::getRlkaIntervalWiFi() : Constants::getRlkaIntervalMobile());
    intervals.rlDeath = static_cast<double>(wifi ? Constants::getRlkaTimeoutWiFi() : Constants::getRlkaTimeoutMobile());
    TLOG_INFO("[SVR] Keep-alive (s): {:f}", intervals.snKeepAlive);
    TLOG_INFO("[SVR] Timeout (s): {:f}", intervals.snDeath);
    TLOG_INFO("[SVR] RL Keep-alive (s): {:f}", intervals.rlKeepAlive);
    TLOG_INFO("[SVR] RL Timeout (s): {:f}", intervals.rlDeath);
    keepAlive_.reset(intervals);
}

// Runs one supernode check at epTime_: it ends quietly when nothing is due, asks for a reconnect
// when the supernode counts as lost, and otherwise writes the packet the monitor made to the TCP
// pipe.
void Server::checkSupernodeKeepAlive() {
    auto pipe = socketTcpPipe();
    auto check = keepAlive_.checkSupernode(epTime_);
    if (check.outcome == Outcome::NotDue) return;
    if (check.outcome == Outcome::Lost) {
        TLOG_ERROR("[SVR]->CSNKA Supernode is not responsive");
        // A cancelled engine still stops here, but does not ask its sink for a new connection.
        if (!isCancelled())
            if (auto sink = events()) sink->onReconnectRequired();
        return;
    }
    if (check.missed) {
        // A missed answer is reported as -1 in place of a delay; onSupernodeKeepAliveAnswer
        // reports the measured one.
        if (auto qos = quality()) qos->onSupernodeKeepAlive(-1);
        TLOG_INFO("[SVR]->CSNKA   ***   retrying  Supernode keep-alive: {}", check.retries);
    }
    if (pipe) {
        TLOG_INFO("[SVR]->CSNKA Supernode keep-alive over TCP pipe <<--");
        pipe->writeData(std::move(check.packet), kKeepAliveWriteTimeout, kPipeTag);
    } else {
        TLOG_DEBUG("[SVR]->CSNKA Supernode no TCP pipe--");
    }
    TLOG_VERBOSE("[SVR]->CSNKA   ***  next Supernode nextSend[{:f}] lastSend[{:f}]", check.nextSend, epTime_.load());
}

void Server::checkRelayKeepAlive() {
    std::shared_ptr<kit::net::UdpSocket> socket;
    std::shared_ptr<NetworkAddress> relay;
    {
        // Socket and address are copied together under engineSync_, so they belong to the same
        // setRlAddr state, and the send and the sink call below run without the lock.
        std::lock_guard lock(engineSync_);
        socket = socketRlka_;
        relay = addrRl_;
    }
    // There is no relay check until setRlAddr has stored a UDP socket for it.
    if (!socket) return;
    auto check = keepAlive_.checkRelay(epTime_, sendRlka_, !tcpMode_);
    switch (check.outcome) {
        case Outcome::NotDue:
        case Outcome::Off:
            return;
        case Outcome::Lost:
            TLOG_ERROR("[SVR]->CRKA Relay is unreliable, switching to TCP mode");
            // TCP mode is set before the sink hears of the loss, so a sink that looks at the mode
            // from its callback finds the new one.
            tcpMode_ = true;
            if (!isCancelled())
                if (auto sink = events()) sink->onRelayUnavailable();
            // Clearing this flag also makes preProcessUdpPacket stop treating datagrams as relay
            // echoes until it is set again.
            sendRlka_ = false;
            return;
        case Outcome::Send:
            break;
    }
    TLOG_INFO("[SVR]->CRKA   ***   {} Relay keep-alive", check.retrying ? "retrying" : "sending");
    if (check.missed)
        if (auto qos = quality()) qos->onRelayKeepAlive(-1);
    if (check.retrying) TLOG_INFO("[SVR]->CRKA   ***   retrying  RL keep-alive: {}", check.retries);
    if (relay) socket->send(check.packet, relay->host(), relay->port(), kRelayKeepAliveTag);
}

void Server::onSupernodeKeepAliveAnswer(bool viaPipe) {
    double nextSend = 0;
    const double now = kit::Clock::nowSinceReferenceDate();
    const int32_t delay = keepAlive_.onSupernodeAnswer(now, &nextSend);
    auto qos = quality();
    if (qos) qos->onSupernodeKeepAlive(delay);
    // The logs show the value the quality object holds after the update, or the raw delay when
    // there is no such object.
    const int32_t measured = qos ? qos->supernodeKeepAlive() : delay;
    if (viaPipe) {
        TLOG_DEBUG("[SVR]->PP   ***   setting QOS Supernode keep-alive {}", measured);
        TLOG_VERBOSE("[SVR]->PP   ***   receiving Supernode keep-alive nextsend:[{:f}] lastRecv:[{:f}]", nextSend, now);
        // Only an answer over the pipe ends the background wait; one that came by UDP leaves the
        // flag as it is.
        waitBackgroundKeepAlive_ = false;
    } else {
        TLOG_VERBOSE("[SVR]->PPUP   ***   setting QOS Supernode keep-alive time {}", measured);
        TLOG_VERBOSE("[SVR]->UDP   ***   receiving Supernode keep-alive nextSend:[{:f}] lastRecv:[{:f}]", nextSend, now);
    }
}

void Server::onReverseKeepAlive() {
    TLOG_INFO("[SVR]->PP   ***   reverse CLKA");
    // The due time and the time used by the check are set to the same moment, so the supernode's
    // request is handled at once and not on the next event pass.
    epTime_ = kit::Clock::nowSinceReferenceDate();
    keepAlive_.setSupernodeDue(epTime_);
    checkSupernodeKeepAlive();
}

void Server::onRelayEcho() {
    double nextSend = 0;
    const int32_t delay = keepAlive_.onRelayEcho(kit::Clock::nowSinceReferenceDate(), &nextSend);
    if (auto qos = quality()) qos->onRelayKeepAlive(delay);
    TLOG_VERBOSE("[SVR]->PPUP   ***   receiving Relay keep-alive nextSend {:f}", nextSend);
    // An echo brings the engine back from TCP to UDP only if it is in TCP mode, is not bound to
    // TCP by tcpOnly_ and is not in the background. The delay has been recorded by then in any
    // case.
    if (!tcpMode_ || tcpOnly_) return;
    if (const auto sink = events(); sink && sink->background()) return;
    tcpMode_ = false;
    TLOG_INFO("[SVR]->PPUP Relay is reliable, switch to UDP");
}

void Server::backgroundKeepAlive(bool restartSilence) {
    TLOG_INFO("[SVR] backgroundKeepAlive start");
    if (restartSilence) keepAlive_.restartSupernodeSilence(kit::Clock::nowSinceReferenceDate());
    // A due time of -1 lies before the present, so the keep-alive does not wait for its usual
    // interval.
    keepAlive_.setSupernodeDue(-1);
    // Set before the pass runs: set afterwards, it could overwrite the clearing done by an answer
    // that had already arrived.
    waitBackgroundKeepAlive_ = true;
    std::shared_ptr<kit::Thread> thread;
    {
        // The lock covers the copy only. Holding it through performAndWait could block the engine
        // thread for good, since work such as checkRelayKeepAlive takes engineSync_ as well.
        std::lock_guard lock(engineSync_);
        thread = threadProcessing_;
    }
    // Waits for the event pass to finish, not for the supernode's answer.
    if (thread && running_) thread->performAndWait([this] { processEvent(); });
    TLOG_INFO("[SVR] backgroundKeepAlive end");
}

}  // namespace tovik
