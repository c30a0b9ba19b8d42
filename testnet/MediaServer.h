#pragma once

#include "testnet/PacketServer.h"

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tovik::testnet {

// A media server: holds pictures by id, each with its thumbnail, and answers
//   "download_image_thumb"  the thumbnail as an "image/jpeg" packet,
//   "remove_image"          {"status":"success"}, the picture gone afterwards,
//   any other request naming an "id" (identifier), "download_image" among them,
//                           the full picture as an "image/jpeg" packet;
// {"error": "not found"} for an id it does not hold and {"error": "bad id"} for a
// request without an id; or, switched off, answers nothing. Every request is
// recorded.
class MediaServer {
public:
    struct Request {
        std::string command;
        std::string id;
    };

    MediaServer();
    // Over TLS when an identity is given.
    bool start(const std::optional<TlsIdentity>& tls = std::nullopt) { return server_.start(tls); }
    void stop() { server_.stop(); }
    std::string address() const { return server_.address(); }
    int64_t requests() const { return server_.packets(); }
    std::vector<Request> received() const;

    void setImage(const std::string& id, std::vector<uint8_t> jpeg);
    void setThumbnail(const std::string& id, std::vector<uint8_t> jpeg);
    bool hasImage(const std::string& id) const;
    // The picture's JPEG bytes as stored; nothing for an id without one.
    std::optional<std::vector<uint8_t>> image(const std::string& id) const;
    bool hasThumbnail(const std::string& id) const;
    // Off: requests are read (and counted) but never answered.
    void setAnswering(bool answering) { answering_ = answering; }
    // The next `times` requests of the command (a negative count: all of them) are
    // answered {"error": error} and change nothing.
    void failCommand(const std::string& command, std::string error, int times = 1);

private:
    std::optional<std::vector<uint8_t>> answer(ProtocolParser& packet);

    std::atomic<bool> answering_{true};
    mutable std::mutex mutex_;
    std::map<std::string, std::vector<uint8_t>> images_;
    std::map<std::string, std::vector<uint8_t>> thumbnails_;
    std::map<std::string, std::pair<std::string, int>> failures_;
    std::vector<Request> received_;
    PacketServer server_;
};

}  // namespace tovik::testnet
