#pragma once

#include "requests/NetworkDialogueSupernodeOverTcp.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace tovik {

// One group-conversation command (create a conversation, add users to it, rename
// it, leave it) built by its caller and carried to the current supernode over the
// pipe; a good reply gives the conversation's data. No round trips are reported.
//
// Threads: as every request; the caller reads the fields after completion.
class NetworkConversationCommand : public NetworkSimple {
public:
    NetworkConversationCommand(std::shared_ptr<RequestClient> client, nlohmann::json commandData);

    bool onReadComplete(const std::shared_ptr<Context>& context) override;

    std::optional<std::string> conversationId() const;
    // The time stamp of the user's conversation set.
    int64_t conversationsTimestamp() const;
    std::optional<std::string> conversationName() const;
    // The participants as the server sends them; nil unless the reply holds a list.
    std::optional<nlohmann::json> participants() const;
    int64_t usersCount() const;
    // The command that was sent.
    const nlohmann::json& commandData() const { return commandData_; }

private:
    const nlohmann::json commandData_;
    mutable std::mutex replyMutex_;
    std::optional<std::string> conversationId_;
    int64_t conversationsTimestamp_ = 0;
    std::optional<std::string> conversationName_;
    std::optional<nlohmann::json> participants_;
    int64_t usersCount_ = 0;
};

}  // namespace tovik
