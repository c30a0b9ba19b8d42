#pragma once

#include <nlohmann/json.hpp>

namespace tovik {

// The push registration fields that every "subscribe" carrying settings sends to
// the supernode: the push token and texts, and the VoIP token where the system has
// one. Reads the configuration and the string table; any thread.
class PushRegistration {
public:
    PushRegistration() = delete;

    // "apn_token" (empty without one), "apn_message", "apn_image_message",
    // "apn_location_message" and "apn_location_message_default" (its "%default%"
    // replaced by the default location text).
    static void addPushTexts(nlohmann::json& body);
    // "apn_voip_token" and "always_on", only when the system's major version is
    // above 7 and a VoIP token is stored.
    static void addVoipToken(nlohmann::json& body);
};

}  // namespace tovik
