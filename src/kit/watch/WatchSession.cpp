#include "kit/watch/WatchSession.h"

#include "kit/log/Log.h"

#include <atomic>
#include <mutex>

namespace tovik::kit {
namespace {

struct Link {
    std::mutex mutex;
    WatchSession::RequestHandler handler;
    std::shared_ptr<WatchBackend> backend;
};

Link& link() {
    static auto* instance = new Link();  // lives for the process
    return *instance;
}

std::optional<nlohmann::json> fromCbor(const uint8_t* data, std::size_t size) {
    try {
        // A damaged or truncated item gives a discarded value.
        auto value = nlohmann::json::from_cbor(data, data + size, true, false);
        if (value.is_discarded()) return std::nullopt;
        return value;
    } catch (const std::exception& error) {
        TLOG_ERROR("[WATCH] unreadable CBOR: {}", error.what());
        return std::nullopt;
    }
}

}  // namespace

void WatchSession::setRequestHandler(RequestHandler handler) {
    std::lock_guard lock(link().mutex);
    link().handler = std::move(handler);
}

bool WatchSession::receive(const std::vector<uint8_t>& request, EncodedReply reply) {
    auto dictionary = decode(request);
    if (!dictionary) {
        TLOG_ERROR("[WATCH] dropped a request that is no dictionary ({} bytes)", request.size());
        return false;
    }
    RequestHandler handler;
    {
        std::lock_guard lock(link().mutex);
        handler = link().handler;
    }
    if (!handler) return false;
    auto answered = std::make_shared<std::atomic<bool>>(false);
    handler(*dictionary, [answered, reply = std::move(reply)](std::optional<nlohmann::json> answer) {
        if (answered->exchange(true) || !reply) return;
        if (answer) {
            reply(encode(*answer));
        } else {
            reply(std::nullopt);
        }
    });
    return true;
}

void WatchSession::setBackend(std::shared_ptr<WatchBackend> backend) {
    std::lock_guard lock(link().mutex);
    link().backend = std::move(backend);
}

void WatchSession::postNotification(const std::string& name) {
    std::shared_ptr<WatchBackend> backend;
    {
        std::lock_guard lock(link().mutex);
        backend = link().backend;
    }
    if (backend) backend->notificationPosted(name);
}

std::vector<uint8_t> WatchSession::encode(const nlohmann::json& dictionary) {
    return nlohmann::json::to_cbor(dictionary);
}

std::optional<nlohmann::json> WatchSession::decode(const std::vector<uint8_t>& bytes) {
    auto value = fromCbor(bytes.data(), bytes.size());
    if (!value || !value->is_object()) return std::nullopt;
    return value;
}

nlohmann::json WatchSession::archive(const nlohmann::json& value) {
    return nlohmann::json::binary(nlohmann::json::to_cbor(value));
}

std::optional<nlohmann::json> WatchSession::unarchive(const nlohmann::json& archived) {
    if (!archived.is_binary()) return std::nullopt;
    const auto& bytes = archived.get_binary();
    return fromCbor(bytes.data(), bytes.size());
}

}  // namespace tovik::kit
