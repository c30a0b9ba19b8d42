#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tovik::kit {

// What the phone side shows the paired watch: the named notifications it posts.
// The watch fetches what a notification announces with a request of its own.
class WatchBackend {
public:
    virtual ~WatchBackend() = default;
    // A system-wide notification without payload. On the poster's thread.
    virtual void notificationPosted(const std::string& name) = 0;
};

// The link to the watch companion. Inbound, the watch sends a request dictionary
// with a reply callback; the reply is a dictionary, an empty reply, or none at all
// (the callback is never called). Outbound, the phone posts a named notification.
// On the link, requests and reply dictionaries travel as CBOR; lists and records
// nested in a dictionary travel archived (archive()), pictures as binary values.
//
// Without a backend no watch is paired: notifications go nowhere. Requests arrive
// on the thread that delivers them (the main run loop or a background task's
// thread); a reply may be given from any thread, and only its first call counts.
// All operations are safe from any thread.
class WatchSession {
public:
    // The answer to one request: a dictionary, or nullopt for the empty reply.
    using Reply = std::function<void(std::optional<nlohmann::json> dictionary)>;
    using RequestHandler = std::function<void(const nlohmann::json& request, Reply reply)>;
    // The reply as the link carries it: CBOR bytes of the dictionary, or nullopt for
    // the empty reply.
    using EncodedReply = std::function<void(std::optional<std::vector<uint8_t>> dictionary)>;

    // The phone side's handler of every request; an empty one drops requests
    // unanswered, as when the phone application is not running.
    static void setRequestHandler(RequestHandler handler);
    // One request as the link carries it. Bytes that are no CBOR dictionary are
    // logged and dropped without a reply; answers whether the request was handed on.
    static bool receive(const std::vector<uint8_t>& request, EncodedReply reply);

    // Pairs the watch (nullptr unpairs: no watch).
    static void setBackend(std::shared_ptr<WatchBackend> backend);
    // Posts the notification to the paired watch, delivered at once.
    static void postNotification(const std::string& name);

    // The CBOR form of a dictionary, and back: nullopt unless the bytes are exactly
    // one CBOR map.
    static std::vector<uint8_t> encode(const nlohmann::json& dictionary);
    static std::optional<nlohmann::json> decode(const std::vector<uint8_t>& bytes);
    // A list or record archived into one binary value, and back: nullopt unless the
    // value is binary holding exactly one CBOR item.
    static nlohmann::json archive(const nlohmann::json& value);
    static std::optional<nlohmann::json> unarchive(const nlohmann::json& archived);

    WatchSession() = delete;
};

}  // namespace tovik::kit
