// Inside a channel's status update: the patch of its online-user list checked
// against the server's hash, and a conversation's name, members and picture.
#include "hub/TovikClient.h"

#include "contacts/Channel.h"
#include "contacts/Conversation.h"
#include "contacts/ProfileJsonValues.h"
#include "operations/JsonValues.h"

namespace tovik {
namespace {

using json_values::arrayAt;
using json_values::intAt;
using json_values::textAt;

bool nonEmpty(const nlohmann::json* list) { return list && !list->empty(); }

}  // namespace

bool TovikClient::applyOnlineUserChanges(Channel& channel, const nlohmann::json& json) {
    const auto hash = textAt(json, "listhash");
    // A list already known to be wrong stays as it is until a full one arrives.
    if (!hash || hash->empty() || !channel.connectedListValid()) return false;
    bool changed = false;
    if (const auto* left = arrayAt(json, "disconnected"); nonEmpty(left)) {
        channel.removeDisconnectedUsers(*left);
        changed = true;
    }
    if (const auto* joined = arrayAt(json, "connected"); nonEmpty(joined)) {
        channel.addConnectedUsers(*joined);
        changed = true;
    }
    channel.setConnectedListValid(channel.onlineUsersHash() == *hash);
    return changed;
}

bool TovikClient::applyConversationDetails(const std::shared_ptr<Conversation>& conversation,
                                           const nlohmann::json& json) {
    if (conversation->removed()) {
        // Left while the supernode still counts the user in: leave again.
        conversation->setIsEnabled(false);
        leaveConversation(conversation);
        return false;
    }
    const auto name = textAt(json, "conversation_name");
    const auto* participants = arrayAt(json, "participants");
    if (name && participants &&
        conversation->updateConversationName(*name, profile_json::textList(participants),
                                             intAt(json, "users_count").value_or(0))) {
        saveConversationsData();
    }
    if (conversation->isOnline()) {
        const auto found = json.find("subscribers");
        const nlohmann::json subscribers = found == json.end() ? nlohmann::json() : *found;
        const auto hash = textAt(json, "listhash");
        if (conversation->subscribersChanged(subscribers) || !hash || conversation->onlineUsersHash() != *hash)
            conversation->generateConversationImage(subscribers);
    }
    return true;
}

}  // namespace tovik
