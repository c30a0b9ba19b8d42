#pragma once

namespace tovik {

class Command;

// Whether a command repeats the one waiting at the head of the queue closely
// enough to be dropped. By id:
// - SIGN_IN: always, whatever its data.
// - ADD_CONTACT, DISCONNECT_CHANNEL, BLOCK_CHANNEL_USER, UNBLOCK_CHANNEL_USER,
//   ADD_MODERATOR, REMOVE_MODERATOR, GET_PROFILE_METADATA, REMOVE_LOCAL,
//   BLUETOOTH_LE_EVENT, LOCAL_CONVERSATIONS_CONNECT,
//   LOCAL_CONVERSATIONS_DISCONNECT, MUTE_CHANNEL_USER, UNMUTE_CHANNEL_USER: never.
// - CONNECT_CHANNEL: when the "name" values match ignoring case.
// - GET_CHANNEL_CONNECTED_USERS: when both data are channel names that match
//   ignoring case; data of other kinds only when equal.
// - Every other id: only when the data are equal too, so that a command that asks
//   for something else (a hard sign-out behind a soft one, the removal of another
//   contact) is never lost.
class HeadDuplicateRule {
public:
    // Logs the reason of a drop of a channel command.
    static bool drops(const Command& head, const Command& command);

    HeadDuplicateRule() = delete;
};

}  // namespace tovik
