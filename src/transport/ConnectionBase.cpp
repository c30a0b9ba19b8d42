/*
 * Answers whether a send or read has ended well or failed, from the results and start times that
 * the derived connections set under the shared lock.
 */
#include "transport/ConnectionBase.h"

#include "kit/clock/Clock.h"
#include "transport/Server.h"

#include <cmath>

namespace tovik {

ConnectionBase::ConnectionBase() { setTimeout(static_cast<double>(Server::getNetworkOperationTimeout())); }

bool ConnectionBase::isReadFinished() const {
    std::lock_guard lock(connectionLock_);
    return resultRead_ == NetworkResult::NR_Success;
}

bool ConnectionBase::isSendFinished() const {
    std::lock_guard lock(connectionLock_);
    return resultSend_ == NetworkResult::NR_Success;
}

// The clock is rounded down, so failure may show up to a second late: started at 100.4 with a
// time-out of 30, the operation fails from 131.0 on, not from 130.4.
bool ConnectionBase::hasFailed(int result, double started) const {
    if (result == NetworkResult::NR_InProgress)
        return std::floor(kit::Clock::nowSinceReferenceDate()) > started + timeout();
    return result != NetworkResult::NR_Success;
}

bool ConnectionBase::isReadFailed() const {
    std::lock_guard lock(connectionLock_);
    return hasFailed(resultRead_, timeReadStart_);
}

bool ConnectionBase::isSendFailed() const {
    std::lock_guard lock(connectionLock_);
    return hasFailed(resultSend_, timeSendStart_);
}

}  // namespace tovik
