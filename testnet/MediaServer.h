#pragma once

#include "testnet/PacketServer.h"

#include <atomic>
#include <map>
#include <mutex>

namespace tovik::testnet {

// A media server: answers a JSON request that names an "id" (identifier) with the picture of
// that id as an "image/jpeg" packet, or {"error": "not found"} for an id it does
// not hold; or, switched off, answers nothing.
class MediaServer {
public:
    MediaServer();
    // Over TLS when an identity is given.
    bool start(const std::optional<TlsIdentity>& tls = std::nullopt) { return server_.start(tls); }
    void stop() { server_.stop(); }
    std::string address() const { return server_.address(); }
    int64_t requests() const { return server_.packets(); }

    void setImage(const std::string& id, std::vector<uint8_t> jpeg);
    // Off: requests are read (and counted) but never answered.
    void setAnswering(bool answering) { answering_ = answering; }

private:
    std::optional<std::vector<uint8_t>> answer(ProtocolParser& packet);

    std::atomic<bool> answering_{true};
    mutable std::mutex mutex_;
    std::map<std::string, std::vector<uint8_t>> images_;
    PacketServer server_;
};

}  // namespace tovik::testnet
