#pragma once

#include <nlohmann/json.hpp>

#include <functional>

namespace tovik::kit {

// The link to the watch companion. A message goes to the counterpart that is set
// (the watch app, or a test), on the sender's thread; without one it is lost, as
// when no watch is paired. Any thread.
class WatchSession {
public:
    using Counterpart = std::function<void(const nlohmann::json& message)>;

    static void sendMessage(const nlohmann::json& message);
    // Replaces the counterpart; an empty one unpairs.
    static void setCounterpart(Counterpart counterpart);

    WatchSession() = delete;
};

}  // namespace tovik::kit
