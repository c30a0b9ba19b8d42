#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tovik::testnet {

// What the supernode pushes to a client unasked, over UDP or the pipe: its request
// for a keep-alive, the contact-list notices, and presence.
struct ClientPushes {
    // A text packet of content type clka: "send me a keep-alive now".
    static std::vector<uint8_t> keepAliveRequest();
    // A text packet of content type snal: the contact list changed on the server.
    static std::vector<uint8_t> contactListChanged();
    // The enterprise edition's short datagram "AL " with a serial number.
    static std::vector<uint8_t> contactListNotice(int serial = 1);
    // A json packet {"command":"status_update",...} from the user, with the ids.
    static std::vector<uint8_t> statusUpdate(const std::string& username, const std::string& connectionId,
                                             const std::string& confirmationId, const std::string& status = "online");
    // A json request {"command":<command>} from the user, with the ids and a reply-to
    // address (none when empty).
    static std::vector<uint8_t> request(const std::string& username, const std::string& connectionId,
                                        const std::string& confirmationId, const std::string& replyTo = "",
                                        const std::string& command = "ping", bool channel = false);
};

}  // namespace tovik::testnet
