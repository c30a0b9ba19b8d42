#pragma once

#include "testnet/ReplaceableCallback.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tovik::testnet {

// A channel of the login servers' directory.
struct LoginChannel {
    std::string owner;
    std::string description;
    std::string type = "open";  // "open", "broadcast", "protected", "protected+"
    std::string passhash;       // the password-only hash; "" for none
    bool readOnly = false;
    std::vector<std::string> admins, moderators, trusted;
    // Entries {"n": user, "m": by, "t": since, "r": release or -1}, as the lists answer them.
    std::vector<nlohmann::json> blocked, muted;
    std::set<std::string> subscribers;
};

// The channel directory that the login servers of one network share, and their
// answers to a signed-in user's channel commands:
// - "channel_create": a new channel owned by the user; "duplicate name" for a
//   name taken, "invalid character" for a name with other than letters, digits,
//   blanks, "_", "-" and ".";
// - "channel_update": description and type from the owner or an admin, the
//   password ("passhash", "" for none) from the owner only; "no permission" for
//   anyone else;
// - "get_channel_info": description, subscriber count, owner and options;
// - "channel_subscribe", "channel_unsubscribe": the user joins or leaves the
//   subscribers ("invalid channel" for a name not in the directory);
// - "remove_channel": the owner's channel leaves the directory;
// - "channel_admin_details", "get_blocked_ex", "get_muted_ex", "get_trusted_ex"
//   (paged: "offset", "limit", "filter" as a part of the name, "exact_match"; the
//   total counts the filtered entries) and "get_trusted": for the channel's staff
//   only, else "no permission".
// An unknown channel gets "not found". Any thread.
class LoginChannels {
public:
    // Told of each channel a "channel_create" made, with its ChannelOption bits,
    // after the answer is made and outside the directory's lock. Once setCreated
    // returns, the one it replaced is not called any more.
    using Created = std::function<void(const std::string& name, const LoginChannel& channel, int options)>;
    void setCreated(Created created);
    // Told the same way of each channel a "channel_update" changed.
    void setUpdated(Created updated);
    void add(const std::string& name, LoginChannel channel);
    std::optional<LoginChannel> find(const std::string& name) const;
    // The channel search's parallel arrays, as the service's web side answers them
    // ("channel_list", "subscribers", "owner", "channel_options", ...), for the
    // channels whose names hold the part, ignoring case; all of them for "".
    nlohmann::json search(const std::string& part) const;
    // The answer to one of the commands above from the user; nullopt for another command.
    std::optional<nlohmann::json> answer(const std::string& command, const nlohmann::json& body,
                                         const std::string& user);
    // A moderation word that the channel's location granted the user ("by"), kept
    // as the lists above answer it: the admins, moderators and trusted named in
    // "username" added or removed, a block or mute entered with its "release" (-1,
    // for ever, without one) or released. A channel not in the directory and the
    // other words change nothing.
    void applyModeration(const std::string& name, const std::string& command, const nlohmann::json& body,
                         const std::string& by);

private:
    using Json = nlohmann::json;
    Json create(const std::string& name, const Json& body, const std::string& user);
    Json update(LoginChannel& channel, const Json& body, const std::string& user);
    static Json info(const LoginChannel& channel);
    static Json page(const std::vector<Json>& entries, const Json& body, const char* listKey, const char* totalKey,
                     const std::function<std::string(const Json&)>& nameOf);
    static bool isStaff(const LoginChannel& channel, const std::string& user);

    mutable std::mutex mutex_;
    std::map<std::string, LoginChannel> channels_;
    // Apart from mutex_: the callee may read the directory.
    ReplaceableCallback<void(const std::string&, const LoginChannel&, int)> created_;
    ReplaceableCallback<void(const std::string&, const LoginChannel&, int)> updated_;
};

}  // namespace tovik::testnet
