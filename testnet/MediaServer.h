#pragma once

#include "testnet/PacketServer.h"

#include <map>
#include <mutex>

namespace tovik::testnet {

// A media server: answers a JSON request that names an "id" (identifier) with the picture of
// that id as an "image/jpeg" packet, or {"error": "not found"} for an id it does
// not hold.
class MediaServer {
public:
    MediaServer();
    bool start() { return server_.start(); }
    void stop() { server_.stop(); }
    std::string address() const { return server_.address(); }
    int64_t requests() const { return server_.packets(); }

    void setImage(const std::string& id, std::vector<uint8_t> jpeg);

private:
    std::optional<std::vector<uint8_t>> answer(ProtocolParser& packet);

    mutable std::mutex mutex_;
    std::map<std::string, std::vector<uint8_t>> images_;
    PacketServer server_;
};

}  // namespace tovik::testnet
