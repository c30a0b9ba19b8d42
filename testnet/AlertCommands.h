#pragma once

#include "testnet/Supernode.h"

#include <nlohmann/json.hpp>

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tovik::testnet {

// The current supernode's side of the alert commands, answering through a
// Supernode's scripted answers: "get_channel_alert" and "set_channel_alert" keep
// each user's level for each channel (0 to 3; a pair never set answers 1), the user
// being the one the request's header names, and "update_location" is recorded.
// Requests routed on to a peer and other commands are left to the answerers after
// it. Answers on the Supernode's I/O thread while it lives; every other operation
// may be called from any thread.
class AlertCommands {
public:
    explicit AlertCommands(Supernode& supernode);
    ~AlertCommands();

    // A level outside 0 to 3 is answered as it stands, as a faulty server would.
    void setLevel(const std::string& user, const std::string& channel, int level);
    // While set, "get_channel_alert" is answered without a level.
    void setAnswerWithoutLevel(bool without);

    int level(const std::string& user, const std::string& channel) const;
    // The "location" objects of the "update_location" commands, in arrival order.
    std::vector<nlohmann::json> locationUpdates() const;

    AlertCommands(const AlertCommands&) = delete;
    AlertCommands& operator=(const AlertCommands&) = delete;

private:
    using UserAndChannel = std::pair<std::string, std::string>;  // the user in lower case
    static UserAndChannel keyOf(const std::string& user, const std::string& channel);
    std::optional<nlohmann::json> answerLocked(const nlohmann::json& body, const std::string& sender);

    Supernode& supernode_;
    int answererNumber_ = 0;
    mutable std::mutex mutex_;
    std::map<UserAndChannel, int> levels_;
    bool withoutLevel_ = false;
    std::vector<nlohmann::json> locationUpdates_;
};

}  // namespace tovik::testnet
