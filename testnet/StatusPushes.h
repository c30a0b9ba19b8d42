#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace tovik {
class RsaKeyPairImpl;
}

namespace tovik::testnet {

// What the supernode, a channel or another sign-in of the account pushes about
// presence and standing: the bodies of "status_update", "vote", "update_votes",
// "block_update" and "bulk_command", and the signed json packet that carries one.
// Each body builder takes the further keys to merge in. Any thread.
struct StatusPushes {
    // A user's status; "username" names the user the supernode reports on.
    static nlohmann::json userStatus(const std::string& username, const std::string& status,
                                     const nlohmann::json& more = nlohmann::json::object());
    // A channel's or conversation's state: "name" and "users_online".
    static nlohmann::json channelStatus(const std::string& name, const std::string& status, int usersOnline,
                                        const nlohmann::json& more = nlohmann::json::object());
    static nlohmann::json vote(const nlohmann::json& more);
    static nlohmann::json updateVotes(const nlohmann::json& more);
    static nlohmann::json blockUpdate(const nlohmann::json& more);
    // The elements in order, under one header and signature.
    static nlohmann::json bulk(const std::vector<nlohmann::json>& commands);

    // A json packet under the user name, signed over the body by the pair
    // (nullptr: unsigned), with the connection id.
    static std::vector<uint8_t> packet(const RsaKeyPairImpl* signer, const std::string& username,
                                       const nlohmann::json& body, const std::string& connectionId = "cid-status");
};

}  // namespace tovik::testnet
