#include "transport/KeepAliveMonitor.h"

#include "kit/log/Log.h"

namespace tovik {

namespace {

int32_t wholeMilliseconds(double seconds) { return static_cast<int32_t>(seconds * 1000); }

}  // namespace

void KeepAliveMonitor::reset(const Intervals& intervals) {
    std::lock_guard lock(mutex_);
    intervals_ = intervals;
    timeLastSendSn_ = timeNextSendSn_ = timeLastRecvSn_ = 0;
    timeLastSendRl_ = timeNextSendRl_ = timeLastRecvRl_ = 0;
}

void KeepAliveMonitor::prepare(std::vector<uint8_t> supernodePacket, std::vector<uint8_t> relayPacket, double now) {
    std::lock_guard lock(mutex_);
    snka_ = std::move(supernodePacket);
    rlka_ = std::move(relayPacket);
    retriesSn_ = retriesRl_ = 0;
    retryingSn_ = retryingRl_ = false;
    timeLastSendSn_ = timeLastRecvSn_ = now;
    timeLastSendRl_ = timeLastRecvRl_ = now;
}

void KeepAliveMonitor::clearRetrying(double epTime) {
    timeLastRecvRl_ = timeLastRecvSn_ = epTime;
    retryingRl_ = retryingSn_ = false;
}

KeepAliveMonitor::Check KeepAliveMonitor::checkSupernode(double epTime) {
    std::lock_guard lock(mutex_);
    Check check;
    if (epTime < timeNextSendSn_) return check;
    TLOG_VERBOSE("[SVR]->CSNKA Supernode lastRecv:   [{:f}]", timeLastRecvSn_);
    TLOG_VERBOSE("[SVR]->CSNKA Supernode timeSnDeath:[{:f}]", epTime + intervals_.snDeath);
    TLOG_VERBOSE("[SVR]->CSNKA Supernode epTime:     [{:f}] retriesSn:{}", epTime, retriesSn_);
    if (retryingSn_ && (timeLastRecvSn_ + intervals_.snDeath < epTime || retriesSn_ > kMaxSupernodeRetries)) {
        clearRetrying(epTime);
        check.outcome = Outcome::Lost;
        return check;
    }
    check.retrying = retryingSn_;
    if (retryingSn_) {
        check.missed = true;
        ++retriesSn_;
    } else {
        retriesSn_ = 0;
    }
    timeLastSendSn_ = epTime;
    timeNextSendSn_ = epTime + kRetryInterval;
    retryingSn_ = true;
    check.outcome = Outcome::Send;
    check.retries = retriesSn_;
    check.packet = snka_;
    check.nextSend = timeNextSendSn_;
    return check;
}

KeepAliveMonitor::Check KeepAliveMonitor::checkRelay(double epTime, bool sendRlka, bool reportMissed) {
    std::lock_guard lock(mutex_);
    Check check;
    if (epTime < timeNextSendRl_) return check;
    if (retryingRl_ && timeLastRecvRl_ + intervals_.rlDeath < epTime) {
        clearRetrying(epTime);
        check.outcome = Outcome::Lost;
        return check;
    }
    if (!sendRlka) {
        check.outcome = Outcome::Off;
        return check;
    }
    check.retrying = retryingRl_;
    check.missed = retryingRl_ && reportMissed && retriesRl_ == 0;
    if (retryingRl_) ++retriesRl_;
    else retriesRl_ = 0;
    check.retries = retriesRl_;
    check.outcome = Outcome::Send;
    check.packet = rlka_;
    timeLastSendRl_ = epTime;
    timeNextSendRl_ = epTime + kRetryInterval;
    retryingRl_ = true;
    check.nextSend = timeNextSendRl_;
    return check;
}

int32_t KeepAliveMonitor::onSupernodeAnswer(double now, double* nextSend) {
    std::lock_guard lock(mutex_);
    timeLastRecvSn_ = now;
    timeNextSendSn_ = now + intervals_.snKeepAlive;
    retryingSn_ = false;
    if (nextSend) *nextSend = timeNextSendSn_;
    return wholeMilliseconds(timeLastRecvSn_ - timeLastSendSn_);
}

int32_t KeepAliveMonitor::onRelayEcho(double now, double* nextSend) {
    std::lock_guard lock(mutex_);
    timeLastRecvRl_ = now;
    timeNextSendRl_ = now + intervals_.rlKeepAlive;
    retryingRl_ = false;
    if (nextSend) *nextSend = timeNextSendRl_;
    return wholeMilliseconds(timeLastRecvRl_ - timeLastSendRl_);
}

void KeepAliveMonitor::setSupernodeDue(double time) {
    std::lock_guard lock(mutex_);
    timeNextSendSn_ = time;
}

void KeepAliveMonitor::restartSupernodeSilence(double now) {
    std::lock_guard lock(mutex_);
    timeLastRecvSn_ = now;
}

void KeepAliveMonitor::onRelayAddressSet(double now) {
    std::lock_guard lock(mutex_);
    timeLastRecvRl_ = now;
    timeLastSendRl_ = 0;
}

KeepAliveMonitor::Intervals KeepAliveMonitor::intervals() const {
    std::lock_guard lock(mutex_);
    return intervals_;
}

size_t KeepAliveMonitor::relayPacketLength() const {
    std::lock_guard lock(mutex_);
    return rlka_.size();
}

bool KeepAliveMonitor::isRetryingSupernode() const {
    std::lock_guard lock(mutex_);
    return retryingSn_;
}

bool KeepAliveMonitor::isRetryingRelay() const {
    std::lock_guard lock(mutex_);
    return retryingRl_;
}

int64_t KeepAliveMonitor::supernodeRetries() const {
    std::lock_guard lock(mutex_);
    return retriesSn_;
}

int64_t KeepAliveMonitor::relayRetries() const {
    std::lock_guard lock(mutex_);
    return retriesRl_;
}

double KeepAliveMonitor::timeNextSendSupernode() const {
    std::lock_guard lock(mutex_);
    return timeNextSendSn_;
}

double KeepAliveMonitor::timeNextSendRelay() const {
    std::lock_guard lock(mutex_);
    return timeNextSendRl_;
}

}  // namespace tovik
