#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <vector>

namespace tovik::kit::push {

// Stand-in for the platform's VoIP push registry: once registered, the registry
// hands its token and then every wake-up push's payload to the handlers, on the
// main queue. The token is the service's address for this device: unless set, it
// names a loopback port whose pushes come in through deliver() (DeviceToken), as
// do a test's. Any thread.
class PushRegistry {
public:
    struct Handlers {
        std::function<void(const std::vector<uint8_t>& token)> didUpdatePushCredentials;
        std::function<void(const nlohmann::json& payload)> didReceiveIncomingPush;
    };

    // Replaces the handlers and reports the token.
    static void registerVoIP(Handlers handlers);
    static bool registered();
    // A push from the service; dropped before registration.
    static void deliver(const nlohmann::json& payload);
    // The device's token; a random one unless set.
    static std::vector<uint8_t> token();
    static void setToken(std::vector<uint8_t> token);
};

}  // namespace tovik::kit::push
