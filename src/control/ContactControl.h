#pragma once

#include "control/ControlLineReader.h"

#include <memory>

namespace tovik {

class TovikClient;

// The contact, channel and conversation ops of the client's control, each one
// request line; their outcomes arrive as the hub's events:
//   "add", "remove", "block", "unblock"   a user, "username"
//   "channeladd"          "channel", with an optional "password" (only its hash is kept)
//   "channelconnect", "channeldisconnect", and "remove" with "channel"
//   "channelsearch"       the service's channel search for "text" (a part of the
//                         name): EVENT_CHANNEL_SEARCH_COMPLETED names the "contacts" found
//   "channelmute"         mutes "username" in "channel" as a moderator's tools do,
//                         for "duration" seconds (1 to 31536000) or, without it, for ever
//   "conversationcreate"  "users", an array of user names
//   "conversationrename"  "conversation" (its id) and the new "name"
//   "conversationleave"   "conversation"
// A request naming a contact or conversation that is not listed gets an error
// reply and changes nothing, as does every op but "remove" and
// "conversationleave" while signed out. Ops run on the main thread.
class ContactControl {
public:
    // Adds the ops to the reader, which must not outlive this object.
    ContactControl(std::shared_ptr<TovikClient> hub, ControlLineReader& reader);

private:
    using Reply = std::shared_ptr<ControlReply>;

    void remove(const nlohmann::json& request, const Reply& reply);
    void addChannel(const nlohmann::json& request, const Reply& reply);
    void muteInChannel(const nlohmann::json& request, const Reply& reply);
    void createConversation(const nlohmann::json& request, const Reply& reply);
    void renameConversation(const nlohmann::json& request, const Reply& reply);
    void leaveConversation(const nlohmann::json& request, const Reply& reply);

    const std::shared_ptr<TovikClient> hub_;
};

}  // namespace tovik
