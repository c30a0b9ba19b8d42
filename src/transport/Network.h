#pragma once

#include "foundation/Queue.h"
#include "foundation/NetworkAddress.h"

#include <memory>
#include <string>

namespace tovik {

// The device's own addresses as the client gives them to the supernode. No state;
// any thread.
class Network {
public:
    // The engine's local UDP address when it is a valid client address, else one
    // made of getLocalIpAddress() and the engine's local port (skipped when no
    // interface address is known); empty while the UDP socket is not running.
    static std::shared_ptr<Queue<std::shared_ptr<NetworkAddress>>> getLocations();
    // The IPv4 address of the last Wi-Fi interface in list order, else of the last
    // cellular one, else the empty text (Linux reading: kit/net/Interfaces.h).
    static std::string getLocalIpAddress();
};

}  // namespace tovik
