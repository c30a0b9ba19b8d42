#pragma once

#include "transport/NetworkResult.h"
#include "transport/TovikConnection.h"

#include <mutex>

namespace tovik {

// The state both kinds of connection share: the working flag, the outcome of the
// last send and read, and when they started. One recursive lock guards it; the
// request's thread and the transport's callbacks both take it.
class ConnectionBase : public TovikConnection {
public:
    // The time-out is the transport's network operation time-out.
    ConnectionBase();

    bool isReadFinished() const override;
    bool isSendFinished() const override;
    // In progress longer than the time-out (whole seconds), or ended in an error.
    bool isReadFailed() const override;
    bool isSendFailed() const override;

protected:
    bool hasFailed(int result, double started) const;

    mutable std::recursive_mutex connectionLock_;
    bool flagWorking_ = false;
    bool flagSent_ = false;
    int resultSend_ = NetworkResult::NR_Success;
    int resultRead_ = NetworkResult::NR_Success;
    double timeSendStart_ = 0;
    double timeReadStart_ = 0;
};

}  // namespace tovik
