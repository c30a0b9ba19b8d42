#pragma once

#include "requests/NetworkDialogueToForeignSupernode.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace tovik {

class QAsyncSocket;
class TovikClient;

// The fast way back after the pipe to the current supernode dropped: a signed
// "reconnect" with the hub's connection cookie over a new VoIP TCP connection to
// the same supernode. An accepted reply (signed by the current supernode's key,
// unless over TLS) hands the connection's socket over in socketTcp(), for the
// transport to keep as its new pipe. Run once asynchronously; the results are read
// in its completion.
class NetworkSupernodeReconnect : public NetworkDialogueToForeignSupernode {
public:
    explicit NetworkSupernodeReconnect(std::shared_ptr<TovikClient> client);

    // The "reconnect" body as bytes.
    std::vector<uint8_t> generateMessage() const;
    // Nothing when the account has no valid RSA key pair, which fails the request.
    std::optional<std::vector<uint8_t>> getMessage(const std::shared_ptr<Context>& context) override;
    bool onReadComplete(const std::shared_ptr<Context>& context) override;

    // -1.0 until a successful reply; 0.0 when the reply had no "clts".
    double contactListTimestamp() const { return clts_; }
    // 0 until a reply sets it.
    int32_t conversationsTimestamp() const { return cts_; }
    // The connected socket after success, else nullptr.
    std::shared_ptr<QAsyncSocket> socketTcp() const;

private:
    void setSocketTcp(std::shared_ptr<QAsyncSocket> socket);

    // The hub the request was made for, beside client(): this request asks it for more.
    const std::shared_ptr<TovikClient> hub_;
    mutable std::mutex socketMutex_;
    std::shared_ptr<QAsyncSocket> socketTcp_;
    std::atomic<int32_t> cts_{0};
    std::atomic<double> clts_{-1.0};
};

}  // namespace tovik
