/*
 * Answers a few JSON commands on behalf of a supernode and keeps what they set, so that a test can
 * arrange and inspect it. The constructor registers an answerer, which filters and parses a
 * request, has answerLocked choose the reply and wraps that for the sender. A nullopt at any of
 * these steps leaves the request unanswered here. The levels, the flag and the recorded locations
 * share one mutex between the answerer and the public operations.
 */
#include "testnet/AlertCommands.h"

#include "foundation/JsonHelper.h"
#include "testnet/UserNames.h"

namespace tovik::testnet {

namespace {
using nlohmann::json;
constexpr int kUnsetLevel = 1;
}  // namespace

AlertCommands::AlertCommands(Supernode& supernode) : supernode_(supernode) {
    answererNumber_ = supernode_.addRequestAnswerer(
        [this](const ReceivedRequest& request) -> std::optional<std::vector<std::vector<uint8_t>>> {
            if (!request.to.empty()) return std::nullopt;  // meant for a peer
            // With exceptions off, malformed JSON yields a discarded value, which fails the object
            // test below.
            const json body = json::parse(request.body, nullptr, false);
            if (!body.is_object()) return std::nullopt;
            std::optional<json> reply;
            {
                // Held only while the state is used; the reply is serialised and wrapped after
                // release.
                std::lock_guard lock(mutex_);
                reply = answerLocked(body, request.sender);
            }
            if (!reply) return std::nullopt;
            return std::vector<std::vector<uint8_t>>{Supernode::replyTo(request, reply->dump())};
        });
}

// The answerer captured this, so it is withdrawn before the members are destroyed.
AlertCommands::~AlertCommands() { supernode_.removeRequestAnswerer(answererNumber_); }

// Only the user is folded: "Ann" and "ann" share a level, while channels "Ops" and "ops" have one
// each.
AlertCommands::UserAndChannel AlertCommands::keyOf(const std::string& user, const std::string& channel) {
    return {lowerCase(user), channel};
}

// The caller holds mutex_, which is not recursive, so level() and the setters must not be called
// from here.
std::optional<json> AlertCommands::answerLocked(const json& body, const std::string& sender) {
    const std::string command = JsonHelper::stringForKey(body, "command").value_or("");
    const std::string name = JsonHelper::stringForKey(body, "name").value_or("");
    if (command == "get_channel_alert") {
        if (withoutLevel_) return json::object();
        const auto found = levels_.find(keyOf(sender, name));
        return json{{"level", found == levels_.end() ? kUnsetLevel : found->second}};
    }
    if (command == "set_channel_alert") {
        // A missing level becomes -1 and is refused by the same range check as 4; a refusal leaves
        // the stored level unchanged.
        const int64_t level = body.contains("level") ? JsonHelper::integerForKey(body, "level", -1) : -1;
        if (level < 0 || level > 3) return json{{"error", "invalid level"}};
        levels_[keyOf(sender, name)] = static_cast<int>(level);
        return json{{"status", "success"}};
    }
    if (command == "update_location") {
        // A command without a location is recorded as an empty object, so the count still matches
        // the commands received.
        locationUpdates_.push_back(body.value("location", json::object()));
        return json{{"status", "success"}};
    }
    return std::nullopt;
}

void AlertCommands::setLevel(const std::string& user, const std::string& channel, int level) {
    std::lock_guard lock(mutex_);
    levels_[keyOf(user, channel)] = level;
}

void AlertCommands::setAnswerWithoutLevel(bool without) {
    std::lock_guard lock(mutex_);
    withoutLevel_ = without;
}

int AlertCommands::level(const std::string& user, const std::string& channel) const {
    std::lock_guard lock(mutex_);
    const auto found = levels_.find(keyOf(user, channel));
    return found == levels_.end() ? kUnsetLevel : found->second;
}

std::vector<json> AlertCommands::locationUpdates() const {
    std::lock_guard lock(mutex_);
    return locationUpdates_;
}

}  // namespace tovik::testnet
