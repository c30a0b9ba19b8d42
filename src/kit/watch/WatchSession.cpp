/*
 * Carries CBOR requests and notifications between the watch link and the two parties registered
 * here, a request handler and a backend. Both sit in one process-wide record under one mutex,
 * which is held just long enough to store or copy them. An inbound request is decoded, handed to
 * the handler, and its answer encoded again on the way out. Reading of received bytes, archived
 * values included, goes through one depth-limited reader.
 */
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

// Allocated with new and not deleted, so a call made while static objects are being destroyed at
// exit still finds a valid mutex.
Link& link() {
    static auto* instance = new Link();  // lives for the process
    return *instance;
}

// The reader goes one call deeper for each nested list or dictionary: a request of a
// few thousand nested lists overflowed the stack. Deeper items than any request or
// archive of the link holds are refused instead.
constexpr std::size_t kMaxCborDepth = 64;

// Builds the value as the library's own reader does, refusing deeper nesting.
class BoundedCborReader : public nlohmann::json_sax<nlohmann::json> {
public:
    // The false turns off the parser's exceptions for parse errors; they come back as a false
    // result instead.
    explicit BoundedCborReader(nlohmann::json& result) : dom_(result, false) {}

    bool null() override { return dom_.null(); }
    bool boolean(bool value) override { return dom_.boolean(value); }
    bool number_integer(number_integer_t value) override { return dom_.number_integer(value); }
    bool number_unsigned(number_unsigned_t value) override { return dom_.number_unsigned(value); }
    bool number_float(number_float_t value, const string_t& text) override { return dom_.number_float(value, text); }
    bool string(string_t& value) override { return dom_.string(value); }
    bool binary(binary_t& value) override { return dom_.binary(value); }
    bool key(string_t& value) override { return dom_.key(value); }
    bool start_object(std::size_t elements) override { return deeper() && dom_.start_object(elements); }
    bool end_object() override {
        --depth_;
        return dom_.end_object();
    }
    bool start_array(std::size_t elements) override { return deeper() && dom_.start_array(elements); }
    bool end_array() override {
        --depth_;
        return dom_.end_array();
    }
    bool parse_error(std::size_t position, const std::string& token,
                     const nlohmann::detail::exception& error) override {
        return dom_.parse_error(position, token, error);
    }

private:
    // Counts before the parser sees the container: the 64th nested level passes, the 65th returns
    // false and ends the parse. A refused level is not counted back, so a reader serves one parse.
    bool deeper() { return ++depth_ <= kMaxCborDepth; }

    nlohmann::detail::json_sax_dom_parser<nlohmann::json> dom_;
    std::size_t depth_ = 0;
};

std::optional<nlohmann::json> fromCbor(const uint8_t* data, std::size_t size) {
    try {
        // A damaged, truncated or too deeply nested item is refused.
        nlohmann::json value;
        BoundedCborReader reader(value);
        // The last argument is strict mode: bytes left over after the first item make the parse
        // fail.
        if (!nlohmann::json::sax_parse(data, data + size, &reader, nlohmann::json::input_format_t::cbor, true))
            return std::nullopt;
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
    // The handler is copied out and called without the lock, so it may itself call
    // setRequestHandler or postNotification without deadlock. A handler replaced meanwhile can
    // still receive this request.
    RequestHandler handler;
    {
        std::lock_guard lock(link().mutex);
        handler = link().handler;
    }
    if (!handler) return false;
    // Shared because std::function copies its callable: all copies of the reply callback must see
    // the same flag. exchange lets one caller through even when two threads answer together.
    auto answered = std::make_shared<std::atomic<bool>>(false);
    // The dictionary is a local of this call; a handler that answers later must copy what it needs
    // from it.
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
    // The local shared_ptr keeps the backend alive through the call even if setBackend replaces it
    // meanwhile.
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
    // The outer reader sees a single binary value, so nesting inside it counts towards the depth
    // limit afresh in unarchive.
    return nlohmann::json::binary(nlohmann::json::to_cbor(value));
}

std::optional<nlohmann::json> WatchSession::unarchive(const nlohmann::json& archived) {
    if (!archived.is_binary()) return std::nullopt;
    const auto& bytes = archived.get_binary();
    return fromCbor(bytes.data(), bytes.size());
}

}  // namespace tovik::kit
