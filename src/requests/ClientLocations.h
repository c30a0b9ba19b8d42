#pragma once

#include "foundation/Queue.h"

#include <nlohmann/json.hpp>

#include <memory>

namespace tovik {

class NetworkAddress;

// The client locations a supernode lists in a reply's "location" array (the
// subscription's answer, the answer to a user's sign-ins). Any thread.
class ClientLocations {
public:
    ClientLocations() = delete;

    // Adds the array's texts that are valid client addresses, in reply order;
    // entries that are not texts and a missing array add nothing.
    static void addFromReply(const nlohmann::json& reply, Queue<std::shared_ptr<NetworkAddress>>& into);
};

}  // namespace tovik
