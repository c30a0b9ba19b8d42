#pragma once

#include "foundation/NetworkAddress.h"
#include "transport/ServerItem.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tovik {

namespace kit::net {
class UdpSocket;
}
class QAsyncSocket;

// A queued send of the transport engine: the packet goes as a datagram to every
// UDP target and, when a pipe was there at queueing, through the pipe (with a
// routing line in front when targets qualify), once at once and again every 2 s
// until confirmed, cancelled or out of passes. Prepared once on the sender's
// thread, which also makes the first pass; the later passes and the failure checks
// run on the engine thread. The pass state is guarded by the item's lock.
class ServerSend : public ServerItem {
public:
    static constexpr double kRetryInterval = 2;
    static constexpr double kPipeWriteTimeout = 10;

    using ServerItem::ServerItem;

    // retries: 1 for a time-out of 1 s, 5 for 0 or less, else the whole part of t / 2.
    static int64_t retriesForTimeout(int64_t timeoutSeconds);

    void prepare(int64_t timeoutSeconds, const std::vector<uint8_t>& data,
                 const std::vector<std::shared_ptr<NetworkAddress>>* addresses,
                 std::shared_ptr<QAsyncSocket> tcpSocket, std::shared_ptr<kit::net::UdpSocket> udpSocket);
    // One pass, when due; stopping: the engine is stopping.
    void send(bool stopping);
    bool isFailed() const;
    void reportError();
    void reportSuccess();

    bool valid() const { return valid_; }
    int64_t retries() const { return retries_; }
    int64_t retry() const;
    // When the next pass is due; nullopt when no pass is left to make.
    std::optional<double> nextPassDue() const;

private:
    bool valid_ = false;
    size_t offset_ = 0;
    int64_t retries_ = 0;
    int64_t retry_ = 0;
    double nextRetryTime_ = 0;
    std::shared_ptr<kit::net::UdpSocket> socketUdp_;
    std::optional<std::vector<uint8_t>> additionalHeader_;
    std::vector<uint8_t> data_;
    std::optional<std::vector<std::shared_ptr<NetworkAddress>>> connections_;
    std::shared_ptr<QAsyncSocket> socketTcpPipe_;
};

}  // namespace tovik
