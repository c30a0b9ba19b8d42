/*
 * Sends one packet repeatedly until its passes are used up, over UDP, the TCP pipe or both.
 * prepare picks the routes and must be finished before other threads see the item, as it takes no
 * lock. send then makes a pass whenever one is due, nextPassDue tells when that is, and isFailed
 * tells when waiting for an answer is over.
 */
#include "transport/ServerSend.h"

#include "kit/clock/Clock.h"
#include "kit/log/Log.h"
#include "kit/net/UdpSocket.h"
#include "transport/NetworkResult.h"
#include "transport/PipeRoutingHeader.h"
#include "transport/QAsyncSocket.h"

#include <cmath>

namespace tovik {

// Allows about one pass for every two seconds: 30 gives 15, and 5 gives 2. A time-out of 1 is
// handled apart because halving it would give no pass at all.
int64_t ServerSend::retriesForTimeout(int64_t timeoutSeconds) {
    if (timeoutSeconds == 1) return 1;
    if (timeoutSeconds < 1) return 5;
    return timeoutSeconds / 2;
}

void ServerSend::prepare(int64_t timeoutSeconds, const std::vector<uint8_t>& data,
                         const std::vector<std::shared_ptr<NetworkAddress>>* addresses,
                         std::shared_ptr<QAsyncSocket> tcpSocket, std::shared_ptr<kit::net::UdpSocket> udpSocket) {
    socketUdp_ = std::move(udpSocket);
    retries_ = retriesForTimeout(timeoutSeconds);
    nextRetryTime_ = kit::Clock::nowSinceReferenceDate();
    TLOG_VERBOSE("Prepared server input: {} retries: {}, timeout: {} DataLength: {}", connectionId(), retries_,
                 timeoutSeconds, data.size());
    // An item without data gets no routes, and valid_ is not set here.
    if (data.empty()) return;
    data_ = data;
    socketTcpPipe_ = std::move(tcpSocket);
    std::vector<std::shared_ptr<NetworkAddress>> connections;
    PipeRoutingHeader routing;
    // With no address list the pipe alone is route enough. With a list, at least one target must
    // qualify for the routing header and be accepted by it.
    bool route = addresses == nullptr;
    if (addresses) {
        for (const auto& target : *addresses) {
            if (!target) continue;
            // UDP targets are collected only when there is a UDP socket, so send can use
            // socketUdp_ whenever connections_ is set.
            if (socketUdp_) connections.push_back(target);
            if (PipeRoutingHeader::qualifies(*target, socketUdp_ != nullptr) && routing.add(*target)) route = true;
        }
    }
    if (!routing.empty() && PipeRoutingHeader::fits(data_)) {
        additionalHeader_ = routing.header();
        // The pipe copy leaves out the first kMagicLength bytes of the data and puts the routing
        // header in front of the rest; UDP still sends the data whole.
        offset_ = PipeRoutingHeader::kMagicLength;
    }
    if (!connections.empty()) connections_ = std::move(connections);
    // A UDP target is enough by itself, while a pipe route also needs the socket.
    valid_ = connections_.has_value() || (route && socketTcpPipe_);
}

void ServerSend::send(bool stopping) {
    bool piped = false;
    {
        // The first pass may run on the sender's thread while the engine thread
        // makes its own: the lock lets one of them make it.
        std::lock_guard lock(syncObj_);
        TLOG_VERBOSE("ServerSend::send valid: {}, retry: {} dataLength: {}", valid_, retry_, data_.size());
        double now = kit::Clock::nowSinceReferenceDate();
        // Refused calls do not count as passes, so send may be called more often than passes are
        // due.
        if (!valid_ || retry_ >= retries_ || stopping || now < nextRetryTime_) return;
        if (connections_)
            for (const auto& target : *connections_) socketUdp_->send(data_, target->host(), target->port(), 0);
        if (socketTcpPipe_) {
            // The header is copied for each pass because writeData takes over the framed buffer.
            // Without a header, the plain data goes to the pipe only if there are no UDP targets.
            if (additionalHeader_) {
                std::vector<uint8_t> framed = *additionalHeader_;
                framed.insert(framed.end(), data_.begin() + static_cast<std::ptrdiff_t>(offset_), data_.end());
                socketTcpPipe_->writeData(std::move(framed), kPipeWriteTimeout, 0);
            } else if (!connections_) {
                socketTcpPipe_->writeData(data_, kPipeWriteTimeout, 0);
            }
            piped = true;
        }
        ++retry_;
        // The last pass leaves nextRetryTime_ at its own due time, from which isFailed measures
        // the final wait.
        if (retry_ < retries_) {
            TLOG_VERBOSE("Retries {} of {}", retry_, retries_);
            nextRetryTime_ = now + kRetryInterval;
        }
    }
    // Outside the lock: the owner may be sending on this thread under a lock of its own.
    if (piped)
        if (auto owner = subscription()) owner->onTcpSendComplete();
}

int64_t ServerSend::retry() const {
    std::lock_guard lock(syncObj_);
    return retry_;
}

std::optional<double> ServerSend::nextPassDue() const {
    std::lock_guard lock(syncObj_);
    // No value means there is nothing left to schedule, though the item may still be waiting for
    // its answer.
    if (!valid_ || retry_ >= retries_) return std::nullopt;
    return nextRetryTime_;
}

bool ServerSend::isFailed() const {
    std::lock_guard lock(syncObj_);
    // An item without a route fails at once; otherwise all passes must be used up and a further
    // kRetryInterval must have gone by, which gives the last one time to be answered.
    if (!valid_) return true;
    if (retry_ < retries_) return false;
    return std::floor(kit::Clock::nowSinceReferenceDate()) > nextRetryTime_ + kRetryInterval;
}

void ServerSend::reportError() {
    if (auto owner = subscription()) owner->onSendError(NetworkResult::NR_NetworkError);
}

void ServerSend::reportSuccess() {
    if (auto owner = subscription()) owner->onSendComplete();
}

}  // namespace tovik
