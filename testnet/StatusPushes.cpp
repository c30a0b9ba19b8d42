#include "testnet/StatusPushes.h"

#include "testnet/SubscribeAnswerer.h"

namespace tovik::testnet {
namespace {

nlohmann::json command(const char* name, const nlohmann::json& more) {
    nlohmann::json body = more.is_object() ? more : nlohmann::json::object();
    body["command"] = name;
    return body;
}

}  // namespace

nlohmann::json StatusPushes::userStatus(const std::string& username, const std::string& status,
                                        const nlohmann::json& more) {
    auto body = command("status_update", more);
    body["username"] = username;
    body["status"] = status;
    return body;
}

nlohmann::json StatusPushes::channelStatus(const std::string& name, const std::string& status, int usersOnline,
                                           const nlohmann::json& more) {
    auto body = command("status_update", more);
    body["name"] = name;
    body["status"] = status;
    body["users_online"] = usersOnline;
    return body;
}

nlohmann::json StatusPushes::vote(const nlohmann::json& more) { return command("vote", more); }

nlohmann::json StatusPushes::updateVotes(const nlohmann::json& more) { return command("update_votes", more); }

nlohmann::json StatusPushes::blockUpdate(const nlohmann::json& more) { return command("block_update", more); }

nlohmann::json StatusPushes::bulk(const std::vector<nlohmann::json>& commands) {
    return {{"command", "bulk_command"}, {"commands", commands}};
}

std::vector<uint8_t> StatusPushes::packet(const RsaKeyPairImpl* signer, const std::string& username,
                                          const nlohmann::json& body, const std::string& connectionId) {
    return SubscribeAnswerer::signedPacket(signer, username, connectionId, "", body.dump());
}

}  // namespace tovik::testnet
