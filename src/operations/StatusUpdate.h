#pragma once

#include "foundation/Queue.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tovik {

class NetworkAddress;

// What one "status_update" says, read whole before anything is changed: every
// value through a type check, a wrong type counting as absent. Nothing carries
// over from one update to the next. Any thread.
struct StatusUpdate {
    int64_t status = 0;        // ContactStatus from "status"; 0 when absent or unknown
    std::string statusText;    // the raw "status", "None" when absent
    std::string name;          // "name": a channel's name
    std::string username;      // "username": a user's name
    int64_t onlineCount = -1;  // "users_online"; -1 when absent
    // None while offline, or when no element of "location" is a valid client address.
    std::shared_ptr<Queue<std::shared_ptr<NetworkAddress>>> addresses;
    std::shared_ptr<NetworkAddress> altAddress;
    int64_t codecs = 1;  // Speex only when "codec" is absent
    int64_t connectionRank = 0;
    std::string publicKey;     // "public_key"; "" when absent
    int64_t featureFlags = 0;  // "f"; 0 when absent

    // A count of 0 or more makes it a channel's (or conversation's) update.
    bool channelUpdate() const { return onlineCount >= 0; }

    // nullopt for a body that is no dictionary.
    static std::optional<StatusUpdate> read(const nlohmann::json& body);
};

}  // namespace tovik
