/*
 * Builds the bytes of pushes and leaves sending them to the caller. Supernode::textPacket frames
 * them from a header list and a body, apart from one notice that is bare text.
 */
#include "testnet/ClientPushes.h"

#include "testnet/Supernode.h"

#include <nlohmann/json.hpp>

namespace tovik::testnet {

std::vector<uint8_t> ClientPushes::keepAliveRequest() { return Supernode::textPacket({{"ct", "clka"}}, ""); }

std::vector<uint8_t> ClientPushes::contactListChanged() { return Supernode::textPacket({{"ct", "snal"}}, ""); }

// Carries no packet header, so the receiver gets just the characters: the default serial 1 gives
// the four bytes "AL 1".
std::vector<uint8_t> ClientPushes::contactListNotice(int serial) {
    std::string text = "AL " + std::to_string(serial);
    return {text.begin(), text.end()};
}

std::vector<uint8_t> ClientPushes::statusUpdate(const std::string& username, const std::string& connectionId,
                                                const std::string& confirmationId, const std::string& status) {
    nlohmann::json body = {{"command", "status_update"}, {"status", status}};
    return Supernode::textPacket({{"ct", "json"}, {"un", username}, {"cid", connectionId}, {"rid", confirmationId}},
                                 body.dump());
}

std::vector<uint8_t> ClientPushes::request(const std::string& username, const std::string& connectionId,
                                           const std::string& confirmationId, const std::string& replyTo,
                                           const std::string& command, bool channel) {
    nlohmann::json body = {{"command", command}};
    // The key is left out when false, not sent as false.
    if (channel) body["channel"] = true;
    std::vector<std::pair<std::string, std::string>> headers{{"ct", "json"}, {"un", username}};
    // With a reply-to address the headers run ct, un, rt, cid, rid; an empty address leaves rt
    // out.
    if (!replyTo.empty()) headers.emplace_back("rt", replyTo);
    headers.emplace_back("cid", connectionId);
    headers.emplace_back("rid", confirmationId);
    return Supernode::textPacket(headers, body.dump());
}

}  // namespace tovik::testnet
