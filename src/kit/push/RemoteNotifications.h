#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tovik::kit::push {

// Stand-in for the platform's remote notifications: the user-notification settings
// (badge, sound and alert), the registration that answers with a token or a
// failure, the notifications the service sends while the application runs and the
// actions the user takes on one. Every answer comes through the handlers on the
// main queue. Unless set, the token names a loopback port whose notifications come
// in through deliver() (DeviceToken). Any thread.
class RemoteNotifications {
public:
    struct Handlers {
        std::function<void()> didRegisterUserNotificationSettings;
        std::function<void(const std::vector<uint8_t>& token)> didRegisterWithDeviceToken;
        std::function<void(const std::string& error)> didFailToRegister;
        std::function<void(const nlohmann::json& payload)> didReceiveRemoteNotification;
        std::function<void(const std::string& identifier, const nlohmann::json& payload,
                           std::function<void()> completion)>
            handleAction;
    };

    static void setHandlers(Handlers handlers);
    // Answers with the settings.
    static void registerUserNotificationSettings();
    // Answers with the token, or the failure set for a test.
    static void registerForRemoteNotifications();
    static void deliver(const nlohmann::json& payload);
    // The completion runs wherever the handler calls it.
    static void deliverAction(const std::string& identifier, const nlohmann::json& payload,
                              std::function<void()> completion);

    static std::vector<uint8_t> token();
    static void setToken(std::vector<uint8_t> token);
    static void setFailureForTesting(std::optional<std::string> error);
};

}  // namespace tovik::kit::push
