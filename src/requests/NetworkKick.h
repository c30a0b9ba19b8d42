#pragma once

#include "requests/NetworkDialogueToForeignSupernode.h"

#include <string>

namespace tovik {

// Tells a user's other sign-ins, through the supernode they are on, to move to the
// given locations ("status_update" with "redirect_to"), which ends them. Over a
// TCP connection of its own, with that user's name in the header. success() is
// never set.
class NetworkKick : public NetworkDialogueToForeignSupernode {
public:
    using Addresses = Queue<std::shared_ptr<NetworkAddress>>;

    NetworkKick(std::shared_ptr<RequestClient> client, const std::string& username,
                const std::shared_ptr<Addresses>& locations, std::shared_ptr<NetworkAddress> supernode);

    // {"command": "status_update", "status": "online", "redirect_to": [...]}, each
    // location in its full text form, in the given order.
    static std::vector<uint8_t> generateMessage(const std::shared_ptr<Addresses>& locations);
};

}  // namespace tovik
