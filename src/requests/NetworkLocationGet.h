#pragma once

#include "requests/NetworkDialogueToForeignSupernode.h"

#include <string>

namespace tovik {

// Asks a supernode at which locations a user is signed in ("find_node"), over a
// TCP connection of its own, with that user's name in the header. Run
// synchronously by sign-in, which reads only locations(): empty means no other
// sign-ins. success() is never set.
class NetworkLocationGet : public NetworkDialogueToForeignSupernode {
public:
    using Addresses = Queue<std::shared_ptr<NetworkAddress>>;

    NetworkLocationGet(std::shared_ptr<RequestClient> client, const std::string& username,
                       std::shared_ptr<NetworkAddress> supernode);

    std::vector<uint8_t> generateMessage() const;
    // The reply's "location" texts that are valid client addresses, in reply order.
    const std::shared_ptr<Addresses>& locations() const { return locations_; }

    bool onReadComplete(const std::shared_ptr<Context>& context) override;

private:
    const std::shared_ptr<Addresses> locations_ = std::make_shared<Addresses>();
};

}  // namespace tovik
