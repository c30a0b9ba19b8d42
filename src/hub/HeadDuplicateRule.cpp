/*
 * Compares a command with the one at the queue's head, first by id and then by payload, and says
 * whether the newcomer can go. The cheap tests stand first: differing ids, ids that must each run,
 * then sign-in, which needs no look at the data. Only the two channel ids that remain after the
 * plain comparison have names read out of their data.
 */
#include "hub/HeadDuplicateRule.h"

#include "foundation/Text.h"
#include "hub/Command.h"
#include "kit/log/Log.h"

#include <algorithm>
#include <array>

namespace tovik {
namespace {

using Id = InternalCommandId;

constexpr std::array kNeverDropped = {
    Id::ADD_CONTACT,       Id::DISCONNECT_CHANNEL,   Id::BLOCK_CHANNEL_USER,          Id::UNBLOCK_CHANNEL_USER,
    Id::ADD_MODERATOR,     Id::REMOVE_MODERATOR,     Id::GET_PROFILE_METADATA,        Id::REMOVE_LOCAL,
    Id::BLUETOOTH_LE_EVENT, Id::LOCAL_CONVERSATIONS_CONNECT, Id::LOCAL_CONVERSATIONS_DISCONNECT,
    Id::MUTE_CHANNEL_USER, Id::UNMUTE_CHANNEL_USER,
};

// A name missing on either side is no match, so two connects without a name are both kept.
bool sameChannelName(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    return a && b && text::equalsIgnoreCase(*a, *b);
}

}  // namespace

bool HeadDuplicateRule::drops(const Command& head, const Command& command) {
    const int id = command.commandId();
    if (head.commandId() != id) return false;
    if (std::find(kNeverDropped.begin(), kNeverDropped.end(), id) != kNeverDropped.end()) return false;
    if (id == Id::SIGN_IN) return true;
    // Runs under the queue's lock for every command: only the channel ids copy both data.
    if (id != Id::CONNECT_CHANNEL && id != Id::GET_CHANNEL_CONNECTED_USERS) return head.sameData(command);
    const CommandValue waiting = head.commandData();
    const CommandValue data = command.commandData();
    if (id == Id::CONNECT_CHANNEL) {
        if (!sameChannelName(waiting["name"].asText(), data["name"].asText())) return false;
        TLOG_INFO("[QC] QueueCommand ignoring connect_channel");
        return true;
    }
    if (id == Id::GET_CHANNEL_CONNECTED_USERS && waiting.isText() && data.isText()) {
        if (!sameChannelName(waiting.asText(), data.asText())) return false;
        TLOG_INFO("[QC] QueueCommand ignoring get_channel_connectedUsers");
        return true;
    }
    // Reached by GET_CHANNEL_CONNECTED_USERS when at least one side is not text.
    return waiting == data;
}

}  // namespace tovik
