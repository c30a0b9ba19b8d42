#pragma once

#include "requests/NetworkDialogueToChannel.h"

#include <map>
#include <nlohmann/json.hpp>

namespace tovik {

class ChannelUser;

// Asks a channel for its connected users: the online users with roles and
// crosslinks, the read-only listeners and, for a conversation, the offline members.
// A location may answer in several packets on one connection; each location's
// packets are collected on their own (a location's UDP and TCP twins both answer),
// and the first location whose online (and, for a conversation, offline) elements
// reach the counts it announced completes the request with its lists. Elements
// without a name count towards the announcement but list no user. A read failure
// or an expired deadline at any location ends the request with "read error".
class NetworkChannelUsersGet : public NetworkDialogueToChannel {
public:
    using Users = std::vector<std::shared_ptr<ChannelUser>>;

    NetworkChannelUsersGet(std::shared_ptr<RequestClient> client, std::shared_ptr<Channel> channel);

    // The completing location's results; empty until one completes.
    Users usersList() const;
    Users usersOffline() const;
    Users usersReadonly() const;
    std::string serverListHash() const;
    int64_t onlineCount() const;
    int64_t offlineCount() const;
    int64_t readOnlyCount() const;

    void onReadError(const std::shared_ptr<Context>& context) override;
    bool onReadComplete(const std::shared_ptr<Context>& context) override;

private:
    // What one location has sent so far.
    struct Collected {
        Users online, offline, readonly;
        std::string listHash;
        int64_t onlineCount = 0;     // announced, else the channel's known count
        int64_t announcedOnline = 0; // announced by the location only
        int64_t offlineCount = 0;
        int64_t readOnlyCount = 0;
        int64_t onlineElements = 0;  // named or not
        int64_t offlineElements = 0;
    };

    // Adds one packet's JSON to the location's collection.
    void collect(const nlohmann::json& json, Collected& collected) const;
    bool isConversation() const;

    mutable std::mutex resultsMutex_;
    std::map<const Context*, Collected> byContext_;
    Collected result_;
};

}  // namespace tovik
