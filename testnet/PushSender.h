#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace tovik::testnet {

class SubscribeAnswerer;

// The push service of the loopback network: sends a payload to the device token a
// user's subscribes gave last, as the one datagram to 127.0.0.1 that the token
// names (kit::push::LoopbackPush). Any thread; must not outlive the answerer.
class PushSender {
public:
    enum class Kind { Voip, Remote };

    explicit PushSender(const SubscribeAnswerer& subscriptions) : subscriptions_(subscriptions) {}

    // The wake-up push {"command":"check_user"}.
    static nlohmann::json checkUser();
    // A remote notification: who sent what ("a" an alert, "i" a picture) and the
    // part the platform shows.
    static nlohmann::json remoteNotification(const std::string& sender, const std::string& type);

    // The port it went to; 0 with the reason when the user gave no usable token of
    // that kind or it could not be sent.
    int send(const std::string& username, Kind kind, const nlohmann::json& payload, std::string* error) const;

private:
    const SubscribeAnswerer& subscriptions_;
};

}  // namespace tovik::testnet
