#pragma once

#include "testnet/SmartSupernode.h"
#include "testnet/Supernode.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tovik::testnet {

class ServedChannels;
class SubscribeAnswerer;

// The group conversations as the service carries them between its users. The
// smart supernode answers the four conversation commands ("create_conversation",
// "add_to_conversation", "rename_conversation", "leave_conversation"); on top of
// its answers:
// - a new conversation is served as a channel of its own, without an owner
//   (ServedChannels), which its members connect to on the smart road, hear each
//   other on and list each other in;
// - the users a create or an add brings in hear the supernode's signed
//   "conversation_invite" (its id, title, participants, users count, the inviter
//   "on_behalf", "invited_on" and the set's "cts") down their pipes;
// - those who were members before hear its signed "conversation_update" with the
//   conversation's "channel", title, participants and users count: after an add
//   with the "new_users" and who "invited_by" them, after a rename with who
//   "renamed_by" it, after a leave with who left ("users_left"); the one who left
//   is no longer a member of the served channel.
// A request the client resends is answered as the first time and tells nobody
// again; a refused one tells nobody.
//
// Answers on the supernode from its construction until its destruction, ahead of
// the answerers added after it (so ahead of the smart supernode, which must be
// attached after it or not at all); answers run on the supernode's I/O thread.
// Must not outlive the supernode, the smart supernode, the channels or the signer.
class ServedConversations {
public:
    ServedConversations(Supernode& supernode, SmartSupernode& lists, ServedChannels& channels,
                        const SubscribeAnswerer& signer);
    ~ServedConversations();

    ServedConversations(const ServedConversations&) = delete;
    ServedConversations& operator=(const ServedConversations&) = delete;

private:
    using Json = nlohmann::json;
    std::optional<std::vector<std::vector<uint8_t>>> answer(const ReceivedRequest& request);
    // What the service tells once the command was accepted: `before` is the
    // conversation as it stood (none for a create), `reply` the answer's body.
    void tellAfter(const std::string& command, const std::string& sender,
                   const std::optional<ConversationRecord>& before, const Json& reply);
    void invite(const std::vector<std::string>& users, const std::string& inviter, const Json& reply);
    void update(const std::vector<std::string>& members, const Json& reply, Json change);
    void push(const std::string& user, const Json& body);

    Supernode& supernode_;
    SmartSupernode& lists_;
    ServedChannels& channels_;
    const SubscribeAnswerer& signer_;
    int answererNumber_ = 0;
    std::mutex mutex_;
    // (connection id, confirmation id) of the requests taken.
    std::set<std::pair<std::string, std::string>> taken_;
    int pushesMade_ = 0;
};

}  // namespace tovik::testnet
